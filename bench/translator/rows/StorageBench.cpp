// The row storage against two peers doing the same work on the same data in one run: SQLite
// in memory (a composite primary key, the same WITHOUT ROWID, and per-level totals kept by
// triggers) and a hand-written std::map of key tuples with per-level totals. Each benchmark
// runs once and reports its phases' ratios (ours / peer) as counters; below 1 is faster.
// Also the single-key million puts (their time per row as the count doubles), the sort of a
// million rows beside std::sort, the criteria-filtered storage and criteria walks beside
// SQLite's WHERE, and collapsing and expanding sub-totals of a presentation list beside a
// hand-written flat outline (at two sizes, to show how each operation's time scales).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench/support/ThreadClock.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Random.h"
#include "tests/translator/rows/TestStorage.h"
#include "translator/conditions/Condition.h"
#include "translator/conditions/Criteria.h"
#include "translator/conditions/CriteriaField.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/RowStorage.h"
#include "translator/tables/DataTable.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace {
using namespace translator;
using platform::rtl::TStringList;

constexpr int kRegions = 20, kProducts = 1000, kDays = 60;
constexpr int kRows = 1000000;
constexpr int kWrites = 10000, kLocates = 100000;
constexpr double kFirstDay = 45000;

using benchsupport::Seconds;

size_t HeapInUse() { return mallinfo2().uordblks; }

struct Sale {
  std::string Region;
  int Product;
  double Day;
  double Amount;
  int Qty;
};

std::string RegionName(int R) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "Region-%02d", R);
  return Text;
}

// A million distinct keys of the 1.2 million, in shuffled order.
const std::vector<Sale>& Sales() {
  static const std::vector<Sale> Data = [] {
    std::vector<Sale> All;
    All.reserve(static_cast<size_t>(kRegions) * kProducts * kDays);
    std::mt19937 Random(42);
    for (int r = 0; r < kRegions; ++r)
      for (int p = 0; p < kProducts; ++p)
        for (int d = 0; d < kDays; ++d)
          All.push_back({RegionName(r), p, kFirstDay + d, double(Random() % 10000) / 100,
                         int(Random() % 50)});
    std::shuffle(All.begin(), All.end(), Random);
    All.resize(kRows);
    return All;
  }();
  return Data;
}

// ---- SQLite -------------------------------------------------------------------------------

class Database {
 public:
  Database() { sqlite3_open(":memory:", &FDb); }
  ~Database() { sqlite3_close(FDb); }
  void Exec(const char* Sql) {
    char* Error = nullptr;
    if (sqlite3_exec(FDb, Sql, nullptr, nullptr, &Error) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", Error);
      sqlite3_free(Error);
    }
  }
  sqlite3_stmt* Prepare(const char* Sql) {
    sqlite3_stmt* Statement = nullptr;
    sqlite3_prepare_v2(FDb, Sql, -1, &Statement, nullptr);
    return Statement;
  }
  // Steps through every row of a query and sums its numeric columns (reads them all).
  double ReadAll(const char* Sql) {
    sqlite3_stmt* S = Prepare(Sql);
    double Sum = 0;
    while (sqlite3_step(S) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(S); ++c) Sum += sqlite3_column_double(S, c);
    sqlite3_finalize(S);
    return Sum;
  }

 private:
  sqlite3* FDb = nullptr;
};

void BindKey(sqlite3_stmt* S, int First, const Sale& Row) {
  sqlite3_bind_text(S, First, Row.Region.c_str(), static_cast<int>(Row.Region.size()),
                    SQLITE_STATIC);
  sqlite3_bind_int(S, First + 1, Row.Product);
  sqlite3_bind_double(S, First + 2, Row.Day);
}

// Inserts the rows in one transaction; Insert may carry a conflict clause ("INSERT OR IGNORE").
void InsertAll(Database& Db, const std::vector<Sale>& Rows = Sales(),
               const std::string& Insert = "INSERT") {
  Db.Exec("BEGIN");
  sqlite3_stmt* S = Db.Prepare((Insert + " INTO sales VALUES (?, ?, ?, ?, ?)").c_str());
  for (const Sale& Row : Rows) {
    BindKey(S, 1, Row);
    sqlite3_bind_double(S, 4, Row.Amount);
    sqlite3_bind_int(S, 5, Row.Qty);
    sqlite3_step(S);
    sqlite3_reset(S);
  }
  sqlite3_finalize(S);
  Db.Exec("COMMIT");
}

const char* kSalesTable =
    "CREATE TABLE sales (region TEXT, product INTEGER, day REAL, amount REAL, qty INTEGER, "
    "PRIMARY KEY (region, product, day))";

