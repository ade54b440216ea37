// The data elements unit's start-up and shut-down: the name registries and the shared fields
// and table that the unit builds for the whole process.
#pragma once

#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

// Four unnamed keys, an unnamed plain field and an unnamed table over them (none registered).
extern TKeyField* SharedObjectKey;
extern TKeyField* SharedStringKey1;
extern TKeyField* SharedStringKey2;
extern TKeyField* SharedIntegerKey;
extern TDataField* PlainField;
extern TDataTable* SharedTable;

// Sets CurrentLanguage to 0, makes the running-number generator and the registries (a registry
// an earlier unit made stays as it is), then the shared keys, the plain field and the table.
void InitDataElements();
// Frees the registries first, so that the objects freed after them skip their removal, then
// the shared objects.
void FinalizeDataElements();

}  // namespace translator
