#include "platform/gui/Controls.h"

#include <QFont>
#include <QStringList>
#include <algorithm>

#include "platform/gui/QtBridge.h"
#include "platform/rtl/TypInfo.h"

namespace platform::gui {

namespace {

// The Windows dialog faces are not installed here: the narrowest sans faces at hand come
// closest to their widths, so captions fit the sizes forms were laid out for.
void SubstituteWindowsFaces() {
  static const bool done = [] {
    const QStringList closest{"DejaVu Sans Condensed", "Liberation Sans", "DejaVu Sans"};
    for (const char* face : {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma"})
      QFont::insertSubstitutions(face, closest);
    return true;
  }();
  (void)done;
}

QFont ToQFont(const TFont& Font) {
  SubstituteWindowsFaces();
  QFont result(ToQString(Font.Name()));
  // Any other face that is missing falls back to a sans face rather than a serif default.
  result.setStyleHint(QFont::SansSerif);
  result.setPixelSize(std::max(1, std::abs(Font.Height())));
  return result;
}

}  // namespace

QWidget* WidgetOf(const TControl& Control) { return Control.FWidget; }

// ---- TControl ---------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner, QWidget* AWidget) : TComponent(AOwner), FWidget(AWidget) {
  FFont.OnChange = [this] {
    if (!FTakingParentFont) FParentFont = false;
    FontChanged();
  };
  FWidget->setFont(ToQFont(FFont));
}

TControl::~TControl() {
  // The widget leaves its parent widget when it is freed; only our own list needs telling.
  if (FParent != nullptr) FParent->RemoveControl(this);
  delete FWidget;
}

void TControl::SetName(const std::string& NewName) {
  TComponent::SetName(NewName);
  FWidget->setObjectName(ToQString(NewName));
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (FParent != nullptr) FParent->RemoveControl(this);
  FWidget->setParent(AParent ? AParent->FWidget : nullptr);
  FParent = nullptr;
  if (AParent != nullptr) {
    AParent->InsertControl(this);
    if (FParentFont) ParentFontChanged(AParent->Font());
    ApplyBounds();
    // A widget given a parent stays hidden until shown; it then shows with its parent.
    if (FVisible) FWidget->show();
  }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FLeft = ALeft;
  FTop = ATop;
  FWidth = std::max(0, AWidth);
  FHeight = std::max(0, AHeight);
  ApplyBounds();
}

void TControl::ApplyBounds() { FWidget->setGeometry(FLeft, FTop, FWidth, FHeight); }

void TControl::SetVisible(bool Value) {
  FVisible = Value;
  // Without a parent only a window may appear on screen.
  if (FParent != nullptr || FWidget->isWindow()) FWidget->setVisible(Value);
}

// The control's own setting, not whether a disabled parent greys it out.
bool TControl::Enabled() const { return !FWidget->testAttribute(Qt::WA_ForceDisabled); }

void TControl::SetEnabled(bool Value) { FWidget->setEnabled(Value); }

void TControl::SetParentFont(bool Value) {
  FParentFont = Value;
  if (Value && FParent != nullptr) ParentFontChanged(FParent->Font());
}

void TControl::ParentFontChanged(const TFont& ParentFontValue) {
  FTakingParentFont = true;
  FFont.Assign(ParentFontValue);
  FTakingParentFont = false;
}

void TControl::FontChanged() { FWidget->setFont(ToQFont(FFont)); }

// ---- TWinControl ------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner, QWidget* AWidget) : TControl(AOwner, AWidget) {}

TWinControl::~TWinControl() {
  while (!FControls.empty()) {
    TControl* last = FControls.back();
    RemoveControl(last);
    delete last;
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  for (TControl* Control : FControls) Control->Loaded();
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw rtl::EListError(rtl::Format(rtl::SListIndexError, Index));
  return FControls[static_cast<size_t>(Index)];
}

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
  const int current = TabOrder();
  if (current < 0) return;
  auto& list = Parent()->FTabList;
  const int last = static_cast<int>(list.size()) - 1;
  Value = std::clamp(Value, 0, last);
  if (Value == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + Value, this);
  Parent()->UpdateTabChain();
}

void TWinControl::InsertControl(TControl* Control) {
  FControls.push_back(Control);
  Control->FParent = this;
  if (auto* win = dynamic_cast<TWinControl*>(Control)) {
    FTabList.push_back(win);
    UpdateTabChain();
  }
}

void TWinControl::RemoveControl(TControl* Control) {
  std::erase(FControls, Control);
  // Compared as controls: a control being freed no longer has its derived type.
  std::erase_if(FTabList,
                [Control](TWinControl* w) { return static_cast<TControl*>(w) == Control; });
  Control->FParent = nullptr;
}

void TWinControl::UpdateTabChain() {
  for (size_t i = 1; i < FTabList.size(); ++i)
    QWidget::setTabOrder(FTabList[i - 1]->Widget(), FTabList[i]->Widget());
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  for (TControl* child : FControls)
    if (child->FParentFont) child->ParentFontChanged(Font());
}

void RegisterControlsClasses() {
  rtl::RegisterClass(TControl::StaticClassInfo());
  rtl::RegisterClass(TWinControl::StaticClassInfo());
}

}  // namespace platform::gui
