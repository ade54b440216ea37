/*
 * Tests TDataRow inside the fixture's table and storage: how writes change its state and the
 * storage's change time, and how key writes move a row through the storage's tree. A key write can
 * move the row, overwrite another row, be refused, or put the row back as it was. Further tests
 * cover merging with AddValues, copying, deleting with and without the flag, lock counting, the
 * long-text pool, sort comparison and display texts. Rows are found by key through the fixture,
 * and storage counts and sub-total sums confirm each result. The fixture rows a/1, a/2 and b/1
 * hold the amounts 10, 20 and 5, so the root sums to 35.
 */
#include <gtest/gtest.h>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/RowStorage.h"

namespace translator::testing {
namespace {

using platform::rtl::EAssertionFailed;
using platform::rtl::Exception;
using testsupport::MessageOf;

using DataRowTest = RowsFixture;

// The table default for Note applies only after StructureChanged. A new row starts outside any
// storage, at level 2, with that default. A row without a table fails an assertion whose message
// starts as shown.
TEST_F(DataRowTest, ANewRowIsExternControlledWithItsTablesDefaults) {
  Note->DefaultValue = StringValue("none");
  Table->StructureChanged();
  TDataRow Row(Table.get());
  EXPECT_EQ(Row.State(), rsExternControlled);
  EXPECT_EQ(Row.GetFieldAsString(Note.get()), "none");
  EXPECT_EQ(Row.GetLevel(), 2);
  EXPECT_EQ(MessageOf<EAssertionFailed>([] {
              TDataRow Bad(nullptr);
            }).rfind("TDataRow.Create: DataTable <> nil", 0),
            0u);
}

// Writing the value already held at index 3 leaves the state and the change time alone. A
// different value turns an unchanged row into rsModified and advances the time, while an inserted
// row stays rsInserted.
TEST_F(DataRowTest, PlainWritesMoveTheStateAndEqualValuesChangeNothing) {
  PutFixtureRows();
  MarkUnchanged();
  TDataRow* Row = Locate("a", 1);
  const TChangeStamp Before = Storage->ChangeTime();
  EXPECT_EQ(Row->PutIndexValue(3, StringValue("x"), saNoOverwrite), srOk);
  EXPECT_EQ(Row->State(), rsUnchanged);
  EXPECT_EQ(Storage->ChangeTime(), Before);
  EXPECT_EQ(Row->PutIndexValue(3, StringValue("w"), saNoOverwrite), srOk);
  EXPECT_EQ(Row->State(), rsModified);
  EXPECT_GT(Storage->ChangeTime(), Before);
  TDataRow* Inserted = Put({"c", 1, 1, ""});
  EXPECT_EQ(Inserted->PutIndexValue(3, StringValue("w"), saNoOverwrite), srOk);
  EXPECT_EQ(Inserted->State(), rsInserted);
}

// Each write uses a different amount, so each one counts as a change and must raise the stamp.
TEST_F(DataRowTest, ChangeTimeStrictlyIncreasesWithEveryChange) {
  PutFixtureRows();
  TDataRow* Row = Locate("a", 1);
  TChangeStamp Last = Storage->ChangeTime();
  for (int i = 0; i < 5; ++i) {
    Row->SetFieldValue(Amount.get(), DoubleValue(100 + i));
    EXPECT_GT(Storage->ChangeTime(), Last);
    Last = Storage->ChangeTime();
  }
}

// Text that is not a number is refused for both numeric fields, and the row keeps its key and its
// amount of 10.
TEST_F(DataRowTest, AValueTheFieldCannotHoldIsAnInvalidValue) {
  PutFixtureRows();
  TDataRow* Row = Locate("a", 1);
  EXPECT_EQ(Row->SetFieldValueEx(Amount.get(), StringValue("many"), saNoOverwrite), srInvalidValue);
  EXPECT_EQ(Row->SetFieldValueEx(Number.get(), StringValue("many"), saNoOverwrite), srInvalidValue);
  EXPECT_EQ(Locate("a", 1), Row);
  EXPECT_DOUBLE_EQ(AmountOf(Row), 10);
}

// ---- The key road: a/1 (rsUnchanged) gets a new Number.
struct KeyCase {
  // Action decides what happens when another row already holds the new key; the fields after it
  // give the expected outcome.
  TSetAction Action;
  int NewNumber;
  TRowState OldState;
  TSetResult Result;
  int NumberAfter;        // where the row ends up
  int Deleted;            // rows in the storage's deleted rows
  bool OtherRowAtTarget;  // a/2 still stands at a/2
};

// Worked cases for a/1 and its Number. A move to 3 from rsUnchanged leaves the old unchanged
// version among the deleted rows (count 1), while a move from rsInserted leaves none. A move to 2
// without overwrite conflicts, and the row stays. With overwrite, a/2 is pushed out as well, so
// from rsUnchanged two rows are deleted and from rsInserted only a/2, leaving two live rows.
TEST_F(DataRowTest, TheKeyRoadMovesTheRowOrPutsItBackAsItWas) {
  const KeyCase Cases[] = {
      {saNoOverwrite, 3, rsUnchanged, srOk, 3, 1, true},
      {saNoOverwrite, 3, rsInserted, srOk, 3, 0, true},
      {saNoOverwrite, 2, rsUnchanged, srKeyConflict, 1, 0, true},
      {saOverwrite, 2, rsUnchanged, srKeyOverwrited, 2, 2, false},
      {saOverwrite, 2, rsInserted, srKeyOverwrited, 2, 1, false},
  };
  // A new storage for every case, so deleted rows and moves do not carry over.
  for (const KeyCase& C : Cases) {
    SCOPED_TRACE(C.NewNumber);
    Storage = std::make_unique<TTestStorage>(Table.get());
    PutFixtureRows();
    MarkUnchanged();
    TDataRow* Row = Locate("a", 1);
    Row->SetState(C.OldState);
    EXPECT_EQ(Row->SetFieldValueEx(Number.get(), IntegerValue(C.NewNumber), C.Action), C.Result);
    EXPECT_EQ(Locate("a", C.NumberAfter), Row);
    EXPECT_EQ(Row->GetFieldAsInteger(Number.get()), C.NumberAfter);
    // A row that actually moves becomes rsInserted; a refused write keeps the state it had.
    EXPECT_EQ(Row->State(),
              C.Result == srOk || C.Result == srKeyOverwrited ? rsInserted : C.OldState);
    EXPECT_EQ(Row->LockCount(), 0);
    EXPECT_EQ(Storage->DeletedRowCount(), C.Deleted);
    EXPECT_EQ(Locate("a", 2) != nullptr && Locate("a", 2) != Row, C.OtherRowAtTarget);
    EXPECT_EQ(Storage->GetRowCount(rsUnchanged) + Storage->GetRowCount(rsInserted) +
                  Storage->GetRowCount(rsModified),
              C.OtherRowAtTarget ? 3 : 2);
    if (C.NumberAfter != 1) {
      EXPECT_EQ(Locate("a", 1), nullptr);
    }
  }
}

// Renaming b/1 to c leaves b with no rows, so b's sub-total is removed and c's is created. c sums
// the moved 5, and the root stays at 35.
TEST_F(DataRowTest, AMoveToANewFirstLevelValueCreatesAndPrunesSubTotals) {
  PutFixtureRows();
  TDataRow* Row = Locate("b", 1);
  EXPECT_EQ(Row->SetFieldValueEx(Name.get(), StringValue("c"), saNoOverwrite), srOk);
  EXPECT_EQ(Level1("b"), nullptr);
  ASSERT_NE(Level1("c"), nullptr);
  EXPECT_EQ(Row->Parent(), Level1("c"));
  EXPECT_DOUBLE_EQ(AmountOf(Level1("c")), 5);
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 35);
}

// Because the level ignores case, B still means key b: the row is written in place as rsModified,
// with no deleted copy and no new sub-total.
TEST_F(DataRowTest, ACaseOnlyChangeInACaseInsensitiveLevelIsWrittenInPlace) {
  PutFixtureRows();
  MarkUnchanged();
  TDataRow* Row = Locate("b", 1);
  EXPECT_EQ(Row->SetFieldValueEx(Name.get(), StringValue("B"), saNoOverwrite), srOk);
  EXPECT_EQ(Row->GetFieldAsString(Name.get()), "B");
  EXPECT_EQ(Locate("b", 1), Row);
  EXPECT_EQ(Row->State(), rsModified);
  EXPECT_EQ(Storage->DeletedRowCount(), 0);
  EXPECT_EQ(Level1("b")->GetChildCount(), 1);
}

// Refuses rows whose Amount is above a limit: a write the storage's key criteria reject.
TEST_F(DataRowTest, AWriteTheKeyCriteriaRejectIsRefusedUntouched) {
  // The condition accepts amounts up to 50, so 60 is refused with the amount left at 10, and 40
  // passes.
  PutFixtureRows();
  TAtMostCondition AtMost(Amount.get(), 50);
  Storage->KeyCriteria = &AtMost;
  TDataRow* Row = Locate("a", 1);
  EXPECT_EQ(Row->SetFieldValueEx(Amount.get(), DoubleValue(60), saNoOverwrite), srInvalidValue);
  EXPECT_DOUBLE_EQ(AmountOf(Row), 10);
  EXPECT_EQ(Row->SetFieldValueEx(Amount.get(), DoubleValue(40), saNoOverwrite), srOk);
  // AtMost is a local, so the storage must stop pointing at it before it goes out of scope.
  Storage->KeyCriteria = nullptr;
}

// Own is a/1 with amount 10, and Source is z/9 with amount 5. Amount is summed to 15 in every mode
// except avCopySource, which takes 5. Note follows the mode: avFillEmpty fills only an empty Note,
// and avStrict passes because both Notes are src. Key fields never change.
TEST_F(DataRowTest, AddValuesMergesNonKeyFieldsByMode) {
  struct Case {
    TAddValuesMode Mode;
    const char* OwnNote;
    double Amount;
    const char* Note;
  };
  const Case Cases[] = {
      {avKeepOwn, "own", 15, "own"},   {avFillEmpty, "", 15, "src"},
      {avFillEmpty, "own", 15, "own"}, {avTakeSource, "own", 15, "src"},
      {avCopySource, "own", 5, "src"}, {avStrict, "src", 15, "src"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(static_cast<int>(C.Mode));
    auto Own = MakeRow({"a", 1, 10, C.OwnNote});
    auto Source = MakeRow({"z", 9, 5, "src"});
    Own->AddValues(Source.get(), C.Mode);
    EXPECT_DOUBLE_EQ(AmountOf(Own.get()), C.Amount);
    EXPECT_EQ(Own->GetFieldAsString(Note.get()), C.Note);
    EXPECT_EQ(Own->GetFieldAsString(Name.get()), "a");
    EXPECT_EQ(Own->GetFieldAsInteger(Number.get()), 1);
  }
  // Strict mode with differing Notes raises before any value is merged, so the amount stays 10.
  auto Own = MakeRow({"a", 1, 10, "own"});
  auto Source = MakeRow({"a", 1, 5, "src"});
  EXPECT_EQ(MessageOf<Exception>([&] { Own->AddValues(Source.get(), avStrict); }),
            "AddValues: Different nonaggregable values in rows");
  EXPECT_DOUBLE_EQ(AmountOf(Own.get()), 10);
}

// A row in a storage cannot take a copy, nor can a row take one from another table, and a refused
// copy changes nothing. CreateCopy, in contrast, gives a detached row outside any storage that
// keeps a/2's amount of 20.
TEST_F(DataRowTest, CopyContentsNeedsAnExternControlledRowOfTheSameTable) {
  PutFixtureRows();
  auto Source = MakeRow({"q", 4, 2, "w"});
  EXPECT_EQ(MessageOf<Exception>([&] { Locate("a", 1)->CopyContents(Source.get()); }),
            "Row must be rsExternControlled in order to perform CopyContents!");
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 1)), 10);
  auto Other = TDataTable::CreateTable("OtherRows", nullptr, {Number.get()}, {});
  TDataRow Foreign(Other.get());
  auto Target = MakeRow({"q", 4, 2, "w"});
  EXPECT_EQ(MessageOf<Exception>([&] { Target->CopyContents(&Foreign); }),
            "Tried to copy rows of different type!");
  auto Copy = Locate("a", 2)->CreateCopy();
  EXPECT_EQ(Copy->State(), rsExternControlled);
  EXPECT_EQ(Copy->Storage(), nullptr);
  EXPECT_DOUBLE_EQ(AmountOf(Copy.get()), 20);
}

