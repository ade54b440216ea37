// Quilts: the OR of patches (a quilt without patches accepts nothing). Adding a patch keeps the
// quilt small: patches that accept nothing are dropped, a covered patch is dropped, patches the
// new one covers are deleted, and two patches that differ in one field only are merged.
//
// Threads: the const members of a quilt, and the tests, comparisons and covering tests that only
// read it (the mirror and its index are made on the first read, under the mirror's lock), may run
// on several threads at once; every change needs the quilt alone.
#pragma once

#include <memory>
#include <vector>

#include "translator/conditions/QuiltMirror.h"
#include "translator/conditions/QuiltPatch.h"

namespace translator {

class TQuiltWalkIndex;

class TQuilt : public TCustomQuilt {
 public:
  TQuilt();
  ~TQuilt() override;
  TQuilt(const TQuilt&) = delete;
  TQuilt& operator=(const TQuilt&) = delete;

  // A new quilt holding copies of all patches (added without merging).
  std::unique_ptr<TQuilt> Copy();
  int PatchCount() const { return FPatches.Count(); }
  TQuiltPatch* Patches(int Index) const { return FPatches.Items(Index); }

  // Adds a patch with covering and merging; the quilt takes Patch over or frees it. A patch
  // another condition owns is refused and left as it is.
  void AddPatch(std::unique_ptr<TQuiltPatch> Patch);
  // Appends without covering or merging (a patch that accepts nothing is freed instead); a
  // patch another condition owns is refused as by AddPatch.
  void InternalAddPatch(std::unique_ptr<TQuiltPatch> Patch);
  // The covering and merging step of AddPatch: true when Patch is covered or absorbed, so that
  // it is not to be added (it stays the caller's). Patch may not be owned by a condition.
  bool MergePatch(TQuiltPatch& Patch);
  // Whether the quilt takes the shortcuts that give the same results as the plain walks over
  // its patches (on by default; tests turn them off to compare).
  static bool Shortcuts();
  static void SetShortcuts(bool On);
  // Takes Patch out without freeing it; it loses its owner (nil when it is not here).
  std::unique_ptr<TQuiltPatch> ExtractPatch(TQuiltPatch* Patch);
  // Adds a copy of each patch of Q, merged or appended.
  void AddQuilt(TQuilt* Q, bool Merge);
  void AddQuiltMerged(TQuilt* Q) { AddQuilt(Q, true); }
  void CopyFrom(TQuilt* Q);

  // ---- Set operations in place; C must be a quilt of this family.
  void UnionWith(TCondition* C);
  void SubtractCondition(TCondition* C);
  void IntersectWith(TCondition* C);
  // Patch may be one of this quilt's own; Overlap is only ever set to true.
  void SubtractPatch(TQuiltPatch* Patch, bool& Overlap);
  void SubtractQuilt(TQuilt* Q, bool& Overlap);
  void IntersectPatch(TQuiltPatch* Patch);  // patches that become empty stay
  void IntersectQuilt(TQuilt* Q);

  // ---- Covering and comparing.
  // Whether A accepts every row B accepts, seen on Fields (nil: all fields).
  static bool CoversQuilt(TQuilt* A, TQuilt* B, bool& Overlap, const TDataFieldSet* Fields);
  bool CoversPatch(TQuiltPatch* Patch, const TDataFieldSet* Fields);
  bool CoversAllPatches(TQuilt* Q, const TDataFieldSet* Fields);
  // 0 equal, 1 disjoint, 2 overlapping, 3 B strictly wider, 4 A strictly wider.
  static int CompareQuilts(TQuilt* A, TQuilt* B, const TDataFieldSet* Fields);

  // ---- Condition interface.
  bool CanTestValues() const override { return PatchCount() < 2; }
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
  // True when every patch that accepts values of Field pins the same one value.
  bool GetOnlyValue(TDataField* Field, TValue& Value) override;
  void ForEachField(const TConditionFieldProc& Proc) override;

  // ---- Quilt interface.
  const TDataFieldSet* GetFieldSet() override { return FPatches.GetFieldSet(); }
  std::unique_ptr<TCommonQuilt> CopyQuilt() override;
  bool Covers(TCondition* Other) override;
  void Clear() override;  // no patch: accepts nothing
  void RestrictToFields(const TDataFieldSet* Fields) override;
  bool IsUniversal(const TDataFieldSet* Fields) override;
  bool IsEmptyOn(const TDataFieldSet* Fields) override;
  TQuilt* AsQuilt(bool& MustFree) override;

 protected:
  // In place: the result is Self.
  std::unique_ptr<TCommonQuilt> UnionOwned(std::unique_ptr<TCommonQuilt> Self,
                                           TQuiltOperand Other) override;
  std::unique_ptr<TCommonQuilt> SubtractOwned(std::unique_ptr<TCommonQuilt> Self,
                                              TQuiltOperand Other) override;
  std::unique_ptr<TCommonQuilt> IntersectOwned(std::unique_ptr<TCommonQuilt> Self,
                                               TQuiltOperand Other) override;
  // A quilt of one patch gives that patch simplified; any other stays itself.
  std::unique_ptr<TCommonQuilt> SimplifyOwned(std::unique_ptr<TCommonQuilt> Self) override;

