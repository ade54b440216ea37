// The index container against std::unordered_map on the same keys, and against the plain
// overflow-list search that the container would do without its overflow index; and many small
// containers (as field sets and quilt fields are) against std::unordered_set.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "translator/core/IndexContainer.h"

namespace {

using translator::TIndexContainer;
using translator::TIndexContainerIterator;
using translator::TObject;

// Passed to every TIndexContainer and used as the modulus in LinearOverflowContainer. With that
// modulus at most 101 keys can sit in buckets, so 10,000 keys leave at least 9,899 in the overflow
// list.
constexpr int kHashSize = 101;

// The first N of one set of keys made in one go, so every benchmark sees the same objects.
std::vector<TObject*> Keys(size_t N) {
  // Grows and never shrinks, so a later call for a larger N reuses the first objects. The objects
  // live on the heap under unique_ptr, so the returned pointers stay valid when this vector
  // reallocates.
  static std::vector<std::unique_ptr<TObject>> objects;
  while (objects.size() < N) objects.push_back(std::make_unique<TObject>());
  // Only the raw pointers are copied. A call for N yields the first N objects, so two benchmarks
  // with the same argument use identical keys.
  std::vector<TObject*> keys;
  for (size_t i = 0; i < N; ++i) keys.push_back(objects[i].get());
  return keys;
}

// The container as it would be with a linear search of the overflow list on every look-up.
class LinearOverflowContainer {
 public:
  // The first key of a bucket takes the bucket. Any other distinct key with the same hash goes to
  // the overflow list after a linear duplicate check, so each Add costs the overflow size and a
  // whole fill is quadratic. A key already present is ignored and its data is not replaced.
  void Add(TObject* Key, TObject* Data) {
    const size_t h = Key->SerialNumber() % kHashSize;
    if (FBuckets.size() <= h) {
      // Both vectors are resized together so FBucketData stays index-aligned with FBuckets.
      FBuckets.resize(h + 1, nullptr);
      FBucketData.resize(h + 1, nullptr);
    }
    if (FBuckets[h] == nullptr) {
      FBuckets[h] = Key;
      FBucketData[h] = Data;
    } else if (FBuckets[h] != Key &&
               std::find(FOverflow.begin(), FOverflow.end(), Key) == FOverflow.end()) {
      // The two overflow vectors are appended together; Find relies on a key's position in
      // FOverflow being its data's position in FOverflowData.
      FOverflow.push_back(Key);
      FOverflowData.push_back(Data);
    }
  }
  bool Find(const TObject* Key, TObject*& Data) const {
    const size_t h = Key->SerialNumber() % kHashSize;
    // Cleared first so Data is nullptr on every false return.
    Data = nullptr;
    // An out-of-range or empty bucket proves the key was never added, because Add always fills the
    // bucket before using the overflow list.
    if (h >= FBuckets.size() || FBuckets[h] == nullptr) return false;
    if (FBuckets[h] == Key) {
      Data = FBucketData[h];
      return true;
    }
    const auto it = std::find(FOverflow.begin(), FOverflow.end(), Key);
    if (it == FOverflow.end()) return false;
    // The key's position in FOverflow is reused as the index into the parallel data vector.
    Data = FOverflowData[static_cast<size_t>(it - FOverflow.begin())];
    return true;
  }

