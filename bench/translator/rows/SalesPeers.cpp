/*
 * Implements the three peers the row storage is measured against. The map peer keeps rows under
 * (region, product, day) tuples and keeps per-level totals in maps; the vector peer sorts a copy
 * of the rows and fills vectors of totals in one pass; both feed a TotalsChecksum level by level
 * in key order. The SQLite peer wraps an in-memory database and prepared statements, creates the
 * sales table in one of three layouts, and routes SQLite's allocations through the heap meter,
 * which must be set up before the first database opens.
 */
#include "bench/translator/rows/SalesPeers.h"

#include <algorithm>
#include <stdexcept>

#include "bench/support/HeapMeter.h"

namespace salesbench {

// ---- The map peer ---------------------------------------------------------------------------

void MapSales::ComputeTotals() {
  // Clearing first makes the method repeatable: a second call sums from the rows again instead of
  // adding to stale totals.
  FRoot = {};
  FByRegion.clear();
  FByProduct.clear();
  // The rows come in key order: a level's total is finished when its key changes, and goes
  // to the end of its map.
  auto Row = FRows.begin();
  while (Row != FRows.end()) {
    const std::string& Region = std::get<0>(Row->first);
    Totals RegionSum;
    bool FirstProduct = true;
    while (Row != FRows.end() && std::get<0>(Row->first) == Region) {
      const int Product = std::get<1>(Row->first);
      Totals ProductSum{Row->second.Amount, Row->second.Qty};
      // ProductSum starts from the first row, so the loop begins at the next one and stops at the
      // first row of another product or region. E.g. rows (R1,1,1) 2.5, (R1,1,2) 1.0 and (R1,2,1)
      // 4.0 give product totals 3.5 and 4.0, and 7.5 for R1.
      for (++Row; Row != FRows.end() && std::get<1>(Row->first) == Product &&
                  std::get<0>(Row->first) == Region;
           ++Row) {
        ProductSum.Amount += Row->second.Amount;
        ProductSum.Qty += Row->second.Qty;
      }
      // Keys arrive in ascending order, so hinting at the end lets each insertion go in without a
      // full search.
      FByProduct.emplace_hint(FByProduct.end(), std::make_pair(Region, Product), ProductSum);
      RegionSum.Amount = FirstProduct ? ProductSum.Amount : RegionSum.Amount + ProductSum.Amount;
      RegionSum.Qty += ProductSum.Qty;
      FirstProduct = false;
    }
    FByRegion.emplace_hint(FByRegion.end(), Region, RegionSum);
  }
  bool FirstRegion = true;
  for (const auto& [Region, Sum] : FByRegion) {
    FRoot.Amount = FirstRegion ? Sum.Amount : FRoot.Amount + Sum.Amount;
    FRoot.Qty += Sum.Qty;
    FirstRegion = false;
  }
}

uint64_t MapSales::ReadTotals() const {
  TotalsChecksum Sum;
  Sum.Add(0, FRoot.Amount, FRoot.Qty);
  for (const auto& [Region, T] : FByRegion) Sum.Add(1, T.Amount, T.Qty);
  for (const auto& [Product, T] : FByProduct) Sum.Add(2, T.Amount, T.Qty);
  return Sum.Value();
}

const MapSales::Values* MapSales::Find(const Key& K) const {
  auto It = FRows.find(K);
  return It == FRows.end() ? nullptr : &It->second;
}

void MapSales::SetAmount(const Key& K, double Amount) {
  // K must be a stored key and ComputeTotals must have run, since each find is dereferenced
  // without a check.
  Values& Row = FRows.find(K)->second;
  // Only the difference moves up: e.g. an amount going from 12.5 to 20 adds 7.5 to the root, its
  // region and its (region, product) total.
  const double Delta = Amount - Row.Amount;
  Row.Amount = Amount;
  FRoot.Amount += Delta;
  const std::string& Region = std::get<0>(K);
  FByRegion.find(Region)->second.Amount += Delta;
  FByProduct.find({Region, std::get<1>(K)})->second.Amount += Delta;
}

// ---- The sorted vector peer ----------------------------------------------------------------

namespace {
bool KeyBefore(const Sale& A, const Sale& B) {
  if (const int Order = A.Region.compare(B.Region)) return Order < 0;
  if (A.Product != B.Product) return A.Product < B.Product;
  return A.Day < B.Day;
}
bool SameKey(const Sale& A, const Sale& B) {
  return A.Day == B.Day && A.Product == B.Product && A.Region == B.Region;
}
}  // namespace

void VectorSales::Build(const std::vector<Sale>& Rows) {
  FRows.assign(Rows.begin(), Rows.end());
  std::sort(FRows.begin(), FRows.end(), KeyBefore);
  // std::unique drops only adjacent duplicates, which is why the sort by the full key comes first.
  FRows.erase(std::unique(FRows.begin(), FRows.end(), SameKey), FRows.end());
}

void VectorSales::ComputeTotals() {
  FRoot = {};
  FByRegion.clear();
  FByProduct.clear();
  for (size_t i = 0; i < FRows.size();) {
    const std::string& Region = FRows[i].Region;
    // The region's index is the position it gets when pushed below, so the product totals can name
    // it before it is in FByRegion.
    const int RegionIndex = static_cast<int>(FByRegion.size());
    Totals RegionSum;
    for (; i < FRows.size() && FRows[i].Region == Region;) {
      const int Product = FRows[i].Product;
      Totals ProductSum;
      for (; i < FRows.size() && FRows[i].Product == Product && FRows[i].Region == Region; ++i) {
        ProductSum.Amount += FRows[i].Amount;
        ProductSum.Qty += FRows[i].Qty;
      }
      FByProduct.push_back({RegionIndex, Product, ProductSum});
      RegionSum.Amount += ProductSum.Amount;
      RegionSum.Qty += ProductSum.Qty;
    }
    FByRegion.push_back({Region, RegionSum});
    FRoot.Amount += RegionSum.Amount;
    FRoot.Qty += RegionSum.Qty;
  }
}

uint64_t VectorSales::ReadTotals() const {
  TotalsChecksum Sum;
  Sum.Add(0, FRoot.Amount, FRoot.Qty);
  for (const RegionTotals& T : FByRegion) Sum.Add(1, T.Sum.Amount, T.Sum.Qty);
  for (const ProductTotals& T : FByProduct) Sum.Add(2, T.Sum.Amount, T.Sum.Qty);
  return Sum.Value();
}

// ---- SQLite ---------------------------------------------------------------------------------

namespace {
// SQLite's memory goes through the heap meter, so that its peak counts as the others' does.
// The methods must be set before SQLite's first use, and the program's first database comes
// here first.
void MeterSqliteMemory() {
  // The static initializer runs the configuration once per process; later databases skip it.
  static const bool Done = [] {
    // The entries follow SQLite's order: allocate, free, reallocate, block size, round-up (13
    // becomes 16, a multiple of 8), then an init and a shutdown that do nothing, and no
    // application data.
    static sqlite3_mem_methods Methods = {
        [](int Size) { return benchsupport::MeteredMalloc(static_cast<size_t>(Size)); },
        [](void* Block) { benchsupport::MeteredFree(Block); },
        [](void* Block, int Size) {
          return benchsupport::MeteredRealloc(Block, static_cast<size_t>(Size));
        },
        [](void* Block) { return static_cast<int>(benchsupport::MeteredSize(Block)); },
        [](int Size) { return (Size + 7) & ~7; },
        [](void*) { return SQLITE_OK; },
        [](void*) {},
        nullptr};
    // SQLite refuses this configuration once it has been initialized, so a database opened before
    // this point makes it throw.
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &Methods) != SQLITE_OK)
      throw std::runtime_error("sqlite: the memory methods come too late");
    return true;
  }();
  (void)Done;
}