void CreateTriggerTotals(Database& Db) {
  Db.Exec("CREATE TABLE tot0 (id INTEGER PRIMARY KEY, amount REAL, qty INTEGER)");
  Db.Exec("INSERT INTO tot0 VALUES (0, 0, 0)");
  Db.Exec("CREATE TABLE tot1 (region TEXT PRIMARY KEY, amount REAL, qty INTEGER) WITHOUT ROWID");
  Db.Exec(
      "CREATE TABLE tot2 (region TEXT, product INTEGER, amount REAL, qty INTEGER, "
      "PRIMARY KEY (region, product)) WITHOUT ROWID");
  Db.Exec(
      "CREATE TRIGGER sales_ins AFTER INSERT ON sales BEGIN "
      "UPDATE tot0 SET amount = amount + NEW.amount, qty = qty + NEW.qty WHERE id = 0; "
      "INSERT INTO tot1 VALUES (NEW.region, NEW.amount, NEW.qty) ON CONFLICT (region) DO UPDATE "
      "SET amount = amount + excluded.amount, qty = qty + excluded.qty; "
      "INSERT INTO tot2 VALUES (NEW.region, NEW.product, NEW.amount, NEW.qty) "
      "ON CONFLICT (region, product) DO UPDATE "
      "SET amount = amount + excluded.amount, qty = qty + excluded.qty; END");
  Db.Exec(
      "CREATE TRIGGER sales_upd AFTER UPDATE OF amount ON sales BEGIN "
      "UPDATE tot0 SET amount = amount + NEW.amount - OLD.amount WHERE id = 0; "
      "UPDATE tot1 SET amount = amount + NEW.amount - OLD.amount WHERE region = NEW.region; "
      "UPDATE tot2 SET amount = amount + NEW.amount - OLD.amount "
      "WHERE region = NEW.region AND product = NEW.product; END");
}

double ReadGroupTotals(Database& Db) {
  return Db.ReadAll("SELECT SUM(amount), SUM(qty) FROM sales") +
         Db.ReadAll("SELECT SUM(amount), SUM(qty) FROM sales GROUP BY region") +
         Db.ReadAll("SELECT SUM(amount), SUM(qty) FROM sales GROUP BY region, product");
}

double ReadTriggerTotals(Database& Db) {
  return Db.ReadAll("SELECT amount, qty FROM tot0") + Db.ReadAll("SELECT amount, qty FROM tot1") +
         Db.ReadAll("SELECT amount, qty FROM tot2");
}

// ---- The hand-written peer: a map of key tuples and a map of totals per level. ------------

struct Totals {
  double Amount = 0;
  long Qty = 0;
};
struct MapPeer {
  using Key = std::tuple<std::string, int, double>;
  std::map<Key, Totals> Rows;
  Totals Root;
  std::map<std::string, Totals> ByRegion;
  std::map<std::pair<std::string, int>, Totals> ByProduct;

  void Put(const Sale& S) {
    Rows.emplace(Key{S.Region, S.Product, S.Day}, Totals{S.Amount, S.Qty});
    for (Totals* T : {&Root, &ByRegion[S.Region], &ByProduct[{S.Region, S.Product}]}) {
      T->Amount += S.Amount;
      T->Qty += S.Qty;
    }
  }
  void SetAmount(const Sale& S, double Amount) {
    Totals& Row = Rows.find(Key{S.Region, S.Product, S.Day})->second;
    const double Delta = Amount - Row.Amount;
    Row.Amount = Amount;
    Root.Amount += Delta;
    ByRegion[S.Region].Amount += Delta;
    ByProduct[{S.Region, S.Product}].Amount += Delta;
  }
  double ReadTotals() const {
    double Sum = Root.Amount + double(Root.Qty);
    for (const auto& [K, T] : ByRegion) Sum += T.Amount + double(T.Qty);
    for (const auto& [K, T] : ByProduct) Sum += T.Amount + double(T.Qty);
    return Sum;
  }
};

// ---- Ours ---------------------------------------------------------------------------------

// A row of the storage's table with the sale's values, outside every storage.
std::unique_ptr<TDataRow> MakeSaleRow(TDataTable* Table, const Sale& S) {
  auto Row = std::make_unique<TDataRow>(Table);
  Row->SetIndexValue(0, StringValue(S.Region));
  Row->SetIndexValue(1, IntegerValue(S.Product));
  Row->SetIndexValue(2, DateValue(S.Day));
  Row->SetIndexValue(3, DoubleValue(S.Amount));
  Row->SetIndexValue(4, IntegerValue(S.Qty));
  return Row;
}

