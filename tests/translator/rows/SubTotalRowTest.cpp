/*
 * Tests for the sub-total tree that a row storage builds over its data rows. RowsFixture provides
 * the storage, the fields and helpers. Each test puts the fixture rows, which are a/1, a/2 and b/1
 * keyed by Name then Number, with amounts 10, 20 and 5. It then checks the tree's shape, lazily
 * computed aggregates and their Computed flags, listings, lookups, put actions and removal. Tests
 * that install their own TSubTotalHandler reset the storage's handler to nullptr before the local
 * handler is destroyed.
 */
#include <gtest/gtest.h>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "translator/calc/CalcField.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalHandler.h"
#include "translator/tables/DataErrors.h"

namespace translator::testing {
namespace {

using platform::rtl::TStringList;
using testsupport::MessageOf;

using SubTotalRowTest = RowsFixture;

// Each key is a tree level, so the root gets one sub-total per Name (a and b), and a holds both of
// its data rows. Sub-totals start invisible and data rows start visible. A sub-total answers its
// own level's key with the group value.
TEST_F(SubTotalRowTest, PutCreatesOneSubTotalPerNewKeyValueAtItsLevelsDefaultVisibility) {
  PutFixtureRows();
  ASSERT_EQ(Root()->GetChildCount(), 2);
  TSubTotalRow* A = Level1("a");
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(A->GetChildCount(), 2);
  EXPECT_EQ(Level1("b")->GetChildCount(), 1);
  EXPECT_FALSE(A->Visible());
  EXPECT_FALSE(Root()->Visible());
  EXPECT_TRUE(Locate("a", 1)->Visible());
  EXPECT_EQ(A->GetFieldAsString(Name.get()), "a");
  EXPECT_EQ(Locate("a", 2)->Parent(), A);
  EXPECT_EQ(Locate("a", 2)->Storage(), Storage.get());
}

// Cases run in order on the same rows, so each starts from the previous case's amounts. With no
// write, root 35 = a 30 + b 5. Writing 15 into a/1 (10 before) gives a 35 and root 40. Writing 0
// into b/1 then gives b 0 and root 35.
struct AggregateCase {
  const char* Write;  // "name/number" of the row written, or "" for none
  double NewAmount;
  double Root, A, B;
  bool RootComputed, AComputed, BComputed;  // Computed after the write, before reading
};

TEST_F(SubTotalRowTest, AggregatesFollowWritesAndOnlyTheWrittenBranchLosesComputed) {
  const AggregateCase Cases[] = {
      {"", 0, 35, 30, 5, true, true, true},
      {"a/1", 15, 40, 35, 5, false, false, true},
      {"b/1", 0, 35, 35, 0, false, true, false},
  };
  PutFixtureRows();
  for (const AggregateCase& C : Cases) {
    // The trace shows the written key, which is empty for the case with no write.
    SCOPED_TRACE(C.Write);
    // Reads everything once, so that every sub-total is computed before the write.
    AmountOf(Root());
    AmountOf(Level1("a"));
    AmountOf(Level1("b"));
    // The key is split as "name/number": "a/1" gives name "a" and number 1. This holds only for
    // one-character names.
    std::string Key = C.Write;
    if (!Key.empty()) {
      // Index 2 is the same field index that LeafSumHandler below reads as the amount.
      TDataRow* Row = Locate(Key.substr(0, 1), std::stoi(Key.substr(2)));
      EXPECT_EQ(Row->PutIndexValue(2, DoubleValue(C.NewAmount), saNoOverwrite), srOk);
    }
    // The flags are checked before the amounts are read, because reading a sub-total recomputes it
    // and sets Computed again.
    EXPECT_EQ(Root()->Computed(), C.RootComputed);
    EXPECT_EQ(Level1("a")->Computed(), C.AComputed);
    EXPECT_EQ(Level1("b")->Computed(), C.BComputed);
    EXPECT_DOUBLE_EQ(AmountOf(Root()), C.Root);
    EXPECT_DOUBLE_EQ(AmountOf(Level1("a")), C.A);
    EXPECT_DOUBLE_EQ(AmountOf(Level1("b")), C.B);
  }
}

// Counts the handler's calculations.
class CountingHandler : public TSubTotalHandler {
 public:
  CountingHandler() : TSubTotalHandler(false) {}
  // The call is counted and then passed to the default calculation, so results stay the same and
  // the counter equals the number of recomputations.
  void CalcSubTotals(TAbstractRowStorage* S, TSubTotalRow* R, const TSubTotalSetter& Set) override {
    ++Calculations;
    TSubTotalHandler::CalcSubTotals(S, R, Set);
  }
  int Calculations = 0;
};

TEST_F(SubTotalRowTest, AnAggregateIsRecomputedOnceAfterAChangeBelow) {
  CountingHandler Handler;
  Storage->SetSubTotalHandler(&Handler);
  PutFixtureRows();
  TSubTotalRow* B = Level1("b");
  AmountOf(B);
  // The count after the first read is the baseline. A second read with no change below must not
  // recompute.
  const int After = Handler.Calculations;
  AmountOf(B);
  EXPECT_EQ(Handler.Calculations, After);
  // One write below b makes b stale, and the next read recomputes it exactly once.
  Locate("b", 1)->SetFieldValue(Amount.get(), DoubleValue(7));
  EXPECT_DOUBLE_EQ(AmountOf(B), 7);
  EXPECT_EQ(Handler.Calculations, After + 1);
  // Handler is a local variable and the fixture storage outlives it, so the storage must stop
  // pointing to it.
  Storage->SetSubTotalHandler(nullptr);
}

TEST_F(SubTotalRowTest, SumOfNoChildrenIsADoubleZeroAndSumsOtherwise) {
  // With no children the sum is a double zero, even though Number holds integers.
  TValue Empty = Root()->SumChildValues(Number.get());
  EXPECT_EQ(Empty.DataType, DoubleType);
  EXPECT_EQ(ValueAsDouble(Empty), 0.0);
  PutFixtureRows();
  // 10 + 20 from a/1 and a/2.
  EXPECT_DOUBLE_EQ(ValueAsDouble(Level1("a")->SumChildValues(Amount.get())), 30.0);
}

TEST_F(SubTotalRowTest, ToStringNamesTheLevelsAboveTheRow) {
  PutFixtureRows();
  struct Case {
    TAbstractRow* Row;
    const char* Text;
  };
  // The row is made but never put, so it has no parent. ToString still names both keys from the
  // row's own values.
  auto Free = MakeRow({"c", 7, 0, ""});
  const Case Cases[] = {
      {Root(), ""},
      {Level1("a"), "RowsName='a'"},
      {Locate("a", 2), "RowsName='a', RowsNumber=2"},
      {Free.get(), "RowsName='c', RowsNumber=7"},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Row->ToString(), C.Text);
  auto Other = TDataTable::CreateTable("Other", nullptr, {Number.get()}, {});
  // With another table, ToString names only the keys that table holds, which here is Number alone.
  EXPECT_EQ(Locate("a", 2)->ToString(Other.get()), "RowsNumber=2");
}

TEST_F(SubTotalRowTest, KeyFieldsBelowTheLevelAreNotAnsweredAndReadAsDefaults) {
  PutFixtureRows();
  TSubTotalRow* A = Level1("a");
  // A level-1 sub-total answers only the key fields at or above its level. Number belongs to the
  // level below, so its index is -1 and it reads as the integer default.
  EXPECT_EQ(A->IndexOfField(Name.get()), 0);
  EXPECT_EQ(A->IndexOfField(Number.get()), -1);
  EXPECT_EQ(A->GetFieldAsInteger(Number.get()), 0);
  EXPECT_TRUE(A->FieldHasValue(Amount.get()));
  EXPECT_FALSE(A->FieldHasValue(Note.get()));
  EXPECT_FALSE(A->FieldHasValue(Number.get()));
  EXPECT_TRUE(A->FieldHasValue(Name.get()));
}

TEST_F(SubTotalRowTest, ListingsFollowVisibilityAndSubTotalPlacement) {
  PutFixtureRows();
  struct Case {
    bool ShowSubTotals, After;
    std::vector<std::string> Listing;
  };
  const Case Cases[] = {
      {false, false, {"a/1", "a/2", "b/1"}},
      {true, false, {"root", "a/*", "a/1", "a/2", "b/*", "b/1"}},
      {true, true, {"a/1", "a/2", "a/*", "b/1", "b/*", "root"}},
  };
  for (const Case& C : Cases) {
    Storage->SetDefaultVisibility(C.ShowSubTotals);
    Storage->SetSubTotalsAfterRows(C.After);
    TStringList List;
    Root()->CollectRows(&List, nullptr, true);
    EXPECT_EQ(KeysOf(List), C.Listing);
  }
}

TEST_F(SubTotalRowTest, CollapseAndExpandThroughChildrenVisibility) {
  PutFixtureRows();
  // Collapsing a: a shows, its rows hide.
  TSubTotalRow* A = Level1("a");
  // Collapsing means showing a and hiding its children, so the listing has a where its two rows
  // were.
  A->SetVisible(true);
  A->SetChildrenVisible(false, true);
  TStringList List;
  Root()->CollectRows(&List, nullptr, false);
  EXPECT_EQ(KeysOf(List), (std::vector<std::string>{"a/*", "b/1"}));
  // Expanding it again.
  A->SetVisible(false);
  A->SetChildrenVisible(true, false);
  List.Clear();
  Root()->CollectRows(&List, nullptr, false);
  EXPECT_EQ(KeysOf(List), (std::vector<std::string>{"a/1", "a/2", "b/1"}));
  EXPECT_TRUE(Root()->IsVisibleTree());
}

TEST_F(SubTotalRowTest, DescendingLevelListsInReverseOnlyWhenSorted) {
  auto Order = std::make_unique<TRowSortOrder>();
  // Name descends and Number ascends. The keys must be set before any row is put, because the tree
  // is built from them.
  Order->Add(Name.get(), true);
  Order->Add(Number.get(), false);
  Storage->SetTreeKeys(Order.get());
  PutFixtureRows();
  TStringList Sorted, Unsorted;
  Root()->CollectRows(&Sorted, nullptr, true);
  Root()->CollectRows(&Unsorted, nullptr, false);
  // Only the sorted listing applies the descending Name: b comes first, but inside a the rows stay
  // ascending.
  EXPECT_EQ(KeysOf(Sorted), (std::vector<std::string>{"b/1", "a/1", "a/2"}));
  EXPECT_EQ(KeysOf(Unsorted), (std::vector<std::string>{"a/1", "a/2", "b/1"}));
}

TEST_F(SubTotalRowTest, ExpandInListReplacesTheSubTotalByItsRowsInPlace) {
  PutFixtureRows();
  TStringList List;
  // List is three empty entries, the root at index 3 and one more empty entry at index 4.
  for (int i = 0; i < 3; ++i) List.AddObject("", nullptr);
  List.AddObject("", Root());
  List.AddObject("", nullptr);
  int Position = 3;
  // The root at Position 3 is replaced by its three visible rows at 3 to 5, which pushes the
  // trailing entry to 6. Count is 5 - 1 + 3 = 7, and Position moves to the first index after the
  // inserted rows, 6.
  Root()->ExpandInList(&List, Position);
  EXPECT_EQ(List.Count(), 7);
  EXPECT_EQ(Position, 6);
  EXPECT_EQ(List.GetObject(3), Locate("a", 1));
  EXPECT_EQ(List.GetObject(5), Locate("b", 1));
  EXPECT_EQ(List.GetObject(6), nullptr);
}

TEST_F(SubTotalRowTest, LocateRowNeedsOneTextPerKey) {
  PutFixtureRows();
  ErrorLog Log;
  // One text for a two-level tree is refused and logged as a warning line prefixed "2 ".
  EXPECT_EQ(Storage->LocateRow({"a"}), nullptr);
  EXPECT_EQ(Log.Lines,
            std::vector<std::string>{"2 LocateRow: LocateRow: Too few elements in array!"});
  EXPECT_EQ(Storage->LocateRow({"A", "2"}), Locate("a", 2));  // the level ignores case
  EXPECT_EQ(Storage->LocateRow({"a", "3"}), nullptr);
  EXPECT_EQ(Storage->LocateRow({"c", "1"}), nullptr);
  // A partial lookup accepts a prefix of the keys, and the empty prefix matches the root.
  EXPECT_TRUE(Storage->LocateRowPartial({"b"}));
  EXPECT_FALSE(Storage->LocateRowPartial({"c"}));
  EXPECT_TRUE(Storage->LocateRowPartial({}));
}

TEST_F(SubTotalRowTest, LocateByRowValuesFindsTheOnlyChildOrWarnsOnMany) {
  PutFixtureRows();
  auto Probe = MakeRow({"b", 1, 0, ""});
  // The probe has both keys, so the match is exact.
  EXPECT_EQ(Storage->LocateByRowValues(Probe.get(), {}), Locate("b", 1));
  // A row of a table without Number: the lowest level has no value for it.
  auto NameOnly = TDataTable::CreateTable("NameOnly", nullptr, {Name.get()}, {});
  TDataRow ByName(NameOnly.get());
  ByName.SetFieldValue(Name.get(), StringValue("b"));
  ErrorLog Log;  // the failed reads of Number are reported too: only warnings are counted
  auto Warnings = [&] {
    std::vector<std::string> Result;
    for (const std::string& Line : Log.Lines)
      if (Line.rfind("2 ", 0) == 0) Result.push_back(Line);
    return Result;
  };
  // The NameOnly row has no Number, so the lowest level cannot match by value. The lookup succeeds
  // only because group b has exactly one child.
  EXPECT_EQ(Storage->LocateByRowValues(&ByName, {}), Locate("b", 1));
  EXPECT_TRUE(Warnings().empty());
  ByName.SetFieldValue(Name.get(), StringValue("a"));
  // Group a has two children, so there is no single match and one warning is logged.
  EXPECT_EQ(Storage->LocateByRowValues(&ByName, {}), nullptr);
  ASSERT_EQ(Warnings().size(), 1u);
  EXPECT_EQ(Warnings()[0],
            "2 LocateByRowValues: TSubTotalRow.LocateByRowValues: Found multiple matching values "
            "for NameOnlyRow RowsName='a' when looking for match in table Rows.");
}

TEST_F(SubTotalRowTest, WritingIntoASubTotalWithTheDefaultHandlerRaisesAndChangesNothing) {
  PutFixtureRows();
  TSubTotalRow* A = Level1("a");
  // The default handler refuses writes into a sub-total by raising.
  EXPECT_EQ(
      MessageOf<platform::rtl::Exception>(
          [&] { A->PutIndexValue(2, DoubleValue(99), saNoOverwrite); }),
      "Subtotals are by default read-only. Subclass TSubTotalHandler for writable subtotals!");
  // Neither the sub-total nor its rows changed after the refused write.
  EXPECT_DOUBLE_EQ(AmountOf(A), 30);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 1)), 10);
}