// A read row, unchanged since MarkUnchanged, is kept as rsDeleted among the storage's deleted rows
// and leaves the tree. A row inserted since then is freed instead. Either way, a sub-total left
// with no rows (c, then b) goes too, so two rows end up deleted.
TEST_F(DataRowTest, DeleteKeepsReadRowsAndFreesNewOnes) {
  PutFixtureRows();
  MarkUnchanged();
  TDataRow* Read = Locate("a", 1);
  Read->Delete(true);
  EXPECT_EQ(Read->State(), rsDeleted);
  EXPECT_EQ(Read->Parent(), nullptr);
  EXPECT_EQ(Storage->DeletedRowCount(), 1);
  EXPECT_EQ(Storage->GetRowCount(rsDeleted), 1);
  EXPECT_EQ(Locate("a", 1), nullptr);
  Put({"c", 1, 1, ""})->Delete(true);  // freed: the sanitizer build checks nothing leaks
  EXPECT_EQ(Level1("c"), nullptr);
  Locate("b", 1)->Delete(true);
  EXPECT_EQ(Level1("b"), nullptr);
  EXPECT_EQ(Storage->DeletedRowCount(), 2);
  EXPECT_TRUE(Storage->HasChanges());
}

// A row the storage keeps among its deleted rows stays there, whatever state a caller gives it
// afterwards: a key write is written in place (the key road would put it in the tree beside
// its place among the deleted rows), and a second delete leaves it kept once. Freeing the
// storage then frees it once (the sanitizer build checks).
TEST_F(DataRowTest, ARowAmongTheDeletedRowsStaysThereWhateverItsState) {
  struct Case {
    TRowState State;
    bool DeleteAgain;  // else a key write
  };
  const Case Cases[] = {{rsUnchanged, false}, {rsModified, false}, {rsInserted, false},
                        {rsUnchanged, true},  {rsModified, true},  {rsInserted, true}};
  // Each case uses its own storage, so the deleted row is counted from zero.
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.State) + (C.DeleteAgain ? " delete" : " key write"));
    TRowStorage Store(Table.get());
    for (const RowValues& V : kFixtureRows) {
      auto Row = MakeRow(V);
      ASSERT_EQ(Store.PutRow(Row.get(), paInsert), prOk);
      // Each row is marked rsUnchanged after the put, so the delete keeps it among the deleted
      // rows instead of freeing it the way an inserted row is freed.
      Row.release()->SetState(rsUnchanged);
    }
    auto* Row = static_cast<TDataRow*>(Store.LocateRow({"a", "1"}));
    Row->Delete(true);
    ASSERT_EQ(Store.DeletedRowCount(), 1);
    Row->SetState(C.State);
    if (C.DeleteAgain) {
      Row->Delete(true);
      EXPECT_EQ(Row->State(), rsDeleted);
    } else {
      EXPECT_EQ(Row->SetFieldValueEx(Number.get(), IntegerValue(5), saNoOverwrite), srOk);
      EXPECT_EQ(Row->GetFieldAsInteger(Number.get()), 5);
      EXPECT_EQ(Row->LockCount(), 0);
    }
    EXPECT_EQ(Store.DeletedRowCount(), 1);
    EXPECT_EQ(Store.DeletedRow(0), Row);
    EXPECT_EQ(Row->Storage(), &Store);
    EXPECT_EQ(Row->Parent(), nullptr);
    // Neither the old key nor the written one is in the tree, and only a/2 and b/1 stay live.
    EXPECT_EQ(Store.LocateRow({"a", "5"}), nullptr);
    EXPECT_EQ(Store.LocateRow({"a", "1"}), nullptr);
    EXPECT_EQ(Store.GetRowCount(rsUnchanged) + Store.GetRowCount(rsModified) +
                  Store.GetRowCount(rsInserted),
              2);
  }
}

