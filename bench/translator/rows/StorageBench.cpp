// The row storage beside its peers, each line doing the same work on the same data in one run
// (SalesData.h): a hand-written std::map of key tuples with per-level totals, a sorted
// std::vector with per-level totals, SQLite in memory, std::sort. Every side answers a
// checksum of what it computed, and the sides must agree in an untimed check pass and in every
// timed pass (bench/support/PairedRun.h); each ratio (ours / peer, below 1 is faster) is the
// median over the timed passes. Every pass's ratio goes to the error stream. Quick run:
// STORAGE_BENCH_ROWS=100000 STORAGE_BENCH_REPS=3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/support/HeapMeter.h"
#include "bench/support/PairedRun.h"
#include "bench/translator/rows/OwnSales.h"
#include "bench/translator/rows/SalesData.h"
#include "bench/translator/rows/SalesPeers.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Random.h"
#include "translator/conditions/Criteria.h"
#include "translator/conditions/CriteriaField.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/values/NumericType.h"

namespace {
using namespace translator;
using benchsupport::Checksum;
using benchsupport::PairedRun;
using platform::rtl::TStringList;
using salesbench::Database;
using salesbench::Layout;
using salesbench::MapSales;
using salesbench::OwnSales;
using salesbench::Sale;
using salesbench::SalesTable;
using salesbench::Settings;
using salesbench::VectorSales;

using Lap = PairedRun::Lap;

struct SqliteSide {
  const char* Name;
  Layout Kind;
};
constexpr SqliteSide kSqliteSides[] = {{"sqlite_rowid", Layout::Rowid},
                                       {"sqlite_without_rowid", Layout::WithoutRowid},
                                       {"sqlite_triggers", Layout::Triggers}};

// ---- Building the storage and reading every total -------------------------------------------

// Every side builds its structure from the shuffled rows ("build"), then reads every total of
// every level ("totals"): ours, the map and the vector compute them from the rows on that
// first read, SQLite with GROUP BY, or from the tables its triggers kept up to date while it
// inserted. The vector takes the rows as one batch and sorts them once.
void BuildAndTotals(benchmark::State& State) {
  const std::vector<Sale>& Data = salesbench::Sales();
  for (auto _ : State) {
    SalesTable Table;
    PairedRun Run("build+totals");
    Run.Side("ours", [&](Lap& Clock) {
      OwnSales Own(Table);
      uint64_t Sum = 0;
      Clock.Time(
          [&] {
            for (const Sale& S : Data) Own.Put(S);
          },
          "build");
      Clock.Time([&] { Sum = Own.ReadTotals(); }, "totals");
      return Sum;
    });
    Run.Side("map", [&](Lap& Clock) {
      MapSales Map;
      uint64_t Sum = 0;
      Clock.Time(
          [&] {
            for (const Sale& S : Data) Map.Put(S);
          },
          "build");
      Clock.Time(
          [&] {
            Map.ComputeTotals();
            Sum = Map.ReadTotals();
          },
          "totals");
      return Sum;
    });
    Run.Side("vector", [&](Lap& Clock) {
      VectorSales Sorted;
      uint64_t Sum = 0;
      Clock.Time([&] { Sorted.Build(Data); }, "build");
      Clock.Time(
          [&] {
            Sorted.ComputeTotals();
            Sum = Sorted.ReadTotals();
          },
          "totals");
      return Sum;
    });
    for (const SqliteSide& Side : kSqliteSides)
      Run.Side(Side.Name, [&Data, Side](Lap& Clock) {
        Database Db;
        salesbench::CreateSales(Db, Side.Kind);
        uint64_t Sum = 0;
        Clock.Time([&] { salesbench::InsertAll(Db, Data); }, "build");
        Clock.Time([&] { Sum = salesbench::ReadTotals(Db, Side.Kind); }, "totals");
        return Sum;
      });
    Run.Ratio("build+totals/map", {"ours", ""}, {"map", ""});
    Run.Ratio("build+totals/vector", {"ours", ""}, {"vector", ""});
    for (const SqliteSide& Side : kSqliteSides)
      Run.Ratio(std::string("build+totals/") + Side.Name, {"ours", ""}, {Side.Name, ""});
    Run.Ratio("first_totals/map", {"ours", "totals"}, {"map", "totals"});
    Run.Ratio("first_totals/vector", {"ours", "totals"}, {"vector", "totals"});
    Run.Run(State, Settings().Repetitions);
  }
}
BENCHMARK(BuildAndTotals)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Peak memory ----------------------------------------------------------------------------

// The heap each side takes at its peak while it builds the structure and reads every total,
// beyond what the program held before (the rows to put, the table definition). Counted the
// same way for all (bench/support/HeapMeter.h), SQLite's page cache included. The argument is
// the number of rows.
void PeakMemory(benchmark::State& State) {
  const std::vector<Sale>& Data = salesbench::Sales(State.range(0));
  const double Rows = double(Data.size());
  for (auto _ : State) {
    SalesTable Table;
    struct Side {
      const char* Name;
      long long Peak;
      uint64_t Sum;
    };
    std::vector<Side> Sides;
    auto Measure = [&](const char* Name, auto Work) {
      benchsupport::StartHeapMeter();
      const uint64_t Sum = Work();
      Sides.push_back({Name, benchsupport::StopHeapMeter(), Sum});
    };
    {
      std::unique_ptr<OwnSales> Own;
      Measure("ours", [&] {
        Own = std::make_unique<OwnSales>(Table);
        for (const Sale& S : Data) Own->Put(S);
        return Own->ReadTotals();
      });
    }
    {
      std::unique_ptr<MapSales> Map;
      Measure("map", [&] {
        Map = std::make_unique<MapSales>();
        for (const Sale& S : Data) Map->Put(S);
        Map->ComputeTotals();
        return Map->ReadTotals();
      });
    }
    {
      std::unique_ptr<VectorSales> Sorted;
      Measure("vector", [&] {
        Sorted = std::make_unique<VectorSales>();
        Sorted->Build(Data);
        Sorted->ComputeTotals();
        return Sorted->ReadTotals();
      });
    }
    for (const SqliteSide& Kind : {kSqliteSides[0], kSqliteSides[1]}) {
      std::unique_ptr<Database> Db;
      Measure(Kind.Name, [&] {
        Db = std::make_unique<Database>();
        salesbench::CreateSales(*Db, Kind.Kind);
        salesbench::InsertAll(*Db, Data);
        return salesbench::ReadTotals(*Db, Kind.Kind);
      });
    }
    for (const Side& S : Sides)
      if (S.Sum != Sides[0].Sum) {
        State.SkipWithError("peak memory: the sides computed different totals");
        return;
      }
    State.counters["bytes_per_row"] = double(Sides[0].Peak) / Rows;
    for (size_t i = 1; i < Sides.size(); ++i) {
      State.counters[std::string("bytes/") + Sides[i].Name] =
          double(Sides[0].Peak) / double(Sides[i].Peak);
      State.counters[std::string(Sides[i].Name) + "_bytes_per_row"] = double(Sides[i].Peak) / Rows;
    }
  }
}
// A quarter, half and all of the rows: what each side takes per row changes with the count.
void RowCounts(benchmark::internal::Benchmark* Line) {
  const long Rows = Settings().Rows;
  Line->ArgName("rows")->Arg(Rows / 4)->Arg(Rows / 2)->Arg(Rows);
}

BENCHMARK(PeakMemory)->Apply(RowCounts)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Look-ups by the full key ---------------------------------------------------------------

// Every side filled with all the rows of Data (SQLite in Kind), and the keys of the picked rows
// in each side's own form, made before any timing: the texts LocateRow takes and the map's key
// tuples (SQLite binds the values of the sales). Each side is built whole before the next, so
// that its nodes lie together on the heap as in a program that builds one of them.
struct FilledSides {
  FilledSides(Layout Kind, const std::vector<Sale>& Data, const std::vector<size_t>& Rows)
      : Own(Table) {
    for (const Sale& S : Data) Own.Put(S);
    for (const Sale& S : Data) Map.Put(S);
    salesbench::CreateSales(Db, Kind);
    salesbench::InsertAll(Db, Data);
    for (size_t i : Rows) {
      Texts.push_back(salesbench::KeyTexts(Data[i]));
      Keys.push_back(MapSales::KeyOf(Data[i]));
    }
  }
  SalesTable Table;
  OwnSales Own;
  MapSales Map;
  Database Db;
  std::vector<std::vector<std::string>> Texts;
  std::vector<MapSales::Key> Keys;
};

// Each side finds rows by their whole key and reads their amount. Keys come ready in each
// side's own form: the texts LocateRow takes, the map's key tuples, SQLite's bound values. The
// argument is the number of rows.
void LookUps(benchmark::State& State) {
  const std::vector<Sale>& Data = salesbench::Sales(State.range(0));
  const std::vector<size_t> Rows = salesbench::Picks(Settings().Lookups, 7, Data.size());
  for (auto _ : State) {
    FilledSides Sides(Layout::Rowid, Data, Rows);

    PairedRun Run("look-ups");
    Run.Side("ours", [&](Lap& Clock) {
      Checksum Found;
      Clock.Time([&] {
        for (const auto& Key : Sides.Texts) {
          TAbstractRow* Row = Sides.Own.Storage().LocateRow(Key);
          Found.Real(Row ? salesbench::AmountOf(Row) : -1);
        }
      });
      return Found.Value();
    });
    Run.Side("map", [&](Lap& Clock) {
      Checksum Found;
      Clock.Time([&] {
        for (const auto& Key : Sides.Keys) {
          const MapSales::Values* Row = Sides.Map.Find(Key);
          Found.Real(Row ? Row->Amount : -1);
        }
      });
      return Found.Value();
    });
    Run.Side("sqlite", [&](Lap& Clock) {
      Checksum Found;
      salesbench::Statement Select(Sides.Db.Handle(),
                                   "SELECT amount FROM sales WHERE region = ? AND product = ? "
                                   "AND day = ?");
      Clock.Time([&] {
        for (size_t i : Rows) {
          Select.BindKey(1, Data[i]);
          Found.Real(Select.Step() ? sqlite3_column_double(Select, 0) : -1);
          Select.Reset();
        }
      });
      return Found.Value();
    });
    Run.Ratio("locate/map", {"ours", ""}, {"map", ""});
    Run.Ratio("locate/sqlite_rowid", {"ours", ""}, {"sqlite", ""});
    for (const char* Side : {"ours", "map"})
      Run.Scaled(std::string(Side) + "_ns_per_lookup", {Side, ""}, 1e9 / double(Rows.size()));
    Run.Run(State, Settings().Repetitions);
  }
}
BENCHMARK(LookUps)->Apply(RowCounts)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Single-row writes, each followed by a read of the root total ---------------------------

// Each side finds a row by its key, writes a new amount into it and reads the root's total
// amount; the map and SQLite keep their totals by the difference (SQLite through triggers),
// ours recomputes the stale sub-totals on the read. After the timed writes every total is
// compared too (untimed). Each pass writes other amounts than the pass before. The argument is
// the number of rows.
void WritesWithRootTotal(benchmark::State& State) {
  const std::vector<Sale>& Data = salesbench::Sales(State.range(0));
  const std::vector<size_t> Rows = salesbench::Picks(Settings().Writes, 11, Data.size());
  auto NewAmount = [](size_t Row, int Pass) { return double(Row % 997) + 1000.0 * Pass; };
  for (auto _ : State) {
    FilledSides Sides(Layout::Triggers, Data, Rows);
    // The totals are computed once before the writes, as after any first read.
    Sides.Own.ReadTotals();
    Sides.Map.ComputeTotals();

    PairedRun Run("writes+root");
    Run.Side("ours", [&](Lap& Clock) {
      Checksum Roots;
      Clock.Time([&] {
        for (size_t k = 0; k < Rows.size(); ++k) {
          TAbstractRow* Row = Sides.Own.Storage().LocateRow(Sides.Texts[k]);
          Row->SetIndexValue(SalesTable::kAmount, DoubleValue(NewAmount(Rows[k], Clock.Pass())));
          Roots.Real(Sides.Own.RootAmount());
        }
      });
      return Roots.Integer(static_cast<int64_t>(Sides.Own.ReadTotals())).Value();
    });
    Run.Side("map", [&](Lap& Clock) {
      Checksum Roots;
      Clock.Time([&] {
        for (size_t k = 0; k < Rows.size(); ++k) {
          Sides.Map.SetAmount(Sides.Keys[k], NewAmount(Rows[k], Clock.Pass()));
          Roots.Real(Sides.Map.RootAmount());
        }
      });
      return Roots.Integer(static_cast<int64_t>(Sides.Map.ReadTotals())).Value();
    });
    Run.Side("sqlite_triggers", [&](Lap& Clock) {
      Checksum Roots;
      salesbench::Statement Update(
          Sides.Db.Handle(),
          "UPDATE sales SET amount = ? WHERE region = ? AND product = ? AND day = ?");
      salesbench::Statement Root(Sides.Db.Handle(), "SELECT amount FROM tot0 WHERE id = 0");
      Clock.Time([&] {
        for (size_t i : Rows) {
          sqlite3_bind_double(Update, 1, NewAmount(i, Clock.Pass()));
          Update.BindKey(2, Data[i]);
          Update.Step();
          Update.Reset();
          Root.Step();
          Roots.Real(sqlite3_column_double(Root, 0));
          Root.Reset();
        }
      });
      return Roots.Integer(static_cast<int64_t>(salesbench::ReadTotals(Sides.Db, Layout::Triggers)))
          .Value();
    });
    Run.Ratio("writes+root/map", {"ours", ""}, {"map", ""});
    Run.Ratio("writes+root/sqlite_triggers", {"ours", ""}, {"sqlite_triggers", ""});
    for (const char* Side : {"ours", "map", "sqlite_triggers"})
      Run.Scaled(std::string(Side) + "_us_per_write", {Side, ""}, 1e6 / double(Rows.size()));
    Run.Run(State, Settings().Repetitions);
  }
}
BENCHMARK(WritesWithRootTotal)->Apply(RowCounts)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Sorting ----------------------------------------------------------------------------------

// The sales rows sorted by (region ascending, product descending, amount ascending): ours are
// data rows of the table in a string list sorted by a row sort order; the peers are the same
// rows as structs, sorted by std::sort with a hand-written comparator, by value and through
// pointers. Inputs: 0 shuffled, 1 already in order, 2 in reverse order, 3 three distinct rows,
// 4 all rows equal. Rows of equal keys may end in any order: the checksum reads the keys only.
enum SortInput { kShuffled, kInOrder, kReversed, kThreeDistinct, kAllEqual };

bool SortsBefore(const Sale& A, const Sale& B) {
  if (const int Order = A.Region.compare(B.Region)) return Order < 0;
  if (A.Product != B.Product) return A.Product > B.Product;
  return A.Amount < B.Amount;
}

std::vector<Sale> SortInputRows(SortInput Input) {
  std::vector<Sale> Rows = salesbench::Sales();
  if (Input == kThreeDistinct || Input == kAllEqual)
    for (size_t i = 0; i < Rows.size(); ++i) {
      const int Pick = Input == kAllEqual ? 0 : int(i % 3);
      Rows[i] = {salesbench::RegionName(Pick), Pick, 1, double(Pick), 0};
    }
  if (Input == kInOrder || Input == kReversed) std::sort(Rows.begin(), Rows.end(), SortsBefore);
  if (Input == kReversed) std::reverse(Rows.begin(), Rows.end());
  return Rows;
}

Checksum& AddSortKey(Checksum& Sum, std::string_view Region, long long Product, double Amount) {
  return Sum.Text(Region).Integer(Product).Real(Amount);
}

void SortRows(benchmark::State& State) {
  const std::vector<Sale> Input = SortInputRows(static_cast<SortInput>(State.range(0)));
  for (auto _ : State) {
    SalesTable Table;
    std::vector<std::unique_ptr<TDataRow>> OwnRows;
    OwnRows.reserve(Input.size());
    for (const Sale& S : Input) OwnRows.push_back(Table.MakeRow(S));
    TRowSortOrder Order;
    Order.Add(Table.Region.get(), false);
    Order.Add(Table.Product.get(), true);
    Order.Add(Table.Amount.get(), false);

    PairedRun Run("sort");
    Run.Side("ours", [&](Lap& Clock) {
      TStringList List;
      for (const auto& Row : OwnRows) List.AddObject("", Row.get());
      platform::rtl::SetRandSeed(5);
      Clock.Time([&] { Order.Sort(Table.Table.get(), List); });
      Checksum Sum;
      for (int i = 0; i < List.Count(); ++i) {
        auto* Row = static_cast<TAbstractRow*>(List.GetObject(i));
        AddSortKey(Sum, ValueAsString(Row->GetIndexValue(SalesTable::kRegion)),
                   ValueAsInteger(Row->GetIndexValue(SalesTable::kProduct)),
                   salesbench::AmountOf(Row));
      }
      return Sum.Value();
    });
    Run.Side("std_sort", [&](Lap& Clock) {
      std::vector<Sale> Rows = Input;
      Clock.Time([&] { std::sort(Rows.begin(), Rows.end(), SortsBefore); });
      Checksum Sum;
      for (const Sale& S : Rows) AddSortKey(Sum, S.Region, S.Product, S.Amount);
      return Sum.Value();
    });
    Run.Side("std_sort_pointers", [&](Lap& Clock) {
      std::vector<const Sale*> Rows;
      Rows.reserve(Input.size());
      for (const Sale& S : Input) Rows.push_back(&S);
      Clock.Time([&] {
        std::sort(Rows.begin(), Rows.end(),
                  [](const Sale* A, const Sale* B) { return SortsBefore(*A, *B); });
      });
      Checksum Sum;
      for (const Sale* S : Rows) AddSortKey(Sum, S->Region, S->Product, S->Amount);
      return Sum.Value();
    });
    Run.Ratio("sort/std_sort", {"ours", ""}, {"std_sort", ""});
    Run.Ratio("sort/std_sort_pointers", {"ours", ""}, {"std_sort_pointers", ""});
    Run.Scaled("ours_ns_per_row", {"ours", ""}, 1e9 / double(Input.size()));
    Run.Run(State, Settings().Repetitions);
  }
}
BENCHMARK(SortRows)
    ->ArgName("shuffled0_ordered1_reversed2_three3_equal4")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// ---- Criteria walks and a criteria-filtered storage ------------------------------------------

std::unique_ptr<TCriteria> AmountCriteria(SalesTable& Table) {
  auto C = std::make_unique<TCriteria>();
  C->GetCriteriaFieldFor(Table.Amount.get())
      ->AddInterval(DoubleValue(salesbench::kFromAmount), DoubleValue(salesbench::kToAmount));
  return C;
}

std::unique_ptr<TCriteria> TwoKeyCriteria(SalesTable& Table) {
  auto C = std::make_unique<TCriteria>();
  C->GetCriteriaFieldFor(Table.Region.get())
      ->AddInterval(StringValue(salesbench::RegionName(salesbench::kFromRegion)),
                    StringValue(salesbench::RegionName(salesbench::kToRegion)));
  C->GetCriteriaFieldFor(Table.Product.get())
      ->AddInterval(IntegerValue(salesbench::kFromProduct), IntegerValue(salesbench::kToProduct));
  return C;
}

// The same conditions as SQL.
std::string AmountWhere() {
  char Text[96];
  std::snprintf(Text, sizeof Text, "amount BETWEEN %.17g AND %.17g", salesbench::kFromAmount,
                salesbench::kToAmount);
  return Text;
}

std::string TwoKeyWhere() {
  return "region BETWEEN '" + salesbench::RegionName(salesbench::kFromRegion) + "' AND '" +
         salesbench::RegionName(salesbench::kToRegion) + "' AND product BETWEEN " +
         std::to_string(salesbench::kFromProduct) + " AND " +
         std::to_string(salesbench::kToProduct);
}

// A SELECT ... WHERE as side Name, reading every row it returns.
void AddSelectSide(PairedRun& Run, const std::string& Name, Database& Db,
                   const std::string& Where) {
  Run.Side(Name, [&Db, Where](Lap& Clock) {
    uint64_t Sum = 0;
    Clock.Time([&] { Sum = salesbench::SelectedRows(Db, Where); });
    return Sum;
  });
}

// A get-rows walk of ours beside a SELECT ... WHERE on Db (side "sqlite"), each reading every
// row it returns.
void AddWalkSides(PairedRun& Run, OwnSales& Own, TCondition* Condition, Database& Db,
                  const std::string& Where) {
  Run.Side("ours", [&Own, Condition](Lap& Clock) {
    Checksum Rows;
    Clock.Time([&] {
      TStringList Found;
      Own.Storage().GetRows(&Found, Condition, 0);
      for (int i = 0; i < Found.Count(); ++i)
        Rows.Element(salesbench::RowChecksum(static_cast<TAbstractRow*>(Found.GetObject(i))));
    });
    return Rows.Value();
  });
  AddSelectSide(Run, "sqlite", Db, Where);
}

// Argument 0: the rows arrive shuffled; 1: in key order. A walk reads every row it tests, and
// rows put in shuffled order lie scattered over the heap, so the same walk costs more there.
// The SQLite table is what a user would declare for a table read by key ranges: its primary
// key, WITHOUT ROWID, so that a row found by its key is not looked up a second time by rowid.
void CriteriaWalks(benchmark::State& State) {
  const std::vector<Sale>& Data =
      State.range(0) == 1 ? salesbench::SalesInKeyOrder() : salesbench::Sales();
  for (auto _ : State) {
    SalesTable Table;
    OwnSales Own(Table);
    for (const Sale& S : Data) Own.Put(S);
    Database Db;
    salesbench::CreateSales(Db, Layout::WithoutRowid);
    salesbench::InsertAll(Db, Data);
    // The same table with the index a SQLite user makes for a column the program filters on.
    Database Indexed;
    salesbench::CreateSales(Indexed, Layout::WithoutRowid);
    salesbench::InsertAll(Indexed, Data);
    Indexed.Exec("CREATE INDEX sales_amount ON sales (amount)");
    auto Amounts = AmountCriteria(Table);
    auto TwoKeys = TwoKeyCriteria(Table);

    // A criteria on the amount, not a key: ours tests every row; SQLite scans its table, or
    // reads the index's range.
    PairedRun NonKey("non-key walk");
    AddWalkSides(NonKey, Own, Amounts.get(), Db, AmountWhere());
    AddSelectSide(NonKey, "sqlite_index", Indexed, AmountWhere());
    NonKey.Ratio("non_key_walk/sqlite", {"ours", ""}, {"sqlite", ""});
    NonKey.Ratio("non_key_walk/sqlite_index", {"ours", ""}, {"sqlite_index", ""});
    for (const char* Side : {"ours", "sqlite", "sqlite_index"})
      NonKey.Scaled(std::string(Side) + "_ns_per_row", {Side, ""}, 1e9 / double(Data.size()));
    if (!NonKey.Run(State, Settings().Repetitions)) return;

    // Two key ranges: the walk skips the branches they exclude.
    PairedRun TwoKey("two-key walk");
    AddWalkSides(TwoKey, Own, TwoKeys.get(), Db, TwoKeyWhere());
    TwoKey.Ratio("two_key_walk/sqlite", {"ours", ""}, {"sqlite", ""});
    if (!TwoKey.Run(State, Settings().Repetitions)) return;

    // A storage filtered by the two-key criteria takes every row and keeps those inside; the
    // peer is a table whose CHECK holds the same WHERE, filled with INSERT OR IGNORE.
    PairedRun Fill("filtered fill");
    Fill.Side("ours", [&](Lap& Clock) {
      TRowStorage Filtered(Table.Table.get());
      Filtered.SetCriteria(TwoKeyCriteria(Table));
      Checksum Kept;
      Clock.Time([&] {
        for (const Sale& S : Data) {
          auto Row = Table.MakeRow(S);
          if (FailedPutResults.Contains(Filtered.PutRow(Row.get(), paInsert))) continue;
          Row.release();
          Kept.Element(salesbench::RowChecksum(S));
        }
      });
      return Kept.Value();
    });
    Fill.Side("sqlite_check", [&](Lap& Clock) {
      Database Checked;
      salesbench::CreateSales(Checked, Layout::Rowid, TwoKeyWhere());
      Checksum Kept;
      Clock.Time([&] { salesbench::InsertAll(Checked, Data, "INSERT OR IGNORE", &Kept); });
      return Kept.Value();
    });
    Fill.Ratio("filtered_fill/sqlite_check", {"ours", ""}, {"sqlite_check", ""});
    Fill.Run(State, Settings().Repetitions);
  }
}
BENCHMARK(CriteriaWalks)
    ->ArgName("key_ordered_puts")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// ---- Single-key puts --------------------------------------------------------------------------

// Shuffled puts into a storage with one integer key beside std::map: the ratio must stay flat
// as the count doubles (both n log n). The argument is the count in quarters of the rows.
void SingleKeyPuts(benchmark::State& State) {
  const long Count = Settings().Rows * State.range(0) / 4;
  std::vector<int> Keys(static_cast<size_t>(Count));
  for (size_t i = 0; i < Keys.size(); ++i) Keys[i] = static_cast<int>(i);
  std::shuffle(Keys.begin(), Keys.end(), std::mt19937(3));
  for (auto _ : State) {
    TKeyField Key("BenchSingleKey", IntegerType);
    TDataField Value("BenchSingleValue", DoubleType);
    auto Table = TDataTable::CreateTable("BenchSingle", nullptr, {&Key}, {&Value});
    PairedRun Run("single-key puts");
    Run.Side("ours", [&](Lap& Clock) {
      TRowStorage Storage(Table.get());
      Clock.Time([&] {
        for (int K : Keys) {
          auto Row = std::make_unique<TDataRow>(Table.get());
          Row->SetIndexValue(0, IntegerValue(K));
          if (Storage.PutRow(Row.get(), paInsert) == prOk) Row.release();
        }
      });
      Checksum Stored;
      TSubTotalRow* Root = Storage.GetRoot();
      for (int i = 0; i < Root->GetChildCount(); ++i)
        Stored.Integer(ValueAsInteger(Root->GetChildKey(i)));
      return Stored.Value();
    });
    Run.Side("map", [&](Lap& Clock) {
      std::map<int, double> Map;
      Clock.Time([&] {
        for (int K : Keys) Map.emplace(K, 0.0);
      });
      Checksum Stored;
      for (const auto& [K, V] : Map) Stored.Integer(K);
      return Stored.Value();
    });
    Run.Ratio("puts/map", {"ours", ""}, {"map", ""});
    Run.Scaled("ns_per_put", {"ours", ""}, 1e9 / double(Count));
    Run.Run(State, Settings().Repetitions);
  }
}
BENCHMARK(SingleKeyPuts)
    ->ArgName("quarters_of_rows")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// ---- Collapsing and expanding a presentation list -------------------------------------------

// The peer: a flat outline as a hand-written grid would keep it, a vector of row codes (a
// group's header is -1 - group, its rows group * children + item); collapsing replaces a
// group's rows by its header, expanding does the reverse.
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
// the list is read as a grid reads it (its count and the row at the operation's place), and
// both sides must have read the same. The per-row counters flat across sizes mean an operation
// costs what it changes, not the list's length; mended/rebuilt compares an operation with the
// same operation followed by a rebuild of the list from the tree.
void CollapseExpand(benchmark::State& State) {
  const int RowCount = static_cast<int>(State.range(0));
  const int Children = static_cast<int>(State.range(1));
  const int Groups = RowCount / Children;
  const int Sample = std::min(Groups, 100);
  using Seen = std::vector<std::pair<int, long long>>;  // count and row after each operation
  auto SeenChecksum = [](const Seen& Reads) {
    Checksum Sum;
    for (const auto& [Count, Code] : Reads) Sum.Integer(Count).Integer(Code);
    return Sum.Value();
  };
  for (auto _ : State) {
    TKeyField Group("BenchGroup", IntegerType);
    TKeyField Item("BenchItem", IntegerType);
    TDataField Value("BenchValue", DoubleType);
    auto Table = TDataTable::CreateTable("BenchOutline", nullptr, {&Group, &Item}, {&Value});
    PairedRun Run("collapse and expand");
    Run.Side("ours", [&](Lap& Clock) {
      TRowStorage Storage(Table.get());
      for (int i = 0; i < RowCount; ++i) {
        auto Row = std::make_unique<TDataRow>(Table.get());
        Row->SetIndexValue(0, IntegerValue(i / Children));
        Row->SetIndexValue(1, IntegerValue(i % Children));
        if (Storage.PutRow(Row.get(), paInsert) == prOk) Row.release();
      }
      std::vector<TSubTotalRow*> SubTotals;
      std::unordered_map<const TAbstractRow*, long long> Codes;
      for (int g = 0; g < Storage.GetRoot()->GetChildCount(); ++g) {
        auto* SubTotal = static_cast<TSubTotalRow*>(Storage.GetRoot()->GetChild(g));
        SubTotals.push_back(SubTotal);
        Codes[SubTotal] = -1 - g;
        for (int i = 0; i < SubTotal->GetChildCount(); ++i)
          Codes[SubTotal->GetChild(i)] = g * Children + i;
      }
      // The first mend after a rebuilt list indexes the list's rows once: not an operation's.
      Storage.GetRowListCount();
      Storage.Collapse(SubTotals[0]->GetChild(0));
      Storage.Expand(SubTotals[0]);
      std::vector<std::pair<int, const TAbstractRow*>> Reads;
      Reads.reserve(2 * SubTotals.size());
      Clock.Time(
          [&] {
            for (size_t g = 0; g < SubTotals.size(); ++g) {
              Storage.Collapse(SubTotals[g]->GetChild(0));
              Reads.emplace_back(Storage.GetRowListCount(), Storage.GetRow(static_cast<int>(g)));
            }
          },
          "collapse");
      Clock.Time(
          [&] {
            for (size_t g = 0; g < SubTotals.size(); ++g) {
              Storage.Expand(SubTotals[g]);
              Reads.emplace_back(Storage.GetRowListCount(),
                                 Storage.GetRow(static_cast<int>(g) * Children));
            }
          },
          "expand");
      // The same operations with the list rebuilt from the tree after each (what every
      // change but these two costs): the first hundred sub-totals.
      Clock.Time(
          [&] {
            for (int g = 0; g < Sample; ++g) {
              Storage.Collapse(SubTotals[static_cast<size_t>(g)]->GetChild(0));
              Storage.InvalidateOrder();
              Storage.GetRowListCount();
              Storage.Expand(SubTotals[static_cast<size_t>(g)]);
              Storage.InvalidateOrder();
              Storage.GetRowListCount();
            }
          },
          "rebuilt");
      Seen Codified;
      for (const auto& [Count, Row] : Reads) Codified.emplace_back(Count, Codes.at(Row));
      return SeenChecksum(Codified);
    });
    Run.Side("flat_outline", [&](Lap& Clock) {
      FlatOutline Peer(Groups, Children);
      Seen Reads;
      Reads.reserve(2 * static_cast<size_t>(Groups));
      Clock.Time(
          [&] {
            for (int g = 0; g < Groups; ++g) {
              Peer.Collapse(g);
              Reads.emplace_back(static_cast<int>(Peer.Shown.size()),
                                 Peer.Shown[static_cast<size_t>(g)]);
            }
          },
          "collapse");
      Clock.Time(
          [&] {
            for (int g = 0; g < Groups; ++g) {
              Peer.Expand(g);
              Reads.emplace_back(static_cast<int>(Peer.Shown.size()),
                                 Peer.Shown[static_cast<size_t>(g) * Children]);
            }
          },
          "expand");
      return SeenChecksum(Reads);
    });
    Run.Ratio("collapse/flat_outline", {"ours", "collapse"}, {"flat_outline", "collapse"});
    Run.Ratio("expand/flat_outline", {"ours", "expand"}, {"flat_outline", "expand"});
    // Per operation: (collapse + expand) / (2 Groups) over rebuilt / (2 Sample).
    Run.Ratio("mended/rebuilt", {"ours", "collapse+expand"}, {"ours", "rebuilt"},
              double(Sample) / double(Groups));
    Run.Scaled("collapse_ns_per_row", {"ours", "collapse"}, 1e9 / RowCount);
    Run.Scaled("expand_ns_per_row", {"ours", "expand"}, 1e9 / RowCount);
    Run.Run(State, Settings().Repetitions);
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