void Check(sqlite3* Db, int Code) {
  // SQLITE_ROW and SQLITE_DONE are normal results of sqlite3_step, so only other codes throw, with
  // the connection's last message.
  if (Code != SQLITE_OK && Code != SQLITE_ROW && Code != SQLITE_DONE)
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(Db));
}

const char* kColumns =
    "region TEXT, product INTEGER, day INTEGER, amount REAL, qty INTEGER, "
    "PRIMARY KEY (region, product, day)";

void CreateTriggerTotals(Database& Db) {
  Db.Exec("CREATE TABLE tot0 (id INTEGER PRIMARY KEY, amount REAL, qty INTEGER)");
  // tot0 holds the root in its single row, id 0, which both triggers update in place.
  Db.Exec("INSERT INTO tot0 VALUES (0, 0, 0)");
  Db.Exec("CREATE TABLE tot1 (region TEXT PRIMARY KEY, amount REAL, qty INTEGER) WITHOUT ROWID");
  Db.Exec(
      "CREATE TABLE tot2 (region TEXT, product INTEGER, amount REAL, qty INTEGER, "
      "PRIMARY KEY (region, product)) WITHOUT ROWID");
  // Each inserted sale adds to the root and upserts its region and (region, product) rows: the
  // first sale of a key creates the row with its own values, and later ones add to it.
  Db.Exec(
      "CREATE TRIGGER sales_ins AFTER INSERT ON sales BEGIN "
      "UPDATE tot0 SET amount = amount + NEW.amount, qty = qty + NEW.qty WHERE id = 0; "
      "INSERT INTO tot1 VALUES (NEW.region, NEW.amount, NEW.qty) ON CONFLICT (region) DO UPDATE "
      "SET amount = amount + excluded.amount, qty = qty + excluded.qty; "
      "INSERT INTO tot2 VALUES (NEW.region, NEW.product, NEW.amount, NEW.qty) "
      "ON CONFLICT (region, product) DO UPDATE "
      "SET amount = amount + excluded.amount, qty = qty + excluded.qty; END");
  // Fires only when amount changes and moves each level by NEW minus OLD, as MapSales::SetAmount
  // does.
  Db.Exec(
      "CREATE TRIGGER sales_upd AFTER UPDATE OF amount ON sales BEGIN "
      "UPDATE tot0 SET amount = amount + NEW.amount - OLD.amount WHERE id = 0; "
      "UPDATE tot1 SET amount = amount + NEW.amount - OLD.amount WHERE region = NEW.region; "
      "UPDATE tot2 SET amount = amount + NEW.amount - OLD.amount "
      "WHERE region = NEW.region AND product = NEW.product; END");
}

