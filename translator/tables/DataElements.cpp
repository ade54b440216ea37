/*
 * Builds the process-wide data elements and tears them down. InitDataElements makes the
 * running-number generator, the three name registries, four unnamed keys, a plain field and a
 * table over them. FinalizeDataElements frees the registries first, then the generator, then the
 * table before the fields it holds.
 */
#include "translator/tables/DataElements.h"

#include "translator/tables/DataErrors.h"
#include "translator/values/NumericType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"

namespace translator {

TKeyField* SharedObjectKey = nullptr;
TKeyField* SharedStringKey1 = nullptr;
TKeyField* SharedStringKey2 = nullptr;
TKeyField* SharedIntegerKey = nullptr;
TDataField* PlainField = nullptr;
TDataTable* SharedTable = nullptr;

using platform::rtl::FreeAndNil;

void InitDataElements() {
  CurrentLanguage = 0;
  DefaultRunningNumberGenerator = new TDefaultRunningNumberGenerator;
  EnsureRegistry(TableTypeRegistry, false);
  EnsureRegistry(TableRegistry, true);
  EnsureRegistry(FieldRegistry, true);
  // One string type serves both string keys and the plain field.
  const TDataType* WideString = GetStringType(255, false);
  SharedObjectKey = new TKeyField("", ObjectType);
  SharedStringKey1 = new TKeyField("", WideString);
  SharedStringKey2 = new TKeyField("", WideString);
  SharedIntegerKey = new TKeyField("", IntegerType);
  PlainField = new TDataField("", WideString);
  // The key order is StringKey2, StringKey1, object, integer. Release hands the table to the
  // global, which FinalizeDataElements frees.
  SharedTable =
      TDataTable::CreateTable(
          "", nullptr, {SharedStringKey2, SharedStringKey1, SharedObjectKey, SharedIntegerKey},
          {PlainField})
          .release();
}

void FinalizeDataElements() {
  FreeRegistry(TableTypeRegistry);
  FreeRegistry(TableRegistry);
  FreeRegistry(FieldRegistry);
  FreeAndNil(DefaultRunningNumberGenerator);
  // The table before its fields, so that the fields need not leave it one by one.
  FreeAndNil(SharedTable);
  // The keys go only after SharedTable, so the table is already gone when they are freed.
  FreeAndNil(SharedObjectKey);
  FreeAndNil(SharedStringKey2);
  FreeAndNil(SharedStringKey1);
  FreeAndNil(SharedIntegerKey);
  FreeAndNil(PlainField);
}

}  // namespace translator
