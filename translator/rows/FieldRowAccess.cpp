/*
 * Gives fields and tables their row access through the rows unit's own functions: a table's
 * default row is made and freed here, and values are read through the row classes.
 * InstallRowAccess hands the whole set to SetRowAccess in one call. UninstallRowAccess replaces it
 * with an empty set. RowAccessReadsBuffers tells the raw-value readers whether these functions are
 * still the installed ones.
 */
#include "translator/rows/FieldRowAccess.h"

#include "platform/rtl/SysUtils.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/tables/LayerAccess.h"

namespace translator {

namespace {
TDataRow* CreateDefaultRow(TDataTable& Table) {
  // release gives the row to the caller. The caller hands it back through FreeDefaultRow, which
  // deletes it.
  return TDataRow::CreateDefaultRow(&Table).release();
}

void FreeDefaultRow(TDataRow* Row) { delete Row; }

TValue ReadValue(TAbstractRow& Row, int Index) { return Row.ReadIndexValue(Index); }

TValue FieldValue(TAbstractRow& Row, TDataField* Field) { return Row.GetFieldValue(Field); }

// A level value above a sub-total row, the key criteria's single value, or the value of the
// row that the field's lookup leads to.
TValue ExternValue(TDataField& Field, TAbstractRow* Row) {
  TValue Value;
  // A sub-total row answers from its own key values before the null check, so only a row that is
  // not a sub-total, or a sub-total without that key, reaches the error.
  if (auto* SubTotal = AsSubTotalRow(Row); SubTotal && SubTotal->GetKeyValue(&Field, Value))
    return Value;
  if (Row == nullptr)
    throw platform::rtl::Exception("TDataField.GetExternValue: ARow = nil! (" + Field.ClassName() +
                                   " : " + Field.FieldName() + ")");
  // Key criteria holding a single value answer before any lookup is made.
  if (Row->KeyCriteriaValue(&Field, Value)) return Value;
  TDataField* LookupField = &Field;
  TAbstractRow* Holder = Row->LookupRow(LookupField);
  return Holder->GetFieldValue(LookupField);
}

const TDataTable* TableOf(const TAbstractRow& Row) { return Row.DataTable(); }
}  // namespace

void InstallRowAccess() {
  SetRowAccess({.CreateDefaultRow = CreateDefaultRow,
                .FreeDefaultRow = FreeDefaultRow,
                .ReadValue = ReadValue,
                .FieldValue = FieldValue,
                .ExternValue = ExternValue,
                .TableOf = TableOf});
}

void UninstallRowAccess() { SetRowAccess({}); }

// Compares function addresses, so this is false after UninstallRowAccess or once another set
// replaced this unit's ReadValue.
bool RowAccessReadsBuffers() { return RowAccess().ReadValue == &ReadValue; }

}  // namespace translator
