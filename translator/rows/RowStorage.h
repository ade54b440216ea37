// The row storage base: TRowSource (anything that yields rows of one table), the tree levels
// (TRowStorageTreeKey) and TAbstractRowStorage, which keeps its rows in a tree of sub-total
// rows, one level per tree key: building the levels, putting, removing, collecting and
// locating rows, counting, copying and change tracking.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/RowSortOrder.h"
#include "translator/rows/SubTotalRow.h"

namespace translator {

class TAbstractRowStorage;
class TCondition;
class TSubTotalHandler;

// The next change stamp (TChangeStamp); safe from any thread.
TChangeStamp NextChangeStamp();

// The abstract source of rows of one table.
class TRowSource : public platform::rtl::TObject {
 public:
  explicit TRowSource(TDataTable* ADataTable) : FDataTable(ADataTable) {}

  TDataTable* GetDataTable() const { return FDataTable; }
  virtual TAbstractRow* First() = 0;
  virtual TAbstractRow* Next() = 0;  // nil at the end
  virtual void Changed() {}
  virtual TRowSortOrder* GetSortOrder() const { return nullptr; }
  virtual bool IsStorage() const = 0;
  virtual void GetName(std::string& Name) const;
  // Writes one line about the source, or only its number when Visited already holds it.
  virtual bool Dump(platform::rtl::TStrings& Visited, platform::rtl::TStrings& Output, int Indent);

 private:
  TDataTable* FDataTable;
  int FOutputNumber = 0;
};

// One level of a storage's tree: the field it groups by (nil for the leaf level).
class TRowStorageTreeKey : public platform::rtl::TObject {
 public:
  TRowStorageTreeKey(TAbstractRowStorage* Storage, TDataField* Field, TDataField* SortField,
                     bool Descending);
  static std::unique_ptr<TRowStorageTreeKey> CreateLeaf(TAbstractRowStorage* Storage) {
    return std::make_unique<TRowStorageTreeKey>(Storage, nullptr, nullptr, false);
  }

  TAbstractRowStorage* Storage() const { return FStorage; }
  // The field, nil for the leaf level and for a level whose field was freed.
  TDataField* Field() const { return FField; }
  TDataField* SortField() const { return FSortField; }
  // The type of the level's values (its field's, kept when the field is freed); nil for the leaf.
  const TDataType* DataType() const { return FDataType; }
  bool Descending() const { return FDescending; }
  int Level() const { return FLevel; }
  int FieldIndex() const { return FFieldIndex; }
  bool IsLeaf() const { return FLeaf; }
  // Level and field index from the storage's levels and table.
  void SetTable(TAbstractRowStorage* Storage);
  // The row's value for the level's field.
  TValue GetString(TAbstractRow* Row) const;
  bool GetDefaultVisibility() const { return FDefaultVisibility; }
  // Stores the visibility and applies it to the level's existing rows.
  void SetDefaultVisibility(bool Value);
  // Lets go of Field, which is being freed: a level on it keeps its place and its values' type
  // but names no field; a sort field on it falls back to the level's own field.
  void FieldFreed(const platform::rtl::TObject* Field);

 private:
  TAbstractRowStorage* FStorage;
  TDataField* FField;
  TDataField* FSortField;
  const TDataType* FDataType;
  bool FLeaf;
  bool FDescending;
  int FLevel = -1;
  int FFieldIndex = -1;
  bool FDefaultVisibility;
};

// Row change actions reported to RowChanged.
enum TRowChange { rcInsert = 0, rcModify = 1, rcDelete = 2, rcVisibility = 3 };

class TAbstractRowStorage : public TRowSource {
 public:
  // Levels from the table's keys; locks the table's structure for good. The root is made on
  // first use, after construction, so that a class's own CreateSubTotalRow makes it.
  explicit TAbstractRowStorage(TDataTable* DataTable);
  // Frees the tree, the deleted rows, the levels and the tree order.
  ~TAbstractRowStorage() override;

  // ---- Row source.
  TAbstractRow* First() override;
  TAbstractRow* Next() override;
  TRowSortOrder* GetSortOrder() const override { return FTreeOrder.get(); }
  bool IsStorage() const override { return true; }

  // ---- Levels.
  // Rebuilds the levels from SortOrder (nil: nothing), with a new root; the storage must be
  // empty, and every rule must name a field ("SetTreeKeys" error otherwise). The storage lets
  // go of a level's field when that field is freed.
  void SetTreeKeys(const TRowSortOrder* SortOrder);
  TRowStorageTreeKey* GetTreeKey(int Index) const;
  int GetTreeKeyCount() const { return static_cast<int>(FTree.size()) - 1; }  // the leaf level
  TRowStorageTreeKey* GetLeafTreeKey() const { return FTree.back().get(); }
  TRowStorageTreeKey* FindTreeKey(const TDataField* Field) const;
  // Whether a write of Field can change the order a level lists its children in: a sub-total
  // level ordered by another field than its own is ordered by Field, or by a calculated field
  // (which may be computed from Field).
  bool IsLevelOrderedBy(const TDataField* Field) const;
  int IndexOfNonTableTreeField(const TDataField* Field) const;
  // Whether the levels, taken in key order, already give the tree order: every level is in
  // order by the table's rule (TDataTable.IsLevelInTreeOrder).
  bool IsTreeOrderSorted() const;

  // ---- Sub-total handling: the storage's own handler when one is set, else the shared one.
  TSubTotalHandler* GetSubTotalHandler() const;
  // Not owned; nil returns to the shared default.
  void SetSubTotalHandler(TSubTotalHandler* Handler) { FSubTotalHandler = Handler; }

