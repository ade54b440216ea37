// Operations of fields whose work lies in the layers above this one: conditions that pin a field
// or differ (conditions) and the cache storages of auxiliary tables (rows and calc); reading and
// writing rows is defined by the rows layer (translator/rows/FieldRowAccess.cpp). Each answers here
// what it can without those layers and refuses the rest with an error naming the operation; the
// layer that builds the missing part takes the operation over from this file.
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

namespace {
[[noreturn]] void NotBuiltYet(const char* Operation) {
  throw platform::rtl::EAbstractError(std::string(Operation) + ": " +
                                      platform::rtl::SAbstractError);
}
}  // namespace

bool TDataField::IsPinned(TDataField* /*Field*/) {
  if (FCriteria == nullptr) return false;
  NotBuiltYet("TDataField.IsPinned");
}

bool TDataField::CriteriaChanged(TCondition* Old, TCondition* New) {
  if (FAuxTable == nullptr || Old == nullptr || New == nullptr || HasOwnGetRows()) return true;
  NotBuiltYet("TDataField.CriteriaChanged");
}

bool TDataField::AuxStorageChangedSince(TDateTime Since) {
  if (FAuxTable == nullptr || Since <= 0) return false;
  NotBuiltYet("TDataField.AuxStorageChangedSince");
}

void TDataField::GetRows(platform::rtl::TStrings* Results, TCondition* /*Condition*/) {
  RTL_ASSERT(Results != nullptr, "TDataField.GetRows: Results <> nil");
  if (FAuxTable == nullptr) return;
  NotBuiltYet("TDataField.GetRows");
}

void TDataField::GetRowsUnfiltered(platform::rtl::TStrings* Results, TCondition* /*Condition*/) {
  RTL_ASSERT(Results != nullptr, "TDataField.GetRows: Results <> nil");
  if (FAuxTable == nullptr) return;
  NotBuiltYet("TDataField.GetRowsUnfiltered");
}

}  // namespace translator
