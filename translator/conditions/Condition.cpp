#include "translator/conditions/Condition.h"

#include "translator/rows/GetRows.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::Exception;

// ---- Change notification ----------------------------------------------------------------------

void TCondition::Changed() {
  if (FUpdateCount > 0) return;
  if (FOnChange) FOnChange(this);
}

void TCondition::EndUpdate() {
  if (--FUpdateCount <= 0) {
    FUpdateCount = 0;
    Changed();
  }
}

// ---- Operations left to the classes
// --------------------------------------------------------------

void TCondition::Abstract(const char* Operation) const {
  throw platform::rtl::EAbstractError(ClassName() + "." + Operation + ": " +
                                      platform::rtl::SAbstractError);
}

bool TCondition::AffectsField(TDataField*) { Abstract("AffectsField"); }
bool TCondition::AffectsTable(TDataTable*) { Abstract("AffectsTable"); }
void TCondition::WriteToStream(TTextStream&, int) { Abstract("WriteToStream"); }
TCriteria* TCondition::GetAsCriteria(bool&) { Abstract("GetAsCriteria"); }
TCriteria* TCondition::GetAsCriteria2(bool&) { Abstract("GetAsCriteria2"); }
bool TCondition::AcceptsRowEx(TAbstractRow*, const TDataFieldSet*) { Abstract("AcceptsRowEx"); }
std::unique_ptr<TCondition> TCondition::CreateCopy() { Abstract("CreateCopy"); }
std::unique_ptr<TCondition> TCondition::CreateFieldTranslatedCopy(const TTranslateFieldFunc&) {
  Abstract("CreateFieldTranslatedCopy");
}
bool TCondition::IsEqual(TCondition*) { Abstract("IsEqual"); }
bool TCondition::IsUnrestricted(TDataTable*) { Abstract("IsUnrestricted"); }
bool TCondition::AcceptsNoRowOf(TDataTable*) { Abstract("AcceptsNoRowOf"); }
bool TCondition::AcceptsNoValue(TDataField*) { Abstract("AcceptsNoValue"); }
void TCondition::ForEachField(const TConditionFieldProc&) { Abstract("ForEachField"); }
TCommonQuilt* TCondition::GetQuilt(bool&) { Abstract("GetQuilt"); }

std::unique_ptr<TCommonQuilt> TCondition::GetOwnedQuilt() {
  bool Owned = false;
  TCommonQuilt* Quilt = GetQuilt(Owned);
  if (Owned) return std::unique_ptr<TCommonQuilt>(Quilt);
  return Quilt->CopyQuilt();
}

void TCondition::CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  const bool SortNeeded = SubTotal->NeedsSort(Handler->Sorted);
  std::unique_ptr<platform::rtl::TStringList> List;
  if (SortNeeded) List = std::make_unique<platform::rtl::TStringList>();
  // The count is read once: rows deleted by the walk leave empty slots, not gaps.
  const int Count = SubTotal->GetChildCount();
  for (int i = 0; i < Count; ++i) {
    TAbstractRow* Child = SubTotal->GetChild(i);
    if (!Child) continue;  // an empty slot left by a delete
    if (Handler->CanTestValues)
      SubTotal->VisitChildByValue(Handler, List.get(), SortNeeded, Child);
    else
      SubTotal->VisitChild(Handler, List.get(), SortNeeded, Child);
  }
  if (SortNeeded) SubTotal->HandleSorted(Handler, List.get());
}

bool TCondition::AcceptsSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  TRowStorageTreeKey* Level = SubTotal->TreeKey();
  TDataField* KeyField = Level->Field();
  const bool Lowest = SubTotal->IsLowestLevel();
  for (int i = 0; i < SubTotal->GetChildCount(); ++i) {
    TAbstractRow* Child = SubTotal->GetChild(i);
    if (!Child) continue;
    bool Accepted;
    if (Lowest)
      Accepted = Handler->CheckRows || !KeyField ? AcceptsRow(Child, nullptr)
                                                 : AcceptsValue(KeyField, Level->GetString(Child));
    else if (Handler->CanTestValues)
      Accepted = AcceptsValue(KeyField, Level->GetString(Child)) &&
                 SubTotal->SubTotalAccepted(Child, Handler);
    else
      Accepted = SubTotal->SubTotalAccepted(Child, Handler);
    if (Accepted) return true;
  }
  return false;
}

// ---- TNiceCondition
// ------------------------------------------------------------------------------

void TNiceCondition::GetCriteriaField(TDataField*, TCriteriaField*&) {
  Abstract("GetCriteriaField");
}

void TNiceCondition::AddTranslatedTo(TCriteria*, TDataTable*, bool) { Abstract("AddTranslatedTo"); }

// ---- TCommonQuilt
// --------------------------------------------------------------------------------

namespace {
[[noreturn]] void NotImplemented() { throw Exception("Not implemented!"); }
}  // namespace

bool TCommonQuilt::AffectsField(TDataField* Field) {
  return TDataFieldSet::Contains(GetFieldSet(), Field);
}

bool TCommonQuilt::AffectsTable(TDataTable* Table) {
  const TDataFieldSet* Fields = GetFieldSet();
  for (int i = 0; i < Table->GetFieldCount(); ++i)
    if (TDataFieldSet::ContainsTableField(Fields, Table, i)) return true;
  return false;
}

void TCommonQuilt::WriteToStream(TTextStream&, int) { NotImplemented(); }
TCriteria* TCommonQuilt::GetAsCriteria(bool&) { NotImplemented(); }
TCriteria* TCommonQuilt::GetAsCriteria2(bool&) { NotImplemented(); }

const TDataFieldSet* TCommonQuilt::GetFieldSet() { Abstract("GetFieldSet"); }
TCommonQuilt* TCommonQuilt::Union(TCommonQuilt*, bool) { Abstract("Union"); }
TCommonQuilt* TCommonQuilt::Subtract(TCommonQuilt*, bool) { Abstract("Subtract"); }
TCommonQuilt* TCommonQuilt::Intersect(TCommonQuilt*, bool) { Abstract("Intersect"); }
std::unique_ptr<TCommonQuilt> TCommonQuilt::CopyQuilt() { Abstract("CopyQuilt"); }
TCommonQuilt* TCommonQuilt::Simplify() { Abstract("Simplify"); }
int TCommonQuilt::Compare(TCommonQuilt*, const TDataFieldSet*) { Abstract("Compare"); }
bool TCommonQuilt::Covers(TCondition*) { Abstract("Covers"); }
void TCommonQuilt::Clear() { Abstract("Clear"); }
void TCommonQuilt::RestrictToFields(const TDataFieldSet*) { Abstract("RestrictToFields"); }
bool TCommonQuilt::IsUniversal(const TDataFieldSet*) { Abstract("IsUniversal"); }
bool TCommonQuilt::IsEmptyOn(const TDataFieldSet*) { Abstract("IsEmptyOn"); }

}  // namespace translator
