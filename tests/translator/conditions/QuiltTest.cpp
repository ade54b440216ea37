#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"

namespace translator {
namespace {

using platform::rtl::Exception;
using test::FieldText;
using test::MakeField;
using test::MakePatch;

class QuiltTest : public ::testing::Test {
 protected:
  TDataField A{"", IntegerType};
  TDataField B{"", IntegerType};
  TDataField C{"", IntegerType};

  std::string Text(TQuilt& Q) {
    std::string Result;
    for (int i = 0; i < Q.PatchCount(); ++i) {
      if (i > 0) Result += " | ";
      Result += test::PatchText(*Q.Patches(i), {{&A, "A"}, {&B, "B"}, {&C, "C"}});
    }
    return Result;
  }
};

TEST_F(QuiltTest, ANewOrClearedQuiltAcceptsNothing) {
  TQuilt Q;
  EXPECT_FALSE(Q.AcceptsValue(&A, IntegerValue(1)));
  EXPECT_TRUE(Q.IsEmptyOn(nullptr));
  EXPECT_FALSE(Q.IsUniversal(nullptr));
  Q.AddPatch(MakePatch({{&A, "[1,5]"}}).release());
  EXPECT_TRUE(Q.AcceptsValue(&A, IntegerValue(1)));
  Q.Clear();
  EXPECT_TRUE(Q.IsEmptyOn(nullptr));
  EXPECT_EQ(Q.PatchCount(), 0);
}

struct AddCase {
  std::vector<std::vector<std::pair<int, std::string>>> Patches;  // 0 = A, 1 = B, 2 = C
  std::string Expected;
};

const AddCase kAdds[] = {
    // A covered patch is dropped; a covered existing patch is deleted.
    {{{{0, "[1,5]"}}, {{0, "[1,5]"}, {1, "[7,7]"}}}, "A=[1,5]"},
    {{{{0, "[1,5]"}, {1, "[7,7]"}}, {{0, "[1,5]"}}}, "A=[1,5]"},
    // Patches that differ in one field merge; in two they stay apart.
    {{{{0, "[1,5]"}}, {{0, "[6,9]"}}}, "A=[1,5] [6,9]"},
    {{{{0, "[1,5]"}, {1, "[1,1]"}}, {{0, "[6,9]"}, {1, "[2,2]"}}},
     "A=[1,5] B=[1,1] | A=[6,9] B=[2,2]"},
    {{{{0, "[1,5]"}, {1, "[1,1]"}}, {{0, "[1,5]"}, {1, "[2,2]"}}}, "A=[1,5] B=[1,1] [2,2]"},
    // A merge that makes a patch cover another goes on merging.
    {{{{0, "[1,2]"}, {1, "[1,1]"}}, {{0, "[4,5]"}}, {{0, "[1,2]"}}}, "A=[1,2] [4,5]"},
    // A patch that accepts nothing changes nothing; an empty patch accepts everything.
    {{{{0, "[1,5]"}}, {{0, ""}, {1, "[1,1]"}}}, "A=[1,5]"},
    {{{{0, "[1,5]"}}, {}, {{1, "[1,1]"}}}, ""},
};

TEST_F(QuiltTest, AddPatchCoversAndMerges) {
  TDataField* Fields[] = {&A, &B, &C};
  for (const AddCase& c : kAdds) {
    TQuilt Q;
    for (const auto& Patch : c.Patches) {
      std::vector<std::pair<TDataField*, std::string>> Planned;
      for (const auto& [i, t] : Patch) Planned.emplace_back(Fields[i], t);
      Q.AddPatch(MakePatch(Planned).release());
    }
    EXPECT_EQ(Text(Q), c.Expected);
    if (c.Expected.empty()) {
      EXPECT_TRUE(Q.IsUniversal(nullptr));
      EXPECT_EQ(Q.PatchCount(), 1);
    }
  }
}

TEST_F(QuiltTest, AddPatchRefusesAPatchAnotherQuiltHoldsWithoutFreeingIt) {
  TQuilt Holder;
  Holder.AddPatch(MakePatch({{&A, "[1,5]"}}).release());
  Holder.IntersectPatch(MakePatch({{&A, "[6,9]"}}).get());  // the patch now accepts nothing
  ASSERT_EQ(Holder.PatchCount(), 1);
  TQuiltPatch* Held = Holder.Patches(0);
  ASSERT_TRUE(Held->IsEmptyOn(nullptr));
  TQuilt Q;
  try {
    Q.AddPatch(Held);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TQuilt.AddPatch: APatch is already owned by another TCondition!");
  }
  EXPECT_EQ(Q.PatchCount(), 0);
  EXPECT_EQ(Holder.Patches(0), Held);  // still there, still alive (the sanitizer build checks)
  EXPECT_EQ(Held->Owner(), &Holder);
}

TEST_F(QuiltTest, AFieldAddedToAPatchInPlaceReachesTheQuiltsFieldSet) {
  TQuilt Q;
  Q.AddPatch(MakePatch({{&A, "[1,5]"}}).release());
  EXPECT_FALSE(TDataFieldSet::Contains(Q.GetFieldSet(), &B));
  Q.Patches(0)->IntersectField(MakeField(B, "[1,2]").get());
  EXPECT_TRUE(TDataFieldSet::Contains(Q.GetFieldSet(), &B));
  // A patch differing in A alone before the change now differs in B too: no merge, no lost rows.
  Q.AddPatch(MakePatch({{&A, "[6,9]"}}).release());
  EXPECT_EQ(Text(Q), "A=[1,5] B=[1,2] | A=[6,9]");
}

struct CompareCase {
  std::string A, B;
  int Expected;
};

const CompareCase kCompares[] = {
    {"[1,10]", "[2,3]", 4}, {"[2,3]", "[1,10]", 3}, {"[1,5]", "[6,9]", 1},
    {"[1,5]", "[3,9]", 2},  {"[1,5]", "[1,5]", 0},  {"*", "[1,5]", 4},
};

TEST_F(QuiltTest, CompareQuiltsGivesTheRelationCode) {
  for (const CompareCase& c : kCompares) {
    TQuilt X, Y;
    X.AddPatch(MakePatch({{&A, c.A}}).release());
    Y.AddPatch(MakePatch({{&A, c.B}}).release());
    EXPECT_EQ(TQuilt::CompareQuilts(&X, &Y, nullptr), c.Expected) << c.A << " | " << c.B;
    EXPECT_EQ(X.Compare(&Y, nullptr), c.Expected) << c.A << " | " << c.B;
  }
}

TEST_F(QuiltTest, CoveringWithAndWithoutAGap) {
  TQuilt Wide, Parts, Gappy;
  Wide.AddPatch(MakePatch({{&A, "[1,10]"}, {&B, "[1,2]"}}).release());
  // Two patches that only together cover Wide (no single patch does).
  Parts.AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[1,2]"}}).release());
  Parts.AddPatch(MakePatch({{&A, "(5,10]"}, {&B, "[1,3]"}}).release());
  Gappy.AddPatch(MakePatch({{&A, "[1,5)"}, {&B, "[1,2]"}}).release());
  Gappy.AddPatch(MakePatch({{&A, "(5,10]"}, {&B, "[1,3]"}}).release());
  bool Overlap = false;
  EXPECT_TRUE(TQuilt::CoversQuilt(&Parts, &Wide, Overlap, nullptr));
  EXPECT_TRUE(Overlap);
  EXPECT_FALSE(TQuilt::CoversQuilt(&Gappy, &Wide, Overlap, nullptr));
  EXPECT_TRUE(Overlap);
  EXPECT_EQ(TQuilt::CompareQuilts(&Parts, &Wide, nullptr), 4);
  EXPECT_EQ(TQuilt::CompareQuilts(&Gappy, &Wide, nullptr), 2);
  // Seen on A alone, Gappy's gap at 5 is still a gap; Parts covers.
  TDataFieldSet OnlyA;
  OnlyA.AddField(&A);
  EXPECT_TRUE(TQuilt::CoversQuilt(&Parts, &Wide, Overlap, &OnlyA));
  EXPECT_FALSE(TQuilt::CoversQuilt(&Gappy, &Wide, Overlap, &OnlyA));
}

TEST_F(QuiltTest, CoversQuiltOnFieldsIgnoresRestrictionsOnOtherFields) {
  // On A, X holds all of Y; X's two patches differ in B, which is outside the fields asked.
  TQuilt X, Y;
  X.AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[1,1]"}}).release());
  X.AddPatch(MakePatch({{&A, "[4,9]"}, {&B, "[2,2]"}}).release());
  Y.AddPatch(MakePatch({{&A, "[2,8]"}}).release());
  TDataFieldSet OnlyA;
  OnlyA.AddField(&A);
  bool Overlap = false;
  EXPECT_TRUE(TQuilt::CoversQuilt(&X, &Y, Overlap, &OnlyA));
  EXPECT_FALSE(TQuilt::CoversQuilt(&X, &Y, Overlap, nullptr));
}

TEST_F(QuiltTest, GetOnlyValueNeedsEveryPatchToPinTheSameValue) {
  TValue V;
  TQuilt Same;
  Same.AddPatch(MakePatch({{&A, "[5,5]"}, {&B, "[1,2]"}}).release());
  Same.AddPatch(MakePatch({{&A, "[5,5]"}, {&C, "[3,4]"}}).release());
  ASSERT_TRUE(Same.GetOnlyValue(&A, V));
  EXPECT_EQ(ValueAsInteger(V), 5);

  // The second patch lets A through from 1 to 9: no single value.
  TQuilt Loose;
  Loose.AddPatch(MakePatch({{&A, "[5,5]"}, {&B, "[1,2]"}}).release());
  Loose.AddPatch(MakePatch({{&A, "[1,9]"}, {&C, "[3,3]"}}).release());
  EXPECT_FALSE(Loose.GetOnlyValue(&A, V));

  TQuilt Merged;
  Merged.AddPatch(MakePatch({{&A, "[5,5]"}}).release());
  Merged.AddPatch(MakePatch({{&A, "[6,6]"}}).release());
  EXPECT_EQ(Merged.PatchCount(), 1);
  EXPECT_FALSE(Merged.GetOnlyValue(&A, V));
}

TEST_F(QuiltTest, SimplifyOfOnePatchOfOneFieldIsTheField) {
  auto* Q = new TQuilt;
  Q->AddPatch(MakePatch({{&A, "[1,5]"}}).release());
  TCommonQuilt* R = Q->Simplify();
  auto* QF = dynamic_cast<TQuiltField*>(R);
  ASSERT_NE(QF, nullptr);
  EXPECT_EQ(FieldText(*QF), "[1,5]");
  delete R;
}

TEST_F(QuiltTest, ChangesOfThePatchListAreReported) {
  TQuilt Q;
  int Changes = 0;
  Q.SetOnChange([&](platform::rtl::TObject*) { ++Changes; });
  Q.AddPatch(MakePatch({{&A, "[1,5]"}}).release());
  EXPECT_EQ(Changes, 1);
  Q.Clear();
  EXPECT_EQ(Changes, 2);
}

TEST_F(QuiltTest, SubtractionCutsOnlyThePatchesItMeets) {
  TQuilt Q;
  Q.AddPatch(MakePatch({{&A, "[1,2]"}, {&B, "[1,1]"}}).release());
  Q.AddPatch(MakePatch({{&A, "[5,6]"}, {&B, "[2,2]"}}).release());
  Q.AddPatch(MakePatch({{&A, "[10,12]"}, {&B, "[3,3]"}}).release());
  TQuiltPatch* First = Q.Patches(0);
  TQuiltPatch* Last = Q.Patches(2);
  bool Overlap = false;
  Q.SubtractPatch(MakePatch({{&A, "[5,5]"}}).get(), Overlap);
  EXPECT_TRUE(Overlap);
  // The patches apart from the cut stay, in their order; the piece comes after them.
  ASSERT_EQ(Q.PatchCount(), 3);
  EXPECT_EQ(Q.Patches(0), First);
  EXPECT_EQ(Q.Patches(1), Last);
  EXPECT_EQ(Text(Q), "A=[1,2] B=[1,1] | A=[10,12] B=[3,3] | A=(5,6] B=[2,2]");

  // A patch that meets none changes nothing and leaves Overlap alone.
  Overlap = false;
  Q.SubtractPatch(MakePatch({{&A, "[7,9]"}}).get(), Overlap);
  EXPECT_FALSE(Overlap);
  EXPECT_EQ(Text(Q), "A=[1,2] B=[1,1] | A=[10,12] B=[3,3] | A=(5,6] B=[2,2]");
}

TEST_F(QuiltTest, PiecesOfASubtractionMergeWithTheQuiltsOtherPatches) {
  TQuilt Q;
  Q.AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[1,2]"}}).release());
  Q.AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[4,6]"}}).release());
  ASSERT_EQ(Text(Q), "A=[1,5] B=[1,2] [4,6]");
  // Cutting B's second run leaves a piece that differs from the first patch in A only.
  Q.AddPatch(MakePatch({{&A, "[8,9]"}, {&B, "[1,2]"}}).release());
  ASSERT_EQ(Q.PatchCount(), 2);
  bool Overlap = false;
  Q.SubtractPatch(MakePatch({{&B, "[3,7]"}}).get(), Overlap);
  EXPECT_TRUE(Overlap);
  EXPECT_EQ(Text(Q), "A=[1,5] [8,9] B=[1,2]");
  // Subtracting everything a quilt holds empties it and stops the walk of the subtracted quilt.
  TQuilt All;
  All.AddPatch(MakePatch({}).release());
  All.AddPatch(MakePatch({{&C, "[1,1]"}}).release());
  Q.SubtractQuilt(&All, Overlap);
  EXPECT_TRUE(Overlap);
  EXPECT_EQ(Q.PatchCount(), 0);
}

// ---- Random small quilts against a brute-force evaluation over every point of a small domain.

// Interval ends at whole numbers 0 to 4; probes at every whole and half number from -0.5 to 4.5
// tell every piece apart.
constexpr int kProbes = 11;
double Probe(int k) { return (k - 1) / 2.0; }

struct RandomInterval {
  int a, b;
  bool aIn, bIn;
  bool Holds(double x) const { return (x > a || (aIn && x == a)) && (x < b || (bIn && x == b)); }
};

// Restricts QF to one or two random intervals with ends from 0 to Ends - 1 (to nothing, one
// time in NoneOneIn), and answers them.
std::vector<RandomInterval> RestrictRandomly(TQuiltField& QF, std::mt19937& Random, int Ends,
                                             int NoneOneIn) {
  std::vector<RandomInterval> Result;
  QF.SetNone();
  const int n = Random() % NoneOneIn == 0 ? 0 : 1 + Random() % 2;
  for (int k = 0; k < n; ++k) {
    RandomInterval I{int(Random() % Ends), int(Random() % Ends), Random() % 2 == 0,
                     Random() % 2 == 0};
    if (I.a > I.b) std::swap(I.a, I.b);
    if (I.a == I.b) I.aIn = I.bIn = true;
    QF.AddBounds(MakeFiniteQuiltBound(DoubleValue(I.a), I.aIn),
                 MakeFiniteQuiltBound(DoubleValue(I.b), I.bIn));
    Result.push_back(I);
  }
  return Result;
}

struct RandomPatch {
  // Per field: absent (unrestricted), or a list of intervals (empty: nothing).
  std::array<bool, 2> Has{};
  std::array<std::vector<RandomInterval>, 2> Intervals;
  bool Holds(double x, double y) const {
    const double p[2] = {x, y};
    for (int f = 0; f < 2; ++f) {
      if (!Has[f]) continue;
      bool In = false;
      for (const RandomInterval& I : Intervals[f]) In |= I.Holds(p[f]);
      if (!In) return false;
    }
    return true;
  }
};

using Grid = std::array<std::array<bool, kProbes>, kProbes>;

class QuiltAlgebraTest : public ::testing::Test {
 protected:
  TDataField X{"", DoubleType};
  TDataField Y{"", DoubleType};
  std::mt19937 Random{13};

