// The field registry beside std::map and std::unordered_map doing the same registrations and
// look-ups, and the table's field index beside a linear search and a hash map of the same field
// pointers, each line in one run (bench/support/PairedRun.h). Every side answers a checksum of
// what it computed (the entries in name order, the fields found, the indexes); the sides must
// agree in an untimed check pass and in every timed pass, and each ratio (ours / peer) is the
// median over the timed passes, every pass's ratio on the error stream. The registry's lines run
// at 25,000, 100,000 and 400,000 fields. Quick run: TABLES_BENCH_REPS=3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/support/PairedRun.h"
#include "platform/rtl/SysUtils.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"

namespace {

using namespace translator;
using benchsupport::Checksum;
using benchsupport::PairedRun;
using Lap = PairedRun::Lap;

constexpr int kLookups = 1000000;
constexpr int kWide = 300;
constexpr int kIndexCalls = 10000000;

int Repetitions() {
  static const int Count = static_cast<int>(benchsupport::EnvCount("TABLES_BENCH_REPS", 7));
  return Count;
}

std::string NameOf(int i) { return platform::rtl::Format("Field%06d", i); }

// Count fields, their names in creation order and a shuffled order of them. Named fields are
// in the program's field registry under their names; unnamed ones are not (a field named
// after it was made would first look for its unnamed entry through the whole registry).
struct RegistryData {
  std::vector<std::unique_ptr<TDataField>> Fields;
  std::vector<std::string> Names;
  std::vector<int> Shuffled;
  // One million names, every other one absent from the registry.
  std::vector<std::string> Queries;

  RegistryData(int Count, bool Named) {
    std::mt19937 Random(7);
    for (int i = 0; i < Count; ++i) {
      Names.push_back(NameOf(i));
      Fields.push_back(std::make_unique<TDataField>(Named ? Names.back() : "", IntegerType));
      Shuffled.push_back(i);
    }
    std::shuffle(Shuffled.begin(), Shuffled.end(), Random);
    std::uniform_int_distribution<int> Pick(0, Count - 1);
    for (int i = 0; i < kLookups; ++i)
      Queries.push_back(i % 2 == 0 ? NameOf(Pick(Random)) : "Missing" + NameOf(Pick(Random)));
  }
  int Count() const { return static_cast<int>(Fields.size()); }
};

void Sizes(benchmark::internal::Benchmark* Line) {
  Line->ArgName("fields")->Arg(25000)->Arg(100000)->Arg(400000);
}

// ---- Registering every field by name -------------------------------------------------------

// (name, field) entries in name order, as one checksum.
using TEntries = std::vector<std::pair<std::string, const platform::rtl::TObject*>>;
uint64_t EntriesSum(const TEntries& Entries) {
  Checksum Sum;
  for (const auto& [Name, Field] : Entries)
    Sum.Text(Name).Integer(static_cast<int64_t>(Field->SerialNumber()));
  return Sum.Value();
}

template <class Map>
uint64_t MapSum(const Map& Registry) {
  TEntries Entries(Registry.begin(), Registry.end());
  std::sort(Entries.begin(), Entries.end());  // an unordered map's order is its own
  return EntriesSum(Entries);
}

// A registry side: Add(name, field) into a container made and freed outside the timed part.
template <class Map>
uint64_t RegisterIntoMap(const RegistryData& D, const std::vector<int>& Order, Lap& Clock) {
  Map Registry;
  Clock.Time([&] {
    for (int i : Order) Registry.emplace(D.Names[i], D.Fields[i].get());
  });
  return MapSum(Registry);
}

// Argument: the number of fields; in order (names ascending) or shuffled.
void Register(benchmark::State& State, bool Shuffled) {
  const RegistryData D(static_cast<int>(State.range(0)), false);
  std::vector<int> Order = D.Shuffled;
  if (!Shuffled) std::sort(Order.begin(), Order.end());
  for (auto _ : State) {
    PairedRun Run(Shuffled ? "register shuffled" : "register in order");
    Run.Side("ours", [&](Lap& Clock) {
      TValueList* List = nullptr;
      EnsureRegistry(List, true);
      Clock.Time([&] {
        for (int i : Order) RegistryAdd(*List, D.Names[i], D.Fields[i].get(), "Duplicate fields: ");
      });
      TEntries Entries;
      for (int i = 0; i < List->Count(); ++i)
        Entries.emplace_back(List->Get(i), List->GetObject(i));
      FreeRegistry(List);
      return EntriesSum(Entries);
    });
    Run.Side("map", [&](Lap& Clock) {
      return RegisterIntoMap<std::map<std::string, TDataField*>>(D, Order, Clock);
    });
    Run.Side("unordered_map", [&](Lap& Clock) {
      return RegisterIntoMap<std::unordered_map<std::string, TDataField*>>(D, Order, Clock);
    });
    Run.Ratio("register/map", {"ours", ""}, {"map", ""});
    Run.Ratio("register/unordered_map", {"ours", ""}, {"unordered_map", ""});
    Run.Scaled("ours_ns_per_field", {"ours", ""}, 1e9 / D.Count());
    Run.Run(State, Repetitions());
  }
}
void RegisterInOrder(benchmark::State& State) { Register(State, false); }
void RegisterShuffled(benchmark::State& State) { Register(State, true); }
BENCHMARK(RegisterInOrder)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(RegisterShuffled)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kSecond);

