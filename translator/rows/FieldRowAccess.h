// The row access of fields and tables (tables/LayerAccess.h): a table's default row, a field's
// value read from a row's buffer, a row's value of a field, and the value of a field for a row
// whose table does not hold it. The rows unit's start-up installs it and its shut-down takes it
// away.
#pragma once

namespace translator {

void InstallRowAccess();
void UninstallRowAccess();

}  // namespace translator
