/*
 * Tests TDataRowList in two roles: as a string list with sorting, duplicate rules and change
 * events, and as a list of rows whose SelectRows either gathers the rows that match a criteria or
 * copies, moves or deletes them. Texts joins item texts, and Message captures the text of the list
 * error an action raises. The fixtures fill a list from a storage's rows. One builds a storage
 * that shows first-level sub-totals, so the tests can check which sub-totals leave the list
 * together with their last row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/DataRowList.h"

namespace translator::testing {
namespace {

using platform::rtl::TDuplicates;

// Joins the item texts with single spaces, so an item with empty text adds nothing between
// separators; a leading empty item shows as a leading space.
std::string Texts(const TDataRowList& List) {
  std::string Result;
  for (int i = 0; i < List.Count(); ++i) {
    if (i > 0) Result += ' ';
    Result += List.Get(i);
  }
  return Result;
}

// Runs Action and returns the message of the EStringListError it raises, so a test can compare
// resource names such as SSortedListError.
template <class F>
std::string Message(F Action) {
  return testsupport::MessageOf<platform::rtl::EStringListError>(Action);
}

// Sorted lists compare without case: with b and d present, adding B returns the existing index 0
// and the count stays 2, while c lands between them at index 1. Under dupError a case-only
// duplicate raises, and a sorted list refuses positional writes. Get(3) is out of range because
// the count is 3.
TEST(DataRowList, SortedListsFindIgnoringCase) {
  TDataRowList List;
  List.SetSorted(true);
  List.Add("b");
  List.Add("d");
  EXPECT_EQ(List.Add("B"), 0);
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(List.Add("c"), 1);
  EXPECT_EQ(Texts(List), "b c d");
  List.SetDuplicates(TDuplicates::dupError);
  EXPECT_EQ(Message([&] { List.Add("D"); }), "SDuplicateString");
  EXPECT_EQ(Message([&] { List.Insert(0, "a"); }), "SSortedListError");
  EXPECT_EQ(Message([&] { List.Put(0, "a"); }), "SSortedListError");
  EXPECT_EQ(Message([&] { List.Get(3); }), "SListIndexError");
  EXPECT_EQ(List.IndexOf("C"), 1);
  EXPECT_EQ(List.IndexOf("x"), -1);

  // With dupAccept the sorted list becomes a x x x z, and Find stops on the first x of the run, so
  // a search for X gives index 1, not 2 or 3.
  TDataRowList Many;
  Many.SetSorted(true);
  Many.SetDuplicates(TDuplicates::dupAccept);
  for (const char* S : {"x", "a", "x", "x", "z"}) Many.Add(S);
  int Index = -1;
  EXPECT_TRUE(Many.Find("X", Index));
  EXPECT_EQ(Index, 1);
}

TEST(DataRowList, SortedListsKeepEveryItemAndItsRow) {
  TDataRowList List;
  List.SetSorted(true);
  platform::rtl::TObject First, Second;
  // Only two items go in; the later A matches a case-insensitively and is ignored.
  List.AddObject("a", &First);
  List.AddObject("b", nullptr);
  // An ignored duplicate does not take the present item's row.
  EXPECT_EQ(List.AddObject("A", &Second), 0);
  EXPECT_EQ(List.GetObject(0), &First);
  // Moving in a sorted list is refused before anything moves.
  EXPECT_EQ(Message([&] { List.Move(0, 1); }), "SSortedListError");
  EXPECT_EQ(Texts(List), "a b");
  EXPECT_EQ(List.GetObject(0), &First);
}

// Sort orders without case, turning d B a C into a B C d, and fires each event once for the whole
// sort rather than once per swap.
TEST(DataRowList, SortingAfterCreation) {
  TDataRowList List;
  for (const char* S : {"d", "B", "a", "C"}) List.Add(S);
  int Changing = 0, Changed = 0;
  List.OnChanging = [&](platform::rtl::TObject*) { ++Changing; };
  List.OnChange = [&](platform::rtl::TObject*) { ++Changed; };
  List.Sort();
  EXPECT_EQ(Texts(List), "a B C d");
  EXPECT_EQ(Changing, 1);
  EXPECT_EQ(Changed, 1);
  List.Move(0, 3);
  EXPECT_EQ(Texts(List), "B C d a");
  List.SetSorted(true);  // sorts once and keeps the order from then on
  EXPECT_EQ(Texts(List), "a B C d");
  // c ties with C without case, so Add reports 2, the place of C in a B C d.
  EXPECT_EQ(List.Add("c"), 2);
}

// Clearing an empty list fires nothing. Inside an update bracket no event fires; EndUpdate then
// fires OnChange once and never OnChanging.
TEST(DataRowList, UpdateBracketsAndClearFireAsTold) {
  TDataRowList List;
  int Changing = 0, Changed = 0;
  List.OnChanging = [&](platform::rtl::TObject*) { ++Changing; };
  List.OnChange = [&](platform::rtl::TObject*) { ++Changed; };
  List.Clear();
  EXPECT_EQ(Changed + Changing, 0);
  List.BeginUpdate();
  List.Add("x");
  List.Add("y");
  List.Delete(0);
  EXPECT_EQ(Changed + Changing, 0);
  List.EndUpdate();
  EXPECT_EQ(Changing, 0);
  EXPECT_EQ(Changed, 1);
}

// Stores the fixture rows and fills List with them through GetRows, with no criteria and no flags,
// so List starts with the three data rows.
class DataRowListRows : public RowsFixture {
 protected:
  DataRowListRows() {
    PutFixtureRows();
    Storage->GetRows(&List, nullptr, 0);
  }
  // Builds a criteria that accepts rows whose Name matches Values; the caller owns it.
  std::unique_ptr<TCriteria> OnName(const std::string& Values) {
    auto C = std::make_unique<TCriteria>();
    C->GetCriteriaFieldFor(Name.get())->SetAsText(Values);
    return C;
  }
  TDataRowList List;
};

// srmSelect with no criteria inserts every accepted row ahead of what Dest already held, in List
// order, so the "old" item ends up fourth. List itself keeps its three items.
TEST_F(DataRowListRows, SelectionPutsAcceptedRowsFirstInListOrder) {
  platform::rtl::TStringList Dest;
  Dest.AddObject("old", nullptr);
  List.SelectRows(&Dest, nullptr, srmSelect);
  ASSERT_EQ(Dest.Count(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Dest.GetObject(i), List.GetObject(i));
  EXPECT_EQ(Dest.Get(3), "old");
  EXPECT_EQ(List.Count(), 3);
}

// List grows to six items: three rows, one with no row, the root sub-total, and row 0 a second
// time. Only data rows count, and each of them once.
TEST_F(DataRowListRows, ItemsWithoutRowsSubTotalsAndRowsListedTwice) {
  List.AddObject("none", nullptr);
  List.AddObject("sub", Root());
  List.AddObject("again", List.GetObject(0));
  platform::rtl::TStringList Dest;
  List.SelectRows(&Dest, nullptr, srmSelect);
  EXPECT_EQ(Dest.Count(), 3);  // each data row once
  platform::rtl::TStringList Copies;
  // Copies are detached rows with no storage; the caller frees each one.
  List.SelectRows(&Copies, OnName("a").get(), srmCopy);
  ASSERT_EQ(Copies.Count(), 2);
  for (int i = 0; i < Copies.Count(); ++i) {
    auto* Copy = static_cast<TDataRow*>(Copies.GetObject(i));
    EXPECT_EQ(Copy->GetFieldAsString(Name.get()), "a");
    EXPECT_EQ(Copy->Storage(), nullptr);
    delete Copy;
  }
  // Moving a row listed twice takes it out once and drops both of its places.
  platform::rtl::TStringList Moved;
  List.SelectRows(&Moved, OnName("a").get(), srmMove);
  EXPECT_EQ(Moved.Count(), 2);
  for (int i = 0; i < Moved.Count(); ++i) delete static_cast<TDataRow*>(Moved.GetObject(i));
  EXPECT_EQ(Texts(List), " none sub");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"b/1"}));
}

// Deleting with no destination and no criteria removes every row from both the list and the
// storage.
TEST_F(DataRowListRows, DeletingEmptiesTheListAndTheStorage) {
  List.SelectRows(nullptr, nullptr, srmDelete);
  EXPECT_EQ(List.Count(), 0);
  EXPECT_TRUE(Keys().empty());
  const std::string M =
      testsupport::MessageOf<platform::rtl::EAssertionFailed>([&] { List.GetDataRow(0); });
  // rfind from position 0 returns 0 only when the message starts with this prefix; the text after
  // the open bracket is not compared.
  EXPECT_EQ(M.rfind("TDataRowList.GetDataRow: (idx >= 0) and (idx < Count), idx: 0 (", 0), 0u) << M;
}

// The rows a storage shows with its first-level sub-totals visible: a, a/1, a/2, b, b/1 (or
// each sub-total after its rows). Deleting the last row under a sub-total frees that sub-total.
class DataRowListShownRows : public RowsFixture {
 protected:
  // Builds a fresh storage whose first tree level shows its sub-totals, then puts every fixture
  // row into it. After each put the unique_ptr releases the row, which the storage keeps from then
  // on.
  std::unique_ptr<TRowStorage> MakeShown(bool SubTotalsAfterRows) {
    auto Shown = std::make_unique<TRowStorage>(Table.get());
    Shown->GetTreeKey(1)->SetDefaultVisibility(true);
    Shown->SetSubTotalsAfterRows(SubTotalsAfterRows);
    for (const RowValues& V : kFixtureRows) {
      auto Row = MakeRow(V);
      EXPECT_FALSE(FailedPutResults.Contains(Shown->PutRow(Row.get(), paInsert)));
      Row.release();
    }
    return Shown;
  }
  // Adds the shown rows with empty texts, in the storage's row-list order.
  static void Fill(TRowStorage& Shown, TDataRowList& List) {
    for (int i = 0; i < Shown.GetRowListCount(); ++i) List.AddObject("", Shown.GetRow(i));
  }
  std::vector<std::string> StoredKeys(TRowStorage& Shown) {
    platform::rtl::TStringList Rows;
    Shown.GetRows(&Rows, nullptr, 0);
    return KeysOf(Rows);
  }
  // Criteria on Name and Number together; an empty text puts no limit on its field.
  std::unique_ptr<TCriteria> OnKeys(const std::string& Names, const std::string& Numbers) {
    auto C = std::make_unique<TCriteria>();
    C->GetCriteriaFieldFor(Name.get())->SetAsText(Names);
    C->GetCriteriaFieldFor(Number.get())->SetAsText(Numbers);
    return C;
  }
};

// One selection case: the criteria texts, the mode, the keys left in the list and in the storage,
// and how many rows reach the destination.
struct ShownCase {
  const char* Names;
  const char* Numbers;
  TSelectRowsMode Mode;
  std::vector<std::string> ListAfter, StoredAfter;
  int Moved;
};

// A sub-total freed with its last row leaves the list with it; one that keeps rows stays.
const ShownCase kShownCases[] = {
    {"b", "1", srmDelete, {"a/*", "a/1", "a/2"}, {"a/1", "a/2"}, 0},
    {"a", "", srmDelete, {"b/*", "b/1"}, {"b/1"}, 0},
    {"a", "2", srmDelete, {"a/*", "a/1", "b/*", "b/1"}, {"a/1", "b/1"}, 0},
    {"", "1", srmDelete, {"a/*", "a/2"}, {"a/2"}, 0},
    {"", "", srmDelete, {}, {}, 0},
    {"b", "1", srmMove, {"a/*", "a/1", "a/2"}, {"a/1", "a/2"}, 1},
    {"", "", srmMove, {}, {}, 3},
};

TEST_F(DataRowListShownRows, DeletingAndMovingPastSubTotalsTheyFree) {
  for (const ShownCase& c : kShownCases) {
    const std::string What = std::string(c.Names) + " / " + c.Numbers;
    auto Shown = MakeShown(false);
    TDataRowList List;
    Fill(*Shown, List);
    ASSERT_EQ(KeysOf(List), (std::vector<std::string>{"a/*", "a/1", "a/2", "b/*", "b/1"}));
    platform::rtl::TStringList Dest;
    List.SelectRows(&Dest, OnKeys(c.Names, c.Numbers).get(), c.Mode);
    EXPECT_EQ(KeysOf(List), c.ListAfter) << What;
    EXPECT_EQ(StoredKeys(*Shown), c.StoredAfter) << What;
    EXPECT_EQ(Dest.Count(), c.Moved) << What;
    for (int i = 0; i < Dest.Count(); ++i) delete static_cast<TDataRow*>(Dest.GetObject(i));
  }
}

TEST_F(DataRowListShownRows, ASubTotalFreedAfterItsRowsWereWalkedLeavesTheListToo) {
  auto Shown = MakeShown(true);
  TDataRowList List;
  Fill(*Shown, List);
  ASSERT_EQ(KeysOf(List), (std::vector<std::string>{"a/1", "a/2", "a/*", "b/1", "b/*"}));
  List.SelectRows(nullptr, OnKeys("b", "").get(), srmDelete);
  EXPECT_EQ(KeysOf(List), (std::vector<std::string>{"a/1", "a/2", "a/*"}));
  List.SelectRows(nullptr, OnKeys("a", "1").get(), srmDelete);
  EXPECT_EQ(KeysOf(List), (std::vector<std::string>{"a/2", "a/*"}));
  EXPECT_EQ(StoredKeys(*Shown), (std::vector<std::string>{"a/2"}));
}

TEST_F(DataRowListRows, ACopyTheDestinationRefusesIsFreed) {
  // A sorted destination refuses inserting at its front: the copy made for it must not leak,
  // and in move mode the row stays where it was.
  for (const TSelectRowsMode Mode : {srmCopy, srmMove}) {
    // Each mode starts from an empty sorted destination, so the first accepted row has to be
    // inserted at index 0, which the destination refuses.
    TDataRowList Sorted;
    Sorted.SetSorted(true);
    EXPECT_EQ(Message([&] { List.SelectRows(&Sorted, OnName("b").get(), Mode); }),
              "SSortedListError");
    EXPECT_EQ(Sorted.Count(), 0);
    EXPECT_EQ(List.Count(), 3);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a/1", "a/2", "b/1"}));
  }
}

// The accepted rows a/1 and a/2 are inserted at the front of the list while their first places
// stay, giving five items.
TEST_F(DataRowListRows, SelectingIntoItselfPutsTheAcceptedRowsInFront) {
  List.SelectRows(&List, OnName("a").get(), srmSelect);
  EXPECT_EQ(KeysOf(List), (std::vector<std::string>{"a/1", "a/2", "a/1", "a/2", "b/1"}));
}

}  // namespace
}  // namespace translator::testing
