// The field registry against std::map and std::unordered_map doing the same registrations and
// look-ups, and the table's field index against a linear search of the same field pointers.
// Each benchmark first checks that its side gives the same answers as the other side: the same
// entries in the same order, the same fields found, the same indexes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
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

// The entries of a registry and of a map in their order, as (name, field) pairs.
using TEntries = std::vector<std::pair<std::string, const void*>>;

TEntries EntriesOf(const TValueList& List) {
  TEntries Entries;
  for (int i = 0; i < List.Count(); ++i) Entries.emplace_back(List.Get(i), List.GetObject(i));
  return Entries;
}
template <class Map>
TEntries EntriesOf(const Map& Registry) {
  TEntries Entries(Registry.begin(), Registry.end());
  std::sort(Entries.begin(), Entries.end());  // an unordered map's order is its own
  return Entries;
}

void RegisterAll(TValueList& List, bool Shuffled) {
  RegistryData& D = Data();
  for (int k = 0; k < kFields; ++k) {
    const int i = Shuffled ? D.Shuffled[k] : k;
    RegistryAdd(List, D.Names[i], D.Fields[i].get(), "Duplicate fields: ");
  }
}
template <class Map>
void RegisterAll(Map& Registry, bool Shuffled) {
  RegistryData& D = Data();
  for (int k = 0; k < kFields; ++k) {
    const int i = Shuffled ? D.Shuffled[k] : k;
    Registry.emplace(D.Names[i], D.Fields[i].get());
  }
}

// The registry and a std::map hold the same entries in the same order after registering.
bool SameRegistrations(benchmark::State& State, bool Shuffled) {
  TValueList* List = nullptr;
  EnsureRegistry(List, true);
  RegisterAll(*List, Shuffled);
  std::map<std::string, TDataField*> Registry;
  RegisterAll(Registry, Shuffled);
  const bool Same = EntriesOf(*List) == EntriesOf(Registry);
  FreeRegistry(List);
  if (!Same) State.SkipWithError("the registry's entries differ from the map's");
  return Same;
}

void RegisterOurs(benchmark::State& State, bool Shuffled) {
  if (!SameRegistrations(State, Shuffled)) return;
  for (auto _ : State) {
    TValueList* List = nullptr;
    EnsureRegistry(List, true);
    RegisterAll(*List, Shuffled);
    benchmark::DoNotOptimize(List->Count());
    State.PauseTiming();
    FreeRegistry(List);
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * kFields);
}

template <class Map>
void RegisterPeer(benchmark::State& State, bool Shuffled) {
  if (!SameRegistrations(State, Shuffled)) return;
  {
    Map Registry;
    RegisterAll(Registry, Shuffled);
    std::map<std::string, TDataField*> Ordered;
    RegisterAll(Ordered, Shuffled);
    if (EntriesOf(Registry) != EntriesOf(Ordered)) {
      State.SkipWithError("the map's entries differ from the ordered map's");
      return;
    }
  }
  for (auto _ : State) {
    Map Registry;
    RegisterAll(Registry, Shuffled);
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

// The creation numbers of the fields found for every query (-1 for none), summed: the same
// for the registry and the maps.
template <class FindName>
int64_t FoundSum(FindName Find) {
  RegistryData& D = Data();
  int64_t Sum = 0;
  for (const std::string& Name : D.Queries) {
    const TDataField* Field = Find(Name);
    Sum += Field == nullptr ? -1 : static_cast<int64_t>(Field->SerialNumber() % 1000003);
  }
  return Sum;
}
int64_t MapFoundSum() {
  RegistryData& D = Data();
  std::map<std::string, TDataField*> Registry;
  for (int i = 0; i < kFields; ++i) Registry.emplace(D.Names[i], D.Fields[i].get());
  return FoundSum([&](const std::string& Name) -> const TDataField* {
    const auto it = Registry.find(Name);
    return it == Registry.end() ? nullptr : it->second;
  });
}

void BM_FindField(benchmark::State& State) {
  RegistryData& D = Data();
  for (int i = 0; i < kFields; ++i) D.Fields[i]->SetFieldName(D.Names[i]);
  if (FoundSum([](const std::string& Name) { return TDataField::FindField(Name); }) ==
      MapFoundSum()) {
    for (auto _ : State)
      for (const std::string& Name : D.Queries)
        benchmark::DoNotOptimize(TDataField::FindField(Name));
  } else {
    State.SkipWithError("the fields found differ from the map's");
  }
  for (int i = 0; i < kFields; ++i) D.Fields[i]->SetFieldName("");
  State.SetItemsProcessed(State.iterations() * kLookups);
}

template <class Map>
void FindPeer(benchmark::State& State) {
  RegistryData& D = Data();
  Map Registry;
  for (int i = 0; i < kFields; ++i) Registry.emplace(D.Names[i], D.Fields[i].get());
  const auto Find = [&](const std::string& Name) -> const TDataField* {
    const auto it = Registry.find(Name);
    return it == Registry.end() ? nullptr : it->second;
  };
  if (FoundSum(Find) != MapFoundSum()) {
    State.SkipWithError("the fields found differ from the ordered map's");
    return;
  }
  for (auto _ : State)
    for (const std::string& Name : D.Queries) benchmark::DoNotOptimize(Find(Name));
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

int LinearIndexOf(const WideTable& W, const TDataField* Field) {
  const auto it = std::find(W.Fields.begin(), W.Fields.end(), Field);
  return it == W.Fields.end() ? -1 : static_cast<int>(it - W.Fields.begin());
}

// The table's index and the linear search agree on every field.
bool SameIndexes(benchmark::State& State) {
  WideTable& W = Wide();
  for (const TDataField* Field : W.Queries)
    if (W.Table->IndexOfField(Field) != LinearIndexOf(W, Field)) {
      State.SkipWithError("the table's index differs from the linear search");
      return false;
    }
  return true;
}

void BM_IndexOfField(benchmark::State& State) {
  if (!SameIndexes(State)) return;
  WideTable& W = Wide();
  for (auto _ : State)
    for (const TDataField* Field : W.Queries)
      benchmark::DoNotOptimize(W.Table->IndexOfField(Field));
  State.SetItemsProcessed(State.iterations() * kWide);
}

void BM_IndexOfFieldLinearFind(benchmark::State& State) {
  if (!SameIndexes(State)) return;
  WideTable& W = Wide();
  for (auto _ : State)
    for (const TDataField* Field : W.Queries) benchmark::DoNotOptimize(LinearIndexOf(W, Field));
  State.SetItemsProcessed(State.iterations() * kWide);
}
BENCHMARK(BM_IndexOfField)->Iterations(kIndexCalls / kWide);
BENCHMARK(BM_IndexOfFieldLinearFind)->Iterations(kIndexCalls / kWide);

}  // namespace
