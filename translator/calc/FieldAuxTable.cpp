// The operations of fields that read their auxiliary table's cache storage or compare
// conditions: which fields the field's Criteria pins, whether a change of conditions or of the
// cache calls for a new value list, and the value lists themselves. They are declared with the
// fields, which know neither conditions nor storages, and defined here, where both are known;
// the rest of the auxiliary-table operations need neither and stay with the fields.
#include <memory>

#include "translator/conditions/Condition.h"
#include "translator/rows/RowStorage.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::TStrings;

bool TDataField::IsPinned(TDataField* Field) {
  TValue Only;
  return FCriteria != nullptr && FCriteria->GetOnlyValue(Field, Only);
}

bool TDataField::CriteriaChanged(TCondition* Old, TCondition* New) {
  if (FAuxTable == nullptr || Old == nullptr || HasOwnGetRows() || New == nullptr) return true;
  bool OldOwned = false;
  TCommonQuilt* A = Old->GetQuilt(OldOwned);
  std::unique_ptr<TCommonQuilt> FreeA(OldOwned ? A : nullptr);
  bool NewOwned = false;
  TCommonQuilt* B = New->GetQuilt(NewOwned);
  std::unique_ptr<TCommonQuilt> FreeB(NewOwned ? B : nullptr);
  // Only the auxiliary table's own keys and fields decide which rows the list holds.
  TDataFieldSet Fields;
  Fields.AddTableFields(FAuxTable, true, true, false);
  return A->Compare(B, &Fields) != 0;
}

bool TDataField::AuxStorageChangedSince(TChangeStamp Since) {
  if (FAuxTable == nullptr || Since == 0) return false;
  const TAbstractRowStorage* Cache = FAuxTable->GetCacheStorage();
  return Cache != nullptr && Cache->ChangeTime() > Since;
}

void TDataField::GetCachedRows(TStrings* Results, TCondition* Condition) {
  TAbstractRowStorage* Cache = FAuxTable->GetCacheStorage();
  // A plain table as auxiliary table has no rows to offer.
  if (Cache == nullptr) return;
  if (FCriteria == nullptr || Condition == nullptr) {
    Cache->GetRows(Results, Condition != nullptr ? Condition : FCriteria, 0);
    return;
  }
  // Both restrict: the rows that satisfy both, rather than none.
  TCommonQuilt* Own = Condition->GetOwnedQuilt().release();
  std::unique_ptr<TCommonQuilt> Both(Own->Intersect(FCriteria, false));
  Cache->GetRows(Results, Both.get(), 0);
}

void TDataField::GetRows(TStrings* Results, TCondition* Condition) {
  RTL_ASSERT(Results != nullptr, "TDataField.GetRows: Results <> nil");
  if (FAuxTable == nullptr) return;
  if (Condition == nullptr) {
    GetCachedRows(Results, nullptr);
    return;
  }
  if (FLookupKey == this) {
    // The condition is already written on the auxiliary table's key.
    if (TAbstractRowStorage* Cache = FAuxTable->GetCacheStorage())
      Cache->GetRows(Results, Condition, 0);
    return;
  }
  std::unique_ptr<TCondition> Translated = Condition->CreateFieldTranslatedCopy(
      [this](TDataField* Field, uint8_t& ConflictAction, bool& KeepOriginal) {
        return TranslateToAuxField(Field, ConflictAction, KeepOriginal);
      });
  GetCachedRows(Results, Translated.get());
}

void TDataField::GetRowsUnfiltered(TStrings* Results, TCondition* Condition) {
  RTL_ASSERT(Results != nullptr, "TDataField.GetRows: Results <> nil");
  if (FAuxTable == nullptr) return;
  GetCachedRows(Results, Condition);
}

}  // namespace translator