// Without the flag, a/2's place under a becomes an empty slot, so the child count stays 2 until
// Prune removes the slot.
TEST_F(DataRowTest, DeleteWithoutFlagLeavesAnEmptySlotUntilPruned) {
  PutFixtureRows();
  Locate("a", 2)->Delete(false);
  TSubTotalRow* A = Level1("a");
  ASSERT_EQ(A->GetChildCount(), 2);
  EXPECT_EQ(A->GetChild(1), nullptr);
  EXPECT_DOUBLE_EQ(AmountOf(A), 10);  // walks and sums skip the empty slot
  EXPECT_EQ(Keys(), (std::vector<std::string>{"a/1", "b/1"}));
  A->Prune();
  EXPECT_EQ(A->GetChildCount(), 1);
}

// Outside a walk no prune follows a delete without the flag: the key it frees takes a new row
// and another row's key write at once, as LocateRow (which finds no row there) says.
TEST_F(DataRowTest, AKeyFreedByADeleteWithoutTheFlagTakesANewRowOrAKeyWrite) {
  // Whether a put or a key write takes the freed a/1, it lands there as rsInserted. The key write
  // leaves a/2 empty, so only a/1 and b/1 remain.
  for (bool Write : {false, true}) {
    SCOPED_TRACE(Write ? "key write" : "put");
    Storage = std::make_unique<TTestStorage>(Table.get());
    PutFixtureRows();
    Locate("a", 1)->Delete(false);
    ASSERT_EQ(Locate("a", 1), nullptr);
    TDataRow* Row;
    if (Write) {
      Row = Locate("a", 2);
      EXPECT_EQ(Row->SetFieldValueEx(Number.get(), IntegerValue(1), saNoOverwrite), srOk);
    } else {
      auto New = MakeRow({"a", 1, 1, ""});
      EXPECT_EQ(Storage->PutRow(New.get(), paInsert), prOk);
      Row = New.release();
    }
    EXPECT_EQ(Locate("a", 1), Row);
    EXPECT_EQ(Row->State(), rsInserted);
    EXPECT_EQ(Keys(), (Write ? std::vector<std::string>{"a/1", "b/1"}
                             : std::vector<std::string>{"a/1", "a/2", "b/1"}));
  }
}