// A sub-total handler that sums the data rows below a row without reading the sub-total rows
// between: those stay uncomputed while the row above them is computed.
class LeafSumHandler : public TSubTotalHandler {
 public:
  LeafSumHandler() : TSubTotalHandler(false) {}
  void CalcSubTotals(TAbstractRowStorage*, TSubTotalRow* Row, const TSubTotalSetter& Set) override {
    // Field index 2 of the row's table, the amount column the tests write.
    TDataField* Amount = Row->DataTable()->GetField(2);
    Set(2, DoubleValue(Sum(Row, Amount)));
  }
  // Recurses through sub-total children and reads data rows directly, so intermediate sub-totals
  // are never computed. Null children (empty slots) add nothing.
  static double Sum(TSubTotalRow* Row, TDataField* Field) {
    double Total = 0;
    for (int i = 0; i < Row->GetChildCount(); ++i) {
      TAbstractRow* Child = Row->GetChild(i);
      if (auto* SubTotal = dynamic_cast<TSubTotalRow*>(Child))
        Total += Sum(SubTotal, Field);
      else if (Child)
        Total += ValueAsDouble(Child->GetFieldValue(Field));
    }
    return Total;
  }
};

TEST_F(SubTotalRowTest, AChangeBelowMakesEveryAncestorStale) {
  LeafSumHandler Handler;
  Storage->SetSubTotalHandler(&Handler);
  PutFixtureRows();
  // The root reads the leaves itself, so a is never computed.
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 35);
  EXPECT_TRUE(Root()->Computed());
  EXPECT_FALSE(Level1("a")->Computed());  // never read
  // Even though a was never computed, the write marks every ancestor up to the root stale. The new
  // total is 100 + 20 + 5 = 125.
  Locate("a", 1)->SetFieldValue(Amount.get(), DoubleValue(100));
  EXPECT_FALSE(Root()->Computed());
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 125);
  Storage->SetSubTotalHandler(nullptr);
}

