// The data elements unit's start-up and shut-down (declared in tables/DataElements.h). They
// live here because the unit makes a cache-load policy and a row storage, which the tables
// layer cannot see.
#include "translator/calc/CacheLoadPolicy.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/SubTotalHandler.h"
#include "translator/tables/DataElements.h"
#include "translator/tables/DataErrors.h"
#include "translator/values/NumericType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"

namespace translator {

TDefaultCacheLoadPolicy* DefaultCacheLoadPolicy = nullptr;
TKeyField* SharedObjectKey = nullptr;
TKeyField* SharedStringKey1 = nullptr;
TKeyField* SharedStringKey2 = nullptr;
TKeyField* SharedIntegerKey = nullptr;
TDataField* PlainField = nullptr;
TDataTable* SharedTable = nullptr;
TRowStorage* SharedStorage = nullptr;

using platform::rtl::FreeAndNil;

void InitDataElements() {
  // The shared sub-total handler starts out absent: the storages make it on first use.
  CurrentLanguage = 0;
  DefaultCacheLoadPolicy = new TDefaultCacheLoadPolicy(nullptr);
  DefaultCacheLoadPolicy->NoCriteriaKeyCount = 0;
  DefaultRunningNumberGenerator = new TDefaultRunningNumberGenerator;
  EnsureRegistry(TableTypeRegistry, false);
  EnsureRegistry(TableRegistry, true);
  EnsureRegistry(FieldRegistry, true);
  const TDataType* WideString = GetStringType(255, false);
  SharedObjectKey = new TKeyField("", ObjectType);
  SharedStringKey1 = new TKeyField("", WideString);
  SharedStringKey2 = new TKeyField("", WideString);
  SharedIntegerKey = new TKeyField("", IntegerType);
  PlainField = new TDataField("", WideString);
  SharedTable =
      TDataTable::CreateTable(
          "", nullptr, {SharedStringKey2, SharedStringKey1, SharedObjectKey, SharedIntegerKey},
          {PlainField})
          .release();
  SharedStorage = new TRowStorage(SharedTable);
}

void FinalizeDataElements() {
  FreeRegistry(TableTypeRegistry);
  FreeRegistry(TableRegistry);
  FreeRegistry(FieldRegistry);
  FreeDefaultSubTotalHandler();
  FreeAndNil(DefaultCacheLoadPolicy);
  FreeAndNil(DefaultRunningNumberGenerator);
  // The storage reads its table while it goes, and the table its fields: each goes before
  // what it reads.
  FreeAndNil(SharedStorage);
  FreeAndNil(SharedTable);
  FreeAndNil(SharedObjectKey);
  FreeAndNil(SharedStringKey2);
  FreeAndNil(SharedStringKey1);
  FreeAndNil(SharedIntegerKey);
  FreeAndNil(PlainField);
}

}  // namespace translator