  // ---- Change tracking.
  TChangeStamp ChangeTime() const { return FChangeTime; }
  void StampChange() { FChangeTime = NextChangeStamp(); }
  void InvalidateOrder() { FLoaded = false; }
  bool Loaded() const { return FLoaded; }
  bool SubTotalsAfterRows() const { return FSubTotalsAfterRows; }

  // ---- Deleted rows (owned).
  int DeletedRowCount() const { return static_cast<int>(FDeletedRows.size()); }
  TDataRow* DeletedRow(int Index) const { return FDeletedRows[static_cast<size_t>(Index)].get(); }
  // Takes ownership of a row deleted from this storage.
  void AddDeletedRow(TDataRow* Row);

  void DeleteRows(TCondition* Condition);
  TAbstractRow* FindUniqueRow(TCondition* Condition, bool AllowMany);

  // ---- Virtual operations.
  // Copies of Source's rows and deleted rows, as they stand when the copy begins (Source may be
  // this storage).
  virtual void CopyRowsFrom(TAbstractRowStorage* Source);
  // The root, made by CreateSubTotalRow when first asked for.
  virtual TSubTotalRow* GetRoot();
  virtual int GetRowCount(TRowState State) const;
  virtual bool IsEmpty() const;
  virtual bool GetDeferSubTotals() const = 0;
  virtual void SetDeferSubTotals(bool Value) = 0;
  // The tree's own put, without the storage's checks; a row a storage holds is refused as
  // PutRow refuses it (CheckHeld).
  virtual TPutResult PutRowInTree(TDataRow* Row, TPutAction PutAction);
  // Takes Row out of the tree (freeing sub-total rows it leaves empty); the row is the
  // caller's again.
  virtual bool RemoveRowFromTree(TDataRow* Row);
  virtual void RowChanged(TRowChange Action, TAbstractRow* Row, int Index);
  virtual bool IsModifiable() const = 0;
  virtual void SetSubTotalsAfterRows(bool Value);
  virtual void SetDefaultVisibility(bool Value);
  virtual void PrepareCondition(TCondition* /*Condition*/) {}
  virtual TAbstractRow* QueryByText(const std::vector<std::string>& /*Keys*/) { return nullptr; }
  virtual void ApplyOpenArray(TAbstractRow* /*Row*/, const std::vector<TDataField*>& /*Fields*/) {}
  virtual std::unique_ptr<TSubTotalRow> CreateSubTotalRow(TSubTotalRow* Parent,
                                                          const TValue& KeyValue, bool Visible);
  virtual void CollectRowsInState(platform::rtl::TStrings* Results, TRowState State);
  // Mode 0 the accepted rows, 1 new copies (the caller's), 2 copies with the rows deleted,
  // 3 the rows deleted (Results may be nil). A nil condition accepts every row.
  virtual void GetRows(platform::rtl::TStrings* Results, TCondition* Condition, int Mode);
  // GetRows of the rows the condition accepts whose Field is Text (a text at least as long as
  // the field's buffer) or begins with Text (a shorter one: string fields only, else refused).
  // An empty Text: every row, whatever the condition.
  virtual void GetRowsByText(platform::rtl::TStrings* Results, TCondition* Condition, int Mode,
                             TDataField* Field, const std::string& Text);
  virtual TPutResult PutRow(TDataRow* Row, TPutAction PutAction) = 0;
  virtual TAbstractRow* LocateRow(const std::vector<std::string>& Keys);
  virtual bool LocateRowPartial(const std::vector<std::string>& Keys);
  virtual bool Exists(TCondition* Condition);
  virtual TAbstractRow* LocateByRowValues(TAbstractRow* Row,
                                          const std::vector<TDataField*>& Fields);
  virtual bool HasChanges() const;
  virtual bool OwnsRow(const TAbstractRow* Row) const;
  virtual TDataRow* GetFirstDataRow() = 0;
  // A new rsExternControlled row of the table (the caller's until it is put in a storage).
  virtual std::unique_ptr<TDataRow> CreateRow();

  // The condition that fixes key values of every row of the storage; none here (the
  // criteria-filtered storage answers its key criteria).
  virtual TCondition* GetKeyCriteria() const { return nullptr; }
  // Whether rows may be put in and key values changed; the criteria-filtered storage refuses
  // when its criteria restrict a non-key field.
  virtual bool CanInsert() const { return true; }

 protected:
  // Frees every row below the root (when it was made).
  void ClearRows();
  // prOk for a row that no storage holds; else the refusal of a put of it, which would link it
  // twice or replace (and free) it: prKeyConflict when it stands in this storage's tree,
  // prCannotAdd when another storage holds it or it is kept among deleted rows.
  TPutResult CheckHeld(const TDataRow* Row) const {
    if (!Row->Storage()) return prOk;
    return OwnsRow(Row) && Row->HasParent() ? prKeyConflict : prCannotAdd;
  }

  bool FLoaded = false;

 private:
  class TFieldWatch;
  // The levels and the tree order let go of Field, which is being freed.
  void FieldFreed(const platform::rtl::TObject* Field);

  std::unique_ptr<TFieldWatch> FFieldWatch;  // told when a level's field is freed
  std::vector<std::unique_ptr<TRowStorageTreeKey>> FTree;
  std::unique_ptr<TRowSortOrder> FTreeOrder;
  std::unique_ptr<TSubTotalRow> FRoot;  // made by GetRoot
  std::vector<std::unique_ptr<TDataRow>> FDeletedRows;
  std::unique_ptr<platform::rtl::TStringList> FIteration;
  int FIterationPosition = 0;
  TSubTotalHandler* FSubTotalHandler = nullptr;
  TChangeStamp FChangeTime;
  bool FSubTotalsAfterRows = false;
};

}  // namespace translator
