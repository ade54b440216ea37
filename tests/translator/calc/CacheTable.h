// A table that holds its own cache storage, the kind of table an application supplies as the
// auxiliary table its fields draw their values from.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/DataRow.h"
#include "translator/tables/DataTable.h"

namespace translator::testing {

class TCacheTable : public TDataTable {
 public:
  using TDataTable::TDataTable;

  TAbstractRowStorage* GetCacheStorage() override { return Cache(); }

  // Made on first use, once the structure is complete: a storage locks its table.
  TRowStorage* Cache() {
    if (!FCache) FCache = std::make_unique<TRowStorage>(this);
    return FCache.get();
  }

  // Puts a row holding Values for the keys and fields, in table order; answers it (nil when
  // the storage refused it).
  TDataRow* AddRow(const std::vector<TValue>& Values) {
    auto Row = std::make_unique<TDataRow>(this);
    for (size_t i = 0; i < Values.size(); ++i)
      Row->SetFieldValue(GetField(static_cast<int>(i)), Values[i]);
    const TPutResult Result = Cache()->PutRow(Row.get(), paInsert);
    EXPECT_FALSE(FailedPutResults.Contains(Result));
    return FailedPutResults.Contains(Result) ? nullptr : Row.release();
  }

 private:
  std::unique_ptr<TRowStorage> FCache;
};

}  // namespace translator::testing
