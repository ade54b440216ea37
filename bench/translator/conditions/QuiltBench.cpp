// Interval lists of quilt fields, and quilts of one-field patches, beside Boost.ICL's
// interval_set on the same intervals, in one run: compare each "Quilt" row with its "Icl" row for
// the ratio. Both sides hold doubles with closed, open and half-open bounds (ICL's continuous
// intervals, which have the same meaning), so both build the same sets; the benchmark checks that
// they agree before it times anything.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/icl/continuous_interval.hpp>
#include <boost/icl/interval_set.hpp>
#include <cstdlib>
#include <random>
#include <vector>

#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltValueList.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"

namespace {
using namespace translator;

using IclInterval = boost::icl::continuous_interval<double>;
using IclSet = boost::icl::interval_set<double, std::less, IclInterval>;

struct Shape {
  double Start, End;
  bool StartIn, EndIn;
};

IclInterval ToIcl(const Shape& S) {
  const boost::icl::interval_bounds Bounds(
      static_cast<boost::icl::bound_type>((S.StartIn ? 2 : 0) | (S.EndIn ? 1 : 0)));
  return IclInterval(S.Start, S.End, Bounds);
}

// Intervals of random length over a line about ten times as long as their count, in random
// order: many stand apart, many overlap or touch and merge.
std::vector<Shape> RandomIntervals(int Count, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::vector<Shape> Result;
  Result.reserve(Count);
  for (int k = 0; k < Count; ++k) {
    const double a = Random() % (Count * 10);
    const double b = a + 1 + Random() % 6;
    Result.push_back({a, b, Random() % 2 == 0, Random() % 2 == 0});
  }
  return Result;
}

// Sorted, apart intervals (one per slot of ten), as lists reach a split after merging.
std::vector<Shape> SlottedIntervals(int Count, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::vector<Shape> Result;
  Result.reserve(Count);
  for (int k = 0; k < Count; ++k) {
    const double a = k * 10.0 + Random() % 4;
    const double b = a + 1 + Random() % 5;
    Result.push_back({a, b, Random() % 2 == 0, Random() % 2 == 0});
  }
  return Result;
}

TDataField& Field() {
  static TDataField* Field = new TDataField("", DoubleType);
  return *Field;
}

void Fill(TQuiltValueList& List, const std::vector<Shape>& Shapes) {
  for (const Shape& S : Shapes)
    List.AddInterval(MakeFiniteQuiltBound(DoubleValue(S.Start), S.StartIn),
                     MakeFiniteQuiltBound(DoubleValue(S.End), S.EndIn));
}

void Fill(IclSet& Set, const std::vector<Shape>& Shapes) {
  for (const Shape& S : Shapes) Set.add(ToIcl(S));
}

constexpr int kIntervals = 100000;
constexpr int kProbes = 1000000;

const std::vector<Shape>& Added() {
  static const std::vector<Shape> Shapes = RandomIntervals(kIntervals, 1);
  return Shapes;
}

std::vector<double> ProbePoints() {
  std::mt19937 Random(2);
  std::vector<double> Points(kProbes);
  for (double& x : Points) x = (Random() % (kIntervals * 20)) / 2.0;
  return Points;
}

const std::vector<double>& Probes() {
  static const std::vector<double> Points = ProbePoints();
  return Points;
}

const std::vector<TValue>& ProbeValues() {
  static const std::vector<TValue> Values = [] {
    std::vector<TValue> v;
    v.reserve(kProbes);
    for (double x : Probes()) v.push_back(DoubleValue(x));
    return v;
  }();
  return Values;
}

// Both sides must build the same set and answer every probe alike.
void CheckAgreement() {
  TQuiltValueList List(&Field());
  IclSet Set;
  Fill(List, Added());
  Fill(Set, Added());
  if (static_cast<size_t>(List.Count()) != Set.iterative_size()) std::abort();
  for (size_t i = 0; i < Probes().size(); i += 97)
    if (List.Contains(ProbeValues()[i]) != boost::icl::contains(Set, Probes()[i])) std::abort();
}

// ---- 100,000 AddInterval, then 1,000,000 value tests -----------------------------------------

void BM_QuiltAddThenContains(benchmark::State& State) {
  CheckAgreement();
  for (auto _ : State) {
    TQuiltValueList List(&Field());
    Fill(List, Added());
    int Hits = 0;
    for (const TValue& v : ProbeValues()) Hits += List.Contains(v);
    benchmark::DoNotOptimize(Hits);
  }
}

void BM_IclAddThenContains(benchmark::State& State) {
  for (auto _ : State) {
    IclSet Set;
    Fill(Set, Added());
    int Hits = 0;
    for (double x : Probes()) Hits += boost::icl::contains(Set, x);
    benchmark::DoNotOptimize(Hits);
  }
}

void BM_QuiltAddInterval(benchmark::State& State) {
  for (auto _ : State) {
    TQuiltValueList List(&Field());
    Fill(List, Added());
    benchmark::DoNotOptimize(List.Count());
  }
  State.SetItemsProcessed(State.iterations() * kIntervals);
}

void BM_IclAdd(benchmark::State& State) {
  for (auto _ : State) {
    IclSet Set;
    Fill(Set, Added());
    benchmark::DoNotOptimize(Set.iterative_size());
  }
  State.SetItemsProcessed(State.iterations() * kIntervals);
}

void BM_QuiltContains(benchmark::State& State) {
  TQuiltValueList List(&Field());
  Fill(List, Added());
  for (auto _ : State) {
    int Hits = 0;
    for (const TValue& v : ProbeValues()) Hits += List.Contains(v);
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(State.iterations() * kProbes);
}

void BM_IclContains(benchmark::State& State) {
  IclSet Set;
  Fill(Set, Added());
  for (auto _ : State) {
    int Hits = 0;
    for (double x : Probes()) Hits += boost::icl::contains(Set, x);
    benchmark::DoNotOptimize(Hits);
  }
  State.SetItemsProcessed(State.iterations() * kProbes);
}

// ---- SplitLists of two 100,000-interval lists: intersection and both differences ------------

const std::vector<Shape>& SplitA() {
  static const std::vector<Shape> Shapes = SlottedIntervals(kIntervals, 3);
  return Shapes;
}
const std::vector<Shape>& SplitB() {
  static const std::vector<Shape> Shapes = SlottedIntervals(kIntervals, 4);
  return Shapes;
}

void BM_QuiltSplitLists(benchmark::State& State) {
  TQuiltValueList A(&Field()), B(&Field());
  Fill(A, SplitA());
  Fill(B, SplitB());
  IclSet IA, IB;
  Fill(IA, SplitA());
  Fill(IB, SplitB());
  {
    TQuiltValueList Both(&Field()), OnlyA(&Field()), OnlyB(&Field());
    bool Overlap, AHasMore, BHasMore;
    A.SplitLists(B, Overlap, AHasMore, BHasMore, &Both, &OnlyA, &OnlyB);
    if (static_cast<size_t>(Both.Count()) != (IA & IB).iterative_size() ||
        static_cast<size_t>(OnlyA.Count()) != (IA - IB).iterative_size() ||
        static_cast<size_t>(OnlyB.Count()) != (IB - IA).iterative_size())
      std::abort();
  }
  for (auto _ : State) {
    TQuiltValueList Both(&Field()), OnlyA(&Field()), OnlyB(&Field());
    bool Overlap, AHasMore, BHasMore;
    A.SplitLists(B, Overlap, AHasMore, BHasMore, &Both, &OnlyA, &OnlyB);
    benchmark::DoNotOptimize(Both.Count() + OnlyA.Count() + OnlyB.Count());
  }
}

void BM_IclIntersectAndDifferences(benchmark::State& State) {
  IclSet A, B;
  Fill(A, SplitA());
  Fill(B, SplitB());
  for (auto _ : State) {
    const IclSet Both = A & B;
    const IclSet OnlyA = A - B;
    const IclSet OnlyB = B - A;
    benchmark::DoNotOptimize(Both.iterative_size() + OnlyA.iterative_size() +
                             OnlyB.iterative_size());
  }
}

// The intersection alone, where ICL can do less work than the three-way sweep.
void BM_QuiltSplitIntersectionOnly(benchmark::State& State) {
  TQuiltValueList A(&Field()), B(&Field());
  Fill(A, SplitA());
  Fill(B, SplitB());
  for (auto _ : State) {
    TQuiltValueList Both(&Field());
    bool Overlap, AHasMore, BHasMore;
    A.SplitLists(B, Overlap, AHasMore, BHasMore, &Both, nullptr, nullptr);
    benchmark::DoNotOptimize(Both.Count());
  }
}

void BM_IclIntersection(benchmark::State& State) {
  IclSet A, B;
  Fill(A, SplitA());
  Fill(B, SplitB());
  for (auto _ : State) {
    const IclSet Both = A & B;
    benchmark::DoNotOptimize(Both.iterative_size());
  }
}

// ---- Union of 10,000 single-key patches: points of one field, in random order --------------

constexpr int kPatches = 10000;

const std::vector<double>& PatchKeys() {
  static const std::vector<double> Keys = [] {
    std::vector<double> k(kPatches);
    for (int i = 0; i < kPatches; ++i) k[i] = 2.0 * i;
    std::shuffle(k.begin(), k.end(), std::mt19937(5));
    return k;
  }();
  return Keys;
}

void UnitePatches(TQuilt& Q) {
  for (double k : PatchKeys()) {
    auto* P = new TQuiltPatch;
    P->FindOrCreateQuiltField(&Field())->AddValue(DoubleValue(k));
    Q.AddPatch(P);
  }
}

void BM_QuiltUnionSingleKeyPatches(benchmark::State& State) {
  {
    // The patches merge into one whose field holds every key, as ICL holds every point.
    TQuilt Q;
    UnitePatches(Q);
    if (Q.PatchCount() != 1 ||
        Q.Patches(0)->FindQuiltField(&Field(), false)->GetCount() != kPatches)
      std::abort();
  }
  for (auto _ : State) {
    TQuilt Q;
    UnitePatches(Q);
    benchmark::DoNotOptimize(Q.PatchCount());
  }
}

void BM_IclUnionSingleKeys(benchmark::State& State) {
  for (auto _ : State) {
    IclSet Set;
    for (double k : PatchKeys()) Set.add(IclInterval(k, k, boost::icl::interval_bounds::closed()));
    benchmark::DoNotOptimize(Set.iterative_size());
  }
}

BENCHMARK(BM_QuiltAddThenContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IclAddThenContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuiltAddInterval)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IclAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuiltContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IclContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuiltSplitLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IclIntersectAndDifferences)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuiltSplitIntersectionOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IclIntersection)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuiltUnionSingleKeyPatches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IclUnionSingleKeys)->Unit(benchmark::kMillisecond);

}  // namespace