struct Ours {
  Ours() {
    Region = std::make_unique<TKeyField>("BenchRegion", GetStringType(10, true));
    Product = std::make_unique<TKeyField>("BenchProduct", IntegerType);
    Day = std::make_unique<TKeyField>("BenchDay", DateType);
    Amount = std::make_unique<TDataField>("BenchAmount", DoubleType);
    Amount->IsAggregable = true;
    Qty = std::make_unique<TDataField>("BenchQty", IntegerType);
    Qty->IsAggregable = true;
    Table = TDataTable::CreateTable("BenchSales", nullptr, {Region.get(), Product.get(), Day.get()},
                                    {Amount.get(), Qty.get()});
    Storage = std::make_unique<testing::TTestStorage>(Table.get());
  }
  ~Ours() {
    Storage.reset();
    Table.reset();
  }
  void Put(const Sale& S) {
    auto Row = MakeSaleRow(Table.get(), S);
    if (Storage->PutRow(Row.get(), paInsert) == prOk) Row.release();
  }
  // Reads both aggregates of every sub-total row (the first read computes them).
  double ReadTotals() {
    double Sum = 0;
    std::function<void(TSubTotalRow*)> Walk = [&](TSubTotalRow* Row) {
      Sum += ValueAsDouble(Row->GetIndexValue(3)) + ValueAsDouble(Row->GetIndexValue(4));
      if (Row->IsLowestLevel()) return;
      for (int i = 0; i < Row->GetChildCount(); ++i)
        Walk(static_cast<TSubTotalRow*>(Row->GetChild(i)));
    };
    Walk(Storage->GetRoot());
    return Sum;
  }
  std::vector<std::string> KeyTexts(const Sale& S) const {
    return {S.Region, std::to_string(S.Product), ValueAsString(DateValue(S.Day))};
  }

  std::unique_ptr<TKeyField> Region, Product, Day;
  std::unique_ptr<TDataField> Amount, Qty;
  std::unique_ptr<TDataTable> Table;
  std::unique_ptr<testing::TTestStorage> Storage;
};

// Accepts regions within [From, To]; tests values, so the walk skips other regions whole.
class RegionRange : public TCondition {
 public:
  RegionRange(TDataField* AField, std::string AFrom, std::string ATo)
      : Field(AField), From(std::move(AFrom)), To(std::move(ATo)) {}
  bool CanTestValues() const override { return true; }
  bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet*) override {
    return AcceptsValue(Field, Row->GetFieldValue(Field));
  }
  bool AcceptsValue(TDataField* F, const TValue& V) override {
    if (F != Field) return true;
    const std::string S = ValueAsString(V);
    return S >= From && S <= To;
  }
  bool AcceptsAllValues(TDataField* F) override { return F != Field; }
  bool GetOnlyValue(TDataField*, TValue&) override { return false; }
  TDataField* Field;
  std::string From, To;
};

