#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/DataRowList.h"

namespace translator::testing {
namespace {

using platform::rtl::TDuplicates;

std::string Texts(const TDataRowList& List) {
  std::string Result;
  for (int i = 0; i < List.Count(); ++i) {
    if (i > 0) Result += ' ';
    Result += List.Get(i);
  }
  return Result;
}

template <class F>
std::string Message(F Action) {
  return testsupport::MessageOf<platform::rtl::EStringListError>(Action);
}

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
  EXPECT_EQ(List.Add("c"), 2);
}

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

class DataRowListRows : public RowsFixture {
 protected:
  DataRowListRows() {
    PutFixtureRows();
    Storage->GetRows(&List, nullptr, 0);
  }
  std::unique_ptr<TCriteria> OnName(const std::string& Values) {
    auto C = std::make_unique<TCriteria>();
    C->GetCriteriaFieldFor(Name.get())->SetAsText(Values);
    return C;
  }
  TDataRowList List;
};

TEST_F(DataRowListRows, SelectionPutsAcceptedRowsFirstInListOrder) {
  platform::rtl::TStringList Dest;
  Dest.AddObject("old", nullptr);
  List.SelectRows(&Dest, nullptr, srmSelect);
  ASSERT_EQ(Dest.Count(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Dest.GetObject(i), List.GetObject(i));
  EXPECT_EQ(Dest.Get(3), "old");
  EXPECT_EQ(List.Count(), 3);
}

TEST_F(DataRowListRows, ItemsWithoutRowsSubTotalsAndRowsListedTwice) {
  List.AddObject("none", nullptr);
  List.AddObject("sub", Root());
  List.AddObject("again", List.GetObject(0));
  platform::rtl::TStringList Dest;
  List.SelectRows(&Dest, nullptr, srmSelect);
  EXPECT_EQ(Dest.Count(), 3);  // each data row once
  platform::rtl::TStringList Copies;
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

TEST_F(DataRowListRows, DeletingEmptiesTheListAndTheStorage) {
  List.SelectRows(nullptr, nullptr, srmDelete);
  EXPECT_EQ(List.Count(), 0);
  EXPECT_TRUE(Keys().empty());
  const std::string M =
      testsupport::MessageOf<platform::rtl::EAssertionFailed>([&] { List.GetDataRow(0); });
  EXPECT_EQ(M.rfind("TDataRowList.GetDataRow: (idx >= 0) and (idx < Count), idx: 0 (", 0), 0u) << M;
}

}  // namespace
}  // namespace translator::testing
