/*
 * Four standard controls, each wrapping one toolkit widget made in its constructor. Each control
 * reaches its widget through a cast helper. Labels size themselves to their caption, and buttons
 * widen to theirs. Edits mask their text through a proxy style that supplies the chosen character.
 * Button clicks pass through Dispatch. A label works in steps: AdjustBounds records the width it
 * sets, ApplyBounds treats any other width as the form's, and Loaded enables MakeRoom. MakeRoom
 * finds the neighbour on the right once and then places it from its remembered original bounds on
 * each change.
 */
#include "platform/gui/StdCtrls.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "platform/gui/QtBridge.h"
#include "platform/rtl/TypInfo.h"

namespace platform::gui {

namespace {

// The toolkit masks passwords with its own character; this asks it for ours.
class TPasswordStyle : public QProxyStyle {
 public:
  explicit TPasswordStyle(char Mask) : FMask(Mask) {}
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override {
    // The toolkit asks the style for the mask character's code; going through unsigned char keeps
    // a byte above 127 from becoming negative.
    if (Hint == SH_LineEdit_PasswordCharacter) return static_cast<unsigned char>(FMask);
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }

 private:
  char FMask;
};

// Each cast holds only because the control's own constructor created a widget of that type; a
// helper must only be used on such a control.
QLabel* LabelOf(const TControl& C) { return static_cast<QLabel*>(WidgetOf(C)); }
QLineEdit* EditOf(const TControl& C) { return static_cast<QLineEdit*>(WidgetOf(C)); }
QAbstractButton* ButtonOf(const TControl& C) { return static_cast<QAbstractButton*>(WidgetOf(C)); }

}  // namespace

// ---- TLabel -----------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, new QLabel) {
  // Top-left alignment keeps the text at the label's origin whenever the label's bounds are larger
  // than its text.
  LabelOf(*this)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

std::string TLabel::Caption() const { return FromQString(LabelOf(*this)->text()); }

void TLabel::SetCaption(const std::string& Value) {
  // Plain text always: a caption is never read as markup.
  LabelOf(*this)->setTextFormat(Qt::PlainText);
  LabelOf(*this)->setText(ToQString(Value));
  AdjustBounds();
}

void TLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustBounds();
}

void TLabel::FontChanged() {
  TControl::FontChanged();
  AdjustBounds();
}

void TLabel::AdjustBounds() {
  if (!FAutoSize) return;
  const QFontMetrics metrics(LabelOf(*this)->font());
  // The width is recorded before SetBounds, so ApplyBounds can compare Width() with it and not
  // take this width for the form's.
  FAutoWidth = metrics.horizontalAdvance(LabelOf(*this)->text());
  SetBounds(Left(), Top(), FAutoWidth, metrics.height());
  MakeRoom();
}

void TLabel::ApplyBounds() {
  // A width other than the caption's own is the form's.
  if (Width() != FAutoWidth) FGivenWidth = Width();
  TControl::ApplyBounds();
}

void TLabel::Loaded() {
  TControl::Loaded();
  // The controls beside the label stand only now.
  FLoaded = true;
  MakeRoom();
}

void TLabel::MakeRoom() {
  // A label with no width from the form (FGivenWidth 0) never moves a neighbour.
  if (!FLoaded || !FAutoSize || FGivenWidth <= 0 || Parent() == nullptr) return;
  const int givenRight = Left() + FGivenWidth;
  if (FBeside == nullptr) {
    // The search runs only while the caption overflows. Once a neighbour is found it is kept, and
    // it is placed again on every change, which is how it returns as the caption shrinks.
    if (Width() <= FGivenWidth) return;
    // The nearest control on the label's row that starts right of the width it was given.
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      TControl* c = Parent()->Controls(i);
      if (c == this || c->Left() < givenRight) continue;
      // The rows overlap unless one lies wholly above the other; edges that only touch do not
      // count.
      if (c->Top() >= Top() + Height() || Top() >= c->Top() + c->Height()) continue;
      // Of the candidates, the one with the smallest Left wins.
      if (FBeside == nullptr || c->Left() < FBeside->Left()) FBeside = c;
    }
    if (FBeside == nullptr) return;
    FBesideLeft = FBeside->Left();
    FBesideWidth = FBeside->Width();
    // This registers the label for a Notification when the neighbour is freed, so FBeside is
    // cleared instead of left pointing at it.
    FBeside->FreeNotification(this);
  }
  // The gap the form left, up to kCaptionGap: a wide gap is the form's layout, not a need.
  const int gap = std::min(FBesideLeft - givenRight, kCaptionGap);
  // Example: Left 10, given width 50, neighbour at 70 with width 100. The gap is min(10, 8) = 8. A
  // caption 70 wide gives max(70, 88) = 88 and width 82, so the right edge stays at 170. A caption
  // 40 wide gives max(70, 58) = 70, which is the original place. The width never goes below 0.
  const int left = std::max(FBesideLeft, Left() + Width() + gap);
  FBeside->SetBounds(left, FBeside->Top(), std::max(FBesideLeft + FBesideWidth - left, 0),
                     FBeside->Height());
}