 private:
  // FBuckets and FBucketData are indexed by hash; FOverflow and FOverflowData hold the colliding
  // keys in insertion order.
  std::vector<TObject*> FBuckets, FBucketData, FOverflow, FOverflowData;
};

// Construction, filling and destruction all fall inside the timed loop. Each key is also stored as
// its own data.
void BM_IndexContainerAdd(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  for (auto _ : State) {
    TIndexContainer c(kHashSize, true);
    for (TObject* key : keys) c.AddIndexData(key, key);
    benchmark::DoNotOptimize(c);
  }
  // Counts keys, not containers, per iteration.
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_IndexContainerFind(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  // Filled once before timing, so only the look-ups are measured.
  TIndexContainer c(kHashSize, true);
  for (TObject* key : keys) c.AddIndexData(key, key);
  for (auto _ : State) {
    for (TObject* key : keys) {
      TObject* data;
      benchmark::DoNotOptimize(c.Find(key, data));
    }
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_IndexContainerIterate(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  TIndexContainer c(kHashSize, true);
  for (TObject* key : keys) c.AddIndexData(key, key);
  for (auto _ : State) {
    // The walk visits every stored item, which is why the item count below is N.
    for (TIndexContainerIterator it(&c); !it.Eof(); it.Next()) benchmark::DoNotOptimize(it.Data());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Removal stays linear in the overflow list (finding the place and closing the gap).
void BM_IndexContainerRemoveAll(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  for (auto _ : State) {
    // The rebuild is paused so that only the removals are timed.
    State.PauseTiming();
    TIndexContainer c(kHashSize, true);
    for (TObject* key : keys) c.AddIndexData(key, key);
    State.ResumeTiming();
    for (TObject* key : keys) c.Remove(key);
    benchmark::DoNotOptimize(c.IsEmpty());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_UnorderedMapRemoveAll(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  for (auto _ : State) {
    State.PauseTiming();
    // The same fill-then-remove as the index container, for a like-for-like ratio.
    std::unordered_map<const TObject*, TObject*> m;
    for (TObject* key : keys) m.try_emplace(key, key);
    State.ResumeTiming();
    for (TObject* key : keys) m.erase(key);
    benchmark::DoNotOptimize(m.empty());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_LinearOverflowAdd(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  for (auto _ : State) {
    // With 10,000 keys the overflow list grows to about 9,900 entries, each Add scanning it once.
    LinearOverflowContainer c;
    for (TObject* key : keys) c.Add(key, key);
    benchmark::DoNotOptimize(c);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_LinearOverflowFind(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  // Built once before timing. Every look-up that misses its bucket scans the overflow list
  // linearly.
  LinearOverflowContainer c;
  for (TObject* key : keys) c.Add(key, key);
  for (auto _ : State) {
    for (TObject* key : keys) {
      TObject* data;
      benchmark::DoNotOptimize(c.Find(key, data));
    }
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_UnorderedMapAdd(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  for (auto _ : State) {
    std::unordered_map<const TObject*, TObject*> m;
    for (TObject* key : keys) m.try_emplace(key, key);
    benchmark::DoNotOptimize(m);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_UnorderedMapFind(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  std::unordered_map<const TObject*, TObject*> m;
  for (TObject* key : keys) m.try_emplace(key, key);
  for (auto _ : State) {
    for (TObject* key : keys) benchmark::DoNotOptimize(m.find(key));
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_UnorderedMapIterate(benchmark::State& State) {
  const auto keys = Keys(static_cast<size_t>(State.range(0)));
  std::unordered_map<const TObject*, TObject*> m;
  for (TObject* key : keys) m.try_emplace(key, key);
  for (auto _ : State) {
    for (const auto& entry : m) benchmark::DoNotOptimize(entry.second);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

// ---- 1,000 small containers of N keys each: made, filled and freed ---------------------------

constexpr int kSmallContainers = 1000;

// Each of the 1,000 containers gets its own slice of keys, keys[c * n + k]. With n = 4, for
// example, container 2 gets keys 8 to 11, so no key is shared between containers.
void BM_IndexContainerSmall(benchmark::State& State) {
  const size_t n = static_cast<size_t>(State.range(0));
  // Needs 1,000 × n objects: up to 16,000 for the largest argument.
  const auto keys = Keys(kSmallContainers * n);
  for (auto _ : State) {
    for (size_t c = 0; c < kSmallContainers; ++c) {
      TIndexContainer container(kHashSize, false);
      for (size_t k = 0; k < n; ++k) container.AddIndex(keys[c * n + k]);
      benchmark::DoNotOptimize(container.IsEmpty());
    }
  }
  // Counts containers, not keys, so the per-item rate compares whole make-fill-free cycles.
  State.SetItemsProcessed(State.iterations() * kSmallContainers);
}

void BM_UnorderedSetSmall(benchmark::State& State) {
  const size_t n = static_cast<size_t>(State.range(0));
  const auto keys = Keys(kSmallContainers * n);
  for (auto _ : State) {
    for (size_t c = 0; c < kSmallContainers; ++c) {
      std::unordered_set<const TObject*> set;
      for (size_t k = 0; k < n; ++k) set.insert(keys[c * n + k]);
      benchmark::DoNotOptimize(set.empty());
    }
  }
  State.SetItemsProcessed(State.iterations() * kSmallContainers);
}

// The small-container lines run at 1, 4 and 16 keys, reported in microseconds.
BENCHMARK(BM_IndexContainerSmall)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedSetSmall)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexContainerAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexContainerFind)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexContainerIterate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexContainerRemoveAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapRemoveAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Quadratic: 10,000 keys only, to keep the run short.
BENCHMARK(BM_LinearOverflowAdd)->Arg(10000)->Unit(benchmark::kMillisecond);
// Limited to 10,000 keys like the Add line above.
BENCHMARK(BM_LinearOverflowFind)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapAdd)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapFind)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapIterate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
