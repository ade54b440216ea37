#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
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
  Q.AddPatch(MakePatch({{&A, "[1,5]"}}));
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
      Q.AddPatch(MakePatch(Planned));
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
  Holder.AddPatch(MakePatch({{&A, "[1,5]"}}));
  Holder.IntersectPatch(MakePatch({{&A, "[6,9]"}}).get());  // the patch now accepts nothing
  ASSERT_EQ(Holder.PatchCount(), 1);
  TQuiltPatch* Held = Holder.Patches(0);
  ASSERT_TRUE(Held->IsEmptyOn(nullptr));
  TQuilt Q;
  try {
    // A pointer to a patch its holder owns, as a careless caller might pass it.
    Q.AddPatch(std::unique_ptr<TQuiltPatch>(Held));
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
  Q.AddPatch(MakePatch({{&A, "[1,5]"}}));
  EXPECT_FALSE(TDataFieldSet::Contains(Q.GetFieldSet(), &B));
  Q.Patches(0)->IntersectField(MakeField(B, "[1,2]").get());
  EXPECT_TRUE(TDataFieldSet::Contains(Q.GetFieldSet(), &B));
  // A patch differing in A alone before the change now differs in B too: no merge, no lost rows.
  Q.AddPatch(MakePatch({{&A, "[6,9]"}}));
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
    X.AddPatch(MakePatch({{&A, c.A}}));
    Y.AddPatch(MakePatch({{&A, c.B}}));
    EXPECT_EQ(TQuilt::CompareQuilts(&X, &Y, nullptr), c.Expected) << c.A << " | " << c.B;
    EXPECT_EQ(X.Compare(&Y, nullptr), c.Expected) << c.A << " | " << c.B;
  }
}

TEST_F(QuiltTest, CoveringWithAndWithoutAGap) {
  TQuilt Wide, Parts, Gappy;
  Wide.AddPatch(MakePatch({{&A, "[1,10]"}, {&B, "[1,2]"}}));
  // Two patches that only together cover Wide (no single patch does).
  Parts.AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[1,2]"}}));
  Parts.AddPatch(MakePatch({{&A, "(5,10]"}, {&B, "[1,3]"}}));
  Gappy.AddPatch(MakePatch({{&A, "[1,5)"}, {&B, "[1,2]"}}));
  Gappy.AddPatch(MakePatch({{&A, "(5,10]"}, {&B, "[1,3]"}}));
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
  X.AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[1,1]"}}));
  X.AddPatch(MakePatch({{&A, "[4,9]"}, {&B, "[2,2]"}}));
  Y.AddPatch(MakePatch({{&A, "[2,8]"}}));
  TDataFieldSet OnlyA;
  OnlyA.AddField(&A);
  bool Overlap = false;
  EXPECT_TRUE(TQuilt::CoversQuilt(&X, &Y, Overlap, &OnlyA));
  EXPECT_FALSE(TQuilt::CoversQuilt(&X, &Y, Overlap, nullptr));
}

// A patch that accepts nothing on some field accepts no row, whichever fields a comparison
// looks at: it counts as nothing, as it does in a copy restricted to those fields.
TEST_F(QuiltTest, APatchEmptiedOnAFieldOutsideTheComparedOnesCountsAsNothing) {
  TDataFieldSet OnA;
  OnA.AddField(&A);
  // One patch, A unrestricted and B emptied in place, against A in [1,2].
  TQuilt Q1, D1;
  Q1.AddPatch(MakePatch({{&A, "*"}, {&B, "[1,5]"}}));
  Q1.Patches(0)->FindQuiltField(&B, false)->SetNone();
  D1.AddPatch(MakePatch({{&A, "[1,2]"}}));
  ASSERT_TRUE(Q1.IsEmptyOn(nullptr));
  EXPECT_EQ(TQuilt::CompareQuilts(&Q1, &D1, &OnA), 3);
  EXPECT_EQ(TQuilt::CompareQuilts(&D1, &Q1, &OnA), 4);
  bool Overlap = false;
  EXPECT_FALSE(TQuilt::CoversQuilt(&Q1, &D1, Overlap, &OnA));
  EXPECT_TRUE(TQuilt::CoversQuilt(&D1, &Q1, Overlap, &OnA));
  // Beside a patch that does accept rows: only that one counts.
  TQuilt Q2, D2;
  Q2.AddPatch(MakePatch({{&A, "[0,1]"}, {&B, "[1,5]"}}));
  Q2.AddPatch(MakePatch({{&A, "[1,2]"}}));
  ASSERT_EQ(Q2.PatchCount(), 2);
  Q2.Patches(0)->FindQuiltField(&B, false)->SetNone();
  D2.AddPatch(MakePatch({{&A, "[0,2]"}}));
  EXPECT_EQ(TQuilt::CompareQuilts(&Q2, &D2, &OnA), 3);
  EXPECT_EQ(TQuilt::CompareQuilts(&D2, &Q2, &OnA), 4);
}