// A tree level on a key whose value is computed (a fictive key, or a calculated key computed in
// the table) keys its rows by that value, not by the slot the table keeps for the field.
TEST_F(SubTotalRowTest, ALevelOnAComputedKeyFilesRowsByTheComputedValue) {
  // Doubled computes twice a row's amount, so amounts 3, 1, 2 and 5 give keys 6, 2, 4 and 10. No
  // row has key 0.
  TCalcField Doubled("", IntegerType, true, true);
  Doubled.OnCalcValue = [this](TCalcField*, TAbstractRow* Row) {
    return IntegerValue(static_cast<int32_t>(AmountOf(Row) * 2));
  };
  TFictiveField Fictive(nullptr);
  Fictive.SetDataType(IntegerType);
  Fictive.SetCalcField(&Doubled);
  TCalcField InTable("", IntegerType, true, true);
  InTable.CalcInTable = true;
  InTable.OnCalcValue = Doubled.OnCalcValue;
  // The same checks run for a fictive field and for a field calculated in the table.
  for (TDataField* Level : std::vector<TDataField*>{&Fictive, &InTable}) {
    SCOPED_TRACE(Level->ClassName());
    // The computed field is the second key, so it forms the lower tree level under Name.
    auto Computed = TDataTable::CreateTable("", nullptr, {Name.get(), Level}, {Amount.get()});
    TTestStorage Store(Computed.get());
    for (double A : {3.0, 1.0, 2.0, 5.0}) {
      auto Row = std::make_unique<TDataRow>(Computed.get());
      Row->SetFieldValue(Name.get(), StringValue("a"));
      Row->SetFieldValue(Amount.get(), DoubleValue(A));
      ASSERT_EQ(Store.PutRow(Row.release(), paInsert), prOk) << A;
    }
    for (int Key : {2, 4, 6, 10})
      EXPECT_NE(Store.LocateRow({"a", std::to_string(Key)}), nullptr) << Key;
    EXPECT_EQ(Store.LocateRow({"a", "0"}), nullptr);
    EXPECT_EQ(Store.GetRowCount(rsInserted), 4);
    Store.GetRows(nullptr, nullptr, 3);
    EXPECT_TRUE(Store.IsEmpty());
  }
}

