// The data elements unit's process-wide objects and its start-up and shut-down: the name
// registries, the default cache-load policy and running-number generator, the shared fields,
// table and storage that the unit builds for the whole process, and the condition access that
// fields call. The policy and the storage lie above the tables, so the calc layer, above rows
// and conditions, holds the unit's start-up.
#pragma once

#include "translator/calc/CacheLoadPolicy.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

// Made with NoCriteriaKeyCount 0; nothing in the framework reads it.
extern TDefaultCacheLoadPolicy* DefaultCacheLoadPolicy;
// Four unnamed keys, an unnamed plain field and an unnamed table over them (none registered).
extern TKeyField* SharedObjectKey;
extern TKeyField* SharedStringKey1;
extern TKeyField* SharedStringKey2;
extern TKeyField* SharedIntegerKey;
extern TDataField* PlainField;
extern TDataTable* SharedTable;
// A row storage on SharedTable, which it locks.
extern TRowStorage* SharedStorage;

// Sets CurrentLanguage to 0, installs the condition access, makes the policy, the
// running-number generator and the registries (a registry an earlier unit made stays as it is),
// then the shared keys, the plain field, the table and its storage.
void InitDataElements();
// Frees the registries first, so that the objects freed after them skip their removal, then
// the shared sub-total handler, the policy, the generator, the shared keys, the plain field,
// the table and its storage; takes the condition access away last.
void FinalizeDataElements();

}  // namespace translator
