#include "translator/tables/LayerAccess.h"

namespace translator {

namespace {
// Plain tables of function pointers: constant-initialised, no start-up work.
TRowAccess InstalledRows;
TConditionAccess InstalledConditions;
}  // namespace

void SetRowAccess(const TRowAccess& Access) { InstalledRows = Access; }
void SetConditionAccess(const TConditionAccess& Access) { InstalledConditions = Access; }
const TRowAccess& RowAccess() { return InstalledRows; }
const TConditionAccess& ConditionAccess() { return InstalledConditions; }

}  // namespace translator