// A key field freed while a storage keys its tree by it: the storage keeps its rows and finds
// them by their key texts; the freed level is no longer named.
TEST_F(SubTotalRowTest, AFreedKeyFieldLeavesTheTreeReadable) {
  PutFixtureRows();
  Number.reset();
  // The freed field's level stays in the tree but no longer names a field.
  EXPECT_EQ(Storage->GetTreeKey(1)->Field(), nullptr);
  // Lookup by key texts still works, and a/2 keeps its note.
  EXPECT_EQ(Storage->LocateRow({"a", "2"})->GetFieldAsString(Note.get()), "y");
  EXPECT_EQ(Storage->LocateRow({"b", "2"}), nullptr);
  // ToString leaves out the freed level.
  EXPECT_EQ(Storage->LocateRow({"a", "1"})->ToString(), "RowsName='a'");
  TStringList All;
  Storage->GetRows(&All, nullptr, 0);
  EXPECT_EQ(All.Count(), 3);
  // 10 + 20 + 5, the same as before the field was freed.
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 35);
  Put({"b", 2, 1, "n"});  // the freed key's slot keeps its default value
  // The new row was filed under the default value, so text "0" finds it.
  EXPECT_NE(Storage->LocateRow({"b", "0"}), nullptr);
  TStringList Listed;
  Root()->CollectRows(&Listed, nullptr, true);
  EXPECT_EQ(Listed.Count(), 4);
}

