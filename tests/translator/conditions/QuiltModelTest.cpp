// Random quilts of two fields against a model of the points they accept: every whole number
// that ends an interval and every gap between two of them (and beyond the outermost ones), so
// that each piece of the plane the intervals cut is probed once. Comparing, covering and the
// row test must agree with the model, seen on both fields and on one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"
#include "translator/rows/DataRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"

namespace translator {
namespace {

// Finite interval ends are whole numbers 0 to 4; an end may also lie at an infinity. The probes
// -0.5, 0, 0.5, ..., 4.5 stand for every piece: -0.5 for all below 0, 4.5 for all above 4.
constexpr int kEnds = 5;
constexpr int kProbes = 2 * kEnds + 1;
double Probe(int k) { return (k - 1) / 2.0; }

// One end: a whole number, or an infinity (then Inclusive tells nothing).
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

// Per field: absent (unrestricted) or a list of intervals (empty: nothing).
struct PatchModel {
  std::array<bool, 2> Has{};
  std::array<std::vector<Interval>, 2> Intervals;
  bool HoldsOn(int Field, double v) const {
    if (!Has[Field]) return true;
    for (const Interval& I : Intervals[Field])
      if (I.Holds(v)) return true;
    return false;
  }
};

// The points a quilt accepts, [x probe][y probe].
using Points = std::array<std::array<bool, kProbes>, kProbes>;

// The points as seen on X alone: a point is seen when some point of its column is accepted.
Points SeenOnX(const Points& P) {
  Points R{};
  for (int i = 0; i < kProbes; ++i) {
    bool Any = false;
    for (int j = 0; j < kProbes; ++j) Any |= P[i][j];
    for (int j = 0; j < kProbes; ++j) R[i][j] = Any;
  }
  return R;
}

using test::Relation;

bool Covers(const Points& G, const Points& H) { return Relation(G, H) == 0 || Relation(G, H) == 4; }

bool Meet(const Points& G, const Points& H) {
  for (int i = 0; i < kProbes; ++i)
    for (int j = 0; j < kProbes; ++j)
      if (G[i][j] && H[i][j]) return true;
  return false;
}

bool IsEmpty(const Points& G) { return !Meet(G, G); }

bool IsWhole(const Points& G) {
  for (const auto& Column : G)
    for (bool p : Column)
      if (!p) return false;
  return true;
}

constexpr End kLow{0, true, true};
constexpr End kHigh{0, false, true};

class QuiltModelTest : public ::testing::Test {
 protected:
  QuiltModelTest() { OnX.AddField(&X); }

  // A whole number from First to kEnds - 1, with a random side.
  End RandomFinite(int First = 0) {
    return End{First + static_cast<int>(Random() % (kEnds - First)), Random() % 2 == 0, false};
  }

  // One or two intervals, none one time in eight; an end lies at an infinity one time in five.
  std::vector<Interval> RandomIntervals() {
    std::vector<Interval> Result;
    const int n = Random() % 8 == 0 ? 0 : 1 + static_cast<int>(Random() % 2);
    for (int k = 0; k < n; ++k) {
      Interval I{Random() % 5 == 0 ? kLow : RandomFinite(),
                 Random() % 5 == 0 ? kHigh : RandomFinite()};
      if (!I.Start.Infinite && !I.Stop.Infinite) {
        if (I.Start.Value > I.Stop.Value) std::swap(I.Start, I.Stop);
        if (I.Start.Value == I.Stop.Value) I.Start.Inclusive = I.Stop.Inclusive = true;
      }
      Result.push_back(I);
    }
    return Result;
  }

  static TQuiltBound Bound(const End& E, bool AtStart) {
    if (E.Infinite) return AtStart ? *MinusInfinity : *PlusInfinity;
    return MakeFiniteQuiltBound(DoubleValue(E.Value), E.Inclusive);
  }

