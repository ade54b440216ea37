// Covering and comparing quilts of dozens of patches on three fields against a model of the
// points they accept: every whole number that ends an interval and every gap between two of
// them, on each field. The quilts are large enough that the covering test sorts their patches
// and sweeps them on one field, with fields of several intervals, free and whole-line fields,
// infinite ends, and patches emptied in place (which the quilt keeps).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"
#include "translator/values/StandardTypes.h"

namespace translator {
namespace {

constexpr int kFields = 3;
constexpr int kEnds = 12;               // finite ends are 0 .. kEnds - 1
constexpr int kProbes = 2 * kEnds + 1;  // -0.5, 0, 0.5, ..., kEnds - 0.5
double Probe(int k) { return (k - 1) / 2.0; }

struct End {
  int Value;
  bool Inclusive;
  bool Infinite;
};

struct Interval {
  End Start, Stop;
  bool Holds(double x) const {
    const bool AfterStart =
        Start.Infinite || x > Start.Value || (Start.Inclusive && x == Start.Value);
    const bool BeforeStop = Stop.Infinite || x < Stop.Value || (Stop.Inclusive && x == Stop.Value);
    return AfterStart && BeforeStop;
  }
};

// Per field: absent (free) or a list of intervals (none: nothing).
struct PatchModel {
  std::array<bool, kFields> Has{};
  std::array<std::vector<Interval>, kFields> Intervals;
  bool HoldsOn(int Field, double v) const {
    if (!Has[Field]) return true;
    for (const Interval& I : Intervals[Field])
      if (I.Holds(v)) return true;
    return false;
  }
};

// The points a quilt accepts, seen on the first Seen fields (a patch seen on fewer fields
// leaves the others out, as the quilt's covering test does).
using Points = std::vector<bool>;

class QuiltCoverTest : public ::testing::Test {
 protected:
  End RandomFinite() { return End{static_cast<int>(Random() % kEnds), Random() % 2 == 0, false}; }

  std::vector<Interval> RandomIntervals() {
    std::vector<Interval> Result;
    const int n = Random() % 16 == 0 ? 0 : 1 + static_cast<int>(Random() % 3);
    for (int k = 0; k < n; ++k) {
      Interval I{Random() % 8 == 0 ? End{0, true, true} : RandomFinite(),
                 Random() % 8 == 0 ? End{0, false, true} : RandomFinite()};
      if (!I.Start.Infinite && !I.Stop.Infinite) {
        if (I.Start.Value > I.Stop.Value) std::swap(I.Start, I.Stop);
        // Short intervals, so that few patches cover others and the quilts stay large.
        I.Stop.Value = std::min(I.Stop.Value, I.Start.Value + 3);
        if (I.Start.Value == I.Stop.Value) I.Start.Inclusive = I.Stop.Inclusive = true;
      }
      Result.push_back(I);
    }
    return Result;
  }

  // A whole number of the model as a value of the fields: the number itself, or on text fields
  // a letter that sorts as the number does (b, d, f, ...; upper case one time in two, which a
  // case-insensitive text type compares as the same).
  TValue Value(int v) {
    if (!Texts) return DoubleValue(v);
    const char Letter = static_cast<char>('b' + 2 * v);
    return StringValue(std::string(1, Random() % 2 ? Letter : static_cast<char>(Letter - 32)));
  }
  int NumberOf(const TValue& V) const {
    if (!Texts) return static_cast<int>(ValueAsDouble(V));
    return (std::tolower(static_cast<unsigned char>(ValueAsString(V)[0])) - 'b') / 2;
  }

  std::unique_ptr<TQuiltPatch> MakePatch(const PatchModel& P) {
    auto Patch = std::make_unique<TQuiltPatch>();
    for (int f = 0; f < kFields; ++f) {
      if (!P.Has[f]) continue;
      TQuiltField* QF = Patch->FindOrCreateQuiltField(Fields[static_cast<size_t>(f)]);
      QF->SetNone();
      for (const Interval& I : P.Intervals[f])
        QF->AddBounds(
            I.Start.Infinite ? *MinusInfinity
                             : MakeFiniteQuiltBound(Value(I.Start.Value), I.Start.Inclusive),
            I.Stop.Infinite ? *PlusInfinity
                            : MakeFiniteQuiltBound(Value(I.Stop.Value), I.Stop.Inclusive));
    }
    return Patch;
  }

