// The row access of fields and tables (tables/LayerAccess.h): a table's default row, a field's
// value read from a row's buffer, a row's value of a field, and the value of a field for a row
// whose table does not hold it. The rows unit's start-up installs it and its shut-down takes it
// away.
#pragma once

namespace translator {

void InstallRowAccess();
void UninstallRowAccess();
// Whether the installed row access reads a field's own value as the row's buffer holds it (the
// rows' own access): loops that read buffers themselves ask it once.
bool RowAccessReadsBuffers();

}  // namespace translator
