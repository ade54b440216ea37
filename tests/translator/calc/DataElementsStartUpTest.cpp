#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "translator/Framework.h"
#include "translator/calc/CacheLoadPolicy.h"
#include "translator/calc/DataElementsStartUp.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/SubTotalHandler.h"
#include "translator/tables/DataErrors.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

// What the data elements start-up makes and the shut-down frees.
std::vector<const void*> SharedObjects() {
  return {DefaultCacheLoadPolicy,
          DefaultRunningNumberGenerator,
          SharedObjectKey,
          SharedStringKey1,
          SharedStringKey2,
          SharedIntegerKey,
          PlainField,
          SharedTable,
          SharedStorage,
          FieldRegistry,
          TableRegistry,
          TableTypeRegistry};
}

// The shape the start-up gives the shared objects.
void ExpectStartedUp() {
  for (const void* Object : SharedObjects()) ASSERT_NE(Object, nullptr);
  EXPECT_EQ(CurrentLanguage, 0);
  EXPECT_EQ(DefaultCacheLoadPolicy->NoCriteriaKeyCount, 0);
  ASSERT_EQ(SharedTable->KeyCount(), 4);
  ASSERT_EQ(SharedTable->GetFieldCount(), 5);
  const TDataField* Order[] = {SharedStringKey2, SharedStringKey1, SharedObjectKey,
                               SharedIntegerKey, PlainField};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(SharedTable->GetField(i), Order[i]) << i;
  // Two 255-character strings with their length bytes, an object reference of 8 bytes, an
  // integer and the 255-character plain field.
  EXPECT_EQ(SharedTable->GetRecordSize(), 256 + 256 + 8 + 4 + 256);
  EXPECT_EQ(SharedStorage->GetDataTable(), SharedTable);
  EXPECT_TRUE(SharedTable->Locked());
  EXPECT_TRUE(SharedStorage->IsEmpty());
  // Nothing of the unit's is named, so nothing is registered.
  EXPECT_EQ(FieldRegistry->IndexOfObject(PlainField), -1);
  EXPECT_EQ(FieldRegistry->IndexOfObject(SharedIntegerKey), -1);
  EXPECT_EQ(TableRegistry->IndexOfObject(SharedTable), -1);
}

void ExpectShutDown() {
  for (const void* Object : SharedObjects()) EXPECT_EQ(Object, nullptr);
}

TEST(DataElementsStartUp, MakesTheSharedObjects) { ExpectStartedUp(); }

TEST(DataElementsStartUp, RunsTwiceInOneProcessWithNothingLeftBehind) {
  // The sanitizer build's leak check at exit sees whatever a run leaves behind.
  for (int Run = 0; Run < 2; ++Run) {
    SCOPED_TRACE(Run);
    // The shared sub-total handler is made on first use and freed with the rest.
    ASSERT_NE(SharedStorage->GetSubTotalHandler(), nullptr);
    // The storage frees its rows through its table: it must go before the table.
    auto Row = std::make_unique<TDataRow>(SharedTable);
    Row->SetFieldValue(PlainField, StringValue("shared"));
    ASSERT_EQ(SharedStorage->PutRow(Row.get(), paInsert), prOk);
    Row.release();
    ASSERT_EQ(SharedStorage->GetRoot()->GetRowCount(rsInserted), 1);
    FinalizeFramework();
    ExpectShutDown();
    InitializeFramework();
    ExpectStartedUp();
    // No unit before this one names a field or table.
    EXPECT_EQ(FieldRegistry->Count(), 0);
    EXPECT_EQ(TableRegistry->Count(), 0);
  }
}

// The unit's own pair, run while the units below it stay up (fields need the data types).
TEST(DataElementsStartUp, ANamedFieldMadeBeforeStartUpStaysRegistered) {
  FinalizeDataElements();
  ExpectShutDown();
  auto Early = std::make_unique<TDataField>("EarlyField", IntegerType);
  ASSERT_NE(FieldRegistry, nullptr);  // made by the field, before the unit's start-up
  const void* Made = FieldRegistry;
  InitDataElements();
  ExpectStartedUp();
  EXPECT_EQ(FieldRegistry, Made);
  EXPECT_EQ(TDataField::FindField("EarlyField"), Early.get());
  Early.reset();
  EXPECT_EQ(TDataField::FindField("EarlyField"), nullptr);
}

TEST(DataElementsStartUp, ShutDownFreesTheRegistriesFirstAndForGood) {
  auto Field = std::make_unique<TDataField>("LateField", IntegerType);
  auto Table = TDataTable::CreateTable("LateTable", nullptr, {Field.get()}, {});
  FinalizeDataElements();
  ExpectShutDown();
  // Freeing a named field or table after shut-down does not make the registries again.
  Table.reset();
  Field.reset();
  EXPECT_EQ(FieldRegistry, nullptr);
  EXPECT_EQ(TableRegistry, nullptr);
  InitDataElements();
  ExpectStartedUp();
}

}  // namespace
}  // namespace translator
