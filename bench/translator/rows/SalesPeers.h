// The peers of the row storage: a hand-written std::map of key tuples with a map of totals per
// level, a sorted std::vector of the rows with vectors of totals, and SQLite in memory.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/translator/rows/SalesData.h"

namespace salesbench {

// ---- The map peer ---------------------------------------------------------------------------

class MapSales {
 public:
  using Key = std::tuple<std::string, int, int>;
  struct Values {
    double Amount;
    int Qty;
  };
  struct Totals {
    double Amount = 0;
    long long Qty = 0;
  };

  static Key KeyOf(const Sale& S) { return {S.Region, S.Product, S.Day}; }
  void Put(const Sale& S) { FRows.emplace(KeyOf(S), Values{S.Amount, S.Qty}); }
  // Sums every level from the rows, as a first read after a build does: the products' totals
  // over their days in key order, the regions' over their products, the root over the
  // regions.
  void ComputeTotals();
  // Every total, level by level in key order.
  uint64_t ReadTotals() const;
  const Values* Find(const Key& K) const;
  // One row's new amount; the totals above it move by the difference.
  void SetAmount(const Key& K, double Amount);
  double RootAmount() const { return FRoot.Amount; }

 private:
  std::map<Key, Values> FRows;
  Totals FRoot;
  std::map<std::string, Totals> FByRegion;
  std::map<std::pair<std::string, int>, Totals> FByProduct;
};

// ---- The sorted vector peer ----------------------------------------------------------------

// What one builds from a batch of rows that is read, not changed: the rows appended and sorted
// once by key, each level's totals in a vector beside them, in key order.
class VectorSales {
 public:
  using Totals = MapSales::Totals;

  // The rows sorted by key; of rows with equal keys one stays (the sales' keys are distinct).
  void Build(const std::vector<Sale>& Rows);
  // Sums every level in one pass over the sorted rows, as the map does over its rows.
  void ComputeTotals();
  // Every total, level by level in key order.
  uint64_t ReadTotals() const;

 private:
  std::vector<Sale> FRows;
  Totals FRoot;
  struct RegionTotals {
    std::string Region;
    Totals Sum;
  };
  struct ProductTotals {
    int Region;  // its index in FByRegion
    int Product;
    Totals Sum;
  };
  std::vector<RegionTotals> FByRegion;
  std::vector<ProductTotals> FByProduct;
};

// ---- SQLite ---------------------------------------------------------------------------------

// How the sales table is declared.
enum class Layout {
  Rowid,         // a rowid table with the primary key (region, product, day)
  WithoutRowid,  // the same WITHOUT ROWID
  Triggers       // WITHOUT ROWID, with a table of totals per level kept by triggers
};

// A statement prepared once and reset after every use.
class Statement {
 public:
  Statement(sqlite3* Db, const std::string& Sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* operator->() const { return FStatement; }
  operator sqlite3_stmt*() const { return FStatement; }
  // Binds the key of S from parameter First on: region, product, day.
  void BindKey(int First, const Sale& S);
  bool Step();  // true while it yields a row
  void Reset();

 private:
  sqlite3_stmt* FStatement = nullptr;
};

class Database {
 public:
  // An empty :memory: database. Its memory counts in the heap meter (bench/support), as the
  // other sides' does.
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  sqlite3* Handle() const { return FDb; }
  void Exec(const std::string& Sql);

 private:
  sqlite3* FDb = nullptr;
};

// "CREATE TABLE sales ..." in a layout; Check, when not empty, is a CHECK constraint's text.
void CreateSales(Database& Db, Layout Kind, const std::string& Check = "");
// Inserts the rows in one transaction; Verb may carry a conflict clause ("INSERT OR IGNORE").
// Taken, when given, gets every row the table took as an element.
void InsertAll(Database& Db, const std::vector<Sale>& Rows, const std::string& Verb = "INSERT",
               benchsupport::Checksum* Taken = nullptr);
// Every total: the trigger-kept tables of Layout::Triggers, GROUP BY queries otherwise.
uint64_t ReadTotals(Database& Db, Layout Kind);
// The checksum of the rows a SELECT of region, product, day, amount, qty yields, as a set.
uint64_t SelectedRows(Database& Db, const std::string& Where);

}  // namespace salesbench
