// Quilt patches: the AND of quilt fields, at most one per data field (a field the patch does not
// hold is unrestricted, so an empty patch accepts everything); and the owning list of a quilt's
// patches.
//
// Threads: the const members of a patch and its tests of values and rows may run on several
// threads at once (the set of its fields is made under its own guard); every change needs the
// patch alone.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "translator/conditions/QuiltField.h"
#include "translator/conditions/QuiltPool.h"

namespace translator {

class TQuiltPatch : public TCustomQuilt {
 public:
  TQuiltPatch();
  ~TQuiltPatch() override;
  TQuiltPatch(const TQuiltPatch&) = delete;
  TQuiltPatch& operator=(const TQuiltPatch&) = delete;
  static void* operator new(size_t Size) { return TQuiltPooled<TQuiltPatch>::New(Size); }
  static void operator delete(void* Block, size_t Size) {
    TQuiltPooled<TQuiltPatch>::Delete(Block, Size);
  }

  // A new patch holding copies of all quilt fields.
  std::unique_ptr<TQuiltPatch> Copy();
  // Frees every field, then adds a copy of each field of Src.
  void CopyFrom(TQuiltPatch* Src);
  TQuiltFieldList& Fields() { return FFields; }

  // The field's quilt field; with CreateIfMissing a new unrestricted one is made and added.
  TQuiltField* FindQuiltField(const TDataField* Field, bool CreateIfMissing);
  TQuiltField* FindOrCreateQuiltField(const TDataField* Field) {
    return FindQuiltField(Field, true);
  }
  // The quilt field of Field (made when missing) takes a copy of QF's intervals.
  void SetQuiltField(TDataField* Field, TQuiltField* QF);
  // Takes QF under its field; a QF without owner gets this patch as owner. One this patch holds
  // already stays as it is; one another condition holds is refused and left to it.
  void InternalAddQuiltField(std::unique_ptr<TQuiltField> QF);
  void IntersectField(TQuiltField* QF);
  void IntersectPatch(TQuiltPatch* Q);

  // P \ Q as disjoint patches appended to OutList (the caller owns them); true when P and Q
  // overlap, and Intersection then holds P ∩ Q (the caller frees it).
  static bool SubtractPatch(TQuiltPatch* P, TQuiltPatch* Q,
                            std::vector<std::unique_ptr<TQuiltPatch>>& OutList,
                            std::unique_ptr<TQuiltPatch>& Intersection);
  // Whether P accepts every row Q accepts, on Fields (P's own fields when nil).
  static bool PatchCovers(TQuiltPatch* P, TQuiltPatch* Q, bool& Overlap,
                          const TDataFieldSet* Fields);
  std::unique_ptr<TQuiltPatch> CreateFieldTranslatedPatchCopy(const TTranslateFieldFunc& Translate);