// Covers of a quilt asks whether every row the other accepts is accepted, also where that takes
// several of the patches together.
TEST_F(QuiltTest, CoversOfAQuiltAnswersForEveryRowTheOtherAccepts) {
  TQuilt Two;
  Two.InternalAddPatch(MakePatch({{&A, "[0,5]"}}));
  Two.InternalAddPatch(MakePatch({{&A, "[6,10]"}}));
  TQuilt Inside, Beyond, Empty;
  Inside.AddPatch(MakePatch({{&A, "[2,5] [6,8]"}}));
  Beyond.AddPatch(MakePatch({{&A, "[2,5] [6,11]"}}));
  ASSERT_EQ(Two.PatchCount(), 2);
  EXPECT_TRUE(Two.Covers(&Inside));
  EXPECT_FALSE(Two.Covers(&Beyond));
  EXPECT_TRUE(Two.Covers(&Empty));
  EXPECT_FALSE(Empty.Covers(&Inside));
  EXPECT_EQ(TQuilt::CompareQuilts(&Two, &Inside, nullptr), 4);
}

TEST_F(QuiltTest, GetOnlyValueNeedsEveryPatchToPinTheSameValue) {
  TValue V;
  TQuilt Same;
  Same.AddPatch(MakePatch({{&A, "[5,5]"}, {&B, "[1,2]"}}));
  Same.AddPatch(MakePatch({{&A, "[5,5]"}, {&C, "[3,4]"}}));
  ASSERT_TRUE(Same.GetOnlyValue(&A, V));
  EXPECT_EQ(ValueAsInteger(V), 5);

  // The second patch lets A through from 1 to 9: no single value.
  TQuilt Loose;
  Loose.AddPatch(MakePatch({{&A, "[5,5]"}, {&B, "[1,2]"}}));
  Loose.AddPatch(MakePatch({{&A, "[1,9]"}, {&C, "[3,3]"}}));
  EXPECT_FALSE(Loose.GetOnlyValue(&A, V));

  TQuilt Merged;
  Merged.AddPatch(MakePatch({{&A, "[5,5]"}}));
  Merged.AddPatch(MakePatch({{&A, "[6,6]"}}));
  EXPECT_EQ(Merged.PatchCount(), 1);
  EXPECT_FALSE(Merged.GetOnlyValue(&A, V));
}

TEST_F(QuiltTest, SimplifyOfOnePatchOfOneFieldIsTheField) {
  auto Q = std::make_unique<TQuilt>();
  Q->AddPatch(MakePatch({{&A, "[1,5]"}}));
  std::unique_ptr<TCommonQuilt> R = TCommonQuilt::Simplify(std::move(Q));
  auto* QF = dynamic_cast<TQuiltField*>(R.get());
  ASSERT_NE(QF, nullptr);
  EXPECT_EQ(FieldText(*QF), "[1,5]");
}

TEST_F(QuiltTest, ChangesOfThePatchListAreReported) {
  TQuilt Q;
  int Changes = 0;
  Q.SetOnChange([&](platform::rtl::TObject*) { ++Changes; });
  Q.AddPatch(MakePatch({{&A, "[1,5]"}}));
  EXPECT_EQ(Changes, 1);
  Q.Clear();
  EXPECT_EQ(Changes, 2);
}