// A level on a calculated field the table does not hold: when that field is freed, the level
// and the tree order let it go; the rows already filed stay readable and a new put is refused
// by an assertion.
TEST_F(SubTotalRowTest, AFreedLevelFieldOutsideTheTableIsLetGo) {
  // Parity is Number mod 2: a/1 gives 1, a/2 gives 0 and b/1 gives 1.
  auto Parity = std::make_unique<TCalcField>("", IntegerType, true, true);
  Parity->OnCalcValue = [this](TCalcField*, TAbstractRow* Row) {
    return IntegerValue(Row->GetFieldAsInteger(Number.get()) % 2);
  };
  TRowSortOrder ByParity;
  ByParity.Add(Parity.get(), false);
  ByParity.Add(Name.get(), false);
  ByParity.Add(Number.get(), false);
  // Parity is the top level, so a/2 forms group 0 and comes before the odd rows.
  Storage->SetTreeKeys(&ByParity);
  PutFixtureRows();
  Parity.reset();
  // Freeing the field clears both the tree key and the matching rule of the sort order.
  EXPECT_EQ(Storage->GetTreeKey(0)->Field(), nullptr);
  EXPECT_EQ(Storage->GetSortOrder()->GetRule(0)->Field(), nullptr);
  TStringList All;
  Storage->GetRows(&All, nullptr, 0);
  EXPECT_EQ(All.Count(), 3);
  // a/2, the only row of parity 0, is listed first. The freed parity level is not named.
  EXPECT_EQ(static_cast<TAbstractRow*>(All.GetObject(0))->ToString(), "RowsName='a', RowsNumber=2");
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 35);
  auto Row = MakeRow({"c", 3, 1, ""});
  // A new row would need the freed field to be filed, so the put is refused.
  EXPECT_THROW(Storage->PutRow(Row.get(), paInsert), platform::rtl::EAssertionFailed);
}