  // ---- Condition interface.
  void CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) override;
  bool CanTestValues() const override { return true; }
  bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) override;
  bool AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) override;
  bool AcceptsValue(TDataField* Field, const TValue& Value) override;
  std::unique_ptr<TCondition> CreateCopy() override;
  std::unique_ptr<TCondition> CreateFieldTranslatedCopy(
      const TTranslateFieldFunc& Translate) override;
  bool IsUnrestricted(TDataTable* Table) override;
  bool AcceptsNoRowOf(TDataTable* Table) override;
  bool AcceptsAllValues(TDataField* Field) override;
  bool AcceptsNoValue(TDataField* Field) override;
  bool GetOnlyValue(TDataField* Field, TValue& Value) override;
  void ForEachField(const TConditionFieldProc& Proc) override;

  // ---- Quilt interface.
  const TDataFieldSet* GetFieldSet() override { return FFields.GetFieldSet(); }
  std::unique_ptr<TCommonQuilt> CopyQuilt() override;
  bool Covers(TCondition* Other) override;
  void Clear() override;  // no field left: accepts everything
  void RestrictToFields(const TDataFieldSet* Fields) override;
  bool IsUniversal(const TDataFieldSet* Fields) override;
  bool IsEmptyOn(const TDataFieldSet* Fields) override;
  TQuilt* AsQuilt(bool& MustFree) override;

  // Told when the set of fields changes (the owning quilt's cached field set depends on it).
  std::function<void()> OnFieldsChange;
  // Drops every handler set on it or its fields: a patch a union takes over joins the quilt as
  // a copy of it would, and tells its former holder nothing of what becomes of it.
  void ForgetHandlers();
  // The flag every quilt field's values raise on a change (see TQuiltValueList::Watch), also
  // for fields added later; the quilt that holds the patch sets it.
  void Watch(bool* Flag);

 protected:
  std::unique_ptr<TCommonQuilt> UnionOwned(std::unique_ptr<TCommonQuilt> Self,
                                           TQuiltOperand Other) override;
  std::unique_ptr<TCommonQuilt> SubtractOwned(std::unique_ptr<TCommonQuilt> Self,
                                              TQuiltOperand Other) override;
  std::unique_ptr<TCommonQuilt> IntersectOwned(std::unique_ptr<TCommonQuilt> Self,
                                               TQuiltOperand Other) override;
  // Unrestricted fields dropped; a patch left with one restricted field gives that field.
  std::unique_ptr<TCommonQuilt> SimplifyOwned(std::unique_ptr<TCommonQuilt> Self) override;

 private:
  // Self as the one patch of a new quilt, Operation applied to that quilt; a result of one
  // patch is returned as that patch.
  static std::unique_ptr<TCommonQuilt> ThroughQuilt(std::unique_ptr<TCommonQuilt> Self,
                                                    const std::function<void(TQuilt&)>& Operation);

  TQuiltFieldList FFields;
  bool* FWatch = nullptr;
};

// The owning list of a quilt's patches with the cached union of their field sets.
class TQuiltPatchList : public platform::rtl::TObject {
 public:
  TQuiltPatchList() = default;
  ~TQuiltPatchList() override;
  TQuiltPatchList(const TQuiltPatchList&) = delete;
  TQuiltPatchList& operator=(const TQuiltPatchList&) = delete;

  TQuiltPatch* Add(std::unique_ptr<TQuiltPatch> Patch);
  void Clear();
  void Delete(int Index);  // frees the patch
  // Frees the patches at Indices (from the last to the first) and closes the list up once.
  void DeleteAll(const std::vector<int>& Indices);
  // Takes the patch out without freeing it (nil when it is not in the list).
  std::unique_ptr<TQuiltPatch> Extract(TQuiltPatch* Patch);
  // The same for the patch at Index.
  std::unique_ptr<TQuiltPatch> ExtractAt(int Index);
  int IndexOf(const TQuiltPatch* Patch) const;  // -1 when it is not in the list
  int Count() const { return static_cast<int>(FItems.size()); }
  TQuiltPatch* Items(int Index) const;
  const TDataFieldSet* GetFieldSet() const;
  // The field set is stale: a patch's fields changed in place.
  void InvalidateFieldSet() { FFieldSet.MarkStale(); }
  void SetOnChange(std::function<void()> Handler) { FOnChange = std::move(Handler); }
  // Exchanges the patches (the handlers stay with their lists).
  void Swap(TQuiltPatchList& Other);
  // Takes Items as its patches and hands the ones it held back.
  std::vector<std::unique_ptr<TQuiltPatch>> Exchange(
      std::vector<std::unique_ptr<TQuiltPatch>> Items);

 private:
  void Changed();
  // Takes the patch at Index out of the list, without telling anyone.
  std::unique_ptr<TQuiltPatch> ExtractItem(int Index);

  // The patches, owned: raw pointers, so that taking one out of a long list moves its tail as
  // plain memory (the list frees them).
  std::vector<TQuiltPatch*> FItems;
  TQuiltFieldSetCache FFieldSet;
  std::function<void()> FOnChange;
};

}  // namespace translator
