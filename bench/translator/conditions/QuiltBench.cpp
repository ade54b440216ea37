// Interval lists of quilt fields, and quilts of one-field patches, beside Boost.ICL's
// interval_set on the same intervals, in one run: compare each "Quilt" row with its "Icl" row for
// the ratio. Both sides hold doubles with closed, open and half-open bounds (ICL's continuous
// intervals, which have the same meaning), so both build the same sets; the benchmark checks that
// they agree before it times anything.
//
// ICL has no peer for quilts of several fields, so subtraction and comparison of three-field
// quilts run beside a small hand-written peer: a list of boxes (one interval per field), compare
// each "Quilt" row with its "Boxes" row.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <boost/icl/continuous_interval.hpp>
#include <boost/icl/interval_set.hpp>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <utility>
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

// ---- Three-field quilts of 1,000 patches: subtraction and comparison -----------------------

// One interval per field; the peer's box is three of them.
struct Span {
  double Lo, Hi;
  bool LoIn, HiIn;
};
using Box = std::array<Span, 3>;
using Boxes = std::vector<Box>;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool IsEmpty(const Span& S) { return S.Lo > S.Hi || (S.Lo == S.Hi && !(S.LoIn && S.HiIn)); }

bool SpanContains(const Span& S, double X) {
  return (S.Lo < X || (S.Lo == X && S.LoIn)) && (X < S.Hi || (X == S.Hi && S.HiIn));
}

Span Meet(const Span& A, const Span& B) {
  Span R;
  if (A.Lo != B.Lo)
    std::tie(R.Lo, R.LoIn) = A.Lo > B.Lo ? std::pair(A.Lo, A.LoIn) : std::pair(B.Lo, B.LoIn);
  else
    std::tie(R.Lo, R.LoIn) = std::pair(A.Lo, A.LoIn && B.LoIn);
  if (A.Hi != B.Hi)
    std::tie(R.Hi, R.HiIn) = A.Hi < B.Hi ? std::pair(A.Hi, A.HiIn) : std::pair(B.Hi, B.HiIn);
  else
    std::tie(R.Hi, R.HiIn) = std::pair(A.Hi, A.HiIn && B.HiIn);
  return R;
}

bool Meets(const Box& A, const Box& B) {
  for (size_t d = 0; d < 3; ++d)
    if (IsEmpty(Meet(A[d], B[d]))) return false;
  return true;
}

// A \ B appended to Out as at most two boxes per field: on each field in turn, the parts of A
// below and above B, with the fields before it already cut down to B.
void SubtractBox(const Box& A, const Box& B, Boxes& Out) {
  if (!Meets(A, B)) {
    Out.push_back(A);
    return;
  }
  Box Rest = A;
  for (size_t d = 0; d < 3; ++d) {
    const Span Below = Meet(A[d], {-kInfinity, B[d].Lo, false, !B[d].LoIn});
    const Span Above = Meet(A[d], {B[d].Hi, kInfinity, !B[d].HiIn, false});
    for (const Span& Part : {Below, Above}) {
      if (IsEmpty(Part)) continue;
      Out.push_back(Rest);
      Out.back()[d] = Part;
    }
    Rest[d] = Meet(A[d], B[d]);
  }
}

Boxes SubtractBoxes(Boxes A, const Boxes& B) {
  Boxes Next;
  for (const Box& b : B) {
    Next.clear();
    for (const Box& a : A) SubtractBox(a, b, Next);
    A.swap(Next);
    if (A.empty()) break;
  }
  return A;
}

// As CompareQuilts: 0 equal, 1 disjoint, 2 overlapping, 3 B strictly wider, 4 A strictly wider.
int CompareBoxes(const Boxes& A, const Boxes& B) {
  const bool ACoversB = SubtractBoxes(B, A).empty();
  const bool BCoversA = SubtractBoxes(A, B).empty();
  if (ACoversB) return BCoversA ? 0 : 4;
  if (BCoversA) return 3;
  for (const Box& a : A)
    for (const Box& b : B)
      if (Meets(a, b)) return 2;
  return 1;
}

bool BoxesContain(const Boxes& Q, const std::array<double, 3>& Point) {
  for (const Box& b : Q)
    if (SpanContains(b[0], Point[0]) && SpanContains(b[1], Point[1]) &&
        SpanContains(b[2], Point[2]))
      return true;
  return false;
}

std::array<TDataField*, 3>& BoxFields() {
  static std::array<TDataField*, 3> Fields = {new TDataField("X", DoubleType),
                                              new TDataField("Y", DoubleType),
                                              new TDataField("Z", DoubleType)};
  return Fields;
}

// Count patches in slots of ten along X (a few reach into the next slot), with random spans on
// Y and Z: each box of one quilt meets a few of the other's.
Boxes RandomBoxes(int Count, unsigned Seed) {
  std::mt19937 Random(Seed);
  Boxes Result;
  Result.reserve(Count);
  for (int i = 0; i < Count; ++i) {
    Box b;
    const double x = i * 10.0 + Random() % 4;
    b[0] = {x, x + 1 + Random() % 9, Random() % 2 == 0, Random() % 2 == 0};
    for (size_t d = 1; d < 3; ++d) {
      const double y = Random() % 100;
      b[d] = {y, y + 5 + Random() % 40, Random() % 2 == 0, Random() % 2 == 0};
    }
    Result.push_back(b);
  }
  return Result;
}