TEST_F(QuiltTest, SubtractionCutsOnlyThePatchesItMeets) {
  TQuilt Q;
  Q.AddPatch(MakePatch({{&A, "[1,2]"}, {&B, "[1,1]"}}));
  Q.AddPatch(MakePatch({{&A, "[5,6]"}, {&B, "[2,2]"}}));
  Q.AddPatch(MakePatch({{&A, "[10,12]"}, {&B, "[3,3]"}}));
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
  Q.AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[1,2]"}}));
  Q.AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[4,6]"}}));
  ASSERT_EQ(Text(Q), "A=[1,5] B=[1,2] [4,6]");
  // Cutting B's second run leaves a piece that differs from the first patch in A only.
  Q.AddPatch(MakePatch({{&A, "[8,9]"}, {&B, "[1,2]"}}));
  ASSERT_EQ(Q.PatchCount(), 2);
  bool Overlap = false;
  Q.SubtractPatch(MakePatch({{&B, "[3,7]"}}).get(), Overlap);
  EXPECT_TRUE(Overlap);
  EXPECT_EQ(Text(Q), "A=[1,5] [8,9] B=[1,2]");
  // Subtracting everything a quilt holds empties it and stops the walk of the subtracted quilt.
  TQuilt All;
  All.AddPatch(MakePatch({}));
  All.AddPatch(MakePatch({{&C, "[1,1]"}}));
  Q.SubtractQuilt(&All, Overlap);
  EXPECT_TRUE(Overlap);
  EXPECT_EQ(Q.PatchCount(), 0);
}

// ---- Operations whose argument is their receiver or a part of it act as on a copy of it.

class QuiltAliasTest : public QuiltTest {
 protected:
  std::unique_ptr<TQuilt> Sample() {
    auto Q = std::make_unique<TQuilt>();
    Q->AddPatch(MakePatch({{&A, "[1,5]"}, {&B, "[1,2]"}}));
    Q->AddPatch(MakePatch({{&A, "[4,9]"}, {&B, "[5,6]"}}));
    Q->AddPatch(MakePatch({{&A, "[20,30]"}, {&C, "[1,1]"}}));
    return Q;
  }
};

// Which part of the quilt an operation takes as its argument: the quilt, its second patch, or
// the first patch's quilt field of A.
enum class Part { Quilt, Patch, Field };

TCondition* PartOf(TQuilt& Q, Part Which, TDataField& A) {
  switch (Which) {
    case Part::Quilt:
      return &Q;
    case Part::Patch:
      return Q.Patches(1);
    case Part::Field:
      return Q.Patches(0)->FindQuiltField(&A, false);
  }
  return nullptr;
}

struct QuiltAliasCase {
  const char* Name;
  Part Which;
  std::function<void(TQuilt& Q, TCondition* Argument)> Run;
};

TEST_F(QuiltAliasTest, InPlaceOperationsOfAQuiltWithItselfOrItsParts) {
  bool Overlap = false;
  auto AsPatch = [](TCondition* C) { return static_cast<TQuiltPatch*>(C); };
  auto AsQuilt = [](TCondition* C) { return static_cast<TQuilt*>(C); };
  const QuiltAliasCase Cases[] = {
      {"SubtractPatch", Part::Patch,
       [&](TQuilt& Q, TCondition* X) { Q.SubtractPatch(AsPatch(X), Overlap); }},
      {"SubtractQuilt", Part::Quilt,
       [&](TQuilt& Q, TCondition* X) { Q.SubtractQuilt(AsQuilt(X), Overlap); }},
      {"SubtractCondition of a patch", Part::Patch,
       [](TQuilt& Q, TCondition* X) { Q.SubtractCondition(X); }},
      {"SubtractCondition of a field", Part::Field,
       [](TQuilt& Q, TCondition* X) { Q.SubtractCondition(X); }},
      {"IntersectWith a patch", Part::Patch, [](TQuilt& Q, TCondition* X) { Q.IntersectWith(X); }},
      {"IntersectWith a field", Part::Field, [](TQuilt& Q, TCondition* X) { Q.IntersectWith(X); }},
      {"IntersectWith the quilt", Part::Quilt,
       [](TQuilt& Q, TCondition* X) { Q.IntersectWith(X); }},
      {"IntersectPatch", Part::Patch,
       [&](TQuilt& Q, TCondition* X) { Q.IntersectPatch(AsPatch(X)); }},
      {"UnionWith the quilt", Part::Quilt, [](TQuilt& Q, TCondition* X) { Q.UnionWith(X); }},
      {"UnionWith a patch", Part::Patch, [](TQuilt& Q, TCondition* X) { Q.UnionWith(X); }},
      {"AddQuilt merged", Part::Quilt,
       [&](TQuilt& Q, TCondition* X) { Q.AddQuilt(AsQuilt(X), true); }},
      {"AddQuilt appended", Part::Quilt,
       [&](TQuilt& Q, TCondition* X) { Q.AddQuilt(AsQuilt(X), false); }},
      {"CopyFrom", Part::Quilt, [&](TQuilt& Q, TCondition* X) { Q.CopyFrom(AsQuilt(X)); }},
  };
  for (const QuiltAliasCase& c : Cases) {
    auto Expected = Sample();
    std::unique_ptr<TCondition> Copy = PartOf(*Expected, c.Which, A)->CreateCopy();
    c.Run(*Expected, Copy.get());
    auto Q = Sample();
    c.Run(*Q, PartOf(*Q, c.Which, A));
    EXPECT_EQ(Text(*Q), Text(*Expected)) << c.Name;
  }
}

