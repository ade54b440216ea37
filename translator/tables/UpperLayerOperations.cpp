// Operations of fields and tables whose work lies in the layers above this one: reading and
// writing rows (rows), conditions that pin a field or differ (conditions) and the cache storages
// of auxiliary tables (rows and calc). Each answers here what it can without those layers and
// refuses the rest with an error naming the operation; the layer that builds the missing part
// takes the operation over from this file.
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

TValue TDataField::GetValue(TAbstractRow* /*Row*/, int /*Index*/) {
  NotBuiltYet("TDataField.GetValue");
}

TValue TDataField::GetExternValue(TAbstractRow* Row) {
  if (Row == nullptr)
    throw platform::rtl::Exception("TDataField.GetExternValue: ARow = nil! (" + ClassName() +
                                   " : " + FieldName() + ")");
  NotBuiltYet("TDataField.GetExternValue");
}

TSetResult TDataField::SetExternValue(TAbstractRow* /*Row*/, const TValue& /*Value*/,
                                      TSetAction /*SetAction*/) {
  NotBuiltYet("TDataField.SetExternValue");
}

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

bool TDataTable::IsTreeOrderSorted(TAbstractRowStorage* /*Storage*/) const {
  NotBuiltYet("TDataTable.IsTreeOrderSorted");
}

bool TDefaultRunningNumberGenerator::IsValid(TAbstractRow* /*Row*/) {
  NotBuiltYet("TDefaultRunningNumberGenerator.IsValid");
}

}  // namespace translator
