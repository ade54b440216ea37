/*
 * Checks the storage's GetRows walk in its four modes, and the helpers built on it: Exists,
 * FindUniqueRow, First/Next and the flags of TGetRowsHandler. Mode 0 lists the rows, 1 lists
 * detached copies, 2 lists copies of the rows it deletes, and 3 deletes without a list. Each test
 * starts from the fixture's rows marked unchanged plus one inserted row b/2. That lets deletions
 * be told apart: a row that was read is kept among the deleted rows, and a new one is not.
 */
#include <gtest/gtest.h>

#include "RowsFixture.h"
#include "translator/rows/GetRows.h"
#include "translator/rows/RowStorage.h"

namespace translator::testing {
namespace {

using platform::rtl::TStringList;

class GetRowsTest : public RowsFixture {
 protected:
  GetRowsTest() {
    PutFixtureRows();
    MarkUnchanged();
    Put({"b", 2, 1, "new"});  // rsInserted
  }
};

TEST_F(GetRowsTest, ModeZeroReturnsEveryRowOnceInKeyOrder) {
  // Hiding a row does not drop it from the result: the walk still reaches a/2.
  Locate("a", 2)->SetVisible(false);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a/1", "a/2", "b/1", "b/2"}));
}

TEST_F(GetRowsTest, ModeOneReturnsCopiesAndLeavesTheTree) {
  TStringList List;
  // Mode 1 hands out copies that the caller owns, so each one is freed through a unique_ptr below.
  Storage->GetRows(&List, nullptr, 1);
  ASSERT_EQ(List.Count(), 4);
  for (int i = 0; i < List.Count(); ++i) {
    std::unique_ptr<TDataRow> Copy(static_cast<TDataRow*>(List.GetObject(i)));
    EXPECT_EQ(Copy->State(), rsExternControlled);
    EXPECT_EQ(Copy->Storage(), nullptr);
  }
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a/1", "a/2", "b/1", "b/2"}));
}

TEST_F(GetRowsTest, ModeTwoReturnsCopiesOfExactlyTheRowsItDeletes) {
  TEqualsCondition OnlyB(Name.get(), StringValue("b"));
  TStringList List;
  Storage->GetRows(&List, &OnlyB, 2);
  EXPECT_EQ(KeysOf(List), (std::vector<std::string>{"b/1", "b/2"}));
  // The mode 2 copies are the caller's to free.
  for (int i = 0; i < List.Count(); ++i) delete List.GetObject(i);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a/1", "a/2"}));
  EXPECT_EQ(Level1("b"), nullptr);           // pruned
  // b/1 came in unchanged, so it is remembered as deleted; b/2 was inserted, so it leaves no
  // trace.
  EXPECT_EQ(Storage->DeletedRowCount(), 1);  // b/1 was read, b/2 new
}

TEST_F(GetRowsTest, ModeThreeDeletesEverythingWithoutAResultsList) {
  Storage->GetRows(nullptr, nullptr, 3);
  EXPECT_EQ(Root()->GetChildCount(), 0);
  // Only the three rows that were read (a/1, a/2, b/1) stay as deleted rows, and they are detached
  // from the tree.
  EXPECT_EQ(Storage->GetRowCount(rsDeleted), 3);
  EXPECT_EQ(Storage->DeletedRow(0)->Parent(), nullptr);
  // The kept deleted rows are enough to make the storage non-empty.
  EXPECT_FALSE(Storage->IsEmpty());
}

TEST_F(GetRowsTest, ModesZeroToTwoNeedAResultsList) {
  EXPECT_THROW(Storage->GetRows(nullptr, nullptr, 0), platform::rtl::EAssertionFailed);
}

TEST_F(GetRowsTest, AConditionThatTestsValuesSkipsWholeBranches) {
  TEqualsCondition OnlyA(Name.get(), StringValue("a"));
  EXPECT_EQ(Keys(&OnlyA), (std::vector<std::string>{"a/1", "a/2"}));
  // A key condition is decided at the sub-total levels, so branches are taken or skipped whole.
  EXPECT_EQ(OnlyA.RowTests, 0);  // Name is a key: no row needed testing
  TEqualsCondition NoteY(Note.get(), StringValue("y"));
  EXPECT_EQ(Keys(&NoteY), (std::vector<std::string>{"a/2"}));
  // All four data rows are tested, one call each.
  EXPECT_EQ(NoteY.RowTests, 4);  // a non-key field: every data row is tested
}

TEST_F(GetRowsTest, ExistsAndFindUniqueRow) {
  TEqualsCondition NoteY(Note.get(), StringValue("y"));
  TEqualsCondition NoteQ(Note.get(), StringValue("q"));
  TEqualsCondition OnlyA(Name.get(), StringValue("a"));
  EXPECT_TRUE(Storage->Exists(&NoteY));
  EXPECT_FALSE(Storage->Exists(&NoteQ));
  // A null condition accepts any row.
  EXPECT_TRUE(Storage->Exists(nullptr));
  EXPECT_EQ(Storage->FindUniqueRow(&NoteY, false), Locate("a", 2));
  EXPECT_EQ(Storage->FindUniqueRow(&NoteQ, false), nullptr);
  // With true, two matches give the first in key order instead of an error.
  EXPECT_EQ(Storage->FindUniqueRow(&OnlyA, true), Locate("a", 1));
  EXPECT_THROW(
      {
        try {
          Storage->FindUniqueRow(&OnlyA, false);
        } catch (const platform::rtl::Exception& E) {
          EXPECT_EQ(E.Message(), "More than one match!");
          throw;
        }
      },
      platform::rtl::Exception);
}

TEST_F(GetRowsTest, ADescendingLevelIsWalkedInReverseKeyOrder) {
  Storage = std::make_unique<TTestStorage>(Table.get());
  TRowSortOrder Order;
  Order.Add(Name.get(), true);
  Order.Add(Number.get(), true);
  Storage->SetTreeKeys(&Order);
  PutFixtureRows();
  // Only the three fixture rows are here, because b/2 is never put into this storage.
  EXPECT_EQ(Keys(), (std::vector<std::string>{"b/1", "a/2", "a/1"}));
  // Mode 3 never sorts; it still deletes every row.
  Storage->GetRows(nullptr, nullptr, 3);
  EXPECT_EQ(Root()->GetChildCount(), 0);
}

// A condition that fails on its third row test.
class FailingCondition : public TAtMostCondition {
 public:
  using TAtMostCondition::TAtMostCondition;
  bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) override {
    // The first two calls pass through; the third throws.
    if (++Tests == 3) throw platform::rtl::Exception("broken");
    return TAtMostCondition::AcceptsRow(Row, Fields);
  }
  int Tests = 0;
};

TEST_F(GetRowsTest, AFailedDeletingWalkLeavesNoEmptySlot) {
  FailingCondition Fails(Amount.get(), 1000);
  // The walk deletes a/1 and a/2, then throws while testing b/1.
  EXPECT_THROW(Storage->GetRows(nullptr, &Fails, 3), platform::rtl::Exception);
  // a/1 and a/2 were deleted before the failure; their sub-total went with them.
  EXPECT_EQ(Level1("a"), nullptr);
  // Deleting inside a branch must not leave null children behind.
  for (int i = 0; i < Level1("b")->GetChildCount(); ++i)
    EXPECT_NE(Level1("b")->GetChild(i), nullptr);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"b/1", "b/2"}));
}

