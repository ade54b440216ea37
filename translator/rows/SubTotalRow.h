// Sub-total rows: the inner nodes of a row storage's tree. One per key value of a tree level,
// standing for the rows below it: the key values of the levels above, lazily computed
// aggregates of aggregable fields, its children sorted by key, visibility and listing, and
// locating rows below it. The tree's shape changes and the steps of a get-rows walk are the
// tree maintenance's (rows/SubTotalTree), offered here under the sub-total row's names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "translator/rows/AbstractRow.h"
#include "translator/rows/SubTotalChildren.h"
#include "translator/rows/SubTotalTree.h"

namespace translator {

class TChildTotals;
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
  const TSubTotalChildren& Children() const { return FChildren; }
  int GetChildCount() const { return FChildren.Count(); }
  TAbstractRow* GetChild(int Index) const { return FChildren.Row(Index); }
  // The key the child at Index is filed under (kept while its slot is empty).
  TValue GetChildKey(int Index) const { return FChildren.Key(Index); }
  bool FindChild(const TValue& KeyValue, int& Index) const;
  // Fills the empty slot of KeyValue or adds a new entry; answers its index.
  int AddChild(const TValue& KeyValue, TAbstractRow* Row);
  int IndexOfChild(const TAbstractRow* Row) const;
  bool IsLowestLevel() const;
  // Frees every child, then Invalidate.
  void ClearChildren();

  // ---- Walks. A get-rows walk keeps each sub-total row it walks below alive while it is there
  // (TWalkPin), since a callback of the walk may take the row out of the tree: such a row is
  // freed when the last walk leaves it, and hands on no more children (they left the storage
  // with it).
  class TWalkPin {
   public:
    explicit TWalkPin(TSubTotalRow* Row) : FRow(Row) {
      if (Row->FWalks == UINT8_MAX) TooManyWalks();
      ++Row->FWalks;
    }
    ~TWalkPin() {
      if (--FRow->FWalks == 0 && FRow->FLeft == kFreedLast) delete FRow;
    }
    TWalkPin(const TWalkPin&) = delete;
    TWalkPin& operator=(const TWalkPin&) = delete;

   private:
    [[noreturn]] static void TooManyWalks();
    TSubTotalRow* FRow;
  };
  // Whether the row, or a sub-total row above it, left the tree while a walk was below it.
  bool LeftTree() const { return FLeft != kInTree; }
  // Frees a sub-total row taken out of its tree, or leaves that to the walks below it.
  static void Discard(TSubTotalRow* Row);

  // ---- Aggregation.
  void CalcSubTotals();
  // Clears Computed here and on every ancestor.
  void Invalidate();
  // Missing-row form of Invalidate.
  static void InvalidateRow(TSubTotalRow* Row) {
    if (Row) Row->Invalidate();
  }
  // The sum of the children's values of Field; a double zero without children.
  TValue SumChildValues(TDataField* Field);
  // The sum, by Field's type, of the children's values of Field (read at Index when it is not
  // -1); false when no child holds a row.
  bool SumOfChildren(TDataField* Field, int Index, TValue& Sum);
  // The row's buffer is written or its aggregates go stale: what its parent keeps of its
  // values (TChildTotals) is stale too.
  void ValuesChanged();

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