  // A random quilt (built with AddPatch) and its points.
  std::unique_ptr<TQuilt> Make(Grid& Points) {
    auto Q = std::make_unique<TQuilt>();
    std::vector<RandomPatch> Planned(Random() % 4);
    for (RandomPatch& P : Planned) {
      auto Patch = std::make_unique<TQuiltPatch>();
      for (int f = 0; f < 2; ++f) {
        P.Has[f] = Random() % 3 != 0;
        if (!P.Has[f]) continue;
        P.Intervals[f] =
            RestrictRandomly(*Patch->FindOrCreateQuiltField(f == 0 ? &X : &Y), Random, 5, 6);
      }
      Q->AddPatch(Patch.release());
    }
    for (int i = 0; i < kProbes; ++i)
      for (int j = 0; j < kProbes; ++j) {
        Points[i][j] = false;
        for (const RandomPatch& P : Planned) Points[i][j] |= P.Holds(Probe(i), Probe(j));
      }
    return Q;
  }

  // The points a quilt of any class accepts.
  Grid Evaluate(TCommonQuilt* Quilt) {
    bool MustFree = false;
    TQuilt* Q = AsCustomQuilt(Quilt)->AsQuilt(MustFree);
    Grid Points{};
    for (int i = 0; i < kProbes; ++i)
      for (int j = 0; j < kProbes; ++j)
        for (int p = 0; p < Q->PatchCount() && !Points[i][j]; ++p)
          Points[i][j] = Q->Patches(p)->AcceptsValue(&X, DoubleValue(Probe(i))) &&
                         Q->Patches(p)->AcceptsValue(&Y, DoubleValue(Probe(j)));
    if (MustFree) delete Q;
    return Points;
  }
};

Grid Combine(const Grid& G, const Grid& H, const std::function<bool(bool, bool)>& Op) {
  Grid R{};
  for (int i = 0; i < kProbes; ++i)
    for (int j = 0; j < kProbes; ++j) R[i][j] = Op(G[i][j], H[i][j]);
  return R;
}

int Relation(const Grid& G, const Grid& H) {
  bool GOnly = false, HOnly = false, Both = false;
  for (int i = 0; i < kProbes; ++i)
    for (int j = 0; j < kProbes; ++j) {
      GOnly |= G[i][j] && !H[i][j];
      HOnly |= H[i][j] && !G[i][j];
      Both |= G[i][j] && H[i][j];
    }
  if (!GOnly && !HOnly) return 0;
  if (!GOnly) return 3;  // H strictly wider (an empty G included)
  if (!HOnly) return 4;
  return Both ? 2 : 1;
}

TEST_F(QuiltAlgebraTest, UnionIntersectionSubtractionAndComparisonMatchBruteForce) {
  for (int round = 0; round < 300; ++round) {
    Grid G, H;
    auto P = Make(G);
    auto Q = Make(H);
    ASSERT_EQ(Evaluate(P.get()), G) << "round " << round;

    struct Op {
      const char* Name;
      std::function<TCommonQuilt*(TCommonQuilt*, TCommonQuilt*)> Run;
      std::function<bool(bool, bool)> Expected;
    };
    const Op Ops[] = {
        {"union", [](TCommonQuilt* a, TCommonQuilt* b) { return a->Union(b, true); },
         [](bool g, bool h) { return g || h; }},
        {"intersection", [](TCommonQuilt* a, TCommonQuilt* b) { return a->Intersect(b, true); },
         [](bool g, bool h) { return g && h; }},
        {"subtraction", [](TCommonQuilt* a, TCommonQuilt* b) { return a->Subtract(b, true); },
         [](bool g, bool h) { return g && !h; }},
    };
    for (const Op& op : Ops) {
      std::unique_ptr<TCommonQuilt> R(op.Run(P->Copy().release(), Q->Copy().release()));
      ASSERT_EQ(Evaluate(R.get()), Combine(G, H, op.Expected)) << op.Name << " round " << round;
    }
    // The operations also take the smaller classes as their receiver and argument.
    std::unique_ptr<TCommonQuilt> Small(P->Copy().release()->Simplify());
    std::unique_ptr<TCommonQuilt> Other(Q->Copy().release()->Simplify());
    std::unique_ptr<TCommonQuilt> U(Small.release()->Union(Other.get(), false));
    ASSERT_EQ(Evaluate(U.get()), Combine(G, H, [](bool g, bool h) { return g || h; }))
        << "union of simplified, round " << round;

    ASSERT_EQ(TQuilt::CompareQuilts(P.get(), Q.get(), nullptr), Relation(G, H))
        << "compare round " << round;
  }
}

// ---- Larger random quilts of three fields: subtraction and comparison against every point.

// Interval ends at whole numbers 0 to 5; probes at every whole and half number from -0.5 to 5.5.
constexpr int kWideProbes = 13;
constexpr int kPoints = kWideProbes * kWideProbes * kWideProbes;
using Cube = std::vector<bool>;  // kPoints entries, x fastest

class WideQuiltAlgebraTest : public ::testing::Test {
 protected:
  TDataField X{"", DoubleType};
  TDataField Y{"", DoubleType};
  TDataField Z{"", DoubleType};
  std::mt19937 Random{29};

