// What every translation store shares: the key and data fields of the
// translator's tables, the properties table (which paths of which classes are
// translated) and the forms table (unit and class of each translator's form),
// and the calculated fields through which a grid shows and edits a translation
// row.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>

#include "platform/rtl/Graphics.h"
#include "translator/calc/CalcField.h"
#include "translator/calc/CommonCalcFields.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

class TAbstractRow;
class TLangNameField;
class TTranslator;

// The row's picture: whether its component is found on the translator's form
// and whether its property takes its text from an action.
class TMarkRowCalcField : public TCalcField {
 public:
  TMarkRowCalcField();

  TValue CalcValue(TAbstractRow* ARow) override;

  std::unique_ptr<platform::rtl::TPicture> ActionListPicture;
  std::unique_ptr<platform::rtl::TPicture> FormPicture;
  std::unique_ptr<platform::rtl::TPicture> FormDisabledPicture;
};

// The sort key of a language column: its text in lower case without "&".
class TLangSortField : public TCalcField {
 public:
  explicit TLangSortField(TLangNameField* ALangField);

  TValue CalcValue(TAbstractRow* ARow) override;

  TLangNameField* LangField;  // not owned
};

// The editable "Translate" cell: shows TranslateField and writes through
// SetTranslatedValue.
class TDoTranslateDisplayField : public TCalcField {
 public:
  TDoTranslateDisplayField();

  bool GetDefaultReadOnly(TAbstractRow* ARow) const override;
  TValue CalcValue(TAbstractRow* ARow) override;
  TSetResult DistributeValue(TAbstractRow* ARow, const TValue& Value) override;
};

// The editable cell of one language: shows the language column and writes
// through SetTranslatedValue; read-only where the row's text comes from an
// action.
class TLangDisplayField : public TCalcField {
 public:
  explicit TLangDisplayField(TLangNameField* ALangField);

  bool GetDefaultReadOnly(TAbstractRow* ARow) const override;
  TValue CalcValue(TAbstractRow* ARow) override;
  TSetResult DistributeValue(TAbstractRow* ARow, const TValue& Value) override;

  TLangNameField* LangField;  // not owned
};

// The unit or class of the row's form, looked up in the server store's forms
// rows.
class TUnitLookupField : public TCalcField {
 public:
  TUnitLookupField();

  TValue CalcValue(TAbstractRow* ARow) override;
};

// One language column of the strings table; its short description is the
// language's name.
class TLangNameField : public TDataField {
 public:
  TLangNameField();
  ~TLangNameField() override;

  // Names the language: the descriptions of this field and of its display
  // field.
  void SetLanguageName(const std::string& Name);
  // A language's text is the stored one.
  bool ReadsStoredValue() const override { return typeid(*this) == typeid(TLangNameField); }

  TLangDisplayField* DisplayField() const { return FDisplayField.get(); }
  TLangSortField* LangSortField() const { return FSortField.get(); }

 private:
  std::unique_ptr<TLangSortField> FSortField;
  std::unique_ptr<TLangDisplayField> FDisplayField;
};

// ---- Shared fields and tables, made by the unit's start-up and freed at its
// end.
extern TKeyField* ClassField;
extern TKeyField* GUIDField;
extern TUnitLookupField* UnitField;
extern TUnitLookupField* FormClassField;
extern TKeyField* ComponentField;
extern TKeyField* PropertyField;
extern TMarkRowCalcField* MarkRowField;
extern TDataField* TranslateField;
extern TDoTranslateDisplayField* TranslateDisplayField;
extern TBooleanTextField* TranslateTextField;
extern TBooleanTextField* TranslateDisplayTextField;
extern TDataField* IncludeSubclassesField;
extern TBooleanTextField* IncludeSubclassesTextField;
extern TDataField* ComponentPointerField;
extern TDataTable* PropertiesTable;
extern TDataTable* FormsTable;

// ---- Row context.
// The translator whose store holds Row, and the component of its form the row
// names; both nil unless Row lies in a translator row storage; Component nil
// when the translator has no form or the form no such component.
void GetRowContext(TAbstractRow* Row, TTranslator*& Translator,
                   platform::rtl::TComponent*& Component);
// Whether the row's property of its component takes its text from the
// component's action.
bool IsActionLinkedRow(TAbstractRow* Row);

// ---- Editing a cell: stores Value, marks the row translated, and writes it
// into the form when it belongs to the current language. A refused write is
// answered and changes nothing.
TSetResult SetTranslatedValue(TAbstractRow* Row, TDataField* Field, const TValue& Value);

void InitTranslatorFields();
void FinalizeTranslatorFields();

}  // namespace translator
