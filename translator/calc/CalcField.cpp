/*
 * Implements calculated fields whose values come from event handlers or subclass overrides. Reads
 * go through GetExternValue to CalcValue, and writes go through SetExternValue to DistributeValue;
 * a missing handler raises an exception naming the class and the operation. Sub-total rows are
 * decided by their filing key, by whether the field is one of their table's keys, and by the
 * aggregation flags. TFictiveField tracks its calculated field by free notification, and
 * InitCalcFields registers the classes with their streamable properties.
 */
#include "translator/calc/CalcField.h"

#include "platform/rtl/TypInfo.h"
#include "translator/rows/AbstractRow.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataTable.h"

namespace translator {

namespace {
// Settings every constructor gives: no SQL of its own, never read from the table.
void ClearSQL(TCalcField& Field) {
  Field.CanGenerateCondSQL = false;
  Field.CanGenerateValueSQL = false;
}
}  // namespace

TCalcField::TCalcField(platform::rtl::TComponent* AOwner) : TDataField(AOwner) {
  DefaultReadOnly = false;
  ClearSQL(*this);
}

TCalcField::TCalcField(const std::string& AFieldName, const TDataType* ADataType,
                       bool ADefaultReadOnly, bool ACalcBeforeAggregating)
    : TDataField(AFieldName, ADataType), CalcbeforeAggregating(ACalcBeforeAggregating) {
  DefaultReadOnly = ADefaultReadOnly;
  ClearSQL(*this);
}

TValue TCalcField::GetValue(TAbstractRow* Row, int Index) {
  // With CalcInTable set, even a row whose table stores the field gets a computed value instead of
  // the stored one.
  if (CalcInTable) return GetExternValue(Row);
  return TDataField::GetValue(Row, Index);
}

TValue TCalcField::GetExternValue(TAbstractRow* ARow) {
  auto* SubTotal = dynamic_cast<TSubTotalRow*>(ARow);
  if (!SubTotal) return CalcValue(ARow);
  // A calculated field used as a tree level: the value under which the row is filed.
  TValue Value;
  // A sub-total row grouped by this field answers with the value it was filed under, before any
  // calculation.
  if (SubTotal->GetKeyValue(this, Value)) return Value;
  const TDataTable* Table = SubTotal->DataTable();
  const int Index = Table->IndexOfField(this);
  // When the field is one of the sub-total table's keys, its value is computed from the row
  // itself.
  if (Index >= 0 && Index < Table->KeyCount()) return CalcValue(ARow);
  if (!IsAggregable) return LegalForSubTotals ? CalcValue(ARow) : DataType()->GetDefaultValue();
  // For an aggregable field with CalcbeforeAggregating set, the sub-total gets its children's
  // combined value through SumChildValues; with the flag cleared, the sub-total row is computed
  // like any other row.
  return CalcbeforeAggregating ? SubTotal->SumChildValues(this) : CalcValue(ARow);
}

TSetResult TCalcField::SetExternValue(TAbstractRow* ARow, const TValue& Value,
                                      TSetAction /*SetAction*/) {
  // The write action is ignored; a field that is read-only for the row refuses before any handler
  // is reached.
  if (GetDefaultReadOnly(ARow)) return srReadOnly;
  return DistributeValue(ARow, Value);
}

bool TCalcField::HasOwnGetRows() { return static_cast<bool>(OnGetValues); }

void TCalcField::AddToList(std::vector<TDataField*>* List, bool All) {
  // Without All, the field is skipped and the list is left unchanged.
  if (All) TDataField::AddToList(List, All);
}

void TCalcField::GetRowsForRow(platform::rtl::TStrings* Results, TDataTable* Table,
                               TAbstractRow* Row, TCondition* Condition) {
  if (OnGetValues)
    OnGetValues(this, Results, Table, Row, Condition);
  else
    TDataField::GetRowsForRow(Results, Table, Row, Condition);
}

bool TCalcField::HasValueOnSubTotal(TAbstractRow* /*SubTotal*/) { return LegalForSubTotals; }

TValue TCalcField::CalcValue(TAbstractRow* ARow) {
  // MethodNotImplemented always throws, so the call below runs only when a handler is set.
  if (!OnCalcValue) MethodNotImplemented("CalcValue");
  return OnCalcValue(this, ARow);
}

TSetResult TCalcField::DistributeValue(TAbstractRow* ARow, const TValue& Value) {
  if (!OnDistributeValue) MethodNotImplemented("DistributeValue");
  return OnDistributeValue(this, ARow, Value);
}

void TCalcField::MethodNotImplemented(const char* Operation) const {
  throw platform::rtl::Exception(ClassName() + "." + Operation + ": Method not implemented!");
}

bool TClosedField::HasValueOnSubTotal(TAbstractRow* SubTotal) {
  for (int i = 0; i < GetSourceFieldCount(); ++i)
    if (!SubTotal->FieldHasValue(GetSourceField(i))) return false;
  return true;
}

TFictiveField::TFictiveField(platform::rtl::TComponent* AOwner) : TKeyField(AOwner) {
  DefaultReadOnly = true;
}

void TFictiveField::SetCalcField(TCalcField* Value) {
  if (FCalcField == Value) return;
  // Moving the free notification keeps exactly one subscription, to the current calculated field,
  // so Notification can clear the pointer when that field is freed.
  if (FCalcField) FCalcField->RemoveFreeNotification(this);
  FCalcField = Value;
  if (FCalcField) FCalcField->FreeNotification(this);
}

void TFictiveField::Notification(platform::rtl::TComponent* AComponent,
                                 platform::rtl::TOperation Operation) {
  TKeyField::Notification(AComponent, Operation);
  // Clearing the pointer here means FictiveSource never hands out a freed field.
  if (Operation == platform::rtl::opRemove && AComponent == FCalcField) FCalcField = nullptr;
}

void InitCalcFields() {
  using namespace platform::rtl;
  // The registry takes a class after its parent: the field classes below come first.
  RegisterClass(TSingleton::StaticClassInfo());
  RegisterClass(TDataField::StaticClassInfo());
  RegisterClass(TKeyField::StaticClassInfo());
  // Each property pairs a getter member with a setter lambda, giving the registry read and write
  // access to the field's flags by name.
  RegisterClass(
      TCalcField::StaticClassInfo(),
      {BooleanProperty<TDataField>("CanGenerateValueSQL", &TDataField::CanGenerateValueSQL,
                                   [](TDataField& F, bool V) { F.CanGenerateValueSQL = V; }),
       BooleanProperty<TDataField>("CanGenerateCondSQL", &TDataField::CanGenerateCondSQL,
                                   [](TDataField& F, bool V) { F.CanGenerateCondSQL = V; }),
       BooleanProperty<TCalcField>("LegalForSubTotals", &TCalcField::LegalForSubTotals,
                                   [](TCalcField& F, bool V) { F.LegalForSubTotals = V; }),
       BooleanProperty<TCalcField>("CalcInTable", &TCalcField::CalcInTable,
                                   [](TCalcField& F, bool V) { F.CalcInTable = V; }),
       BooleanProperty<TCalcField>("CalcbeforeAggregating", &TCalcField::CalcbeforeAggregating,
                                   [](TCalcField& F, bool V) { F.CalcbeforeAggregating = V; })});
  RegisterClass(TFictiveField::StaticClassInfo(),
                {ObjectProperty<TFictiveField, TCalcField>("CalcField", &TFictiveField::CalcField,
                                                           &TFictiveField::SetCalcField)});
  RegisterClass(TClosedField::StaticClassInfo());
}

}  // namespace translator
