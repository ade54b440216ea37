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
#include <boost/icl/discrete_interval.hpp>
#include <boost/icl/interval_set.hpp>
#include <cmath>
#include <cstdio>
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
#include "translator/values/StandardTypes.h"
#include "translator/values/StringType.h"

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

// Times copies of A, each less B in the timed part.
std::vector<std::unique_ptr<TQuilt>> TimedSubtractions(Lap& Clock, TQuilt& A, TQuilt& B,
                                                       int Times) {
  std::vector<std::unique_ptr<TQuilt>> Copies;
  for (int k = 0; k < Times; ++k) Copies.push_back(A.Copy());
  Clock.Time([&] {
    for (auto& Q : Copies) {
      bool Overlap = false;
      Q->SubtractQuilt(&B, Overlap);
    }
  });
  return Copies;
}

void Subtract(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const QuiltPair& P = Pair(Count);
  const int Times = Batch(Count);
  for (auto _ : State) {
    PairedRun Run("subtract/" + std::to_string(Count));
    Run.Side("ours", [&](Lap& Clock) {
      const auto Copies = TimedSubtractions(Clock, *P.QA, *P.QB, Times);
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

// ---- Union of 10,000 single-key patches of an integer field: half single values, half short
// closed intervals, in random order ---------------------------------------------------------

TDataField& IntegerField() {
  static TDataField* Field = new TDataField("I", IntegerType);
  return *Field;
}

// Closed integer ranges, joined where they meet or touch: the same set of whole numbers gives
// the same list on both sides, whatever intervals each side keeps.
uint64_t SumOfRanges(std::vector<std::pair<int64_t, int64_t>> Ranges) {
  std::sort(Ranges.begin(), Ranges.end());
  Checksum Sum;
  int64_t Count = 0;
  for (size_t i = 0; i < Ranges.size();) {
    int64_t Lo = Ranges[i].first, Hi = Ranges[i].second;
    for (++i; i < Ranges.size() && Ranges[i].first <= Hi + 1; ++i)
      Hi = std::max(Hi, Ranges[i].second);
    Sum.Integer(Lo).Integer(Hi);
    ++Count;
  }
  return Sum.Integer(Count).Value();
}

// A quilt field of an integer field as closed integer ranges.
std::vector<std::pair<int64_t, int64_t>> RangesOf(const TQuiltValueList& List, int64_t Low,
                                                  int64_t High) {
  std::vector<std::pair<int64_t, int64_t>> Result;
  if (!List.IsRestricted()) return {{Low, High}};
  for (int i = 0; i < List.Count(); ++i) {
    const TQuiltBound& S = List.Get(i);
    const TQuiltBound& E = List.Get2(i);
    const int64_t Lo = S.Infinite ? Low : ValueAsInteger(S.Value) + (S.Inclusive ? 0 : 1);
    const int64_t Hi = E.Infinite ? High : ValueAsInteger(E.Value) - (E.Inclusive ? 0 : 1);
    if (Lo <= Hi) Result.emplace_back(Lo, Hi);
  }
  return Result;
}

void UnionOfMixedKeys(benchmark::State& State) {
  struct Key {
    int32_t Lo, Hi;
  };
  std::vector<Key> Keys(kPatches);
  std::mt19937 Random(10);
  for (int i = 0; i < kPatches; ++i) {
    const int32_t Lo = 4 * i;
    Keys[static_cast<size_t>(i)] = {Lo,
                                    i % 2 == 0 ? Lo : Lo + 1 + static_cast<int32_t>(Random() % 3)};
  }
  std::shuffle(Keys.begin(), Keys.end(), Random);
  auto PatchOf = [](const Key& k) {
    auto P = std::make_unique<TQuiltPatch>();
    TQuiltField* QF = P->FindOrCreateQuiltField(&IntegerField());
    if (k.Lo == k.Hi)
      QF->AddValue(IntegerValue(k.Lo));
    else
      QF->AddInterval(MakeFiniteQuiltBound(IntegerValue(k.Lo), true),
                      MakeFiniteQuiltBound(IntegerValue(k.Hi), true));
    return P;
  };
  auto SumOfQuilt = [](TCommonQuilt& C) {
    auto* Q = dynamic_cast<TQuilt*>(&C);
    if (!Q || Q->PatchCount() != 1) std::abort();
    return SumOfRanges(
        RangesOf(Q->Patches(0)->FindQuiltField(&IntegerField(), false)->Values(), 0, 0));
  };
  using IclSet = boost::icl::interval_set<int32_t>;
  for (auto _ : State) {
    PairedRun Run("union of mixed single keys");
    Run.Side("addpatch", [&](Lap& Clock) {
      auto Q = std::make_unique<TQuilt>();
      Clock.Time([&] {
        for (const Key& k : Keys) Q->AddPatch(PatchOf(k));
      });
      return SumOfQuilt(*Q);
    });
    Run.Side("union", [&](Lap& Clock) {
      std::unique_ptr<TCommonQuilt> Q = std::make_unique<TQuilt>();
      Clock.Time([&] {
        for (const Key& k : Keys) Q = TCommonQuilt::Union(std::move(Q), PatchOf(k));
      });
      return SumOfQuilt(*Q);
    });
    Run.Side("icl", [&](Lap& Clock) {
      IclSet Set;
      Clock.Time([&] {
        for (const Key& k : Keys)
          Set.add(boost::icl::discrete_interval<int32_t>::closed(k.Lo, k.Hi));
      });
      std::vector<std::pair<int64_t, int64_t>> Ranges;
      for (const auto& I : Set) Ranges.emplace_back(boost::icl::first(I), boost::icl::last(I));
      return SumOfRanges(Ranges);
    });
    Run.Ratio("addpatch/icl", {"addpatch", ""}, {"icl", ""});
    Run.Ratio("union/icl", {"union", ""}, {"icl", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(UnionOfMixedKeys)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Overlapping boxes over integer fields ----------------------------------------------------
// Random boxes over two (or three) integer fields: corners uniform on a square grid of side
// 16 x ceil(sqrt(P)), sides of 1 to 24 cells, P boxes a quilt, each quilt built by AddPatch (its
// own boxes overlap and merge). The peer is a list of closed integer boxes sorted by their low
// end on X that cuts each box only by the other list's boxes that reach it on X, without
// merging. Both sides' answers are checked on a lattice of points (every whole point of the
// plane; for three fields every S-th of each field), rasterized into a bitmap.

template <size_t D>
struct IBox {
  std::array<int32_t, D> Lo, Hi;  // closed
};
template <size_t D>
using IBoxes = std::vector<IBox<D>>;

int GridSide(int Count) { return 16 * static_cast<int>(std::ceil(std::sqrt(Count))); }

template <size_t D>
IBoxes<D> OverlappingBoxes(int Count, unsigned Seed) {
  std::mt19937 Random(Seed);
  const int Side = GridSide(Count);
  IBoxes<D> Result(static_cast<size_t>(Count));
  for (IBox<D>& b : Result)
    for (size_t d = 0; d < D; ++d) {
      b.Lo[d] = static_cast<int32_t>(Random() % static_cast<unsigned>(Side));
      b.Hi[d] = b.Lo[d] + static_cast<int32_t>(Random() % 24);
    }
  return Result;
}

template <size_t D>
bool IMeets(const IBox<D>& A, const IBox<D>& B) {
  for (size_t d = 0; d < D; ++d)
    if (A.Lo[d] > B.Hi[d] || B.Lo[d] > A.Hi[d]) return false;
  return true;
}

// A \ B (the two meet) appended to Out: on each field in turn the parts of A below and above B,
// with the fields before it cut down to B.
template <size_t D>
void ISubtract(const IBox<D>& A, const IBox<D>& B, IBoxes<D>& Out) {
  IBox<D> Rest = A;
  for (size_t d = 0; d < D; ++d) {
    if (B.Lo[d] > Rest.Lo[d]) {
      Out.push_back(Rest);
      Out.back().Hi[d] = B.Lo[d] - 1;
    }
    if (B.Hi[d] < Rest.Hi[d]) {
      Out.push_back(Rest);
      Out.back().Lo[d] = B.Hi[d] + 1;
    }
    Rest.Lo[d] = std::max(Rest.Lo[d], B.Lo[d]);
    Rest.Hi[d] = std::min(Rest.Hi[d], B.Hi[d]);
  }
}

template <size_t D>
std::vector<const IBox<D>*> ISortedByX(const IBoxes<D>& Q) {
  std::vector<const IBox<D>*> Result;
  Result.reserve(Q.size());
  for (const IBox<D>& b : Q) Result.push_back(&b);
  std::sort(Result.begin(), Result.end(),
            [](const IBox<D>* a, const IBox<D>* b) { return a->Lo[0] < b->Lo[0]; });
  return Result;
}

// Each query box in the order of its low end on X, handed to Visit with the boxes of Against
// that meet it (an active list of those whose X range still reaches the queries); Visit answers
// false to stop. Answers whether the sweep ran to its end.
template <size_t D, class F>
bool ISweep(const std::vector<const IBox<D>*>& Queries, const std::vector<const IBox<D>*>& Against,
            F Visit) {
  std::vector<const IBox<D>*> Active, Meeting;
  size_t Next = 0;
  for (const IBox<D>* q : Queries) {
    size_t Kept = 0;
    for (const IBox<D>* a : Active)
      if (a->Hi[0] >= q->Lo[0]) Active[Kept++] = a;
    Active.resize(Kept);
    for (; Next < Against.size() && Against[Next]->Lo[0] <= q->Hi[0]; ++Next)
      if (Against[Next]->Hi[0] >= q->Lo[0]) Active.push_back(Against[Next]);
    Meeting.clear();
    for (const IBox<D>* a : Active)
      if (IMeets(*a, *q)) Meeting.push_back(a);
    if (!Visit(*q, Meeting)) return false;
  }
  return true;
}

template <size_t D>
void ICut(const IBox<D>& b, const std::vector<const IBox<D>*>& Cuts, IBoxes<D>& Out) {
  IBoxes<D> Pieces{b}, Next;
  for (const IBox<D>* c : Cuts) {
    Next.clear();
    for (const IBox<D>& p : Pieces) {
      if (IMeets(p, *c))
        ISubtract(p, *c, Next);
      else
        Next.push_back(p);
    }
    Pieces.swap(Next);
    if (Pieces.empty()) break;
  }
  Out.insert(Out.end(), Pieces.begin(), Pieces.end());
}

template <size_t D>
IBoxes<D> ISubtractAll(const IBoxes<D>& A, const IBoxes<D>& B) {
  IBoxes<D> Result;
  ISweep<D>(ISortedByX(A), ISortedByX(B), [&](const IBox<D>& a, const auto& Cuts) {
    ICut(a, Cuts, Result);
    return true;
  });
  return Result;
}

template <size_t D>
bool ICovers(const IBoxes<D>& A, const IBoxes<D>& B) {
  IBoxes<D> Left;
  return ISweep<D>(ISortedByX(B), ISortedByX(A), [&](const IBox<D>& b, const auto& Cuts) {
    Left.clear();
    ICut(b, Cuts, Left);
    return Left.empty();
  });
}

template <size_t D>
int ICompare(const IBoxes<D>& A, const IBoxes<D>& B) {
  const bool AB = ICovers(A, B), BA = ICovers(B, A);
  if (AB) return BA ? 0 : 4;
  if (BA) return 3;
  const bool Meet = !ISweep<D>(ISortedByX(A), ISortedByX(B),
                               [](const IBox<D>&, const auto& Meeting) { return Meeting.empty(); });
  return Meet ? 2 : 1;
}

std::array<TDataField*, 3>& IntegerBoxFields() {
  static std::array<TDataField*, 3> Fields = {new TDataField("IX", IntegerType),
                                              new TDataField("IY", IntegerType),
                                              new TDataField("IZ", IntegerType)};
  return Fields;
}

template <size_t D>
std::unique_ptr<TQuiltPatch> IPatch(const IBox<D>& b) {
  auto P = std::make_unique<TQuiltPatch>();
  for (size_t d = 0; d < D; ++d)
    P->FindOrCreateQuiltField(IntegerBoxFields()[d])
        ->AddInterval(MakeFiniteQuiltBound(IntegerValue(b.Lo[d]), true),
                      MakeFiniteQuiltBound(IntegerValue(b.Hi[d]), true));
  return P;
}

template <size_t D>
void IAddAll(TQuilt& Q, const IBoxes<D>& Source) {
  for (const IBox<D>& b : Source) Q.AddPatch(IPatch(b));
}

template <size_t D>
std::unique_ptr<TQuilt> IQuilt(const IBoxes<D>& Source) {
  auto Q = std::make_unique<TQuilt>();
  IAddAll(*Q, Source);
  return Q;
}

// The lattice of a grid: every Step-th whole number from 0 on each field, Points a field.
struct Lattice {
  int Step, Points;
  size_t Cells(size_t D) const {
    size_t n = 1;
    for (size_t d = 0; d < D; ++d) n *= static_cast<size_t>(Points);
    return n;
  }
};

template <size_t D>
Lattice LatticeOf(int Count) {
  const int Extent = GridSide(Count) + 24;
  const int Step = D == 2 ? 1 : (Extent + 199) / 200;
  return {Step, (Extent + Step - 1) / Step};
}

// Marks the lattice points of the closed ranges' product.
template <size_t D>
void Raster(std::vector<uint8_t>& Bits, const Lattice& L, const std::array<int64_t, D>& Lo,
            const std::array<int64_t, D>& Hi) {
  std::array<int64_t, D> First, Last;
  for (size_t d = 0; d < D; ++d) {
    First[d] = std::max<int64_t>(0, (Lo[d] + L.Step - 1) / L.Step);
    Last[d] = std::min<int64_t>(L.Points - 1, Hi[d] < 0 ? -1 : Hi[d] / L.Step);
    if (First[d] > Last[d]) return;
  }
  std::array<int64_t, D> k = First;
  for (;;) {
    size_t Cell = 0;
    for (size_t d = 0; d < D; ++d)
      Cell = Cell * static_cast<size_t>(L.Points) + static_cast<size_t>(k[d]);
    Bits[Cell] = 1;
    size_t d = D;
    while (d-- > 0) {
      if (++k[d] <= Last[d]) break;
      k[d] = First[d];
      if (d == 0) return;
    }
  }
}

uint64_t SumOfBits(const std::vector<uint8_t>& Bits) {
  Checksum Sum;
  uint64_t Word = 0;
  for (size_t i = 0; i < Bits.size(); ++i) {
    Word = Word << 1 | Bits[i];
    if (i % 64 == 63) {
      Sum.Integer(static_cast<int64_t>(Word));
      Word = 0;
    }
  }
  return Sum.Integer(static_cast<int64_t>(Word)).Value();
}

template <size_t D>
uint64_t LatticeSum(const IBoxes<D>& Q, const Lattice& L) {
  std::vector<uint8_t> Bits(L.Cells(D));
  for (const IBox<D>& b : Q) {
    std::array<int64_t, D> Lo, Hi;
    for (size_t d = 0; d < D; ++d) Lo[d] = b.Lo[d], Hi[d] = b.Hi[d];
    Raster<D>(Bits, L, Lo, Hi);
  }
  return SumOfBits(Bits);
}

// The quilt's patches as read from their fields: every product of one range a field.
template <size_t D>
uint64_t LatticeSum(TQuilt& Q, const Lattice& L) {
  std::vector<uint8_t> Bits(L.Cells(D));
  const int64_t High = int64_t{L.Step} * L.Points;
  for (int i = 0; i < Q.PatchCount(); ++i) {
    std::array<std::vector<std::pair<int64_t, int64_t>>, D> Ranges;
    for (size_t d = 0; d < D; ++d) {
      TQuiltField* QF = Q.Patches(i)->FindQuiltField(IntegerBoxFields()[d], false);
      Ranges[d] = QF ? RangesOf(QF->Values(), 0, High)
                     : std::vector<std::pair<int64_t, int64_t>>{{0, High}};
    }
    std::array<size_t, D> k{};
    for (;;) {
      std::array<int64_t, D> Lo, Hi;
      bool Any = true;
      for (size_t d = 0; d < D; ++d) {
        if (Ranges[d].empty()) {
          Any = false;
          break;
        }
        Lo[d] = Ranges[d][k[d]].first;
        Hi[d] = Ranges[d][k[d]].second;
      }
      if (!Any) break;
      Raster<D>(Bits, L, Lo, Hi);
      size_t d = D;
      bool Done = true;
      while (d-- > 0) {
        if (++k[d] < Ranges[d].size()) {
          Done = false;
          break;
        }
        k[d] = 0;
      }
      if (Done) break;
    }
  }
  return SumOfBits(Bits);
}

// A and B of Count boxes each (seeds 11 and 12), as boxes and as quilts, made once per size.
template <size_t D>
struct IPair {
  IBoxes<D> BA, BB;
  std::unique_ptr<TQuilt> QA, QB;
  Lattice L;
};

template <size_t D>
const IPair<D>& OverlapPair(int Count) {
  static std::map<int, IPair<D>> Pairs;
  auto [It, Made] = Pairs.try_emplace(Count);
  IPair<D>& P = It->second;
  if (Made) {
    P.BA = OverlappingBoxes<D>(Count, 11);
    P.BB = OverlappingBoxes<D>(Count, 12);
    P.QA = IQuilt(P.BA);
    P.QB = IQuilt(P.BB);
    P.L = LatticeOf<D>(Count);
  }
  return P;
}

// Subtraction A \ B at 100, 1,000, 3,000 and 10,000 boxes in one run: the ratio at each size,
// and how each side's time grows from 1,000 to 10,000. Each side answers whether its result
// holds the lattice points the peer's result holds (the peer made once outside the run).
template <size_t D>
void OverlapSubtract(benchmark::State& State) {
  const int Sizes[] = {100, 1000, 3000, 10000};
  std::map<int, uint64_t> Expected;
  for (int n : Sizes) {
    const IPair<D>& P = OverlapPair<D>(n);
    Expected[n] = LatticeSum<D>(ISubtractAll(P.BA, P.BB), P.L);
  }
  for (auto _ : State) {
    PairedRun Run("overlap subtract/" + std::to_string(D));
    for (int n : Sizes) {
      const IPair<D>& P = OverlapPair<D>(n);
      const int Times = n == 100 ? 20 : 1;
      Run.Side("ours" + std::to_string(n), [&, n, Times](Lap& Clock) {
        const auto Copies = TimedSubtractions(Clock, *P.QA, *P.QB, Times);
        bool Right = true;
        for (auto& Q : Copies) Right = Right && LatticeSum<D>(*Q, P.L) == Expected[n];
        return static_cast<uint64_t>(Right);
      });
      Run.Side("boxes" + std::to_string(n), [&, n, Times](Lap& Clock) {
        std::vector<IBoxes<D>> Results(static_cast<size_t>(Times));
        Clock.Time([&] {
          for (IBoxes<D>& R : Results) R = ISubtractAll(P.BA, P.BB);
        });
        bool Right = true;
        for (const IBoxes<D>& R : Results) Right = Right && LatticeSum<D>(R, P.L) == Expected[n];
        return static_cast<uint64_t>(Right);
      });
      Run.Ratio("subtract" + std::to_string(n) + "/boxes", {"ours" + std::to_string(n), ""},
                {"boxes" + std::to_string(n), ""});
    }
    Run.Ratio("ours10000/1000", {"ours10000", ""}, {"ours1000", ""});
    Run.Ratio("boxes10000/1000", {"boxes10000", ""}, {"boxes1000", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(OverlapSubtract<2>)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(OverlapSubtract<3>)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Growth from 1,000 to 8,000 patches: covering, comparing and building by AddPatch ---------
// Each operation runs at both sizes in one run; a line's counter is the time at 8,000 over the
// time at 1,000. Every side answers whether its answers are the peer's (worked out once outside
// the run), so that the sides agree exactly when both sizes are right.

// The work of one shape at one size: the operations by name, each answering its answer's
// checksum, and the peer's answers.
struct GrowthCase {
  std::map<std::string, std::function<uint64_t(Lap&)>> Operations;
  std::map<std::string, uint64_t> Expected;
};

// The case at 1,000 and at 8,000 patches, made by Make.
void RunGrowth(benchmark::State& State, const std::string& Line, GrowthCase (*Make)(int)) {
  std::map<int, GrowthCase> Cases;
  for (int n : {1000, 8000}) Cases[n] = Make(n);
  for (auto _ : State) {
    PairedRun Run(Line);
    const GrowthCase& First = Cases.begin()->second;
    for (const auto& [Name, Op] : First.Operations) {
      for (const auto& [n, Case] : Cases) {
        const std::string Side = Name + std::to_string(n);
        const std::function<uint64_t(Lap&)>* Operation = &Case.Operations.at(Name);
        const uint64_t Want = Case.Expected.at(Name);
        Run.Side(Side, [Operation, Want](Lap& Clock) {
          return static_cast<uint64_t>((*Operation)(Clock) == Want);
        });
      }
      Run.Ratio(Name + " 8000/1000", {Name + "8000", ""}, {Name + "1000", ""});
    }
    Run.Run(State, Repetitions());
  }
}

uint64_t Answer(bool B) { return B ? 1 : 2; }

// A growth case's covering test or comparison of two quilts that Keep holds.
std::function<uint64_t(Lap&)> CoversOp(std::shared_ptr<void> Keep, TQuilt* A, TQuilt* B) {
  return [Keep, A, B](Lap& Clock) {
    bool O = false, R = false;
    Clock.Time([&] { R = TQuilt::CoversQuilt(A, B, O, nullptr); });
    return Answer(R);
  };
}

std::function<uint64_t(Lap&)> CompareOp(std::shared_ptr<void> Keep, TQuilt* A, TQuilt* B) {
  return [Keep, A, B](Lap& Clock) {
    int R = 0;
    Clock.Time([&] { R = TQuilt::CompareQuilts(A, B, nullptr); });
    return static_cast<uint64_t>(R);
  };
}

// The quilts of a growth case: A and B built from their boxes, A \ B worked out from them, and
// A built anew from its boxes in another order.
struct GrowthQuilts {
  std::unique_ptr<TQuilt> QA, QB, QDiff, QSame;
};

template <class Boxes, class Maker>
void MakeGrowthQuilts(GrowthQuilts& Q, const Boxes& A, const Boxes& B, const Boxes& Shuffled,
                      Maker Make) {
  Q.QA = Make(A);
  Q.QB = Make(B);
  Q.QDiff = Q.QA->Copy();
  bool Overlap = false;
  Q.QDiff->SubtractQuilt(Q.QB.get(), Overlap);
  Q.QSame = Make(Shuffled);
}

// Overlapping boxes: covering A over A \ B and back (the first needs the whole walk), comparing
// A with B and with its equal built from its boxes in another order, and building A.
template <size_t D>
GrowthCase OverlapGrowthCase(int n) {
  struct Data : GrowthQuilts {
    IBoxes<D> BA, BB, Diff, Shuffled;
    Lattice L;
  };
  auto Made = std::make_shared<Data>();
  Data& M = *Made;
  M.BA = OverlappingBoxes<D>(n, 11);
  M.BB = OverlappingBoxes<D>(n, 12);
  M.Diff = ISubtractAll(M.BA, M.BB);
  M.Shuffled = M.BA;
  std::shuffle(M.Shuffled.begin(), M.Shuffled.end(), std::mt19937(13));
  MakeGrowthQuilts(M, M.BA, M.BB, M.Shuffled, IQuilt<D>);
  M.L = LatticeOf<D>(n);
  GrowthCase C;
  C.Operations["coversA/AB "] = CoversOp(Made, Made->QA.get(), Made->QDiff.get());
  C.Expected["coversA/AB "] = Answer(ICovers(M.BA, M.Diff));
  C.Operations["coversAB/A "] = CoversOp(Made, Made->QDiff.get(), Made->QA.get());
  C.Expected["coversAB/A "] = Answer(ICovers(M.Diff, M.BA));
  C.Operations["compareAB "] = CompareOp(Made, Made->QA.get(), Made->QB.get());
  C.Expected["compareAB "] = static_cast<uint64_t>(ICompare(M.BA, M.BB));
  C.Operations["compareAA "] = CompareOp(Made, Made->QA.get(), Made->QSame.get());
  C.Expected["compareAA "] = static_cast<uint64_t>(ICompare(M.BA, M.Shuffled));
  C.Operations["addpatch "] = [Made](Lap& Clock) {
    TQuilt Q;
    Clock.Time([&] { IAddAll(Q, Made->BA); });
    return LatticeSum<D>(Q, Made->L);
  };
  C.Expected["addpatch "] = LatticeSum<D>(M.BA, M.L);
  return C;
}

template <size_t D>
void OverlapGrowth(benchmark::State& State) {
  RunGrowth(State, "overlap growth/" + std::to_string(D), OverlapGrowthCase<D>);
}
BENCHMARK(OverlapGrowth<2>)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(OverlapGrowth<3>)->Iterations(1)->Unit(benchmark::kSecond);

// N small patches X = [p, p + .5], Y = [p, p + .5] against one big patch X = [0, N]: the big
// one covers them all, they do not cover it; and building the N patches.
GrowthCase SmallBigCase(int n) {
  struct Data {
    std::unique_ptr<TQuilt> Small, Big;
  };
  auto Made = std::make_shared<Data>();
  auto Build = [n] {
    auto Q = std::make_unique<TQuilt>();
    for (int p = 0; p < n; ++p) {
      auto P = std::make_unique<TQuiltPatch>();
      for (size_t d = 0; d < 2; ++d)
        P->FindOrCreateQuiltField(BoxFields()[d])
            ->AddInterval(MakeFiniteQuiltBound(DoubleValue(p), true),
                          MakeFiniteQuiltBound(DoubleValue(p + 0.5), true));
      Q->AddPatch(std::move(P));
    }
    return Q;
  };
  Made->Small = Build();
  Made->Big = std::make_unique<TQuilt>();
  auto P = std::make_unique<TQuiltPatch>();
  P->FindOrCreateQuiltField(BoxFields()[0])
      ->AddInterval(MakeFiniteQuiltBound(DoubleValue(0), true),
                    MakeFiniteQuiltBound(DoubleValue(n), true));
  Made->Big->AddPatch(std::move(P));
  GrowthCase C;
  C.Operations["coversBig/Small "] = CoversOp(Made, Made->Big.get(), Made->Small.get());
  C.Expected["coversBig/Small "] = Answer(true);
  C.Operations["coversSmall/Big "] = CoversOp(Made, Made->Small.get(), Made->Big.get());
  C.Expected["coversSmall/Big "] = Answer(false);
  C.Operations["compare "] = CompareOp(Made, Made->Small.get(), Made->Big.get());
  C.Expected["compare "] = 3;
  C.Operations["addpatch "] = [Build](Lap& Clock) {
    std::unique_ptr<TQuilt> Q;
    Clock.Time([&] { Q = Build(); });
    return static_cast<uint64_t>(Q->PatchCount());
  };
  C.Expected["addpatch "] = static_cast<uint64_t>(n);
  return C;
}

void SmallBigGrowth(benchmark::State& State) {
  RunGrowth(State, "small against big growth", SmallBigCase);
}
BENCHMARK(SmallBigGrowth)->Iterations(1)->Unit(benchmark::kSecond);

// The benchmark's own three-field quilts (boxes in slots of ten along X).
GrowthCase OwnDataCase(int n) {
  struct Data : GrowthQuilts {
    Boxes BA, BB, Diff, Shuffled;
  };
  auto Made = std::make_shared<Data>();
  Data& M = *Made;
  M.BA = RandomBoxes(n, 6);
  M.BB = RandomBoxes(n, 7);
  M.Diff = SubtractBoxes(M.BA, M.BB);
  M.Shuffled = M.BA;
  std::shuffle(M.Shuffled.begin(), M.Shuffled.end(), std::mt19937(9));
  MakeGrowthQuilts(M, M.BA, M.BB, M.Shuffled, MakeQuilt);
  GrowthCase C;
  const std::vector<const Box*> SA = SortedByX(M.BA), SB = SortedByX(M.BB), SD = SortedByX(M.Diff);
  C.Operations["coversAB "] = CoversOp(Made, Made->QA.get(), Made->QB.get());
  C.Expected["coversAB "] = Answer(BoxesCover(SA, SB));
  C.Operations["coversA/AB "] = CoversOp(Made, Made->QA.get(), Made->QDiff.get());
  C.Expected["coversA/AB "] = Answer(BoxesCover(SA, SD));
  C.Operations["coversAB/A "] = CoversOp(Made, Made->QDiff.get(), Made->QA.get());
  C.Expected["coversAB/A "] = Answer(BoxesCover(SD, SA));
  C.Operations["compareAB "] = CompareOp(Made, Made->QA.get(), Made->QB.get());
  C.Expected["compareAB "] = static_cast<uint64_t>(CompareBoxes(M.BA, M.BB));
  C.Operations["compareAA "] = CompareOp(Made, Made->QA.get(), Made->QSame.get());
  C.Expected["compareAA "] = static_cast<uint64_t>(CompareBoxes(M.BA, M.Shuffled));
  C.Operations["addpatch "] = [Made, n](Lap& Clock) {
    std::unique_ptr<TQuilt> Q;
    Clock.Time([&] { Q = MakeQuilt(Made->BA); });
    return MembershipSum(n, [&](const Point& X) { return QuiltContains(*Q, X); });
  };
  C.Expected["addpatch "] = MembershipSum(n, [&](const Point& X) { return BoxesContain(M.BA, X); });
  return C;
}

void OwnDataGrowth(benchmark::State& State) { RunGrowth(State, "own data growth", OwnDataCase); }
BENCHMARK(OwnDataGrowth)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Overlapping boxes over text fields: the walks over patch objects ---------------------------
// The overlapping boxes over two text fields, each whole number written with six digits (texts
// then order as the numbers do, and texts lie between two of them where no number does): a
// quilt of texts has no mirror, so its subtraction walks its patch objects and its covering test
// ranks the texts it reads. The peer ranks the texts of its operands (each text at twice its
// rank, the places between for the texts between) and cuts and covers its boxes on those places
// as the integer peer does. Subtraction A \ B at 300, 1,000 and 3,000 boxes, the ranking of the
// peer's texts timed with it, and the covering of A \ B by A (the whole walk), each operand in
// its side's own form; each side answers whether its results hold the lattice points the
// integer peer's do, or the answer it knows.

std::array<TDataField*, 2>& TextBoxFields() {
  static std::array<TDataField*, 2> Fields = {new TDataField("TX", GetStringType(8, true)),
                                              new TDataField("TY", GetStringType(8, true))};
  return Fields;
}

std::string Digits(int64_t Number) {
  char Text[24];
  std::snprintf(Text, sizeof Text, "%06lld", static_cast<long long>(Number));
  return Text;
}

std::unique_ptr<TQuilt> TextQuilt(const IBoxes<2>& Source) {
  auto Q = std::make_unique<TQuilt>();
  for (const IBox<2>& b : Source) {
    auto P = std::make_unique<TQuiltPatch>();
    for (size_t d = 0; d < 2; ++d)
      P->FindOrCreateQuiltField(TextBoxFields()[d])
          ->AddInterval(MakeFiniteQuiltBound(StringValue(Digits(b.Lo[d])), true),
                        MakeFiniteQuiltBound(StringValue(Digits(b.Hi[d])), true));
    Q->AddPatch(std::move(P));
  }
  return Q;
}

// The whole numbers of a text quilt's patches, as closed boxes (every product of one range a
// field).
IBoxes<2> WholeBoxes(TQuilt& Q) {
  constexpr int64_t Low = -1, High = INT32_MAX / 2;
  IBoxes<2> Result;
  for (int i = 0; i < Q.PatchCount(); ++i) {
    std::array<std::vector<std::pair<int64_t, int64_t>>, 2> Ranges;
    for (size_t d = 0; d < 2; ++d) {
      TQuiltField* QF = Q.Patches(i)->FindQuiltField(TextBoxFields()[d], false);
      if (!QF || !QF->Values().IsRestricted()) {
        Ranges[d].emplace_back(Low, High);
        continue;
      }
      const TQuiltValueList& List = QF->Values();
      for (int k = 0; k < List.Count(); ++k) {
        const TQuiltBound &S = List.Get(k), &E = List.Get2(k);
        Ranges[d].emplace_back(
            S.Infinite ? Low : std::stoll(ValueAsString(S.Value)) + (S.Inclusive ? 0 : 1),
            E.Infinite ? High : std::stoll(ValueAsString(E.Value)) - (E.Inclusive ? 0 : 1));
      }
    }
    for (const auto& X : Ranges[0])
      for (const auto& Y : Ranges[1])
        Result.push_back({{static_cast<int32_t>(X.first), static_cast<int32_t>(Y.first)},
                          {static_cast<int32_t>(X.second), static_cast<int32_t>(Y.second)}});
  }
  return Result;
}

// The peer's operand: closed ranges of texts.
struct TextBox {
  std::array<std::string, 2> Lo, Hi;
};
using TextBoxes = std::vector<TextBox>;

TextBoxes TextBoxesOf(const IBoxes<2>& Source) {
  TextBoxes Result;
  Result.reserve(Source.size());
  for (const IBox<2>& b : Source)
    Result.push_back({{Digits(b.Lo[0]), Digits(b.Lo[1])}, {Digits(b.Hi[0]), Digits(b.Hi[1])}});
  return Result;
}

// Each field's distinct texts in order: a text's place is twice its rank, an odd place stands
// for the texts between two ranked ones.
struct TextPlaces {
  std::array<std::vector<std::string>, 2> Texts;

  explicit TextPlaces(std::initializer_list<const TextBoxes*> Operands) {
    for (size_t d = 0; d < 2; ++d) {
      std::vector<std::string>& T = Texts[d];
      for (const TextBoxes* Q : Operands)
        for (const TextBox& b : *Q) {
          T.push_back(b.Lo[d]);
          T.push_back(b.Hi[d]);
        }
      std::sort(T.begin(), T.end());
      T.erase(std::unique(T.begin(), T.end()), T.end());
    }
  }
  int32_t Place(size_t d, const std::string& S) const {
    return 2 * static_cast<int32_t>(std::lower_bound(Texts[d].begin(), Texts[d].end(), S) -
                                    Texts[d].begin());
  }
  IBoxes<2> Placed(const TextBoxes& Q) const {
    IBoxes<2> Result;
    Result.reserve(Q.size());
    for (const TextBox& b : Q)
      Result.push_back(
          {{Place(0, b.Lo[0]), Place(1, b.Lo[1])}, {Place(0, b.Hi[0]), Place(1, b.Hi[1])}});
    return Result;
  }
  // The whole numbers of boxes of places.
  IBoxes<2> Whole(const IBoxes<2>& Q) const {
    IBoxes<2> Result;
    for (const IBox<2>& b : Q) {
      IBox<2> w;
      for (size_t d = 0; d < 2; ++d) {
        const auto Number = [&](int32_t Rank) {
          return static_cast<int32_t>(std::stol(Texts[d][static_cast<size_t>(Rank)]));
        };
        w.Lo[d] = b.Lo[d] % 2 == 0 ? Number(b.Lo[d] / 2) : Number(b.Lo[d] / 2) + 1;
        w.Hi[d] = b.Hi[d] % 2 == 0 ? Number(b.Hi[d] / 2) : Number((b.Hi[d] + 1) / 2) - 1;
      }
      Result.push_back(w);
    }
    return Result;
  }
};

// The operands of one size: as quilts (built by AddPatch) and as the peer's texts.
struct TextPair {
  IBoxes<2> BA, BB;
  TextBoxes TA, TB;
  std::unique_ptr<TQuilt> QA, QB, QDiff;
  Lattice L;
};

const TextPair& OverlapTextPair(int Count) {
  static std::map<int, TextPair> Pairs;
  auto [It, Made] = Pairs.try_emplace(Count);
  TextPair& P = It->second;
  if (Made) {
    P.BA = OverlappingBoxes<2>(Count, 11);
    P.BB = OverlappingBoxes<2>(Count, 12);
    P.TA = TextBoxesOf(P.BA);
    P.TB = TextBoxesOf(P.BB);
    P.QA = TextQuilt(P.BA);
    P.QB = TextQuilt(P.BB);
    P.QDiff = P.QA->Copy();
    bool Overlap = false;
    P.QDiff->SubtractQuilt(P.QB.get(), Overlap);
    P.L = LatticeOf<2>(Count);
  }
  return P;
}

void TextSubtract(benchmark::State& State) {
  const int Sizes[] = {300, 1000, 3000};
  std::map<int, uint64_t> Expected;
  for (int n : Sizes) {
    const TextPair& P = OverlapTextPair(n);
    Expected[n] = LatticeSum<2>(ISubtractAll(P.BA, P.BB), P.L);
    if (LatticeSum<2>(WholeBoxes(*P.QDiff), P.L) != Expected[n]) std::abort();
  }
  for (auto _ : State) {
    PairedRun Run("text subtract");
    for (int n : Sizes) {
      const TextPair& P = OverlapTextPair(n);
      const std::string Size = std::to_string(n);
      Run.Side("ours" + Size, [&, n](Lap& Clock) {
        const auto Copies = TimedSubtractions(Clock, *P.QA, *P.QB, 1);
        return static_cast<uint64_t>(LatticeSum<2>(WholeBoxes(*Copies[0]), P.L) == Expected[n]);
      });
      Run.Side("boxes" + Size, [&, n](Lap& Clock) {
        IBoxes<2> Result;
        std::unique_ptr<TextPlaces> Places;
        Clock.Time([&] {
          Places =
              std::make_unique<TextPlaces>(std::initializer_list<const TextBoxes*>{&P.TA, &P.TB});
          Result = ISubtractAll(Places->Placed(P.TA), Places->Placed(P.TB));
        });
        return static_cast<uint64_t>(LatticeSum<2>(Places->Whole(Result), P.L) == Expected[n]);
      });
      Run.Ratio("subtract" + Size + "/boxes", {"ours" + Size, ""}, {"boxes" + Size, ""});
    }
    Run.Ratio("ours3000/300", {"ours3000", ""}, {"ours300", ""});
    Run.Ratio("boxes3000/300", {"boxes3000", ""}, {"boxes300", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(TextSubtract)->Iterations(1)->Unit(benchmark::kSecond);

void TextCovers(benchmark::State& State) {
  const int Sizes[] = {300, 1000, 3000};
  for (auto _ : State) {
    PairedRun Run("text covers");
    for (int n : Sizes) {
      const TextPair& P = OverlapTextPair(n);
      const std::string Size = std::to_string(n);
      Run.Side("ours" + Size, [&](Lap& Clock) {
        bool Overlap = false, Covers = false;
        Clock.Time(
            [&] { Covers = TQuilt::CoversQuilt(P.QA.get(), P.QDiff.get(), Overlap, nullptr); });
        return Answer(Covers);
      });
      Run.Side("boxes" + Size, [&](Lap& Clock) {
        const TextPlaces Places{&P.TA, &P.TB};
        const IBoxes<2> A = Places.Placed(P.TA);
        const IBoxes<2> Diff = ISubtractAll(A, Places.Placed(P.TB));
        bool Covers = false;
        Clock.Time([&] { Covers = ICovers(A, Diff); });
        return Answer(Covers);
      });
      Run.Ratio("covers" + Size + "/boxes", {"ours" + Size, ""}, {"boxes" + Size, ""});
    }
    Run.Ratio("ours3000/300", {"ours3000", ""}, {"ours300", ""});
    Run.Ratio("boxes3000/300", {"boxes3000", ""}, {"boxes300", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(TextCovers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