// Adds every row of a query of (amount, qty) to Level.
void AddLevel(Database& Db, const char* Sql, int Level, TotalsChecksum& Sum) {
  Statement S(Db.Handle(), Sql);
  while (S.Step()) Sum.Add(Level, sqlite3_column_double(S, 0), sqlite3_column_int64(S, 1));
}
}  // namespace

Statement::Statement(sqlite3* Db, const std::string& Sql) {
  Check(Db, sqlite3_prepare_v2(Db, Sql.c_str(), -1, &FStatement, nullptr));
}

Statement::~Statement() { sqlite3_finalize(FStatement); }

void Statement::BindKey(int First, const Sale& S) {
  // SQLITE_STATIC binds the region without copying it, so S must stay alive until the statement is
  // stepped and reset.
  sqlite3_bind_text(FStatement, First, S.Region.data(), static_cast<int>(S.Region.size()),
                    SQLITE_STATIC);
  sqlite3_bind_int(FStatement, First + 1, S.Product);
  sqlite3_bind_int(FStatement, First + 2, S.Day);
}

bool Statement::Step() {
  const int Code = sqlite3_step(FStatement);
  Check(sqlite3_db_handle(FStatement), Code);
  return Code == SQLITE_ROW;
}

void Statement::Reset() { sqlite3_reset(FStatement); }

