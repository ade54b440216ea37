/*
 * Checks TRowSortOrder::Sort and Before on the fixture's table. Rules apply in turn, each with its
 * own direction, and string rules ignore case. Ties and orders with no rules must keep every row,
 * and random rows must agree with std::sort. Copies of an order share no rule, and a rule's field
 * position follows later changes to the table's structure. The constructor seeds the platform
 * generator so that sorts repeat. Rows made by Fill belong to List and are freed in the
 * destructor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "RowsFixture.h"
#include "platform/rtl/Random.h"
#include "translator/rows/RowSortOrder.h"

namespace translator::testing {
namespace {

using platform::rtl::TStringList;

class RowSortOrderTest : public RowsFixture {
 protected:
  // Sort draws its pivots from this generator, so a fixed seed makes each run repeat.
  RowSortOrderTest() { platform::rtl::SetRandSeed(12345); }
  ~RowSortOrderTest() override {
    for (int i = 0; i < List.Count(); ++i) delete List.GetObject(i);
  }
  void Fill(const std::vector<RowValues>& Rows) {
    // release hands each row to List; the destructor or the next case deletes it.
    for (const RowValues& V : Rows) List.AddObject("", MakeRow(V).release());
  }
  std::vector<std::string> Sorted(TRowSortOrder& Order) {
    Order.Sort(Table.get(), List);
    std::vector<std::string> Result;
    for (int i = 0; i < List.Count(); ++i) {
      auto* Row = static_cast<TAbstractRow*>(List.GetObject(i));
      // A row shows as Name, Number, "/" and Amount, for example "a3/0".
      Result.push_back(Row->GetFieldAsString(Name.get()) + Row->GetFieldAsString(Number.get()) +
                       "/" + Row->GetFieldAsString(Amount.get()));
    }
    return Result;
  }
  TStringList List;
};

struct SortCase {
  const char* Title;
  std::vector<std::pair<int, bool>> Rules;  // field (0 Name, 1 Number, 2 Amount), descending
  std::vector<RowValues> Rows;
  std::vector<std::string> Expected;
};

TEST_F(RowSortOrderTest, SortsByItsRulesInTurn) {
  // In "integer then string", Number descending puts c2 first, then Name ascending breaks the tie
  // at 1: a1 before b1. In "string ignores case then double", "B" and "b" tie on Name, and Amount
  // puts b1/-1 before B1/2.5.
  const std::vector<SortCase> Cases = {
      {"integer descending",
       {{1, true}},
       {{"a", 3, 0, ""}, {"a", 1, 0, ""}, {"a", 2, 0, ""}},
       {"a3/0", "a2/0", "a1/0"}},
      {"integer then string",
       {{1, true}, {0, false}},
       {{"b", 1, 0, ""}, {"c", 2, 0, ""}, {"a", 1, 0, ""}},
       {"c2/0", "a1/0", "b1/0"}},
      {"string ignores case then double",
       {{0, false}, {2, false}},
       {{"B", 1, 2.5, ""}, {"a", 1, 9, ""}, {"b", 1, -1, ""}},
       {"a1/9", "b1/-1", "B1/2.5"}},
      {"double descending",
       {{2, true}},
       {{"a", 1, 1.5, ""}, {"a", 1, 3, ""}, {"a", 1, -2, ""}},
       {"a1/3", "a1/1.5", "a1/-2"}},
      {"already sorted",
       {{1, false}},
       {{"a", 1, 0, ""}, {"a", 2, 0, ""}, {"a", 3, 0, ""}, {"a", 4, 0, ""}},
       {"a1/0", "a2/0", "a3/0", "a4/0"}},
      {"two in the wrong order",
       {{1, false}},
       {{"a", 2, 0, ""}, {"a", 1, 0, ""}},
       {"a1/0", "a2/0"}},
      {"one row", {{1, false}}, {{"a", 2, 0, ""}}, {"a2/0"}},
      {"no rows", {{1, false}}, {}, {}},
  };
  // The rule numbers in each case index this array.
  TDataField* Fields[] = {Name.get(), Number.get(), Amount.get()};
  for (const SortCase& C : Cases) {
    SCOPED_TRACE(C.Title);
    // List holds raw pointers, so the previous case's rows are deleted before Clear.
    for (int i = 0; i < List.Count(); ++i) delete List.GetObject(i);
    List.Clear();
    Fill(C.Rows);
    TRowSortOrder Order;
    for (auto [Field, Descending] : C.Rules) Order.Add(Fields[Field], Descending);
    EXPECT_EQ(Sorted(Order), C.Expected);
  }
}

TEST_F(RowSortOrderTest, TiesAndAllEqualRowsKeepEveryRow) {
  std::vector<RowValues> Rows;
  // The values of i % 3 are 0, 1 and 2; 0 comes at i = 0, 3, …, 198, which is 67 rows.
  for (int i = 0; i < 200; ++i) Rows.push_back({"a", i % 3, 0, ""});
  Fill(Rows);
  TRowSortOrder Order;
  Order.Add(Number.get(), false);
  std::vector<std::string> Result = Sorted(Order);
  ASSERT_EQ(Result.size(), 200u);
  // Single-digit numbers make the text order match the numeric order here.
  EXPECT_TRUE(std::is_sorted(Result.begin(), Result.end()));
  EXPECT_EQ(std::count(Result.begin(), Result.end(), "a0/0"), 67);
  TRowSortOrder None;  // no rules: every pair is equal
  EXPECT_EQ(Sorted(None).size(), 200u);
}

TEST_F(RowSortOrderTest, RandomInputAgreesWithStdSort) {
  platform::rtl::SetRandSeed(7);
  std::vector<RowValues> Rows;
  std::vector<std::tuple<std::string, int, double>> Expected;
  // Every name is lower case, so ignoring case gives the same order as std::string comparison.
  const char* Names[] = {"m", "c", "x", "a"};
  for (int i = 0; i < 500; ++i) {
    RowValues V{Names[platform::rtl::Random(4)], platform::rtl::Random(20),
                static_cast<double>(platform::rtl::Random(7)), ""};
    Rows.push_back(V);
    // Number is negated so that ascending std::sort matches the descending Number rule.
    Expected.emplace_back(V.Name, -V.Number, V.Amount);
  }
  Fill(Rows);
  TRowSortOrder Order;
  Order.Add(Name.get(), false);
  Order.Add(Number.get(), true);
  Order.Add(Amount.get(), false);
  Order.Sort(Table.get(), List);
  std::sort(Expected.begin(), Expected.end());
  for (int i = 0; i < List.Count(); ++i) {
    auto* Row = static_cast<TAbstractRow*>(List.GetObject(i));
    EXPECT_EQ(Row->GetFieldAsString(Name.get()), std::get<0>(Expected[static_cast<size_t>(i)]));
    EXPECT_EQ(-Row->GetFieldAsInteger(Number.get()), std::get<1>(Expected[static_cast<size_t>(i)]));
  }
}

TEST_F(RowSortOrderTest, CopiesShareNoRuleAndRulesAddedLateReadByField) {
  TRowSortOrder Order;
  Order.Add(Number.get(), true);
  Order.SetDataTable(Table.get());
  // SetDataTable binds each rule to its field's position: Name is 0, Number is 1.
  EXPECT_EQ(Order.GetRule(0)->FieldIndex(), 1);
  Order.Add(Amount.get(), false);
  // A rule added after binding stays unbound (-1) and is read by its field.
  EXPECT_EQ(Order.GetRule(1)->FieldIndex(), -1);
  auto Copy = TRowSortOrder::CreateCopy(Order);
  EXPECT_EQ(Copy->GetCount(), 2);
  EXPECT_NE(Copy->GetRule(0), Order.GetRule(0));
  // The copy starts with no table.
  EXPECT_EQ(Copy->DataTable(), nullptr);
  auto A = MakeRow({"a", 1, 2, ""});
  auto B = MakeRow({"a", 1, 3, ""});
  // Before is negative when A goes first: Number ties at 1, and Amount 2 < 3 decides, bound or
  // not.
  EXPECT_LT(A->Before(B.get(), &Order), 0);
  EXPECT_LT(A->Before(B.get(), Copy.get()), 0);
}

// An order used once with a table (its rules' positions taken) and then used again after the
// table's structure changed reads its field where it lies now: sorting a list (both roads) and
// comparing two rows.
TEST_F(RowSortOrderTest, PositionsFollowTheTablesStructureChanges) {
  struct Case {
    const char* Title;
    void (*Change)(TDataTable& Table, std::unique_ptr<TDataField>& A, TDataField* B,
                   TDataField* NewKey);
  };
  const Case Cases[] = {
      {"moved before another field", [](TDataTable& T, std::unique_ptr<TDataField>&, TDataField* B,
                                        TDataField*) { T.MoveField(B, 1); }},
      {"a field before it removed", [](TDataTable& T, std::unique_ptr<TDataField>& A, TDataField*,
                                       TDataField*) { T.RemoveDataField(A.get()); }},
      {"a key added before it", [](TDataTable& T, std::unique_ptr<TDataField>&, TDataField*,
                                   TDataField* NewKey) { T.AddKey(NewKey); }},
      {"a field before it freed",
       [](TDataTable&, std::unique_ptr<TDataField>& A, TDataField*, TDataField*) { A.reset(); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Title);
    // The table's fields lie as K (0), A (1), B (2).
    TKeyField K("SortMovesK", IntegerType), NewKey("SortMovesNewKey", IntegerType);
    auto A = std::make_unique<TDataField>("SortMovesA", IntegerType);
    TDataField B("SortMovesB", IntegerType);
    auto Moving = TDataTable::CreateTable("SortMoves", nullptr, {&K}, {A.get(), &B});
    TRowSortOrder Order;
    Order.Add(&B, false);
    TStringList Empty;
    // Sorting even an empty list binds the rule to B's position, 2.
    Order.Sort(Moving.get(), Empty);
    ASSERT_EQ(Order.GetRule(0)->FieldIndex(), 2);
    // Each change moves B away from position 2.
    C.Change(*Moving, A, &B, &NewKey);

    // B falls as the other fields rise, so a stale position sorts the wrong way round.
    std::vector<std::unique_ptr<TDataRow>> Rows;
    for (int i = 0; i < 5; ++i) {
      Rows.push_back(std::make_unique<TDataRow>(Moving.get()));
      Rows.back()->SetFieldValue(&K, IntegerValue(i));
      if (Moving->TableHasField(&NewKey)) Rows.back()->SetFieldValue(&NewKey, IntegerValue(i));
      if (A && Moving->TableHasField(A.get())) Rows.back()->SetFieldValue(A.get(), IntegerValue(i));
      Rows.back()->SetFieldValue(&B, IntegerValue(10 - i));
    }
    // Row 0 has B = 10 and row 1 has B = 9, so row 0 sorts after row 1.
    EXPECT_GT(Rows[0]->Before(Rows[1].get(), &Order), 0);
    class TDerivedList : public TStringList {};  // sorted row by row, never through keys
    TStringList Plain;
    TDerivedList Derived;
    // Plain may take the key road; Derived is sorted row by row, so both roads are checked.
    for (TStringList* List : {&Plain, static_cast<TStringList*>(&Derived)}) {
      for (const auto& Row : Rows) List->AddObject("", Row.get());
      Order.Sort(Moving.get(), *List);
      std::vector<int32_t> Sorted;
      for (int i = 0; i < List->Count(); ++i)
        Sorted.push_back(static_cast<TAbstractRow*>(List->GetObject(i))->GetFieldAsInteger(&B));
      // Both roads must give B in ascending order, whatever the change was.
      EXPECT_EQ(Sorted, (std::vector<int32_t>{6, 7, 8, 9, 10}));
    }
  }
}

}  // namespace
}  // namespace translator::testing