  static double Probe(int k) { return (k - 1) / 2.0; }
  std::array<TDataField*, 3> Fields() { return {&X, &Y, &Z}; }

  // A quilt of up to Count random patches added with AddPatch, and its points.
  std::unique_ptr<TQuilt> Make(int Count, Cube& Points) {
    auto Q = std::make_unique<TQuilt>();
    Points.assign(kPoints, false);
    for (int p = 0; p < Count; ++p) {
      auto Patch = std::make_unique<TQuiltPatch>();
      std::array<bool, 3> Has{};
      std::array<std::vector<RandomInterval>, 3> Intervals;
      for (int f = 0; f < 3; ++f) {
        Has[f] = Random() % 4 != 0;
        if (!Has[f]) continue;
        Intervals[f] = RestrictRandomly(*Patch->FindOrCreateQuiltField(Fields()[f]), Random, 6, 10);
      }
      Q->AddPatch(Patch.release());
      for (int Point = 0; Point < kPoints; ++Point) {
        const int k[3] = {Point % kWideProbes, Point / kWideProbes % kWideProbes,
                          Point / (kWideProbes * kWideProbes)};
        bool In = true;
        for (int f = 0; f < 3 && In; ++f) {
          if (!Has[f]) continue;
          bool InField = false;
          for (const RandomInterval& I : Intervals[f]) InField |= I.Holds(Probe(k[f]));
          In = InField;
        }
        if (In) Points[Point] = true;
      }
    }
    return Q;
  }

