// A concrete storage over the abstract base for tests and benchmarks: puts rows straight into
// its tree the way the framework's storages do (report, state, stamp), and can be given key
// criteria to exercise the rows' checks against them.
#pragma once

#include "translator/conditions/Condition.h"
#include "translator/rows/RowStorage.h"
#include "translator/tables/DataErrors.h"

namespace translator::testing {

class TTestStorage : public TAbstractRowStorage {
 public:
  using TAbstractRowStorage::TAbstractRowStorage;

  bool GetDeferSubTotals() const override { return false; }
  void SetDeferSubTotals(bool) override {}
  bool IsModifiable() const override { return true; }
  TDataRow* GetFirstDataRow() override { return static_cast<TDataRow*>(First()); }
  TCondition* GetKeyCriteria() const override { return KeyCriteria; }

  TPutResult PutRow(TDataRow* Row, TPutAction PutAction) override {
    if (PutAction != paReinsert && Row->State() != rsExternControlled)
      HandleDataError(2, "Internal",
                      "Trying to add a row to RowStorage that is already in the Storage!");
    const TPutResult Result = GetRoot()->InsertOrUpdateRow(Row, PutAction);
    if (Result == prOk || Result == prKeyOverwrited || Result == prRowsAdded) {
      RowChanged(rcInsert, Row, -1);
      if (PutAction != paReinsert) Row->SetState(rsInserted);
    }
    StampChange();
    return Result;
  }

  // Not owned.
  TCondition* KeyCriteria = nullptr;
};

}  // namespace translator::testing
