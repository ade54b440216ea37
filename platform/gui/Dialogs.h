// Message boxes. A replaceable sink receives every box instead of the screen, so tests can
// read what a box said without a modal dialog waiting for a click.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::gui {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// One message box: its title, its text and its kind (the icon it shows).
struct TMessageBox {
  std::string Caption;
  std::string Text;
  TMsgDlgType Type = TMsgDlgType::mtCustom;
};

// A plain box with the application's title, the text and an OK button; returns once the
// box is closed.
void ShowMessage(const std::string& Msg);
// Shows a box through the sink when one is set, else on screen and modal; its text laid out
// by DialogText.
void ShowMessageBox(const TMessageBox& Box);
// Text on clean lines, as a box shows it: each line without the blanks, tabs and carriage
// returns around it, and no empty lines. A server's text (libpq's indents its second line
// with a tab) then lines up in the box; standard error gets it as it came.
std::string DialogText(const std::string& Text);

using TMessageSink = std::function<void(const TMessageBox& Box)>;
// Sets where boxes go (empty: the screen); returns the previous sink.
TMessageSink SetMessageSink(TMessageSink Sink);

// While it lives, collects every box instead of showing it; restores the previous sink
// when it goes.
class TMessageLog {
 public:
  TMessageLog();
  ~TMessageLog();
  TMessageLog(const TMessageLog&) = delete;
  TMessageLog& operator=(const TMessageLog&) = delete;

  const std::vector<TMessageBox>& Boxes() const { return FBoxes; }
  // The texts of the boxes, in the order shown.
  std::vector<std::string> Texts() const;
  void Clear() { FBoxes.clear(); }

 private:
  std::vector<TMessageBox> FBoxes;
  TMessageSink FPrevious;
};

}  // namespace platform::gui
