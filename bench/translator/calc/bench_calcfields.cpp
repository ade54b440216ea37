// Calculated fields on a million-row storage beside a hand-written loop that computes the same
// sums over the same storage in the same run. Net is computed on each data row (Amount * 0.8)
// and summed up the tree before aggregating: a sub-total row's Net is the sum of its children's.
// Gross is computed after aggregating: a sub-total row's Gross is its own aggregated Amount
// * 1.25. Ours reads the field on every sub-total row of every level (root, 20 regions, 20,000
// products); the hand loop walks the same tree once, reads each row's Amount and keeps both sums
// per level. Ratios (ours / hand loop) are the counters; below 1 would be faster.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/support/ThreadClock.h"
#include "translator/calc/CalcField.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace {
using namespace translator;

constexpr int kRegions = 20, kProducts = 1000, kDays = 50;  // 1,000,000 rows
constexpr int kRounds = 3;
constexpr double kNetRate = 0.8, kGrossRate = 1.25;

using benchsupport::Seconds;

// The best of a few runs of Work.
double Best(const std::function<void()>& Work) {
  double Result = Seconds(Work);
  for (int i = 1; i < kRounds; ++i) Result = std::min(Result, Seconds(Work));
  return Result;
}

std::string RegionName(int R) {
  char Text[16];
  std::snprintf(Text, sizeof Text, "Region-%02d", R);
  return Text;
}

// Keys Region, Product and Day and the aggregable Amount: the storage's levels are the root,
// the regions and the products, whose children are the data rows.
struct Sales {
  Sales() {
    Region = std::make_unique<TKeyField>("CalcBenchRegion", GetStringType(10, true));
    Product = std::make_unique<TKeyField>("CalcBenchProduct", IntegerType);
    Day = std::make_unique<TKeyField>("CalcBenchDay", IntegerType);
    Amount = std::make_unique<TDataField>("CalcBenchAmount", DoubleType);
    Amount->IsAggregable = true;
    Table = TDataTable::CreateTable("CalcBenchSales", nullptr,
                                    {Region.get(), Product.get(), Day.get()}, {Amount.get()});
    Storage = std::make_unique<TRowStorage>(Table.get());
    for (int R = 0; R < kRegions; ++R)
      for (int P = 0; P < kProducts; ++P)
        for (int D = 0; D < kDays; ++D) {
          auto Row = std::make_unique<TDataRow>(Table.get());
          Row->SetIndexValue(0, StringValue(RegionName(R)));
          Row->SetIndexValue(1, IntegerValue(P));
          Row->SetIndexValue(2, IntegerValue(D));
          Row->SetIndexValue(3, DoubleValue(double((R * 7919 + P * 131 + D * 13) % 10000) / 100));
          if (Storage->PutRow(Row.get(), paInsert) == prOk) Row.release();
        }
  }
  ~Sales() {
    Storage.reset();
    Table.reset();
  }

  std::unique_ptr<TKeyField> Region, Product, Day;
  std::unique_ptr<TDataField> Amount;
  std::unique_ptr<TDataTable> Table;
  std::unique_ptr<TRowStorage> Storage;
};

// The sum of Field's values over every sub-total row of every level.
double ReadEveryLevel(TSubTotalRow* Row, TDataField* Field) {
  double Sum = ValueAsDouble(Row->GetFieldValue(Field));
  if (Row->IsLowestLevel()) return Sum;
  for (int i = 0; i < Row->GetChildCount(); ++i)
    Sum += ReadEveryLevel(static_cast<TSubTotalRow*>(Row->GetChild(i)), Field);
  return Sum;
}