// ---- Putting rows in: every put action onto the present key a/1 (amount 10, note x).
struct PutCase {
  TPutAction Action;
  double NewAmount;
  const char* NewNote;
  TPutResult Result;
  double Amount;      // a/1's amount afterwards
  const char* Note;   // a/1's note afterwards
  bool NewRowStored;  // the new row is a/1 now
  int Deleted;        // rows in the storage's deleted rows
};

TEST_F(SubTotalRowTest, EveryPutActionOntoAPresentKey) {
  // The root's total is a/1's amount plus 25, which is a/2's 20 plus b/1's 5. A refused put keeps
  // a/1 at 10 with note "x". A replace or an add stores the new row and moves the old one to the
  // deleted rows. The add actions differ only in how the note is chosen.
  const PutCase Cases[] = {
      {paInsert, 5, "n", prKeyConflict, 10, "x", false, 0},
      {paReinsert, 5, "n", prKeyConflict, 10, "x", false, 0},
      {paReplace, 5, "n", prKeyOverwrited, 5, "n", true, 1},
      {paReplaceIfChanged, 10, "x", prCannotAdd, 10, "x", false, 0},
      {paReplaceIfChanged, 10, "n", prKeyOverwrited, 10, "n", true, 1},
      {paAddValues, 5, "n", prCannotAdd, 10, "x", false, 0},
      {paAddValues, 5, "x", prRowsAdded, 15, "x", true, 1},
      {paAddKeepNew, 5, "n", prRowsAdded, 15, "n", true, 1},
      {paAddFillEmpty, 5, "", prRowsAdded, 15, "x", true, 1},
      {paAddKeepOld, 5, "n", prRowsAdded, 15, "x", true, 1},
  };
  for (const PutCase& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Action));
    // A fresh storage per case, so deleted rows and amounts do not carry over.
    Storage = std::make_unique<TTestStorage>(Table.get());
    PutFixtureRows();
    MarkUnchanged();
    auto Row = MakeRow({"a", 1, C.NewAmount, C.NewNote});
    EXPECT_EQ(Storage->GetRoot()->InsertOrUpdateRow(Row.get(), C.Action), C.Result);
    TDataRow* Stored = Locate("a", 1);
    EXPECT_EQ(Stored == Row.get(), C.NewRowStored);
    // The storage now holds the new row, so the unique_ptr must give it up to avoid deleting it
    // twice.
    if (Stored == Row.get()) Row.release();
    EXPECT_DOUBLE_EQ(AmountOf(Stored), C.Amount);
    EXPECT_EQ(Stored->GetFieldAsString(Note.get()), C.Note);
    EXPECT_EQ(Storage->DeletedRowCount(), C.Deleted);
    EXPECT_DOUBLE_EQ(AmountOf(Root()), C.Amount + 25);
  }
}