void TLabel::Notification(TComponent* AComponent, rtl::TOperation Operation) {
  TControl::Notification(AComponent, Operation);
  if (Operation == rtl::opRemove && AComponent == FBeside) FBeside = nullptr;
}

// ---- TEdit ------------------------------------------------------------------------------

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner, new QLineEdit) {}

std::string TEdit::Text() const { return FromQString(EditOf(*this)->text()); }

void TEdit::SetText(const std::string& Value) { EditOf(*this)->setText(ToQString(Value)); }

// When the value is unchanged, the method returns without replacing the style.
void TEdit::SetPasswordChar(char Value) {
  if (Value == FPasswordChar) return;
  FPasswordChar = Value;
  QLineEdit* edit = EditOf(*this);
  // The old style is taken before the new one is installed, so it can be deleted afterwards
  // without the edit ever holding a deleted style.
  QStyle* previous = edit->style();
  if (Value == '\0') {
    edit->setEchoMode(QLineEdit::Normal);
    edit->setStyle(nullptr);
  } else {
    auto* style = new TPasswordStyle(Value);
    style->setParent(edit);  // freed with the edit
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
  }
  // Only a style this class created is deleted; any other style the edit had is left alone.
  if (dynamic_cast<TPasswordStyle*>(previous) != nullptr) delete previous;
}

std::string TEdit::DisplayText() const { return FromQString(EditOf(*this)->displayText()); }

// ---- TButton ----------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner, new QPushButton) {
  // A click from the user or from SimulateClick runs Click through Dispatch, so an exception from
  // OnClick stops at the default handler.
  QObject::connect(ButtonOf(*this), &QAbstractButton::clicked,
                   [this] { Dispatch(this, [this] { Click(); }); });
}

std::string TButton::Caption() const { return FromQString(ButtonOf(*this)->text()); }

void TButton::SetCaption(const std::string& Value) {
  ButtonOf(*this)->setText(ToQString(Value));
  FitCaption();
}

// Example: text 60 pixels wide, button margin 6 and frame 2 give 60 + 12 + 4 = 76.
int TButton::CaptionWidth() const {
  const QAbstractButton* button = ButtonOf(*this);
  QStyleOptionButton option;
  option.initFrom(button);
  const QStyle* style = button->style();
  // The style's margin on either side of the text, inside its frame, as the captions that
  // fit have; not the style's own minimum width: a short caption keeps the form's width.
  return QFontMetrics(button->font()).horizontalAdvance(button->text()) +
         2 * style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) +
         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
}

void TButton::FontChanged() {
  TWinControl::FontChanged();
  FitCaption();
}

// The button only ever widens: a shorter caption keeps the current width, including a width
// widened for an earlier, longer caption.
void TButton::FitCaption() {
  if (const int needed = CaptionWidth(); needed > Width())
    SetBounds(Left(), Top(), needed, Height());
}

void TButton::Click() {
  if (OnClick) OnClick(this);
}

void TButton::SimulateClick() { ButtonOf(*this)->click(); }

// ---- TCheckBox --------------------------------------------------------------------------

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner, new QCheckBox) {}

std::string TCheckBox::Caption() const { return FromQString(ButtonOf(*this)->text()); }

void TCheckBox::SetCaption(const std::string& Value) { ButtonOf(*this)->setText(ToQString(Value)); }

bool TCheckBox::Checked() const { return ButtonOf(*this)->isChecked(); }

void TCheckBox::SetChecked(bool Value) { ButtonOf(*this)->setChecked(Value); }

void TCheckBox::SimulateClick() { ButtonOf(*this)->click(); }

// Each class is registered with one string property, named as code reads it by name.
void RegisterStdCtrlsClasses() {
  using rtl::StringProperty;
  rtl::RegisterClass(TLabel::StaticClassInfo(),
                     {StringProperty<TLabel>("Caption", &TLabel::Caption, &TLabel::SetCaption)});
  rtl::RegisterClass(TEdit::StaticClassInfo(),
                     {StringProperty<TEdit>("Text", &TEdit::Text, &TEdit::SetText)});
  rtl::RegisterClass(TButton::StaticClassInfo(),
                     {StringProperty<TButton>("Caption", &TButton::Caption, &TButton::SetCaption)});
  rtl::RegisterClass(
      TCheckBox::StaticClassInfo(),
      {StringProperty<TCheckBox>("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption)});
}

}  // namespace platform::gui
