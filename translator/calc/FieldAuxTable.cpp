/*
 * Gives fields the condition access they call for their auxiliary-table operations. Five free
 * functions, each forwarding to a condition, a quilt or a row storage, are bundled into one record
 * by InstallConditionAccess and handed to SetConditionAccess. UninstallConditionAccess hands an
 * empty record back.
 */
#include "translator/calc/FieldAuxTable.h"

#include <memory>

#include "translator/conditions/Condition.h"
#include "translator/rows/RowStorage.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/tables/LayerAccess.h"

namespace translator {

using platform::rtl::TStrings;

namespace {
// True only when the criteria admits exactly one value of the field; the value itself is
// discarded.
bool Pins(TCommonQuilt& Criteria, TDataField* Field) {
  TValue Only;
  return Criteria.GetOnlyValue(Field, Only);
}

// Both conditions are taken as quilts, and only those GetQuilt reports as owned are freed here.
// Any Compare result but 0 (equal) counts as a difference, including one quilt covering the other.
bool Differ(TCondition& Old, TCondition& New, const TDataTable& Table) {
  bool OldOwned = false;
  TCommonQuilt* A = Old.GetQuilt(OldOwned);
  std::unique_ptr<TCommonQuilt> FreeA(OldOwned ? A : nullptr);
  bool NewOwned = false;
  TCommonQuilt* B = New.GetQuilt(NewOwned);
  std::unique_ptr<TCommonQuilt> FreeB(NewOwned ? B : nullptr);
  TDataFieldSet Fields;
  Fields.AddTableFields(&Table, true, true, false);
  return A->Compare(B, &Fields) != 0;
}

TChangeStamp ChangeTime(const TAbstractRowStorage& Storage) { return Storage.ChangeTime(); }

void GetRows(TAbstractRowStorage& Storage, TStrings* Results, TCondition* Condition,
             TCommonQuilt* Criteria) {
  // When at most one side restricts, that side goes straight to the storage, or nil when neither
  // does.
  if (Criteria == nullptr || Condition == nullptr) {
    Storage.GetRows(Results, Condition != nullptr ? Condition : Criteria, 0);
    return;
  }
  // Both restrict: the rows that satisfy both, rather than none.
  TCommonQuilt* Own = Condition->GetOwnedQuilt().release();
  std::unique_ptr<TCommonQuilt> Both(Own->Intersect(Criteria, false));
  Storage.GetRows(Results, Both.get(), 0);
}

// Each field of the copy is carried over by the field's own TranslateToAuxField, which also sets
// the conflict action and keep flag for it.
std::shared_ptr<TCondition> Translate(TCondition& Condition, TDataField& Field) {
  return Condition.CreateFieldTranslatedCopy(
      [&Field](TDataField* Other, uint8_t& ConflictAction, bool& KeepOriginal) {
        return Field.TranslateToAuxField(Other, ConflictAction, KeepOriginal);
      });
}
}  // namespace

void InstallConditionAccess() {
  SetConditionAccess({.Pins = Pins,
                      .Differ = Differ,
                      .ChangeTime = ChangeTime,
                      .GetRows = GetRows,
                      .Translate = Translate});
}

void UninstallConditionAccess() { SetConditionAccess({}); }

}  // namespace translator
