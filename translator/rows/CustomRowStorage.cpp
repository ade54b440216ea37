/*
 * TCustomRowStorage keeps a flat list of the shown rows of its sub-total tree. The list is
 * collected from the root on first use and rebuilt whenever FLoaded is cleared. Inserts pass
 * CheckInsert, then PutIntoTree, which notifies and marks the row inserted. Collapse and Expand
 * change visibility under one sub-total row and patch only that sub-tree's stretch of the list.
 * TRowStorage adds criteria: key criteria derived from them, and an FCanInsert flag that together
 * refuse unfit rows before the tree sees them.
 */
#include "translator/rows/CustomRowStorage.h"

#include <string>

#include "platform/rtl/SysUtils.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::IntToStr;

// ---- TCustomRowStorage
// ---------------------------------------------------------------------------

void TCustomRowStorage::LoadRows() {
  PrepareCondition(nullptr);
  FRowList.Assign(ListedBelow(GetRoot()));
  FLoaded = true;
}

// FCollected is a member scratch list, cleared before and after, so it keeps no row pointers
// between calls.
std::vector<TAbstractRow*> TCustomRowStorage::ListedBelow(TSubTotalRow* SubTotal) {
  FCollected.Clear();
  SubTotal->CollectRows(&FCollected, nullptr, IsTreeOrderSorted());
  std::vector<TAbstractRow*> Rows(static_cast<size_t>(FCollected.Count()));
  for (int i = 0; i < FCollected.Count(); ++i)
    Rows[static_cast<size_t>(i)] = static_cast<TAbstractRow*>(FCollected.GetObject(i));
  FCollected.Clear();
  return Rows;
}

template <class F>
void TCustomRowStorage::ChangeVisibilityBelow(TSubTotalRow* SubTotal, F Change) {
  // The sub-tree's rows stand together in the list, so only their stretch changes. Without a
  // loaded list, or when the sub-tree lists nothing yet (no place to find), the list is
  // rebuilt on its next use as after any other change.
  int Start = -1;
  // Start becomes the list position of the sub-tree's first listed row; the replace below relies
  // on the sub-tree's rows standing together from there.
  std::vector<TAbstractRow*> Before;
  if (FLoaded) {
    Before = ListedBelow(SubTotal);
    if (!Before.empty()) Start = FRowList.IndexOf(Before.front());
  }
  // While mending, visibility notifications only stamp a change (see RowChanged), since the list
  // is patched here instead.
  FMendingList = Start >= 0;
  try {
    Change();
  } catch (...) {
    // After a failed change the list's state is unknown, so clearing FLoaded forces a full rebuild
    // on next use.
    FMendingList = false;
    FLoaded = false;
    throw;
  }
  FMendingList = false;
  // Example: three data rows listed at 5..7 under a collapsed parent are replaced by the one
  // sub-total row, now at 5.
  if (Start >= 0)
    FRowList.Replace(Start, static_cast<int>(Before.size()), ListedBelow(SubTotal));
  else
    FLoaded = false;
}

void TCustomRowStorage::RowChanged(TRowChange Action, TAbstractRow* Row, int Index) {
  // Only visibility changes during mending bypass the base handling; all other actions go through
  // it.
  if (FMendingList && Action == rcVisibility) {
    StampChange();
    return;
  }
  TAbstractRowStorage::RowChanged(Action, Row, Index);
}

int TCustomRowStorage::GetRowListCount() {
  // The list loads lazily, so each reader goes through this count.
  if (!FLoaded) LoadRows();
  return FRowList.Count();
}

TAbstractRow* TCustomRowStorage::GetRow(int Index) {
  const int Count = GetRowListCount();
  // An out-of-range index is reported through IndexAssertion with both the index and the count.
  if (Index < 0 || Index >= Count)
    IndexAssertion("TRowStorage.GetRow: (idx >= 0) and (idx < FRowList.Count), idx: ", Index,
                   ", FRowList.Count: " + IntToStr(Count), __FILE__, __LINE__);
  return FRowList.Get(Index);
}

TDataRow* TCustomRowStorage::GetFirstDataRow() {
  const int Count = GetRowListCount();
  // Sub-total rows are skipped; nullptr when the list holds no data row.
  for (int i = 0; i < Count; ++i)
    if (auto* Row = dynamic_cast<TDataRow*>(FRowList.Get(i))) return Row;
  return nullptr;
}

TPutResult TCustomRowStorage::PutRow(TDataRow* Row, TPutAction PutAction) {
  RTL_ASSERT(Row != nullptr, "TRowStorage.PutRow: Row <> nil");
  // -1 is the index handed to RowChanged for the insert.
  return InsertRow(Row, PutAction, -1);
}

TPutResult TCustomRowStorage::CheckInsert(TDataRow* Row, TPutAction PutAction) {
  RTL_ASSERT(Row != nullptr, "TRowStorage.InsertRow: Row <> nil");
  if (Row->DataTable() != GetDataTable())
    RaiseDataError("Different DataTables", "Row and RowStorage types differ! (" +
                                               Row->DataTable()->TableName() + " <> " +
                                               GetDataTable()->TableName() + ")");
  // Only a row in rsExternControlled, or one being reinserted, passes; any other state is reported
  // as a row already held.
  if (PutAction != paReinsert && Row->State() != rsExternControlled)
    HandleDataError(2, "Internal",
                    "Trying to add a row to RowStorage that is already in the Storage!");
  return CheckHeld(Row);
}

