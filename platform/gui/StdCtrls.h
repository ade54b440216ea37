// The standard controls: label, edit, push button and check box.
#pragma once

#include <string>

#include "platform/gui/Controls.h"

namespace platform::gui {

// A text on the form; it takes no focus. With AutoSize (the default) its width and height
// follow its caption in its font whenever either changes, so the text is never cut. A
// caption that needs more than the width the form gave the label (the faces at hand are
// wider than those forms were laid out for) takes the room it needs from the control beside
// it on its right, once the form is complete (Loaded): that control's left edge moves right
// as far as it takes to keep the form's gap to the caption, or kCaptionGap pixels where the
// form left more; its right edge stays; it goes back as the caption shrinks.
class TLabel : public TControl {
  RTL_CLASS_INFO(TLabel, TControl, "StdCtrls")

 public:
  static constexpr int kCaptionGap = 8;

  explicit TLabel(TComponent* AOwner);
  std::string Caption() const;
  void SetCaption(const std::string& Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  void Loaded() override;

 protected:
  void FontChanged() override;
  void ApplyBounds() override;
  void Notification(TComponent* AComponent, rtl::TOperation Operation) override;

 private:
  void AdjustBounds();
  // Moves the control beside the label, if the caption needs room from it.
  void MakeRoom();
  bool FAutoSize = true;
  bool FLoaded = false;                   // the form that holds it is complete
  int FAutoWidth = -1;                    // the width AdjustBounds last gave
  int FGivenWidth = 0;                    // the width the form gave
  TControl* FBeside = nullptr;            // the control the caption took room from
  int FBesideLeft = 0, FBesideWidth = 0;  // where the form put it
};

// A one-line text box.
class TEdit : public TWinControl {
  RTL_CLASS_INFO(TEdit, TWinControl, "StdCtrls")

 public:
  explicit TEdit(TComponent* AOwner);
  std::string Text() const;
  void SetText(const std::string& Value);
  // The character shown for each typed character; '\0' shows the text itself.
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char Value);
  // What the box shows on screen: the text, or one password character per character.
  std::string DisplayText() const;

 private:
  char FPasswordChar = '\0';
};

// A push button. Its caption is never cut: when the caption, in the button's font, needs
// more than the width the button was given, the button widens to the right to fit it (the
// faces at hand are wider than those forms were laid out for).
class TButton : public TWinControl {
  RTL_CLASS_INFO(TButton, TWinControl, "StdCtrls")

 public:
  explicit TButton(TComponent* AOwner);
  std::string Caption() const;
  void SetCaption(const std::string& Value);
  // The width the caption needs: its text in the button's font, the style's margin on
  // either side and its frame.
  int CaptionWidth() const;
  // Runs OnClick; an exception passes to the caller.
  virtual void Click();
  // Clicks as the user does, through the toolkit: an exception of OnClick goes to the
  // application's default handler and the program goes on.
  void SimulateClick();

  TNotifyEvent OnClick;

 protected:
  void FontChanged() override;

 private:
  void FitCaption();
};

// A check box with a caption.
class TCheckBox : public TWinControl {
  RTL_CLASS_INFO(TCheckBox, TWinControl, "StdCtrls")

 public:
  explicit TCheckBox(TComponent* AOwner);
  std::string Caption() const;
  void SetCaption(const std::string& Value);
  bool Checked() const;
  void SetChecked(bool Value);
  // Toggles the box as a user's click does.
  void SimulateClick();
};

// Registers the standard controls with their published texts: the Caption of labels,
// buttons and check boxes, the Text of edits; after RegisterControlsClasses.
void RegisterStdCtrlsClasses();

}  // namespace platform::gui
