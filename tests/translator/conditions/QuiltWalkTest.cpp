// Quilts as the condition of a row storage's walk.
#include <gtest/gtest.h>

#include "../rows/RowsFixture.h"
#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"

namespace translator::testing {
namespace {

using test::MakeField;
using test::MakePatch;

using QuiltWalkTest = RowsFixture;

TEST_F(QuiltWalkTest, PatchesPinKeysAndTestOtherFields) {
  PutFixtureRows();
  struct Case {
    std::vector<std::pair<TDataField*, std::string>> Patch;
    std::vector<std::string> Expected;
  };
  // Keys are written as name/number; an empty patch restricts no field, so every fixture row
  // passes.
  const Case Cases[] = {
      {{}, {"a/1", "a/2", "b/1"}},
      {{{Name.get(), "[a,a]"}}, {"a/1", "a/2"}},
      {{{Name.get(), "[a,a]"}, {Number.get(), "[2,2]"}}, {"a/2"}},
      {{{Number.get(), "(1,+inf)"}}, {"a/2"}},
      {{{Note.get(), "[y,z]"}}, {"a/2", "b/1"}},
      {{{Name.get(), "[b,b]"}, {Note.get(), "[x,y]"}}, {}},
      {{{Name.get(), "[c,c]"}}, {}},
  };
  // Each case builds a fresh patch; on failure, the message prints that patch with its fields
  // labelled.
  for (const Case& C : Cases) {
    auto Patch = MakePatch(C.Patch);
    EXPECT_EQ(Keys(Patch.get()), C.Expected) << test::PatchText(
        *Patch, {{Name.get(), "Name"}, {Number.get(), "Number"}, {Note.get(), "Note"}});
  }
}

TEST_F(QuiltWalkTest, QuiltsAcceptWhatAnyPatchAccepts) {
  PutFixtureRows();
  TQuilt Q;
  // A quilt with no patch accepts no row.
  EXPECT_TRUE(Keys(&Q).empty());
  Q.AddPatch(MakePatch({{Name.get(), "[b,b]"}}));
  EXPECT_EQ(Keys(&Q), (std::vector<std::string>{"b/1"}));
  Q.AddPatch(MakePatch({{Number.get(), "[2,2]"}}));
  // Adding a patch widens the result to the union of both patches, still listed in storage order.
  EXPECT_EQ(Keys(&Q), (std::vector<std::string>{"a/2", "b/1"}));
  // A lone field made by MakeField also serves as a condition on its own.
  auto QF = MakeField(*Note, "[x,x]");
  EXPECT_EQ(Keys(QF.get()), (std::vector<std::string>{"a/1"}));
}

TEST_F(QuiltWalkTest, AStorageSelectsByPrefixUnderTheFieldsCaseRule) {
  // The names sort without case: "[" to "`" lie between "Z" and "{" once folded.
  for (const char* N : {"lizard", "LIZ", "li_x", "li`y", "li[", "li\\", "li]", "li^", "lj"})
    Put({N, 1, 1.0, "n"});
  platform::rtl::TStringList Rows;
  // Only the nine names above are stored, because this test puts no fixture rows.
  Storage->GetRowsByText(&Rows, nullptr, 0, Name.get(), "liz");
  EXPECT_EQ(KeysOf(Rows), (std::vector<std::string>{"LIZ/1", "lizard/1"}));
  // Deleting by the prefix takes those two and no other.
  Storage->GetRowsByText(nullptr, nullptr, 3, Name.get(), "liz");
  // Nine rows less "LIZ" and "lizard" leaves seven. The count matters because the prefix check
  // below compares case-sensitively and would miss "LIZ/1" if it survived.
  EXPECT_EQ(Keys().size(), 7u);
  for (const std::string& Key : Keys()) EXPECT_NE(Key.substr(0, 3), "liz") << Key;
}

}  // namespace
}  // namespace translator::testing