  Cube Evaluate(TQuilt& Q) {
    Cube Points(kPoints, false);
    for (int Point = 0; Point < kPoints; ++Point) {
      const int k[3] = {Point % kWideProbes, Point / kWideProbes % kWideProbes,
                        Point / (kWideProbes * kWideProbes)};
      for (int p = 0; p < Q.PatchCount() && !Points[Point]; ++p) {
        bool In = true;
        for (int f = 0; f < 3 && In; ++f)
          In = Q.Patches(p)->AcceptsValue(Fields()[f], DoubleValue(Probe(k[f])));
        Points[Point] = In;
      }
    }
    return Points;
  }

  static int Relation(const Cube& G, const Cube& H) {
    bool GOnly = false, HOnly = false, Both = false;
    for (int Point = 0; Point < kPoints; ++Point) {
      GOnly |= G[Point] && !H[Point];
      HOnly |= H[Point] && !G[Point];
      Both |= G[Point] && H[Point];
    }
    if (!GOnly && !HOnly) return 0;
    if (!GOnly) return 3;
    if (!HOnly) return 4;
    return Both ? 2 : 1;
  }
};

TEST_F(WideQuiltAlgebraTest, SubtractionAndComparisonMatchEveryPoint) {
  for (int Round = 0; Round < 40; ++Round) {
    Cube G, H;
    const int Count = 5 + static_cast<int>(Random() % 40);
    auto P = Make(Count, G);
    auto Q = Make(static_cast<int>(Random() % 20), H);
    ASSERT_EQ(Evaluate(*P), G) << "round " << Round;
    ASSERT_EQ(Evaluate(*Q), H) << "round " << Round;

    auto Difference = P->Copy();
    bool Overlap = true;
    Difference->SubtractQuilt(Q.get(), Overlap);
    Cube Expected(kPoints), Meet(kPoints);
    bool Meets = false;
    for (int Point = 0; Point < kPoints; ++Point) {
      Expected[Point] = G[Point] && !H[Point];
      Meets |= G[Point] && H[Point];
    }
    ASSERT_EQ(Evaluate(*Difference), Expected) << "round " << Round;
    EXPECT_EQ(Overlap, Meets) << "round " << Round;
    // With a change handler each subtracted patch reports once, and the result is the same.
    auto Watched = P->Copy();
    int Reports = 0;
    Watched->SetOnChange([&](platform::rtl::TObject*) { ++Reports; });
    Watched->SubtractQuilt(Q.get(), Overlap);
    ASSERT_EQ(Evaluate(*Watched), Expected) << "round " << Round;
    EXPECT_LE(Reports, Q->PatchCount()) << "round " << Round;

    ASSERT_EQ(TQuilt::CompareQuilts(P.get(), Q.get(), nullptr), Relation(G, H))
        << "round " << Round;
    ASSERT_EQ(TQuilt::CompareQuilts(Q.get(), P.get(), nullptr), Relation(H, G))
        << "round " << Round;
    // A quilt against its own difference and against itself rebuilt patch by patch.
    ASSERT_EQ(TQuilt::CompareQuilts(Difference.get(), P.get(), nullptr), Relation(Expected, G))
        << "round " << Round;
    TQuilt Rebuilt;
    for (int p = Difference->PatchCount() - 1; p >= 0; --p)
      Rebuilt.AddPatch(Difference->Patches(p)->Copy().release());
    ASSERT_EQ(TQuilt::CompareQuilts(&Rebuilt, Difference.get(), nullptr), 0) << "round " << Round;
  }
}

}  // namespace
}  // namespace translator