TEST_F(SubTotalRowTest, AnUnknownPutActionRaises) {
  PutFixtureRows();
  auto Row = MakeRow({"a", 1, 0, ""});
  EXPECT_EQ(MessageOf<platform::rtl::Exception>(
                [&] { Root()->InsertOrUpdateRow(Row.get(), static_cast<TPutAction>(9)); }),
            "Unknown PutAction (9)!");
}

// The empty slot a delete without the flag leaves holds no row: its key is free, and a put of
// any action fills it as a new key, deleting nothing.
TEST_F(SubTotalRowTest, AnEmptySlotIsAFreeKeyThatAnyPutFills) {
  // Every action is tried on a freshly built storage.
  for (TPutAction Action : {paInsert, paReplace, paReplaceIfChanged, paAddValues, paAddKeepNew,
                            paAddFillEmpty, paAddKeepOld, paReinsert}) {
    SCOPED_TRACE(static_cast<int>(Action));
    Storage = std::make_unique<TTestStorage>(Table.get());
    PutFixtureRows();
    Locate("a", 1)->Delete(false);  // an inserted row: freed, its slot stays
    TSubTotalRow* A = Level1("a");
    ASSERT_EQ(A->GetChildCount(), 2);
    EXPECT_EQ(A->GetChild(0), nullptr);
    auto Row = MakeRow({"a", 1, 1, ""});
    // Because the slot is free, even paInsert succeeds with no conflict and nothing is moved to
    // the deleted rows.
    EXPECT_EQ(A->InsertOrUpdateRow(Row.get(), Action), prOk);
    EXPECT_EQ(A->GetChild(0), Row.get());
    EXPECT_EQ(Row->Parent(), A);
    EXPECT_EQ(Locate("a", 1), Row.release());
    EXPECT_EQ(A->GetChildCount(), 2);
    EXPECT_EQ(Storage->DeletedRowCount(), 0);
    // The new row's 1 plus a/2's 20.
    EXPECT_DOUBLE_EQ(AmountOf(A), 21);
  }
}

TEST_F(SubTotalRowTest, RemovingTheLastRowFreesEmptiedSubTotalsButNeverTheRoot) {
  PutFixtureRows();
  // The removed row leaves the tree, so the test owns it through this unique_ptr.
  std::unique_ptr<TDataRow> B1(Locate("b", 1));
  EXPECT_TRUE(Storage->RemoveRowFromTree(B1.get()));
  // A removed row is detached: it has no parent and no storage, and its state is
  // rsExternControlled.
  EXPECT_EQ(B1->State(), rsExternControlled);
  EXPECT_EQ(B1->Parent(), nullptr);
  EXPECT_EQ(B1->Storage(), nullptr);
  // b had only this row, so emptying b frees it. The root is never freed.
  EXPECT_EQ(Level1("b"), nullptr);
  // The row is no longer in the tree, so a second removal finds nothing.
  EXPECT_FALSE(Storage->RemoveRowFromTree(B1.get()));
  auto Stranger = MakeRow({"a", 1, 0, ""});
  EXPECT_FALSE(Storage->RemoveRowFromTree(Stranger.get()));  // another row holds the key
  EXPECT_NE(Locate("a", 1), nullptr);
}

TEST_F(SubTotalRowTest, RemoveChildRecursiveRemovesUpwardAndTheAncestorRecomputes) {
  PutFixtureRows();
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 35);
  std::unique_ptr<TDataRow> B1(Locate("b", 1));
  TSubTotalRow* B = Level1("b");
  // Without the upward flag, the emptied sub-total b stays in the tree.
  B->RemoveChild(B1.get(), false);
  EXPECT_EQ(Level1("b"), B);  // kept, empty
  EXPECT_EQ(B1->Parent(), nullptr);
  B->RemoveChild(nullptr, true);  // nothing to remove: the empty row goes upward
  EXPECT_EQ(Level1("b"), nullptr);
  EXPECT_FALSE(Root()->Computed());
  // Removing b marks the root stale, and it recomputes to 10 + 20.
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 30);
}

}  // namespace
}  // namespace translator::testing
