/*
 * Checks the routines that read and write published properties by path: stripping indices,
 * splitting off a path's first step, finding a form's components, reading and writing texts
 * (through a linked action when there is one), following object properties and listing a class's
 * translatable paths. The table-driven cases use a FormsFixture world, whose form, label, buttons,
 * action, memo, list view and tree serve as instances.
 */
#include <gtest/gtest.h>

#include "FormsFixture.h"
#include "translator/forms/PropertyPaths.h"

namespace translator {
namespace {

using namespace test_classes;
using platform::rtl::TComponent;

TEST(StripIndices, RemovesTheTextBetweenEachPairOfBrackets) {
  struct Case {
    const char* Path;
    const char* Expected;
  };
  // Each bracket pair keeps its brackets and loses what is between them; an unclosed bracket at
  // the end is closed, so "Lines[2" and "Lines[]" strip to the same path.
  static const Case kCases[] = {
      {"Caption", "Caption"},
      {"", ""},
      {"Items[3].Caption", "Items[].Caption"},
      {"Items[12].Lines[3]", "Items[].Lines[]"},
      {"Lines[]", "Lines[]"},
      {"Lines[2", "Lines[]"},
      {"Items[1].Lines[2", "Items[].Lines[]"},
      // A "]" before the first "[" is plain text: nothing is copied twice.
      {"A]B[1]", "A]B[]"},
      {"a]b[1].c[2]d", "a]b[].c[]d"},
  };
  for (const Case& c : kCases) EXPECT_EQ(StripIndices(c.Path), c.Expected) << c.Path;
}

TEST(SplitPropertyPath, NamesTheFirstStepAndWhatFollowsIt) {
  struct Case {
    const char* Path;
    TPropertyPathKind Kind;
    const char* Head;
    const char* Rest;
  };
  // A step with no dot or bracket is plain and one ending in a dot is an object. Brackets followed
  // by a dot give a collection, closed brackets without one give a string list, and an unclosed
  // bracket gives a collection. Rest is what follows the dot or the closing bracket.
  static const Case kCases[] = {
      {"Caption", pkPlain, "Caption", ""},
      {"Font.Name", pkObject, "Font", "Name"},
      {"A.B[1]", pkObject, "A", "B[1]"},
      {"Lines[3]", pkStringList, "Lines", ""},
      {"Lines[]", pkStringList, "Lines", ""},
      {"Items[2].Caption", pkCollection, "Items", "Caption"},
      {"Columns[].Font.Name", pkCollection, "Columns", "Font.Name"},
      // Without a closing bracket the first character after "[" is dropped.
      {"Lines[3", pkCollection, "Lines", ""},
      {"Lines[12", pkCollection, "Lines", "2"},
      {"Lines[1]x", pkStringList, "Lines", "x"},
  };
  for (const Case& c : kCases) {
    // Both start as "?", so each case proves Head and Rest are written, even when the value is
    // empty.
    std::string Head = "?", Rest = "?";
    EXPECT_EQ(SplitPropertyPath(c.Path, Head, Rest), c.Kind) << c.Path;
    EXPECT_EQ(Head, c.Head) << c.Path;
    EXPECT_EQ(Rest, c.Rest) << c.Path;
  }
}

// The forms tests' form: a label, a read-only label, a button linked to an action, a button
// without one, a memo and a list view.
class ClassLevelRoutines : public testing::FormsFixture {};

TEST_F(ClassLevelRoutines, FindFormComponentTakesTheRootOnlyByItsExactName) {
  struct Case {
    const char* Name;
    TComponent* (*Expected)(ClassLevelRoutines&);
  };
  // Expected is a function of the fixture because the form and label pointers exist only once the
  // test object is built; a nil answer means not found.
  const Case kCases[] = {
      {"Form1", [](ClassLevelRoutines& t) -> TComponent* { return t.Form.get(); }},
      {"form1", [](ClassLevelRoutines&) -> TComponent* { return nullptr; }},
      {"Label1", [](ClassLevelRoutines& t) -> TComponent* { return t.Label; }},
      {"LABEL1", [](ClassLevelRoutines& t) -> TComponent* { return t.Label; }},
      {"Missing", [](ClassLevelRoutines&) -> TComponent* { return nullptr; }},
      {"", [](ClassLevelRoutines&) -> TComponent* { return nullptr; }},
  };
  for (const Case& c : kCases) {
    // Found starts non-nil, so the cases that find nothing show a failed search clears it.
    TComponent* Found = Label;
    EXPECT_EQ(FindFormComponent(Form.get(), c.Name, Found), c.Expected(*this) != nullptr) << c.Name;
    EXPECT_EQ(Found, c.Expected(*this)) << c.Name;
  }
  TComponent* Found = Label;
  // A nil form is refused and still clears Found.
  EXPECT_FALSE(FindFormComponent(nullptr, "Label1", Found));
  EXPECT_EQ(Found, nullptr);
}

TEST_F(ClassLevelRoutines, HasPropertyKnowsOnlyTheInstancesOwnPublishedProperties) {
  EXPECT_TRUE(HasProperty(Label, "Caption"));
  EXPECT_TRUE(HasProperty(Label, "caption"));
  EXPECT_TRUE(HasProperty(Label, "Font"));
  // Only the instance's own published names count: a dotted path is not followed, and the memo has
  // no Caption at all.
  EXPECT_FALSE(HasProperty(Label, "Font.Name"));
  EXPECT_FALSE(HasProperty(Memo, "Caption"));
  EXPECT_FALSE(HasProperty(nullptr, "Caption"));
}

TEST_F(ClassLevelRoutines, GetPropertyTextReadsTheActionOfALinkedProperty) {
  std::string Text = "?";
  EXPECT_TRUE(GetPropertyText(Linked, "Caption", Text));
  EXPECT_EQ(Text, "Save");
  Linked->SetCaption("Own text");  // the action still decides what is stored
  EXPECT_TRUE(GetPropertyText(Linked, "Caption", Text));
  EXPECT_EQ(Text, "Save");
  EXPECT_TRUE(GetPropertyText(Plain, "Caption", Text));
  EXPECT_EQ(Text, "Close");
  // The failed read leaves Text empty, not holding the earlier "Close".
  EXPECT_FALSE(GetPropertyText(Memo, "Caption", Text));
  EXPECT_EQ(Text, "");
}

TEST_F(ClassLevelRoutines, SetPropertyTextRefusesMissingAndReadOnlyProperties) {
  EXPECT_TRUE(SetPropertyText(Label, "Caption", "Hallo"));
  EXPECT_EQ(Label->Caption(), "Hallo");
  // The fixed label's Caption is read-only, so the set fails and the caption stays empty; the
  // form's FormId likewise keeps F-Form1.
  EXPECT_FALSE(SetPropertyText(Fixed, "Caption", "Hallo"));
  EXPECT_EQ(Fixed->Caption(), "");
  EXPECT_FALSE(SetPropertyText(Memo, "Caption", "Hallo"));
  EXPECT_FALSE(SetPropertyText(Form.get(), "FormId", "X"));
  EXPECT_EQ(Form->FormId(), "F-Form1");
}

TEST_F(ClassLevelRoutines, IsActionLinkedOnlyForSimplePathsThroughATAction) {
  struct Case {
    TObject* (*Instance)(ClassLevelRoutines&);
    const char* Name;
    bool Expected;
  };
  // Only a one-step name on an instance whose action is a TAction answers true. A dotted or
  // indexed path, an unknown name, the unlinked button and the label all answer false.
  const Case kCases[] = {
      {[](ClassLevelRoutines& t) -> TObject* { return t.Linked; }, "Caption", true},
      {[](ClassLevelRoutines& t) -> TObject* { return t.Linked; }, "Hint", true},
      {[](ClassLevelRoutines& t) -> TObject* { return t.Linked; }, "Font.Name", false},
      {[](ClassLevelRoutines& t) -> TObject* { return t.Linked; }, "Caption[0]", false},
      {[](ClassLevelRoutines& t) -> TObject* { return t.Linked; }, "Tagline", false},
      {[](ClassLevelRoutines& t) -> TObject* { return t.Plain; }, "Caption", false},
      {[](ClassLevelRoutines& t) -> TObject* { return t.Label; }, "Caption", false},
  };
  for (const Case& c : kCases) {
    // Found starts at the action so the false cases show it is reset to nil.
    TAction* Found = Action;
    EXPECT_EQ(IsActionLinked(c.Instance(*this), c.Name, Found), c.Expected) << c.Name;
    EXPECT_EQ(Found, c.Expected ? Action : nullptr) << c.Name;
  }
  // An action that is not a TAction supplies no texts.
  TBasicAction Basic(nullptr);
  Plain->SetAction(&Basic);
  TAction* Found = Action;
  EXPECT_FALSE(IsActionLinked(Plain, "Caption", Found));
  EXPECT_EQ(Found, nullptr);
  // Unlinked before Basic goes out of scope, so the button does not keep a pointer to it while the
  // fixture's form lives on.
  Plain->SetAction(nullptr);
}

TEST_F(ClassLevelRoutines, GetObjectPropertyChecksKindAndClass) {
  TObject* Obj = Label;
  // The value must be an object property and inherit from the given class: the memo's Lines passes
  // as a TStrings, and the label's Font passes only as a TPersistent. Caption, an unknown name and
  // the button's Action are refused, and a refusal sets Obj to nil.
  EXPECT_TRUE(GetObjectProperty(TStrings::StaticClassInfo(), Memo, "Lines", Obj));
  EXPECT_EQ(Obj, Memo->Lines());
  EXPECT_FALSE(GetObjectProperty(TStrings::StaticClassInfo(), Label, "Font", Obj));
  EXPECT_EQ(Obj, nullptr);
  EXPECT_TRUE(GetObjectProperty(TPersistent::StaticClassInfo(), Label, "Font", Obj));
  EXPECT_EQ(Obj, Label->Font());
  EXPECT_FALSE(GetObjectProperty(TPersistent::StaticClassInfo(), Label, "Caption", Obj));
  EXPECT_FALSE(GetObjectProperty(TPersistent::StaticClassInfo(), Label, "Missing", Obj));
  EXPECT_FALSE(GetObjectProperty(TPersistent::StaticClassInfo(), Plain, "Action", Obj));
}

TEST(ClassInheritsFrom, IsTheClassOrADescendant) {
  RegisterFormsTestClasses();
  // A class counts as inheriting from itself; only the ancestor chain upward is checked, and a nil
  // class answers false.
  EXPECT_TRUE(ClassInheritsFrom(&TTestLabel::StaticClassInfo(), TTestLabel::StaticClassInfo()));
  EXPECT_TRUE(
      ClassInheritsFrom(&TTestFixedLabel::StaticClassInfo(), TTestControl::StaticClassInfo()));
  EXPECT_FALSE(ClassInheritsFrom(&TTestControl::StaticClassInfo(), TTestLabel::StaticClassInfo()));
  EXPECT_FALSE(ClassInheritsFrom(&TTestMemo::StaticClassInfo(), TStrings::StaticClassInfo()));
  EXPECT_FALSE(ClassInheritsFrom(nullptr, TObject::StaticClassInfo()));
}

TEST_F(ClassLevelRoutines, EnumClassPropertiesListsTranslatablePathsPerClass) {
  struct Case {
    const char* Title;
    const TClassInfo* Class;
    TObject* (*Instance)(ClassLevelRoutines&);
    std::vector<std::string> Expected;
  };
  // None passes no instance, so only registered class properties are walked; the list view's
  // column captions appear only when an instance supplies the columns.
  auto None = [](ClassLevelRoutines&) -> TObject* { return nullptr; };
  const Case kCases[] = {
      // "Name" is skipped at every level, so the font adds nothing; Tag is no string.
      {"label", &TTestLabel::StaticClassInfo(), None, {"Caption", "Hint"}},
      {"memo", &TTestMemo::StaticClassInfo(), None, {"Hint", "Lines[]"}},
      // A component-valued property (the action) is not followed.
      {"button", &TTestButton::StaticClassInfo(), None, {"Caption", "Hint"}},
      {"list view without instance", &TTestListView::StaticClassInfo(), None, {"Hint"}},
      {"list view with instance",
       &TTestListView::StaticClassInfo(),
       [](ClassLevelRoutines& t) -> TObject* { return t.Lists; },
       {"Columns[].Caption", "Hint"}},
      // The node holds its own class: listing stops four steps below the component.
      {"tree",
       &TTestTree::StaticClassInfo(),
       None,
       {"Hint", "Root.Child.Child.Child.Text", "Root.Child.Child.Text", "Root.Child.Text",
        "Root.Text"}},
      {"form", &TTestForm::StaticClassInfo(), None, {"Caption", "FormId"}},
  };
  for (const Case& c : kCases) {
    TStringList Results;
    EnumClassProperties(c.Class, c.Instance(*this), Results, "");
    std::vector<std::string> Listed;
    for (int i = 0; i < Results.Count(); ++i) Listed.push_back(Results[i]);
    EXPECT_EQ(Listed, c.Expected) << c.Title;
  }
  TStringList Results;
  // A nil class adds nothing; the prefix goes before each path, so the label's two paths arrive as
  // Owner.Caption and then Owner.Hint.
  EnumClassProperties(nullptr, nullptr, Results, "");
  EnumClassProperties(&TTestLabel::StaticClassInfo(), nullptr, Results, "Owner.");
  ASSERT_EQ(Results.Count(), 2);
  EXPECT_EQ(Results[0], "Owner.Caption");
}

}  // namespace
}  // namespace translator