  // Count random patches, most added with covering and merging, some appended; one time in
  // ten a patch is then emptied in place on the first field, which every test sees. Model: the
  // patches it ends with.
  std::unique_ptr<TQuilt> Make(int Count, std::vector<PatchModel>& Model) {
    auto Q = std::make_unique<TQuilt>();
    for (int k = 0; k < Count; ++k) {
      PatchModel P;
      for (int f = 0; f < kFields; ++f) {
        P.Has[f] = Random() % 8 != 0;
        if (P.Has[f]) P.Intervals[f] = RandomIntervals();
      }
      if (Random() % 6 == 0)
        Q->InternalAddPatch(MakePatch(P));
      else
        Q->AddPatch(MakePatch(P));
    }
    for (int i = 0; i < Q->PatchCount(); ++i)
      if (Random() % 10 == 0) Q->Patches(i)->FindOrCreateQuiltField(Fields[0])->SetNone();
    Model = ModelOf(*Q);
    return Q;
  }

  // The quilt's own patches, read back.
  std::vector<PatchModel> ModelOf(TQuilt& Q) {
    std::vector<PatchModel> Model;
    auto EndOf = [&](const TQuiltBound& B) {
      return End{B.Infinite ? 0 : NumberOf(B.Value), B.Inclusive, B.Infinite};
    };
    for (int i = 0; i < Q.PatchCount(); ++i) {
      PatchModel P;
      for (int f = 0; f < kFields; ++f) {
        TQuiltField* QF = Q.Patches(i)->FindQuiltField(Fields[static_cast<size_t>(f)], false);
        if (!QF || !QF->Values().IsRestricted()) continue;
        P.Has[f] = true;
        for (int k = 0; k < QF->GetCount(); ++k)
          P.Intervals[f].push_back({EndOf(QF->GetStartBound(k)), EndOf(QF->GetEndBound(k))});
      }
      Model.push_back(P);
    }
    return Model;
  }

  // The points the patches accept on the first Seen fields, the other fields left out.
  static Points Accepted(const std::vector<PatchModel>& Model, int Seen) {
    Points R(static_cast<size_t>(kProbes * kProbes * kProbes));
    for (int i = 0; i < kProbes; ++i)
      for (int j = 0; j < kProbes; ++j)
        for (int k = 0; k < kProbes; ++k) {
          const std::array<double, kFields> Point{Probe(i), Probe(j), Probe(k)};
          bool In = false;
          for (const PatchModel& P : Model) {
            bool All = true;
            for (int f = 0; f < Seen && All; ++f) All = P.HoldsOn(f, Point[static_cast<size_t>(f)]);
            In = In || All;
          }
          R[static_cast<size_t>((i * kProbes + j) * kProbes + k)] = In;
        }
    return R;
  }

  // 0 equal, 1 disjoint, 2 overlapping, 3 H strictly wider (an empty G included), 4 G wider.
  static int Relation(const Points& G, const Points& H) {
    bool GOnly = false, HOnly = false, Both = false;
    for (size_t p = 0; p < G.size(); ++p) {
      GOnly |= G[p] && !H[p];
      HOnly |= H[p] && !G[p];
      Both |= G[p] && H[p];
    }
    if (!GOnly && !HOnly) return 0;
    if (!GOnly) return 3;
    if (!HOnly) return 4;
    return Both ? 2 : 1;
  }

  static bool IsEmpty(const Points& G) {
    for (bool p : G)
      if (p) return false;
    return true;
  }

  // Compares and covers random quilts against their models, seen on all fields and on the
  // first two.
  void Run();