  // ---- The tree's shape and the get-rows walk's steps: the storage tree's maintenance
  // (rows/SubTotalTree), offered by the sub-total row it works at.
  TPutResult InsertRow(TDataRow* Row, TPutAction PutAction) {
    return TSubTotalTree::Insert(*this, Row, PutAction);
  }
  TPutResult InsertOrUpdateRow(TDataRow* Row, TPutAction PutAction) {
    return TSubTotalTree::Insert(*this, Row, PutAction);
  }
  TPutResult PutRow(TDataRow* Row, int Index, TPutAction PutAction) {
    return TSubTotalTree::PutRow(*this, Row, Index, PutAction);
  }
  bool RemoveRow(TAbstractRow* Row) { return TSubTotalTree::RemoveRow(*this, Row); }
  void RemoveChild(TAbstractRow* Row, bool Recursive) {
    TSubTotalTree::RemoveChild(*this, Row, Recursive);
  }
  void EmptySlotOf(TAbstractRow* Row) { TSubTotalTree::EmptySlotOf(*this, Row); }
  TAbstractRow* ExtractChild(int Index) { return TSubTotalTree::ExtractChild(*this, Index); }
  void Prune() { TSubTotalTree::Prune(*this); }
  bool NeedsSort(bool Sorted) const { return TSubTotalTree::NeedsSort(*this, Sorted); }
  void VisitChild(TGetRowsHandler* Handler, platform::rtl::TStrings* List, bool SortNeeded,
                  TAbstractRow* Child) {
    TSubTotalTree::VisitChild(*this, Handler, List, SortNeeded, Child);
  }
  void VisitChildByValue(TGetRowsHandler* Handler, platform::rtl::TStrings* List, bool SortNeeded,
                         TAbstractRow* Child) {
    TSubTotalTree::VisitChildByValue(*this, Handler, List, SortNeeded, Child);
  }
  void VisitChildren(TGetRowsHandler* Handler, platform::rtl::TStrings* List, bool SortNeeded) {
    TSubTotalTree::VisitChildren(*this, Handler, List, SortNeeded);
  }
  void VisitChildrenTested(TGetRowsHandler* Handler,
                           const std::function<bool(const TValue&)>& LevelTest,
                           const std::function<bool(TAbstractRow*)>& RowTest) {
    TSubTotalTree::VisitChildrenTested(*this, Handler, LevelTest, RowTest);
  }
  void PassChild(TGetRowsHandler* Handler, platform::rtl::TStrings* List, bool SortNeeded,
                 TAbstractRow* Child) {
    TSubTotalTree::PassChild(*this, Handler, List, SortNeeded, Child);
  }
  void AddToList(platform::rtl::TStrings* List, TAbstractRow* Row) {
    TSubTotalTree::AddToList(List, Row);
  }
  void HandleSorted(TGetRowsHandler* Handler, platform::rtl::TStrings* List) {
    TSubTotalTree::HandleSorted(*this, Handler, List);
  }
  void HandleRow(TGetRowsHandler* Handler, TAbstractRow* Row) {
    TSubTotalTree::HandleRow(*this, Handler, Row);
  }
  void CollectIndexedRows(TGetRowsHandler* Handler, const TValue& KeyValue) {
    TSubTotalTree::CollectIndexedRows(*this, Handler, KeyValue);
  }
  bool SubTotalAccepted(TAbstractRow* Child, TGetRowsHandler* Handler) {
    return TSubTotalTree::SubTotalAccepted(Child, Handler);
  }

 private:
  friend class TAbstractRow;
  friend class TSubTotalTree;
  friend class TChildTotals;

  // The row's value of this row's level (none for the leaf level of a storage without levels).
  TValue LevelValueOf(TAbstractRow* Row) const;
  // The order of a sorted listing or walk of this level's children.
  std::unique_ptr<TRowSortOrder> LevelSortOrder() const;
  // Frees every child (Discard for sub-total rows).
  void FreeChildren();
  // Marks the sub-total rows below that walks are in as gone with this row.
  void CutOffWalksBelow();

  // Where the row stands while walks keep it (FLeft).
  enum : uint8_t {
    kInTree,      // in its tree
    kGoneWithUp,  // a row above left the tree; freed with it
    kFreedLast    // left the tree itself; freed when its last walk leaves it
  };

  // The small members first: they take the room after the row's record.
  bool FComputed = true;
  uint8_t FWalks = 0;  // walks below the row (TWalkPin)
  uint8_t FLeft = kInTree;
  // Where the parent's TChildTotals keeps this row's values: the slot, and the generation of
  // the parent's kept values that the slot belongs to.
  int FTotalsSlot = -1;
  uint32_t FTotalsGeneration = 0;
  TRowStorageTreeKey* FTreeKey;
  // The storage the row is in: the rows below it name only their parent.
  TAbstractRowStorage* FTreeStorage = nullptr;
  TSubTotalChildren FChildren;
  // The children's values kept for the sums of this row (made on first use).
  std::unique_ptr<TChildTotals> FChildTotals;
};

// Row as a sub-total row; nil for a data row or no row.
inline TSubTotalRow* AsSubTotalRow(TAbstractRow* Row) {
  return Row && Row->IsSubTotal() ? static_cast<TSubTotalRow*>(Row) : nullptr;
}
inline const TSubTotalRow* AsSubTotalRow(const TAbstractRow* Row) {
  return Row && Row->IsSubTotal() ? static_cast<const TSubTotalRow*>(Row) : nullptr;
}

}  // namespace translator
