/*
 * Tests how TDataTable lays out keys, fields and ignored fields as one list and one record. It
 * also tests the structure changes that move fields between those areas and the cases where they
 * are refused. Other parts cover the hashed field index, naming and registration through table
 * types, copies, bridges, running numbers and default rows. The last parts check what stays valid
 * when objects that point at each other are freed in any order. FieldList holds keys, then fields,
 * then ignored fields; KeyCount and GetFieldCount mark the two borders, and only the first two
 * areas take space in a record. Locking a table, or making a row of it, fixes the structure, and
 * every later change is refused with a level-1 error and no change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <numeric>

#include "support/MessageOf.h"
#include "support/ThreadsTogether.h"
#include "translator/calc/DataElementsStartUp.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataTable.h"
#include "translator/tables/LayerAccess.h"
#include "translator/tables/TablesTestSupport.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"

namespace {

using platform::rtl::EAssertionFailed;
using platform::rtl::Exception;
using testsupport::DataErrorCall;
using testsupport::DataErrorRecorder;
using testsupport::MessageOf;
using testsupport::StartsWith;
using testsupport::Str;
using namespace translator;

// ---- Layout ----------------------------------------------------------------------------

TEST(TDataTable, LayoutOfKeysAndFields) {
  // Offsets follow list order with no padding. The integer key takes 4 bytes and the 10-character
  // string takes 11 (length plus one), so the double starts at 15 and the record ends at 15 + 8 =
  // 23.
  TKeyField K1("LK1", IntegerType), K2("LK2", Str(10));
  TDataField A("LA", DoubleType);
  auto Table = TDataTable::CreateTable("", nullptr, {&K1, &K2}, {&A});
  EXPECT_EQ(Table->KeyCount(), 2);
  EXPECT_EQ(Table->GetFieldCount(), 3);
  EXPECT_EQ(Table->GetFieldOffset(0), 0);
  EXPECT_EQ(Table->GetFieldOffset(1), 4);
  EXPECT_EQ(Table->GetFieldOffset(2), 15);
  EXPECT_EQ(Table->GetRecordSize(), 23);
}

TEST(TDataTable, RecordSizeForEveryStandardType) {
  struct Case {
    const char* Name;
    const TDataType* Type;
    int Size;
  };
  // Strings of up to 255 characters take one byte more than their length, and one of 256 takes two
  // more, giving 258. Every other type has a fixed size, and a field with no type takes none.
  const Case Cases[] = {
      {"string 1", Str(1), 2},       {"string 255", Str(255), 256}, {"string 256", Str(256), 258},
      {"memo", MemoType, 255},       {"boolean", BooleanType, 1},   {"date-time", DateTimeType, 8},
      {"date", DateType, 8},         {"time", TimeType, 8},         {"pointer", PointerType, 8},
      {"object", ObjectType, 8},     {"integer", IntegerType, 4},   {"double", DoubleType, 8},
      {"currency", CurrencyType, 8}, {"percent", PercentType, 8},   {"no type", nullptr, 0},
  };
  std::vector<std::unique_ptr<TDataField>> Fields;
  std::vector<TDataField*> List;
  for (const Case& c : Cases) {
    Fields.push_back(std::make_unique<TDataField>("", c.Type));
    List.push_back(Fields.back().get());
    auto Alone = TDataTable::CreateTable("", nullptr, {}, {Fields.back().get()});
    EXPECT_EQ(Alone->GetRecordSize(), c.Size) << c.Name;
  }
  // With every field in one table, each offset must be the running sum of the single sizes. So
  // mixed sizes get no alignment gaps.
  auto Table = TDataTable::CreateTable("", nullptr, {}, List);
  int Offset = 0;
  for (size_t i = 0; i < std::size(Cases); ++i) {
    EXPECT_EQ(Table->GetFieldOffset(static_cast<int>(i)), Offset) << Cases[i].Name;
    Offset += Cases[i].Size;
  }
  EXPECT_EQ(Table->GetRecordSize(), Offset);
}

// An ignored field is listed after the empty field area, so GetField(0) reaches it even though the
// table has no fields.
TEST(TDataTable, EmptyTableHasNoRecordAndIgnoredFieldsTakeNoPlace) {
  TDataField I("EmptyIgnored", DoubleType);
  auto Table = TDataTable::CreateNamed("", nullptr);
  EXPECT_EQ(Table->GetRecordSize(), 0);
  Table->AddIgnore(&I);
  EXPECT_EQ(Table->GetRecordSize(), 0);
  EXPECT_EQ(Table->GetIgnoreFieldCount(), 1);
  EXPECT_EQ(Table->GetField(0), &I);
}

TEST(TDataTable, AFieldListedTwiceIsRefused) {
  TKeyField K("Twice", IntegerType);
  K.SetDescriptions({"Twice described"});
  // The message carries the field's name, its description and the index of its first listing.
  EXPECT_EQ(MessageOf<Exception>([&] { TDataTable::CreateTable("", nullptr, {&K}, {&K}); }),
            "Double field: Twice Twice described (index: 0)");
  EXPECT_EQ(K.TableSet().IsEmpty(), true);  // the refused table left the field's set
}

// ---- Structure changes -----------------------------------------------------------------

// A table K1, K2 | F1, F2 | I1, I2 and the names of its list for the checks.
class TableAreas : public ::testing::Test {
 protected:
  TKeyField K1{"K1", IntegerType}, K2{"K2", IntegerType};
  TDataField F1{"F1", IntegerType}, F2{"F2", IntegerType};
  TDataField I1{"I1", IntegerType}, I2{"I2", IntegerType};
  TDataField N{"N", IntegerType};  // in no table
  // Each SetUp call builds a new table before the assignment frees the old one, so the fixture's
  // fields briefly belong to two tables.
  std::unique_ptr<TDataTable> Table;

  void SetUp() override {
    Table = TDataTable::CreateTable("", nullptr, {&K1, &K2}, {&F1, &F2});
    Table->AddIgnore(&I1);
    Table->AddIgnore(&I2);
  }

  // Maps a case's name to a fixture field. An unknown name gives null, which the table methods
  // refuse by assertion.
  TDataField* ByName(const std::string& Name) {
    for (TDataField* F :
         {static_cast<TDataField*>(&K1), static_cast<TDataField*>(&K2), &F1, &F2, &I1, &I2, &N})
      if (F->FieldName() == Name) return F;
    return nullptr;
  }

  // "K1 K2 | F1 F2 | I1 I2"
  std::string Layout() const {
    // A bar goes in at each border that comes after at least one entry. If both borders fall at
    // the same index, two bars appear; a border at index 0 gives none.
    std::string Text;
    for (int i = 0; i < static_cast<int>(Table->FieldList().size()); ++i) {
      if (i == Table->KeyCount() && i > 0) Text += "| ";
      if (i == Table->GetFieldCount() && i > 0) Text += "| ";
      Text += Table->GetField(i)->FieldName() + " ";
    }
    if (!Text.empty()) Text.pop_back();
    return Text;
  }

  // Every key and field answers its position; ignored ones and others -1.
  void ExpectIndexMatchesList() {
    for (int i = 0; i < static_cast<int>(Table->FieldList().size()); ++i) {
      TDataField* F = Table->GetField(i);
      // IndexOfField covers only keys and fields, so ignored entries expect -1 even though
      // GetField still reaches them. Every listed field must also have this table in its TableSet.
      EXPECT_EQ(Table->IndexOfField(F), i < Table->GetFieldCount() ? i : -1) << F->FieldName();
      EXPECT_TRUE(F->TableSet().Contains(Table.get())) << F->FieldName();
    }
  }
};

TEST_F(TableAreas, MoveFieldAcrossTheAreas) {
  struct Case {
    const char* Field;
    int Index;
    const char* Layout;  // the list afterwards
    const char* Error;   // or the error, with the list unchanged
  };
  // A listed key or field may land anywhere from the first field slot to the last one (index 3
  // here), so keys only ever leave the key area and nothing listed moves into the ignored area. An
  // ignored field may go one slot further, to 4, because it joins the field area. A field not yet
  // in the table may go anywhere from 2 to the list's end at 6, and joins fields or ignored fields
  // by position. Any refusal leaves the list as it was.
  const Case Cases[] = {
      // the last key to the first field place: it becomes the first field
      {"K2", 1, "K1 | K2 F1 F2 | I1 I2", ""},
      {"K2", 3, "K1 | F1 F2 K2 | I1 I2", ""},
      {"K1", 0, "", "TDynaTable.MoveField: Cannot move field into key area"},
      {"K2", 4, "", "List index out of bounds (4)"},
      {"K2", 9, "", "List index out of bounds (9)"},
      {"F1", 0, "", "TDynaTable.MoveKey: Cannot move key into field area"},
      {"F1", 3, "K1 K2 | F2 F1 | I1 I2", ""},
      {"F2", 2, "K1 K2 | F2 F1 | I1 I2", ""},
      {"F1", 4, "", "List index out of bounds (4)"},
      {"I1", 2, "K1 K2 | I1 F1 F2 | I2", ""},
      {"I2", 4, "K1 K2 | F1 F2 I2 | I1", ""},
      {"I2", 5, "", "List index out of bounds (5)"},
      {"I1", 1, "", "TDynaTable.MoveKey: Cannot move key into field area"},
      {"N", 2, "K1 K2 | N F1 F2 | I1 I2", ""},
      {"N", 4, "K1 K2 | F1 F2 N | I1 I2", ""},
      {"N", 5, "K1 K2 | F1 F2 | I1 N I2", ""},
      {"N", 6, "K1 K2 | F1 F2 | I1 I2 N", ""},
      {"N", 7, "", "List index out of bounds (7)"},
      {"N", 1, "", "TDynaTable.MoveField: Cannot add field into key area"},
  };
  for (const Case& c : Cases) {
    // Each case starts from the full fixture layout.
    SetUp();
    const std::string Before = Layout();
    const std::string Message =
        MessageOf<Exception>([&] { Table->MoveField(ByName(c.Field), c.Index); });
    EXPECT_EQ(Message, c.Error) << c.Field << " to " << c.Index;
    EXPECT_EQ(Layout(), *c.Error ? Before : c.Layout) << c.Field << " to " << c.Index;
    ExpectIndexMatchesList();
  }
}

TEST_F(TableAreas, AddKeyFieldAndIgnore) {
  DataErrorRecorder Recorder;
  struct Case {
    std::function<void(TDataTable&)> Action;
    const char* Layout;
    const char* Error;
  };
  // Adding an ignored field as a key or field takes it out of the ignored area. Adding a field
  // that is listed in any area is refused, with the message naming the method. Removing a field
  // that is not in the table changes nothing.
  const Case Cases[] = {
      {[&](TDataTable& T) { T.AddKey(&I1); }, "K1 K2 I1 | F1 F2 | I2", ""},
      {[&](TDataTable& T) { T.AddField(&I2); }, "K1 K2 | F1 F2 I2 | I1", ""},
      {[&](TDataTable& T) { T.AddKey(&N); }, "K1 K2 N | F1 F2 | I1 I2", ""},
      {[&](TDataTable& T) { T.AddField(&N); }, "K1 K2 | F1 F2 N | I1 I2", ""},
      {[&](TDataTable& T) { T.AddIgnore(&N); }, "K1 K2 | F1 F2 | I1 I2 N", ""},
      {[&](TDataTable& T) { T.AddKey(&K1); }, "",
       "TDynaTable.AddKey: Field K1 already exists in table!"},
      {[&](TDataTable& T) { T.AddKey(&F1); }, "",
       "TDynaTable.AddKey: Field F1 already exists in table!"},
      {[&](TDataTable& T) { T.AddField(&F2); }, "",
       "TDynaTable.AddField: Field F2 already exists in table!"},
      {[&](TDataTable& T) { T.AddIgnore(&K1); }, "",
       "TDynaTable.AddIgnore: Field K1 already exists in table!"},
      {[&](TDataTable& T) { T.AddIgnore(&I1); }, "",
       "TDynaTable.AddIgnore: Field I1 already exists in table!"},
      {[&](TDataTable& T) { T.RemoveDataField(&K1); }, "K2 | F1 F2 | I1 I2", ""},
      {[&](TDataTable& T) { T.RemoveDataField(&F2); }, "K1 K2 | F1 | I1 I2", ""},
      {[&](TDataTable& T) { T.RemoveDataField(&I1); }, "K1 K2 | F1 F2 | I2", ""},
      {[&](TDataTable& T) { T.RemoveDataField(&N); }, "K1 K2 | F1 F2 | I1 I2", ""},
  };
  for (const Case& c : Cases) {
    SetUp();
    Recorder.Calls.clear();
    const std::string Before = Layout();
    EXPECT_EQ(MessageOf<Exception>([&] { c.Action(*Table); }), c.Error);
    EXPECT_EQ(Layout(), *c.Error ? Before : c.Layout) << c.Error;
    // Each refusal reaches the hook once as a level-1 error with category "AddField" and the same
    // text as the exception, even when the message names AddKey or AddIgnore.
    if (*c.Error) {
      const std::vector<DataErrorCall> Expected = {{1, "AddField", c.Error}};
      EXPECT_EQ(Recorder.Calls, Expected);
    }
    ExpectIndexMatchesList();
  }
  SetUp();
  Table->RemoveDataField(&F1);
  // Removing a field also takes the table out of that field's TableSet.
  EXPECT_FALSE(F1.TableSet().Contains(Table.get()));
}

TEST_F(TableAreas, NoFieldIsRefusedWithoutChange) {
  const std::string Before = Layout();
  // Every nil argument, and every index outside 0..5 (the six listed entries), asserts before
  // anything changes.
  for (auto Action : {std::function<void()>([&] { Table->AddKey(nullptr); }),
                      std::function<void()>([&] { Table->AddField(nullptr); }),
                      std::function<void()>([&] { Table->AddIgnore(nullptr); }),
                      std::function<void()>([&] { Table->MoveField(nullptr, 2); }),
                      std::function<void()>([&] { Table->RemoveDataField(nullptr); }),
                      std::function<void()>([&] { Table->IndexOfField(nullptr); }),
                      std::function<void()>([&] { Table->GetField(6); }),
                      std::function<void()>([&] { Table->GetField(-1); })})
    EXPECT_THROW(Action(), EAssertionFailed);
  EXPECT_EQ(Layout(), Before);
  EXPECT_TRUE(StartsWith(MessageOf<EAssertionFailed>([&] { Table->GetField(6); }),
                         "TDataTable.GetField: (idx >= 0) and (idx < FieldCount + "
                         "IgnoreFieldCount), idx: 6 ("));
  EXPECT_TRUE(StartsWith(MessageOf<EAssertionFailed>([&] { Table->MoveField(nullptr, 2); }),
                         "TDynaTable.MoveField: ADataField <> nil ("));
}

// IndexOfFieldOrLookup also finds a field through its lookup key: once F2's lookup key is N,
// asking for N gives F2's index 3. The table has no own key field until it becomes some key's
// auxiliary table.
TEST_F(TableAreas, QueriesOverTheAreas) {
  EXPECT_TRUE(Table->TableHasKey(&K2));
  EXPECT_FALSE(Table->TableHasKey(&F1));
  EXPECT_TRUE(Table->TableHasField(&F1));
  EXPECT_FALSE(Table->TableHasField(&I1));
  EXPECT_EQ(Table->IndexOfField(&I2), -1);
  EXPECT_EQ(Table->GetField(5), &I2);
  EXPECT_EQ(Table->FindTableField(&F2), &F2);
  EXPECT_EQ(Table->FindTableField(&I1), nullptr);
  EXPECT_EQ(Table->GetIgnoreFieldCount(), 2);
  EXPECT_EQ(Table->IndexOfFieldOrLookup(&N), -1);
  F2.SetLookupKey(&N);
  EXPECT_EQ(Table->IndexOfFieldOrLookup(&N), 3);
  EXPECT_EQ(Table->GetOwnKeyField(), nullptr);
}

// After Lock, each structure change raises the same level-1 "DynaTable" error, once per attempt.
// None of the refused adds leaves N attached to the table.
TEST_F(TableAreas, ALockedTableRefusesEveryStructureChange) {
  Table->Lock();
  DataErrorRecorder Recorder;
  const std::string Locked =
      "TDynaTable.CheckLocked: DynaTable's structure is locked! It cannot be changed!";
  for (auto Action : {std::function<void()>([&] { Table->AddField(&N); }),
                      std::function<void()>([&] { Table->AddKey(&N); }),
                      std::function<void()>([&] { Table->AddIgnore(&N); }),
                      std::function<void()>([&] { Table->MoveField(&F1, 3); }),
                      std::function<void()>([&] { Table->RemoveDataField(&F1); })})
    EXPECT_EQ(MessageOf<Exception>(Action), Locked);
  EXPECT_EQ(Layout(), "K1 K2 | F1 F2 | I1 I2");
  ASSERT_EQ(Recorder.Calls.size(), 5u);
  EXPECT_EQ(Recorder.Calls[0], (DataErrorCall{1, "DynaTable", Locked}));
  EXPECT_FALSE(N.TableSet().Contains(Table.get()));
}

// ---- The field index -------------------------------------------------------------------

TEST(TDataTable, IndexOfFieldOnAWideTable) {
  std::vector<std::unique_ptr<TDataField>> Owned;
  std::vector<TDataField*> Keys, Fields;
  // The first ten are keys and the other 290 are fields, all integers. Positions run 0 to 299 with
  // offsets 4 apart, so the last offset is 1196 and the record is 1200.
  for (int i = 0; i < 300; ++i) {
    Owned.push_back(std::make_unique<TDataField>("", IntegerType));
    (i < 10 ? Keys : Fields).push_back(Owned.back().get());
  }
  auto Table = TDataTable::CreateTable("", nullptr, Keys, Fields);
  TDataField Ignored("", IntegerType), Outside("", IntegerType);
  Table->AddIgnore(&Ignored);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(Table->IndexOfField(Owned[i].get()), i);
  EXPECT_EQ(Table->IndexOfField(&Ignored), -1);
  EXPECT_EQ(Table->IndexOfField(&Outside), -1);
  EXPECT_EQ(Table->GetFieldOffset(299), 299 * 4);
  EXPECT_EQ(Table->GetRecordSize(), 1200);
}

// Twelve fields in an index of 32 slots share a slot with near certainty (the chance that all
// twelve miss each other is about one in ten), so fifty tables meet many shared slots: every
// field is found at its own position, and fields beside them are not.
TEST(TDataTable, FieldsThatShareAnIndexSlotAreAllFound) {
  // Each round makes new fields and a new table. Twelve outside fields per round check that misses
  // answer -1 even where their slot is taken. ASSERT ends the test at the first failure instead of
  // repeating it.
  for (int t = 0; t < 50; ++t) {
    std::vector<std::unique_ptr<TDataField>> Made;
    std::vector<TDataField*> Fields;
    for (int i = 0; i < 12; ++i) {
      Made.push_back(std::make_unique<TDataField>("", IntegerType));
      Fields.push_back(Made.back().get());
    }
    auto Table = TDataTable::CreateTable("", nullptr, {}, Fields);
    for (int i = 0; i < 12; ++i) ASSERT_EQ(Table->IndexOfField(Fields[static_cast<size_t>(i)]), i);
    for (int i = 0; i < 12; ++i) {
      TDataField Outside("", IntegerType);
      ASSERT_EQ(Table->IndexOfField(&Outside), -1);
    }
  }
}

// Repeating each setter with the value already held must not register the table twice, add it to
// its type twice, or list the child twice. The refused AddKey shows that a key already present is
// still detected.
TEST(TDataTable, AssigningTheSameObjectAgainChangesNothing) {
  TDataTableType Type(nullptr);
  TDataBridge Bridge(nullptr);
  TKeyField Parent("SameParent", IntegerType), Child("SameChild", IntegerType);
  auto Table = TDataTable::CreateTable("SameTable", &Type, {&Parent}, {}, &Bridge);
  for (int i = 0; i < 2; ++i) {
    Table->SetTableType(&Type);
    Table->SetTableName("SameTable");
    Table->SetDataBridge(&Bridge);
    Child.SetParent(&Parent);
  }
  EXPECT_EQ(Type.GetTableCount(), 1);
  EXPECT_EQ(Parent.GetDependentChildCount(), 1);
  EXPECT_GE(TableRegistry->IndexOfObject(Table.get()), 0);
  EXPECT_THROW(Table->AddKey(&Parent), Exception);
  EXPECT_EQ(Table->KeyCount(), 1);
  EXPECT_EQ(Table->FieldList().size(), 1u);
}

// ---- Names, types and registries -------------------------------------------------------

TEST(TDataTable, OnlyTypedTablesAreRegistered) {
  // Giving a table a type does not register it on its own; the next rename does. A second typed
  // table with a taken name stays out with a level-2 warning. Freeing the registered table removes
  // the name, while the twin stays in its type unregistered.
  DataErrorRecorder Recorder;
  TDataTableType Type(nullptr);
  auto Untyped = TDataTable::CreateNamed("RegUntyped", nullptr);
  EXPECT_EQ(TableRegistry->IndexOfObject(Untyped.get()), -1);
  Untyped->SetTableType(&Type);
  EXPECT_EQ(TableRegistry->IndexOfObject(Untyped.get()), -1);
  Untyped->SetTableName("RegTyped");
  EXPECT_GE(TableRegistry->IndexOfObject(Untyped.get()), 0);
  auto Twin = TDataTable::CreateNamed("RegTyped", &Type);
  EXPECT_EQ(TableRegistry->IndexOfObject(Twin.get()), -1);
  const std::vector<DataErrorCall> Expected = {{2, "Duplicates", "Duplicate tables: RegTyped"}};
  EXPECT_EQ(Recorder.Calls, Expected);
  Untyped.reset();
  EXPECT_EQ(TableRegistry->IndexOf("RegTyped"), -1);
  EXPECT_EQ(Type.GetTableCount(), 1);
}

// Table descriptions that still showed the name follow the rename. A component description given
// its own text keeps it.
TEST(TDataTable, RenameMovesDescriptionsThatShowedTheName) {
  auto Table = TDataTable::CreateNamed("Before", nullptr);
  EXPECT_EQ(Table->Descriptions().GetCurrentText(), "Before");
  Table->ComponentDescription().SetDefaultText("Own");
  Table->SetTableName("After");
  EXPECT_EQ(Table->Descriptions().GetCurrentText(), "After");
  EXPECT_EQ(Table->ComponentDescription().GetCurrentText(), "Own");
}

// A sorted type keeps its tables ordered by name, reorders them on rename, and keeps both tables
// when two share a name. Once sorting is off, a rename leaves the order alone, so "Z" stays first.
TEST(TDataTableType, SortedTypeFollowsRenamesAndKeepsTablesOfTheSameName) {
  TDataTableType Type(nullptr);
  Type.SetSortTables(true);
  auto B = TDataTable::CreateNamed("B", &Type);
  auto C = TDataTable::CreateNamed("C", &Type);
  auto A = TDataTable::CreateNamed("A", &Type);
  auto Names = [&] {
    std::string Text;
    for (int i = 0; i < Type.GetTableCount(); ++i) Text += Type.GetTable(i)->TableName();
    return Text;
  };
  EXPECT_EQ(Names(), "ABC");
  A->SetTableName("D");
  EXPECT_EQ(Names(), "BCD");
  A->SetTableName("C");  // two tables named C: both stay in the type
  EXPECT_EQ(Names(), "BCC");
  A.reset();
  EXPECT_EQ(Names(), "BC");
  Type.SetSortTables(false);
  B->SetTableName("Z");
  EXPECT_EQ(Names(), "ZC");
}

// Freeing a type that still holds tables gives one level-2 warning with the count and the first
// table in the type's order. It then clears each table's type, so a later rename has no type to
// reach.
TEST(TDataTableType, FreedWithTablesInItWarnsAndLetsThemGo) {
  DataErrorRecorder Recorder;
  auto Type = std::make_unique<TDataTableType>(nullptr);
  auto First = TDataTable::CreateNamed("TypedFirst", Type.get());
  auto Second = TDataTable::CreateNamed("TypedSecond", Type.get());
  Type.reset();
  const std::vector<DataErrorCall> Expected = {
      {2, "TDataTableType",
       "TDataTableType.Destroy: TableList still contains 2 table(s). The first one is TypedFirst"}};
  EXPECT_EQ(Recorder.Calls, Expected);
  EXPECT_EQ(First->TableType(), nullptr);
  EXPECT_EQ(Second->TableType(), nullptr);
  First->SetTableName("TypedRenamed");  // no type to tell
}

// A freed table takes itself out of its type, so the empty type is freed with no warning.
TEST(TDataTableType, EmptyTypeFreesQuietly) {
  DataErrorRecorder Recorder;
  auto Type = std::make_unique<TDataTableType>(nullptr);
  auto Table = TDataTable::CreateNamed("Quiet", Type.get());
  Table.reset();
  EXPECT_EQ(Type->GetTableCount(), 0);
  Type.reset();
  EXPECT_TRUE(Recorder.Calls.empty());
}

// ---- Copies, bridges, running numbers --------------------------------------------------

TEST(TDataTable, CreateCopyTakesTheStructureButNoNameAndNoLock) {
  // The copy keeps all three areas, with the ignored field still after the keys and fields, and
  // keeps the descriptions. It takes neither the name nor the lock, so it is open to structure
  // changes.
  TKeyField K("CpK", IntegerType);
  TDataField F("CpF", IntegerType), I("CpI", IntegerType);
  TDataTableType Type(nullptr);
  auto Source = TDataTable::CreateTable("CopySource", &Type, {&K}, {&F});
  Source->AddIgnore(&I);
  Source->Descriptions().SetTexts({"source"});
  Source->Lock();
  auto Copy = TDataTable::CreateCopy(Source.get(), nullptr);
  EXPECT_EQ(Copy->TableName(), "");
  EXPECT_FALSE(Copy->Locked());
  EXPECT_EQ(Copy->KeyCount(), 1);
  EXPECT_EQ(Copy->GetFieldCount(), 2);
  EXPECT_EQ(Copy->GetField(2), &I);
  EXPECT_EQ(Copy->Descriptions().GetCurrentText(), "source");
  EXPECT_TRUE(
      StartsWith(MessageOf<EAssertionFailed>([] { TDataTable::CreateCopy(nullptr, nullptr); }),
                 "TDynaTable.CreateCopy: Table <> nil ("));
}

// A bridge that deletes a fixed number of rows.
class TCountingBridge : public TDataBridge {
 public:
  using TDataBridge::TDataBridge;
  // Records what it was given and puts 42 into counter 3 of Progress, which DeleteData is expected
  // to return. It writes to Progress with no null check, so DeleteData must pass a progress
  // object.
  void DeleteData(TDataTable* Table, TCondition* Condition, TInterruptable* Progress) override {
    SeenTable = Table;
    SeenCondition = Condition;
    Progress->Counters[3] = 42;
  }
  TDataTable* SeenTable = nullptr;
  // Starts non-null, so the later null check proves the bridge received the null condition.
  TCondition* SeenCondition = reinterpret_cast<TCondition*>(1);
};

TEST(TDataTable, DeleteDataGoesThroughTheBridge) {
  TCountingBridge Bridge(nullptr);
  auto Table = TDataTable::CreateNamed("", nullptr, &Bridge);
  EXPECT_EQ(Table->DeleteData(nullptr), 42);
  EXPECT_EQ(Bridge.SeenTable, Table.get());
  EXPECT_EQ(Bridge.SeenCondition, nullptr);

  // A base bridge refuses writes with its own message. With no bridge at all, the table raises its
  // own error, category "DataBridge".
  TDataBridge Plain(nullptr);
  Table->SetDataBridge(&Plain);
  EXPECT_EQ(MessageOf<Exception>([&] { Table->DeleteData(nullptr); }),
            "TDataBridge.DeleteData: Write is not allowed to this type of DataBridge");

  Table->SetDataBridge(nullptr);
  DataErrorRecorder Recorder;
  EXPECT_EQ(MessageOf<Exception>([&] { Table->DeleteData(nullptr); }),
            "TDataTable.DeleteData: No DataBridge");
  EXPECT_EQ(Recorder.Calls.at(0).Category, "DataBridge");
}

TEST(TDefaultRunningNumberGenerator, ProposesOneBelowTheSmallest) {
  struct Case {
    std::vector<int32_t> Values;
    int32_t Expected;
  };
  // The proposal is one below the smallest value, with 0 counted as present. {3, -1, -4} gives -5,
  // while an empty list or {5, 9} gives -1. For the lowest 32-bit value the test expects
  // 2147483647.
  const Case Cases[] = {{{3, -1, -4}, -5}, {{}, -1}, {{5, 9}, -1}, {{-2147483647 - 1}, 2147483647}};
  TDefaultRunningNumberGenerator Generator;
  for (const Case& c : Cases) {
    TValueList Values;
    for (int32_t v : c.Values) Values.AddValue(IntegerValue(v));
    TValue Next;
    Generator.GetNextNumber(nullptr, &Values, Next);
    EXPECT_EQ(ValueAsInteger(Next), c.Expected) << c.Values.size();
  }
}

// A row access whose default rows are stand-ins that it counts as it makes and frees them; the
// rows themselves are opaque handles here.
class CountingRowMaker : public ::testing::Test {
 protected:
  static inline int Made = 0;
  static inline int Freed = 0;
  static inline std::vector<int> RecordSizes;
  // Holds the access in force before the test, so TearDown can restore it and other tests see the
  // usual row creation.
  TRowAccess Saved = RowAccess();

  void SetUp() override {
    Made = Freed = 0;
    RecordSizes.clear();
    TRowAccess Counting = Saved;
    // The lambdas capture nothing, so they reach the counters through static members. Each
    // creation also logs the table's record size at that moment.
    Counting.CreateDefaultRow = [](TDataTable& Table) {
      ++Made;
      RecordSizes.push_back(Table.GetRecordSize());
      return reinterpret_cast<TDataRow*>(new char[1]);
    };
    Counting.FreeDefaultRow = [](TDataRow* Row) {
      ++Freed;
      delete[] reinterpret_cast<char*>(Row);
    };
    SetRowAccess(Counting);
  }
  void TearDown() override { SetRowAccess(Saved); }
};

TEST_F(CountingRowMaker, EveryStructureChangeMakesANewDefaultRow) {
  TKeyField K("DrK", IntegerType);
  TDataField F("DrF", DoubleType);
  // Building the table makes a default row twice: once for the empty table (size 0) and again once
  // the key is in (size 4).
  auto Table = TDataTable::CreateTable("", nullptr, {&K}, {});
  EXPECT_NE(Table->DefaultRow(), nullptr);
  // Adding the double gives 4 + 8 = 12. Moving F to the index it already has still makes a fresh
  // default row of 12.
  Table->AddField(&F);
  Table->MoveField(&F, 1);
  EXPECT_EQ(RecordSizes.back(), 12);
  SetRowAccess(Saved);  // a row made before goes back to the access that made it
  Table.reset();
  // Equal counts show the table freed each default row it made, the last one only when the table
  // itself was freed.
  EXPECT_EQ(Made, Freed);
  EXPECT_EQ(RecordSizes, (std::vector<int>{0, 4, 12, 12}));
}

// A table class of an application, made through the same factories.
class TMyTable : public TDataTable {
 public:
  using TDataTable::TDataTable;
  // The test only compares this with null, to tell the override from the base method, which
  // answers null.
  TAbstractRowStorage* GetCacheStorage() override {
    return reinterpret_cast<TAbstractRowStorage*>(this);
  }
};

TEST(TDataTable, FactoriesMakeTheAskedClass) {
  TKeyField K("MyK", IntegerType);
  // The templated factories build the requested subclass, so its overrides apply to both the new
  // table and the copy.
  std::unique_ptr<TMyTable> Table = TDataTable::CreateTable<TMyTable>("", nullptr, {&K}, {});
  EXPECT_EQ(Table->ClassName(), "TMyTable");
  EXPECT_NE(Table->GetCacheStorage(), nullptr);
  std::unique_ptr<TMyTable> Copy = TDataTable::CreateCopy<TMyTable>(Table.get(), nullptr);
  EXPECT_EQ(Copy->IndexOfField(&K), 0);
  auto Plain = TDataTable::CreateNamed("", nullptr);
  EXPECT_EQ(Plain->GetCacheStorage(), nullptr);
}

// ---- Freed fields and every order of freeing -------------------------------------------

TEST(TDataTable, AFreedFieldLeavesAnOpenTableAndEmptiesItsSlotInALockedOne) {
  TKeyField K("FdK", IntegerType);
  auto Gone = std::make_unique<TDataField>("FdGone", DoubleType);
  TDataField Last("FdLast", IntegerType);
  auto Open = TDataTable::CreateTable("", nullptr, {&K}, {Gone.get(), &Last});
  auto Locked = TDataTable::CreateTable("", nullptr, {&K}, {Gone.get(), &Last});
  Locked->Lock();
  Gone.reset();
  // The open table drops the freed field and closes the gap: Last moves to index 1 and the record
  // becomes 4 + 4 = 8.
  EXPECT_EQ(Open->GetFieldCount(), 2);
  EXPECT_EQ(Open->IndexOfField(&Last), 1);
  EXPECT_EQ(Open->GetRecordSize(), 8);
  // The locked table keeps a null slot, so Last stays at index 2 with offset 4 + 8 = 12.
  // CheckDoubleFields accepts the null entry.
  EXPECT_EQ(Locked->GetFieldCount(), 3);
  EXPECT_EQ(Locked->GetField(1), nullptr);
  EXPECT_EQ(Locked->IndexOfField(&Last), 2);
  EXPECT_EQ(Locked->GetFieldOffset(2), 12);  // rows laid out before keep their layout
  EXPECT_NO_THROW(Locked->CheckDoubleFields());
}

// Rows are laid out by their table's structure when they are made: once a table has rows, its
// structure and the data types of its fields stay as they are.
TEST(TDataTable, ATableWithRowsRefusesStructureChanges) {
  TKeyField K("RwK", IntegerType);
  TDataField Small("RwSmall", Str(2)), Added("RwAdded", Str(200));
  auto Table = TDataTable::CreateTable("", nullptr, {&K}, {&Small});
  // Small now holds 4 characters, taking 5 bytes, so the record is 4 + 5 = 9.
  Small.SetDataType(Str(4));  // no rows yet: the layout follows the new size
  EXPECT_EQ(Table->GetRecordSize(), 9);
  auto Row = std::make_unique<TDataRow>(Table.get());
  const std::string Refusal =
      "TDynaTable.CheckLocked: Rows were made with DynaTable's structure! It cannot be "
      "changed!";
  DataErrorRecorder Recorder;
  const std::function<void()> Changes[] = {
      [&] { Table->AddField(&Added); },     [&] { Table->AddKey(&Added); },
      [&] { Table->AddIgnore(&Added); },    [&] { Table->RemoveDataField(&Small); },
      [&] { Table->MoveField(&Added, 2); }, [&] { Small.SetDataType(Str(200)); },
  };
  // Once a row exists, each change, including a field's data type change, is refused once through
  // the hook. The record size and the type stay as they were, and the row still stores a
  // 4-character value.
  for (const auto& Change : Changes) EXPECT_EQ(MessageOf<Exception>(Change), Refusal);
  EXPECT_EQ(Recorder.Calls.size(), std::size(Changes));
  EXPECT_EQ(Table->GetRecordSize(), 9);
  EXPECT_EQ(Small.DataType(), Str(4));
  Row->SetFieldValue(&Small, StringValue("abcd"));
  EXPECT_EQ(Row->GetFieldAsString(&Small), "abcd");
}

// Builds a small world of keys, a table, its type and its bridge, frees it in every order of
// its five parts and uses what is left after each step; the sanitizer build catches any
// pointer to freed memory.
TEST(FreeingOrder, EveryOrderLeavesNoDanglingPointer) {
  DataErrorRecorder Recorder;  // the type's warning is expected in some orders
  // next_permutation from the sorted order visits all 5! = 120 orders and then returns false.
  std::vector<int> Order = {0, 1, 2, 3, 4};
  int Orders = 0;
  do {
    std::unique_ptr<TKeyField> Parent = std::make_unique<TKeyField>("OrdParent", IntegerType);
    std::unique_ptr<TKeyField> Child = std::make_unique<TKeyField>("OrdChild", Str(8));
    std::unique_ptr<TDataTableType> Type = std::make_unique<TDataTableType>(nullptr);
    std::unique_ptr<TDataBridge> Bridge = std::make_unique<TDataBridge>(nullptr);
    // Child depends on Parent, describes itself with it, and sorts by it. The table holds both
    // keys and points at the type and the bridge, and Parent then takes that table as its
    // auxiliary table. So each part is reached from several others, and freeing any part must
    // clear their pointers to it.
    Child->SetParent(Parent.get());
    Child->SetTextFields({Parent.get()});
    Child->SetSortField(Parent.get());
    std::unique_ptr<TDataTable> Table = TDataTable::CreateTable(
        "OrdTable", Type.get(), {Parent.get(), Child.get()}, {}, Bridge.get());
    Parent->SetLookupKey(Parent.get());
    Parent->SetAuxTable(Table.get());
    // After each freeing step, this touches every link that survivors still hold. Only parts that
    // are still owned are visited.
    auto Use = [&] {
      if (Parent) (void)Parent->GetDependentChildCount(), (void)Parent->AuxTable();
      if (Child)
        (void)Child->GetParentLevel(), (void)Child->GetDescriptionField(), (void)Child->SortField();
      if (Table) {
        (void)Table->GetRecordSize();
        // Entries are checked for null because a table can hold emptied slots.
        for (TDataField* F : Table->FieldList())
          if (F) (void)Table->IndexOfField(F), (void)F->FieldName();
        if (Table->TableType()) (void)Table->TableType()->GetTableCount();
        if (Table->DataBridge()) (void)Table->DataBridge()->CanWrite;
      }
      if (Type)
        for (int i = 0; i < Type->GetTableCount(); ++i) (void)Type->GetTable(i)->TableName();
    };
    for (int Part : Order) {
      switch (Part) {
        case 0:
          Parent.reset();
          break;
        case 1:
          Child.reset();
          break;
        case 2:
          Table.reset();
          break;
        case 3:
          Type.reset();
          break;
        case 4:
          Bridge.reset();
          break;
      }
      Use();
    }
    ++Orders;
  } while (std::next_permutation(Order.begin(), Order.end()));
  EXPECT_EQ(Orders, 120);
  // Once every order has run, neither the table nor the key is left registered.
  EXPECT_EQ(TableRegistry->IndexOf("OrdTable"), -1);
  EXPECT_EQ(TDataField::FindField("OrdParent"), nullptr);
}

// In the locked table the key slot becomes null but keeps its 4 bytes, so the string field still
// starts at 4 and the record stays 4 + 5 = 9.
TEST(FreeingOrder, FieldsOfALockedTableFreedBeforeIt) {
  auto Key = std::make_unique<TKeyField>("LkKey", IntegerType);
  auto Field = std::make_unique<TDataField>("LkField", Str(4));
  auto Table = TDataTable::CreateTable("", nullptr, {Key.get()}, {Field.get()});
  Table->Lock();
  Key.reset();
  Field.reset();
  EXPECT_EQ(Table->GetField(0), nullptr);
  EXPECT_EQ(Table->GetFieldOffset(1), 4);
  EXPECT_EQ(Table->GetRecordSize(), 9);  // an emptied slot keeps its place and its size
}

// ---- The unit's shared objects ----------------------------------------------------------

TEST(DataElements, SharedTableAfterStartUp) {
  // Startup makes SharedTable with four keys and five entries in all. Neither the table nor
  // PlainField is put in the registries.
  ASSERT_NE(SharedTable, nullptr);
  EXPECT_EQ(SharedTable->KeyCount(), 4);
  EXPECT_EQ(SharedTable->GetFieldCount(), 5);
  // 256 + 256 + 8 + 4 + 256: the object reference takes 8 bytes on 64-bit.
  EXPECT_EQ(SharedTable->GetRecordSize(), 780);
  EXPECT_EQ(SharedTable->GetField(0), SharedStringKey2);
  EXPECT_EQ(SharedTable->GetField(4), PlainField);
  EXPECT_EQ(TableRegistry->IndexOfObject(SharedTable), -1);
  EXPECT_EQ(FieldRegistry->IndexOfObject(PlainField), -1);
  ASSERT_NE(DefaultRunningNumberGenerator, nullptr);
}

// One table, a storage of it on each of several threads: making the storages and their rows
// marks the table as laid out for good, which every thread may do at once while the others
// read rows laid out by it.
TEST(TDataTable, StoragesOnSeveralThreadsShareOneTable) {
  TKeyField Key("SharedLayoutKey", IntegerType);
  TDataField Amount("SharedLayoutAmount", IntegerType);
  // Amount is aggregable, so each storage's root row sums it. For thread t the root should hold (t
  // + 1) × 124750, the sum of 0..499 times t + 1.
  Amount.IsAggregable = true;
  auto Table = TDataTable::CreateTable("SharedLayout", nullptr, {&Key}, {&Amount});
  constexpr int kThreads = 4;
  std::array<int, kThreads> Wrong{};
  testsupport::RunTogether(kThreads, [&](int t) {
    // Each thread has its own storage, so only the table and its fields are shared, and any
    // thread's first row may be the one that locks the table.
    translator::TRowStorage Storage(Table.get());
    int Total = 0;
    for (int n = 0; n < 500; ++n) {
      auto Row = std::make_unique<TDataRow>(Table.get());
      Row->SetFieldValue(&Key, IntegerValue(n));
      Row->SetFieldValue(&Amount, IntegerValue(n * (t + 1)));
      Total += n * (t + 1);
      // PutRow takes over the row, so release stops the unique_ptr from freeing it. Keys 0..499
      // are distinct within a storage, so every put should give prOk.
      if (Storage.PutRow(Row.release(), paInsert) != prOk) ++Wrong[static_cast<size_t>(t)];
    }
    if (Storage.GetRoot()->GetFieldAsInteger(&Amount) != Total) ++Wrong[static_cast<size_t>(t)];
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(Wrong[static_cast<size_t>(t)], 0) << t;
  // Once the threads are done, the table is both locked and marked as having rows.
  EXPECT_TRUE(Table->Locked());
  EXPECT_TRUE(Table->HasRows());
}

}  // namespace
