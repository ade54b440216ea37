#include "translator/calc/DataElementsStartUp.h"

#include "translator/calc/FieldAuxTable.h"
#include "translator/rows/SubTotalHandler.h"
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
  InstallConditionAccess();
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
  // The fields go before the table that lists them and the table before its storage: a freed
  // field leaves its slot in the locked table and the storage's levels let it go, and neither
  // the table's nor the storage's rows read their table as they go.
  FreeAndNil(SharedObjectKey);
  FreeAndNil(SharedStringKey2);
  FreeAndNil(SharedStringKey1);
  FreeAndNil(SharedIntegerKey);
  FreeAndNil(PlainField);
  FreeAndNil(SharedTable);
  FreeAndNil(SharedStorage);
  UninstallConditionAccess();
}

}  // namespace translator
