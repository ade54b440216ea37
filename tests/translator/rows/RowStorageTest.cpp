/*
 * Tests the row storage that the fixture sets up over a table keyed by Name, then Number, with
 * Amount and Note as data fields. The tests cover the tree of levels and its leaf, row counts by
 * state, copying, deletion through conditions, dumping, change stamps, keyless tables, sub-total
 * rows with thousands of children, and selection by text. The fixture helpers Put, Locate,
 * MarkUnchanged, Level1 and Keys build the rows and read them back, and the test storages below
 * are built the same way. The last two tests run on several threads at once: one checks the shared
 * source of change stamps, the other concurrent const reads of one tree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "support/ThreadsTogether.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/RowStorage.h"

namespace translator::testing {
namespace {

using platform::rtl::Exception;
using platform::rtl::TStringList;
using testsupport::MessageOf;

using RowStorageTest = RowsFixture;

// Two key fields give tree keys 0 and 1, and the leaf sits one index past them, at index 2, so
// GetTreeKeyCount counts only the key levels. The root is hidden, while a freshly created row is
// visible.
TEST_F(RowStorageTest, ANewStorageHasOneLevelPerKeyAndALeafAndLocksItsTable) {
  ASSERT_EQ(Storage->GetTreeKeyCount(), 2);
  EXPECT_EQ(Storage->GetTreeKey(0)->Field(), Name.get());
  EXPECT_EQ(Storage->GetTreeKey(1)->Field(), Number.get());
  EXPECT_TRUE(Storage->GetLeafTreeKey()->IsLeaf());
  EXPECT_EQ(Storage->GetTreeKey(1)->FieldIndex(), 1);
  // Index 2 equals GetTreeKeyCount, yet it is valid: it is the leaf, and its level number matches
  // its index.
  EXPECT_EQ(Storage->GetTreeKey(2)->Level(), 2);
  EXPECT_FALSE(Root()->Visible());
  EXPECT_TRUE(Storage->CreateRow()->Visible());
  EXPECT_TRUE(Table->Locked());
  EXPECT_EQ(Storage->FindTreeKey(Number.get()), Storage->GetTreeKey(1));
  EXPECT_EQ(Storage->FindTreeKey(Amount.get()), nullptr);
  // Only the start of the assertion message is compared, because rfind with position 0 returns 0
  // exactly when the text begins with the prefix.
  EXPECT_EQ(
      MessageOf<platform::rtl::EAssertionFailed>([&] {
        // Index 3 lies one past the leaf, which is the first index out of range.
        Storage->GetTreeKey(3);
      }).rfind("TAbstractRowStorage.GetTreeKey: (idx >= 0) and (idx < FTree.Count), idx: 3", 0),
      0u);
}

TEST_F(RowStorageTest, TreeKeysChangeOnlyWhileTheStorageIsEmpty) {
  const TRowStorageTreeKey* First = Storage->GetTreeKey(0);
  // A null sort order is ignored, and the existing first level stays the same object.
  Storage->SetTreeKeys(nullptr);
  EXPECT_EQ(Storage->GetTreeKey(0), First);
  TRowSortOrder ByNumber;
  ByNumber.Add(Number.get(), false);
  Put({"a", 1, 1, ""});
  const std::string Refusal =
      "TAbstractRowStorage.SetTreeKeys: Storage must be empty (unused) when settings TreeKeys!";
  // The storage holds a row, so it counts as used and the new keys are refused.
  EXPECT_EQ(MessageOf<Exception>([&] { Storage->SetTreeKeys(&ByNumber); }), Refusal);
  MarkUnchanged();
  Locate("a", 1)->Delete(true);  // a deleted row is still remembered
  // The root has no children left, but the deleted row kept by the storage still blocks the
  // change.
  EXPECT_EQ(Root()->GetChildCount(), 0);
  EXPECT_EQ(MessageOf<Exception>([&] { Storage->SetTreeKeys(&ByNumber); }), Refusal);
  EXPECT_EQ(Storage->GetTreeKeyCount(), 2);
}

// With Note as the only level, the note becomes the row key: the three fixture rows have three
// different notes, so the root gets three children, and a new row whose note is already stored
// conflicts.
TEST_F(RowStorageTest, ALevelOnANonKeyFieldGroupsByIt) {
  TRowSortOrder ByNote;
  ByNote.Add(Note.get(), false);
  Storage->SetTreeKeys(&ByNote);
  PutFixtureRows();
  auto SameNote = MakeRow({"c", 3, 1, "x"});
  EXPECT_EQ(Storage->PutRow(SameNote.get(), paInsert), prKeyConflict);  // the level is the key now
  ASSERT_EQ(Storage->GetTreeKeyCount(), 1);
  EXPECT_EQ(Root()->GetChildCount(), 3);
  EXPECT_EQ(Storage->GetSortOrder()->GetCount(), 1);
}

// After MarkUnchanged, two deletions and one new put give 2 deleted, 1 unchanged (b/1) and 1
// inserted (c/1) rows. Each state is checked twice: once through GetRowCount and once through the
// list that CollectRowsInState fills, and both must agree.
TEST_F(RowStorageTest, CountsByState) {
  PutFixtureRows();
  MarkUnchanged();
  Locate("a", 1)->Delete(true);
  Locate("a", 2)->Delete(true);
  Put({"c", 1, 1, ""});
  struct Case {
    TRowState State;
    int Count;
  };
  const Case Cases[] = {{rsDeleted, 2}, {rsUnchanged, 1},        {rsInserted, 1},
                        {rsPending, 0}, {rsExternControlled, 0}, {rsModified, 0}};
  for (const Case& C : Cases) {
    EXPECT_EQ(Storage->GetRowCount(C.State), C.Count) << C.State;
    TStringList List;
    Storage->CollectRowsInState(&List, C.State);
    EXPECT_EQ(List.Count(), C.Count) << C.State;
  }
  EXPECT_TRUE(Storage->HasChanges());
  EXPECT_TRUE(Storage->OwnsRow(Locate("b", 1)));
  // A null row is never owned.
  EXPECT_FALSE(Storage->OwnsRow(nullptr));
}

// The target already holds a/1 with amount 99, so that key stays as it was. The other rows keep
// their state and hidden flag, and the deleted b/1 becomes the copy's only deleted row.
TEST_F(RowStorageTest, CopyRowsFromCopiesRowsStatesAndDeletedRowsAndFreesRefusedCopies) {
  PutFixtureRows();
  MarkUnchanged();
  Locate("b", 1)->Delete(true);
  Locate("a", 2)->SetVisible(false);
  TTestStorage Copy(Table.get());
  auto Present = MakeRow({"a", 1, 99, "present"});
  Copy.PutRow(Present.release(), paInsert);
  Copy.CopyRowsFrom(Storage.get());  // a/1 is refused (key conflict) and its copy freed
  EXPECT_DOUBLE_EQ(ValueAsDouble(Copy.LocateRow({"a", "1"})->GetFieldValue(Amount.get())), 99);
  auto* A2 = static_cast<TDataRow*>(Copy.LocateRow({"a", "2"}));
  ASSERT_NE(A2, nullptr);
  EXPECT_EQ(A2->State(), rsUnchanged);
  EXPECT_FALSE(A2->Visible());
  EXPECT_EQ(Copy.DeletedRowCount(), 1);
  EXPECT_EQ(Copy.DeletedRow(0)->GetFieldAsString(Name.get()), "b");
}

// Both rows named a are deleted, and the emptied sub-total row a goes with them.
TEST_F(RowStorageTest, DeleteRowsDeletesWhatTheConditionAccepts) {
  PutFixtureRows();
  TEqualsCondition OnlyA(Name.get(), StringValue("a"));
  Storage->DeleteRows(&OnlyA);
  EXPECT_EQ(Keys(), std::vector<std::string>{"b/1"});
  EXPECT_EQ(Level1("a"), nullptr);
}

// On the first call the Visited list is empty, so the storage writes its full line, registers
// itself and returns true. On the second call it finds itself in Visited, writes only its
// reference "[1]" and returns false.
TEST_F(RowStorageTest, DumpWritesALineOnceThenOnlyTheNumber) {
  TStringList Visited, Output;
  EXPECT_TRUE(Storage->Dump(Visited, Output, 1));
  EXPECT_FALSE(Storage->Dump(Visited, Output, 0));
  ASSERT_EQ(Output.Count(), 2);
  EXPECT_EQ(Output.Get(0), "  TTestStorage(Rows) Output: 0 [1]");
  EXPECT_EQ(Output.Get(1), "[1]");
}

TEST_F(RowStorageTest, ChangesReachRowChangedAndTheStamp) {
  PutFixtureRows();
  TChangeStamp Last = Storage->ChangeTime();
  // Reports whether the stamp grew since the last call, then takes the current stamp as the new
  // baseline.
  auto Changed = [&] {
    const bool Result = Storage->ChangeTime() > Last;
    Last = Storage->ChangeTime();
    return Result;
  };
  Locate("a", 1)->SetVisible(false);
  EXPECT_TRUE(Changed());
  // Setting a value the row already has does not stamp a change. The same holds for
  // SetSubTotalsAfterRows below.
  Locate("a", 1)->SetVisible(false);
  EXPECT_FALSE(Changed());
  Storage->SetSubTotalsAfterRows(true);
  EXPECT_TRUE(Changed());
  Storage->SetSubTotalsAfterRows(true);
  EXPECT_FALSE(Changed());
  // Default visibility also reaches the sub-total rows of the levels, as the check on Level1("a")
  // shows.
  Storage->SetDefaultVisibility(true);
  EXPECT_TRUE(Changed());
  EXPECT_TRUE(Level1("a")->Visible());
  Put({"z", 1, 0, ""});
  EXPECT_TRUE(Changed());
}

TEST_F(RowStorageTest, LevelValuesOfRowsAndSubTotals) {
  PutFixtureRows();
  // GetString returns the level's value, not only a string: the key text for the sub-total b, and
  // the integer 2 for the leaf row a/2.
  EXPECT_EQ(ValueAsString(Storage->GetTreeKey(0)->GetString(Level1("b"))), "b");
  EXPECT_EQ(ValueAsInteger(Storage->GetTreeKey(1)->GetString(Locate("a", 2))), 2);
  EXPECT_EQ(Storage->IndexOfNonTableTreeField(Name.get()), 0);
  // A null row fails an assertion instead of yielding an empty value.
  EXPECT_THROW(Storage->GetTreeKey(0)->GetString(nullptr), platform::rtl::EAssertionFailed);
}

TEST_F(RowStorageTest, ATableWithoutKeysKeepsItsRowsUnderTheRoot) {
  // An empty key list leaves no levels, so every row is a direct child of the root, and the root
  // sums Amount 0+1+2 = 3.
  auto Plain = TDataTable::CreateTable("PlainRows", nullptr, {}, {Amount.get()});
  TTestStorage Store(Plain.get());
  EXPECT_EQ(Store.GetTreeKeyCount(), 0);
  for (int i = 0; i < 3; ++i) {
    auto Row = std::make_unique<TDataRow>(Plain.get());
    Row->SetFieldValue(Amount.get(), DoubleValue(i));
    EXPECT_EQ(Store.PutRow(Row.release(), paInsert), prOk);
  }
  EXPECT_EQ(Store.GetRowCount(rsInserted), 3);
  EXPECT_DOUBLE_EQ(ValueAsDouble(Store.GetRoot()->GetFieldValue(Amount.get())), 3);
  // Mode 3, with no list and no condition, deletes every row, which leaves the root with no
  // children.
  Store.GetRows(nullptr, nullptr, 3);
  EXPECT_EQ(Store.GetRoot()->GetChildCount(), 0);
}

// Without keys every row stands under the root: a stored row is found by itself, and taken
// out again.
TEST_F(RowStorageTest, ATableWithoutKeysFindsAndRemovesItsRows) {
  auto Plain = TDataTable::CreateTable("PlainRows", nullptr, {}, {Amount.get()});
  TTestStorage Store(Plain.get());
  std::vector<TDataRow*> Rows;
  for (int i = 0; i < 5; ++i) {
    auto Row = std::make_unique<TDataRow>(Plain.get());
    Row->SetFieldValue(Amount.get(), DoubleValue(i));
    ASSERT_EQ(Store.PutRow(Row.get(), paInsert), prOk);
    Rows.push_back(Row.release());
  }
  // From here on the test owns the row it takes out, so the unique_ptr frees it at the end.
  std::unique_ptr<TDataRow> Third(Rows[2]);
  // A removal that succeeds marks the row rsExternControlled. A second removal of the same row
  // finds nothing and returns false.
  EXPECT_TRUE(Store.RemoveRowFromTree(Third.get()));
  EXPECT_EQ(Third->State(), rsExternControlled);
  EXPECT_FALSE(Store.RemoveRowFromTree(Third.get()));
  EXPECT_EQ(Store.GetRowCount(rsInserted), 4);
  Rows[4]->Delete(true);
  Rows[0]->Delete(false);
  TStringList Left;
  // Rows 1 and 3 are left, in put order, so the root total is 1 + 3 = 4.
  Store.GetRows(&Left, nullptr, 0);
  ASSERT_EQ(Left.Count(), 2);
  EXPECT_EQ(Left.GetObject(0), Rows[1]);
  EXPECT_EQ(Left.GetObject(1), Rows[3]);
  EXPECT_DOUBLE_EQ(ValueAsDouble(Store.GetRoot()->GetFieldValue(Amount.get())), 4);
}

// Copying a storage into itself copies what it held before the copy began.
TEST_F(RowStorageTest, CopyRowsFromItselfCopiesASnapshot) {
  PutFixtureRows();
  MarkUnchanged();
  Put({"c", 1, 1, "w"});
  MarkUnchanged();
  // After the second MarkUnchanged, deleting a/1, b/1 and c/1 keeps all three of them as deleted
  // rows.
  for (const char* Key : {"a", "b", "c"}) Locate(Key, 1)->Delete(true);
  ASSERT_EQ(Storage->DeletedRowCount(), 3);
  Storage->CopyRowsFrom(Storage.get());  // every stored key is taken: only deleted rows copy
  EXPECT_EQ(Keys(), std::vector<std::string>{"a/2"});
  ASSERT_EQ(Storage->DeletedRowCount(), 6);
  // The copies are appended as deleted rows 3 to 5, in the same order as the originals 0 to 2.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Storage->DeletedRow(i + 3)->GetFieldAsString(Name.get()),
              Storage->DeletedRow(i)->GetFieldAsString(Name.get()));
}

// A storage class with its own sub-total rows has them from the root on.
class TOwnSubTotalRow : public TSubTotalRow {
 public:
  using TSubTotalRow::TSubTotalRow;
};

// Overrides the factory for sub-total rows, so the root and every level's sub-total row come from
// TOwnSubTotalRow.
class TOwnRowsStorage : public TTestStorage {
 public:
  using TTestStorage::TTestStorage;
  std::unique_ptr<TSubTotalRow> CreateSubTotalRow(TSubTotalRow* Parent, const TValue& KeyValue,
                                                  bool Visible) override {
    return std::make_unique<TOwnSubTotalRow>(this, Parent, KeyValue, Visible);
  }
};

TEST_F(RowStorageTest, TheRootIsMadeByTheStoragesOwnClass) {
  TOwnRowsStorage Own(Table.get());
  EXPECT_NE(dynamic_cast<TOwnSubTotalRow*>(Own.GetRoot()), nullptr);
  auto Row = MakeRow({"a", 1, 1, ""});
  ASSERT_EQ(Own.PutRow(Row.release(), paInsert), prOk);
  EXPECT_NE(dynamic_cast<TOwnSubTotalRow*>(Own.GetRoot()->GetChild(0)), nullptr);
  TRowSortOrder ByNumber;
  ByNumber.Add(Number.get(), false);
  TOwnRowsStorage Other(Table.get());
  // Changing the keys builds a new root, again through the override, and that root carries the
  // first tree key.
  Other.SetTreeKeys(&ByNumber);
  EXPECT_NE(dynamic_cast<TOwnSubTotalRow*>(Other.GetRoot()), nullptr);
  EXPECT_EQ(Other.GetRoot()->TreeKey(), Other.GetTreeKey(0));
}

// Many children in one sub-total row: puts in shuffled order keep key order, positions and
// removals right across the children's blocks.
TEST_F(RowStorageTest, ManyChildrenStayOrderedAndIndexed) {
  auto Single = TDataTable::CreateTable("SingleRows", nullptr, {Number.get()}, {Amount.get()});
  TTestStorage Store(Single.get());
  const int N = 5000;
  std::vector<int> Order(N);
  // 7919 shares no factor with 5000, so i * 7919 mod 5000 visits every key from 0 to 4999 exactly
  // once, in scattered order.
  for (int i = 0; i < N; ++i) Order[static_cast<size_t>(i)] = (i * 7919) % N;
  for (int Key : Order) {
    auto Row = std::make_unique<TDataRow>(Single.get());
    Row->SetFieldValue(Number.get(), IntegerValue(Key));
    ASSERT_EQ(Store.PutRow(Row.release(), paInsert), prOk);
  }
  TSubTotalRow* R = Store.GetRoot();
  ASSERT_EQ(R->GetChildCount(), N);
  for (int i = 0; i < N; ++i) ASSERT_EQ(R->GetChild(i)->GetFieldAsInteger(Number.get()), i);
  // Deletes every third child counting down from the last, that is the keys k where (4999 - k) is
  // divisible by 3: 4999, 4996, ..., 1.
  for (int i = N - 1; i >= 0; i -= 3) static_cast<TDataRow*>(R->GetChild(i))->Delete(true);
  int Expected = 0;
  for (int i = 0; i < R->GetChildCount(); ++i) {
    // Deleted keys lie three apart, so at most one key has to be skipped. For example, 0 is kept
    // because 4999 mod 3 = 1, and 1 is skipped because 4998 mod 3 = 0.
    if ((N - 1 - Expected) % 3 == 0) ++Expected;
    ASSERT_EQ(R->GetChild(i)->GetFieldAsInteger(Number.get()), Expected);
    int Index;
    // FindChild must report the same position that GetChild walks through.
    ASSERT_TRUE(R->FindChild(IntegerValue(Expected), Index));
    ASSERT_EQ(Index, i);
    ++Expected;
  }
}

// Children that shrink back into one block, and grow out of it again, keep their positions.
TEST_F(RowStorageTest, ChildrenBackInOneBlockStayIndexed) {
  auto Single = TDataTable::CreateTable("SingleRows", nullptr, {Number.get()}, {Amount.get()});
  TTestStorage Store(Single.get());
  auto Put = [&](int Key) {
    auto Row = std::make_unique<TDataRow>(Single.get());
    Row->SetFieldValue(Number.get(), IntegerValue(Key));
    ASSERT_EQ(Store.PutRow(Row.release(), paInsert), prOk);
  };
  auto ExpectKeys = [&](const std::vector<int>& Keys) {
    TSubTotalRow* R = Store.GetRoot();
    ASSERT_EQ(R->GetChildCount(), static_cast<int>(Keys.size()));
    for (int i = 0; i < R->GetChildCount(); ++i) {
      ASSERT_EQ(R->GetChild(i)->GetFieldAsInteger(Number.get()), Keys[static_cast<size_t>(i)]);
      int Index = -1;
      ASSERT_TRUE(R->FindChild(IntegerValue(Keys[static_cast<size_t>(i)]), Index));
      ASSERT_EQ(Index, i);
    }
  };
  std::vector<int> Keys;
  // The 600 even keys from 0 to 1198 are put first.
  for (int Key = 0; Key < 1200; Key += 2) {
    Put(Key);
    Keys.push_back(Key);
  }
  ExpectKeys(Keys);
  // The upper keys go, from the last: the blocks that held them go with them.
  TSubTotalRow* R = Store.GetRoot();
  // Deleting always the last child shrinks the root to its 100 lowest keys.
  while (R->GetChildCount() > 100)
    static_cast<TDataRow*>(R->GetChild(R->GetChildCount() - 1))->Delete(true);
  Keys.resize(100);
  ExpectKeys(Keys);
  // The 600 odd keys are then put between the remaining even ones, giving 700 children that must
  // all stay in sorted order.
  for (int Key = 1; Key < 1200; Key += 2) Put(Key);
  for (int Key = 1; Key < 1200; Key += 2) Keys.push_back(Key);
  std::sort(Keys.begin(), Keys.end());
  ExpectKeys(Keys);
}

// Selection by a text: Name is a case-insensitive string of 10 characters, Note a case-sensitive
// one of 20, Number an integer.
class RowsByTextTest : public RowsFixture {
 protected:
  // Name values differ in case only at the front. "abcdefghij" fills all 10 characters of Name,
  // and the Notes share the prefixes "X" and "x".
  RowsByTextTest() {
    for (const RowValues& V : std::vector<RowValues>{{"apple", 1, 1, "Xenon"},
                                                     {"Apricot", 2, 2, "xylo"},
                                                     {"APRIL", 1234, 3, "Xenon-2"},
                                                     {"banana", 1, 4, "Yak"},
                                                     {"abcdefghij", 7, 5, "X"}})
      Put(V);
  }
  // The keys selected, sorted (the walk's order is not what is tested here).
  std::vector<std::string> ByText(TDataField* Field, const std::string& Text,
                                  TCondition* Condition = nullptr) {
    TStringList List;
    // Mode 0 only collects the matching rows into the list and changes nothing.
    Storage->GetRowsByText(&List, Condition, 0, Field, Text);
    std::vector<std::string> Result = KeysOf(List);
    std::sort(Result.begin(), Result.end());
    return Result;
  }
};

TEST_F(RowsByTextTest, SelectsByExactTextOrPrefixUnderTheFieldsCaseRule) {
  struct Case {
    const char* Label;
    TDataField* Field;
    std::string Text;
    std::vector<std::string> Keys;  // sorted
  };
  const std::vector<Case> Cases = {
      // Case-insensitive: "ap" and "APR" take every case of themselves.
      {"name prefix, lower", Name.get(), "ap", {"APRIL/1234", "Apricot/2", "apple/1"}},
      {"name prefix, upper", Name.get(), "APR", {"APRIL/1234", "Apricot/2"}},
      {"name prefix, none", Name.get(), "c", {}},
      {"name of full length", Name.get(), "ABCDEFGHIJ", {"abcdefghij/7"}},
      // Case-sensitive: "X" and "x" are different prefixes.
      {"note prefix, upper", Note.get(), "X", {"APRIL/1234", "abcdefghij/7", "apple/1"}},
      {"note prefix, lower", Note.get(), "x", {"Apricot/2"}},
      {"note prefix, longer", Note.get(), "Xenon", {"APRIL/1234", "apple/1"}},
      // A text as long as the field's buffer is one exact value.
      {"integer exact", Number.get(), "1234", {"APRIL/1234"}},
      {"integer exact, none", Number.get(), "1235", {}},
      {"text longer than the field", Note.get(), std::string(21, 'X'), {}},
  };
  for (const Case& C : Cases) EXPECT_EQ(ByText(C.Field, C.Text), C.Keys) << C.Label;
}

TEST_F(RowsByTextTest, TheConditionHoldsBesideTheTextAndAnEmptyTextTakesEveryRow) {
  TCriteria NumberOne;
  NumberOne.GetCriteriaFieldFor(Number.get())->SetAsText("1");
  // Only apple matches both the prefix "ap" and Number 1.
  EXPECT_EQ(ByText(Name.get(), "ap", &NumberOne), (std::vector<std::string>{"apple/1"}));
  // The condition's own restriction of the text's field holds too.
  TCriteria ThreeNames;
  // The condition names the values in mixed case, and because Name ignores case it matches APRIL
  // and Apricot but not apple. Combined with the prefix, banana drops out as well.
  ThreeNames.GetCriteriaFieldFor(Name.get())->SetAsText("APRIL, apricot, banana");
  EXPECT_EQ(ByText(Name.get(), "ap", &ThreeNames),
            (std::vector<std::string>{"APRIL/1234", "Apricot/2"}));
  const std::vector<std::string> Every = {"APRIL/1234", "Apricot/2", "abcdefghij/7", "apple/1",
                                          "banana/1"};
  EXPECT_EQ(ByText(Name.get(), ""), Every);
  // With an empty text, every row is returned even when a condition is given, on any field.
  EXPECT_EQ(ByText(Name.get(), "", &NumberOne), Every);
  EXPECT_EQ(ByText(Number.get(), "", &NumberOne), Every);
}

TEST_F(RowsByTextTest, ModesCopyAndDeleteTheSelectedRows) {
  TStringList Copies;
  // Mode 1 returns copies the storage does not own, so the test has to free them itself.
  Storage->GetRowsByText(&Copies, nullptr, 1, Note.get(), "Xenon");
  ASSERT_EQ(Copies.Count(), 2);
  for (int i = 0; i < Copies.Count(); ++i) {
    EXPECT_FALSE(Storage->OwnsRow(static_cast<TDataRow*>(Copies.GetObject(i))));
    delete Copies.GetObject(i);
  }
  // Mode 3 deletes apple, Apricot and APRIL, the three names that start with "ap" in any case.
  Storage->GetRowsByText(nullptr, nullptr, 3, Name.get(), "ap");
  EXPECT_EQ(ByText(Name.get(), ""), (std::vector<std::string>{"abcdefghij/7", "banana/1"}));
}

TEST_F(RowsByTextTest, APrefixOnAFieldThatIsNotAStringFieldIsRefused) {
  // Captures the error log, and the text is reported there once, with the prefix "1 GetRowsByText:
  // ".
  ErrorLog Log;
  const std::string Expected =
      "GetRowsByText: Prefix selection needs a string field, 'RowsNumber' is of type " +
      IntegerType->GetTypeName() + "!";
  TStringList List;
  EXPECT_EQ(
      MessageOf<Exception>([&] { Storage->GetRowsByText(&List, nullptr, 3, Number.get(), "12"); }),
      Expected);
  EXPECT_EQ(Log.Lines, std::vector<std::string>{"1 GetRowsByText: " + Expected});
  // Nothing was selected, and nothing deleted.
  EXPECT_EQ(List.Count(), 0);
  // All five rows are still stored after the refusal.
  EXPECT_EQ(ByText(Name.get(), "").size(), 5u);
  EXPECT_EQ(MessageOf<Exception>([&] {
              // A double field is refused in the same way. Only the start of the message is
              // compared.
              ByText(Amount.get(), "1.5");
            }).rfind("GetRowsByText: Prefix selection needs a string field, 'RowsAmount'", 0),
            0u);
}

// ---- Threads

// Storages on distinct threads stamp their changes from one source: no stamp is given twice,
// and each thread's stamps only grow.
TEST_F(RowStorageTest, ChangeStampsStayStrictlyIncreasingAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr size_t kStamps = 200000;
  // Each thread stamps its own storage, so the stamps can only collide through a source they
  // share.
  std::array<std::unique_ptr<TTestStorage>, kThreads> Stores;
  for (auto& S : Stores) S = std::make_unique<TTestStorage>(Table.get());
  std::array<std::vector<TChangeStamp>, kThreads> Stamps;
  testsupport::RunTogether(kThreads, [&](int t) {
    std::vector<TChangeStamp>& Own = Stamps[static_cast<size_t>(t)];
    Own.reserve(kStamps);
    for (size_t n = 0; n < kStamps; ++n) {
      Stores[static_cast<size_t>(t)]->StampChange();
      Own.push_back(Stores[static_cast<size_t>(t)]->ChangeTime());
    }
  });
  std::vector<TChangeStamp> All;
  for (const std::vector<TChangeStamp>& Own : Stamps) {
    // greater_equal matches the first pair whose earlier stamp is not below the later one, so
    // finding no such pair means the stamps strictly increase.
    EXPECT_TRUE(std::adjacent_find(Own.begin(), Own.end(), std::greater_equal<>()) == Own.end());
    All.insert(All.end(), Own.begin(), Own.end());
  }
  std::sort(All.begin(), All.end());
  // Once all stamps are sorted, any equal neighbours would be a stamp handed out twice.
  EXPECT_TRUE(std::adjacent_find(All.begin(), All.end()) == All.end());
}

// Threads may read one storage's tree at once through its const members: every child of a
// root of many blocks is found at its position, whichever block another thread read last.
TEST_F(RowStorageTest, ThreadsReadTheChildrenOfOneLargeRootAtOnce) {
  auto Single = TDataTable::CreateTable("SingleRows", nullptr, {Number.get()}, {Amount.get()});
  TTestStorage Store(Single.get());
  constexpr int N = 20000;
  for (int Key = 0; Key < N; ++Key) {
    auto Row = std::make_unique<TDataRow>(Single.get());
    Row->SetFieldValue(Number.get(), IntegerValue(Key));
    ASSERT_EQ(Store.PutRow(Row.release(), paInsert), prOk);
  }
  // Only const access is used on the shared root while the threads run.
  const TSubTotalRow& Root = *Store.GetRoot();
  constexpr int kThreads = 4;
  // Each thread counts its misses in its own slot, so the counter itself is not shared.
  std::array<int, kThreads> Wrong{};
  testsupport::RunTogether(kThreads, [&](int t) {
    // Each thread strides through the positions at its own pace, so that the block one thread
    // read last is seldom where another's next position lies.
    const int Stride = 1 + 700 * (t + 1);
    int At = t;
    for (int n = 0; n < 200000; ++n) {
      At = (At + Stride) % N;
      // ReadIndexValue(0) reads the Number key, and key k was put at position k.
      if (ValueAsInteger(Root.GetChild(At)->ReadIndexValue(0)) != At) ++Wrong[t];
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(Wrong[static_cast<size_t>(t)], 0) << t;
}

}  // namespace
}  // namespace translator::testing
