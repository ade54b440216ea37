/*
 * Builds the quilt conditions a cache load uses. Each one restricts at most the table's first
 * RestrictedKeyCount fields plus, where given, the fields in the caller's set. Nil field slots in
 * the table are skipped or add nothing.
 */
#include "translator/calc/CacheLoadPolicy.h"

#include <algorithm>

#include "translator/rows/AbstractRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

int TDefaultCacheLoadPolicy::RestrictedKeyCount(const TDataTable* Table) const {
  // With 3 keys and NoCriteriaKeyCount 1, the first 2 keys are restricted; with NoCriteriaKeyCount
  // 5, none are, because the result is clamped at 0.
  return std::max(0, Table->KeyCount() - NoCriteriaKeyCount);
}

std::unique_ptr<TCondition> TDefaultCacheLoadPolicy::GetLoadCondition(TDataTable* Table,
                                                                      TCondition* Condition,
                                                                      const TDataFieldSet* Fields) {
  if (Condition == nullptr) return std::make_unique<TQuiltPatch>();
  // The condition's own quilt is narrowed in place and returned, so the caller owns it.
  std::unique_ptr<TCommonQuilt> Quilt = Condition->GetOwnedQuilt();
  TDataFieldSet Kept;
  const int Restricted = RestrictedKeyCount(Table);
  for (int i = 0; i < Table->GetFieldCount(); ++i)
    if (i < Restricted || TDataFieldSet::ContainsTableField(Fields, Table, i))
      Kept.AddField(Table->GetField(i));  // a freed field's empty slot adds nothing
  Quilt->RestrictToFields(&Kept);
  return Quilt;
}

std::unique_ptr<TQuiltPatch> TDefaultCacheLoadPolicy::GetLoadConditionForKeys(
    TDataTable* Table, const std::vector<std::string>& KeyTexts) {
  auto Patch = std::make_unique<TQuiltPatch>();
  // Texts beyond the restricted keys are dropped: 3 texts against 2 restricted keys use only the
  // first two.
  const int Count = std::min(static_cast<int>(KeyTexts.size()), RestrictedKeyCount(Table));
  for (int i = 0; i < Count; ++i)
    if (TDataField* Key = Table->GetField(i))
      Patch->FindOrCreateQuiltField(Key)->AddValue(StringValue(KeyTexts[static_cast<size_t>(i)]));
  return Patch;
}

std::unique_ptr<TQuiltPatch> TDefaultCacheLoadPolicy::GetLoadConditionForRow(
    TDataTable* Table, TAbstractRow* Row, const std::vector<TDataField*>& LookupFields,
    const TDataFieldSet* Fields) {
  auto Patch = std::make_unique<TQuiltPatch>();
  const int Restricted = RestrictedKeyCount(Table);
  // A row of this table supplies its key values by index, so LookupFields and Fields play no part
  // here.
  if (Row->DataTable() == Table) {
    for (int i = 0; i < Restricted; ++i)
      if (TDataField* Key = Table->GetField(i))
        Patch->FindOrCreateQuiltField(Key)->AddValue(Row->GetIndexValue(i));
    return Patch;
  }
  for (int i = 0; i < Table->GetFieldCount(); ++i) {
    if (i >= Restricted && !TDataFieldSet::ContainsTableField(Fields, Table, i)) continue;
    TDataField* Field = Table->GetField(i);
    if (!Field) continue;  // a freed field's empty slot
    // The row may know the field only through a field of its own that looks it up.
    auto Lookup = std::find_if(LookupFields.begin(), LookupFields.end(), [Field](TDataField* F) {
      return F != nullptr && F->LookupKey() == Field;
    });
    // A field the row knows only through a lookup takes the value of the first field in
    // LookupFields whose LookupKey it is. A field for which the row has no value stays
    // unrestricted.
    TDataField* Source = Lookup != LookupFields.end() ? *Lookup : Field;
    if (Row->FieldHasValue(Source))
      Patch->FindOrCreateQuiltField(Field)->AddValue(Row->GetFieldValue(Source));
  }
  return Patch;
}

}  // namespace translator
