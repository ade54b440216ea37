// A sorted value list beside a std::vector of the same strings, each line doing the same work
// on the same distinct texts in the same shuffled order, in one run (bench/support/PairedRun.h):
// filled by sorted adds, or by adds and one sort, beside the strings appended and sorted once
// (std::sort); searched by value beside lower_bound; the middle item deleted again and again
// beside vector erases. Every side answers a checksum of what it computed (the list's order,
// the places found, the items left); the sides must agree in an untimed check pass and in
// every timed pass, and each ratio (ours / peer) is the median over the timed passes, every
// pass's ratio on the error stream. Each line runs at 25,000, 100,000 and 400,000 items.
// Quick run: VALUELIST_BENCH_REPS=3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/PairedRun.h"
#include "platform/rtl/SysUtils.h"
#include "translator/values/StringType.h"
#include "translator/values/ValueList.h"

namespace {

using benchsupport::Checksum;
using benchsupport::PairedRun;
using translator::StringValue;
using translator::TValue;
using translator::TValueList;
using Lap = PairedRun::Lap;

int Repetitions() {
  static const int Count = static_cast<int>(benchsupport::EnvCount("VALUELIST_BENCH_REPS", 7));
  return Count;
}

// Count distinct texts in a shuffled order, as strings and as the list's values; made once per
// count.
struct Items {
  std::vector<std::string> Texts;
  std::vector<TValue> Values;
  std::vector<std::string> Sorted;  // the texts in order, for the lines that start sorted
};

const Items& ItemsOf(long Count) {
  static std::map<long, std::unique_ptr<Items>> Made;
  std::unique_ptr<Items>& Entry = Made[Count];
  if (!Entry) {
    Entry = std::make_unique<Items>();
    for (long i = 0; i < Count; ++i)
      Entry->Texts.push_back(platform::rtl::Format("value %08d", static_cast<int>(i * 7)));
    std::shuffle(Entry->Texts.begin(), Entry->Texts.end(), std::mt19937(42));
    for (const std::string& s : Entry->Texts) Entry->Values.push_back(StringValue(s));
    Entry->Sorted = Entry->Texts;
    std::sort(Entry->Sorted.begin(), Entry->Sorted.end());
  }
  return *Entry;
}

const translator::TDataType* Type() { return translator::GetStringType(255, true); }

// The list's items in its order.
uint64_t OrderSum(const TValueList& List) {
  Checksum Sum;
  for (int i = 0; i < List.Count(); ++i) Sum.Text(translator::ValueAsString(List.GetValue(i)));
  return Sum.Value();
}
uint64_t OrderSum(const std::vector<std::string>& Sorted) {
  Checksum Sum;
  for (const std::string& s : Sorted) Sum.Text(s);
  return Sum.Value();
}

void Sizes(benchmark::internal::Benchmark* Line) {
  Line->ArgName("items")->Arg(25000)->Arg(100000)->Arg(400000);
}

// ---- Filling a sorted list ----------------------------------------------------------------

// Ours adds each value to a sorted list (a search and an insert per item), or adds them all
// unsorted and sorts once by the list's own sort; the peer appends the strings and sorts once.
void Fill(benchmark::State& State) {
  const Items& Data = ItemsOf(State.range(0));
  for (auto _ : State) {
    PairedRun Run("fill");
    Run.Side("sorted_adds", [&](Lap& Clock) {
      TValueList List(Type());
      Clock.Time([&] {
        List.SetSorted(true);
        for (const TValue& Value : Data.Values) List.AddValue(Value);
      });
      return OrderSum(List);
    });
    Run.Side("add_then_sort", [&](Lap& Clock) {
      TValueList List(Type());
      Clock.Time([&] {
        for (const TValue& Value : Data.Values) List.AddValue(Value);
        List.SetSorted(true);
      });
      return OrderSum(List);
    });
    Run.Side("vector", [&](Lap& Clock) {
      std::vector<std::string> Sorted;
      Clock.Time([&] {
        Sorted.assign(Data.Texts.begin(), Data.Texts.end());
        std::sort(Sorted.begin(), Sorted.end());
      });
      return OrderSum(Sorted);
    });
    Run.Ratio("sorted_adds/vector", {"sorted_adds", ""}, {"vector", ""});
    Run.Ratio("add_then_sort/vector", {"add_then_sort", ""}, {"vector", ""});
    Run.Scaled("sorted_adds_ns_per_item", {"sorted_adds", ""}, 1e9 / double(Data.Texts.size()));
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(Fill)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Finding every item -------------------------------------------------------------------

// Every item looked up by value in the sorted list, every string by lower_bound in the sorted
// vector; both note each place found (-1 for none) and checksum the places afterwards.
void Find(benchmark::State& State) {
  const Items& Data = ItemsOf(State.range(0));
  TValueList List(Type());
  List.SetSorted(true);
  for (const TValue& Value : Data.Values) List.AddValue(Value);
  auto PlacesSum = [](const std::vector<int>& Places) {
    Checksum Sum;
    for (int Place : Places) Sum.Integer(Place);
    return Sum.Value();
  };
  for (auto _ : State) {
    PairedRun Run("find");
    Run.Side("ours", [&](Lap& Clock) {
      std::vector<int> Places(Data.Values.size());
      Clock.Time([&] {
        for (size_t k = 0; k < Data.Values.size(); ++k) {
          int Index = -1;
          Places[k] = List.Find(Data.Values[k], Index) ? Index : -1;
        }
      });
      return PlacesSum(Places);
    });
    Run.Side("lower_bound", [&](Lap& Clock) {
      std::vector<int> Places(Data.Texts.size());
      Clock.Time([&] {
        for (size_t k = 0; k < Data.Texts.size(); ++k) {
          const auto It = std::lower_bound(Data.Sorted.begin(), Data.Sorted.end(), Data.Texts[k]);
          Places[k] = It != Data.Sorted.end() && *It == Data.Texts[k]
                          ? static_cast<int>(It - Data.Sorted.begin())
                          : -1;
        }
      });
      return PlacesSum(Places);
    });
    Run.Ratio("find/lower_bound", {"ours", ""}, {"lower_bound", ""});
    Run.Scaled("ours_ns_per_find", {"ours", ""}, 1e9 / double(Data.Texts.size()));
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(Find)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Deleting from the middle -------------------------------------------------------------

// The middle item of a sorted list deleted 2,000 times, beside erases from the middle of the
// sorted vector. A vector erase moves the whole tail, so its cost grows with the count while
// the list's should not; a fixed number of deletes keeps the vector's side of the largest
// count within seconds.
constexpr int kDeletes = 2000;

void DeleteFromMiddle(benchmark::State& State) {
  const Items& Data = ItemsOf(State.range(0));
  for (auto _ : State) {
    PairedRun Run("delete from the middle");
    Run.Side("ours", [&](Lap& Clock) {
      auto List = std::make_unique<TValueList>(Type());
      List->SetSorted(true);
      for (const TValue& Value : Data.Values) List->AddValue(Value);
      Clock.Time([&] {
        for (int n = 0; n < kDeletes; ++n) List->Delete(List->Count() / 2);
      });
      return OrderSum(*List);
    });
    Run.Side("vector", [&](Lap& Clock) {
      std::vector<std::string> Sorted = Data.Sorted;
      Clock.Time([&] {
        for (int n = 0; n < kDeletes; ++n)
          Sorted.erase(Sorted.begin() + static_cast<std::ptrdiff_t>(Sorted.size() / 2));
      });
      return OrderSum(Sorted);
    });
    Run.Ratio("delete/vector", {"ours", ""}, {"vector", ""});
    Run.Scaled("ours_ns_per_delete", {"ours", ""}, 1e9 / kDeletes);
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(DeleteFromMiddle)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