TEST_F(QuiltAliasTest, InPlaceOperationsOfAPatchOrFieldWithItself) {
  auto Sample = [&] { return MakePatch({{&A, "[1,5] [7,9]"}, {&B, "[1,2]"}}); };
  auto Names = std::vector<std::pair<TDataField*, std::string>>{{&A, "A"}, {&B, "B"}};
  const std::pair<const char*, std::function<void(TQuiltPatch&, TQuiltPatch&, TQuiltField&)>>
      PatchCases[] = {
          {"IntersectPatch",
           [](TQuiltPatch& P, TQuiltPatch& X, TQuiltField&) { P.IntersectPatch(&X); }},
          {"CopyFrom", [](TQuiltPatch& P, TQuiltPatch& X, TQuiltField&) { P.CopyFrom(&X); }},
          {"IntersectField",
           [](TQuiltPatch& P, TQuiltPatch&, TQuiltField& F) { P.IntersectField(&F); }},
          {"SetQuiltField of its field",
           [&](TQuiltPatch& P, TQuiltPatch&, TQuiltField& F) { P.SetQuiltField(&A, &F); }},
          {"SetQuiltField of another field",
           [&](TQuiltPatch& P, TQuiltPatch&, TQuiltField& F) { P.SetQuiltField(&B, &F); }},
      };
  for (const auto& [Name, Run] : PatchCases) {
    auto Expected = Sample();
    auto Copy = Expected->Copy();
    Run(*Expected, *Copy, *Copy->FindQuiltField(&A, false));
    auto P = Sample();
    Run(*P, *P, *P->FindQuiltField(&A, false));
    EXPECT_EQ(test::PatchText(*P, Names), test::PatchText(*Expected, Names)) << Name;
  }
  // A field the patch holds already is taken again without a second entry.
  auto P = Sample();
  P->InternalAddQuiltField(std::unique_ptr<TQuiltField>(P->FindQuiltField(&A, false)));
  EXPECT_EQ(test::PatchText(*P, Names), "A=[1,5] [7,9] B=[1,2]");
  EXPECT_EQ(P->Copy()->Fields().GetFieldSet()->GetCount(), 2);

  const std::pair<const char*, std::function<void(TQuiltField&, TQuiltField&)>> FieldCases[] = {
      {"UnionWith", [](TQuiltField& F, TQuiltField& X) { F.UnionWith(&X); }},
      {"IntersectField", [](TQuiltField& F, TQuiltField& X) { F.IntersectField(&X); }},
      {"SubtractField", [](TQuiltField& F, TQuiltField& X) { F.SubtractField(&X); }},
      {"CopyFrom", [](TQuiltField& F, TQuiltField& X) { F.CopyFrom(&X); }},
  };
  for (const auto& [Name, Run] : FieldCases) {
    for (const char* Values : {"*", "", "[1,5] [7,9]", "(-inf,+inf)"}) {
      auto Expected = MakeField(A, Values);
      auto Copy = Expected->Copy();
      Run(*Expected, *Copy);
      auto F = MakeField(A, Values);
      Run(*F, *F);
      EXPECT_EQ(FieldText(*F), FieldText(*Expected)) << Name << " of " << Values;
    }
  }
}