// The tree's rows are rsUnchanged, rsModified or rsInserted, but a caller may give one any
// state. It stays findable under its key: a key write moves it (and what becomes of the old
// key's copy follows the state it had), and a delete takes it out of the tree.
TEST_F(DataRowTest, ATreeRowGivenAnotherStateMovesWithItsKeyAndLeavesTheTreeWhenDeleted) {
  // The extra row a/3 gives a a third child, so the tree keeps rows around a/1 while it moves to
  // a/5. Only a row that was rsDeleted leaves a deleted copy behind.
  for (TRowState State : {rsPending, rsExternControlled, rsDeleted}) {
    SCOPED_TRACE(static_cast<int>(State));
    Storage = std::make_unique<TTestStorage>(Table.get());
    PutFixtureRows();
    Put({"a", 3, 30, "w"});
    TDataRow* Row = Locate("a", 1);
    Row->SetState(State);
    EXPECT_EQ(Row->SetFieldValueEx(Number.get(), IntegerValue(5), saNoOverwrite), srOk);
    EXPECT_EQ(Locate("a", 5), Row);
    EXPECT_EQ(Locate("a", 1), nullptr);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a/2", "a/3", "a/5", "b/1"}));
    EXPECT_EQ(Row->State(), rsInserted);
    EXPECT_EQ(Row->LockCount(), 0);
    EXPECT_EQ(Storage->DeletedRowCount(), State == rsDeleted ? 1 : 0);
  }
  // In both flag cases the row given rsDeleted leaves the tree and is kept once; a then sums only
  // a/2's 20.
  for (bool Flag : {true, false}) {
    SCOPED_TRACE(Flag ? "delete with the flag" : "delete without the flag");
    Storage = std::make_unique<TTestStorage>(Table.get());
    PutFixtureRows();
    TDataRow* Row = Locate("a", 1);
    Row->SetState(rsDeleted);
    Row->Delete(Flag);
    EXPECT_EQ(Locate("a", 1), nullptr);
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a/2", "b/1"}));
    EXPECT_EQ(Row->State(), rsDeleted);
    EXPECT_EQ(Row->Parent(), nullptr);
    ASSERT_EQ(Storage->DeletedRowCount(), 1);  // kept once, as a deleted row
    EXPECT_EQ(Storage->DeletedRow(0), Row);
    EXPECT_DOUBLE_EQ(AmountOf(Level1("a")), 20);
  }
}

