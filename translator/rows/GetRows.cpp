#include "translator/rows/GetRows.h"

#include "translator/conditions/Condition.h"
#include "translator/rows/RowStorage.h"
#include "translator/tables/DataTable.h"

namespace translator {

namespace {
// The condition of a walk that was given none: it accepts every row and every value.
class TEveryRowCondition : public TCondition {
 public:
  bool AcceptsRow(TAbstractRow* /*Row*/, const TDataFieldSet* /*Fields*/) override { return true; }
  bool AcceptsValue(TDataField* /*Field*/, const TValue& /*Value*/) override { return true; }
  bool AcceptsAllValues(TDataField* /*Field*/) override { return true; }
  bool GetOnlyValue(TDataField* /*Field*/, TValue& /*Value*/) override { return false; }
};
}  // namespace

TGetRowsHandler::TGetRowsHandler(TAbstractRowStorage* AStorage, TCondition* ACondition,
                                 platform::rtl::TStrings* AResults, int AMode)
    : Storage(AStorage),
      Table(AStorage->GetDataTable()),
      Condition(ACondition),
      Results(AResults),
      Mode(AMode) {
  if (!Condition) {
    FOwnCondition = std::make_unique<TEveryRowCondition>();
    Condition = FOwnCondition.get();
    OwnsCondition = true;
  }
  Sorted = Mode != 3 && IsTreeOrderSorted(*Storage);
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
