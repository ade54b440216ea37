// Interval lists of quilt fields and quilts beside their peers, each line doing the same work
// on the same data in one run (bench/support/PairedRun.h): every side answers a checksum of
// what it computed, the sides must agree in an untimed check pass and in every timed pass, and
// each ratio (ours / peer) is the median over the timed passes; every pass's ratio goes to the
// error stream.
//
// Interval lists and quilts of one field run beside Boost.ICL's interval_set of doubles with
// closed, open and half-open bounds (ICL's continuous intervals, which have the same meaning):
// the checksum is the list of intervals both sides end with. ICL has no peer for quilts of
// several fields, so subtraction and comparison of three-field quilts run beside a small
// hand-written peer, a list of boxes (one interval per field) that cuts a box only by the boxes
// that can meet it: the boxes are sorted by their low end on X and a sweep keeps the ones whose
// X range reaches the box at hand. Its checksum is the membership of a fixed set of points on
// whole and half units (so that bounds are hit and their closedness is tested), for every copy
// a pass subtracts; comparisons check the relation each side answers.
//
// Each side is given its operands in its own form, made outside the timed part (a set
// operation consumes its left operand, so each timed repetition gets a copy made beforehand),
// and frees what it made outside it. Quick run: QUILT_BENCH_REPS=3.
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
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/support/PairedRun.h"
#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltValueList.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"

namespace {
using namespace translator;
using benchsupport::Checksum;
using benchsupport::PairedRun;
using Lap = PairedRun::Lap;

using IclInterval = boost::icl::continuous_interval<double>;
using IclSet = boost::icl::interval_set<double, std::less, IclInterval>;

int Repetitions() {
  static const int Count = static_cast<int>(benchsupport::EnvCount("QUILT_BENCH_REPS", 7));
  return Count;
}

struct Shape {
  double Start, End;
  bool StartIn, EndIn;
};

IclInterval ToIcl(const Shape& S) {
  const boost::icl::interval_bounds Bounds(
      static_cast<boost::icl::bound_type>((S.StartIn ? 2 : 0) | (S.EndIn ? 1 : 0)));
  return IclInterval(S.Start, S.End, Bounds);
}

TQuiltBound StartOf(const Shape& S) {
  return MakeFiniteQuiltBound(DoubleValue(S.Start), S.StartIn);
}
TQuiltBound EndOf(const Shape& S) { return MakeFiniteQuiltBound(DoubleValue(S.End), S.EndIn); }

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
  for (const Shape& S : Shapes) List.AddInterval(StartOf(S), EndOf(S));
}

void Fill(IclSet& Set, const std::vector<Shape>& Shapes) {
  for (const Shape& S : Shapes) Set.add(ToIcl(S));
}

// ---- Checksums of interval sets: the intervals in order, each as its two ends and sides ---

void AddInterval(Checksum& Sum, double Lo, bool LoIn, double Hi, bool HiIn) {
  Sum.Real(Lo).Integer(LoIn).Real(Hi).Integer(HiIn);
}

uint64_t SumOf(const TQuiltValueList& List) {
  Checksum Sum;
  Sum.Integer(List.Count());
  for (int i = 0; i < List.Count(); ++i) {
    const TQuiltBound& S = List.Get(i);
    const TQuiltBound& E = List.Get2(i);
    AddInterval(Sum, ValueAsDouble(S.Value), S.Inclusive, ValueAsDouble(E.Value), E.Inclusive);
  }
  return Sum.Value();
}

uint64_t SumOf(const IclSet& Set) {
  Checksum Sum;
  Sum.Integer(static_cast<int64_t>(Set.iterative_size()));
  for (const IclInterval& I : Set) {
    const unsigned Bits = I.bounds().bits();
    AddInterval(Sum, I.lower(), (Bits & 2) != 0, I.upper(), (Bits & 1) != 0);
  }
  return Sum.Value();
}

// ---- 100,000 AddInterval, then 1,000,000 value tests --------------------------------------

constexpr int kIntervals = 100000;
constexpr int kProbes = 1000000;

const std::vector<Shape>& Added() {
  static const std::vector<Shape> Shapes = RandomIntervals(kIntervals, 1);
  return Shapes;
}

const std::vector<double>& Probes() {
  static const std::vector<double> Points = [] {
    std::mt19937 Random(2);
    std::vector<double> P(kProbes);
    for (double& x : P) x = (Random() % (kIntervals * 20)) / 2.0;
    return P;
  }();
  return Points;
}

