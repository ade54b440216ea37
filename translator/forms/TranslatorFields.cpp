/*
 * Sets up the fields and tables that every translation store shares, and the calculated fields
 * through which a grid shows and edits a translation row. Each calculated field finds its
 * translator and form component through GetRowContext, which follows the row's storage to its
 * store. Editing cells write through SetTranslatedValue, which stores the value, marks the row
 * translated and may apply the row to the form at once. InitTranslatorFields must run before any
 * store uses these globals, and FinalizeTranslatorFields frees them in exactly the reverse order
 * of their creation, tables before the fields they hold.
 */
#include "translator/forms/TranslatorFields.h"

#include <algorithm>

#include "translator/forms/ImageLoader.h"
#include "translator/forms/PropertyPaths.h"
#include "translator/forms/TranslatedStrings.h"
#include "translator/forms/Translator.h"
#include "translator/forms/TranslatorComponent.h"
#include "translator/forms/TranslatorRowStorage.h"
#include "translator/rows/AbstractRow.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DerivedDataType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StandardTypes.h"

namespace translator {

using platform::rtl::TAction;
using platform::rtl::TComponent;

TKeyField* ClassField = nullptr;
TKeyField* GUIDField = nullptr;
TUnitLookupField* UnitField = nullptr;
TUnitLookupField* FormClassField = nullptr;
TKeyField* ComponentField = nullptr;
TKeyField* PropertyField = nullptr;
TMarkRowCalcField* MarkRowField = nullptr;
TDataField* TranslateField = nullptr;
TDoTranslateDisplayField* TranslateDisplayField = nullptr;
TBooleanTextField* TranslateTextField = nullptr;
TBooleanTextField* TranslateDisplayTextField = nullptr;
TDataField* IncludeSubclassesField = nullptr;
TBooleanTextField* IncludeSubclassesTextField = nullptr;
TDataField* ComponentPointerField = nullptr;
TDataTable* PropertiesTable = nullptr;
TDataTable* FormsTable = nullptr;

// ---- Row context
// -----------------------------------------------------------------------------

void GetRowContext(TAbstractRow* Row, TTranslator*& Translator, TComponent*& Component) {
  // Both outputs are cleared first, so every early return leaves them nil rather than holding the
  // caller's old values.
  Translator = nullptr;
  Component = nullptr;
  if (Row == nullptr) return;
  auto* Storage = dynamic_cast<TTranslatorRowStorage*>(Row->Storage());
  if (Storage == nullptr || Storage->TranslatedStrings == nullptr) return;
  Translator = Storage->TranslatedStrings->GetTranslator();
  if (Translator == nullptr) return;
  // The row's Component key is looked up on the translator's owner, which is the form; per the
  // header, Component stays nil when the form holds no such component.
  FindFormComponent(Translator->Owner(), Row->GetFieldAsString(ComponentField), Component);
}

bool IsActionLinkedRow(TAbstractRow* Row) {
  TTranslator* Translator = nullptr;
  TComponent* Component = nullptr;
  GetRowContext(Row, Translator, Component);
  TAction* Action = nullptr;
  // Only the answer matters here; the action found is discarded.
  return Component != nullptr &&
         IsActionLinked(Component, Row->GetFieldAsString(PropertyField), Action);
}

// ---- Field classes
// -----------------------------------------------------------------------------

TMarkRowCalcField::TMarkRowCalcField() : TCalcField("", PictureType, true, true) {
  IsAggregable = true;
  ActionListPicture = LoadTransparentPicture("BMP_ACTLIST");
  FormPicture = LoadTransparentPicture("BMP_FORM");
  FormDisabledPicture = LoadTransparentPicture("BMP_FORMDISABLE");
}

TValue TMarkRowCalcField::CalcValue(TAbstractRow* ARow) {
  TTranslator* Translator = nullptr;
  TComponent* Component = nullptr;
  GetRowContext(ARow, Translator, Component);
  // A row whose translator or component cannot be found shows the disabled-form picture.
  if (Translator == nullptr || Component == nullptr) return PictureValue(FormDisabledPicture.get());
  const std::string Path = ARow->GetFieldAsString(PropertyField);
  TAction* Action = nullptr;
  // HasProperty is tested first, so IsActionLinked only sees paths the component really has.
  if (HasProperty(Component, Path) && IsActionLinked(Component, Path, Action))
    return PictureValue(ActionListPicture.get());
  return PictureValue(FormPicture.get());
}

TLangSortField::TLangSortField(TLangNameField* ALangField)
    : TCalcField("", ALangField->DataType(), true, true), LangField(ALangField) {}

TValue TLangSortField::CalcValue(TAbstractRow* ARow) {
  // Sorting ignores case and "&": for example, "&Open" and "open" both give the key "open".
  std::string Key = platform::rtl::LowerCase(ARow->GetFieldAsString(LangField));
  // Every "&" is removed, not just the first one.
  Key.erase(std::remove(Key.begin(), Key.end(), '&'), Key.end());
  return StringValue(Key);
}

TDoTranslateDisplayField::TDoTranslateDisplayField() : TCalcField("", BooleanType, false, true) {}

bool TDoTranslateDisplayField::GetDefaultReadOnly(TAbstractRow* ARow) const {
  return IsActionLinkedRow(ARow);
}

TValue TDoTranslateDisplayField::CalcValue(TAbstractRow* ARow) {
  // The cell shows the stored Translate flag; edits go through DistributeValue below.
  return ARow->GetFieldValue(TranslateField);
}

TSetResult TDoTranslateDisplayField::DistributeValue(TAbstractRow* ARow, const TValue& Value) {
  return SetTranslatedValue(ARow, TranslateField, Value);
}

TLangDisplayField::TLangDisplayField(TLangNameField* ALangField)
    : TCalcField("", ALangField->DataType(), false, true), LangField(ALangField) {}

bool TLangDisplayField::GetDefaultReadOnly(TAbstractRow* ARow) const {
  return IsActionLinkedRow(ARow);
}

TValue TLangDisplayField::CalcValue(TAbstractRow* ARow) { return ARow->GetFieldValue(LangField); }

TSetResult TLangDisplayField::DistributeValue(TAbstractRow* ARow, const TValue& Value) {
  return SetTranslatedValue(ARow, LangField, Value);
}

TUnitLookupField::TUnitLookupField() : TCalcField("", GetStringType(64, false), true, true) {}

TValue TUnitLookupField::CalcValue(TAbstractRow* ARow) {
  TTranslator* Translator = nullptr;
  TComponent* Component = nullptr;
  GetRowContext(ARow, Translator, Component);
  // The forms rows are found by the row's GUID. UnitField and FormClassField are data fields of
  // FormsTable, so in a forms row this same field reads its stored column. It is calculated only
  // in rows that lack it.
  if (TTranslatedStrings* Strings = GetServerStrings(Translator))
    if (TAbstractRow* FormRow =
            Strings->GetFormsStorage()->LocateRow({ARow->GetFieldAsString(GUIDField)}))
      return FormRow->GetFieldValue(this);
  // With no server store or no forms row for the GUID, the answer is the empty string.
  return *EmptyStringValue;
}

TLangNameField::TLangNameField() : TDataField("", GetStringType(255, false)) {
  // The sort field is made first because the display field shares it; the destructor frees them in
  // reverse order for the same reason.
  FSortField = std::make_unique<TLangSortField>(this);
  SetSortField(FSortField.get());
  FDisplayField = std::make_unique<TLangDisplayField>(this);
  FDisplayField->SetSortField(FSortField.get());
}

TLangNameField::~TLangNameField() {
  FDisplayField.reset();
  FSortField.reset();
}

void TLangNameField::SetLanguageName(const std::string& Name) {
  // Both descriptions are set so that the stored and displayed columns carry the same name.
  // SetTranslatedValue compares the short description with the current language name to decide
  // whether an edit is applied live.
  SetDescriptions({Name});
  FDisplayField->SetDescriptions({Name});
}

// ---- Editing
// -------------------------------------------------------------------------------------

TSetResult SetTranslatedValue(TAbstractRow* Row, TDataField* Field, const TValue& Value) {
  // A nil row is answered as a success and changes nothing.
  if (Row == nullptr) return srOk;
  TTranslator* Translator = nullptr;
  TComponent* Component = nullptr;
  // The context is taken before the write, and nothing it finds changes the write itself.
  GetRowContext(Row, Translator, Component);
  // A refused write is answered as such, and nothing follows from it.
  TSetResult Result = Row->SetFieldValueEx(Field, Value, saNoOverwrite);
  if (Result != srOk) return Result;
  // Writing a language text also marks the row translated. When the Translate flag itself is
  // written, that second write is skipped.
  if (Field != TranslateField) {
    Result = Row->SetFieldValueEx(TranslateField, *TrueValue, saNoOverwrite);
    if (Result != srOk) return Result;
  }
  // A row outside a translator store is only stored; nothing is applied or notified.
  if (Translator == nullptr) return srOk;
  NotifyDesignerModified(Translator);
  // The form changes only when the row is marked translated and either the flag was written or the
  // edited column is the current language. For example, with German current, an edit to the French
  // column is stored but the form keeps its German text.
  if (Row->GetFieldAsBoolean(TranslateField) &&
      (Field == TranslateField ||
       GetCurrentLanguageName(Translator) == Field->GetShortDescription()))
    ApplyRow(Translator, Row);
  // When the row's component is an action, the server store brings the action's clients in step
  // with its new text.
  if (auto* Action = dynamic_cast<TAction*>(Component))
    if (TTranslatedStrings* Strings = GetServerStrings(Translator))
      Strings->SyncActionClients(Action, Translator);
  return srOk;
}

// ---- Start-up
// ------------------------------------------------------------------------------------

namespace {
// Sets a field's descriptions and returns the same field, so that each creation and naming in
// InitTranslatorFields fits in one expression.
template <class T>
T* Described(T* Field, const char* Text) {
  Field->SetDescriptions({Text});
  return Field;
}
}  // namespace

void InitTranslatorFields() {
  ClassField = Described(new TKeyField("", GetStringType(64, false)), "Class");
  GUIDField = Described(new TKeyField("", GetStringType(38, false)), "GUID");
  UnitField = Described(new TUnitLookupField(), "Unit");
  FormClassField = Described(new TUnitLookupField(), "Form Class");
  ComponentField = Described(new TKeyField("", GetStringType(64, false)), "Component");
  PropertyField = Described(new TKeyField("", GetStringType(64, false)), "Property");
  MarkRowField = new TMarkRowCalcField();
  TranslateField = Described(new TDataField("", BooleanType), "Translate");
  TranslateDisplayField = Described(new TDoTranslateDisplayField(), "Translate");
  TranslateTextField = new TBooleanTextField("", TranslateField);
  TranslateDisplayTextField = new TBooleanTextField("", TranslateDisplayField);
  IncludeSubclassesField = Described(new TDataField("", BooleanType), "Include subclasses");
  IncludeSubclassesTextField = new TBooleanTextField("", IncludeSubclassesField);
  ComponentPointerField = Described(new TDataField("", ObjectType), "Pointer to component");
  // Properties rows are keyed by class and property path. The tables are released into raw
  // globals, and FinalizeTranslatorFields frees them.
  PropertiesTable = TDataTable::CreateTable("", nullptr, {ClassField, PropertyField},
                                            {IncludeSubclassesField, TranslateField})
                        .release();
  // Forms rows are keyed by the translator's GUID and carry the unit and form class that
  // TUnitLookupField reads.
  FormsTable =
      TDataTable::CreateTable("", nullptr, {GUIDField}, {UnitField, FormClassField}).release();
}

void FinalizeTranslatorFields() {
  // Freed in the reverse order of InitTranslatorFields, so each table goes before the fields it
  // refers to.
  platform::rtl::FreeAndNil(FormsTable);
  platform::rtl::FreeAndNil(PropertiesTable);
  platform::rtl::FreeAndNil(ComponentPointerField);
  platform::rtl::FreeAndNil(IncludeSubclassesTextField);
  platform::rtl::FreeAndNil(IncludeSubclassesField);
  platform::rtl::FreeAndNil(TranslateDisplayTextField);
  platform::rtl::FreeAndNil(TranslateTextField);
  platform::rtl::FreeAndNil(TranslateDisplayField);
  platform::rtl::FreeAndNil(TranslateField);
  platform::rtl::FreeAndNil(MarkRowField);
  platform::rtl::FreeAndNil(PropertyField);
  platform::rtl::FreeAndNil(ComponentField);
  platform::rtl::FreeAndNil(FormClassField);
  platform::rtl::FreeAndNil(UnitField);
  platform::rtl::FreeAndNil(GUIDField);
  platform::rtl::FreeAndNil(ClassField);
}

}  // namespace translator