// Unlock does not stop at zero: two locks and three unlocks leave -1, which counts as unlocked.
TEST_F(DataRowTest, LocksCountWithoutBounds) {
  TDataRow Row(Table.get());
  Row.Lock();
  Row.Lock();
  Row.Unlock();
  EXPECT_TRUE(Row.IsLocked());
  Row.Unlock();
  Row.Unlock();
  EXPECT_FALSE(Row.IsLocked());
  EXPECT_EQ(Row.LockCount(), -1);
}

// A row in a storage logs a warning with level 2 but still takes the defaults. The new keys d and
// 8 move it, so it is found at d/8.
TEST_F(DataRowTest, SetDefaultsFromWarnsForRowsInATreeAndCopiesAnyway) {
  PutFixtureRows();
  auto Defaults = MakeRow({"d", 8, 3, "dd"});
  ErrorLog Log;
  TDataRow* Row = Locate("b", 1);
  Row->SetDefaultsFrom(Defaults.get());
  EXPECT_EQ(Log.Lines,
            std::vector<std::string>{
                "2 SetDefaultsFrom: SetDefaultsFrom called with nonExternControlled DataRow!"});
  EXPECT_EQ(Row->GetFieldAsString(Note.get()), "dd");
  EXPECT_EQ(Locate("d", 8), Row);  // its keys changed through the key road
}