// Ours takes its probes as values of the field's type, ICL as doubles: each in its own form.
const std::vector<TValue>& ProbeValues() {
  static const std::vector<TValue> Values = [] {
    std::vector<TValue> v;
    v.reserve(kProbes);
    for (double x : Probes()) v.push_back(DoubleValue(x));
    return v;
  }();
  return Values;
}

void IntervalAddsAndTests(benchmark::State& State) {
  for (auto _ : State) {
    PairedRun Run("intervals");
    Run.Side("ours", [](Lap& Clock) {
      TQuiltValueList List(&Field());
      int Hits = 0;
      Clock.Time([&] { Fill(List, Added()); }, "add");
      Clock.Time(
          [&] {
            for (const TValue& v : ProbeValues()) Hits += List.Contains(v);
          },
          "contains");
      Checksum Sum;
      return Sum.Integer(static_cast<int64_t>(SumOf(List))).Integer(Hits).Value();
    });
    Run.Side("icl", [](Lap& Clock) {
      IclSet Set;
      int Hits = 0;
      Clock.Time([&] { Fill(Set, Added()); }, "add");
      Clock.Time(
          [&] {
            for (double x : Probes()) Hits += boost::icl::contains(Set, x);
          },
          "contains");
      Checksum Sum;
      return Sum.Integer(static_cast<int64_t>(SumOf(Set))).Integer(Hits).Value();
    });
    Run.Ratio("add/icl", {"ours", "add"}, {"icl", "add"});
    Run.Ratio("contains/icl", {"ours", "contains"}, {"icl", "contains"});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(IntervalAddsAndTests)->Iterations(1)->Unit(benchmark::kSecond);

// ---- SplitLists of two 100,000-interval lists: intersection and both differences ---------

void Splits(benchmark::State& State) {
  const std::vector<Shape> A = SlottedIntervals(kIntervals, 3);
  const std::vector<Shape> B = SlottedIntervals(kIntervals, 4);
  for (auto _ : State) {
    PairedRun Run("split");
    Run.Side("ours", [&](Lap& Clock) {
      TQuiltValueList LA(&Field()), LB(&Field());
      Fill(LA, A);
      Fill(LB, B);
      TQuiltValueList Both(&Field()), OnlyA(&Field()), OnlyB(&Field()), Alone(&Field());
      bool Overlap, AHasMore, BHasMore;
      Clock.Time([&] { LA.SplitLists(LB, Overlap, AHasMore, BHasMore, &Both, &OnlyA, &OnlyB); },
                 "three");
      // The intersection alone, where ICL can do less work than the three-way sweep.
      Clock.Time([&] { LA.SplitLists(LB, Overlap, AHasMore, BHasMore, &Alone, nullptr, nullptr); },
                 "intersection");
      Checksum Sum;
      for (const TQuiltValueList* L : {&Both, &OnlyA, &OnlyB, &Alone})
        Sum.Integer(static_cast<int64_t>(SumOf(*L)));
      return Sum.Value();
    });
    Run.Side("icl", [&](Lap& Clock) {
      IclSet SA, SB;
      Fill(SA, A);
      Fill(SB, B);
      IclSet Both, OnlyA, OnlyB, Alone;
      Clock.Time(
          [&] {
            Both = SA & SB;
            OnlyA = SA - SB;
            OnlyB = SB - SA;
          },
          "three");
      Clock.Time([&] { Alone = SA & SB; }, "intersection");
      Checksum Sum;
      for (const IclSet* S : {&Both, &OnlyA, &OnlyB, &Alone})
        Sum.Integer(static_cast<int64_t>(SumOf(*S)));
      return Sum.Value();
    });
    Run.Ratio("split/icl", {"ours", "three"}, {"icl", "three"});
    Run.Ratio("intersection/icl", {"ours", "intersection"}, {"icl", "intersection"});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(Splits)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Union of 10,000 single-key patches: points of one field, in random order -------------

constexpr int kPatches = 10000;

// Ours makes each patch and adds it to a quilt (the patches merge into one whose field holds
// every key), once through AddPatch and once through TCommonQuilt::Union; ICL makes each point's
// interval and adds it to its set. Each side's time is the making and the adding.
void UnionOfSingleKeys(benchmark::State& State) {
  std::vector<double> Keys(kPatches);
  for (int i = 0; i < kPatches; ++i) Keys[static_cast<size_t>(i)] = 2.0 * i;
  std::shuffle(Keys.begin(), Keys.end(), std::mt19937(5));
  auto PatchOf = [](double k) {
    auto P = std::make_unique<TQuiltPatch>();
    P->FindOrCreateQuiltField(&Field())->AddValue(DoubleValue(k));
    return P;
  };
  auto SumOfQuilt = [](TCommonQuilt& C) {
    auto* Q = dynamic_cast<TQuilt*>(&C);
    if (!Q || Q->PatchCount() != 1) std::abort();
    return SumOf(Q->Patches(0)->FindQuiltField(&Field(), false)->Values());
  };
  for (auto _ : State) {
    PairedRun Run("union of single keys");
    Run.Side("addpatch", [&](Lap& Clock) {
      auto Q = std::make_unique<TQuilt>();
      Clock.Time([&] {
        for (double k : Keys) Q->AddPatch(PatchOf(k));
      });
      return SumOfQuilt(*Q);
    });
    Run.Side("union", [&](Lap& Clock) {
      std::unique_ptr<TCommonQuilt> Q = std::make_unique<TQuilt>();
      Clock.Time([&] {
        for (double k : Keys) Q = TCommonQuilt::Union(std::move(Q), PatchOf(k));
      });
      return SumOfQuilt(*Q);
    });
    Run.Side("icl", [&](Lap& Clock) {
      IclSet Set;
      Clock.Time([&] {
        for (double k : Keys) Set.add(IclInterval::closed(k, k));
      });
      return SumOf(Set);
    });
    Run.Ratio("addpatch/icl", {"addpatch", ""}, {"icl", ""});
    Run.Ratio("union/icl", {"union", ""}, {"icl", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(UnionOfSingleKeys)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Three-field quilts: subtraction and comparison ---------------------------------------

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

// ---- The box peer: boxes sorted by their low end on X, swept for the ones that can meet.

double XLo(const Box* b) { return (*b)[0].Lo; }
double XHi(const Box* b) { return (*b)[0].Hi; }

// The X range of a box as a closed range: a box can meet another only where these ranges do.
bool XReaches(const Box& A, const Box& B) { return A[0].Lo <= B[0].Hi && B[0].Lo <= A[0].Hi; }

// Boxes in the order of their low end on X.
std::vector<const Box*> SortedByX(const Boxes& Q) {
  std::vector<const Box*> Result;
  Result.reserve(Q.size());
  for (const Box& b : Q) Result.push_back(&b);
  std::sort(Result.begin(), Result.end(),
            [](const Box* a, const Box* b) { return XLo(a) < XLo(b); });
  return Result;
}

// A sweep over Queries in the order of their low end on X, keeping the boxes of Against whose X
// range can still reach a query: each query in turn is handed to Visit with the boxes that meet
// it, in Against's order of low ends; Visit answers false to stop the sweep. Answers whether the
// sweep ran to its end.
template <class F>
bool Sweep(const std::vector<const Box*>& Queries, const std::vector<const Box*>& Against,
           F Visit) {
  std::vector<const Box*> Active, Meeting;
  size_t Next = 0;
  for (const Box* q : Queries) {
    // Boxes that end before this query starts end before every later one starts too.
    size_t Kept = 0;
    for (const Box* a : Active)
      if (XHi(a) >= XLo(q)) Active[Kept++] = a;
    Active.resize(Kept);
    for (; Next < Against.size() && XLo(Against[Next]) <= XHi(q); ++Next)
      if (XHi(Against[Next]) >= XLo(q)) Active.push_back(Against[Next]);
    Meeting.clear();
    for (const Box* a : Active)
      if (XReaches(*a, *q) && Meets(*a, *q)) Meeting.push_back(a);
    if (!Visit(*q, Meeting)) return false;
  }
  return true;
}

// b minus the boxes Cuts, appended to Out.
void CutBox(const Box& b, const std::vector<const Box*>& Cuts, Boxes& Out) {
  Boxes Pieces{b}, Next;
  for (const Box* c : Cuts) {
    Next.clear();
    for (const Box& p : Pieces) SubtractBox(p, *c, Next);
    Pieces.swap(Next);
    if (Pieces.empty()) break;
  }
  Out.insert(Out.end(), Pieces.begin(), Pieces.end());
}

Boxes SubtractBoxes(const Boxes& A, const Boxes& B) {
  Boxes Result;
  Sweep(SortedByX(A), SortedByX(B), [&](const Box& a, const std::vector<const Box*>& Cuts) {
    CutBox(a, Cuts, Result);
    return true;
  });
  return Result;
}

// Whether the boxes of A together hold every box of B: stops at the first box of B that is
// not covered.
bool BoxesCover(const std::vector<const Box*>& A, const std::vector<const Box*>& B) {
  Boxes Left;
  return Sweep(B, A, [&](const Box& b, const std::vector<const Box*>& Cuts) {
    Left.clear();
    CutBox(b, Cuts, Left);
    return Left.empty();
  });
}

bool BoxesMeet(const std::vector<const Box*>& A, const std::vector<const Box*>& B) {
  return !Sweep(A, B,
                [](const Box&, const std::vector<const Box*>& Meeting) { return Meeting.empty(); });
}

// As CompareQuilts: 0 equal, 1 disjoint, 2 overlapping, 3 B strictly wider, 4 A strictly wider.
int CompareBoxes(const Boxes& A, const Boxes& B) {
  const std::vector<const Box*> SA = SortedByX(A), SB = SortedByX(B);
  const bool ACoversB = BoxesCover(SA, SB);
  const bool BCoversA = BoxesCover(SB, SA);
  if (ACoversB) return BCoversA ? 0 : 4;
  if (BCoversA) return 3;
  return BoxesMeet(SA, SB) ? 2 : 1;
}

using Point = std::array<double, 3>;

bool BoxesContain(const Boxes& Q, const Point& P) {
  for (const Box& b : Q)
    if (SpanContains(b[0], P[0]) && SpanContains(b[1], P[1]) && SpanContains(b[2], P[2]))
      return true;
  return false;
}

std::array<TDataField*, 3>& BoxFields() {
  static std::array<TDataField*, 3> Fields = {new TDataField("X", DoubleType),
                                              new TDataField("Y", DoubleType),
                                              new TDataField("Z", DoubleType)};
  return Fields;
}

bool QuiltContains(TQuilt& Q, const Point& P) {
  for (int i = 0; i < Q.PatchCount(); ++i) {
    TQuiltPatch* Patch = Q.Patches(i);
    bool All = true;
    for (size_t d = 0; d < 3 && All; ++d)
      All = Patch->AcceptsValue(BoxFields()[d], DoubleValue(P[d]));
    if (All) return true;
  }
  return false;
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
    auto P = std::make_unique<TQuiltPatch>();
    for (size_t d = 0; d < 3; ++d)
      P->FindOrCreateQuiltField(BoxFields()[d])
          ->AddInterval(MakeFiniteQuiltBound(DoubleValue(b[d].Lo), b[d].LoIn),
                        MakeFiniteQuiltBound(DoubleValue(b[d].Hi), b[d].HiIn));
    Q->AddPatch(std::move(P));
  }
  return Q;
}

// Points on whole and half units over the boxes' room.
const std::vector<Point>& ProbePoints(int Count) {
  static std::map<int, std::vector<Point>> Made;
  auto [It, New] = Made.try_emplace(Count);
  if (New) {
    std::mt19937 Random(8);
    for (int k = 0; k < 5000; ++k)
      It->second.push_back(
          {(Random() % (Count * 20 + 40)) / 2.0, (Random() % 300) / 2.0, (Random() % 300) / 2.0});
  }
  return It->second;
}

template <class Contains>
uint64_t MembershipSum(int Count, Contains InSet) {
  Checksum Sum;
  for (const Point& P : ProbePoints(Count)) Sum.Integer(InSet(P));
  return Sum.Value();
}

// Two random quilts of Count patches, each as boxes and as a quilt, made once per size.
struct QuiltPair {
  Boxes BA, BB;
  std::unique_ptr<TQuilt> QA, QB;
};

const QuiltPair& Pair(int Count) {
  static std::map<int, QuiltPair> Pairs;
  auto [It, Made] = Pairs.try_emplace(Count);
  QuiltPair& P = It->second;
  if (Made) {
    P.BA = RandomBoxes(Count, 6);
    P.BB = RandomBoxes(Count, 7);
    P.QA = MakeQuilt(P.BA);
    P.QB = MakeQuilt(P.BB);
  }
  return P;
}

// Repetitions of one operation inside a timed part, so that small quilts take a measurable
// time: about as many pair tests of patches for every size.
int Batch(int Count) { return std::max(1, 400000 / (Count * Count)); }

void Subtract(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const QuiltPair& P = Pair(Count);
  const int Times = Batch(Count);
  for (auto _ : State) {
    PairedRun Run("subtract/" + std::to_string(Count));
    Run.Side("ours", [&](Lap& Clock) {
      std::vector<std::unique_ptr<TQuilt>> Copies;
      for (int k = 0; k < Times; ++k) Copies.push_back(P.QA->Copy());
      Clock.Time([&] {
        for (auto& Q : Copies) {
          bool Overlap = false;
          Q->SubtractQuilt(P.QB.get(), Overlap);
        }
      });
      Checksum Sum;
      for (auto& Q : Copies)
        Sum.Integer(static_cast<int64_t>(
            MembershipSum(Count, [&](const Point& X) { return QuiltContains(*Q, X); })));
      return Sum.Value();
    });
    Run.Side("boxes", [&](Lap& Clock) {
      std::vector<Boxes> Copies(static_cast<size_t>(Times), P.BA);
      Clock.Time([&] {
        for (Boxes& B : Copies) B = SubtractBoxes(B, P.BB);
      });
      Checksum Sum;
      for (const Boxes& B : Copies)
        Sum.Integer(static_cast<int64_t>(
            MembershipSum(Count, [&](const Point& X) { return BoxesContain(B, X); })));
      return Sum.Value();
    });
    Run.Ratio("subtract/boxes", {"ours", ""}, {"boxes", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(Subtract)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Iterations(1)->Unit(
    benchmark::kSecond);

// The pairs compared (second argument): 0 two overlapping quilts; 1 a quilt and its equal made
// anew from its boxes in another order; 2 A \ B and A, the first strictly inside the second.
struct Compared {
  std::unique_ptr<TQuilt> QX, QY;
  Boxes BX, BY;
};

Compared ComparedPair(const QuiltPair& P, int Kind) {
  Compared C;
  switch (Kind) {
    case 0:
      C.BX = P.BA;
      C.BY = P.BB;
      break;
    case 1:
      C.BX = C.BY = P.BA;
      std::shuffle(C.BY.begin(), C.BY.end(), std::mt19937(9));
      break;
    default:
      C.BX = SubtractBoxes(P.BA, P.BB);
      C.BY = P.BA;
      break;
  }
  if (Kind == 2) {
    C.QX = P.QA->Copy();
    bool Overlap = false;
    C.QX->SubtractQuilt(P.QB.get(), Overlap);
  } else {
    C.QX = MakeQuilt(C.BX);
  }
  C.QY = MakeQuilt(C.BY);
  return C;
}

void Compare(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const int Kind = static_cast<int>(State.range(1));
  const Compared C = ComparedPair(Pair(Count), Kind);
  const int Times = Batch(Count);
  for (auto _ : State) {
    PairedRun Run("compare/" + std::to_string(Count) + "/" + std::to_string(Kind));
    // The check pass also folds in the points each operand accepts: both sides compare the
    // same sets.
    Run.Side("ours", [&](Lap& Clock) {
      Checksum Sum;
      Clock.Time([&] {
        for (int k = 0; k < Times; ++k)
          Sum.Integer(TQuilt::CompareQuilts(C.QX.get(), C.QY.get(), nullptr));
      });
      if (Clock.Pass() == 0)
        for (TQuilt* Q : {C.QX.get(), C.QY.get()})
          Sum.Integer(static_cast<int64_t>(
              MembershipSum(Count, [&](const Point& X) { return QuiltContains(*Q, X); })));
      return Sum.Value();
    });
    Run.Side("boxes", [&](Lap& Clock) {
      Checksum Sum;
      Clock.Time([&] {
        for (int k = 0; k < Times; ++k) Sum.Integer(CompareBoxes(C.BX, C.BY));
      });
      if (Clock.Pass() == 0)
        for (const Boxes* B : {&C.BX, &C.BY})
          Sum.Integer(static_cast<int64_t>(
              MembershipSum(Count, [&](const Point& X) { return BoxesContain(*B, X); })));
      return Sum.Value();
    });
    Run.Ratio("compare/boxes", {"ours", ""}, {"boxes", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(Compare)
    ->ArgsProduct({{100, 300, 1000, 3000}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