TPutResult TCustomRowStorage::PutIntoTree(TDataRow* Row, TPutAction PutAction, int Index) {
  const TPutResult Result = GetRoot()->InsertOrUpdateRow(Row, PutAction);
  // Notification and the rsInserted state follow only a successful put; a reinserted row keeps its
  // state.
  if (!FailedPutResults.Contains(Result)) {
    RowChanged(rcInsert, Row, Index);
    if (PutAction != paReinsert) Row->SetState(rsInserted);
  }
  return Result;
}

TPutResult TCustomRowStorage::InsertRow(TDataRow* Row, TPutAction PutAction, int Index) {
  TPutResult Result = CheckInsert(Row, PutAction);
  if (Result == prOk) Result = PutIntoTree(Row, PutAction, Index);
  // The base stamps a change even when the row is refused.
  StampChange();
  return Result;
}

bool TCustomRowStorage::CanCollapse(TAbstractRow* Row) const {
  // A root has no parent, so there is nothing to collapse into.
  return Row && OwnsRow(Row) && Row->HasParent();
}

TSubTotalRow* TCustomRowStorage::Collapse(TAbstractRow* Row) {
  if (!CanCollapse(Row)) return nullptr;
  TSubTotalRow* Parent = Row->Parent();
  ChangeVisibilityBelow(Parent, [Parent] {
    Parent->SetVisible(true);
    Parent->SetChildrenVisible(false, true);
  });
  StampChange();
  return Parent;
}

bool TCustomRowStorage::CanExpand(TAbstractRow* Row) const {
  return Row && OwnsRow(Row) && Row->IsSubTotal();
}

void TCustomRowStorage::Expand(TAbstractRow* SubTotal) {
  if (!CanExpand(SubTotal)) return;
  auto* Row = static_cast<TSubTotalRow*>(SubTotal);
  ChangeVisibilityBelow(Row, [Row] {
    Row->SetVisible(false);
    Row->SetChildrenVisible(true, false);
  });
  StampChange();
}

// ---- TRowStorage
// ----------------------------------------------------------------------------------

TRowStorage::TRowStorage(TDataTable* DataTable)
    : TCustomRowStorage(ASSIGNED_ASSERT(DataTable, "TRowStorage.Create: DataTable <> nil")) {
  // This first SetCriteria runs before any root exists, which is why SetCriteria does not go
  // through GetRoot.
  SetCriteria(std::make_unique<TCriteria>());
}

TRowStorage::~TRowStorage() = default;

void TRowStorage::SetCriteria(std::unique_ptr<TCondition> NewCriteria) {
  FCriteria = std::move(NewCriteria);
  TDataTable* Table = GetDataTable();
  // The translator keeps only conditions on key fields; any other field maps to nullptr.
  FKeyCriteria = FCriteria->CreateFieldTranslatedCopy(
      [Table](TDataField* Field, uint8_t& ConflictAction, bool& KeepSource) -> TDataField* {
        ConflictAction = 0;
        KeepSource = false;
        return Table->TableHasKey(Field) ? Field : nullptr;
      });
  // An empty criteria stands in when no key condition survives the copy.
  if (!FKeyCriteria) FKeyCriteria = std::make_unique<TCriteria>();
  FCanInsert = true;
  // Inserting is allowed only when every non-key field accepts all values; the loop stops at the
  // first refusal.
  for (int i = Table->KeyCount(); i < Table->GetFieldCount() && FCanInsert; ++i)
    if (TDataField* Field = Table->GetField(i)) FCanInsert = FCriteria->AcceptsAllValues(Field);
  // Not through GetRoot: the constructor sets the first criteria, before the root may be made.
  ClearRows();
  InvalidateOrder();
  // What the storage holds changed: holders of its rows must see it.
  StampChange();
}

void TRowStorage::SetDeferSubTotals(bool Value) {
  if (Value == FDeferSubTotals) return;
  // Ending deferral computes the root's pending sub-totals first.
  if (!Value && !GetRoot()->Computed()) GetRoot()->CalcSubTotals();
  FDeferSubTotals = Value;
}

TPutResult TRowStorage::InsertRow(TDataRow* Row, TPutAction PutAction, int Index) {
  if (const TPutResult Refusal = CheckInsert(Row, PutAction); Refusal != prOk) return Refusal;
  if (!FCanInsert) return prCannotAdd;
  // A reinserted row skips the key criteria; unlike the base, a change is stamped only on success.
  if (PutAction != paReinsert && FKeyCriteria && !FKeyCriteria->AcceptsRow(Row, nullptr))
    return prIllegalKeyValue;
  const TPutResult Result = PutIntoTree(Row, PutAction, Index);
  if (!FailedPutResults.Contains(Result)) StampChange();
  return Result;
}

std::unique_ptr<TRowStorage> TRowStorage::CreateCopy(TRowStorage* Src) {
  RTL_ASSERT(Src != nullptr, "TRowStorage.CreateCopy: Src <> nil");
  auto Result = std::make_unique<TRowStorage>(Src->GetDataTable());
  // The tree keys are set before the rows are copied, so the copies land in the source's order.
  Result->SetTreeKeys(Src->GetSortOrder());
  // The criteria are assigned directly, not through SetCriteria, so nothing is cleared and
  // FCanInsert is taken from the source.
  Result->FCriteria = Src->FCriteria->CreateCopy();
  Result->FKeyCriteria = Src->FKeyCriteria->CreateCopy();
  Result->FCanInsert = Src->FCanInsert;
  Result->SetSubTotalsAfterRows(Src->SubTotalsAfterRows());
  Result->CopyRowsFrom(Src);
  return Result;
}

std::unique_ptr<TCustomRowStorage> TRowStorage::Duplicate() { return CreateCopy(this); }

}  // namespace translator