void StoragePhases(benchmark::State& State) {
  for (auto _ : State) {
    const std::vector<Sale>& Data = Sales();
    std::mt19937 Random(7);
    std::vector<size_t> WriteRows(kWrites), LocateRows(kLocates);
    for (size_t& i : WriteRows) i = Random() % Data.size();
    for (size_t& i : LocateRows) i = Random() % Data.size();

    // Putting every row, then the first read of every level's totals.
    const size_t HeapBefore = HeapInUse();
    Ours Own;
    double Sink = 0;
    const double OwnPut = Seconds([&] {
      for (const Sale& S : Data) Own.Put(S);
    });
    const size_t OwnBytes = HeapInUse() - HeapBefore;
    const double OwnTotals = Seconds([&] { Sink += Own.ReadTotals(); });

    const size_t MapBefore = HeapInUse();
    MapPeer Map;
    const double MapPut = Seconds([&] {
      for (const Sale& S : Data) Map.Put(S);
    });
    const size_t MapBytes = HeapInUse() - MapBefore;
    const double MapTotals = Seconds([&] { Sink += Map.ReadTotals(); });

    Database Pk, NoRowid, Triggers;
    Pk.Exec(kSalesTable);
    NoRowid.Exec((std::string(kSalesTable) + " WITHOUT ROWID").c_str());
    Triggers.Exec((std::string(kSalesTable) + " WITHOUT ROWID").c_str());
    CreateTriggerTotals(Triggers);
    const double PkAll = Seconds([&] {
      InsertAll(Pk);
      Sink += ReadGroupTotals(Pk);
    });
    const double NoRowidAll = Seconds([&] {
      InsertAll(NoRowid);
      Sink += ReadGroupTotals(NoRowid);
    });
    const double TriggersAll = Seconds([&] {
      InsertAll(Triggers);
      Sink += ReadTriggerTotals(Triggers);
    });
    const double FastestSqlite = std::min({PkAll, NoRowidAll, TriggersAll});

    // Amount writes, each followed by a read of the root total.
    const double OwnWrites = Seconds([&] {
      for (size_t i : WriteRows) {
        TAbstractRow* Row = Own.Storage->LocateRow(Own.KeyTexts(Data[i]));
        Row->SetIndexValue(3, DoubleValue(double(i % 997)));
        Sink += ValueAsDouble(Own.Storage->GetRoot()->GetIndexValue(3));
      }
    });
    const double MapWrites = Seconds([&] {
      for (size_t i : WriteRows) {
        Map.SetAmount(Data[i], double(i % 997));
        Sink += Map.Root.Amount;
      }
    });
    sqlite3_stmt* Update = Triggers.Prepare(
        "UPDATE sales SET amount = ? WHERE region = ? AND product = ? AND day = ?");
    sqlite3_stmt* RootRead = Triggers.Prepare("SELECT amount FROM tot0 WHERE id = 0");
    const double TriggerWrites = Seconds([&] {
      for (size_t i : WriteRows) {
        sqlite3_bind_double(Update, 1, double(i % 997));
        BindKey(Update, 2, Data[i]);
        sqlite3_step(Update);
        sqlite3_reset(Update);
        sqlite3_step(RootRead);
        Sink += sqlite3_column_double(RootRead, 0);
        sqlite3_reset(RootRead);
      }
    });
    sqlite3_finalize(Update);
    sqlite3_finalize(RootRead);

    // Look-ups by the full key.
    std::vector<std::vector<std::string>> Texts;
    Texts.reserve(LocateRows.size());
    for (size_t i : LocateRows) Texts.push_back(Own.KeyTexts(Data[i]));
    const double OwnLocate = Seconds([&] {
      for (const auto& Keys : Texts) Sink += Own.Storage->LocateRow(Keys) != nullptr;
    });
    auto SqliteLocate = [&](Database& Db) {
      sqlite3_stmt* S =
          Db.Prepare("SELECT amount FROM sales WHERE region = ? AND product = ? AND day = ?");
      const double Time = Seconds([&] {
        for (size_t i : LocateRows) {
          BindKey(S, 1, Data[i]);
          if (sqlite3_step(S) == SQLITE_ROW) Sink += sqlite3_column_double(S, 0);
          sqlite3_reset(S);
        }
      });
      sqlite3_finalize(S);
      return Time;
    };
    const double PkLocate = std::min(SqliteLocate(Pk), SqliteLocate(NoRowid));
    const double MapLocate = Seconds([&] {
      for (size_t i : LocateRows)
        Sink += Map.Rows.count({Data[i].Region, Data[i].Product, Data[i].Day});
    });

    // A walk over a key range: five regions of twenty.
    const std::string From = RegionName(5), To = RegionName(9);
    RegionRange Range(Own.Region.get(), From, To);
    size_t OwnCount = 0;
    const double OwnWalk = Seconds([&] {
      TStringList Results;
      Own.Storage->GetRows(&Results, &Range, 0);
      OwnCount = static_cast<size_t>(Results.Count());
    });
    const double SqliteWalk = Seconds([&] {
      sqlite3_stmt* S = Pk.Prepare("SELECT amount FROM sales WHERE region BETWEEN ? AND ?");
      sqlite3_bind_text(S, 1, From.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(S, 2, To.c_str(), -1, SQLITE_STATIC);
      while (sqlite3_step(S) == SQLITE_ROW) Sink += sqlite3_column_double(S, 0);
      sqlite3_finalize(S);
    });
    const double MapWalk = Seconds([&] {
      auto End = Map.Rows.upper_bound({To, kProducts, 1e9});
      for (auto It = Map.Rows.lower_bound({From, -1, 0}); It != End; ++It)
        Sink += It->second.Amount;
    });
    benchmark::DoNotOptimize(Sink);

    State.counters["put+totals/fastest_sqlite"] = (OwnPut + OwnTotals) / FastestSqlite;
    State.counters["put+totals/map"] = (OwnPut + OwnTotals) / (MapPut + MapTotals);
    State.counters["first_totals/map"] = OwnTotals / MapTotals;
    State.counters["writes+root/sqlite_triggers"] = OwnWrites / TriggerWrites;
    State.counters["writes+root/map"] = OwnWrites / MapWrites;
    State.counters["locate/sqlite_pk"] = OwnLocate / PkLocate;
    State.counters["locate/map"] = OwnLocate / MapLocate;
    State.counters["range_walk/sqlite"] = OwnWalk / SqliteWalk;
    State.counters["range_walk/map"] = OwnWalk / MapWalk;
    State.counters["bytes_per_row/map"] = double(OwnBytes) / double(MapBytes);
    State.counters["bytes_per_row"] = double(OwnBytes) / kRows;
    State.counters["walk_rows"] = double(OwnCount);
  }
}
BENCHMARK(StoragePhases)->Iterations(1)->Unit(benchmark::kSecond);

// Shuffled puts into a single-key storage against std::map: the ratio must stay flat as the
// count doubles (both n log n).
void SingleKeyPuts(benchmark::State& State) {
  const int N = static_cast<int>(State.range(0));
  std::vector<int> Keys(static_cast<size_t>(N));
  for (int i = 0; i < N; ++i) Keys[static_cast<size_t>(i)] = i;
  std::shuffle(Keys.begin(), Keys.end(), std::mt19937(3));
  for (auto _ : State) {
    TKeyField Key("BenchSingleKey", IntegerType);
    TDataField Value("BenchSingleValue", DoubleType);
    auto Table = TDataTable::CreateTable("BenchSingle", nullptr, {&Key}, {&Value});
    double OwnTime, MapTime;
    {
      testing::TTestStorage Storage(Table.get());
      OwnTime = Seconds([&] {
        for (int K : Keys) {
          auto Row = std::make_unique<TDataRow>(Table.get());
          Row->SetIndexValue(0, IntegerValue(K));
          if (Storage.PutRow(Row.get(), paInsert) == prOk) Row.release();
        }
      });
    }
    std::map<int, double> Map;
    MapTime = Seconds([&] {
      for (int K : Keys) Map.emplace(K, 0.0);
    });
    State.counters["ns_per_put"] = OwnTime * 1e9 / N;
    State.counters["puts/map"] = OwnTime / MapTime;
  }
}
BENCHMARK(SingleKeyPuts)
    ->Arg(250000)
    ->Arg(500000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// A million rows sorted by (string ascending, integer descending, double ascending) beside
// std::sort of the same tuples.
enum SortInput { kRandom, kSorted, kReversed, kThreeDistinct, kAllEqual };

void SortRows(benchmark::State& State) {
  const auto Input = static_cast<SortInput>(State.range(0));
  const int N = 1000000;
  std::mt19937 Random(11);
  using Tuple = std::tuple<std::string, int, double>;
  std::vector<Tuple> Tuples;
  Tuples.reserve(N);
  for (int i = 0; i < N; ++i) {
    const int Pick = Input == kThreeDistinct ? int(Random() % 3) : int(Random() % 1000000);
    if (Input == kAllEqual)
      Tuples.emplace_back("same", 1, 1.0);
    else
      Tuples.emplace_back(std::string("k").append(std::to_string(Pick % 5000)), Pick % 977,
                          double(Pick % 13));
  }
  auto Less = [](const Tuple& A, const Tuple& B) {
    if (std::get<0>(A) != std::get<0>(B)) return std::get<0>(A) < std::get<0>(B);
    if (std::get<1>(A) != std::get<1>(B)) return std::get<1>(A) > std::get<1>(B);
    return std::get<2>(A) < std::get<2>(B);
  };
  if (Input == kSorted) std::sort(Tuples.begin(), Tuples.end(), Less);
  if (Input == kReversed) {
    std::sort(Tuples.begin(), Tuples.end(), Less);
    std::reverse(Tuples.begin(), Tuples.end());
  }
  for (auto _ : State) {
    TDataField Text("BenchSortText", GetStringType(12, true));
    TDataField Number("BenchSortNumber", IntegerType);
    TDataField Real("BenchSortReal", DoubleType);
    auto Table = TDataTable::CreateTable("BenchSort", nullptr, {}, {&Text, &Number, &Real});
    TStringList List;
    for (const Tuple& T : Tuples) {
      auto* Row = new TDataRow(Table.get());
      Row->WriteIndexValue(0, StringValue(std::get<0>(T)));
      Row->WriteIndexValue(1, IntegerValue(std::get<1>(T)));
      Row->WriteIndexValue(2, DoubleValue(std::get<2>(T)));
      List.AddObject("", Row);
    }
    TRowSortOrder Order;
    Order.Add(&Text, false);
    Order.Add(&Number, true);
    Order.Add(&Real, false);
    platform::rtl::SetRandSeed(5);
    const double OwnTime = Seconds([&] { Order.Sort(Table.get(), List); });
    std::vector<Tuple> Copy = Tuples;
    const double StdTime = Seconds([&] { std::sort(Copy.begin(), Copy.end(), Less); });
    for (int i = 0; i < List.Count(); ++i) delete List.GetObject(i);
    State.counters["sort/std_sort"] = OwnTime / StdTime;
  }
}
BENCHMARK(SortRows)
    ->ArgName("random0_sorted1_reversed2_three3_equal4")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// ---- Criteria: the storage filtered by a two-key criteria, and criteria walks ---------------

// The same WHERE as the criteria below: two key ranges, and one range of a non-key field.
const std::string kFromRegion = RegionName(5), kToRegion = RegionName(9);
constexpr int kFromProduct = 100, kToProduct = 299;
constexpr double kFromAmount = 10.0, kToAmount = 10.99;

std::unique_ptr<TCriteria> TwoKeyCriteria(Ours& Own) {
  auto C = std::make_unique<TCriteria>();
  C->GetCriteriaFieldFor(Own.Region.get())
      ->AddInterval(StringValue(kFromRegion), StringValue(kToRegion));
  C->GetCriteriaFieldFor(Own.Product.get())
      ->AddInterval(IntegerValue(kFromProduct), IntegerValue(kToProduct));
  return C;
}

std::unique_ptr<TCriteria> AmountCriteria(Ours& Own) {
  auto C = std::make_unique<TCriteria>();
  C->GetCriteriaFieldFor(Own.Amount.get())
      ->AddInterval(DoubleValue(kFromAmount), DoubleValue(kToAmount));
  return C;
}

// The rows a walk returned, read as the peer reads its result rows (the amount of each).
double SumAmounts(const TStringList& Rows) {
  double Sum = 0;
  for (int i = 0; i < Rows.Count(); ++i)
    Sum += ValueAsDouble(static_cast<TAbstractRow*>(Rows.GetObject(i))->GetIndexValue(3));
  return Sum;
}

double SqliteSum(Database& Db, const char* Sql, size_t& Count) {
  sqlite3_stmt* S = Db.Prepare(Sql);
  double Sum = 0;
  Count = 0;
  while (sqlite3_step(S) == SQLITE_ROW) {
    Sum += sqlite3_column_double(S, 0);
    ++Count;
  }
  sqlite3_finalize(S);
  return Sum;
}

// The same sales in key order, as rows read with an ORDER BY arrive.
const std::vector<Sale>& SalesInKeyOrder() {
  static const std::vector<Sale> Data = [] {
    std::vector<Sale> All = Sales();
    std::sort(All.begin(), All.end(), [](const Sale& A, const Sale& B) {
      return std::tie(A.Region, A.Product, A.Day) < std::tie(B.Region, B.Product, B.Day);
    });
    return All;
  }();
  return Data;
}

// Argument 0: the rows arrive shuffled; 1: in key order. A walk reads every row it tests, and
// rows put in shuffled order lie scattered over the heap, so the same walk costs more there.
void CriteriaWalks(benchmark::State& State) {
  for (auto _ : State) {
    const std::vector<Sale>& Data = State.range(0) == 1 ? SalesInKeyOrder() : Sales();
    double Sink = 0;

    // A storage filtered by the two-key criteria takes the million rows and keeps those inside;
    // the peer is a table whose CHECK holds the same WHERE, filled with INSERT OR IGNORE.
    Ours Own;
    size_t Kept = 0;
    double OwnFill;
    {
      TRowStorage Filtered(Own.Table.get());
      Filtered.SetCriteria(TwoKeyCriteria(Own));
      OwnFill = Seconds([&] {
        for (const Sale& S : Data) {
          auto Row = MakeSaleRow(Own.Table.get(), S);
          if (!FailedPutResults.Contains(Filtered.PutRow(Row.get(), paInsert))) {
            Row.release();
            ++Kept;
          }
        }
      });
    }
    Database Checked;
    Checked.Exec(
        ("CREATE TABLE sales (region TEXT, product INTEGER, day REAL, amount REAL, qty INTEGER, "
         "PRIMARY KEY (region, product, day), CHECK (region BETWEEN '" +
         kFromRegion + "' AND '" + kToRegion + "' AND product BETWEEN " +
         std::to_string(kFromProduct) + " AND " + std::to_string(kToProduct) + "))")
            .c_str());
    const double SqliteFill = Seconds([&] { InsertAll(Checked, Data, "INSERT OR IGNORE"); });
    size_t Ignored = 0;
    const auto SqliteKept =
        static_cast<size_t>(SqliteSum(Checked, "SELECT COUNT(*) FROM sales", Ignored));

    // Walks over the whole million: the two-key criteria, then a criteria on the amount (not a
    // key: every row is tested). The peer has the primary key a user would declare.
    for (const Sale& S : Data) Own.Put(S);
    Database Pk;
    Pk.Exec(kSalesTable);
    InsertAll(Pk, Data);
    auto Keys = TwoKeyCriteria(Own);
    auto Amounts = AmountCriteria(Own);
    size_t OwnKeyRows = 0, OwnAmountRows = 0, SqliteKeyRows = 0, SqliteAmountRows = 0;
    const double OwnKeyWalk = Seconds([&] {
      TStringList Rows;
      Own.Storage->GetRows(&Rows, Keys.get(), 0);
      Sink += SumAmounts(Rows);
      OwnKeyRows = static_cast<size_t>(Rows.Count());
    });
    const std::string KeyWhere = "SELECT amount FROM sales WHERE region BETWEEN '" + kFromRegion +
                                 "' AND '" + kToRegion + "' AND product BETWEEN " +
                                 std::to_string(kFromProduct) + " AND " +
                                 std::to_string(kToProduct);
    const double SqliteKeyWalk =
        Seconds([&] { Sink += SqliteSum(Pk, KeyWhere.c_str(), SqliteKeyRows); });
    const double OwnAmountWalk = Seconds([&] {
      TStringList Rows;
      Own.Storage->GetRows(&Rows, Amounts.get(), 0);
      Sink += SumAmounts(Rows);
      OwnAmountRows = static_cast<size_t>(Rows.Count());
    });
    const std::string AmountWhere = "SELECT amount FROM sales WHERE amount BETWEEN " +
                                    std::to_string(kFromAmount) + " AND " +
                                    std::to_string(kToAmount);
    const double SqliteAmountWalk =
        Seconds([&] { Sink += SqliteSum(Pk, AmountWhere.c_str(), SqliteAmountRows); });
    benchmark::DoNotOptimize(Sink);

    if (Kept != SqliteKept || OwnKeyRows != SqliteKeyRows || OwnAmountRows != SqliteAmountRows)
      State.SkipWithError("ours and SQLite selected different rows");
    State.counters["filtered_fill/sqlite_check"] = OwnFill / SqliteFill;
    State.counters["two_key_walk/sqlite_pk"] = OwnKeyWalk / SqliteKeyWalk;
    State.counters["non_key_walk/sqlite_pk"] = OwnAmountWalk / SqliteAmountWalk;
    State.counters["kept_rows"] = double(Kept);
    State.counters["two_key_rows"] = double(OwnKeyRows);
    State.counters["non_key_rows"] = double(OwnAmountRows);
  }
}
BENCHMARK(CriteriaWalks)
    ->ArgName("key_ordered_puts")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// ---- Collapsing and expanding a presentation list -----------------------------------------

// The peer: a flat outline as a hand-written grid would keep it, a vector of row indexes with
// group headers (negative); collapsing replaces a group's rows by its header, expanding does
// the reverse.
struct FlatOutline {
  FlatOutline(int Groups, int Children)
      : PerGroup(Children), Collapsed(static_cast<size_t>(Groups), false) {
    Shown.reserve(static_cast<size_t>(Groups) * static_cast<size_t>(Children));
    for (int i = 0; i < Groups * Children; ++i) Shown.push_back(i);
  }
  // Where group G's span begins: every group before it shows its header or all its rows.
  size_t Start(int G) const {
    size_t Position = 0;
    for (int g = 0; g < G; ++g) Position += Collapsed[static_cast<size_t>(g)] ? 1 : PerGroup;
    return Position;
  }
  void Collapse(int G) {
    const auto First = Shown.begin() + static_cast<std::ptrdiff_t>(Start(G));
    *First = -1 - G;
    Shown.erase(First + 1, First + PerGroup);
    Collapsed[static_cast<size_t>(G)] = true;
  }
  void Expand(int G) {
    const auto First = Shown.begin() + static_cast<std::ptrdiff_t>(Start(G));
    *First = G * PerGroup;
    std::vector<int> Rest(static_cast<size_t>(PerGroup - 1));
    for (int i = 1; i < PerGroup; ++i) Rest[static_cast<size_t>(i - 1)] = G * PerGroup + i;
    Shown.insert(First + 1, Rest.begin(), Rest.end());
    Collapsed[static_cast<size_t>(G)] = false;
  }
  int PerGroup;
  std::vector<int> Shown;
  std::vector<bool> Collapsed;
};

// A presentation list of Rows rows under first-level sub-totals of Children rows each. Every
// sub-total is collapsed, one after the other, then every one expanded; after each operation
// the list is read as a grid reads it (its count and the row at the operation's place). The
// counters give each operation's time per row it shows or hides: flat across sizes means the
// operation costs what it changes, not the list's length.
void CollapseExpand(benchmark::State& State) {
  const int RowCount = static_cast<int>(State.range(0));
  const int Children = static_cast<int>(State.range(1));
  const int Groups = RowCount / Children;
  for (auto _ : State) {
    TKeyField Group("BenchGroup", IntegerType);
    TKeyField Item("BenchItem", IntegerType);
    TDataField Value("BenchValue", DoubleType);
    auto Table = TDataTable::CreateTable("BenchOutline", nullptr, {&Group, &Item}, {&Value});
    double Sink = 0;
    double OwnCollapse, OwnExpand, RebuiltPerOperation;
    {
      TRowStorage Storage(Table.get());
      for (int i = 0; i < RowCount; ++i) {
        auto Row = std::make_unique<TDataRow>(Table.get());
        Row->SetIndexValue(0, IntegerValue(i / Children));
        Row->SetIndexValue(1, IntegerValue(i % Children));
        if (Storage.PutRow(Row.get(), paInsert) == prOk) Row.release();
      }
      std::vector<TSubTotalRow*> SubTotals;
      for (int g = 0; g < Storage.GetRoot()->GetChildCount(); ++g)
        SubTotals.push_back(static_cast<TSubTotalRow*>(Storage.GetRoot()->GetChild(g)));
      Sink += Storage.GetRowListCount();
      // The first mend after a rebuilt list indexes the list's rows once; not an operation's cost.
      Storage.Collapse(SubTotals[0]->GetChild(0));
      Storage.Expand(SubTotals[0]);
      Sink += Storage.GetRowListCount();
      OwnCollapse = Seconds([&] {
        for (size_t g = 0; g < SubTotals.size(); ++g) {
          Storage.Collapse(SubTotals[g]->GetChild(0));
          Sink += Storage.GetRowListCount();
          Sink += Storage.GetRow(static_cast<int>(g)) == SubTotals[g];
        }
      });
      OwnExpand = Seconds([&] {
        for (size_t g = 0; g < SubTotals.size(); ++g) {
          Storage.Expand(SubTotals[g]);
          Sink += Storage.GetRowListCount();
          Sink += Storage.GetRow(static_cast<int>(g) * Children) == SubTotals[g]->GetChild(0);
        }
      });
      if (Storage.GetRowListCount() != RowCount)
        State.SkipWithError("the list does not show every row again");
      // For comparison, the same operations with the list rebuilt from the tree after each
      // (what every change but these two costs): the first hundred sub-totals, per operation.
      const size_t Sample = std::min<size_t>(SubTotals.size(), 100);
      RebuiltPerOperation = Seconds([&] {
                              for (size_t g = 0; g < Sample; ++g) {
                                Storage.Collapse(SubTotals[g]->GetChild(0));
                                Storage.InvalidateOrder();
                                Sink += Storage.GetRowListCount();
                                Storage.Expand(SubTotals[g]);
                                Storage.InvalidateOrder();
                                Sink += Storage.GetRowListCount();
                              }
                            }) /
                            double(2 * Sample);
    }
    FlatOutline Peer(Groups, Children);
    const double PeerCollapse = Seconds([&] {
      for (int g = 0; g < Groups; ++g) {
        Peer.Collapse(g);
        Sink += double(Peer.Shown.size()) + Peer.Shown[static_cast<size_t>(g)];
      }
    });
    const double PeerExpand = Seconds([&] {
      for (int g = 0; g < Groups; ++g) {
        Peer.Expand(g);
        Sink += double(Peer.Shown.size()) + Peer.Shown[static_cast<size_t>(g) * Children];
      }
    });
    benchmark::DoNotOptimize(Sink);
    State.counters["collapse_ns_per_row"] = OwnCollapse * 1e9 / RowCount;
    State.counters["expand_ns_per_row"] = OwnExpand * 1e9 / RowCount;
    State.counters["mended/rebuilt"] =
        (OwnCollapse + OwnExpand) / double(2 * Groups) / RebuiltPerOperation;
    State.counters["collapse/flat_outline"] = OwnCollapse / PeerCollapse;
    State.counters["expand/flat_outline"] = OwnExpand / PeerExpand;
  }
}
BENCHMARK(CollapseExpand)
    ->ArgNames({"rows", "children"})
    ->Args({10000, 100})
    ->Args({100000, 100})
    ->Args({100000, 10000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