// A field the table lacks cannot be read or written through the row. FieldHasValue just answers
// false, a null row raises in FieldValueOf, and IndexOfFieldOf answers -1.
TEST_F(DataRowTest, ReadingAFieldTheTableLacksNeedsALookup) {
  TDataField Stranger("RowsStranger", IntegerType);
  TDataRow Row(Table.get());
  EXPECT_EQ(MessageOf<Exception>([&] { Row.GetFieldValue(&Stranger); }),
            "Not enough info on field to perform lookup! Row: RowsRow, Field: RowsStranger");
  EXPECT_FALSE(Row.FieldHasValue(&Stranger));
  EXPECT_EQ(
      MessageOf<Exception>([&] { Row.SetFieldValueEx(&Stranger, IntegerValue(4), saNoOverwrite); }),
      "Cannot set value 4 to Row Rows, Field RowsStranger");
  EXPECT_EQ(MessageOf<Exception>([&] { TAbstractRow::FieldValueOf(nullptr, &Stranger); }),
            "TDataField.GetExternValue: ARow = nil! (TDataField : RowsStranger)");
  EXPECT_EQ(TAbstractRow::IndexOfFieldOf(nullptr, &Stranger), -1);
}

// Writing at index 5 grows the pool to six slots, 0 to 5. Reading slot 4, which was never written,
// clears Text to empty rather than leaving "?".
TEST_F(DataRowTest, LongTextsGrowThePoolToTheirIndex) {
  TDataRow Row(Table.get());
  Row.WriteLongText(5, "long");
  EXPECT_EQ(Row.StringPoolCount(), 6);
  std::string Text = "?";
  Row.ReadLongText(4, Text);
  EXPECT_EQ(Text, "");
  Row.ReadLongText(5, Text);
  EXPECT_EQ(Text, "long");
}

TEST_F(DataRowTest, LongTextsBelongToTheirRowAndGoWithIt) {
  // Text starts as "?", so an empty result shows that the read cleared it.
  auto Read = [](const TAbstractRow& Row, int Index) {
    std::string Text = "?";
    Row.ReadLongText(Index, Text);
    return Text;
  };
  TDataRow Holder(Table.get());
  TDataRow Plain(Table.get());
  Holder.WriteLongText(1, "held");
  EXPECT_EQ(Plain.StringPoolCount(), 0);
  EXPECT_EQ(Read(Plain, 1), "");
  // A copy takes the texts, and a copy of a row without texts drops the target's.
  Plain.CopyBuffer(Holder);
  // Plain keeps held after Holder changes, so CopyBuffer gave Plain texts of its own.
  Holder.WriteLongText(1, "changed");
  EXPECT_EQ(Read(Plain, 1), "held");
  TDataRow Empty(Table.get());
  Holder.CopyBuffer(Empty);
  EXPECT_EQ(Holder.StringPoolCount(), 0);
  EXPECT_EQ(Read(Holder, 1), "");
  // A freed row's texts go with it: a new row made in its place has none.
  for (int i = 0; i < 3; ++i) {
    auto Row = std::make_unique<TDataRow>(Table.get());
    EXPECT_EQ(Row->StringPoolCount(), 0);
    Row->WriteLongText(0, "gone");
    EXPECT_EQ(Row->StringPoolCount(), 1);
    Row->WriteLongText(4, "gone");
  }
}