// The consuming set operations with their receiver, or a part of it, as the argument.
TEST_F(QuiltAliasTest, ConsumingOperationsWithTheReceiverOrItsPartAsArgument) {
  using TOp = std::unique_ptr<TCommonQuilt> (*)(std::unique_ptr<TCommonQuilt>, TQuiltOperand);
  const std::pair<const char*, TOp> Ops[] = {
      {"Union", &TCommonQuilt::Union},
      {"Subtract", &TCommonQuilt::Subtract},
      {"Intersect", &TCommonQuilt::Intersect},
  };
  // Receivers of the three classes, and a part of each that the operation may take.
  const std::function<std::unique_ptr<TCommonQuilt>()> Receivers[] = {
      [&] { return std::unique_ptr<TCommonQuilt>(MakeField(A, "[1,5] [7,9]")); },
      [&] {
        return std::unique_ptr<TCommonQuilt>(MakePatch({{&A, "[1,5]"}, {&B, "[1,2]"}}));
      },
      [&] { return std::unique_ptr<TCommonQuilt>(Sample()); },
  };
  auto PartOfReceiver = [&](TCommonQuilt* R) -> TCommonQuilt* {
    if (auto* P = dynamic_cast<TQuiltPatch*>(R)) return P->FindQuiltField(&A, false);
    if (auto* Q = dynamic_cast<TQuilt*>(R)) return Q->Patches(1);
    return R;
  };
  auto Points = [&](TCommonQuilt* Q) {
    std::string Result;
    for (int a = 0; a <= 10; ++a)
      for (int b = 0; b <= 6; ++b) {
        bool MustFree = false;
        TQuilt* AsQ = AsCustomQuilt(Q)->AsQuilt(MustFree);
        bool In = false;
        for (int p = 0; p < AsQ->PatchCount() && !In; ++p)
          In = AsQ->Patches(p)->AcceptsValue(&A, IntegerValue(a)) &&
               AsQ->Patches(p)->AcceptsValue(&B, IntegerValue(b));
        if (MustFree) delete AsQ;
        Result += In ? '1' : '0';
      }
    return Result;
  };
  for (const auto& [Name, Op] : Ops) {
    for (const auto& Make : Receivers) {
      // The receiver itself as the argument.
      auto Expected = Make();
      auto Copy = Expected->CopyQuilt();
      auto E = Op(std::move(Expected), std::move(Copy));
      auto S = Make();
      TCommonQuilt& Itself = *S;
      auto R = Op(std::move(S), TQuiltOperand(Itself));
      EXPECT_EQ(Points(R.get()), Points(E.get())) << Name << " with itself";
      // A part of the receiver as the argument.
      auto Expected2 = Make();
      auto PartCopy = PartOfReceiver(Expected2.get())->CopyQuilt();
      auto E2 = Op(std::move(Expected2), TQuiltOperand(*PartCopy));
      auto S2 = Make();
      TCommonQuilt& Part2 = *PartOfReceiver(S2.get());
      auto R2 = Op(std::move(S2), TQuiltOperand(Part2));
      EXPECT_EQ(Points(R2.get()), Points(E2.get())) << Name << " with a part of itself";
    }
  }
}

