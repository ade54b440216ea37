#include "translator/rows/GetRows.h"

#include "translator/conditions/Condition.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/rows/RowStorage.h"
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
  Sorted = Mode != 3 && Storage->IsTreeOrderSorted();
  CanTestValues = Condition->CanTestValues();
  CheckRows = RestrictsNonKeyFields();
}

TGetRowsHandler::~TGetRowsHandler() = default;

bool TGetRowsHandler::RestrictsNonKeyFields() const {
  if (!Condition->CanTestValues()) return true;
  for (int i = Table->KeyCount(); i < Table->GetFieldCount(); ++i) {
    TDataField* Field = Table->GetField(i);
    if (Field && !Condition->AcceptsAllValues(Field)) return true;
  }
  return false;
}

void TGetRowsHandler::Run(TSubTotalRow* SubTotal) {
  if (Mode < 2) {
    Condition->CollectRows(this, SubTotal);
    return;
  }
  try {
    Condition->CollectRows(this, SubTotal);
  } catch (...) {
    SubTotal->Prune();
    throw;
  }
  SubTotal->Prune();
}

}  // namespace translator
