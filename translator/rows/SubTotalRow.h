// Sub-total rows: the inner nodes of a row storage's tree. One per key value of a tree level,
// standing for the rows below it: the key values of the levels above, lazily computed
// aggregates of aggregable fields, its children sorted by key, visibility and listing,
// locating rows below it, the tree's shape changes (putting rows in, taking them out) and the
// row-side steps of a get-rows walk.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "translator/rows/AbstractRow.h"
#include "translator/rows/SubTotalChildren.h"

namespace translator {

class TDataRow;
class TGetRowsHandler;
class TRowStorageTreeKey;

class TSubTotalRow : public TAbstractRow {
 public:
  // CreateSubTotal: a row of the storage's table under Parent (nil for the root) for
  // KeyValue, holding the key values of the levels above and the key criteria's values.
  TSubTotalRow(TAbstractRowStorage* Storage, TSubTotalRow* Parent, const TValue& KeyValue,
               bool Visible);
  // Frees every child, data rows included.
  ~TSubTotalRow() override;

  TRowStorageTreeKey* TreeKey() const { return FTreeKey; }
  bool Computed() const { return FComputed; }

  // ---- Row interface.
  bool ContainsDataRows() const override;
  bool IsLocked() const override { return false; }
  // Asks the storage's sub-total handler, which spreads the write or raises its refusal.
  TSetResult PutIndexValue(int Index, const TValue& Value, TSetAction SetAction) override;
  void CollectRows(platform::rtl::TStrings* Results, TCondition* Condition, bool Sorted) override;
  int GetRowCount(TRowState State) const override;
  int GetLevel() const override;
  void PrepareFieldValue(TDataField* Field) override;
  void CollectRowsInState(platform::rtl::TStrings* Results, TRowState State) override;
  void ExpandInList(platform::rtl::TStrings* List, int& Position) override;
  int IndexOfField(const TDataField* Field) const override;
  bool CanModifyField(TDataField* Field, std::string& Reason) override;
  bool IsModified() const override;
  bool IsVisibleTree() const override;
  bool FieldHasValue(TDataField* Field) override;

  // ---- Children (an entry may be an empty slot: GetChild answers nil for it).
  int GetChildCount() const { return FChildren.Count(); }
  TAbstractRow* GetChild(int Index) const { return FChildren.Row(Index); }
  TValue GetChildKey(int Index) const { return FChildren.Key(Index); }
  bool FindChild(const TValue& KeyValue, int& Index) const;
  // Fills the empty slot of KeyValue or adds a new entry; answers its index.
  int AddChild(const TValue& KeyValue, TAbstractRow* Row);
  int IndexOfChild(const TAbstractRow* Row) const;
  bool IsLowestLevel() const;
  // Frees every child, then Invalidate.
  void ClearChildren();

  // ---- Aggregation.
  void CalcSubTotals();
  // Clears Computed here and on every ancestor.
  void Invalidate();
  // Missing-row form of Invalidate.
  static void InvalidateRow(TSubTotalRow* Row) {
    if (Row) Row->Invalidate();
  }
  TValue SumChildValues(TDataField* Field);

  // ---- Key values.
  // The key value of the level above whose field is Field; false at the root.
  bool GetKeyValue(const TDataField* Field, TValue& Value) const;
  // The level value and field of any row (through the storage's tree levels when it has one).
  static TValue GetTreeKeyValue(TAbstractRow* Row, int Level);
  static TDataField* GetTreeKeyField(TAbstractRow* Row, int Level);

  // ---- Visibility.
  void SetChildrenVisible(bool Visible, bool Recursive);
  void SetLevelVisibility(int Level, bool Visible);

  // ---- Locating below this row.
  TAbstractRow* LocateByKeyTexts(const std::vector<std::string>& Keys, size_t Position);
  bool ExistsByKeyTexts(const std::vector<std::string>& Keys, size_t Position);
  TAbstractRow* LocateByRowValues(TAbstractRow* Row, const std::vector<TDataField*>& Fields);

  // ---- The tree's shape.
  TPutResult InsertRow(TDataRow* Row, TPutAction PutAction);
  TPutResult InsertOrUpdateRow(TDataRow* Row, TPutAction PutAction);
  // At the lowest level: resolves a put whose key is present at Index.
  TPutResult PutRow(TDataRow* Row, int Index, TPutAction PutAction);
  // Takes a row out without freeing it; emptied sub-total rows on the way are freed.
  bool RemoveRow(TAbstractRow* Row);
  // Removes a child (freeing a sub-total child; a data row's fate is its own Delete's);
  // with Recursive, emptied rows upward go too, never the root.
  void RemoveChild(TAbstractRow* Row, bool Recursive);
  // Missing-row form of RemoveChild: nothing happens on no sub-total row.
  static void RemoveChildOf(TSubTotalRow* Parent, TAbstractRow* Row, bool Recursive) {
    if (Parent) Parent->RemoveChild(Row, Recursive);
  }
  // Empties the slot of a data row that is deleted during a walk (TDataRow::Delete(False)).
  void EmptySlotOf(TAbstractRow* Row);
  // Takes the entry at Index out without freeing, reporting or invalidating (a data row whose
  // key changes leaves its place this way); answers its row.
  TAbstractRow* ExtractChild(int Index);

  // ---- Get-rows walk steps.
  bool NeedsSort(bool Sorted) const;
  void VisitChild(TGetRowsHandler* Handler, platform::rtl::TStrings* List, bool SortNeeded,
                  TAbstractRow* Child);
  void VisitChildByValue(TGetRowsHandler* Handler, platform::rtl::TStrings* List, bool SortNeeded,
                         TAbstractRow* Child);
  void PassChild(TGetRowsHandler* Handler, platform::rtl::TStrings* List, bool SortNeeded,
                 TAbstractRow* Child);
  void AddToList(platform::rtl::TStrings* List, TAbstractRow* Row);
  void HandleSorted(TGetRowsHandler* Handler, platform::rtl::TStrings* List);
  void HandleRow(TGetRowsHandler* Handler, TAbstractRow* Row);
  void CollectIndexedRows(TGetRowsHandler* Handler, const TValue& KeyValue);
  bool SubTotalAccepted(TAbstractRow* Child, TGetRowsHandler* Handler);
  // Drops empty slots (lowest level) or emptied sub-total children.
  void Prune();

 private:
  TPutResult Insert(TDataRow* Row, TPutAction PutAction);
  // Puts Row under Key at Index (new entry or empty slot) with its links, and invalidates.
  void AdoptRow(TDataRow* Row, const TValue& Key, int Index, bool Found);
  TValue LevelValueOf(TAbstractRow* Row) const;
  // The order of a sorted listing or walk of this level's children.
  std::unique_ptr<TRowSortOrder> LevelSortOrder() const;

  TRowStorageTreeKey* FTreeKey;
  bool FComputed = true;
  TSubTotalChildren FChildren;
};

}  // namespace translator
