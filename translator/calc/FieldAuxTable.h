// The condition access of fields (tables/LayerAccess.h): what a field's auxiliary-table
// operations need of conditions and row storages, which lie above the tables. The data elements
// unit's start-up installs it and its shut-down takes it away.
#pragma once

namespace translator {

void InstallConditionAccess();
void UninstallConditionAccess();

}  // namespace translator