TEST_F(GetRowsTest, FirstAndNextIterateEveryRow) {
  std::vector<TAbstractRow*> Rows;
  for (TAbstractRow* Row = Storage->First(); Row; Row = Storage->Next()) Rows.push_back(Row);
  EXPECT_EQ(Rows.size(), 4u);
  EXPECT_EQ(Rows.front(), Locate("a", 1));
  // After the end, further calls to Next keep returning null.
  EXPECT_EQ(Storage->Next(), nullptr);
}

TEST_F(GetRowsTest, TheHandlerChecksRowsOnlyForConditionsOnNonKeyFields) {
  struct Case {
    TCondition* Condition;
    bool CheckRows, CanTestValues;
  };
  TEqualsCondition OnKey(Name.get(), StringValue("a"));
  TEqualsCondition OnNote(Note.get(), StringValue("a"));
  TAtMostCondition RowsOnly(Amount.get(), 1);
  // A key condition needs no row checks. A non-key field needs row checks and can still test
  // values. TAtMostCondition can only check rows.
  const Case Cases[] = {{&OnKey, false, true}, {&OnNote, true, true}, {&RowsOnly, true, false}};
  for (const Case& C : Cases) {
    TGetRowsHandler Handler(Storage.get(), C.Condition, nullptr, 3);
    EXPECT_EQ(Handler.CheckRows, C.CheckRows);
    EXPECT_EQ(Handler.CanTestValues, C.CanTestValues);
    EXPECT_FALSE(Handler.Sorted);
    EXPECT_FALSE(Handler.OwnsCondition);
  }
  // With no condition, the handler makes its own and owns it, and mode 0 sorts.
  TGetRowsHandler Own(Storage.get(), nullptr, nullptr, 0);
  EXPECT_TRUE(Own.OwnsCondition);
  EXPECT_TRUE(Own.Sorted);
}

}  // namespace
}  // namespace translator::testing
