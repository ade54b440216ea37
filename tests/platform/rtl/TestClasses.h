// Persistent classes of the tests' own, registered in the type information: a form, controls
// with a font, a label, buttons that take an action, a memo with lines and a list view with a
// collection of columns. Include from one test source per program.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/ActnList.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/TypInfo.h"

namespace test_classes {

using namespace platform::rtl;

// Assign copies name and size from another TTestFont and hands any other source to
// TPersistent::Assign.
class TTestFont : public TPersistent {
  RTL_CLASS_INFO(TTestFont, TPersistent, "TestControls")

 public:
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  int Size() const { return FSize; }
  void SetSize(int Value) { FSize = Value; }
  void Assign(const TPersistent* Source) override {
    if (auto* font = dynamic_cast<const TTestFont*>(Source)) {
      FName = font->FName;
      FSize = font->FSize;
      return;
    }
    TPersistent::Assign(Source);
  }

 private:
  // These defaults are what a new font reports before any assignment.
  std::string FName = "Tahoma";
  int FSize = 8;
};

class TTestControl : public TComponent {
  RTL_CLASS_INFO(TTestControl, TComponent, "TestControls")

 public:
  using TComponent::TComponent;
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  TTestFont* Font() const { return FFont.get(); }
  // The given font's values are copied into the control's own font; the pointer passed in is not
  // kept.
  void SetFont(TTestFont* Value) { FFont->Assign(Value); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }

 private:
  std::string FHint;
  // Each control creates its own font with it, so Font points at an object the control owns.
  std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
  bool FVisible = true;
  bool FEnabled = true;
};

class TTestLabel : public TTestControl {
  RTL_CLASS_INFO(TTestLabel, TTestControl, "TestControls")

 public:
  using TTestControl::TTestControl;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }

 private:
  std::string FCaption;
};

// A label that shows a fixed caption: it publishes Caption again, read-only.
class TTestFixedLabel : public TTestLabel {
  RTL_CLASS_INFO(TTestFixedLabel, TTestLabel, "TestControls")

 public:
  using TTestLabel::TTestLabel;
};

class TTestButton : public TTestControl {
  RTL_CLASS_INFO(TTestButton, TTestControl, "TestControls")

 public:
  using TTestControl::TTestControl;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  TBasicAction* Action() const { return FActionLink.Action(); }
  void SetAction(TBasicAction* Value) { FActionLink.SetAction(Value); }

 private:
  std::string FCaption;
  // The link is bound to this button, and Action and SetAction go through it.
  TActionLink FActionLink{this};
};

enum TTestAlignment { taLeftJustify, taRightJustify, taCenter };

class TTestMemo : public TTestControl {
  RTL_CLASS_INFO(TTestMemo, TTestControl, "TestControls")

 public:
  using TTestControl::TTestControl;
  TStrings* Lines() const { return FLines.get(); }
  // The memo keeps its own list and only copies lines into it from the given list.
  void SetLines(TStrings* Value) { FLines->Assign(Value); }
  TTestAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TTestAlignment Value) { FAlignment = Value; }

 private:
  // The member is a TStringList but is published as TStrings, so class checks against TStrings
  // accept it.
  std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
  TTestAlignment FAlignment = taLeftJustify;
};

class TTestListColumn : public TCollectionItem {
  RTL_CLASS_INFO(TTestListColumn, TCollectionItem, "TestControls")

 public:
  using TCollectionItem::TCollectionItem;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  int Width() const { return FWidth; }
  void SetWidth(int Value) { FWidth = Value; }
  void Assign(const TPersistent* Source) override {
    if (auto* column = dynamic_cast<const TTestListColumn*>(Source)) {
      FCaption = column->FCaption;
      FWidth = column->FWidth;
      return;
    }
    TCollectionItem::Assign(Source);
  }

 private:
  std::string FCaption;
  // A new column reports width 50 until set.
  int FWidth = 50;
};

class TTestListView : public TTestControl {
  RTL_CLASS_INFO(TTestListView, TTestControl, "TestControls")

