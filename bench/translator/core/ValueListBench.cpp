// A sorted value list filled from shuffled texts, and searched by value, against a std::vector
// of the same strings appended and sorted once (std::sort), and searched with lower_bound: the
// same 100,000 distinct texts in the same shuffled order everywhere. Each pairing first checks
// that both sides give the same order (or the same found places).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "translator/values/StringType.h"
#include "translator/values/ValueList.h"

namespace {

using translator::StringValue;
using translator::TValue;
using translator::TValueList;

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    for (int i = 0; i < 100000; ++i) t.push_back(platform::rtl::Format("value %08d", i * 7));
    std::shuffle(t.begin(), t.end(), std::mt19937(42));
    return t;
  }();
  return texts;
}

const std::vector<TValue>& Values() {
  static const std::vector<TValue> values = [] {
    std::vector<TValue> v;
    for (const std::string& s : Texts()) v.push_back(StringValue(s));
    return v;
  }();
  return values;
}

const translator::TDataType* Type() { return translator::GetStringType(255, true); }

void FillSorted(TValueList& List) {
  List.SetSorted(true);
  for (const TValue& value : Values()) List.AddValue(value);
}

void AddThenSort(TValueList& List) {
  for (const TValue& value : Values()) List.AddValue(value);
  List.SetSorted(true);
}

std::vector<std::string> SortedTexts() {
  std::vector<std::string> v(Texts());
  std::sort(v.begin(), v.end());
  return v;
}

// Whether the list holds exactly the peer's sorted strings, in its order.
bool SameOrder(const TValueList& List, const std::vector<std::string>& Sorted) {
  if (List.Count() != static_cast<int>(Sorted.size())) return false;
  for (int i = 0; i < List.Count(); ++i)
    if (translator::ValueAsString(List.GetValue(i)) != Sorted[static_cast<size_t>(i)]) return false;
  return true;
}

// Both ways of filling a list give the peer's order, or the benchmark stops with an error.
bool CheckedFill(benchmark::State& State, void (*Fill)(TValueList&)) {
  TValueList list(Type());
  Fill(list);
  if (SameOrder(list, SortedTexts())) return true;
  State.SkipWithError("the list's order differs from the sorted vector's");
  return false;
}

void BM_ValueListSortedAdd(benchmark::State& State) {
  if (!CheckedFill(State, FillSorted)) return;
  for (auto _ : State) {
    TValueList list(Type());
    FillSorted(list);
    benchmark::DoNotOptimize(list.Count());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Values().size()));
}

// Unsorted adds, then one sort by the list's own quicksort.
void BM_ValueListAddThenSort(benchmark::State& State) {
  if (!CheckedFill(State, AddThenSort)) return;
  for (auto _ : State) {
    TValueList list(Type());
    AddThenSort(list);
    benchmark::DoNotOptimize(list.Count());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Values().size()));
}

// The peer of both: the strings appended, then sorted once.
void BM_VectorAppendThenSort(benchmark::State& State) {
  for (auto _ : State) {
    std::vector<std::string> v(Texts());
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Texts().size()));
}

// The sum of the places found for every text, ours and the peer's.
int64_t FoundPlaces(const TValueList& List) {
  int64_t sum = 0;
  for (const TValue& value : Values()) {
    int index = -1;
    if (List.Find(value, index)) sum += index;
  }
  return sum;
}
int64_t FoundPlaces(const std::vector<std::string>& Sorted) {
  int64_t sum = 0;
  for (const std::string& s : Texts()) {
    const auto it = std::lower_bound(Sorted.begin(), Sorted.end(), s);
    if (it != Sorted.end() && *it == s) sum += it - Sorted.begin();
  }
  return sum;
}

void BM_ValueListFind(benchmark::State& State) {
  TValueList list(Type());
  FillSorted(list);
  if (FoundPlaces(list) != FoundPlaces(SortedTexts())) {
    State.SkipWithError("the places found differ from the sorted vector's");
    return;
  }
  for (auto _ : State) {
    for (const TValue& value : Values()) {
      int index;
      benchmark::DoNotOptimize(list.Find(value, index));
      benchmark::DoNotOptimize(index);
    }
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Values().size()));
}

void BM_VectorBinarySearch(benchmark::State& State) {
  const std::vector<std::string> v = SortedTexts();
  for (auto _ : State) {
    for (const std::string& s : Texts()) {
      const auto it = std::lower_bound(v.begin(), v.end(), s);
      benchmark::DoNotOptimize(it != v.end() && *it == s);
      benchmark::DoNotOptimize(it);
    }
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Texts().size()));
}

// Deletes the middle item of a sorted list until half of it is gone.
void DeleteHalf(TValueList& List) {
  for (int n = List.Count() / 2; n > 0; --n) List.Delete(List.Count() / 2);
}
void DeleteHalf(std::vector<std::string>& Sorted) {
  for (size_t n = Sorted.size() / 2; n > 0; --n)
    Sorted.erase(Sorted.begin() + static_cast<std::ptrdiff_t>(Sorted.size() / 2));
}

void BM_ValueListDeleteHalf(benchmark::State& State) {
  {
    TValueList list(Type());
    FillSorted(list);
    DeleteHalf(list);
    std::vector<std::string> v = SortedTexts();
    DeleteHalf(v);
    if (!SameOrder(list, v)) {
      State.SkipWithError("the items left differ from the sorted vector's");
      return;
    }
  }
  for (auto _ : State) {
    State.PauseTiming();
    auto list = std::make_unique<TValueList>(Type());
    FillSorted(*list);
    State.ResumeTiming();
    DeleteHalf(*list);
    benchmark::DoNotOptimize(list->Count());
    State.PauseTiming();
    list.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Values().size() / 2));
}

void BM_VectorEraseHalf(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    std::vector<std::string> v = SortedTexts();
    State.ResumeTiming();
    DeleteHalf(v);
    benchmark::DoNotOptimize(v.size());
    State.PauseTiming();
    v = {};
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Texts().size() / 2));
}

// Ours, then the peer: sorted adds and add-then-sort against append-then-sort; find against
// lower_bound; deleting half of a sorted list from its middle against vector erases.
BENCHMARK(BM_ValueListSortedAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueListAddThenSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAppendThenSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueListFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorBinarySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueListDeleteHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorEraseHalf)->Unit(benchmark::kMillisecond);

}  // namespace
