// What the tables ask of the layers above them. Fields and tables lie below rows, row storages
// and conditions, and include none of them; where a field's or a table's own operation needs
// one (a value read from a row, a table's default row, a condition compared, an auxiliary
// table's cached rows), it calls a function of these tables, which the higher layer's start-up
// installs: the rows unit's (InitRows) the row access, the data elements unit's
// (InitDataElements) the condition access. An operation that needs a table not installed yet
// fails an assertion.
#pragma once

#include <memory>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "translator/core/DataTypes.h"
#include "translator/values/DataType.h"

namespace translator {

class TAbstractRow;
class TAbstractRowStorage;
class TCommonQuilt;
class TCondition;
class TDataField;
class TDataRow;
class TDataTable;

// What fields and tables ask of rows.
struct TRowAccess {
  // A table's default row, made and freed (a table frees it with the function that was
  // installed when it was made).
  TDataRow* (*CreateDefaultRow)(TDataTable& Table) = nullptr;
  void (*FreeDefaultRow)(TDataRow* Row) = nullptr;
  // The value a row's buffer holds at Index: a field's own value read.
  TValue (*ReadValue)(TAbstractRow& Row, int Index) = nullptr;
  // The row's value of Field, through the row.
  TValue (*FieldValue)(TAbstractRow& Row, TDataField* Field) = nullptr;
  // A field's value for a row (nil: no row) whose table does not hold it.
  TValue (*ExternValue)(TDataField& Field, TAbstractRow* Row) = nullptr;
  // The row's table.
  const TDataTable* (*TableOf)(const TAbstractRow& Row) = nullptr;
};

// What a field's auxiliary-table operations ask of conditions and row storages.
struct TConditionAccess {
  // Whether Criteria restricts Field to exactly one value.
  bool (*Pins)(TCommonQuilt& Criteria, TDataField* Field) = nullptr;
  // Whether Old and New differ on Table's keys and fields.
  bool (*Differ)(TCondition& Old, TCondition& New, const TDataTable& Table) = nullptr;
  // A storage's change stamp.
  TChangeStamp (*ChangeTime)(const TAbstractRowStorage& Storage) = nullptr;
  // Appends the storage's rows that both Condition and Criteria accept (a nil one restricts
  // nothing).
  void (*GetRows)(TAbstractRowStorage& Storage, platform::rtl::TStrings* Results,
                  TCondition* Condition, TCommonQuilt* Criteria) = nullptr;
  // Condition moved onto Field's auxiliary table (Field.TranslateToAuxField); nil when no
  // restriction is left.
  std::shared_ptr<TCondition> (*Translate)(TCondition& Condition, TDataField& Field) = nullptr;
};

namespace layer_access {
// The installed tables: plain tables of function pointers, constant-initialised (no start-up
// work), read inline on the paths every row read takes.
inline TRowAccess InstalledRows;
inline TConditionAccess InstalledConditions;
}  // namespace layer_access

// Installed by the start-up of the layer that provides it; an empty table uninstalls.
inline void SetRowAccess(const TRowAccess& Access) { layer_access::InstalledRows = Access; }
inline void SetConditionAccess(const TConditionAccess& Access) {
  layer_access::InstalledConditions = Access;
}
// The installed tables, as installed (a table without a default row function makes no default
// row).
inline const TRowAccess& RowAccess() { return layer_access::InstalledRows; }
inline const TConditionAccess& ConditionAccess() { return layer_access::InstalledConditions; }
// A function of an installed table; an assertion naming the table when it is not installed.
template <class F>
F Installed(F Function, const char* Table) {
  if (Function == nullptr)
    platform::rtl::AssertFailed(
        std::string(Table) + " is not installed: the framework has not started", __FILE__,
        __LINE__);
  return Function;
}

}  // namespace translator