  TDataField X{"", DoubleType}, Y{"", DoubleType}, Z{"", DoubleType};
  TDataField TX{"", GetStringType(4, false)}, TY{"", GetStringType(4, false)},
      TZ{"", GetStringType(4, false)};
  std::array<TDataField*, kFields> Fields{&X, &Y, &Z};
  bool Texts = false;
  std::mt19937 Random{30};
};

TEST_F(QuiltCoverTest, LargeQuiltsCompareAndCoverAsThePointsTheyAccept) { Run(); }

// Text values are compared by their type, not read as numbers.
TEST_F(QuiltCoverTest, LargeQuiltsOfTextsCompareAndCoverAsThePointsTheyAccept) {
  Fields = {&TX, &TY, &TZ};
  Texts = true;
  Run();
}

// Comparing is a read: several threads may compare the same quilts at once, also when their
// patches were changed in place since they were last read (the first reader then reads the
// changed patches anew, the others must not see that work half done).
TEST_F(QuiltCoverTest, QuiltsChangedInPlaceCompareRightOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  for (int Round = 0; Round < 30; ++Round) {
    std::vector<PatchModel> MA, MB;
    auto A = Make(40, MA);
    auto B = Make(40, MB);
    (void)TQuilt::CompareQuilts(A.get(), B.get(), nullptr);
    for (TQuilt* Q : {A.get(), B.get()}) {
      if (Q->PatchCount() == 0) continue;
      TQuiltField* QF = Q->Patches(Q->PatchCount() / 2)->FindOrCreateQuiltField(&Y);
      QF->SetNone();
      QF->AddBounds(MakeFiniteQuiltBound(Value(2), true), MakeFiniteQuiltBound(Value(7), false));
    }
    const Points G = Accepted(ModelOf(*A), kFields), H = Accepted(ModelOf(*B), kFields);
    const int Expected = Relation(G, H), Reversed = Relation(H, G);
    std::array<int, kThreads> Got{}, GotReversed{};
    std::vector<std::thread> Threads;
    for (int t = 0; t < kThreads; ++t)
      Threads.emplace_back([&, t] {
        Got[static_cast<size_t>(t)] = TQuilt::CompareQuilts(A.get(), B.get(), nullptr);
        GotReversed[static_cast<size_t>(t)] = TQuilt::CompareQuilts(B.get(), A.get(), nullptr);
      });
    for (std::thread& T : Threads) T.join();
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(Got[static_cast<size_t>(t)], Expected) << "round " << Round << " thread " << t;
      EXPECT_EQ(GotReversed[static_cast<size_t>(t)], Reversed) << "round " << Round;
    }
  }
}

void QuiltCoverTest::Run() {
  TDataFieldSet OnXY;
  OnXY.AddField(Fields[0]);
  OnXY.AddField(Fields[1]);
  int Related[5] = {};
  for (int Round = 0; Round < 30; ++Round) {
    std::vector<PatchModel> MA, MB;
    const int Size = 10 + static_cast<int>(Random() % 50);
    auto A = Make(Size, MA);
    // B: another random quilt, A's own patches in another order, or A less a random quilt.
    std::unique_ptr<TQuilt> B;
    switch (Round % 3) {
      case 0:
        B = Make(Size, MB);
        break;
      case 1: {
        B = std::make_unique<TQuilt>();
        for (int i = A->PatchCount() - 1; i >= 0; --i) B->InternalAddPatch(A->Patches(i)->Copy());
        MB.assign(MA.rbegin(), MA.rend());
        break;
      }
      default: {
        std::vector<PatchModel> Cut;
        auto C = Make(Size / 4 + 1, Cut);
        B = A->Copy();
        bool Overlap = false;
        B->SubtractQuilt(C.get(), Overlap);
        MB = ModelOf(*B);
        break;
      }
    }
    for (const TDataFieldSet* Seen :
         {static_cast<const TDataFieldSet*>(nullptr), static_cast<const TDataFieldSet*>(&OnXY)}) {
      const int Count = Seen ? 2 : kFields;
      const Points G = Accepted(MA, Count), H = Accepted(MB, Count);
      const std::string What =
          "round " + std::to_string(Round) + (Seen ? " on X and Y" : " on all fields");
      const int Expected = Relation(G, H);
      ++Related[Expected];
      EXPECT_EQ(TQuilt::CompareQuilts(A.get(), B.get(), Seen), Expected) << What;
      EXPECT_EQ(TQuilt::CompareQuilts(B.get(), A.get(), Seen), Relation(H, G)) << What;
      bool Overlap = false;
      const bool ACoversB = TQuilt::CoversQuilt(A.get(), B.get(), Overlap, Seen);
      EXPECT_EQ(ACoversB, Expected == 0 || Expected == 4) << What;
      if (!ACoversB && !IsEmpty(G)) {
        EXPECT_EQ(Overlap, Expected == 2 || Expected == 3) << What;
      }
    }
  }
  // Every relation but disjointness comes up (random quilts of this size always meet).
  for (int Code : {0, 2, 3, 4}) EXPECT_GT(Related[Code], 0) << Code;
}

}  // namespace
}  // namespace translator
