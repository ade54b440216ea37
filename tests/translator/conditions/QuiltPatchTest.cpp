/*
 * Checks single patches on two integer fields: what they accept, how Simplify and Subtract reshape
 * them, how one patch covers another, translated copies, refused quilt fields and row tests. Each
 * test builds patches with MakePatch from interval texts, where "*" leaves a field free and ""
 * accepts nothing, and reads the results back through Text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/rows/DataRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"

namespace translator {
namespace {

using platform::rtl::Exception;
using test::FieldText;
using test::MakeField;
using test::MakePatch;

// Both fields have empty names, so Text labels them A and B to make the expected strings read
// field by field.
class QuiltPatchTest : public ::testing::Test {
 protected:
  TDataField A{"", IntegerType};
  TDataField B{"", IntegerType};
  std::string Text(TQuiltPatch& P) { return test::PatchText(P, {{&A, "A"}, {&B, "B"}}); }
};

// A patch with no fields restricts nothing, so Simplify has nothing to drop and returns the very
// same object.
TEST_F(QuiltPatchTest, AnEmptyPatchAcceptsEverything) {
  auto P = std::make_unique<TQuiltPatch>();
  EXPECT_TRUE(P->AcceptsValue(&A, IntegerValue(1)));
  EXPECT_TRUE(P->IsUniversal(nullptr));
  EXPECT_FALSE(P->IsEmptyOn(nullptr));
  TQuiltPatch* Raw = P.get();
  EXPECT_EQ(TCommonQuilt::Simplify(std::move(P)).get(), Raw);
}

// B is "*", which says nothing, so it is dropped; the one field left comes back as a lone quilt
// field with no owning patch.
TEST_F(QuiltPatchTest, SimplifyDropsUnrestrictedFields) {
  std::unique_ptr<TCommonQuilt> R = TCommonQuilt::Simplify(MakePatch({{&A, "[1,5]"}, {&B, "*"}}));
  auto* QF = dynamic_cast<TQuiltField*>(R.get());
  ASSERT_NE(QF, nullptr);
  EXPECT_EQ(QF->GetField(), &A);
  EXPECT_EQ(QF->Owner(), nullptr);
  EXPECT_EQ(FieldText(*QF), "[1,5]");

  // With both fields restricted nothing can be dropped, and the result stays a patch.
  R = TCommonQuilt::Simplify(MakePatch({{&A, "[1,5]"}, {&B, "[1,2]"}}));
  auto* P = dynamic_cast<TQuiltPatch*>(R.get());
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(Text(*P), "A=[1,5] B=[1,2]");
}

// The pieces are disjoint and together hold P without Q, while Both holds their common part.
// Cutting A first: A outside [3,4] with any B, then A inside [3,4] with B outside [5,6].
TEST_F(QuiltPatchTest, SubtractPatchSplitsIntoDisjointPieces) {
  auto P = MakePatch({{&A, "[1,10]"}, {&B, "[1,10]"}});
  auto Q = MakePatch({{&A, "[3,4]"}, {&B, "[5,6]"}});
  std::vector<std::unique_ptr<TQuiltPatch>> Pieces;
  std::unique_ptr<TQuiltPatch> Both;
  ASSERT_TRUE(TQuiltPatch::SubtractPatch(P.get(), Q.get(), Pieces, Both));
  ASSERT_EQ(Pieces.size(), 2u);
  // The field cut first is the first of Q's field set.
  if (TDataFieldSetIterator(Q->GetFieldSet()).Field() == &A) {
    EXPECT_EQ(Text(*Pieces[0]), "A=[1,3) (4,10] B=[1,10]");
    EXPECT_EQ(Text(*Pieces[1]), "A=[3,4] B=[1,5) (6,10]");
  } else {
    EXPECT_EQ(Text(*Pieces[0]), "A=[1,10] B=[1,5) (6,10]");
    EXPECT_EQ(Text(*Pieces[1]), "A=[1,3) (4,10] B=[5,6]");
  }
  ASSERT_NE(Both, nullptr);
  EXPECT_EQ(Text(*Both), "A=[3,4] B=[5,6]");

  // Apart's A lies in 20..30, away from P's 1..10, so nothing is cut: the call returns false, adds
  // no piece and sets Both back to null.
  Pieces.clear();
  auto Apart = MakePatch({{&A, "[20,30]"}});
  EXPECT_FALSE(TQuiltPatch::SubtractPatch(P.get(), Apart.get(), Pieces, Both));
  EXPECT_TRUE(Pieces.empty());
  EXPECT_EQ(Both, nullptr);
}

// P and Q name fields by index; Expected tells whether P covers Q.
struct CoverCase {
  std::vector<std::pair<int, std::string>> P, Q;  // field 0 = A, 1 = B
  bool Expected;
};

// A wider A covers Q even though Q restricts B, because P leaves B free. The reverse fails, and so
// does a P that restricts B over a Q that leaves B free.
const CoverCase kCovers[] = {
    {{{0, "[1,10]"}}, {{0, "[2,3]"}, {1, "[7,7]"}}, true},
    {{{0, "[2,3]"}}, {{0, "[1,10]"}}, false},
    {{{0, "[1,10]"}, {1, "[1,2]"}}, {{0, "[2,3]"}}, false},
    {{{0, "*"}, {1, "*"}}, {{0, "[2,3]"}}, true},
};

TEST_F(QuiltPatchTest, PatchCoversFieldByField) {
  TDataField* Fields[] = {&A, &B};
  for (const CoverCase& c : kCovers) {
    std::vector<std::pair<TDataField*, std::string>> PF, QF;
    for (const auto& [i, t] : c.P) PF.emplace_back(Fields[i], t);
    for (const auto& [i, t] : c.Q) QF.emplace_back(Fields[i], t);
    auto P = MakePatch(PF), Q = MakePatch(QF);
    bool Overlap = false;
    EXPECT_EQ(TQuiltPatch::PatchCovers(P.get(), Q.get(), Overlap, nullptr), c.Expected)
        << Text(*P) << " over " << Text(*Q);
    // Covers must give the same answer as PatchCovers.
    EXPECT_EQ(P->Covers(Q.get()), c.Expected) << Text(*P) << " over " << Text(*Q);
  }
}

// A quilt field restricts only its own field, so a patch covers it only where the patch leaves
// every other field free.
TEST_F(QuiltPatchTest, CoversAQuiltFieldOnlyWhenItsOtherFieldsAcceptEverything) {
  auto Narrow = MakeField(A, "[2,3]");
  EXPECT_TRUE(MakePatch({{&A, "[1,10]"}})->Covers(Narrow.get()));
  EXPECT_TRUE(MakePatch({{&B, "*"}})->Covers(Narrow.get()));
  // The field accepts any B; a patch restricting B does not accept all its rows.
  EXPECT_FALSE(MakePatch({{&A, "[1,10]"}, {&B, "[1,2]"}})->Covers(Narrow.get()));
  EXPECT_FALSE(MakePatch({{&A, "[3,10]"}})->Covers(Narrow.get()));
}

// Each patch alone accepts a single point. Covers still answers false even from a patch with no
// fields, which accepts everything.
TEST_F(QuiltPatchTest, CoversAQuiltOfTwoPatchesNever) {
  TQuilt Q;
  Q.AddPatch(MakePatch({{&A, "[1,1]"}, {&B, "[1,1]"}}));
  Q.AddPatch(MakePatch({{&A, "[2,2]"}, {&B, "[2,2]"}}));
  ASSERT_EQ(Q.PatchCount(), 2);
  EXPECT_FALSE(MakePatch({})->Covers(&Q));
}

TEST_F(QuiltPatchTest, TranslatedCopies) {
  auto P = MakePatch({{&A, "[1,5]"}});
  // The callback returns the field to copy onto; with Keep set, A stays and a copy of its
  // intervals lands on B.
  auto Kept = P->CreateFieldTranslatedPatchCopy([&](TDataField*, uint8_t&, bool& Keep) {
    Keep = true;
    return &B;
  });
  EXPECT_EQ(Text(*Kept), "A=[1,5] B=[1,5]");
  // Returning null drops the field, leaving a patch without fields.
  auto Dropped =
      P->CreateFieldTranslatedPatchCopy([](TDataField*, uint8_t&, bool&) { return nullptr; });
  EXPECT_TRUE(Dropped->Fields().IsEmpty());

  // Two fields onto one: the conflict action decides.
  auto Two = MakePatch({{&A, "[1,5]"}, {&B, "[4,9]"}});
  // Both fields land on A. Action 0 keeps A's list, 1 keeps B's, 2 joins them into [1,9] and 3
  // keeps their overlap [4,5].
  const std::pair<uint8_t, std::string> Actions[] = {
      {0, "A=[1,5]"}, {1, "A=[4,9]"}, {2, "A=[1,9]"}, {3, "A=[4,5]"}};
  for (const auto& [Action, Expected] : Actions) {
    auto R = Two->CreateFieldTranslatedPatchCopy([&](TDataField*, uint8_t& Conflict, bool&) {
      Conflict = Action;
      return &A;
    });
    EXPECT_EQ(Text(*R), Expected) << int(Action);
  }
  // Any other action value raises this message.
  test::ExpectMessage(
      [&] {
        Two->CreateFieldTranslatedPatchCopy([&](TDataField*, uint8_t& Conflict, bool&) {
          Conflict = 7;
          return &A;
        });
      },
      "TQuiltPatch.CreateFieldTranslatedPatchCopy: Unknown ConflictAction!");
}

// Held still belongs to P, so Other refuses it; Other stays empty and P keeps ownership.
TEST_F(QuiltPatchTest, AQuiltFieldOfAnotherOwnerIsRefused) {
  auto P = MakePatch({{&A, "[1,5]"}});
  TQuiltPatch Other;
  TQuiltField* Held = P->FindQuiltField(&A, false);
  test::ExpectMessage([&] { Other.InternalAddQuiltField(std::unique_ptr<TQuiltField>(Held)); },
                      "TQuiltPatch.InternalAddQuiltField: AQuiltField already has an owner!");
  EXPECT_TRUE(Other.Fields().IsEmpty());
  EXPECT_EQ(Held->Owner(), P.get());
}

// Only A is cut: [1,10] without [3,4] leaves [1,3) (4,10], and B's [1,2] stays as it was.
TEST_F(QuiltPatchTest, SubtractingAFieldCutsThePatchInPlace) {
  std::unique_ptr<TCommonQuilt> R =
      TCommonQuilt::Subtract(MakePatch({{&A, "[1,10]"}, {&B, "[1,2]"}}), MakeField(A, "[3,4]"));
  auto* P = dynamic_cast<TQuiltPatch*>(R.get());
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(Text(*P), "A=[1,3) (4,10] B=[1,2]");
}

// A is the key and B a plain field; the row holds 3 and 7.
TEST_F(QuiltPatchTest, RowsAreTestedOnTheirKeysThenTheirOtherFields) {
  TDataTable Table(nullptr);
  Table.AddKey(&A);
  Table.AddField(&B);
  TDataRow Row(&Table);
  Row.SetFieldValue(&A, IntegerValue(3));
  Row.SetFieldValue(&B, IntegerValue(7));
  EXPECT_TRUE(MakePatch({{&A, "[1,5]"}, {&B, "[7,7]"}})->AcceptsRow(&Row, nullptr));
  EXPECT_FALSE(MakePatch({{&A, "[4,5]"}})->AcceptsRow(&Row, nullptr));
  // B=7 lies outside [8,9], so both row tests reject the row.
  auto OnB = MakePatch({{&B, "[8,9]"}});
  EXPECT_FALSE(OnB->AcceptsRow(&Row, nullptr));
  EXPECT_FALSE(OnB->AcceptsRowEx(&Row, nullptr));
  // Only the fields asked for are tested.
  TDataFieldSet OnlyA;
  OnlyA.AddField(&A);
  EXPECT_TRUE(OnB->AcceptsRow(&Row, &OnlyA));
  auto QF = MakeField(B, "[8,9]");
  EXPECT_FALSE(QF->AcceptsRow(&Row, nullptr));
  EXPECT_TRUE(QF->AcceptsRow(&Row, &OnlyA));
  EXPECT_FALSE(OnB->IsUnrestricted(&Table));
  EXPECT_FALSE(OnB->AcceptsNoRowOf(&Table));
  // An empty list on B accepts no value, so no row of the table can pass.
  EXPECT_TRUE(MakePatch({{&B, ""}})->AcceptsNoRowOf(&Table));
}

}  // namespace
}  // namespace translator
