#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "support/ThreadsTogether.h"
#include "translator/calc/CalcField.h"
#include "translator/conditions/ConditionText.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/RowSortOrder.h"

namespace translator::testing {
namespace {

class RowStoragesTest : public RowsFixture {
 protected:
  RowStoragesTest() { Rs = std::make_unique<TRowStorage>(Table.get()); }
  ~RowStoragesTest() override { Rs.reset(); }

  TPutResult PutNew(const RowValues& V, TPutAction Action = paInsert) {
    auto Row = MakeRow(V);
    const TPutResult Result = Rs->PutRow(Row.get(), Action);
    if (!FailedPutResults.Contains(Result)) Row.release();
    return Result;
  }
  void PutAll() {
    for (const RowValues& V : kFixtureRows) EXPECT_EQ(PutNew(V), prOk);
  }
  // The presentation list as keys ("root", "a/*", "a/1").
  std::vector<std::string> Presented() {
    platform::rtl::TStringList List;
    for (int i = 0; i < Rs->GetRowListCount(); ++i) List.AddObject("", Rs->GetRow(i));
    return KeysOf(List);
  }
  std::unique_ptr<TCriteria> Criteria(TDataField* F, const std::string& Values) {
    auto C = std::make_unique<TCriteria>();
    C->GetCriteriaFieldFor(F)->SetAsText(Values);
    return C;
  }