// An empty sort order ranks the rows equal. By Number ascending, 3 comes after 1, so the result is
// positive; descending turns the sign. IndexEqual compares one key index: the Names match, the
// Numbers do not.
TEST_F(DataRowTest, BeforeComparesRuleByRule) {
  auto A = MakeRow({"a", 3, 0, ""});
  auto B = MakeRow({"a", 1, 0, ""});
  TRowSortOrder Empty;
  EXPECT_EQ(A->Before(B.get(), &Empty), 0);
  TRowSortOrder ByNumber;
  ByNumber.Add(Number.get(), false);
  EXPECT_GT(A->Before(B.get(), &ByNumber), 0);
  TRowSortOrder Descending;
  Descending.Add(Number.get(), true);
  EXPECT_LT(A->Before(B.get(), &Descending), 0);
  EXPECT_TRUE(A->IndexEqual(0, B.get()));
  EXPECT_FALSE(A->IndexEqual(1, B.get()));
}

// Display texts keep the key's trailing spaces; only asking for a description without an aux table
// trims them.
TEST_F(DataRowTest, DisplayTextsWithoutDescriptionFieldsShowTheKey) {
  auto Row = MakeRow({"a  ", 3, 0, ""});
  EXPECT_EQ(Row->GetDisplayText(Name.get(), dvDefault), "a  ");
  EXPECT_EQ(Row->GetDisplayText(Name.get(), dvTextOnly), "a  ");
  EXPECT_EQ(Row->GetKeyAndDescription(Name.get(), nullptr), "a  ");
  EXPECT_EQ(Row->GetKeyAndDescription(Name.get(), Note.get()), "a");  // no aux table: trimmed key
}

}  // namespace
}  // namespace translator::testing

namespace translator::testing {
namespace {

// A storage whose puts fail outright (after the row has left its place).
class FailingPutStorage : public TTestStorage {
 public:
  using TTestStorage::TTestStorage;
  // Throws only while Failing is set; otherwise the put goes through to TTestStorage.
  TPutResult PutRow(TDataRow* Row, TPutAction PutAction) override {
    if (Failing) throw platform::rtl::Exception("put failed");
    return TTestStorage::PutRow(Row, PutAction);
  }
  // False at first, so the fixture rows are put normally.
  bool Failing = false;
};

// Failing is switched on only after the fixture rows are in. The key write to 5 then raises inside
// the put and reports srInvalidValue. The row returns to a/1 with its Number, state, lock count
// and parent as before, and the root still sums 35.
TEST_F(DataRowTest, AKeyChangeWhosePutRaisesPutsTheRowBackAsItWas) {
  auto Failing = std::make_unique<FailingPutStorage>(Table.get());
  FailingPutStorage* Store = Failing.get();
  Storage = std::move(Failing);
  PutFixtureRows();
  MarkUnchanged();
  TDataRow* Row = Locate("a", 1);
  Store->Failing = true;
  EXPECT_EQ(Row->SetFieldValueEx(Number.get(), IntegerValue(5), saNoOverwrite), srInvalidValue);
  Store->Failing = false;
  EXPECT_EQ(Locate("a", 1), Row);
  EXPECT_EQ(Row->GetFieldAsInteger(Number.get()), 1);
  EXPECT_EQ(Row->State(), rsUnchanged);
  EXPECT_EQ(Row->LockCount(), 0);
  EXPECT_EQ(Row->Parent(), Level1("a"));
  EXPECT_EQ(Storage->DeletedRowCount(), 0);
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 35);
}

// A three-key table gives two sub-total levels above the data row. The level-2 sub-total carries
// the full 600-character memo key and the second key's value 2.
TEST_F(DataRowTest, ALongMemoKeyReachesTheSubTotalsBelowItWithItsText) {
  TKeyField Memo("RowsMemoKey", MemoType);
  TKeyField Second("RowsSecondKey", IntegerType);
  auto Deep = TDataTable::CreateTable("DeepRows", nullptr, {&Memo, &Second, Number.get()}, {});
  TTestStorage Store(Deep.get());
  const std::string Long(600, 'm');
  auto Row = std::make_unique<TDataRow>(Deep.get());
  Row->SetFieldValue(&Memo, StringValue(Long));
  Row->SetFieldValue(&Second, IntegerValue(2));
  ASSERT_EQ(Store.PutRow(Row.release(), paInsert), prOk);
  auto* Level1Row = static_cast<TSubTotalRow*>(Store.GetRoot()->GetChild(0));
  auto* Level2Row = static_cast<TSubTotalRow*>(Level1Row->GetChild(0));
  EXPECT_EQ(Level2Row->GetLevel(), 2);
  EXPECT_EQ(Level2Row->GetFieldAsString(&Memo), Long);
  EXPECT_EQ(Level2Row->GetFieldAsInteger(&Second), 2);
}

}  // namespace
}  // namespace translator::testing
