// Row storages with a presentation list: TCustomRowStorage keeps a flat list of the visible
// rows in presentation order (built when first asked for after a change), puts rows in with
// their checks, and collapses and expands sub-total rows; TRowStorage is the concrete storage,
// filtered by a criteria, that takes new rows only while the criteria restricts key fields only.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/rows/PresentationList.h"
#include "translator/rows/RowStorage.h"

namespace translator {

class TCriteria;

class TCustomRowStorage : public TAbstractRowStorage {
 public:
  using TAbstractRowStorage::TAbstractRowStorage;

  // Rebuilds the presentation list from the tree.
  virtual void LoadRows();
  void Load() { LoadRows(); }
  virtual TCondition* GetCriteria() const { return nullptr; }
  // The row at Index of the presentation list.
  virtual TAbstractRow* GetRow(int Index);
  virtual int GetRowListCount();
  TDataRow* GetFirstDataRow() override;
  TPutResult PutRow(TDataRow* Row, TPutAction PutAction) override;
  virtual TPutResult InsertRow(TDataRow* Row, TPutAction PutAction, int Index);
  // An independent storage with copies of every row; the caller owns it.
  virtual std::unique_ptr<TCustomRowStorage> Duplicate() = 0;

  // Row is this storage's and has a parent sub-total row.
  virtual bool CanCollapse(TAbstractRow* Row) const;
  // Shows Row's parent in place of everything below it; the parent, or nil.
  virtual TSubTotalRow* Collapse(TAbstractRow* Row);
  // Row is this storage's sub-total row.
  virtual bool CanExpand(TAbstractRow* Row) const;
  // Shows the sub-total row's children in its place.
  virtual void Expand(TAbstractRow* SubTotal);
  // Discards the presentation list (but not during a collapse or expand, which mends it).
  void RowChanged(TRowChange Action, TAbstractRow* Row, int Index) override;

 protected:
  // The checks every insert runs first: a row, of this table, that no storage holds. prOk lets
  // the insert go on. A row already held stays where it is: one in this storage's tree meets
  // its own key (prKeyConflict), one in another storage or among deleted rows cannot be added
  // (prCannotAdd); a row is never held twice.
  TPutResult CheckInsert(TDataRow* Row, TPutAction PutAction);
  // Puts Row into the tree; when the tree took it (the key was free, or it replaced or merged
  // with the present row) the list is stale and the row is inserted (unless put back).
  TPutResult PutIntoTree(TDataRow* Row, TPutAction PutAction, int Index);

 private:
  // What SubTotal's sub-tree lists, in presentation order.
  std::vector<TAbstractRow*> ListedBelow(TSubTotalRow* SubTotal);
  // Runs Change (visibility changes below SubTotal only) and mends the loaded list in place:
  // the stretch SubTotal's sub-tree listed is replaced by what it lists now. Costs the rows
  // below SubTotal, not the length of the list.
  template <class F>
  void ChangeVisibilityBelow(TSubTotalRow* SubTotal, F Change);

  TPresentationList FRowList;
  // Reused by ListedBelow, so that mending the list allocates no list of its own each time.
  platform::rtl::TStringList FCollected;
  bool FMendingList = false;
};

class TRowStorage : public TCustomRowStorage {
 public:
  // An empty storage of DataTable with an empty criteria.
  explicit TRowStorage(TDataTable* DataTable);
  ~TRowStorage() override;

  // A storage like Src (levels, criteria, flags) with copies of its rows; a TRowStorage
  // whatever Src's class.
  static std::unique_ptr<TRowStorage> CreateCopy(TRowStorage* Src);

  // Takes NewCriteria (owned); the storage empties: rows must be put again.
  void SetCriteria(std::unique_ptr<TCondition> NewCriteria);
  TCondition* GetCriteria() const override { return FCriteria.get(); }
  TCondition* GetKeyCriteria() const override { return FKeyCriteria.get(); }
  bool CanInsert() const override { return FCanInsert; }

  bool GetDeferSubTotals() const override { return FDeferSubTotals; }
  void SetDeferSubTotals(bool Value) override;
  bool IsModifiable() const override { return true; }
  TPutResult InsertRow(TDataRow* Row, TPutAction PutAction, int Index) override;
  std::unique_ptr<TCustomRowStorage> Duplicate() override;

 private:
  std::unique_ptr<TCondition> FCriteria;
  std::unique_ptr<TCondition> FKeyCriteria;
  bool FCanInsert = true;
  bool FDeferSubTotals = false;
};

}  // namespace translator