 private:
  friend class TQuiltCoverTest;  // reads the mirrors
  // The mirror of the patches when it is usable (made anew when stale), else nil.
  const TQuiltMirror* NumberMirror();
  // NumberMirror with the index of the patches' bounds made (see TQuiltIndex), or its settled
  // index.
  const TQuiltMirror* IndexedMirror();
  const TQuiltMirror* SettledMirror();
  struct TCoverPair;
  // CoversQuilt of the pair's quilts, A over B or (Reversed) B over A.
  static bool CoversPair(TCoverPair& Pair, bool Reversed, bool& Overlap);
  // Whether some patch passes Test (false without patches), or every patch does (true without).
  template <class F>
  bool AnyPatch(F Test) const;
  template <class F>
  bool EveryPatch(F Test) const;
  // Refuses a patch another condition owns (letting go of it) with "<Class>.<Operation>:
  // APatch is already owned by another TCondition!".
  void CheckFree(std::unique_ptr<TQuiltPatch>& Patch, const char* Operation) const;
  // Makes the quilt the owner of Patch and the listener to its field changes, or lets go.
  void Adopt(TQuiltPatch* Patch);
  static void Release(TQuiltPatch* Patch);
  // Deletes the patch at Index (and its record while a subtraction keeps them).
  void DeletePatch(int Index);
  // ExtractPatch of the patch at Index.
  std::unique_ptr<TQuiltPatch> ExtractAt(int Index);
  // Deletes the patches at Indices (from the last to the first) in one pass.
  void DeletePatches(const std::vector<int>& Indices);
  void ClearPatches();
  // The records of the patches' bounds on the given fields and on those of the quilt, kept while
  // a subtraction walks the patch objects (see TQuiltWalkIndex); the values of Others' patches
  // are placed beside the quilt's own. Indexed: whether the records are indexed (it pays for
  // larger quilts only).
  void TrackHulls(const TDataFieldSet* Fields, const std::vector<TQuiltPatch*>& Others,
                  bool Indexed);
  std::vector<TQuiltPatch*> PatchPointers() const;
  // SubtractQuilt worked out on the mirrors of both quilts (see TQuiltSubtraction); false when
  // it does not apply, and then nothing has changed.
  bool SubtractByMirror(TQuilt* Q, bool& Overlap);
  // Whether the patch at Index meets the patch of Q2Fields (in its field set's order), making in
  // it the fields the cut would make.
  bool PatchMeets(int Index, const std::vector<TQuiltField*>& Q2Fields);

  // AddPatch of a patch of one quilt field that restricts its field to some values but not to
  // all: the covering and merging walks with that field's comparison made once per patch.
  static TQuiltField* SoleField(TQuiltPatch& Patch);
  void AddOneFieldPatch(std::unique_ptr<TQuiltPatch> Patch, TQuiltField* NF,
                        const std::vector<int>* Places);

  // The places of the patches that can cover Patch (Merge: that can cover it, be covered by it
  // or merge with it), from the last to the first, as the index of the mirror lists them, or
  // while a subtraction walks the patch objects, the index of its records; false when neither
  // can (the walks then visit every patch). See TQuiltIndex.
  bool IndexedPlaces(TQuiltPatch& Patch, bool Merge, std::vector<int>& Places);
  // CoversPatch (N, nil) and the walk of MergePatch over the patches at Places (from the last to
  // the first) when given, else over all.
  bool CoversListed(TQuiltPatch& N, const std::vector<int>* Places);
  // Whether the patch at Index covers N, seen on Fields (nil: all).
  bool PatchCoversAt(int Index, TQuiltPatch& N, const TDataFieldSet* Fields);
  bool MergeListed(TQuiltPatch& N, const std::vector<int>* Places);

  // ---- The steps of MergePatch.
  // The fields a comparison with N walks (the quilt's, then N's other ones), with N's quilt
  // field of each (nil where N holds none); Mirrored: the mirror is built.
  void ListMergeFields(TQuiltPatch& N, bool Mirrored, std::vector<TDataField*>& Fields,
                       std::vector<TQuiltField*>& NFields);
  // How an existing patch P stands to a new one N over those fields (Differing: a place in
  // Fields).
  static TPatchRelation RelatePatches(TQuiltPatch& P, const std::vector<TDataField*>& Fields,
                                      const std::vector<TQuiltField*>& NFields);

  // Before the patches: they may raise its watch flag while they go.
  TQuiltMirror FMirror;
  TQuiltPatchList FPatches;
  // The patches' records while a subtraction walks the patch objects.
  std::unique_ptr<TQuiltWalkIndex> FHulls;
};

}  // namespace translator
