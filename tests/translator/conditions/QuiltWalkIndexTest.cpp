// The records of a quilt's patches while a subtraction walks the patch objects: the questions the
// walk asks (the patches a subtracted one may meet, or that may cover or merge with a piece),
// the patches every question must list, and the places kept in step with the patch list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/conditions/QuiltWalkIndex.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"
#include "translator/values/StandardTypes.h"

namespace translator {
namespace {

class QuiltWalkIndexTest : public ::testing::Test {
 protected:
  // The patches, owned here as the quilt would own them.
  TQuiltPatch* Add(std::unique_ptr<TQuiltPatch> P) {
    Patches.push_back(std::move(P));
    return Patches.back().get();
  }
  std::vector<TQuiltPatch*> Pointers() const {
    std::vector<TQuiltPatch*> Result;
    for (const auto& P : Patches) Result.push_back(P.get());
    return Result;
  }
  // The places a question lists (false: it could not).
  static std::vector<int> Meeting(TQuiltWalkIndex& Index, TQuiltPatch& Q) {
    std::vector<int> Places;
    EXPECT_TRUE(Index.Meeting(Q, Places));
    return Places;
  }
  static std::vector<int> Covering(TQuiltWalkIndex& Index, TQuiltPatch& N, bool Merge) {
    std::vector<int> Places;
    EXPECT_TRUE(Index.Covering(N, Merge, Places));
    return Places;
  }

  TDataField X{"QuiltWalkIndexTestX", IntegerType};
  TDataField Y{"QuiltWalkIndexTestY", IntegerType};
  TDataField Text{"QuiltWalkIndexTestText", GetStringType(10, true)};
  std::vector<std::unique_ptr<TQuiltPatch>> Patches;
};

TEST_F(QuiltWalkIndexTest, MeetingListsThePatchesThatMeetAndThoseThatLackAFieldOfTheCut) {
  Add(test::MakePatch({{&X, "[0,1]"}, {&Y, "[0,1]"}}));  // apart on X
  Add(test::MakePatch({{&X, "[10,11]"}, {&Y, "[0,1]"}}));
  TQuiltPatch* NoY = Add(test::MakePatch({{&X, "[40,41]"}}));  // apart on X, but lacks Y
  Add(test::MakePatch({{&X, "[12,13]"}, {&Y, "[30,31]"}}));    // apart on Y
  Add(test::MakePatch({{&Y, "[0,1]"}}));                       // lacks X
  auto Q = test::MakePatch({{&X, "[10,25]"}, {&Y, "[0,1]"}});
  TQuiltWalkIndex Index({&X, &Y}, Pointers(), {Q.get()}, true);
  EXPECT_EQ(Meeting(Index, *Q), (std::vector<int>{4, 2, 1}));
  // A patch that has gained the field (as the walk makes it) is listed no more for lacking it.
  NoY->FindOrCreateQuiltField(&Y);
  EXPECT_EQ(Meeting(Index, *Q), (std::vector<int>{4, 1}));
  // A cut whose field the records lack cannot be asked for.
  auto Other = test::MakePatch({{&Text, "[a,b]"}});
  std::vector<int> Places;
  EXPECT_FALSE(Index.Meeting(*Other, Places));
}

TEST_F(QuiltWalkIndexTest, CoveringListsHoldersOrMergeCandidatesAndPatchesThatAcceptNothing) {
  Add(test::MakePatch({{&X, "[0,10]"}, {&Y, "[0,10]"}}));
  Add(test::MakePatch({{&X, "[0,10]"}, {&Y, "[20,30]"}}));
  Add(test::MakePatch({{&X, "[0,1]"}, {&Y, ""}}));  // accepts nothing
  Add(test::MakePatch({{&X, "[50,60]"}, {&Y, "[50,60]"}}));
  TQuiltWalkIndex Index({&X, &Y}, Pointers(), {}, true);
  auto Inside = test::MakePatch({{&X, "[2,3]"}, {&Y, "[2,3]"}});
  EXPECT_EQ(Covering(Index, *Inside, false), (std::vector<int>{2, 0}));
  // Equal on X and apart on Y: the first two may take it in.
  auto Beside = test::MakePatch({{&X, "[0,10]"}, {&Y, "[40,45]"}});
  EXPECT_EQ(Covering(Index, *Beside, false), (std::vector<int>{2}));
  EXPECT_EQ(Covering(Index, *Beside, true), (std::vector<int>{2, 1, 0}));
  // A piece that accepts nothing cannot be asked for.
  auto Empty = test::MakePatch({{&X, ""}});
  std::vector<int> Places;
  EXPECT_FALSE(Index.Covering(*Empty, true, Places));
}

TEST_F(QuiltWalkIndexTest, PlacesFollowThePatchList) {
  for (int k = 0; k < 6; ++k) {
    const std::string Point = "[" + std::to_string(10 * k) + "," + std::to_string(10 * k) + "]";
    Add(test::MakePatch({{&Text, Point}}));
  }
  auto Q = test::MakePatch({{&Text, "[20,40]"}});  // meets 2, 3 and 4 (texts in their order)
  TQuiltWalkIndex Index({&Text}, Pointers(), {Q.get()}, true);
  EXPECT_EQ(Meeting(Index, *Q), (std::vector<int>{4, 3, 2}));
  Index.Erase(0);
  EXPECT_EQ(Meeting(Index, *Q), (std::vector<int>{3, 2, 1}));
  Index.EraseAll({3, 1});
  EXPECT_EQ(Meeting(Index, *Q), (std::vector<int>{1}));
  // A text the ranking never saw lies in its gap.
  Index.Append(Add(test::MakePatch({{&Text, "[25,35]"}})));
  Index.Append(Add(test::MakePatch({{&Text, "[5,6]"}})));
  EXPECT_EQ(Meeting(Index, *Q), (std::vector<int>{3, 1}));
  Index.Clear();
  EXPECT_EQ(Meeting(Index, *Q), (std::vector<int>{}));
  Index.Append(Add(test::MakePatch({{&Text, "[30,30]"}})));
  EXPECT_EQ(Meeting(Index, *Q), (std::vector<int>{0}));
}

TEST_F(QuiltWalkIndexTest, RecordsNotIndexedAnswerNoQuestion) {
  Add(test::MakePatch({{&X, "[0,1]"}}));
  TQuiltWalkIndex Index({&X}, Pointers(), {}, false);
  Index.Append(Add(test::MakePatch({{&X, "[2,3]"}})));
  Index.Erase(0);
  std::vector<int> Places;
  EXPECT_FALSE(Index.Meeting(*Patches[0], Places));
  EXPECT_FALSE(Index.Covering(*Patches[0], true, Places));
  EXPECT_EQ(Index.Fields(), (std::vector<TDataField*>{&X}));
}

}  // namespace
}  // namespace translator