std::unique_ptr<TQuilt> MakeQuilt(const Boxes& Source) {
  auto Q = std::make_unique<TQuilt>();
  for (const Box& b : Source) {
    auto* P = new TQuiltPatch;
    for (size_t d = 0; d < 3; ++d)
      P->FindOrCreateQuiltField(BoxFields()[d])
          ->AddInterval(MakeFiniteQuiltBound(DoubleValue(b[d].Lo), b[d].LoIn),
                        MakeFiniteQuiltBound(DoubleValue(b[d].Hi), b[d].HiIn));
    Q->AddPatch(P);
  }
  return Q;
}

bool QuiltContains(TQuilt& Q, const std::array<double, 3>& Point) {
  for (int i = 0; i < Q.PatchCount(); ++i) {
    TQuiltPatch* P = Q.Patches(i);
    bool All = true;
    for (size_t d = 0; d < 3 && All; ++d)
      All = P->AcceptsValue(BoxFields()[d], DoubleValue(Point[d]));
    if (All) return true;
  }
  return false;
}

// Points on whole and half units over the boxes' room, so that bounds are hit and their
// closedness is tested.
void CheckSameSet(TQuilt& Q, const Boxes& B, int Count) {
  std::mt19937 Random(8);
  for (int k = 0; k < 5000; ++k) {
    const std::array<double, 3> Point = {(Random() % (Count * 20 + 40)) / 2.0,
                                         (Random() % 300) / 2.0, (Random() % 300) / 2.0};
    if (QuiltContains(Q, Point) != BoxesContain(B, Point)) std::abort();
  }
}

// Two random quilts of Count patches, each as boxes and as a quilt, and A \ B of both kinds.
struct QuiltPair {
  Boxes BA, BB, BAMinusB;
  std::unique_ptr<TQuilt> QA, QB, QAMinusB;
};

// Made and checked once per size: the quilts and the boxes hold the same sets, and so do both
// differences.
const QuiltPair& Pair(int Count) {
  static std::map<int, QuiltPair> Pairs;
  auto [It, Made] = Pairs.try_emplace(Count);
  QuiltPair& P = It->second;
  if (Made) {
    P.BA = RandomBoxes(Count, 6);
    P.BB = RandomBoxes(Count, 7);
    P.BAMinusB = SubtractBoxes(P.BA, P.BB);
    P.QA = MakeQuilt(P.BA);
    P.QB = MakeQuilt(P.BB);
    P.QAMinusB = P.QA->Copy();
    bool Overlap;
    P.QAMinusB->SubtractQuilt(P.QB.get(), Overlap);
    CheckSameSet(*P.QA, P.BA, Count);
    CheckSameSet(*P.QB, P.BB, Count);
    CheckSameSet(*P.QAMinusB, P.BAMinusB, Count);
  }
  return P;
}

void BM_QuiltSubtract(benchmark::State& State) {
  const QuiltPair& P = Pair(static_cast<int>(State.range(0)));
  State.counters["PatchesA"] = P.QA->PatchCount();
  State.counters["PatchesB"] = P.QB->PatchCount();
  State.counters["PatchesOut"] = P.QAMinusB->PatchCount();
  for (auto _ : State) {
    auto Q = P.QA->Copy();
    bool Overlap;
    Q->SubtractQuilt(P.QB.get(), Overlap);
    benchmark::DoNotOptimize(Q->PatchCount());
  }
}

void BM_BoxesSubtract(benchmark::State& State) {
  const QuiltPair& P = Pair(static_cast<int>(State.range(0)));
  State.counters["BoxesOut"] = static_cast<double>(P.BAMinusB.size());
  for (auto _ : State) {
    const Boxes R = SubtractBoxes(P.BA, P.BB);
    benchmark::DoNotOptimize(R.size());
  }
}

// The pairs compared (second argument): 0 two overlapping quilts; 1 a quilt and its equal made
// anew; 2 A \ B and A, the first strictly inside the second.
struct Compared {
  TQuilt *QX, *QY;
  const Boxes *BX, *BY;
  int Expected;
};

Compared ComparedPair(const QuiltPair& P, int Kind) {
  static std::map<const QuiltPair*, std::unique_ptr<TQuilt>> Remade;
  switch (Kind) {
    case 0:
      return {P.QA.get(), P.QB.get(), &P.BA, &P.BB, 2};
    case 1: {
      auto& Q = Remade[&P];
      if (!Q) Q = MakeQuilt(P.BA);
      return {P.QA.get(), Q.get(), &P.BA, &P.BA, 0};
    }
    default:
      return {P.QAMinusB.get(), P.QA.get(), &P.BAMinusB, &P.BA, 3};
  }
}

void BM_QuiltCompare(benchmark::State& State) {
  const Compared C =
      ComparedPair(Pair(static_cast<int>(State.range(0))), static_cast<int>(State.range(1)));
  const int Ours = TQuilt::CompareQuilts(C.QX, C.QY, nullptr);
  if (Ours != C.Expected || CompareBoxes(*C.BX, *C.BY) != C.Expected) std::abort();
  for (auto _ : State) benchmark::DoNotOptimize(TQuilt::CompareQuilts(C.QX, C.QY, nullptr));
}

void BM_BoxesCompare(benchmark::State& State) {
  const Compared C =
      ComparedPair(Pair(static_cast<int>(State.range(0))), static_cast<int>(State.range(1)));
  for (auto _ : State) benchmark::DoNotOptimize(CompareBoxes(*C.BX, *C.BY));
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
// 100, 300 and 1,000 patches: both sides walk the other quilt's patches for each patch
// subtracted, so both grow with the square of the patch count.
BENCHMARK(BM_QuiltSubtract)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesSubtract)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuiltCompare)
    ->ArgsProduct({{100, 300, 1000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoxesCompare)
    ->ArgsProduct({{100, 300, 1000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
