/*
 * Sets up and runs one get-rows walk. The constructor fixes the condition (its own empty patch
 * when none is given), whether the walk follows sorted tree order, and the flags the condition
 * reads. Run resettles those flags and hands the walk to the condition. In modes 2 and 3 it also
 * prunes the sub-total's emptied children.
 */
#include "translator/rows/GetRows.h"

#include "translator/conditions/Condition.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataTable.h"

namespace translator {

TGetRowsHandler::TGetRowsHandler(TAbstractRowStorage* AStorage, TCondition* ACondition,
                                 platform::rtl::TStrings* AResults, int AMode)
    : Storage(AStorage),
      Table(AStorage->GetDataTable()),
      Condition(ACondition),
      Results(AResults),
      Mode(AMode) {
  if (!Condition) {
    FOwnCondition = std::make_unique<TQuiltPatch>();  // an empty patch accepts every row
    Condition = FOwnCondition.get();
    OwnsCondition = true;
  }
  // Mode 3 never takes the sorted road. Other modes take it only when the storage keeps its tree
  // order sorted.
  Sorted = Mode != 3 && Storage->IsTreeOrderSorted();
  // A pointer to the condition's live counter, not a copy, so Resettle sees changes that callbacks
  // make during a walk.
  FConditionChanges = &Condition->ChangeCount();
  Settle();
}

void TGetRowsHandler::Settle() {
  FSettledAt = *FConditionChanges;
  CanTestValues = Condition->CanTestValues();
  CheckRows = RestrictsNonKeyFields();
}

TGetRowsHandler::~TGetRowsHandler() = default;

bool TGetRowsHandler::RestrictsNonKeyFields() const {
  // A condition that cannot pre-test values counts as restricting, so rows are checked one by one.
  if (!Condition->CanTestValues()) return true;
  for (int i = Table->KeyCount(); i < Table->GetFieldCount(); ++i) {
    TDataField* Field = Table->GetField(i);
    if (Field && !Condition->AcceptsAllValues(Field)) return true;
  }
  return false;
}

void TGetRowsHandler::Run(TSubTotalRow* SubTotal) {
  const TSubTotalRow::TWalkPin Pin(SubTotal);
  // Flags may be stale from an earlier walk or a change made since construction.
  Resettle();
  // Modes 0 and 1 leave the sub-total's children as they are.
  if (Mode < 2) {
    Condition->CollectRows(this, SubTotal);
    return;
  }
  // A sub-total row that left the tree meanwhile goes with its children: nothing to prune.
  try {
    Condition->CollectRows(this, SubTotal);
  } catch (...) {
    if (!SubTotal->LeftTree()) SubTotal->Prune();
    throw;
  }
  if (!SubTotal->LeftTree()) SubTotal->Prune();
}

}  // namespace translator