Database::Database() {
  // The memory methods go in before sqlite3_open, the first call that would initialize SQLite.
  MeterSqliteMemory();
  if (sqlite3_open(":memory:", &FDb) != SQLITE_OK) throw std::runtime_error("sqlite: no database");
}

Database::~Database() { sqlite3_close(FDb); }

void Database::Exec(const std::string& Sql) {
  char* Error = nullptr;
  if (sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
    // Error may stay null, so the message falls back to a question mark; the text SQLite allocated
    // is freed before throwing.
    const std::string Message = std::string("sqlite: ") + (Error ? Error : "?");
    sqlite3_free(Error);
    throw std::runtime_error(Message);
  }
}

void CreateSales(Database& Db, Layout Kind, const std::string& Check) {
  std::string Sql = std::string("CREATE TABLE sales (") + kColumns;
  if (!Check.empty()) Sql += ", CHECK (" + Check + ")";
  Sql += ")";
  if (Kind != Layout::Rowid) Sql += " WITHOUT ROWID";
  Db.Exec(Sql);
  if (Kind == Layout::Triggers) CreateTriggerTotals(Db);
}

void InsertAll(Database& Db, const std::vector<Sale>& Rows, const std::string& Verb,
               benchsupport::Checksum* Taken) {
  Db.Exec("BEGIN");
  {
    // The statement lives in its own block so it is finalized before COMMIT.
    Statement Insert(Db.Handle(), Verb + " INTO sales VALUES (?, ?, ?, ?, ?)");
    for (const Sale& Row : Rows) {
      Insert.BindKey(1, Row);
      sqlite3_bind_double(Insert, 4, Row.Amount);
      sqlite3_bind_int(Insert, 5, Row.Qty);
      Insert.Step();
      Insert.Reset();
      // sqlite3_changes is 0 after a row that INSERT OR IGNORE skipped, so Taken collects only the
      // rows the table took.
      if (Taken && sqlite3_changes(Db.Handle()) > 0) Taken->Element(RowChecksum(Row));
    }
  }
  Db.Exec("COMMIT");
}

uint64_t ReadTotals(Database& Db, Layout Kind) {
  TotalsChecksum Sum;
  if (Kind == Layout::Triggers) {
    AddLevel(Db, "SELECT amount, qty FROM tot0", 0, Sum);
    // ORDER BY keeps each level in key order, as the map and vector peers read theirs.
    AddLevel(Db, "SELECT amount, qty FROM tot1 ORDER BY region", 1, Sum);
    AddLevel(Db, "SELECT amount, qty FROM tot2 ORDER BY region, product", 2, Sum);
  } else {
    // Without triggers, each level is summed from the rows by GROUP BY at read time.
    AddLevel(Db, "SELECT SUM(amount), SUM(qty) FROM sales", 0, Sum);
    AddLevel(Db, "SELECT SUM(amount), SUM(qty) FROM sales GROUP BY region ORDER BY region", 1, Sum);
    AddLevel(Db,
             "SELECT SUM(amount), SUM(qty) FROM sales GROUP BY region, product "
             "ORDER BY region, product",
             2, Sum);
  }
  return Sum.Value();
}

uint64_t SelectedRows(Database& Db, const std::string& Where) {
  // Rows go in as set elements, so the result is the same whatever order SQLite returns them in.
  benchsupport::Checksum Rows;
  Statement S(Db.Handle(), "SELECT region, product, day, amount, qty FROM sales WHERE " + Where);
  while (S.Step())
    Rows.Element(
        RowChecksum(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(S, 0)),
                                     static_cast<size_t>(sqlite3_column_bytes(S, 0))),
                    sqlite3_column_int64(S, 1), sqlite3_column_int64(S, 2),
                    sqlite3_column_double(S, 3), sqlite3_column_int64(S, 4)));
  return Rows.Value();
}

}  // namespace salesbench
