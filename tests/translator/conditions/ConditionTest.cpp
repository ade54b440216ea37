/*
 * Tests how an equals condition walks the rows fixture's tree: whether a subtotal node has an
 * accepted row beneath it, how many row tests that answer costs, and which rows CollectRows hands
 * to a row-gathering handler. Each case builds its own condition and handler over the shared
 * storage, so the RowTests counts start from zero.
 */
#include <gtest/gtest.h>

#include "../rows/RowsFixture.h"
#include "translator/conditions/Condition.h"
#include "translator/rows/GetRows.h"
#include "translator/rows/RowStorage.h"

namespace translator::testing {
namespace {

using platform::rtl::TStringList;

using ConditionTest = RowsFixture;

TEST_F(ConditionTest, ASubTotalWithoutChildrenIsNotAcceptedAndHandsNothingOn) {
  TEqualsCondition Any(Note.get(), StringValue("x"));
  TStringList Results;
  TGetRowsHandler Handler(Storage.get(), &Any, &Results, 0);
  // The root has no rows below it, so it is not accepted and CollectRows adds nothing to Results.
  EXPECT_FALSE(Any.AcceptsSubTotal(&Handler, Root()));
  Any.CollectRows(&Handler, Root());
  EXPECT_EQ(Results.Count(), 0);
}

TEST_F(ConditionTest, AcceptsSubTotalStopsAtTheFirstAcceptedRow) {
  PutFixtureRows();
  struct Case {
    TDataField* Field;
    const char* Value;
    bool Accepted;
    int RowTests;
  };
  // RowTests counts the rows tested before the answer is known; for the key field Name the answer
  // comes from the tree's values alone, so no row is tested.
  const Case Cases[] = {
      {Note.get(), "x", true, 1},   // a/1 answers at once
      {Note.get(), "z", true, 3},   // every row up to b/1
      {Note.get(), "q", false, 3},  // every row, none
      {Name.get(), "b", true, 0},   // keys: values only
      {Name.get(), "c", false, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value);
    TEqualsCondition Equals(C.Field, StringValue(C.Value));
    TGetRowsHandler Handler(Storage.get(), &Equals, nullptr, 3);
    EXPECT_EQ(Equals.AcceptsSubTotal(&Handler, Root()), C.Accepted);
    EXPECT_EQ(Equals.RowTests, C.RowTests);
  }
}

TEST_F(ConditionTest, CollectRowsHandsOnDescendingLevelsInDescendingOrder) {
  TRowSortOrder Order;
  Order.Add(Name.get(), true);
  Order.Add(Number.get(), false);
  // With Name descending and Number ascending, the full list reads b/1, a/1, a/2; the condition's
  // own result holds only a/1, the one row whose Note is "x".
  Storage->SetTreeKeys(&Order);
  PutFixtureRows();
  TEqualsCondition NotNoteY(Note.get(), StringValue("x"));
  TStringList Results;
  TGetRowsHandler Handler(Storage.get(), &NotNoteY, &Results, 0);
  NotNoteY.CollectRows(&Handler, Root());
  EXPECT_EQ(KeysOf(Results), std::vector<std::string>{"a/1"});
  TStringList All;
  Storage->GetRows(&All, nullptr, 0);
  EXPECT_EQ(KeysOf(All), (std::vector<std::string>{"b/1", "a/1", "a/2"}));
}

}  // namespace
}  // namespace translator::testing
