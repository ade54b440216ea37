// The operations of fields, tables and running-number generators that read or write rows. They
// are declared with the fields and tables, which know no rows, and defined here, where rows are
// known; calculated fields replace the field operations.
#include "platform/rtl/SysUtils.h"
#include "translator/rows/AbstractRow.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

TValue TDataField::GetValue(TAbstractRow* Row, int Index) { return Row->ReadIndexValue(Index); }

TValue TDataField::GetExternValue(TAbstractRow* Row) {
  TValue Value;
  // A level value above a sub-total row, the key criteria's single value, or the row that the
  // field's lookup leads to.
  if (auto* SubTotal = dynamic_cast<TSubTotalRow*>(Row);
      SubTotal && SubTotal->GetKeyValue(this, Value))
    return Value;
  if (Row == nullptr)
    throw platform::rtl::Exception("TDataField.GetExternValue: ARow = nil! (" + ClassName() +
                                   " : " + FieldName() + ")");
  if (Row->KeyCriteriaValue(this, Value)) return Value;
  TDataField* LookupField = this;
  TAbstractRow* Holder = Row->LookupRow(LookupField);
  return Holder->GetFieldValue(LookupField);
}

TSetResult TDataField::SetExternValue(TAbstractRow* Row, const TValue& Value,
                                      TSetAction /*SetAction*/) {
  throw platform::rtl::Exception(TAbstractRow::CannotSetValueText(Value, Row->DataTable(), this));
}

bool TDataTable::IsTreeOrderSorted(TAbstractRowStorage* Storage) const {
  // A level is in order when it sorts by its own key, by an ordinary field of the table or by a
  // calculated field.
  for (int i = 0; i < Storage->GetTreeKeyCount(); ++i) {
    const TRowStorageTreeKey* Level = Storage->GetTreeKey(i);
    if (Level->SortField() == Level->Field()) continue;
    if (IndexOfField(Level->SortField()) >= KeyCount()) continue;
    if (Level->SortField()->IsCalculated()) continue;
    return false;
  }
  return true;
}

bool TDefaultRunningNumberGenerator::IsValid(TAbstractRow* Row) {
  return ValueAsInteger(Row->GetFieldValue(Row->DataTable()->RunningNumberField())) < 1;
}

}  // namespace translator
