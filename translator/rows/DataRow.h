// Data rows: the row that holds data, with its state, lock count, the two roads of a value
// write (a plain write, and the key road that moves the row in its storage's tree), merging,
// copying, defaults and deletion.
#pragma once

#include <memory>
#include <string>

#include "translator/rows/AbstractRow.h"

namespace translator {

class TDataRow : public TAbstractRow {
 public:
  // CreateDataRow: the table's default row's values and long texts, rsExternControlled.
  explicit TDataRow(TDataTable* DataTable);
  // CreateDefaultRow: every field's DefaultValue written raw (the table's default row).
  static std::unique_ptr<TDataRow> CreateDefaultRow(TDataTable* DataTable);

  TRowState State() const { return FState; }
  // Set by the storages and the tree; no checks.
  void SetState(TRowState Value) { FState = Value; }
  int LockCount() const { return FLockCount; }
  void Lock() { ++FLockCount; }
  void Unlock() { --FLockCount; }

  // ---- Row interface.
  bool ContainsDataRows() const override { return true; }
  bool IsLocked() const override { return FLockCount > 0; }
  TSetResult PutIndexValue(int Index, const TValue& Value, TSetAction SetAction) override;
  void CollectRows(platform::rtl::TStrings* Results, TCondition* Condition, bool Sorted) override;
  int GetRowCount(TRowState State) const override { return State == FState ? 1 : 0; }
  int GetLevel() const override;
  void CollectRowsInState(platform::rtl::TStrings* Results, TRowState State) override;
  void ExpandInList(platform::rtl::TStrings* List, int& Position) override;
  bool CanModifyField(TDataField* Field, std::string& Reason) override;
  bool IsModified() const override;
  bool IsVisibleTree() const override { return Visible(); }
  bool FieldHasValue(TDataField* Field) override;

  // ---- Own virtual operations.
  // Takes the row out of its tree (Flag: also sub-total rows emptied by that; otherwise an
  // empty child slot stays until the next prune) and, by state, hands it to the storage's
  // deleted rows or frees it. Do not use the row afterwards unless it was rsUnchanged or
  // rsModified.
  virtual void Delete(bool Flag);
  // Values and long texts of Source (same table; this row must be rsExternControlled).
  virtual void CopyContents(const TDataRow* Source);
  // A new rsExternControlled row in no storage with this row's values.
  virtual std::unique_ptr<TDataRow> CreateCopy() const;

  void DeleteRow() { Delete(true); }
  void SetDefaultsFrom(TAbstractRow* DefaultRow);
  // Merges Source's non-key values by Mode; key fields are never touched.
  void AddValues(TAbstractRow* Source, TAddValuesMode Mode);
  void SetFStringValue(TDataField* Field, const std::string& S);
  TSetResult SetFStringValue(TDataField* Field, const std::string& S, TSetAction SetAction);
  void SetFBooleanValue(TDataField* Field, bool B);
  TSetResult SetFBooleanValue(TDataField* Field, bool B, TSetAction SetAction);
  void SetFPointerValue(TDataField* Field, void* P);
  TSetResult SetFPointerValue(TDataField* Field, void* P, TSetAction SetAction);
  // Reports a modification to the storage (RowChanged action 1).
  void NotifyModified();

 private:
  struct DefaultRowTag {};
  TDataRow(TDataTable* DataTable, DefaultRowTag);

  // The steps of PutIndexValue inside its guard.
  TSetResult WriteValue(int Index, const TValue& Value, TSetAction SetAction);
  TSetResult WritePlain(int Index, const TValue& Value);
  TSetResult MoveToKey(int Index, const TValue& Old, const TValue& Value, TSetAction SetAction);

  // The state first: it takes the byte after the row's record, and the whole row an 80-byte
  // heap block.
  TRowState FState = rsExternControlled;
  int FLockCount = 0;
};

// The rows unit's start-up and shut-down: they install, and take away, the row access that
// fields and tables call (rows/FieldRowAccess.h).
void InitRows();
void FinalizeRows();

}  // namespace translator
