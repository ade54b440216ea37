// The field registry against std::map and std::unordered_map doing the same registrations and
// look-ups, and the table's field index against a linear search of the same field pointers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"

namespace {

using namespace translator;

constexpr int kFields = 100000;
constexpr int kLookups = 1000000;
constexpr int kWide = 300;
constexpr int kIndexCalls = 10000000;

std::string NameOf(int i) { return platform::rtl::Format("Field%06d", i); }

// 100,000 unnamed fields made once, and their names in creation order and shuffled.
struct RegistryData {
  std::vector<std::unique_ptr<TDataField>> Fields;
  std::vector<std::string> Names;
  std::vector<int> Shuffled;
  // One million names, every other one absent from the registry.
  std::vector<std::string> Queries;

  RegistryData() {
    std::mt19937 Random(7);
    for (int i = 0; i < kFields; ++i) {
      Fields.push_back(std::make_unique<TDataField>("", IntegerType));
      Names.push_back(NameOf(i));
      Shuffled.push_back(i);
    }
    std::shuffle(Shuffled.begin(), Shuffled.end(), Random);
    std::uniform_int_distribution<int> Pick(0, kFields - 1);
    for (int i = 0; i < kLookups; ++i)
      Queries.push_back(i % 2 == 0 ? NameOf(Pick(Random)) : "Missing" + NameOf(Pick(Random)));
  }
};

RegistryData& Data() {
  static RegistryData* Instance = new RegistryData;  // lives for the run
  return *Instance;
}

// ---- Registering 100,000 fields by name ------------------------------------------------

void RegisterOurs(benchmark::State& State, bool Shuffled) {
  RegistryData& D = Data();
  for (auto _ : State) {
    TValueList* List = nullptr;
    EnsureRegistry(List, true);
    for (int k = 0; k < kFields; ++k) {
      const int i = Shuffled ? D.Shuffled[k] : k;
      RegistryAdd(*List, D.Names[i], D.Fields[i].get(), "Duplicate fields: ");
    }
    benchmark::DoNotOptimize(List->Count());
    State.PauseTiming();
    FreeRegistry(List);
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * kFields);
}

template <class Map>
void RegisterPeer(benchmark::State& State, bool Shuffled) {
  RegistryData& D = Data();
  for (auto _ : State) {
    Map Registry;
    for (int k = 0; k < kFields; ++k) {
      const int i = Shuffled ? D.Shuffled[k] : k;
      Registry.emplace(D.Names[i], D.Fields[i].get());
    }
    benchmark::DoNotOptimize(Registry.size());
    State.PauseTiming();
    Map().swap(Registry);
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * kFields);
}

void BM_RegisterFieldsInOrder(benchmark::State& S) { RegisterOurs(S, false); }
void BM_RegisterFieldsShuffled(benchmark::State& S) { RegisterOurs(S, true); }
void BM_RegisterMapInOrder(benchmark::State& S) {
  RegisterPeer<std::map<std::string, TDataField*>>(S, false);
}
void BM_RegisterMapShuffled(benchmark::State& S) {
  RegisterPeer<std::map<std::string, TDataField*>>(S, true);
}
void BM_RegisterUnorderedMapShuffled(benchmark::State& S) {
  RegisterPeer<std::unordered_map<std::string, TDataField*>>(S, true);
}
BENCHMARK(BM_RegisterFieldsInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterMapInOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterFieldsShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterMapShuffled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterUnorderedMapShuffled)->Unit(benchmark::kMillisecond);

// ---- 1,000,000 FindField calls, half of them missing -----------------------------------

void BM_FindField(benchmark::State& State) {
  RegistryData& D = Data();
  for (int i = 0; i < kFields; ++i) D.Fields[i]->SetFieldName(D.Names[i]);
  for (auto _ : State)
    for (const std::string& Name : D.Queries) benchmark::DoNotOptimize(TDataField::FindField(Name));
  for (int i = 0; i < kFields; ++i) D.Fields[i]->SetFieldName("");
  State.SetItemsProcessed(State.iterations() * kLookups);
}

template <class Map>
void FindPeer(benchmark::State& State) {
  RegistryData& D = Data();
  Map Registry;
  for (int i = 0; i < kFields; ++i) Registry.emplace(D.Names[i], D.Fields[i].get());
  for (auto _ : State)
    for (const std::string& Name : D.Queries) {
      auto it = Registry.find(Name);
      benchmark::DoNotOptimize(it == Registry.end() ? nullptr : it->second);
    }
  State.SetItemsProcessed(State.iterations() * kLookups);
}

void BM_FindMap(benchmark::State& S) { FindPeer<std::map<std::string, TDataField*>>(S); }
void BM_FindUnorderedMap(benchmark::State& S) {
  FindPeer<std::unordered_map<std::string, TDataField*>>(S);
}
BENCHMARK(BM_FindField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUnorderedMap)->Unit(benchmark::kMillisecond);

// ---- 10,000,000 IndexOfField calls on a 300-field table --------------------------------

struct WideTable {
  std::vector<std::unique_ptr<TDataField>> Owned;
  std::vector<TDataField*> Fields;
  std::vector<const TDataField*> Queries;  // every field, in a shuffled order
  std::unique_ptr<TDataTable> Table;

  WideTable() {
    for (int i = 0; i < kWide; ++i) {
      Owned.push_back(std::make_unique<TDataField>("", IntegerType));
      Fields.push_back(Owned.back().get());
    }
    Table = TDataTable::CreateTable("", nullptr, {Fields.begin(), Fields.begin() + 10},
                                    {Fields.begin() + 10, Fields.end()});
    Queries.assign(Fields.begin(), Fields.end());
    std::shuffle(Queries.begin(), Queries.end(), std::mt19937(11));
  }
};

WideTable& Wide() {
  static WideTable* Instance = new WideTable;  // lives for the run
  return *Instance;
}

void BM_IndexOfField(benchmark::State& State) {
  WideTable& W = Wide();
  for (auto _ : State)
    for (const TDataField* Field : W.Queries)
      benchmark::DoNotOptimize(W.Table->IndexOfField(Field));
  State.SetItemsProcessed(State.iterations() * kWide);
}

void BM_IndexOfFieldLinearFind(benchmark::State& State) {
  WideTable& W = Wide();
  for (auto _ : State)
    for (const TDataField* Field : W.Queries) {
      auto it = std::find(W.Fields.begin(), W.Fields.end(), Field);
      benchmark::DoNotOptimize(it == W.Fields.end() ? -1 : static_cast<int>(it - W.Fields.begin()));
    }
  State.SetItemsProcessed(State.iterations() * kWide);
}
BENCHMARK(BM_IndexOfField)->Iterations(kIndexCalls / kWide);
BENCHMARK(BM_IndexOfFieldLinearFind)->Iterations(kIndexCalls / kWide);

}  // namespace