// The hand loop: each data row's Amount read once, the way the fields' events read it; Net and
// Gross of every sub-total row from
// the sums of the level below. Answers the sums of Net and of Gross over every sub-total row.
struct HandTotals {
  double Net = 0, Gross = 0;
};
HandTotals HandLoop(TSubTotalRow* Root, TDataField* AmountField) {
  HandTotals Every;
  double RootNet = 0, RootAmount = 0;
  for (int r = 0; r < Root->GetChildCount(); ++r) {
    auto* RegionRow = static_cast<TSubTotalRow*>(Root->GetChild(r));
    double RegionNet = 0, RegionAmount = 0;
    for (int p = 0; p < RegionRow->GetChildCount(); ++p) {
      auto* ProductRow = static_cast<TSubTotalRow*>(RegionRow->GetChild(p));
      double ProductNet = 0, ProductAmount = 0;
      for (int d = 0; d < ProductRow->GetChildCount(); ++d) {
        const double Amount = ValueAsDouble(ProductRow->GetChild(d)->GetFieldValue(AmountField));
        ProductNet += Amount * kNetRate;
        ProductAmount += Amount;
      }
      Every.Net += ProductNet;
      Every.Gross += ProductAmount * kGrossRate;
      RegionNet += ProductNet;
      RegionAmount += ProductAmount;
    }
    Every.Net += RegionNet;
    Every.Gross += RegionAmount * kGrossRate;
    RootNet += RegionNet;
    RootAmount += RegionAmount;
  }
  Every.Net += RootNet;
  Every.Gross += RootAmount * kGrossRate;
  return Every;
}

bool Near(double A, double B) { return std::fabs(A - B) <= 1e-9 * std::max(1.0, std::fabs(B)); }

void CalcFieldSums(benchmark::State& State) {
  for (auto _ : State) {
    Sales S;
    TDataField* Amount = S.Amount.get();
    TCalcField Net("CalcBenchNet", DoubleType, true, true);
    Net.OnCalcValue = [Amount](TCalcField*, TAbstractRow* Row) {
      return DoubleValue(ValueAsDouble(Row->GetFieldValue(Amount)) * kNetRate);
    };
    TCalcField Gross("CalcBenchGross", DoubleType, true, false);
    Gross.OnCalcValue = [Amount](TCalcField*, TAbstractRow* Row) {
      return DoubleValue(ValueAsDouble(Row->GetFieldValue(Amount)) * kGrossRate);
    };
    TSubTotalRow* Root = S.Storage->GetRoot();

    // The first read of Gross also aggregates Amount on every sub-total row.
    double OursGross = 0, OursNet = 0;
    const double GrossCold = Seconds([&] { OursGross = ReadEveryLevel(Root, &Gross); });
    const double GrossWarm = Best([&] { OursGross = ReadEveryLevel(Root, &Gross); });
    const double NetTime = Best([&] { OursNet = ReadEveryLevel(Root, &Net); });
    // Net of the products alone: a million computations, without the levels above.
    const double NetLowest = Best([&] {
      double Sum = 0;
      for (int r = 0; r < Root->GetChildCount(); ++r) {
        auto* RegionRow = static_cast<TSubTotalRow*>(Root->GetChild(r));
        for (int p = 0; p < RegionRow->GetChildCount(); ++p)
          Sum += ValueAsDouble(RegionRow->GetChild(p)->GetFieldValue(&Net));
      }
      benchmark::DoNotOptimize(Sum);
    });
    HandTotals Hand;
    const double HandTime = Best([&] { Hand = HandLoop(Root, Amount); });
    if (!Near(OursNet, Hand.Net) || !Near(OursGross, Hand.Gross)) {
      State.SkipWithError("the calculated fields and the hand loop disagree");
      return;
    }
    benchmark::DoNotOptimize(OursNet + OursGross + Hand.Net + Hand.Gross);

    State.counters["net_before_aggregating/hand"] = NetTime / HandTime;
    State.counters["net_products_only/hand"] = NetLowest / HandTime;
    State.counters["gross_after_aggregating_first_read/hand"] = GrossCold / HandTime;
    State.counters["gross_after_aggregating_again/hand"] = GrossWarm / HandTime;
    State.counters["both_first_read/hand"] = (NetTime + GrossCold) / HandTime;
    State.counters["hand_ms"] = HandTime * 1000;
  }
}
BENCHMARK(CalcFieldSums)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
