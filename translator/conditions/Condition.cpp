#include "translator/conditions/Condition.h"

#include "translator/rows/GetRows.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"

namespace translator {

void TCondition::CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  const bool SortNeeded = SubTotal->NeedsSort(Handler->Sorted);
  std::unique_ptr<platform::rtl::TStringList> List;
  if (SortNeeded) List = std::make_unique<platform::rtl::TStringList>();
  // The count is read once: rows deleted by the walk leave empty slots, not gaps.
  const int Count = SubTotal->GetChildCount();
  for (int i = 0; i < Count; ++i) {
    TAbstractRow* Child = SubTotal->GetChild(i);
    if (!Child) continue;  // an empty slot left by a delete
    if (Handler->CanTestValues)
      SubTotal->VisitChildByValue(Handler, List.get(), SortNeeded, Child);
    else
      SubTotal->VisitChild(Handler, List.get(), SortNeeded, Child);
  }
  if (SortNeeded) SubTotal->HandleSorted(Handler, List.get());
}

bool TCondition::AcceptsSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  TRowStorageTreeKey* Level = SubTotal->TreeKey();
  TDataField* KeyField = Level->Field();
  const bool Lowest = SubTotal->IsLowestLevel();
  for (int i = 0; i < SubTotal->GetChildCount(); ++i) {
    TAbstractRow* Child = SubTotal->GetChild(i);
    if (!Child) continue;
    bool Accepted;
    if (Lowest)
      Accepted = Handler->CheckRows || !KeyField ? AcceptsRow(Child, nullptr)
                                    : AcceptsValue(KeyField, Level->GetString(Child));
    else if (Handler->CanTestValues)
      Accepted = AcceptsValue(KeyField, Level->GetString(Child)) &&
                 SubTotal->SubTotalAccepted(Child, Handler);
    else
      Accepted = SubTotal->SubTotalAccepted(Child, Handler);
    if (Accepted) return true;
  }
  return false;
}

}  // namespace translator
