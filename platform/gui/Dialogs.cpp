/*
 * Message boxes first get their text laid out by DialogText, which trims each line and drops blank
 * ones. The box then goes to the process-wide sink when one is set, else to a modal toolkit box,
 * else to standard error when no toolkit application exists. SetMessageSink swaps the sink and
 * hands back the old one. TMessageLog installs a collecting sink on construction and puts the old
 * one back on destruction, so nested logs must end in reverse order of creation.
 */
#include "platform/gui/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/gui/Forms.h"
#include "platform/gui/QtBridge.h"

namespace platform::gui {

namespace {

TMessageSink& Sink() {
  // A function-local static, so it is constructed on first use and never depends on the order in
  // which other files' statics start.
  static TMessageSink sink;
  return sink;
}

// mtCustom, like any value outside the four named kinds, gets no icon.
QMessageBox::Icon IconOf(TMsgDlgType Type) {
  switch (Type) {
    case TMsgDlgType::mtWarning:
      return QMessageBox::Warning;
    case TMsgDlgType::mtError:
      return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
      return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
      return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void ShowMessage(const std::string& Msg) {
  TApplication* app = Application();
  ShowMessageBox({app ? app->Title() : std::string(), Msg, TMsgDlgType::mtCustom});
}

// For example, "  a\t\n\n\tb \r\n" gives "a\nb": the first line is trimmed, the empty second line
// is skipped, and the final newline adds no empty line because the loop ends once At reaches the
// size.
std::string DialogText(const std::string& Text) {
  static constexpr std::string_view kBlanks = " \t\r";
  std::string Out;
  for (size_t At = 0; At < Text.size();) {
    size_t End = Text.find('\n', At);
    if (End == std::string::npos) End = Text.size();
    std::string_view Line = std::string_view(Text).substr(At, End - At);
    At = End + 1;
    const size_t First = Line.find_first_not_of(kBlanks);
    if (First == std::string_view::npos) continue;
    // First was found, so find_last_not_of also finds a character and the length stays positive.
    Line = Line.substr(First, Line.find_last_not_of(kBlanks) - First + 1);
    if (!Out.empty()) Out += '\n';
    Out += Line;
  }
  return Out;
}

void ShowMessageBox(const TMessageBox& Shown) {
  // The copy leaves the caller's box unchanged; both the sink and the screen get the laid-out
  // text.
  TMessageBox Box = Shown;
  Box.Text = DialogText(Shown.Text);
  if (Sink()) {
    Sink()(Box);
    return;
  }
  // A box needs the toolkit; without it the text still reaches the user's terminal.
  if (QApplication::instance() == nullptr) {
    std::fprintf(stderr, "%s\n", Box.Text.c_str());
    return;
  }
  QMessageBox box(IconOf(Box.Type), ToQString(Box.Caption), ToQString(Box.Text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

TMessageSink SetMessageSink(TMessageSink NewSink) {
  TMessageSink previous = std::move(Sink());
  Sink() = std::move(NewSink);
  return previous;
}

// FBoxes is declared before FPrevious, so it already exists when this initializer installs the
// lambda that fills it.
TMessageLog::TMessageLog()
    : FPrevious(SetMessageSink([this](const TMessageBox& Box) { FBoxes.push_back(Box); })) {}

TMessageLog::~TMessageLog() { SetMessageSink(std::move(FPrevious)); }

std::vector<std::string> TMessageLog::Texts() const {
  std::vector<std::string> texts;
  for (const TMessageBox& box : FBoxes) texts.push_back(box.Text);
  return texts;
}

}  // namespace platform::gui