  std::unique_ptr<TRowStorage> Rs;
};

TEST_F(RowStoragesTest, ANewStorageTakesNewRows) {
  EXPECT_NE(dynamic_cast<TCriteria*>(Rs->GetCriteria()), nullptr);
  EXPECT_TRUE(Rs->CanInsert());
  const auto Before = Rs->ChangeTime();
  auto Row = MakeRow(kFixtureRows[0]);
  EXPECT_EQ(Rs->PutRow(Row.get(), paInsert), prOk);
  EXPECT_EQ(Row->State(), rsInserted);
  EXPECT_GT(Rs->ChangeTime(), Before);
  EXPECT_FALSE(Rs->Loaded());
  EXPECT_EQ(Rs->GetFirstDataRow(), Row.release());
}

TEST_F(RowStoragesTest, ARowAlreadyInTheStorageIsRefusedAndKept) {
  ErrorLog Log;
  auto Row = MakeRow(kFixtureRows[0]);
  TDataRow* Stored = Row.get();
  ASSERT_EQ(Rs->PutRow(Row.release(), paInsert), prOk);
  for (TPutAction Action : {paInsert, paReplace, paReplaceIfChanged}) {
    EXPECT_EQ(Rs->PutRow(Stored, Action), prKeyConflict);
    EXPECT_EQ(Locate("a", 1), nullptr);  // the fixture's storage is another one
  }
  EXPECT_EQ(Rs->GetRowCount(rsInserted), 1);
  EXPECT_EQ(Rs->GetFirstDataRow(), Stored);
  EXPECT_EQ(Stored->State(), rsInserted);
  ASSERT_EQ(Log.Lines.size(), 3u);
  EXPECT_EQ(Log.Lines[0],
            "2 Internal: Trying to add a row to RowStorage that is already in the Storage!");
}

TEST_F(RowStoragesTest, ReplacingAStoredKey) {
  PutAll();
  EXPECT_EQ(PutNew({"a", 1, 99.0, "new"}, paReplace), prKeyOverwrited);
  EXPECT_EQ(Rs->GetRowCount(rsInserted), 3);
  EXPECT_EQ(PutNew({"a", 1, 99.0, "new"}, paReplaceIfChanged), prCannotAdd);
}

TEST_F(RowStoragesTest, CriteriaDecideWhatMayBeInserted) {
  PutAll();
  const auto Before = Rs->ChangeTime();
  Rs->SetCriteria(Criteria(Note.get(), "x"));
  EXPECT_GT(Rs->ChangeTime(), Before);  // the storage emptied
  EXPECT_EQ(Rs->GetRowListCount(), 0);
  EXPECT_FALSE(Rs->CanInsert());
  EXPECT_EQ(PutNew(kFixtureRows[0]), prCannotAdd);
  EXPECT_TRUE(Rs->IsEmpty());

  Rs->SetCriteria(Criteria(Number.get(), "2-5"));
  EXPECT_TRUE(Rs->CanInsert());
  EXPECT_EQ(PutNew(kFixtureRows[0]), prIllegalKeyValue);  // number 1
  EXPECT_EQ(PutNew(kFixtureRows[1]), prOk);
  // The key criteria keep the key fields only.
  auto Both = Criteria(Number.get(), "1");
  Both->GetCriteriaFieldFor(Amount.get())->SetAll();
  Rs->SetCriteria(std::move(Both));
  EXPECT_TRUE(Rs->CanInsert());
  EXPECT_TRUE(Rs->GetKeyCriteria()->AcceptsAllValues(Amount.get()));
  EXPECT_FALSE(Rs->GetKeyCriteria()->AcceptsAllValues(Number.get()));
}

TEST_F(RowStoragesTest, GetRowChecksItsIndex) {
  const std::string Message =
      testsupport::MessageOf<platform::rtl::EAssertionFailed>([&] { Rs->GetRow(0); });
  EXPECT_EQ(Message.rfind("TRowStorage.GetRow: (idx >= 0) and (idx < FRowList.Count), idx: 0, "
                          "FRowList.Count: 0 (",
                          0),
            0u)
      << Message;
}

TEST_F(RowStoragesTest, CollapseAndExpandChangeWhatIsPresented) {
  PutAll();
  EXPECT_EQ(Presented(), (std::vector<std::string>{"a/1", "a/2", "b/1"}));
  TDataRow* A1 = static_cast<TDataRow*>(Rs->GetRow(0));
  TSubTotalRow* A = Rs->Collapse(A1);
  ASSERT_NE(A, nullptr);
  EXPECT_EQ(Presented(), (std::vector<std::string>{"a/*", "b/1"}));
  Rs->SetSubTotalsAfterRows(true);
  EXPECT_EQ(Presented(), (std::vector<std::string>{"a/*", "b/1"}));
  const auto Before = Rs->ChangeTime();
  Rs->Expand(A);
  EXPECT_GT(Rs->ChangeTime(), Before);
  EXPECT_EQ(Presented(), (std::vector<std::string>{"a/1", "a/2", "b/1"}));
  // Collapsing a first-level sub-total row shows the root only.
  Rs->Collapse(A);
  EXPECT_EQ(Presented(), (std::vector<std::string>{"root"}));
  Rs->Expand(Rs->GetRoot());
  EXPECT_EQ(Presented(), (std::vector<std::string>{"a/*", "b/*"}));
  EXPECT_FALSE(Rs->CanCollapse(Rs->GetRoot()));
  EXPECT_FALSE(Rs->CanExpand(A1));
  EXPECT_EQ(Rs->Collapse(nullptr), nullptr);
}

TEST_F(RowStoragesTest, SubTotalsBeforeOrAfterTheirRows) {
  PutAll();
  TSubTotalRow* A = Rs->Collapse(Rs->GetRow(0));
  ASSERT_NE(A, nullptr);
  Rs->Expand(A);
  A->SetVisible(true);
  EXPECT_EQ(Presented(), (std::vector<std::string>{"a/*", "a/1", "a/2", "b/1"}));
  Rs->SetSubTotalsAfterRows(true);
  EXPECT_EQ(Presented(), (std::vector<std::string>{"a/1", "a/2", "a/*", "b/1"}));
}

// Collapse and expand mend the loaded presentation list in place; after every step of random
// sequences it must equal the list rebuilt from the tree, whatever the placement of sub-totals
// and their starting visibility.
TEST_F(RowStoragesTest, CollapseAndExpandKeepTheListEqualToARebuiltOne) {
  struct Case {
    const char* Label;
    bool SubTotalsAfterRows;
    bool SubTotalsVisible;
  };
  const Case Cases[] = {{"before, hidden", false, false},
                        {"after, hidden", true, false},
                        {"before, shown", false, true},
                        {"after, shown", true, true}};
  for (const Case& C : Cases) {
    Rs = std::make_unique<TRowStorage>(Table.get());
    for (const char* N : {"a", "b", "c", "d", "e"})
      for (int Num = 1; Num <= 6; ++Num) EXPECT_EQ(PutNew({N, Num, 1.0, "n"}), prOk);
    Rs->SetSubTotalsAfterRows(C.SubTotalsAfterRows);
    if (C.SubTotalsVisible) Rs->SetDefaultVisibility(true);
    std::mt19937 Random(17);
    int Mended = 0;  // steps that kept the list loaded instead of dropping it
    for (int Step = 0; Step < 300; ++Step) {
      const int Count = Rs->GetRowListCount();
      ASSERT_GT(Count, 0) << C.Label;
      TAbstractRow* Row = Rs->GetRow(static_cast<int>(Random() % static_cast<unsigned>(Count)));
      if (Random() % 2 == 0 && Rs->CanExpand(Row))
        Rs->Expand(Row);
      else if (Rs->CanCollapse(Row))
        Rs->Collapse(Row);
      else
        Rs->Expand(Rs->GetRoot());
      Mended += Rs->Loaded();
      const std::vector<std::string> Shown = Presented();
      Rs->Load();
      ASSERT_EQ(Shown, Presented()) << C.Label << ", step " << Step;
    }
    EXPECT_GT(Mended, 250) << C.Label;
  }
}

// A level ordered by Amount, or by a field calculated from it: a write of a row's Amount can
// move the row among its siblings (a row level) or its sub-total among theirs (a level of
// sub-totals, by their sums). The list shows the new order, and a collapse after it finds the
// stretch it replaces.
TEST_F(RowStoragesTest, AWriteToALevelsSortFieldReplacesTheRowInTheList) {
  TCalcField Negated("", DoubleType, true, true);
  Negated.OnCalcValue = [this](TCalcField*, TAbstractRow* Row) {
    return DoubleValue(-ValueAsDouble(Row->GetFieldValue(Amount.get())));
  };
  struct Case {
    const char* Title;
    TKeyField* Level;
    TDataField* SortField;
    RowValues Written;  // the row's key and its new amount
    std::vector<std::string> AfterWrite, AfterCollapse;
  };
  const Case Cases[] = {
      {"a row among its siblings",
       Number.get(),
       Amount.get(),
       {"a", 1, 30, ""},
       {"a/2", "a/1", "b/1"},
       {"a/*", "b/1"}},
      {"a sub-total among its siblings",
       Name.get(),
       Amount.get(),
       {"b", 1, 100, ""},
       {"a/1", "a/2", "b/1"},
       {"a/1", "a/2", "b/*"}},
      {"a row by a calculated field",
       Number.get(),
       &Negated,
       {"a", 2, 5, ""},
       {"a/1", "a/2", "b/1"},
       {"a/*", "b/1"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Title);
    C.Level->SetSortField(C.SortField);
    Rs = std::make_unique<TRowStorage>(Table.get());
    PutAll();
    Presented();  // the list loaded in the old order
    auto* Row =
        static_cast<TDataRow*>(Rs->LocateRow({C.Written.Name, std::to_string(C.Written.Number)}));
    ASSERT_EQ(Row->SetFieldValueEx(Amount.get(), DoubleValue(C.Written.Amount), saNoOverwrite),
              srOk);
    EXPECT_EQ(Presented(), C.AfterWrite);
    ASSERT_NE(Rs->Collapse(Row), nullptr);
    EXPECT_EQ(Presented(), C.AfterCollapse);
    Rs->Load();
    EXPECT_EQ(Presented(), C.AfterCollapse);
    C.Level->SetSortField(C.Level);
  }
  Rs.reset();
}

TEST_F(RowStoragesTest, CopiesKeepRowsCriteriaAndFlags) {
  PutAll();
  Rs->SetCriteria(Criteria(Amount.get(), "All"));
  PutAll();
  auto Copy = Rs->Duplicate();
  auto* C = dynamic_cast<TRowStorage*>(Copy.get());
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->GetRowListCount(), 3);
  EXPECT_TRUE(C->GetCriteria()->IsEqual(Rs->GetCriteria()));
  EXPECT_NE(C->GetCriteria(), Rs->GetCriteria());
  // Rows copied from a storage whose criteria restricts a non-key field are kept.
  TRowStorage Narrow(Table.get());
  Narrow.SetCriteria(Criteria(Number.get(), "1"));
  for (const RowValues& V : kFixtureRows) {
    auto Row = MakeRow(V);
    if (!FailedPutResults.Contains(Narrow.PutRow(Row.get(), paInsert))) Row.release();
  }
  EXPECT_EQ(Narrow.GetRowListCount(), 2);
  auto Keyed = Criteria(Number.get(), "1");
  Keyed->GetCriteriaFieldFor(Note.get())->SetAsText("x, z");
  auto Copy2 = TRowStorage::CreateCopy(&Narrow);
  EXPECT_EQ(Copy2->GetRowListCount(), 2);
  EXPECT_TRUE(Copy2->GetKeyCriteria()->IsEqual(Narrow.GetKeyCriteria()));
  // A criteria on a non-key field empties the storage and turns every row away.
  Narrow.SetCriteria(std::move(Keyed));
  for (const RowValues& V : {kFixtureRows[0], kFixtureRows[2]}) {
    auto Row = MakeRow(V);
    EXPECT_EQ(Narrow.PutRow(Row.get(), paInsert), prCannotAdd);
  }
  auto Source = TRowStorage::CreateCopy(&Narrow);
  Source->SetDeferSubTotals(true);
  auto Again = TRowStorage::CreateCopy(Source.get());
  EXPECT_EQ(Again->GetRowListCount(), 0);
  EXPECT_FALSE(Again->CanInsert());
  EXPECT_TRUE(Source->GetDeferSubTotals());
  EXPECT_FALSE(Again->GetDeferSubTotals());  // not copied
}

// A storage on the base class's insert: no criteria, every row taken.
class TPlainCustomStorage : public TCustomRowStorage {
 public:
  using TCustomRowStorage::TCustomRowStorage;
  bool GetDeferSubTotals() const override { return false; }
  void SetDeferSubTotals(bool) override {}
  bool IsModifiable() const override { return true; }
  std::unique_ptr<TCustomRowStorage> Duplicate() override { return nullptr; }
};

// A merged row replaces the present one: it lies in the tree and is inserted there, so that a
// later key change moves it through the tree.
TEST_F(RowStoragesTest, AMergedRowIsInsertedOnEveryStorage) {
  TPlainCustomStorage Plain(Table.get());
  for (TCustomRowStorage* S : std::vector<TCustomRowStorage*>{&Plain, Rs.get()}) {
    SCOPED_TRACE(S->ClassName());
    auto Present = MakeRow({"a", 1, 10, "x"});
    ASSERT_EQ(S->PutRow(Present.get(), paInsert), prOk);
    Present.release();
    auto Merged = MakeRow({"a", 1, 5, "n"});
    TDataRow* R = Merged.get();
    ASSERT_EQ(S->PutRow(Merged.release(), paAddKeepNew), prRowsAdded);
    EXPECT_EQ(R->State(), rsInserted);
    EXPECT_EQ(R->SetFieldValueEx(Number.get(), IntegerValue(7), saNoOverwrite), srOk);
    EXPECT_EQ(S->LocateRow({"a", "7"}), R);
    EXPECT_EQ(S->LocateRow({"a", "1"}), nullptr);
    EXPECT_EQ(S->GetRowCount(rsInserted), 1);
  }
}

// A row is held by one storage at a time: in its tree or among its deleted rows. A put of a
// held row, into any storage, is refused and leaves the row where it was.
TEST_F(RowStoragesTest, ARowHeldByAStorageIsRefusedEverywhereElse) {
  ErrorLog Log;
  PutAll();
  TRowStorage Other(Table.get());
  TDataRow* Held = static_cast<TDataRow*>(Rs->LocateRow({"a", "1"}));
  for (TPutAction Action : {paInsert, paReplace, paAddKeepNew}) {
    EXPECT_EQ(Other.PutRow(Held, Action), prCannotAdd) << Action;
    EXPECT_TRUE(Other.IsEmpty());
    EXPECT_EQ(Held->Storage(), Rs.get());
    EXPECT_EQ(Rs->LocateRow({"a", "1"}), Held);
  }
  Held->SetState(rsUnchanged);
  Held->Delete(true);  // kept among Rs's deleted rows
  for (TRowStorage* S : {Rs.get(), &Other})
    for (TPutAction Action : {paInsert, paReplace, paReinsert})
      EXPECT_EQ(S->PutRow(Held, Action), prCannotAdd) << Action;
  EXPECT_EQ(Rs->LocateRow({"a", "1"}), nullptr);
  EXPECT_TRUE(Other.IsEmpty());
  EXPECT_EQ(Rs->DeletedRowCount(), 1);
  EXPECT_EQ(Held->State(), rsDeleted);
  EXPECT_EQ(Log.Lines.front(),
            "2 Internal: Trying to add a row to RowStorage that is already in the Storage!");
}

// The tree's own put refuses a row that a storage holds, in its tree or among its deleted rows,
// as PutRow does: taken in, the row would be held twice and freed twice.
TEST_F(RowStoragesTest, PutRowInTreeRefusesAHeldRowAsPutRowDoes) {
  PutAll();
  TRowStorage Other(Table.get());
  auto* InTree = static_cast<TDataRow*>(Rs->LocateRow({"a", "1"}));
  auto* Deleted = static_cast<TDataRow*>(Rs->LocateRow({"a", "2"}));
  Deleted->SetState(rsUnchanged);
  Deleted->Delete(true);  // kept among Rs's deleted rows
  ErrorLog Log;           // PutRow reports the rows that are not new
  for (TDataRow* Row : {InTree, Deleted})
    for (TRowStorage* S : {Rs.get(), &Other})
      for (TPutAction Action : {paInsert, paReplace, paReinsert}) {
        const TPutResult Put = S->PutRow(Row, Action);
        EXPECT_TRUE(FailedPutResults.Contains(Put)) << Action;
        EXPECT_EQ(S->PutRowInTree(Row, Action), Put) << Action;
      }
  EXPECT_EQ(Rs->LocateRow({"a", "1"}), InTree);
  EXPECT_EQ(Rs->LocateRow({"a", "2"}), nullptr);
  EXPECT_EQ(Rs->DeletedRowCount(), 1);
  EXPECT_EQ(Rs->GetRowCount(rsInserted), 2);
  EXPECT_TRUE(Other.IsEmpty());
}

// A row taken out of the tree, and a tree rebuilt for new levels, leave no freed row in the
// presentation list.
TEST_F(RowStoragesTest, TreeChangesOutsideRowChangedDiscardThePresentationList) {
  PutAll();
  Rs->SetDefaultVisibility(true);
  ASSERT_EQ(Presented(), (std::vector<std::string>{"root", "a/*", "a/1", "a/2", "b/*", "b/1"}));
  std::unique_ptr<TDataRow> B1(static_cast<TDataRow*>(Rs->LocateRow({"b", "1"})));
  ASSERT_TRUE(Rs->RemoveRowFromTree(B1.get()));  // frees the emptied sub-total b
  EXPECT_FALSE(Rs->Loaded());
  EXPECT_EQ(Presented(), (std::vector<std::string>{"root", "a/*", "a/1", "a/2"}));

  auto Empty = std::make_unique<TRowStorage>(Table.get());
  Empty->SetDefaultVisibility(true);
  ASSERT_EQ(Empty->GetRowListCount(), 1);  // the root
  TRowSortOrder ByName;
  ByName.Add(Name.get(), false);
  Empty->SetTreeKeys(&ByName);  // a new root
  EXPECT_FALSE(Empty->Loaded());
  ASSERT_EQ(Empty->GetRowListCount(), 0);  // the new root's level is hidden again
}

// A field freed while its table is locked leaves an empty slot: the storages go on with the
// fields that are left, and the slot keeps what the rows hold there.
TEST_F(RowStoragesTest, AFreedNonKeyFieldLeavesTheStoragesWorking) {
  PutFixtureRows();
  PutAll();
  Note.reset();
  Rs->SetCriteria(Criteria(Number.get(), "1"));
  EXPECT_TRUE(Rs->CanInsert());
  EXPECT_TRUE(Rs->IsEmpty());
  EXPECT_EQ(Put({"c", 1, 1, ""})->State(), rsInserted);
  auto Changed = MakeRow({"c", 1, 2, ""});
  EXPECT_EQ(Storage->PutRow(Changed.get(), paReplaceIfChanged), prKeyOverwrited);
  Changed.release();
  auto Merged = MakeRow({"c", 1, 3, ""});
  EXPECT_EQ(Storage->PutRow(Merged.get(), paAddValues), prRowsAdded);
  Merged.release();
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 40);
  TTestStorage Copy(Table.get());
  Copy.CopyRowsFrom(Storage.get());
  EXPECT_EQ(Copy.GetRowCount(rsInserted), 4);
  EXPECT_EQ(ValueAsString(Locate("a", 2)->GetIndexValue(3)), "y");
  EXPECT_EQ(Locate("a", 2)->PutIndexValue(3, StringValue("w"), saNoOverwrite), srInvalidValue);
}

// The criteria-filtered storage tests every put, key write and copy against its key criteria,
// which walk the table's slots: a freed field's empty slot is passed over.
TEST_F(RowStoragesTest, AFreedNonKeyFieldLeavesTheKeyCriteriaWorking) {
  Note.reset();
  Rs->SetCriteria(Criteria(Name.get(), "a, b"));
  EXPECT_EQ(PutNew({"a", 1, 10, ""}), prOk);
  EXPECT_EQ(PutNew({"b", 1, 5, ""}), prOk);
  EXPECT_EQ(PutNew({"c", 1, 5, ""}), prIllegalKeyValue);
  auto* B1 = static_cast<TDataRow*>(Rs->LocateRow({"b", "1"}));
  ASSERT_NE(B1, nullptr);
  EXPECT_EQ(B1->PutIndexValue(1, IntegerValue(2), saNoOverwrite), srOk);
  EXPECT_EQ(B1->PutIndexValue(0, StringValue("c"), saNoOverwrite), srInvalidValue);
  EXPECT_EQ(Rs->LocateRow({"b", "2"}), B1);
  const auto Copy = Rs->Duplicate();
  EXPECT_EQ(Copy->GetRowCount(rsInserted), 2);
  EXPECT_NE(Copy->LocateRow({"b", "2"}), nullptr);
}

TEST_F(RowStoragesTest, WalksWithCriteriaVisitTheAcceptedRows) {
  PutFixtureRows();
  // One key value takes the keyed shortcut; other restrictions test the rows.
  const std::vector<std::pair<TDataField*, std::string>> Restrictions[] = {
      {{Name.get(), "a"}},     {{Name.get(), "b"}, {Number.get(), "1"}},
      {{Number.get(), "2-9"}}, {{Note.get(), "x, z"}},
      {{Name.get(), "c"}},     {{Name.get(), "a"}, {Note.get(), "None"}}};
  const std::vector<std::string> Expected[] = {{"a/1", "a/2"}, {"b/1"}, {"a/2"},
                                               {"a/1", "b/1"}, {},      {}};
  for (size_t i = 0; i < std::size(Restrictions); ++i) {
    TCriteria C;
    for (const auto& [F, V] : Restrictions[i]) C.GetCriteriaFieldFor(F)->SetAsText(V);
    EXPECT_EQ(Keys(&C), Expected[i]) << i;
    // A single criteria field walks the same way.
    if (Restrictions[i].size() == 1) {
      TCriteriaField CF(Restrictions[i][0].first);
      CF.SetAsText(Restrictions[i][0].second);
      EXPECT_EQ(Keys(&CF), Expected[i]) << i;
    }
  }
}

// ---- Threads

// Several threads each work with a storage of their own on the one table and its fields, as a
// server answers requests on an application's tables: putting, totalling, locating, walking
// with criteria, sorting, reading criteria from their text, copying and deleting. Every answer
// is the one the thread's own rows give.
TEST_F(RowStoragesTest, StoragesOfOneTableWorkOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kNames = 8;
  constexpr int kNumbers = 40;
  std::array<std::vector<std::string>, kThreads> Wrong;
  testsupport::RunTogether(kThreads, [&](int t) {
    std::vector<std::string>& W = Wrong[static_cast<size_t>(t)];
    const auto Check = [&](bool Right, const std::string& What) {
      if (!Right) W.push_back(What);
    };
    const auto AmountAt = [t](int n, int i) {
      return static_cast<double>((n * 31 + i * 7 + t) % 50);
    };
    for (int Round = 0; Round < 3; ++Round) {
      TRowStorage Own(Table.get());
      double Total = 0, InCtoE = 0;
      int CountCtoE = 0;
      for (int i = 0; i < kNumbers; ++i)
        for (int n = 0; n < kNames; ++n) {
          const std::string N(1, static_cast<char>('a' + n));
          auto Row = MakeRow({N.c_str(), i, AmountAt(n, i), "note"});
          Check(Own.PutRow(Row.get(), paInsert) == prOk, "put");
          Row.release();
          Total += AmountAt(n, i);
          if (n >= 2 && n <= 4) {
            InCtoE += AmountAt(n, i);
            ++CountCtoE;
          }
        }
      Check(AmountOf(Own.GetRoot()) == Total, "root total");
      auto* Found = static_cast<TDataRow*>(Own.LocateRow({"d", "17"}));
      Check(Found != nullptr && AmountOf(Found) == AmountAt(3, 17), "locate");
      // Criteria made from their text form, which names the fields (not the values).
      TCriteria Written;
      Written.GetCriteriaFieldFor(Name.get())->SetAsText("c-e");
      TTextStream Text;
      Written.WriteToStream(Text, 0);
      TTextStream Reading(Text.Text());
      std::unique_ptr<TCondition> Read = ReadCondition(Reading);
      TCriteria& CtoE = static_cast<TCriteria&>(*Read);
      CtoE.GetCriteriaFieldFor(Name.get())->SetAsText("c-e");
      platform::rtl::TStringList Rows;
      Own.GetRows(&Rows, &CtoE, 0);
      Check(Rows.Count() == CountCtoE, "walk");
      // Sorted by amount, descending.
      TRowSortOrder ByAmount;
      ByAmount.Add(Amount.get(), true);
      ByAmount.Sort(Table.get(), Rows);
      double Sum = 0;
      bool Sorted = true;
      for (int i = 0; i < Rows.Count(); ++i) {
        const double A = AmountOf(static_cast<TAbstractRow*>(Rows.GetObject(i)));
        if (i > 0 && A > AmountOf(static_cast<TAbstractRow*>(Rows.GetObject(i - 1))))
          Sorted = false;
        Sum += A;
      }
      Check(Sorted && Sum == InCtoE, "sort");
      Check(Own.GetRowListCount() == kNames * kNumbers, "presented");
      auto Copy = TRowStorage::CreateCopy(&Own);
      Check(AmountOf(Copy->GetRoot()) == Total, "copy");
      // The walk that deletes what it accepts.
      Own.GetRows(nullptr, &CtoE, 3);
      Check(AmountOf(Own.GetRoot()) == Total - InCtoE, "deleted");
      Check(AmountOf(Copy->GetRoot()) == Total, "copy kept");
    }
  });
  for (int t = 0; t < kThreads; ++t)
    EXPECT_TRUE(Wrong[static_cast<size_t>(t)].empty())
        << t << ": " << Wrong[static_cast<size_t>(t)].front();
}

}  // namespace
}  // namespace translator::testing
