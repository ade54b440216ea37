// Sorted inserts into a value list and binary search by value, against a std::vector of the
// same strings kept sorted (lower_bound inserts, or one std::sort) and searched with
// lower_bound; the same 100,000 distinct texts in the same shuffled order everywhere.
#include <benchmark/benchmark.h>

#include <algorithm>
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

void BM_ValueListSortedAdd(benchmark::State& State) {
  Values();
  for (auto _ : State) {
    TValueList list(Type());
    FillSorted(list);
    benchmark::DoNotOptimize(list.Count());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Values().size()));
}

// Unsorted adds, then one sort by the list's own quicksort.
void BM_ValueListAddThenSort(benchmark::State& State) {
  Values();
  for (auto _ : State) {
    TValueList list(Type());
    for (const TValue& value : Values()) list.AddValue(value);
    list.SetSorted(true);
    benchmark::DoNotOptimize(list.Count());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Values().size()));
}

void BM_ValueListFind(benchmark::State& State) {
  TValueList list(Type());
  FillSorted(list);
  for (auto _ : State) {
    for (const TValue& value : Values()) {
      int index;
      benchmark::DoNotOptimize(list.Find(value, index));
    }
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Values().size()));
}

void BM_VectorSortedInsert(benchmark::State& State) {
  for (auto _ : State) {
    std::vector<std::string> v;
    for (const std::string& s : Texts()) v.insert(std::lower_bound(v.begin(), v.end(), s), s);
    benchmark::DoNotOptimize(v.data());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Texts().size()));
}

void BM_VectorAppendThenSort(benchmark::State& State) {
  for (auto _ : State) {
    std::vector<std::string> v(Texts());
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.data());
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Texts().size()));
}

void BM_VectorBinarySearch(benchmark::State& State) {
  std::vector<std::string> v(Texts());
  std::sort(v.begin(), v.end());
  for (auto _ : State) {
    for (const std::string& s : Texts())
      benchmark::DoNotOptimize(std::binary_search(v.begin(), v.end(), s));
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Texts().size()));
}

BENCHMARK(BM_ValueListSortedAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueListAddThenSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueListFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorSortedInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAppendThenSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorBinarySearch)->Unit(benchmark::kMillisecond);

}  // namespace
