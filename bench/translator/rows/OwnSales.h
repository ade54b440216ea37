// Our side of the storage benchmarks: the sales table (three key fields, two aggregable
// fields) and a row storage on it, used through the framework's public operations only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/translator/rows/SalesData.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/tables/DataTable.h"

namespace salesbench {

// The table and its fields; storages and rows of it live shorter than it.
struct SalesTable {
  enum Index { kRegion, kProduct, kDay, kAmount, kQty };
  SalesTable();
  ~SalesTable();
  SalesTable(const SalesTable&) = delete;
  SalesTable& operator=(const SalesTable&) = delete;

  // A row of the table with the sale's values, outside every storage (the caller's).
  std::unique_ptr<translator::TDataRow> MakeRow(const Sale& S) const;

  std::unique_ptr<translator::TKeyField> Region, Product, Day;
  std::unique_ptr<translator::TDataField> Amount, Qty;
  std::unique_ptr<translator::TDataTable> Table;
};

// A row's amount and its checksum as an element of a set, read through the row's values.
double AmountOf(translator::TAbstractRow* Row);
benchsupport::Checksum RowChecksum(translator::TAbstractRow* Row);
// The key of a sale as the texts LocateRow takes.
std::vector<std::string> KeyTexts(const Sale& S);

// The framework's storage (a TRowStorage, as its users make) of the sales table.
class OwnSales {
 public:
  explicit OwnSales(SalesTable& Table);
  ~OwnSales();
  OwnSales(const OwnSales&) = delete;
  OwnSales& operator=(const OwnSales&) = delete;

  translator::TRowStorage& Storage() { return *FStorage; }
  // Puts a new row with the sale's values; false when the storage refused it.
  bool Put(const Sale& S);
  // Reads both aggregates of every sub-total row, level by level (the first read after a
  // change computes them).
  uint64_t ReadTotals();
  double RootAmount();

 private:
  SalesTable& FTable;
  std::unique_ptr<translator::TRowStorage> FStorage;
};

}  // namespace salesbench
