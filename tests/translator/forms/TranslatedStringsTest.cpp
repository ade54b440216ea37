/*
 * Checks the translated strings store of a FormsWorld: its language list, and how adding, removing
 * and renaming languages keeps the strings table, auxiliary table, storages and view columns in
 * step. It also checks which classes' paths count as translatable, the class and form queries the
 * store answers, and that the editor form is closed and released when the translator is destroyed.
 * StoreWorld adds the check that compares each language field's place in both tables with the
 * view's columns.
 */
#include <gtest/gtest.h>

#include "FormsFixture.h"
#include "translator/conditions/Criteria.h"
#include "translator/forms/TranslatedStrings.h"

namespace translator::testing {
namespace {

using platform::rtl::EListError;
using platform::rtl::Exception;
using platform::rtl::TComponent;

template <class F>
std::string MessageOf(F&& Call) {
  try {
    Call();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "no failure";
}

class StoreWorld : public FormsWorld {
 public:
  // The fields shown by the first row view after the five leading columns.
  std::vector<TDataField*> LanguageColumns() {
    // The first row view of the first page lists the store's columns; those from
    // FirstLanguageColumn on show the languages.
    TRowView* Columns = GetCustomRowView(*GetPageView(*Strings->GetView(), 0), 0);
    std::vector<TDataField*> Fields;
    for (int i = FirstLanguageColumn; i < Columns->ColumnCount(); ++i)
      Fields.push_back(Columns->Column(i));
    return Fields;
  }
  // Whether tables, storages and view show the languages in list order.
  void ExpectLanguagesInStep() {
    std::vector<TDataField*> Displays;
    TDataTable* StringsTable = Strings->GetStringsTable();
    TDataTable* AuxTable = Strings->GetAuxTable();
    // Language fields sit in consecutive columns of each table starting at the first language's
    // index, so position First + i must hold language i in both tables.
    const int First = StringsTable->IndexOfField(Strings->GetLanguageField(0));
    const int AuxFirst = AuxTable->IndexOfField(Strings->GetLanguageField(0));
    for (int i = 0; i < Strings->GetLanguageCount(); ++i) {
      TLangNameField* Field = Strings->GetLanguageField(i);
      EXPECT_EQ(StringsTable->GetField(First + i), Field) << i;
      EXPECT_EQ(AuxTable->GetField(AuxFirst + i), Field) << i;
      Displays.push_back(Field->DisplayField());
    }
    EXPECT_EQ(LanguageColumns(), Displays);
    // Each storage must sit on the table the store now answers, so a language change cannot leave
    // a storage on an earlier table.
    EXPECT_EQ(Strings->GetStringsStorage()->GetDataTable(), StringsTable);
    EXPECT_EQ(Strings->GetAuxStorage()->GetDataTable(), AuxTable);
  }
};

class Store : public ::testing::Test, public StoreWorld {};

TEST_F(Store, StartsWithItsLanguagesInTablesAndView) {
  EXPECT_EQ(LanguageNames(), (std::vector<std::string>{"English", "Deutsch", "Espanol"}));
  EXPECT_EQ(Strings->GetTranslator(), Translator);
  ExpectLanguagesInStep();
  TRowView* Columns = GetCustomRowView(*GetPageView(*Strings->GetView(), 0), 0);
  // Column 0 is the mark field and column 4 the translate display field, the last of the leading
  // columns before the languages.
  EXPECT_EQ(Columns->Column(0), MarkRowField);
  EXPECT_EQ(Columns->Column(4), TranslateDisplayField);
  EXPECT_EQ(Strings->GetLanguageField(1)->DisplayField()->GetShortDescription(), "Deutsch");
}

TEST_F(Store, IndexOfLanguageComparesNamesExactly) {
  EXPECT_EQ(Strings->IndexOfLanguage("Deutsch"), 1);
  // Names match exactly: one differing only in case, or the empty name, gives NoLanguage.
  EXPECT_EQ(Strings->IndexOfLanguage("deutsch"), NoLanguage);
  EXPECT_EQ(Strings->IndexOfLanguage(""), NoLanguage);
}

TEST_F(Store, AddLanguageInsertsAColumnAndShiftsTheCurrentLanguage) {
  struct Case {
    int Index;
    int CopyFrom;
    int CurrentBefore;
    int CurrentAfter;
    std::vector<std::string> Names;
    const char* NewCell;  // the new language's text in the label's row
  };
  // Index is the new language's place, and CopyFrom is the old index whose texts it copies, or
  // NoLanguage for empty cells; the current language moves up by one when the insert lands at or
  // before it. For example, index 1 copying 2 (Espanol, where Label1 reads Hola) gives Latin the
  // text Hola and moves the current Deutsch from 1 to 2.
  const Case kCases[] = {
      {3, NoLanguage, 1, 1, {"English", "Deutsch", "Espanol", "Latin"}, ""},
      {0, 0, 1, 2, {"Latin", "English", "Deutsch", "Espanol"}, "Hello"},
      {1, 2, 1, 2, {"English", "Latin", "Deutsch", "Espanol"}, "Hola"},
      {2, NoLanguage, 1, 1, {"English", "Deutsch", "Latin", "Espanol"}, ""},
  };
  for (const Case& c : kCases) {
    // Each case builds its own world, since an added language stays in the store.
    StoreWorld Fresh;
    // The scan makes Label1's Caption row, which reads Hello in English, so the case copying from
    // English expects Hello.
    Fresh.Strings->ScanTranslator(Fresh.Translator, NoLanguage);
    Fresh.Translate(Fresh.Row("Label1", "Caption"), 2, "Hola");
    Fresh.Translator->SetLanguageIndex(c.CurrentBefore);
    Fresh.Strings->AddLanguage(c.Index, "Latin", c.CopyFrom);
    EXPECT_EQ(Fresh.LanguageNames(), c.Names) << c.Index;
    EXPECT_EQ(Fresh.Translator->LanguageIndex(), c.CurrentAfter) << c.Index;
    TDataRow* Label = Fresh.Row("Label1", "Caption");
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Fresh.Text(Label, c.Index), c.NewCell) << c.Index;
    // The former languages keep their texts in their new columns.
    EXPECT_EQ(Fresh.Text(Label, Fresh.Strings->IndexOfLanguage("Espanol")), "Hola");
    EXPECT_EQ(Fresh.Text(Label, Fresh.Strings->IndexOfLanguage("English")), "Hello");
    EXPECT_TRUE(Label->GetFieldAsBoolean(TranslateField));
    // Adding a language changes columns, not rows: the 12 rows the scan made all remain.
    EXPECT_EQ(Fresh.RowCount(), 12);
    Fresh.ExpectLanguagesInStep();
  }
}

TEST_F(Store, AddLanguageRefusesBeforeChangingAnything) {
  Strings->ScanTranslator(Translator, NoLanguage);
  TDataTable* Table = Strings->GetStringsTable();
  TTranslatorRowStorage* Storage = Strings->GetStringsStorage();
  struct Case {
    int Index;
    std::string Name;
    int CopyFrom;
    std::string Expected;
  };
  // The cases are a used name, an index outside 0 to the count (3 here) and a copy source outside
  // the current list; after each refusal the loop checks that count, table, storage, view columns
  // and rows are unchanged.
  const Case kCases[] = {
      {3, "Deutsch", NoLanguage, "Languagename 'Deutsch' is already used!"},
      {-1, "Latin", NoLanguage, "Invalid index -1!"},
      {4, "Latin", NoLanguage, "Invalid index 4!"},
      {3, "Latin", 3, "List index out of bounds (3)"},
      {3, "Latin", -2, "List index out of bounds (-2)"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(MessageOf([&] { Strings->AddLanguage(c.Index, c.Name, c.CopyFrom); }), c.Expected);
    EXPECT_EQ(Strings->GetLanguageCount(), 3) << c.Expected;
    EXPECT_EQ(Strings->GetStringsTable(), Table) << c.Expected;
    EXPECT_EQ(Strings->GetStringsStorage(), Storage) << c.Expected;
    EXPECT_EQ(LanguageColumns().size(), 3u) << c.Expected;
    EXPECT_EQ(RowCount(), 12) << c.Expected;
  }
  // The message doubles a quote inside the name, so O'Neil appears as O''Neil.
  Strings->SetLanguageName(0, "O'Neil");
  EXPECT_EQ(MessageOf([&] { Strings->AddLanguage(0, "O'Neil", NoLanguage); }),
            "Languagename 'O''Neil' is already used!");
}

TEST_F(Store, AddLanguageTakesANameDifferingInCaseOrADuplicateWhenPermitted) {
  // Names are compared exactly, so "deutsch" is new; AllowDuplicateLanguageNames then lets the
  // exact name Deutsch in a second time.
  Strings->AddLanguage(3, "deutsch", NoLanguage);
  Translator->AllowDuplicateLanguageNames = true;
  Strings->AddLanguage(4, "Deutsch", NoLanguage);
  EXPECT_EQ(LanguageNames(),
            (std::vector<std::string>{"English", "Deutsch", "Espanol", "deutsch", "Deutsch"}));
  ExpectLanguagesInStep();
}

TEST_F(Store, AddLanguageKeepsRowsTheLastRefreshHid) {
  Strings->ScanTranslator(Translator, NoLanguage);
  // RowCount reads the storage's whole list, so 12 shows that adding a language kept the rows the
  // filter hid; switching the filter off then lists all of them again.
  Strings->SetRowFilterMode(1);  // hides every row: none is translated
  Strings->AddLanguage(3, "Latin", NoLanguage);
  EXPECT_EQ(RowCount(), 12);
  Strings->SetRowFilterMode(0);
  EXPECT_EQ(Strings->GetStringsStorage()->GetRowListCount(), 12);
}

TEST_F(Store, RemoveLanguageDropsTheColumnAndShiftsTheCurrentLanguage) {
  struct Case {
    int Index;
    int CurrentBefore;
    int CurrentAfter;
    std::vector<std::string> Names;
  };
  // NoLanguage removes nothing. Removing below the current language moves it down by one (removing
  // 0 takes it from 1 to 0), and removing above leaves it. Deutsch's Hallo follows its column in
  // every case.
  const Case kCases[] = {
      {NoLanguage, 1, 1, {"English", "Deutsch", "Espanol"}},
      {0, 1, 0, {"Deutsch", "Espanol"}},
      {2, 1, 1, {"English", "Deutsch"}},
  };
  for (const Case& c : kCases) {
    StoreWorld Fresh;
    Fresh.Strings->ScanTranslator(Fresh.Translator, NoLanguage);
    Fresh.Translate(Fresh.Row("Label1", "Caption"), 1, "Hallo");
    Fresh.Translator->SetLanguageIndex(c.CurrentBefore);
    Fresh.Strings->RemoveLanguage(c.Index);
    EXPECT_EQ(Fresh.LanguageNames(), c.Names) << c.Index;
    EXPECT_EQ(Fresh.Translator->LanguageIndex(), c.CurrentAfter) << c.Index;
    EXPECT_EQ(Fresh.Text(Fresh.Row("Label1", "Caption"), Fresh.Strings->IndexOfLanguage("Deutsch")),
              "Hallo");
    EXPECT_EQ(Fresh.RowCount(), 12);
    Fresh.ExpectLanguagesInStep();
  }
}

TEST_F(Store, RemoveLanguageRefusesTheCurrentAndUnknownLanguages) {
  Translator->SetLanguageIndex(1);
  TDataTable* Table = Strings->GetStringsTable();
  EXPECT_EQ(MessageOf([&] { Strings->RemoveLanguage(1); }),
            "You are not allowed to remove the currently selected language!");
  // Both refusals leave the language count, the table and the view columns as they were.
  EXPECT_EQ(MessageOf([&] { Strings->RemoveLanguage(3); }), "List index out of bounds (3)");
  EXPECT_EQ(Strings->GetLanguageCount(), 3);
  EXPECT_EQ(Strings->GetStringsTable(), Table);
  EXPECT_EQ(LanguageColumns().size(), 3u);
}

TEST_F(Store, SetLanguageNameRenamesFieldAndColumn) {
  // Renaming to the name it already has is accepted even without duplicates allowed; another
  // language's name is refused with AddLanguage's message.
  Strings->SetLanguageName(1, "Deutsch");  // its own name: nothing, duplicates or not
  EXPECT_EQ(MessageOf([&] { Strings->SetLanguageName(1, "English"); }),
            "Languagename 'English' is already used!");
  Strings->SetLanguageName(1, "German");
  EXPECT_EQ(LanguageNames(), (std::vector<std::string>{"English", "German", "Espanol"}));
  EXPECT_EQ(Strings->GetLanguageField(1)->DisplayField()->GetShortDescription(), "German");
  EXPECT_EQ(MessageOf([&] { Strings->GetLanguageName(5); }), "List index out of bounds (5)");
}

TEST_F(Store, IsPropertyTranslatableForTheClassAndForSubclassesWhenIncluded) {
  struct Case {
    const TClassInfo* Class;
    const char* Path;
    bool Expected;
  };
  // A row covers its own class and, when it includes subclasses, their descendants. Paths compare
  // without case and with indices stripped, so Lines[2] matches the Lines[] row while plain Lines
  // does not.
  const Case kCases[] = {
      {&TTestLabel::StaticClassInfo(), "Caption", true},
      {&TTestLabel::StaticClassInfo(), "caption", true},
      {&TTestFixedLabel::StaticClassInfo(), "Caption", true},  // included subclass
      {&TTestButton::StaticClassInfo(), "Caption", true},
      {&TTestButton::StaticClassInfo(), "Hint", false},
      {&TTestMemo::StaticClassInfo(), "Lines[2]", true},
      {&TTestMemo::StaticClassInfo(), "Lines", false},
      {&TTestListView::StaticClassInfo(), "Columns[1].Caption", true},
      {&TTestForm::StaticClassInfo(), "Caption", true},
      {&TTestControl::StaticClassInfo(), "Caption", false},  // an ancestor is not covered
      {nullptr, "Caption", false},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(Strings->IsPropertyTranslatable(c.Class, c.Path), c.Expected)
        << (c.Class ? c.Class->Name : "nil") << " " << c.Path;
  // A subclass of a class whose row does not include subclasses is not covered.
  AddProperty(*Strings, "TTestControl", "Hint", false, false);
  EXPECT_FALSE(Strings->IsPropertyTranslatable(&TTestMemo::StaticClassInfo(), "Hint"));
  EXPECT_TRUE(Strings->IsPropertyTranslatable(&TTestControl::StaticClassInfo(), "Hint"));
}

TEST_F(Store, GetClassPropertiesPrefersTheClassOwnRowThenTheNearestAncestor) {
  // The fixed label gets a Caption row of its own, and Hint rows go on TTestControl and
  // TTestLabel, both including subclasses. Per path the class's own row wins, then the nearest
  // ancestor's: the fixed label takes Caption from its own row (true) and Hint from TTestLabel
  // (true), not TTestControl (false). The memo takes Hint from TTestControl.
  AddProperty(*Strings, "TTestFixedLabel", "Caption", false, true);
  AddProperty(*Strings, "TTestControl", "Hint", true, false);
  AddProperty(*Strings, "TTestLabel", "Hint", true, true);
  struct Case {
    TComponent* (*Component)(Store&);
    std::vector<std::string> Paths;
    std::vector<bool> Translate;
  };
  const Case kCases[] = {
      {[](Store& t) -> TComponent* { return t.Fixed; }, {"Caption", "Hint"}, {true, true}},
      {[](Store& t) -> TComponent* { return t.Label; }, {"Caption", "Hint"}, {false, true}},
      {[](Store& t) -> TComponent* { return t.Memo; }, {"Lines[]", "Hint"}, {false, false}},
      {[](Store&) -> TComponent* { return nullptr; }, {}, {}},
  };
  for (const Case& c : kCases) {
    TDataRowList Results;
    Strings->GetClassProperties(c.Component(*this), Results);
    std::vector<std::string> Paths;
    std::vector<bool> Translate;
    for (int i = 0; i < Results.Count(); ++i) {
      Paths.push_back(Results[i]);
      Translate.push_back(Results.GetDataRow(i)->GetFieldAsBoolean(TranslateField));
    }
    EXPECT_EQ(Paths, c.Paths);
    EXPECT_EQ(Translate, c.Translate);
  }
  // A component without a name gets no rows.
  Label->SetName("");
  TDataRowList Results;
  Strings->GetClassProperties(Label, Results);
  EXPECT_EQ(Results.Count(), 0);
}

TEST_F(Store, GetDescendantClassesListsTheFormsClassesBelowTheNamedOne) {
  auto Names = [this](const std::string& Ancestor) {
    std::vector<std::string> Result;
    for (const TClassEntry& Entry : Strings->GetDescendantClasses(Ancestor))
      Result.push_back(Entry.Name);
    return Result;
  };
  // Walked from the last class to the first: those in between follow at the end, nearest first.
  EXPECT_EQ(Names("TTestControl"),
            (std::vector<std::string>{"TTestLabel", "TTestFixedLabel", "TTestButton", "TTestMemo",
                                      "TTestListView", "TTestTree", "TTestLabel"}));
  // The ancestor's name is matched exactly, so the lower-case name gives an empty list, as does a
  // class with no descendants among the form's classes.
  EXPECT_EQ(Names("TTestLabel"), (std::vector<std::string>{"TTestFixedLabel"}));
  EXPECT_EQ(Names("TStrings"), std::vector<std::string>{});
  EXPECT_EQ(Names("ttestcontrol"), std::vector<std::string>{});
}

TEST_F(Store, GetFormComponentsListsTheFormThenWhatItOwns) {
  platform::rtl::TList List;
  // The form comes first, then each component it owns in creation order, from the translator to
  // the tree, one entry more than the form's component count.
  Strings->GetFormComponents(List);
  ASSERT_EQ(List.Count(), Form->ComponentCount() + 1);
  EXPECT_EQ(List.Get(0), Form.get());
  EXPECT_EQ(List.Get(1), Translator);
  EXPECT_EQ(List.Get(List.Count() - 1), Tree);
}

TEST_F(Store, EnumPropertiesListsTheClassPaths) {
  platform::rtl::TStringList Results;
  Strings->EnumProperties(&TTestMemo::StaticClassInfo(), nullptr, Results, "");
  // Paths come one per line, each ended by CR LF.
  EXPECT_EQ(Results.Text(), "Hint\r\nLines[]\r\n");
}

// Records each call to the editor interface in order, so the test checks both the calls and their
// sequence.
class RecordingEditor : public IEditorForm {
 public:
  void Close() override { Calls += "close;"; }
  void Release() override { Calls += "release;"; }
  std::string Calls;
};

TEST(StoreLifetime, ClosesAndReleasesItsEditorForm) {
  RecordingEditor Editor;
  {
    TTranslator Translator(nullptr);
    // The store is handed a pointer to the editor; destroying the translator at the end of this
    // block closes the form and then releases it.
    Translator.Strings().SetEditorForm(&Editor);
    EXPECT_EQ(Translator.Strings().GetEditorForm(), &Editor);
  }
  EXPECT_EQ(Editor.Calls, "close;release;");
}

}  // namespace
}  // namespace translator::testing
