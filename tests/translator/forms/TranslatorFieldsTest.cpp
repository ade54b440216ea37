/*
 * Tests the shared field objects of the translator's tables and the values they compute for each
 * row. One test checks the descriptions, display modes and key layout of the global fields. A
 * fixture scans the form's translator into its store, then checks the computed cells of strings
 * rows: the mark picture, the ampersand-free sort key, the read-only rule for language cells, and
 * the unit and form class found in the forms table through the row's identifier. A last test
 * checks that naming a language field also names its display and sort fields.
 */
#include <gtest/gtest.h>

#include "FormsFixture.h"
#include "translator/forms/TranslatorFields.h"
#include "translator/values/DerivedDataType.h"

namespace translator::testing {
namespace {

TEST(TranslatorFields, SharedFieldsCarryTheirDescriptions) {
  struct Case {
    TDataField* Field;
    const char* Description;
  };
  const Case kCases[] = {
      {ClassField, "Class"},
      {GUIDField, "GUID"},
      {UnitField, "Unit"},
      {FormClassField, "Form Class"},
      {ComponentField, "Component"},
      {PropertyField, "Property"},
      {TranslateField, "Translate"},
      {TranslateDisplayField, "Translate"},
      {IncludeSubclassesField, "Include subclasses"},
      {ComponentPointerField, "Pointer to component"},
      {MarkRowField, ""},
  };
  // Every listed field gives the same short and long description, and none of them carries a field
  // name.
  for (const Case& c : kCases) {
    EXPECT_EQ(c.Field->GetShortDescription(), c.Description);
    EXPECT_EQ(c.Field->GetLongDescription(), c.Description);
    EXPECT_EQ(c.Field->FieldName(), "");
  }
  for (TDataField* Field :
       {TranslateField, static_cast<TDataField*>(TranslateDisplayField), IncludeSubclassesField})
    EXPECT_EQ(Field->DisplayValues, dvTextOnly) << Field->GetShortDescription();
  // The properties table has two key fields, class first and property second.
  EXPECT_EQ(PropertiesTable->KeyCount(), 2);
  EXPECT_EQ(PropertiesTable->GetField(0), ClassField);
  EXPECT_EQ(PropertiesTable->GetField(1), PropertyField);
  EXPECT_EQ(FormsTable->KeyCount(), 1);
  EXPECT_EQ(FormsTable->GetField(2), FormClassField);
}

class RowFields : public FormsFixture {
 public:
  // Rows exist only after a scan, so every test of this fixture starts from an already scanned
  // form.
  RowFields() { Strings->ScanTranslator(Translator, NoLanguage); }
  // A strings row of this translator for a component name and path, put into the store.
  TDataRow* AddRow(const std::string& Component, const std::string& Path,
                   const std::string& GUID = "") {
    // The row is built here and handed to the storage; release leaves it to the storage that
    // accepted it, so the returned pointer stays a row of the store.
    auto R = std::make_unique<TDataRow>(Strings->GetStringsTable());
    // An empty GUID means the translator's own identifier; any other GUID ties the row to a
    // different translator.
    R->SetFStringValue(GUIDField, GUID.empty() ? GetTranslatorGUID(Translator) : GUID);
    R->SetFStringValue(ComponentField, Component);
    R->SetFStringValue(PropertyField, Path);
    EXPECT_FALSE(
        FailedPutResults.Contains(Strings->GetStringsStorage()->PutRow(R.get(), paInsert)));
    return R.release();
  }
};

TEST_F(RowFields, TheMarkTellsFoundLinkedAndMissingComponents) {
  struct Case {
    const char* Component;
    const char* Path;
    platform::rtl::TPicture* (*Expected)();
  };
  // A component missing from the form gets the disabled picture, a control linked to an action
  // gets the action-list picture, and every other row gets the form picture.
  const Case kCases[] = {
      {"Nobody", "Caption", [] { return MarkRowField->FormDisabledPicture.get(); }},
      {"Label1", "Font.Name", [] { return MarkRowField->FormPicture.get(); }},
      {"Label1", "Caption", [] { return MarkRowField->FormPicture.get(); }},
      {"Button1", "Caption", [] { return MarkRowField->ActionListPicture.get(); }},
      {"Button2", "Caption", [] { return MarkRowField->FormPicture.get(); }},
  };
  for (const Case& c : kCases) {
    TDataRow* R = Row(c.Component, c.Path);
    // Rows the scan did not create, such as "Nobody", are added here so the mark can be read for
    // them.
    if (R == nullptr) R = AddRow(c.Component, c.Path);
    EXPECT_EQ(ValueAsObject(R->GetFieldValue(MarkRowField)), c.Expected())
        << c.Component << "." << c.Path;
  }
  // A row outside every translator's storage has no translator.
  TDataRow Loose(Strings->GetStringsTable());
  Loose.SetFStringValue(ComponentField, "Label1");
  EXPECT_EQ(ValueAsObject(Loose.GetFieldValue(MarkRowField)),
            MarkRowField->FormDisabledPicture.get());
}

TEST_F(RowFields, TheSortKeyIsLowerCaseWithoutAmpersands) {
  struct Case {
    const char* Text;
    const char* Key;
  };
  // "Save &As" drops its ampersand and is lowered to "save as"; "A&&B" loses both ampersands and
  // becomes "ab"; a lone "&" leaves an empty key.
  static const Case kCases[] = {
      {"&File", "file"}, {"Save &As", "save as"}, {"A&&B", "ab"}, {"", ""}, {"&", ""}};
  TLangNameField* Language = Strings->GetLanguageField(0);
  // The language field and its display cell both sort by the same language sort field.
  EXPECT_EQ(Language->SortField(), Language->LangSortField());
  EXPECT_EQ(Language->DisplayField()->SortField(), Language->LangSortField());
  for (const Case& c : kCases) {
    TDataRow* R = Row("Label1", "Caption");
    R->SetFieldValue(Language, StringValue(c.Text));
    EXPECT_EQ(R->GetFieldAsString(Language->LangSortField()), c.Key) << c.Text;
  }
}

TEST_F(RowFields, LanguageCellsShowTheColumnAndAreReadOnlyWhereAnActionSpeaks) {
  TLangNameField* Language = Strings->GetLanguageField(2);
  TLangDisplayField* Cell = Language->DisplayField();
  TDataRow* R = Row("Label1", "Caption");
  R->SetFieldValue(Language, StringValue("Hola"));
  EXPECT_EQ(R->GetFieldAsString(Cell), "Hola");
  EXPECT_FALSE(Cell->GetDefaultReadOnly(R));
  // Button1 is linked to an action, so its cell is read-only, while the action's own row stays
  // editable.
  EXPECT_TRUE(Cell->GetDefaultReadOnly(Row("Button1", "Caption")));
  EXPECT_FALSE(Cell->GetDefaultReadOnly(Row("Action1", "Caption")));
  EXPECT_TRUE(TranslateDisplayField->GetDefaultReadOnly(Row("Button1", "Caption")));
  // A fresh scan leaves translate off, and its text field reads "False".
  EXPECT_EQ(R->GetFieldAsBoolean(TranslateDisplayField), false);
  EXPECT_EQ(R->GetFieldAsString(TranslateTextField), "False");
}

TEST_F(RowFields, UnitAndFormClassAreLookedUpByTheRowsIdentifier) {
  RegisterForm(Translator);
  TDataRow* R = Row("Label1", "Caption");
  EXPECT_EQ(R->GetFieldAsString(UnitField), "TestForms");
  EXPECT_EQ(R->GetFieldAsString(FormClassField), "TTestForm");
  // A row under another identifier has no entry in the forms table, so its unit is empty.
  TDataRow* Stranger = AddRow("Label1", "Caption", "{11111111-1111-1111-1111-111111111111}");
  EXPECT_EQ(Stranger->GetFieldAsString(UnitField), "");
  // Without a server, the translator's own row can no longer find its unit.
  Translator->SetServer(nullptr);
  EXPECT_EQ(R->GetFieldAsString(UnitField), "");
}

TEST(LangNameField, NamingALanguageNamesItsCell) {
  TLangNameField Field;
  Field.SetLanguageName("Deutsch");
  EXPECT_EQ(Field.GetShortDescription(), "Deutsch");
  EXPECT_EQ(Field.GetLongDescription(), "Deutsch");
  EXPECT_EQ(Field.DisplayField()->GetShortDescription(), "Deutsch");
  EXPECT_EQ(Field.DisplayField()->LangField, &Field);
  EXPECT_EQ(Field.LangSortField()->LangField, &Field);
}

}  // namespace
}  // namespace translator::testing