  // Adds P to Q with AddPatch, and to the model.
  void Add(TQuilt& Q, std::vector<PatchModel>& Model, const PatchModel& P) {
    auto Patch = std::make_unique<TQuiltPatch>();
    for (int f = 0; f < 2; ++f) {
      if (!P.Has[f]) continue;
      TQuiltField* QF = Patch->FindOrCreateQuiltField(f == 0 ? &X : &Y);
      QF->SetNone();
      for (const Interval& I : P.Intervals[f])
        QF->AddBounds(Bound(I.Start, true), Bound(I.Stop, false));
    }
    Q.AddPatch(std::move(Patch));
    Model.push_back(P);
  }

  // Three patches that together accept every point, none of them alone: X below c; X from c
  // on with Y below d; Y from d on (or from further down), with X from further left or free.
  std::vector<PatchModel> Cover() {
    const End c = RandomFinite(1), d = RandomFinite(1);
    PatchModel Left, RightLow, Top;
    Left.Has[0] = true;
    Left.Intervals[0] = {{kLow, End{c.Value, !c.Inclusive, false}}};
    RightLow.Has = {true, true};
    RightLow.Intervals[0] = {{c, kHigh}};
    RightLow.Intervals[1] = {{kLow, End{d.Value, !d.Inclusive, false}}};
    Top.Has = {Random() % 2 == 0, true};
    Top.Intervals[0] = {{RandomFinite(0), kHigh}};
    if (Top.Intervals[0][0].Start.Value >= c.Value) Top.Intervals[0][0].Start = kLow;
    Top.Intervals[1] = {{Random() % 2 == 0 ? d : End{d.Value - 1, true, false}, kHigh}};
    return {Left, RightLow, Top};
  }

  // A random quilt built with AddPatch, and the points it accepts. One time in three its
  // patches are those of Cover, in any order, one of them sometimes left out (a gap).
  std::unique_ptr<TQuilt> Make(Points& Accepted) {
    auto Q = std::make_unique<TQuilt>();
    std::vector<PatchModel> Model;
    std::vector<PatchModel> Planned;
    if (Random() % 3 == 0) {
      Planned = Cover();
      std::shuffle(Planned.begin(), Planned.end(), Random);
      if (Random() % 3 == 0) Planned.pop_back();
    } else {
      Planned.resize(Random() % 5);
      for (PatchModel& P : Planned)
        for (int f = 0; f < 2; ++f) {
          P.Has[f] = Random() % 4 != 0;
          if (P.Has[f]) P.Intervals[f] = RandomIntervals();
        }
    }
    for (const PatchModel& P : Planned) Add(*Q, Model, P);
    for (int i = 0; i < kProbes; ++i)
      for (int j = 0; j < kProbes; ++j) {
        Accepted[i][j] = false;
        for (const PatchModel& P : Model)
          Accepted[i][j] |= P.HoldsOn(0, Probe(i)) && P.HoldsOn(1, Probe(j));
      }
    return Q;
  }

  // The points the quilt accepts as rows of a table of X and Y.
  Points AcceptedRows(TQuilt& Q) {
    Points R{};
    for (int i = 0; i < kProbes; ++i)
      for (int j = 0; j < kProbes; ++j) {
        TDataRow Row(Table.get());
        Row.SetFieldValue(&X, DoubleValue(Probe(i)));
        Row.SetFieldValue(&Y, DoubleValue(Probe(j)));
        R[i][j] = Q.AcceptsRow(&Row, nullptr);
      }
    return R;
  }

