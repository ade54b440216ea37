/*
 * Checks how data errors are routed and how the name registries behave. HandleDataError is tested
 * with and without a hook, PointerHash is shown to map objects to 101 buckets by serial number,
 * and EnsureRegistry/FreeRegistry are tested on value lists. The field and table registries are
 * run through duplicates, renames, freeing and use from several threads. Each DataErrorRecorder
 * puts itself into DataErrorHook for its own scope, so a test sees only its own calls and the
 * earlier hook comes back afterwards. The registries used here must already exist from startup.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "support/MessageOf.h"
#include "support/ThreadsTogether.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/tables/TablesTestSupport.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace {

using platform::rtl::Exception;
using platform::rtl::TObject;
using testsupport::DataErrorCall;
using testsupport::DataErrorRecorder;
using testsupport::MessageOf;
using namespace translator;

TEST(HandleDataError, WarningWithoutHookDoesNothing) {
  EXPECT_NO_THROW(HandleDataError(2, "Internal", "a warning"));
}

// With no hook, a level-1 error comes out as a plain Exception whose message is only the message
// text. The category does not appear in it.
TEST(HandleDataError, ErrorWithoutHookRaisesThePlainExceptionWithTheMessage) {
  EXPECT_EQ(
      MessageOf<Exception>([] { HandleDataError(1, "Intervals", "Intervals not supported!"); }),
      "Intervals not supported!");
}

// The recorder must hear each call once and in call order, including the level-1 call that then
// throws. So the hook is told before the exception is raised.
TEST(HandleDataError, HookHearsEveryLevelOnceAndOnlyLevelOneRaises) {
  DataErrorRecorder Recorder;
  EXPECT_NO_THROW(HandleDataError(2, "LocateRow", "LocateRow: Too few elements in array!"));
  EXPECT_THROW(HandleDataError(1, "Subtotals", "Subtotal isn't in a storage!"), Exception);
  EXPECT_NO_THROW(HandleDataError(3, "Other", "level 3 only tells"));
  const std::vector<DataErrorCall> Expected = {
      {2, "LocateRow", "LocateRow: Too few elements in array!"},
      {1, "Subtotals", "Subtotal isn't in a storage!"},
      {3, "Other", "level 3 only tells"}};
  EXPECT_EQ(Recorder.Calls, Expected);
}

// Catch clauses are tried in order, so a TypeException would land in the first handler before the
// broader Exception handler could take it. ClassName then pins the exact class.
TEST(HandleDataError, RaisesAPlainExceptionNotATypeException) {
  try {
    HandleDataError(1, "Row", "Invalid RowType: TDataRow");
    FAIL() << "no exception";
  } catch (const TypeException&) {
    FAIL() << "a TypeException";
  } catch (const Exception& e) {
    EXPECT_EQ(e.ClassName(), "Exception");
  }
}

// Objects whose serial numbers fall at the given remainder modulo 101.
std::unique_ptr<TObject> ObjectWithSerialRemainder(uint64_t Remainder) {
  // Makes and drops objects until one has a serial number with the wanted remainder. The loop has
  // no bound, and each rejected object is freed as its unique_ptr goes out of scope.
  for (;;) {
    auto Object = std::make_unique<TObject>();
    if (Object->SerialNumber() % 101 == Remainder) return Object;
  }
}

TEST(PointerHash, IsTheSerialNumberModulo101) {
  struct Case {
    uint64_t Remainder;
    uint32_t Hash;
  };
  // Remainders 0, 1 and 100 cover both ends of the 0..100 range. For example, a serial number of
  // 202 gives remainder 0, so the hash is 0.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{100, 100}}) {
    auto Object = ObjectWithSerialRemainder(c.Remainder);
    EXPECT_EQ(PointerHash(Object.get()), c.Hash) << Object->SerialNumber();
  }
}

TEST(PointerHash, StaysInRangeForManyObjects) {
  // A fresh object is made on each pass, and every hash must stay below the modulus 101.
  for (int i = 0; i < 1000; ++i) {
    TObject Object;
    EXPECT_LT(PointerHash(&Object), 101u);
  }
}

TEST(EnsureRegistry, MakesACaseSensitiveListSortedAsAskedAndLeavesAnExistingOneAlone) {
  TValueList* Sorted = nullptr;
  TValueList* Unsorted = nullptr;
  // Both pointers start null, so each call must create a list. The checks after it show that the
  // sorted list refuses duplicates and holds case-sensitive strings of length 255.
  EnsureRegistry(Sorted, true);
  EnsureRegistry(Unsorted, false);
  ASSERT_NE(Sorted, nullptr);
  ASSERT_NE(Unsorted, nullptr);
  EXPECT_TRUE(Sorted->Sorted());
  EXPECT_EQ(Sorted->Duplicates(), platform::rtl::TDuplicates::dupError);
  EXPECT_FALSE(Unsorted->Sorted());
  EXPECT_EQ(Sorted->DataType(), static_cast<const TDataType*>(GetStringType(255, true)));

  // On a list that already exists, the call keeps the same pointer and leaves the list unsorted,
  // even though true is passed this time.
  TValueList* Before = Unsorted;
  EnsureRegistry(Unsorted, true);
  EXPECT_EQ(Unsorted, Before);
  EXPECT_FALSE(Unsorted->Sorted());

  // FreeRegistry takes the pointer by reference and sets it to null, as the checks below show.
  FreeRegistry(Sorted);
  FreeRegistry(Unsorted);
  EXPECT_EQ(Sorted, nullptr);
  EXPECT_EQ(Unsorted, nullptr);
}

// Language 0 is the index that tests which change CurrentLanguage set back before they end.
TEST(Registries, ExistAfterStartUp) {
  EXPECT_NE(FieldRegistry, nullptr);
  EXPECT_NE(TableRegistry, nullptr);
  EXPECT_NE(TableTypeRegistry, nullptr);
  EXPECT_FALSE(TableTypeRegistry->Sorted());
  EXPECT_EQ(CurrentLanguage, 0);
}

// Fields created in order with these names: which of them FindField answers for each name,
// and the warnings the later ones of a taken name give.
TEST(FieldRegistry, DuplicatesStayOutAndCaseCounts) {
  struct Case {
    std::vector<std::string> Names;
    std::vector<int> Registered;  // per field, whether FindField of its name gives it
    std::vector<DataErrorCall> Warnings;
  };
  // The first field with a name keeps the entry, and each later field with that name gives a
  // level-2 "Duplicates" warning instead. Names that differ only in case are separate entries.
  // Empty names are never registered and give no warning, so FindField("") answers neither field.
  const Case Cases[] = {
      {{"RegA", "RegB"}, {1, 1}, {}},
      {{"RegA", "RegA"}, {1, 0}, {{2, "Duplicates", "Duplicate fields: RegA"}}},
      {{"Code", "code"}, {1, 1}, {}},
      {{"X", "X", "X"},
       {1, 0, 0},
       {{2, "Duplicates", "Duplicate fields: X"}, {2, "Duplicates", "Duplicate fields: X"}}},
      {{"", ""}, {0, 0}, {}},
  };
  // Each case has its own recorder and its own fields, and those fields are freed at the end of
  // the pass. So a name taken in one case is free again in the next.
  for (const Case& c : Cases) {
    DataErrorRecorder Recorder;
    std::vector<std::unique_ptr<TDataField>> Fields;
    for (const std::string& Name : c.Names)
      Fields.push_back(std::make_unique<TDataField>(Name, IntegerType));
    for (size_t i = 0; i < Fields.size(); ++i)
      EXPECT_EQ(TDataField::FindField(c.Names[i]) == Fields[i].get(), c.Registered[i] == 1)
          << c.Names[i] << " #" << i;
    EXPECT_EQ(Recorder.Calls, c.Warnings) << c.Names[0];
  }
}

TEST(FieldRegistry, RenamesMoveTheEntryAndAFreedFieldLeaves) {
  DataErrorRecorder Recorder;
  auto First = std::make_unique<TDataField>("Ren1", IntegerType);
  auto Second = std::make_unique<TDataField>("Ren2", IntegerType);
  Second->SetFieldName("Ren1");  // taken: reported, not registered
  EXPECT_EQ(TDataField::FindField("Ren1"), First.get());
  EXPECT_EQ(TDataField::FindField("Ren2"), nullptr);
  // The refused rename already took Second out under "Ren2", as the null lookup shows, so this
  // rename registers it fresh.
  Second->SetFieldName("Ren3");  // free again: registered; the first stays
  EXPECT_EQ(TDataField::FindField("Ren3"), Second.get());
  EXPECT_EQ(TDataField::FindField("Ren1"), First.get());
  const std::vector<DataErrorCall> Expected = {{2, "Duplicates", "Duplicate fields: Ren1"}};
  EXPECT_EQ(Recorder.Calls, Expected);
  First.reset();
  EXPECT_EQ(TDataField::FindField("Ren1"), nullptr);
}

TEST(FieldRegistry, FreeingAFieldWithoutARegistryDoesNotMakeOne) {
  auto Field = std::make_unique<TDataField>("Orphan", IntegerType);
  // The entry is removed by hand first. Then, with FieldRegistry set to null, the field's
  // destructor must not create a new registry. The saved pointer is put back so later tests still
  // find the real registry.
  RegistryRemoveObject(*FieldRegistry, Field.get());
  TValueList* Saved = FieldRegistry;
  FieldRegistry = nullptr;
  Field.reset();
  EXPECT_EQ(FieldRegistry, nullptr);
  FieldRegistry = Saved;
}

// Fields and tables named, renamed and freed on several threads at once: every name is found
// while its object holds it, and only then.
TEST(Registries, FollowFieldsAndTablesOnSeveralThreads) {
  constexpr int kThreads = 4;
  std::array<int, kThreads> Wrong{};
  // Each name includes the thread number, so threads never compete for the same name. Every
  // mismatch adds to that thread's own counter, and the counters are checked on the main thread
  // after RunTogether returns.
  testsupport::RunTogether(kThreads, [&](int t) {
    int& W = Wrong[static_cast<size_t>(t)];
    TDataTableType Type(nullptr);
    for (int n = 0; n < 400; ++n) {
      const std::string Name = "Thread" + std::to_string(t) + "Field" + std::to_string(n);
      auto Field = std::make_unique<TDataField>(Name, IntegerType);
      if (TDataField::FindField(Name) != Field.get()) ++W;
      Field->SetFieldName(Name + "Renamed");
      if (TDataField::FindField(Name) != nullptr) ++W;
      if (TDataField::FindField(Name + "Renamed") != Field.get()) ++W;
      const std::string TableName = "Thread" + std::to_string(t) + "Table" + std::to_string(n);
      // The table gets a type because only typed tables go into TableRegistry.
      auto Table = TDataTable::CreateTable(TableName, &Type, {}, {Field.get()});
      if (RegistryFind(*TableRegistry, TableName) != Table.get()) ++W;
      Table.reset();
      if (RegistryFind(*TableRegistry, TableName) != nullptr) ++W;
      Field.reset();
      if (TDataField::FindField(Name + "Renamed") != nullptr) ++W;
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(Wrong[static_cast<size_t>(t)], 0) << t;
}

}  // namespace