// ---- 1,000,000 FindField calls, half of them missing ---------------------------------------

// Each side notes the field found for every query (nil for none); the checksum reads their
// creation numbers afterwards.
uint64_t FoundSum(const std::vector<const TDataField*>& Found) {
  Checksum Sum;
  for (const TDataField* Field : Found)
    Sum.Integer(Field ? static_cast<int64_t>(Field->SerialNumber()) : -1);
  return Sum.Value();
}

template <class Map>
void AddFindSide(PairedRun& Run, const char* Name, const RegistryData& D) {
  auto Registry = std::make_shared<Map>();
  for (int i = 0; i < D.Count(); ++i) Registry->emplace(D.Names[i], D.Fields[i].get());
  Run.Side(Name, [&D, Registry](Lap& Clock) {
    std::vector<const TDataField*> Found(D.Queries.size());
    Clock.Time([&] {
      for (size_t k = 0; k < D.Queries.size(); ++k) {
        const auto It = Registry->find(D.Queries[k]);
        Found[k] = It == Registry->end() ? nullptr : It->second;
      }
    });
    return FoundSum(Found);
  });
}

// Argument: the number of fields in the registry.
void FindFields(benchmark::State& State) {
  const RegistryData D(static_cast<int>(State.range(0)), true);
  for (auto _ : State) {
    PairedRun Run("find fields");
    Run.Side("ours", [&](Lap& Clock) {
      std::vector<const TDataField*> Found(D.Queries.size());
      Clock.Time([&] {
        for (size_t k = 0; k < D.Queries.size(); ++k)
          Found[k] = TDataField::FindField(D.Queries[k]);
      });
      return FoundSum(Found);
    });
    AddFindSide<std::map<std::string, TDataField*>>(Run, "map", D);
    AddFindSide<std::unordered_map<std::string, TDataField*>>(Run, "unordered_map", D);
    Run.Ratio("find/map", {"ours", ""}, {"map", ""});
    Run.Ratio("find/unordered_map", {"ours", ""}, {"unordered_map", ""});
    Run.Scaled("ours_ns_per_find", {"ours", ""}, 1e9 / kLookups);
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(FindFields)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kSecond);

// ---- 10,000,000 IndexOfField calls on a 300-field table ------------------------------------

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

// The index of every query, kIndexCalls in all, folded in order by a cheap running hash
// inside the timed part (the same few instructions on every side).
template <class IndexOf>
uint64_t IndexCalls(const WideTable& W, Lap& Clock, IndexOf Index) {
  uint64_t Folded = 0;
  Clock.Time([&] {
    for (int Round = 0; Round < kIndexCalls / kWide; ++Round)
      for (const TDataField* Field : W.Queries)
        Folded = Folded * 31 + static_cast<uint64_t>(Index(Field) + 1);
  });
  return Checksum().Integer(static_cast<int64_t>(Folded)).Value();
}

void IndexOfField(benchmark::State& State) {
  const WideTable W;
  std::unordered_map<const TDataField*, int> Places;
  for (size_t i = 0; i < W.Fields.size(); ++i) Places.emplace(W.Fields[i], static_cast<int>(i));
  for (auto _ : State) {
    PairedRun Run("index of field");
    Run.Side("ours", [&](Lap& Clock) {
      return IndexCalls(W, Clock, [&](const TDataField* F) { return W.Table->IndexOfField(F); });
    });
    Run.Side("linear_find", [&](Lap& Clock) {
      return IndexCalls(W, Clock, [&](const TDataField* F) {
        const auto It = std::find(W.Fields.begin(), W.Fields.end(), F);
        return It == W.Fields.end() ? -1 : static_cast<int>(It - W.Fields.begin());
      });
    });
    Run.Side("unordered_map", [&](Lap& Clock) {
      return IndexCalls(W, Clock, [&](const TDataField* F) {
        const auto It = Places.find(F);
        return It == Places.end() ? -1 : It->second;
      });
    });
    Run.Ratio("index/linear_find", {"ours", ""}, {"linear_find", ""});
    Run.Ratio("index/unordered_map", {"ours", ""}, {"unordered_map", ""});
    Run.Scaled("ours_ns_per_call", {"ours", ""}, 1e9 / kIndexCalls);
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(IndexOfField)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
