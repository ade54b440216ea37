/*
 * Builds a sales table with three key fields (region, product, day) and two aggregable data fields
 * (amount, quantity), turns each Sale into a row, and puts the rows into a TRowStorage. Totals are
 * read back by walking the storage's subtotal-row tree from its root. OwnSales keeps a reference
 * to a SalesTable and builds its storage over that table, so the SalesTable must be constructed
 * first and must outlive it. Put hands a row to the storage only when the put succeeds; ReadTotals
 * folds every level's amount and quantity into one checksum.
 */
#include "bench/translator/rows/OwnSales.h"

#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataErrors.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace salesbench {

using namespace translator;

SalesTable::SalesTable() {
  Region = std::make_unique<TKeyField>("BenchRegion", GetStringType(10, true));
  Product = std::make_unique<TKeyField>("BenchProduct", IntegerType);
  Day = std::make_unique<TKeyField>("BenchDay", IntegerType);
  Amount = std::make_unique<TDataField>("BenchAmount", DoubleType);
  // Both data fields are marked aggregable. They are the two values AddTotals reads at every
  // subtotal level.
  Amount->IsAggregable = true;
  Qty = std::make_unique<TDataField>("BenchQty", IntegerType);
  Qty->IsAggregable = true;
  // The key fields and the data fields are passed as separate lists.
  Table = TDataTable::CreateTable("BenchSales", nullptr, {Region.get(), Product.get(), Day.get()},
                                  {Amount.get(), Qty.get()});
}

SalesTable::~SalesTable() = default;

// The caller receives ownership of the new row; Put passes it to the storage.
std::unique_ptr<TDataRow> SalesTable::MakeRow(const Sale& S) const {
  auto Row = std::make_unique<TDataRow>(Table.get());
  Row->SetIndexValue(kRegion, StringValue(S.Region));
  Row->SetIndexValue(kProduct, IntegerValue(S.Product));
  Row->SetIndexValue(kDay, IntegerValue(S.Day));
  Row->SetIndexValue(kAmount, DoubleValue(S.Amount));
  Row->SetIndexValue(kQty, IntegerValue(S.Qty));
  return Row;
}

double AmountOf(TAbstractRow* Row) {
  return ValueAsDouble(Row->GetIndexValue(SalesTable::kAmount));
}

benchsupport::Checksum RowChecksum(TAbstractRow* Row) {
  return salesbench::RowChecksum(ValueAsString(Row->GetIndexValue(SalesTable::kRegion)),
                                 ValueAsInteger(Row->GetIndexValue(SalesTable::kProduct)),
                                 ValueAsInteger(Row->GetIndexValue(SalesTable::kDay)),
                                 AmountOf(Row),
                                 ValueAsInteger(Row->GetIndexValue(SalesTable::kQty)));
}

// The three key values as text, in the order the key fields were given to CreateTable.
std::vector<std::string> KeyTexts(const Sale& S) {
  return {S.Region, std::to_string(S.Product), std::to_string(S.Day)};
}

OwnSales::OwnSales(SalesTable& Table)
    : FTable(Table), FStorage(std::make_unique<TRowStorage>(Table.Table.get())) {}

OwnSales::~OwnSales() = default;

bool OwnSales::Put(const Sale& S) {
  auto Row = FTable.MakeRow(S);
  // On a failed put the row stays owned here and is freed when Row goes out of scope.
  if (FailedPutResults.Contains(FStorage->PutRow(Row.get(), paInsert))) return false;
  Row.release();  // the storage's now
  return true;
}

namespace {
// Depth-first from level 0 at the root. Recursion stops at rows that report the lowest level, and
// null children are skipped.
void AddTotals(TSubTotalRow* Row, int Level, TotalsChecksum& Sum) {
  Sum.Add(Level, AmountOf(Row), ValueAsInteger(Row->GetIndexValue(SalesTable::kQty)));
  if (Row->IsLowestLevel()) return;
  for (int i = 0; i < Row->GetChildCount(); ++i)
    if (auto* Child = static_cast<TSubTotalRow*>(Row->GetChild(i)))
      AddTotals(Child, Level + 1, Sum);
}
}  // namespace

uint64_t OwnSales::ReadTotals() {
  TotalsChecksum Sum;
  AddTotals(FStorage->GetRoot(), 0, Sum);
  return Sum.Value();
}

// The root's amount is the grand total over all rows put so far.
double OwnSales::RootAmount() { return AmountOf(FStorage->GetRoot()); }

}  // namespace salesbench
