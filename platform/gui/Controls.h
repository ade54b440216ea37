// Controls of the GUI layer: the visual component base and the base of controls that hold
// children and take the keyboard focus. Positions and sizes are pixels relative to the parent.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Component.h"

class QWidget;

namespace platform::gui {

using rtl::TComponent;
using rtl::TNotifyEvent;
using rtl::TObject;

class TWinControl;

class TControl : public TComponent {
  RTL_CLASS_INFO(TControl, TComponent, "Controls")

 public:
  // Leaves the parent and frees the control's window.
  ~TControl() override;

  // The component name; the toolkit's widget carries it as its object name too.
  void SetName(const std::string& NewName) override;

  // The control that shows this one; a control without a parent is not shown. A control
  // is freed by its parent or its owner, whichever goes first.
  TWinControl* Parent() const { return FParent; }
  void SetParent(TWinControl* AParent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

  // Controls are visible unless hidden; forms start hidden.
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const;
  void SetEnabled(bool Value);

  // The control's font. While ParentFont is true it follows the parent's font; changing
  // it makes ParentFont false.
  TFont& Font() { return FFont; }
  const TFont& Font() const { return FFont; }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);

  // The form that holds the control is complete: every control it declares stands. Run by
  // the form before its OnCreate, for the control and those it holds.
  virtual void Loaded() {}

 protected:
  // The control takes ownership of AWidget, the toolkit's widget that shows it.
  TControl(TComponent* AOwner, QWidget* AWidget);

  QWidget* Widget() const { return FWidget; }
  // Puts the bounds on the widget; top-level windows place their frame instead.
  virtual void ApplyBounds();
  // The font changed, or the parent's font reached this control.
  virtual void FontChanged();

 private:
  friend class TWinControl;
  friend QWidget* WidgetOf(const TControl& Control);

  void ParentFontChanged(const TFont& ParentFontValue);

  QWidget* const FWidget;
  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  bool FVisible = true;
  TFont FFont;
  bool FParentFont = true;
  bool FTakingParentFont = false;
};

class TWinControl : public TControl {
  RTL_CLASS_INFO(TWinControl, TControl, "Controls")

 public:
  // Frees the child controls first, the last inserted first, as the platform does.
  ~TWinControl() override;

  // The child controls in the order they were given this parent.
  int ControlCount() const { return static_cast<int>(FControls.size()); }
  TControl* Controls(int Index) const;  // EListError "List index out of bounds (%d)"

  // Position in the parent's tab order, from 0; -1 without a parent. Setting it moves the
  // control there and shifts the others; values out of range go to the nearest end.
  int TabOrder() const;
  void SetTabOrder(int Value);
  // The child controls that take the focus, in tab order.
  const std::vector<TWinControl*>& TabList() const { return FTabList; }

  // Loaded for each child control, in order.
  void Loaded() override;

 protected:
  TWinControl(TComponent* AOwner, QWidget* AWidget);
  void FontChanged() override;

 private:
  friend class TControl;

  void InsertControl(TControl* Control);
  void RemoveControl(TControl* Control);
  void UpdateTabChain();

  std::vector<TControl*> FControls;
  std::vector<TWinControl*> FTabList;
};

// Registers the control bases, which publish nothing of their own; after the class
// library's classes.
void RegisterControlsClasses();

}  // namespace platform::gui
