// A form of the tests' classes with a translator that is its own server and three languages,
// and the properties rows that say which paths of which classes are translated.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FormsTestClasses.h"
#include "translator/forms/TranslatedStrings.h"
#include "translator/forms/Translator.h"
#include "translator/forms/TranslatorComponent.h"
#include "translator/forms/TranslatorFields.h"
#include "translator/rows/DataRow.h"
#include "translator/values/StandardTypes.h"

namespace translator::testing {

using namespace test_classes;

// Sets the component's name and answers the same pointer, so creating, naming and keeping a
// component fit in one expression, as in the fixture's constructor.
template <class T>
T* Named(T* Component, const char* Name) {
  Component->SetName(Name);
  return Component;
}

// Puts a properties row (class, path, include subclasses, translate) into a store.
inline void AddProperty(TTranslatedStrings& Strings, const std::string& ClassName,
                        const std::string& Path, bool IncludeSubclasses, bool Translate) {
  // The row is made for the properties table and filled field by field before it is put; a failed
  // put fails the test through ASSERT_FALSE, which returns early and leaves the unique_ptr to free
  // the row.
  auto Row = std::make_unique<TDataRow>(PropertiesTable);
  Row->SetFStringValue(ClassField, ClassName);
  Row->SetFStringValue(PropertyField, Path);
  Row->SetFBooleanValue(IncludeSubclassesField, IncludeSubclasses);
  Row->SetFBooleanValue(TranslateField, Translate);
  ASSERT_FALSE(
      FailedPutResults.Contains(Strings.GetPropertiesStorage()->PutRow(Row.get(), paInsert)));
  // Ownership is given up only after a put whose result is not in FailedPutResults; keeping it
  // here would free a row the properties storage now holds.
  Row.release();
}

// Builds a whole test world in its constructor: the classes are registered, a form named Form1 is
// created, and a translator named Translator1 with three languages is made its own server. One
// component of each test kind gets its texts, and the properties rows are added. Tests reach each
// piece through the public pointers, and the helpers read and write the strings store.
class FormsWorld {
 public:
  FormsWorld() {
    // Registers the test classes before any component is built or any properties row names one of
    // them.
    RegisterFormsTestClasses();
    Form = std::make_unique<TTestForm>(nullptr);
    Form->SetName("Form1");
    Form->SetCaption("My form");
    Translator =
        Named(new TTranslator(Form.get(), {"English", "Deutsch", "Espanol"}), "Translator1");
    // Its own server: Strings below is this translator's store, which every helper and row lookup
    // of the world uses.
    Translator->SetServer(Translator);
    Strings = &Translator->Strings();
    Label = Named(new TTestLabel(Form.get()), "Label1");
    Label->SetCaption("Hello");
    Fixed = Named(new TTestFixedLabel(Form.get()), "Fixed1");
    Action = Named(new TAction(Form.get()), "Action1");
    Action->SetCaption("Save");
    Linked = Named(new TTestButton(Form.get()), "Button1");
    // Button1 takes its caption from Action1, whose caption is Save; Button2 has no action and a
    // caption of its own.
    Linked->SetAction(Action);
    Plain = Named(new TTestButton(Form.get()), "Button2");
    Plain->SetCaption("Close");
    Memo = Named(new TTestMemo(Form.get()), "Memo1");
    // Three lines, each a line of the memo's Lines list that the Lines[] properties row covers.
    Memo->Lines()->SetText("one\ntwo\nthree");
    Lists = Named(new TTestListView(Form.get()), "ListView1");
    // Two columns are added first, so indices 0 and 1 exist when their captions are set.
    Lists->Columns()->Add();
    Lists->Columns()->Add();
    Lists->Column(0)->SetCaption("Name");
    Lists->Column(1)->SetCaption("Size");
    Tree = Named(new TTestTree(Form.get()), "Tree1");
    int Depth = 0;
    // The root heads a chain of six nodes, so the loop gives levels 0 to 5 the texts "level 0" to
    // "level 5".
    for (TTestNode* Node = Tree->Root(); Node != nullptr; Node = Node->Child())
      Node->SetText("level " + std::to_string(Depth++));

    AddProperty(*Strings, "TTestForm", "Caption", false, false);
    AddProperty(*Strings, "TTestLabel", "Caption", true, false);  // also the fixed label
    AddProperty(*Strings, "TTestButton", "Caption", false, false);
    AddProperty(*Strings, "TAction", "Caption", false, false);
    AddProperty(*Strings, "TTestMemo", "Lines[]", false, false);
    AddProperty(*Strings, "TTestListView", "Columns[].Caption", false, false);
    // Each depth is a properties row of its own: one path ends four Child steps below Root, the
    // other five.
    AddProperty(*Strings, "TTestTree", "Root.Child.Child.Child.Text", false, false);
    AddProperty(*Strings, "TTestTree", "Root.Child.Child.Child.Child.Text", false, false);
  }

  // The strings row of a component's path, or nil.
  TDataRow* Row(const std::string& Component, const std::string& Path) {
    // Looks a row up by translator GUID, component name and path; the cast answers nil both when
    // no row is found and when the row found is not a TDataRow.
    return dynamic_cast<TDataRow*>(
        Strings->GetStringsStorage()->LocateRow({GetTranslatorGUID(Translator), Component, Path}));
  }
  std::string Text(TAbstractRow* R, int Language) {
    // Language is an index into the store's language list, and that list shifts when languages are
    // added or removed, so the same index can name another column later.
    return R->GetFieldAsString(Strings->GetLanguageField(Language));
  }
  // Marks a row translated with a text in one language.
  void Translate(TAbstractRow* R, int Language, const std::string& Value) {
    R->SetFieldValue(Strings->GetLanguageField(Language), StringValue(Value));
    // The text is written first, then the translate flag is set to the shared true value, so the
    // row counts as translated.
    R->SetFieldValue(TranslateField, *TrueValue);
  }
  int RowCount() {
    platform::rtl::TStringList Rows;
    // Counts every row of the strings storage, including rows a row filter hides, as the
    // filter-mode test of the store relies on.
    Strings->GetStringsStorage()->GetRows(&Rows, nullptr, 0);
    return Rows.Count();
  }
  std::vector<std::string> LanguageNames() {
    std::vector<std::string> Names;
    // Languages in list order, index 0 first.
    for (int i = 0; i < Strings->GetLanguageCount(); ++i)
      Names.push_back(Strings->GetLanguageName(i));
    return Names;
  }

  // The form is held by unique_ptr; each other pointer is a component created with the form passed
  // as its owner.
  std::unique_ptr<TTestForm> Form;
  TTranslator* Translator;
  TTranslatedStrings* Strings;
  TTestLabel* Label;
  TTestFixedLabel* Fixed;
  TAction* Action;
  TTestButton* Linked;
  TTestButton* Plain;
  TTestMemo* Memo;
  TTestListView* Lists;
  TTestTree* Tree;
};

// Each TEST_F gets a fresh world, because the constructor runs before each test's body.
class FormsFixture : public ::testing::Test, public FormsWorld {};

}  // namespace translator::testing