  TKeyField K{"QuiltModelKey", IntegerType};
  TDataField X{"QuiltModelX", DoubleType};
  TDataField Y{"QuiltModelY", DoubleType};
  std::unique_ptr<TDataTable> Table =
      TDataTable::CreateTable("QuiltModel", nullptr, {&K}, {&X, &Y});
  TDataFieldSet OnX;
  std::mt19937 Random{47};
};

TEST_F(QuiltModelTest, ComparingCoveringAndRowTestsAgreeWithThePoints) {
  int WholeThroughSeveral = 0;
  for (int Round = 0; Round < 400; ++Round) {
    Points G, H;
    auto A = Make(G);
    auto B = Make(H);
    if (IsWhole(G) && !A->IsUniversal(nullptr)) ++WholeThroughSeveral;
    const std::string What = "round " + std::to_string(Round);
    ASSERT_EQ(AcceptedRows(*A), G) << What;
    ASSERT_EQ(AcceptedRows(*B), H) << What;

    for (const TDataFieldSet* Fields :
         {static_cast<const TDataFieldSet*>(nullptr), static_cast<const TDataFieldSet*>(&OnX)}) {
      const Points SeenG = Fields ? SeenOnX(G) : G;
      const Points SeenH = Fields ? SeenOnX(H) : H;
      const std::string Seen = What + (Fields ? " on X" : " on both fields");
      EXPECT_EQ(TQuilt::CompareQuilts(A.get(), B.get(), Fields), Relation(SeenG, SeenH)) << Seen;
      EXPECT_EQ(TQuilt::CompareQuilts(B.get(), A.get(), Fields), Relation(SeenH, SeenG)) << Seen;
      EXPECT_EQ(A->Compare(B.get(), Fields), Relation(SeenG, SeenH)) << Seen;
      bool Overlap = false;
      const bool ACoversB = TQuilt::CoversQuilt(A.get(), B.get(), Overlap, Fields);
      EXPECT_EQ(ACoversB, Covers(SeenG, SeenH)) << Seen;
      // Covering reports an overlap, and so does a side that accepts nothing (it lies inside
      // the other); otherwise Overlap tells whether the two meet.
      if (ACoversB || IsEmpty(SeenG) || IsEmpty(SeenH))
        EXPECT_TRUE(Overlap) << Seen;
      else
        EXPECT_EQ(Overlap, Meet(SeenG, SeenH)) << Seen;
    }
  }
  // The rounds reach quilts that accept everything through several patches.
  EXPECT_GT(WholeThroughSeveral, 20);
}

TEST_F(QuiltModelTest, SeveralPatchesThatTogetherAcceptEverythingCoverTheUniversalQuilt) {
  // X below 8, or X from 8 on with Y below 5, or X above 2 with Y from 5 on: every point.
  TDataField A{"", IntegerType}, B{"", IntegerType};
  TQuilt Q;
  Q.AddPatch(test::MakePatch({{&A, "(-inf,8)"}}));
  Q.AddPatch(test::MakePatch({{&A, "[8,+inf)"}, {&B, "(-inf,5)"}}));
  Q.AddPatch(test::MakePatch({{&A, "(2,+inf)"}, {&B, "[3,+inf)"}}));
  ASSERT_EQ(Q.PatchCount(), 3);
  TQuilt All;
  All.AddPatch(std::make_unique<TQuiltPatch>());
  ASSERT_TRUE(All.IsUniversal(nullptr));
  bool Overlap = false;
  EXPECT_TRUE(TQuilt::CoversQuilt(&Q, &All, Overlap, nullptr));
  EXPECT_TRUE(Overlap);
  EXPECT_EQ(TQuilt::CompareQuilts(&Q, &All, nullptr), 0);
  EXPECT_EQ(TQuilt::CompareQuilts(&All, &Q, nullptr), 0);
  EXPECT_TRUE(Q.IsEqual(&All));
  // Without the last patch a corner is left: X from 8 on with Y from 5 on.
  TQuilt Part;
  Part.AddPatch(test::MakePatch({{&A, "(-inf,8)"}}));
  Part.AddPatch(test::MakePatch({{&A, "[8,+inf)"}, {&B, "(-inf,5)"}}));
  EXPECT_FALSE(TQuilt::CoversQuilt(&Part, &All, Overlap, nullptr));
  EXPECT_EQ(TQuilt::CompareQuilts(&Part, &All, nullptr), 3);
  EXPECT_EQ(TQuilt::CompareQuilts(&All, &Part, nullptr), 4);
}

}  // namespace
}  // namespace translator