 public:
  using TTestControl::TTestControl;
  TCollection* Columns() const { return FColumns.get(); }
  void SetColumns(TCollection* Value) { FColumns->Assign(Value); }
  // The collection is built with TTestListColumn as its item class and factory, which is what this
  // unchecked cast expects of every item.
  TTestListColumn* Column(int Index) const {
    return static_cast<TTestListColumn*>(FColumns->Items(Index));
  }

 private:
  // The item class record and the factory tie the collection's items to TTestListColumn.
  std::unique_ptr<TCollection> FColumns = std::make_unique<TCollection>(
      TTestListColumn::StaticClassInfo(), &NewCollectionItem<TTestListColumn>);
};

class TTestForm : public TComponent {
  RTL_CLASS_INFO(TTestForm, TComponent, "TestForms")

 public:
  using TComponent::TComponent;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  // Read-only: the form's identity as its designer made it.
  std::string FormId() const { return "F-" + Name(); }

 private:
  std::string FCaption;
};

// Registers the class library's classes and the test classes, parents first.
inline void RegisterTestClasses() {
  // A class can only be registered after its parent, so the library's classes go first. The test
  // classes follow in this order, which is the order GetDescendantClasses reports them in.
  RegisterRtlClasses();
  // Each list holds only the properties the class declares itself; inherited ones come from the
  // parent's registration.
  RegisterClass(TTestFont::StaticClassInfo(),
                {StringProperty<TTestFont>("Name", &TTestFont::Name, &TTestFont::SetName),
                 IntegerProperty<TTestFont>("Size", &TTestFont::Size, &TTestFont::SetSize)});
  RegisterClass(
      TTestControl::StaticClassInfo(),
      {StringProperty<TTestControl>("Hint", &TTestControl::Hint, &TTestControl::SetHint),
       ObjectProperty<TTestControl, TTestFont>("Font", &TTestControl::Font, &TTestControl::SetFont),
       BooleanProperty<TTestControl>("Visible", &TTestControl::Visible, &TTestControl::SetVisible),
       BooleanProperty<TTestControl>("Enabled", &TTestControl::Enabled,
                                     &TTestControl::SetEnabled)});
  RegisterClass(
      TTestLabel::StaticClassInfo(),
      {StringProperty<TTestLabel>("Caption", &TTestLabel::Caption, &TTestLabel::SetCaption)});
  // Caption is published again with a getter only, which makes it read-only on this class while
  // TTestLabel keeps it writable.
  RegisterClass(TTestFixedLabel::StaticClassInfo(),
                {StringProperty<TTestFixedLabel>("Caption", &TTestFixedLabel::Caption)});
  RegisterClass(
      TTestButton::StaticClassInfo(),
      {StringProperty<TTestButton>("Caption", &TTestButton::Caption, &TTestButton::SetCaption),
       ObjectProperty<TTestButton, TBasicAction>("Action", &TTestButton::Action,
                                                 &TTestButton::SetAction)});
  // Alignment is an ordinal whose enumeration record lists the names in the enum's value order, so
  // name i names value i; for example, 2 reads as taCenter.
  RegisterClass(
      TTestMemo::StaticClassInfo(),
      {ObjectProperty<TTestMemo, TStrings>("Lines", &TTestMemo::Lines, &TTestMemo::SetLines),
       OrdinalProperty<TTestMemo>(
           "Alignment",
           EnumTypeInfo("TTestAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}),
           &TTestMemo::Alignment, &TTestMemo::SetAlignment)});
  RegisterClass(TTestListColumn::StaticClassInfo(),
                {StringProperty<TTestListColumn>("Caption", &TTestListColumn::Caption,
                                                 &TTestListColumn::SetCaption),
                 IntegerProperty<TTestListColumn>("Width", &TTestListColumn::Width,
                                                  &TTestListColumn::SetWidth)});
  RegisterClass(TTestListView::StaticClassInfo(),
                {ObjectProperty<TTestListView, TCollection>("Columns", &TTestListView::Columns,
                                                            &TTestListView::SetColumns)});
  // FormId has a getter alone, so it can be read but refuses writes.
  RegisterClass(TTestForm::StaticClassInfo(),
                {StringProperty<TTestForm>("Caption", &TTestForm::Caption, &TTestForm::SetCaption),
                 StringProperty<TTestForm>("FormId", &TTestForm::FormId)});
}

}  // namespace test_classes