TEST_F(QuiltAliasTest, AQuiltAnotherConditionHoldsIsRefusedAsReceiverOrHeldOperand) {
  auto Q = Sample();
  TQuiltPatch* Held = Q->Patches(1);
  TQuiltField* HeldField = Q->Patches(0)->FindQuiltField(&A, false);
  test::ExpectMessage(
      [&] { TCommonQuilt::Union(std::unique_ptr<TCommonQuilt>(Held), MakeField(A, "[1,2]")); },
      "TQuiltPatch.Union: the receiver is owned by another TCondition!");
  test::ExpectMessage(
      [&] {
        TCommonQuilt::Intersect(MakePatch({{&A, "[1,2]"}}),
                                std::unique_ptr<TCommonQuilt>(HeldField));
      },
      "TQuiltPatch.Intersect: Other is owned by another TCondition!");
  test::ExpectMessage([&] { TCommonQuilt::Simplify(std::unique_ptr<TCommonQuilt>(Held)); },
                      "TQuiltPatch.Simplify: the receiver is owned by another TCondition!");
  test::ExpectMessage([&] { Q->InternalAddPatch(std::unique_ptr<TQuiltPatch>(Held)); },
                      "TQuilt.InternalAddPatch: APatch is already owned by another TCondition!");
  test::ExpectMessage([&] { Q->MergePatch(*Held); },
                      "TQuilt.MergePatch: APatch is already owned by another TCondition!");
  // Left to their holders, unchanged (the sanitizer build checks that nothing was freed).
  EXPECT_EQ(Text(*Q), Text(*Sample()));
  EXPECT_EQ(Held->Owner(), Q.get());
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
      Q->AddPatch(std::move(Patch));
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

TEST_F(QuiltAlgebraTest, UnionIntersectionSubtractionAndComparisonMatchBruteForce) {
  for (int round = 0; round < 300; ++round) {
    Grid G, H;
    auto P = Make(G);
    auto Q = Make(H);
    ASSERT_EQ(Evaluate(P.get()), G) << "round " << round;

    using TOwned = std::unique_ptr<TCommonQuilt>;
    struct Op {
      const char* Name;
      std::function<TOwned(TOwned, TQuiltOperand)> Run;
      std::function<bool(bool, bool)> Expected;
    };
    const Op Ops[] = {
        {"union",
         [](TOwned a, TQuiltOperand b) { return TCommonQuilt::Union(std::move(a), std::move(b)); },
         [](bool g, bool h) { return g || h; }},
        {"intersection",
         [](TOwned a, TQuiltOperand b) {
           return TCommonQuilt::Intersect(std::move(a), std::move(b));
         },
         [](bool g, bool h) { return g && h; }},
        {"subtraction",
         [](TOwned a, TQuiltOperand b) {
           return TCommonQuilt::Subtract(std::move(a), std::move(b));
         },
         [](bool g, bool h) { return g && !h; }},
    };
    for (const Op& op : Ops) {
      TOwned R = op.Run(P->Copy(), Q->Copy());
      ASSERT_EQ(Evaluate(R.get()), Combine(G, H, op.Expected)) << op.Name << " round " << round;
      // The smaller classes as receiver and argument, the argument only read.
      TOwned Other = TCommonQuilt::Simplify(Q->Copy());
      R = op.Run(TCommonQuilt::Simplify(P->Copy()), *Other);
      ASSERT_EQ(Evaluate(R.get()), Combine(G, H, op.Expected))
          << op.Name << " of simplified, round " << round;
    }

    ASSERT_EQ(TQuilt::CompareQuilts(P.get(), Q.get(), nullptr), test::Relation(G, H))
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
      Q->AddPatch(std::move(Patch));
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
      Rebuilt.AddPatch(Difference->Patches(p)->Copy());
    ASSERT_EQ(TQuilt::CompareQuilts(&Rebuilt, Difference.get(), nullptr), 0) << "round " << Round;
  }
}

// A patch or quilt field that a union takes over joins the quilt as a copy of it would: what
// the quilt does with it later (here a patch merged into it) reaches no handler that its former
// holder set on it or on its parts.
TEST_F(QuiltTest, WhatAUnionTakesOverTellsNoHandlerOfItsFormerHolder) {
  int Heard = 0;
  const auto Listen = [&](TQuiltPatch& P) {
    P.SetOnChange([&](platform::rtl::TObject*) { ++Heard; });
    P.OnFieldsChange = [&] { ++Heard; };
    for (TQuiltField* QF : P.Fields().Items())
      QF->SetOnChange([&](platform::rtl::TObject*) { ++Heard; });
  };
  const auto ListenedPatch = [&] {
    auto P = MakePatch({{&A, "[1,5]"}});
    Listen(*P);
    return P;
  };
  const auto ListenedField = [&] {
    auto F = MakeField(A, "[1,5]");
    F->SetOnChange([&](platform::rtl::TObject*) { ++Heard; });
    return F;
  };
  using TMake = std::function<std::unique_ptr<TCommonQuilt>()>;
  struct Case {
    const char* What;
    TMake Union;
    std::string Merged = "A=[1,9]";  // the quilt once two patches merged into the one taken over
  };
  const Case Cases[] = {
      {"a patch handed to a quilt",
       [&] { return TCommonQuilt::Union(std::make_unique<TQuilt>(), ListenedPatch()); }},
      {"a patch taking a quilt in",
       [&] { return TCommonQuilt::Union(ListenedPatch(), std::make_unique<TQuilt>()); }},
      {"a patch taking a borrowed quilt in",
       [&] {
         TQuilt Other;
         return TCommonQuilt::Union(ListenedPatch(), TQuiltOperand(Other));
       }},
      {"a patch taking a field of another field in",
       [&] { return TCommonQuilt::Union(ListenedPatch(), MakeField(C, "[1,1]")); },
       "C=[1,1] | A=[1,9]"},
      {"a quilt field handed to a quilt",
       [&] { return TCommonQuilt::Union(std::make_unique<TQuilt>(), ListenedField()); }},
      {"a quilt field taking a quilt in",
       [&] { return TCommonQuilt::Union(ListenedField(), std::make_unique<TQuilt>()); }},
  };
  for (const Case& c : Cases) {
    Heard = 0;
    std::unique_ptr<TCommonQuilt> R = c.Union();
    auto* Q = dynamic_cast<TQuilt*>(R.get());
    ASSERT_NE(Q, nullptr) << c.What;
    // Merged into the patch taken over: its field of A grows.
    Q->AddPatch(MakePatch({{&A, "[7,9]"}}));
    Q->AddPatch(MakePatch({{&A, "[5,7]"}, {&B, "*"}}));
    EXPECT_EQ(Text(*Q), c.Merged) << c.What;
    EXPECT_EQ(Heard, 0) << c.What;
  }
}

// Threads may read one quilt at once: the tests of values and fields and the comparisons of a
// pair of quilts answer as on quilts no other thread reads. Each quilt's keys merge into one
// patch whose field of A holds a long list.
TEST_F(QuiltTest, ThreadsReadOneQuiltAtOnce) {
  constexpr int kKeys = 1500;
  constexpr int kRounds = 8;
  constexpr int kStepsPerRound = 400;
  // P: the keys 3k of A with B in [0, 9]; Q: the same with every tenth key left out.
  TQuilt P, Q;
  for (int k = 0; k < kKeys; ++k) {
    const std::string Key = "[" + std::to_string(3 * k) + "," + std::to_string(3 * k) + "]";
    P.AddPatch(MakePatch({{&A, Key}, {&B, "[0,9]"}}));
    if (k % 10 != 0) Q.AddPatch(MakePatch({{&A, Key}, {&B, "[0,9]"}}));
  }
  ASSERT_EQ(P.PatchCount(), 1);
  // One comparison first: whatever a quilt builds on its first comparison is built.
  ASSERT_EQ(TQuilt::CompareQuilts(&P, &Q, nullptr), 4);
  // Quilts whose field sets are made by the first of the threads to ask.
  std::vector<std::unique_ptr<TQuilt>> Fresh;
  for (int Round = 0; Round < 300; ++Round) {
    Fresh.push_back(std::make_unique<TQuilt>());
    Fresh.back()->AddPatch(MakePatch({{&A, "[1,2]"}}));
    Fresh.back()->AddPatch(MakePatch({{&B, "[1,2]"}}));
  }
  // Both threads ask the same fresh quilt in each round.
  EXPECT_EQ(test::WrongOnTwoThreads(static_cast<int>(Fresh.size()),
                                    [&](int, int f) {
                                      return Fresh[f]->AffectsField(&A) &&
                                             Fresh[f]->AffectsField(&B) &&
                                             !Fresh[f]->AffectsField(&C);
                                    }),
            0);
  const int Wrong = test::WrongWalkingOnTwoThreads(
      kKeys, kRounds, kStepsPerRound, {7, kKeys - 11}, [&](int e, int n) {
        if (!P.AcceptsValue(&A, IntegerValue(3 * e)) ||
            P.AcceptsValue(&A, IntegerValue(3 * e + 1)) ||
            Q.AcceptsValue(&A, IntegerValue(3 * e)) != (e % 10 != 0))
          return false;
        return n % 50 != 0 || (TQuilt::CompareQuilts(&P, &Q, nullptr) == 4 &&
                               TQuilt::CompareQuilts(&Q, &P, nullptr) == 3);
      });
  EXPECT_EQ(Wrong, 0);
}

}  // namespace
}  // namespace translator
