#include <gtest/gtest.h>

#include <array>
#include <string>

#include "FormsFixture.h"
#include "support/ThreadsTogether.h"
#include "translator/conditions/Criteria.h"
#include "translator/forms/Translator.h"

namespace translator::testing {
namespace {

using platform::rtl::TComponent;

class Scanning : public FormsFixture {};

TEST_F(Scanning, StoresEveryTranslatablePathInEveryLanguage) {
  Strings->ScanTranslator(Translator, NoLanguage);
  struct Case {
    const char* Component;
    const char* Path;
    const char* Text;
  };
  static const Case kCases[] = {
      {"Form1", "Caption", "My form"},
      {"Label1", "Caption", "Hello"},
      {"Fixed1", "Caption", ""},
      {"Action1", "Caption", "Save"},
      {"Button1", "Caption", "Save"},  // linked to the action: the action's text
      {"Button2", "Caption", "Close"},
      {"Memo1", "Lines[0]", "one"},
      {"Memo1", "Lines[2]", "three"},
      {"ListView1", "Columns[0].Caption", "Name"},
      {"ListView1", "Columns[1].Caption", "Size"},
      // Four object steps below the component are followed; a fifth is not.
      {"Tree1", "Root.Child.Child.Child.Text", "level 3"},
  };
  for (const Case& c : kCases) {
    TDataRow* R = Row(c.Component, c.Path);
    ASSERT_NE(R, nullptr) << c.Component << "." << c.Path;
    for (int Language = 0; Language < 3; ++Language)
      EXPECT_EQ(Text(R, Language), c.Text) << c.Component << "." << c.Path;
    EXPECT_FALSE(R->GetFieldAsBoolean(TranslateField));
    EXPECT_EQ(ValueAsObject(R->GetFieldValue(ComponentPointerField)),
              Form->Name() == c.Component
                  ? static_cast<platform::rtl::TObject*>(Form.get())
                  : static_cast<platform::rtl::TObject*>(Form->FindComponent(c.Component)));
  }
  EXPECT_EQ(Row("Tree1", "Root.Child.Child.Child.Child.Text"), nullptr);
  EXPECT_EQ(Row("Label1", "Caption")->GetFieldAsString(ClassField), "TTestLabel");
  EXPECT_EQ(RowCount(), 12);
}

TEST_F(Scanning, AgainAddsNoRowAndKeepsTranslatedLanguages) {
  Strings->ScanTranslator(Translator, NoLanguage);
  Translate(Row("Label1", "Caption"), 1, "Hallo");
  Label->SetCaption("Hi");
  Plain->SetCaption("Shut");
  Strings->ScanTranslator(Translator, 2);
  EXPECT_EQ(RowCount(), 12);
  TDataRow* Translated = Row("Label1", "Caption");
  EXPECT_EQ(Text(Translated, 0), "Hello");
  EXPECT_EQ(Text(Translated, 1), "Hallo");
  EXPECT_EQ(Text(Translated, 2), "Hi");  // the scanned language only
  TDataRow* Mirrored = Row("Button2", "Caption");
  for (int Language = 0; Language < 3; ++Language) EXPECT_EQ(Text(Mirrored, Language), "Shut");
}

TEST_F(Scanning, RescanKeepsTranslatedTextsAndMirrorsTheOthers) {
  Strings->ScanTranslator(Translator, NoLanguage);
  Translate(Row("Label1", "Caption"), 1, "Hallo");
  Label->SetCaption("Hi");
  Memo->Lines()->Put(1, "TWO");
  Strings->Rescan();
  EXPECT_EQ(Text(Row("Label1", "Caption"), 0), "Hello");
  EXPECT_EQ(Text(Row("Label1", "Caption"), 1), "Hallo");
  EXPECT_EQ(Text(Row("Memo1", "Lines[1]"), 1), "TWO");
}

TEST_F(Scanning, TranslatedPropertiesRowsMarkNewRows) {
  AddProperty(*Strings, "TTestControl", "Hint", true, true);
  Label->SetHint("Greeting");
  Strings->ScanTranslator(Translator, NoLanguage);
  EXPECT_TRUE(Row("Label1", "Hint")->GetFieldAsBoolean(TranslateField));
  EXPECT_FALSE(Row("Label1", "Caption")->GetFieldAsBoolean(TranslateField));
}

TEST_F(Scanning, SkipsComponentsWithoutAName) {
  auto* Unnamed = new TTestLabel(Form.get());
  Unnamed->SetCaption("Anonymous");
  // The first label met is unnamed: the named one after it still gets its rows.
  Form->RemoveComponent(Label);
  Form->InsertComponent(Label);
  Strings->ScanTranslator(Translator, NoLanguage);
  EXPECT_EQ(Row("", "Caption"), nullptr);
  EXPECT_NE(Row("Label1", "Caption"), nullptr);
  EXPECT_EQ(RowCount(), 12);
}

TEST_F(Scanning, ARowTheStorageRefusesIsFreed) {
  // A storage whose criteria restricts a non-key field takes no new rows.
  auto Criteria = std::make_unique<TCriteria>();
  Criteria->GetCriteriaFieldFor(ClassField)->AddValue(StringValue("TTestLabel"));
  Strings->GetStringsStorage()->SetCriteria(std::move(Criteria));
  Strings->ScanTranslator(Translator, NoLanguage);  // the sanitizer build proves nothing leaks
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(Scanning, ARenamedComponentKeepsItsRowsInTheDesignerOnly) {
  Strings->ScanTranslator(Translator, NoLanguage);
  Translate(Row("Label1", "Caption"), 1, "Hallo");
  Translator->SetDesigning(true, false);
  Label->SetName("Greeting");
  Strings->ScanTranslator(Translator, NoLanguage);
  EXPECT_EQ(Row("Label1", "Caption"), nullptr);
  ASSERT_NE(Row("Greeting", "Caption"), nullptr);
  EXPECT_EQ(Text(Row("Greeting", "Caption"), 1), "Hallo");
  EXPECT_EQ(RowCount(), 12);

  Translator->SetDesigning(false, false);
  Label->SetName("Welcome");
  Strings->ScanTranslator(Translator, NoLanguage);
  EXPECT_EQ(Text(Row("Welcome", "Caption"), 1), "Hello");
  EXPECT_EQ(RowCount(), 13);
  Strings->Refresh(false);  // the old row is hidden
  EXPECT_FALSE(Row("Greeting", "Caption")->Visible());
  EXPECT_EQ(Strings->GetStringsStorage()->GetRowListCount(), 12);
  Strings->Refresh(true);  // and now deleted
  EXPECT_EQ(Row("Greeting", "Caption"), nullptr);
  EXPECT_EQ(RowCount(), 12);
}

TEST_F(Scanning, RefreshFiltersUntranslatedRowsInModeOne) {
  Strings->ScanTranslator(Translator, NoLanguage);
  Translate(Row("Label1", "Caption"), 1, "Hallo");
  Strings->SetRowFilterMode(1);
  EXPECT_EQ(Strings->GetStringsStorage()->GetRowListCount(), 1);
  Strings->SetRowFilterMode(0);
  EXPECT_EQ(Strings->GetStringsStorage()->GetRowListCount(), 12);
  Strings->SetFilterText("anything");  // kept for the user interface only
  EXPECT_EQ(Strings->GetStringsStorage()->GetRowListCount(), 12);
}

TEST_F(Scanning, RefreshJudgesOnlyTheTranslatorsOwnRows) {
  // A second form whose translator uses this store as its server.
  TTestForm Other(nullptr);
  Other.SetName("Form2");
  auto* Client = Named(new TTranslator(&Other), "Translator2");
  Client->SetServer(Translator);
  Named(new TTestLabel(&Other), "Label9")->SetCaption("Elsewhere");
  ScanFromServer(Client);
  Strings->ScanTranslator(Translator, NoLanguage);
  EXPECT_EQ(RowCount(), 14);
  Strings->Refresh(true);
  EXPECT_EQ(RowCount(), 14);

  // A store whose translator has no form deletes nothing.
  TTranslator Lonely(nullptr);
  Lonely.SetServer(&Lonely);
  Client->SetServer(&Lonely);
  AddProperty(Lonely.Strings(), "TTestLabel", "Caption", false, false);
  ScanFromServer(Client);
  Lonely.Strings().Refresh(true);
  platform::rtl::TStringList Rows;
  Lonely.Strings().GetStringsStorage()->GetRows(&Rows, nullptr, 0);
  EXPECT_EQ(Rows.Count(), 1);
  Lonely.Strings().Rescan();
  Client->SetServer(nullptr);
}

TEST_F(Scanning, HiddenRowsStayTheStoresInEveryWalk) {
  // The store reaches its rows through the storage's get-rows walk, which hands on hidden
  // rows too: a row hidden by the filter is still found, rescanned, kept by a new language and
  // taken along by its action's edit.
  Strings->ScanTranslator(Translator, NoLanguage);
  Strings->SetRowFilterMode(1);  // hides every row: none is translated
  ASSERT_EQ(Strings->GetStringsStorage()->GetRowListCount(), 0);
  EXPECT_EQ(RowCount(), 12);
  Label->SetCaption("Changed");
  Strings->Rescan();
  EXPECT_EQ(Text(Row("Label1", "Caption"), 0), "Changed");
  EXPECT_EQ(RowCount(), 12);
  Translate(Row("Action1", "Caption"), 2, "Guardar");
  Strings->SyncActionClients(Action);
  EXPECT_EQ(Text(Row("Button1", "Caption"), 2), "Guardar");
  Strings->AddLanguage(3, "Latin", 0);
  EXPECT_EQ(RowCount(), 12);
  EXPECT_EQ(Text(Row("Label1", "Caption"), 3), "Changed");
}

TEST_F(Scanning, RemoveFormDeletesOneTranslatorsRowsHiddenOnesToo) {
  Strings->ScanTranslator(Translator, NoLanguage);
  RegisterForm(Translator);
  Strings->SetRowFilterMode(1);
  Strings->RemoveForm("{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(RowCount(), 12);
  Strings->RemoveForm(GetTranslatorGUID(Translator));
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(Strings->GetFormsStorage()->LocateRow({GetTranslatorGUID(Translator)}), nullptr);
}

class Applying : public FormsFixture {
 public:
  Applying() { Strings->ScanTranslator(Translator, NoLanguage); }
};

TEST_F(Applying, WritesTheTranslatedTextsOfALanguage) {
  Translate(Row("Label1", "Caption"), 1, "Hallo");
  Translate(Row("Form1", "Caption"), 1, "Mein Formular");
  Translate(Row("Memo1", "Lines[1]"), 1, "zwei");
  Translate(Row("ListView1", "Columns[1].Caption"), 1, "Groesse");
  Translate(Row("Tree1", "Root.Child.Child.Child.Text"), 1, "Ebene 3");
  Translate(Row("Action1", "Caption"), 1, "Speichern");
  Translate(Row("Fixed1", "Caption"), 1, "Fest");  // read-only: refused, not attempted
  ApplyLanguage(Translator, 1);
  EXPECT_EQ(Label->Caption(), "Hallo");
  EXPECT_EQ(Form->Caption(), "Mein Formular");
  EXPECT_EQ(Memo->Lines()->Text(), "one\r\nzwei\r\nthree\r\n");
  EXPECT_EQ(Lists->Column(0)->Caption(), "Name");
  EXPECT_EQ(Lists->Column(1)->Caption(), "Groesse");
  EXPECT_EQ(Tree->Root()->Child()->Child()->Child()->Text(), "Ebene 3");
  EXPECT_EQ(Action->Caption(), "Speichern");
  EXPECT_EQ(Linked->Caption(), "Speichern");  // from the action's row
  EXPECT_EQ(Plain->Caption(), "Close");       // not translated
  EXPECT_EQ(Fixed->Caption(), "");
  ApplyLanguage(Translator, 0);
  EXPECT_EQ(Label->Caption(), "Hello");
}

TEST_F(Applying, ALinkedControlIsWrittenFromItsActionsRow) {
  Translate(Row("Button1", "Caption"), 1, "Own row");
  ApplyLanguage(Translator, 1);
  EXPECT_EQ(Linked->Caption(), "Save");
  Translate(Row("Action1", "Caption"), 1, "Sichern");
  ApplyLanguage(Translator, 1);
  EXPECT_EQ(Linked->Caption(), "Sichern");
}

TEST_F(Applying, APassSeesWhatChangedSinceTheLastOne) {
  TDataRow* R = Row("Label1", "Caption");
  Translate(R, 1, "Hallo");
  ApplyLanguage(Translator, 1);
  ApplyLanguage(Translator, 1);  // a pass that finds every row as it left it
  // Another component under the same name, the rows untouched: it takes the row over.
  auto* Other = Named(new TTestLabel(Form.get()), "Label2");  // never at the old address
  delete Label;
  Label = Named(Other, "Label1");
  ApplyLanguage(Translator, 1);
  EXPECT_EQ(Label->Caption(), "Hallo");
  EXPECT_EQ(ValueAsObject(R->GetFieldValue(ComponentPointerField)), Label);
  // The row untranslated and detached in between.
  R->SetFieldValue(TranslateField, *FalseValue);
  R->SetFieldValue(ComponentPointerField, ObjectValue(nullptr));
  Label->SetCaption("Hello");
  ApplyLanguage(Translator, 1);
  EXPECT_EQ(Label->Caption(), "Hello");
  EXPECT_EQ(ValueAsObject(R->GetFieldValue(ComponentPointerField)), Label);
  R->SetFieldValue(TranslateField, *TrueValue);
  ApplyLanguage(Translator, 1);
  EXPECT_EQ(Label->Caption(), "Hallo");
}

TEST_F(Applying, NeedsAServerAndAValidLanguage) {
  Translate(Row("Label1", "Caption"), 1, "Hallo");
  EXPECT_THROW(ApplyLanguage(Translator, NoLanguage), platform::rtl::EListError);
  Translator->SetServer(nullptr);
  ApplyLanguage(Translator, 1);
  ApplyLanguage(nullptr, 1);
  EXPECT_EQ(Label->Caption(), "Hello");
}

TEST_F(Applying, ApplyRowWritesOnlyThatRowsProperty) {
  Translate(Row("Label1", "Caption"), 1, "Hallo");
  Translate(Row("Button2", "Caption"), 1, "Schliessen");
  Translator->SetLanguageIndex(1);
  TTranslatorRowStorage* Storage = Strings->GetStringsStorage();
  ApplyRow(Translator, Row("Label1", "Caption"));
  EXPECT_EQ(Label->Caption(), "Hallo");
  EXPECT_EQ(Plain->Caption(), "Close");
  EXPECT_EQ(Strings->GetStringsStorage(), Storage);
}

// Applying reads a row's text straight from its record; whatever the text, the form must get
// what the store's value reading gives.
TEST_F(Applying, WritesEveryTextAsTheStoreReadsIt) {
  struct Case {
    const char* Name;
    std::string Stored;
    std::string Written;  // what the language column keeps of it
  };
  const Case kCases[] = {
      {"empty", "", ""},
      {"one character", "a", "a"},
      {"a zero byte inside", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"bytes above 127",
       "Gr\xc3\xbc\xc3\x9f"
       "e",
       "Gr\xc3\xbc\xc3\x9f"
       "e"},
      {"the column's full size", std::string(255, 'x'), std::string(255, 'x')},
      {"longer than the column", std::string(300, 'y'), std::string(255, 'y')},
  };
  TDataRow* R = Row("Label1", "Caption");
  for (const Case& c : kCases) {
    Translate(R, 1, c.Stored);
    ApplyLanguage(Translator, 1);
    EXPECT_EQ(Label->Caption(), c.Written) << c.Name;
    EXPECT_EQ(Label->Caption(), Text(R, 1)) << c.Name;
  }
}

// Rows are found by their keys as the key fields compare them: a-z without regard to case,
// every other byte as it is, each key on its own. Label1's path is looked up against one row.
TEST_F(Applying, FindsARowOnlyByKeysTheKeyFieldsCallEqual) {
  struct Case {
    const char* Name;
    std::string GUID;  // the stored row's; empty: the translator's own
    const char* Component;
    const char* Path;
    const char* LookedUp;  // Label1's path looked up
    bool Found;
  };
  const Case kCases[] = {
      {"the same keys", "", "Label1", "Caption", "Caption", true},
      {"letters in another case", "", "LABEL1", "caption", "Caption", true},
      {"another translator's row", "{00000000-0000-0000-0000-000000000000}", "Label1", "Caption",
       "Caption", false},
      {"the component's name running into the path", "", "Label", "1Caption", "Caption", false},
      {"a letter above 127 in another case", "", "Label1", "Caption\xc3\x84", "Caption\xc3\xa4",
       false},
      {"a letter above 127 alike", "", "Label1", "Caption\xc3\x84", "Caption\xc3\x84", true},
  };
  for (const Case& c : kCases) {
    Strings->RemoveForm(GetTranslatorGUID(Translator));
    Strings->RemoveForm(c.GUID);
    auto Stored = std::make_unique<TDataRow>(Strings->GetStringsTable());
    Stored->SetFStringValue(GUIDField, c.GUID.empty() ? GetTranslatorGUID(Translator) : c.GUID);
    Stored->SetFStringValue(ComponentField, c.Component);
    Stored->SetFStringValue(PropertyField, c.Path);
    Stored->SetFBooleanValue(TranslateField, true);
    Stored->SetFStringValue(Strings->GetLanguageField(1), "Gefunden");
    ASSERT_FALSE(
        FailedPutResults.Contains(Strings->GetStringsStorage()->PutRow(Stored.get(), paInsert)));
    TDataRow* Expected = Stored.release();
    EXPECT_EQ(Strings->FindStringRow(Translator, Label, c.LookedUp), c.Found ? Expected : nullptr)
        << c.Name;
    std::string Text;
    EXPECT_EQ(Strings->GetTranslation(Translator, Label, c.LookedUp, 1, Text), c.Found) << c.Name;
    EXPECT_EQ(Text, c.Found ? "Gefunden" : "") << c.Name;
  }
}

// A look-up ahead hands its find to the look-up that follows; that one must still answer for its
// own key and for the store as it is then.
TEST_F(Applying, ALookUpAheadNeverAnswersForAnotherKeyOrAnOlderStore) {
  Translate(Row("Label1", "Caption"), 1, "Hallo");
  Translate(Row("Button2", "Caption"), 1, "Schliessen");
  struct Case {
    const char* Name;
    TComponent* Ahead;   // the component looked up ahead (its caption)
    TComponent* Asked;   // the component then asked for
    bool RemoveTheForm;  // the store loses the form's rows in between
    const char* Text;    // nullptr: no translation
  };
  const Case kCases[] = {
      {"the same key", Label, Label, false, "Hallo"},
      {"another key", Label, Plain, false, "Schliessen"},
      {"a key without a row", Tree, Label, false, "Hallo"},
      {"the rows removed in between", Label, Label, true, nullptr},
  };
  for (const Case& c : kCases) {
    TTranslatedStrings::TRowHint Hint;
    Strings->PrefetchTranslation(Translator, c.Ahead, "Caption", 1, &Hint);
    if (c.RemoveTheForm) Strings->RemoveForm(GetTranslatorGUID(Translator));
    std::string Text;
    EXPECT_EQ(Strings->GetTranslation(Translator, c.Asked, "Caption", 1, Text, &Hint),
              c.Text != nullptr)
        << c.Name;
    EXPECT_EQ(Text, c.Text != nullptr ? c.Text : "") << c.Name;
  }
}

// A name longer than its key column is kept shortened: the row is not found by the full name
// (as the storage's own search by keys does not find it), and another scan adds nothing (the
// shortened key is taken).
TEST_F(Applying, AComponentNameLongerThanItsColumn) {
  const std::string Long(70, 'L');
  Label->SetName(Long);
  Strings->ScanTranslator(Translator, NoLanguage);
  EXPECT_EQ(Strings->FindStringRow(Translator, Label, "Caption"), nullptr);
  const int Count = RowCount();
  Strings->ScanTranslator(Translator, NoLanguage);
  EXPECT_EQ(RowCount(), Count);
}

// The store's tables are replaced when languages come and go: the columns a pass reads must
// follow.
TEST_F(Applying, ReadsTheColumnOfTheLanguageAfterLanguagesChange) {
  TDataRow* R = Row("Label1", "Caption");
  Translate(R, 1, "Hallo");
  Translate(R, 2, "Hola");
  Translator->SetLanguageIndex(1);
  ApplyLanguage(Translator, 1);
  Strings->AddLanguage(0, "Francais", NoLanguage);
  R = Row("Label1", "Caption");
  Translate(R, 0, "Bonjour");
  struct Step {
    int Language;
    const char* Caption;
  };
  for (const Step& s : {Step{0, "Bonjour"}, Step{2, "Hallo"}, Step{3, "Hola"}}) {
    ApplyLanguage(Translator, s.Language);
    EXPECT_EQ(Label->Caption(), s.Caption) << s.Language;
  }
  Strings->RemoveLanguage(1);  // English; the current language is Deutsch, now at 1
  for (const Step& s : {Step{0, "Bonjour"}, Step{1, "Hallo"}, Step{2, "Hola"}}) {
    ApplyLanguage(Translator, s.Language);
    EXPECT_EQ(Label->Caption(), s.Caption) << s.Language;
  }
}

// Many rows: each is found under its own key as the index grows.
TEST_F(Applying, FindsEachOfManyRows) {
  std::vector<TTestLabel*> Labels;
  for (int i = 0; i < 500; ++i) {
    Labels.push_back(Named(new TTestLabel(Form.get()), ("Many" + std::to_string(i)).c_str()));
    Labels.back()->SetCaption("Text " + std::to_string(i));
  }
  Strings->ScanTranslator(Translator, NoLanguage);
  for (int i = 0; i < 500; ++i)
    Translate(Row("Many" + std::to_string(i), "Caption"), 2, "Texto " + std::to_string(i));
  ApplyLanguage(Translator, 2);
  for (int i = 0; i < 500; ++i)
    EXPECT_EQ(Labels[static_cast<size_t>(i)]->Caption(), "Texto " + std::to_string(i));
}

class Editing : public FormsFixture {
 public:
  Editing() {
    Strings->ScanTranslator(Translator, NoLanguage);
    Translator->SetLanguageIndex(1);
  }
  TSetResult Edit(const char* Component, const char* Path, int Language, const std::string& Value) {
    return Row(Component, Path)
        ->SetFieldValueEx(Strings->GetLanguageField(Language)->DisplayField(), StringValue(Value),
                          saNoOverwrite);
  }
};

TEST_F(Editing, TheCurrentLanguagesCellChangesTheFormAtOnce) {
  EXPECT_EQ(Edit("Label1", "Caption", 1, "Hallo"), srOk);
  EXPECT_EQ(Label->Caption(), "Hallo");
  EXPECT_TRUE(Row("Label1", "Caption")->GetFieldAsBoolean(TranslateField));
  EXPECT_EQ(Text(Row("Label1", "Caption"), 0), "Hello");
}

TEST_F(Editing, AnotherLanguagesCellIsOnlyStored) {
  EXPECT_EQ(Edit("Label1", "Caption", 2, "Hola"), srOk);
  EXPECT_EQ(Label->Caption(), "Hello");
  EXPECT_TRUE(Row("Label1", "Caption")->GetFieldAsBoolean(TranslateField));
  EXPECT_EQ(Text(Row("Label1", "Caption"), 2), "Hola");
}

TEST_F(Editing, ACellLinkedToAnActionIsReadOnly) {
  EXPECT_EQ(Edit("Button1", "Caption", 1, "Knopf"), srReadOnly);
  EXPECT_EQ(Text(Row("Button1", "Caption"), 1), "Save");
  EXPECT_FALSE(Row("Button1", "Caption")->GetFieldAsBoolean(TranslateField));
  EXPECT_EQ(
      Row("Button1", "Caption")->SetFieldValueEx(TranslateDisplayField, *TrueValue, saNoOverwrite),
      srReadOnly);
}

TEST_F(Editing, TheActionsCellKeepsItsClientsInStep) {
  EXPECT_EQ(Edit("Action1", "Caption", 1, "Sichern"), srOk);
  EXPECT_EQ(Action->Caption(), "Sichern");
  EXPECT_EQ(Linked->Caption(), "Sichern");
  TDataRow* Client = Row("Button1", "Caption");
  EXPECT_EQ(Text(Client, 1), "Sichern");
  EXPECT_TRUE(Client->GetFieldAsBoolean(TranslateField));
}

TEST_F(Editing, SwitchingTranslateOnAppliesAndOffRestoresNothing) {
  TDataRow* R = Row("Label1", "Caption");
  R->SetFieldValue(Strings->GetLanguageField(1), StringValue("Hallo"));
  EXPECT_EQ(R->SetFieldValueEx(TranslateDisplayField, *TrueValue, saNoOverwrite), srOk);
  EXPECT_EQ(Label->Caption(), "Hallo");
  EXPECT_EQ(R->SetFieldValueEx(TranslateDisplayField, *FalseValue, saNoOverwrite), srOk);
  EXPECT_EQ(Label->Caption(), "Hallo");
  EXPECT_FALSE(R->GetFieldAsBoolean(TranslateField));
}

TEST_F(Editing, ARefusedWriteIsAnsweredAndChangesNothing) {
  TDataRow* R = Row("Label1", "Caption");
  // A key cannot be overwritten by a cell edit: the refusal comes back.
  EXPECT_NE(SetTranslatedValue(R, ComponentField, StringValue("Form1")), srOk);
  EXPECT_FALSE(R->GetFieldAsBoolean(TranslateField));
  EXPECT_EQ(SetTranslatedValue(nullptr, TranslateField, *TrueValue), srOk);
}

TEST_F(Editing, TellsTheDesignerThatTheFormChanged) {
  struct Designer : platform::rtl::IDesignerNotify {
    void Modified() override { ++Count; }
    int Count = 0;
  } Recorder;
  Form->SetDesigner(&Recorder);
  Edit("Label1", "Caption", 2, "Hola");
  EXPECT_EQ(Recorder.Count, 1);
  Form->SetDesigner(nullptr);
}

TEST(TranslatorRoutines, IdentifierServerAndLanguageName) {
  TTranslator T(nullptr, {"English", "Deutsch"});
  EXPECT_EQ(GetServerStrings(&T), nullptr);
  EXPECT_EQ(GetCurrentLanguageName(&T), "[Select Server]");
  T.SetServer(&T);
  T.SetLanguageIndex(1);
  EXPECT_EQ(GetServerStrings(&T), &T.Strings());
  EXPECT_EQ(GetCurrentLanguageName(&T), "Deutsch");

  const std::string GUID = GetTranslatorGUID(&T);
  EXPECT_EQ(GUID.size(), 38u);
  EXPECT_EQ(GUID.front(), '{');
  EXPECT_EQ(GetTranslatorGUID(&T), GUID);
  TTranslator Empty(nullptr);
  Empty.KeepGUIDEmpty = true;
  EXPECT_EQ(GetTranslatorGUID(&Empty), "");
  EXPECT_EQ(GetTranslatorGUID(nullptr), "");
}

TEST(TranslatorRoutines, AServerThatGoesAwayIsDropped) {
  auto Server = std::make_unique<TTranslator>(nullptr);
  TTranslator Client(nullptr);
  Client.SetServer(Server.get());
  Server.reset();
  EXPECT_EQ(Client.Server(), nullptr);
}

class FormsRegistry : public FormsFixture {};

TEST_F(FormsRegistry, RegisterFormRecordsUnitAndClassUnderTheIdentifier) {
  RegisterForm(Translator);
  RegisterForm(Translator);  // replaced, not doubled
  TRowStorage* Forms = Strings->GetFormsStorage();
  TAbstractRow* FormRow = Forms->LocateRow({GetTranslatorGUID(Translator)});
  ASSERT_NE(FormRow, nullptr);
  EXPECT_EQ(FormRow->GetFieldAsString(UnitField), "TestForms");
  EXPECT_EQ(FormRow->GetFieldAsString(FormClassField), "TTestForm");
  platform::rtl::TStringList Rows;
  Forms->GetRows(&Rows, nullptr, 0);
  EXPECT_EQ(Rows.Count(), 1);

  std::string Unit;
  TComponent* Found = nullptr;
  GetFormUnitName(Form.get(), Unit, Found);  // a form without owner is its own form
  EXPECT_EQ(Found, Form.get());
  EXPECT_EQ(Unit, "TestForms");
}

TEST_F(FormsRegistry, SynchronizeScansRegistersAndShowsTheRows) {
  Strings->Synchronize();
  EXPECT_EQ(Strings->GetStringsStorage()->GetRowListCount(), 12);
  EXPECT_NE(Strings->GetFormsStorage()->LocateRow({GetTranslatorGUID(Translator)}), nullptr);
}

// Several threads each scan, translate and apply the languages of a form of their own, with
// the store of its own translator: every form shows the texts of its own thread.
TEST(TranslatorThreads, FormsOfTheirOwnOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  std::array<int, kThreads> Wrong{};
  testsupport::RunTogether(kThreads, [&](int t) {
    int& W = Wrong[static_cast<size_t>(t)];
    for (int Round = 0; Round < 5; ++Round) {
      FormsWorld World;
      World.Strings->ScanTranslator(World.Translator, NoLanguage);
      const std::string Hallo = "Hallo " + std::to_string(t);
      World.Translate(World.Row("Label1", "Caption"), 1, Hallo);
      World.Translate(World.Row("Action1", "Caption"), 1, "Speichern");
      ApplyLanguage(World.Translator, 1);
      if (World.Label->Caption() != Hallo || World.Linked->Caption() != "Speichern") ++W;
      ApplyLanguage(World.Translator, 0);
      if (World.Label->Caption() != "Hello" || World.RowCount() != 12) ++W;
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(Wrong[static_cast<size_t>(t)], 0) << t;
}

}  // namespace
}  // namespace translator::testing
