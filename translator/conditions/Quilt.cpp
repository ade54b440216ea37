#include "translator/conditions/Quilt.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>
#include <vector>

#include "translator/conditions/QuiltCover.h"
#include "translator/conditions/QuiltIndex.h"
#include "translator/conditions/QuiltSubtraction.h"
#include "translator/conditions/QuiltWalkIndex.h"
#include "translator/tables/DataField.h"

namespace translator {

using platform::rtl::Exception;

namespace {
// Drops the quilt's records when the subtraction that made them ends, also by an exception.
struct THullsScope {
  std::unique_ptr<TQuiltWalkIndex>& Hulls;
  bool Own;
  ~THullsScope() {
    if (Own) Hulls.reset();
  }
};
}  // namespace

template <class F>
bool TQuilt::AnyPatch(F Test) const {
  for (int i = 0; i < PatchCount(); ++i)
    if (Test(*Patches(i))) return true;
  return false;
}

template <class F>
bool TQuilt::EveryPatch(F Test) const {
  for (int i = 0; i < PatchCount(); ++i)
    if (!Test(*Patches(i))) return false;
  return true;
}

TQuilt::TQuilt() {
  FPatches.SetOnChange([this] { Changed(); });
}

TQuilt::~TQuilt() { FPatches.SetOnChange(nullptr); }

void TQuilt::Adopt(TQuiltPatch* Patch) {
  Patch->SetOwner(this);
  // A patch that gains or loses a field changes the quilt's field set and its mirror; a change
  // of its values changes the mirror.
  Patch->OnFieldsChange = [this] {
    FPatches.InvalidateFieldSet();
    *FMirror.Watch() = true;
  };
  Patch->Watch(FMirror.Watch());
}

void TQuilt::Release(TQuiltPatch* Patch) {
  Patch->SetOwner(nullptr);
  Patch->OnFieldsChange = nullptr;
  Patch->Watch(nullptr);
}

std::unique_ptr<TQuilt> TQuilt::Copy() {
  auto Result = std::make_unique<TQuilt>();
  // The copies' mirror is a copy of this one's (when this quilt has one).
  Result->FMirror.Invalidate();
  Result->AddQuilt(this, false);
  Result->FMirror.CopyFrom(FMirror);
  return Result;
}

// ---- Adding patches
// ------------------------------------------------------------------------------------

void TQuilt::CheckFree(std::unique_ptr<TQuiltPatch>& Patch, const char* Operation) const {
  if (Patch->Owner() == nullptr) return;
  (void)Patch.release();  // its holder's to free
  throw Exception(ClassName() + "." + Operation +
                  ": APatch is already owned by another TCondition!");
}

namespace {
// A setting, not state: tests switch it while no quilt works, reads may run on any thread.
std::atomic<bool> ShortcutsOn{true};
// A subtraction that walks the patch objects indexes their records for this many patches or
// pairs (pieces walk the quilt again).
constexpr int kIndexedSubtraction = 256;
// A quilt of this many patches and more finds the ones a patch can meet through the index of its
// mirror; fewer are walked.
constexpr int kIndexedPatches = 32;

// ---- What the outermost bounds of two patches' fields tell without a sweep over their
// intervals: the walks over patch objects pass over the patches they rule out (the index lists
// the patches whose bounds meet, not whether they differ).
enum TBounds : uint8_t {
  kFree,     // the field is absent or accepts every value
  kNothing,  // it accepts nothing: the bounds tell nothing safe
  kRange     // it has outermost bounds
};
TBounds BoundsOf(const TQuiltField* QF) {
  if (!QF || !QF->Values().IsRestricted()) return kFree;
  const TQuiltValueList& V = QF->Values();
  if (V.Count() == 0) return kNothing;
  return V.Count() == 1 && V.FirstStart().Infinite && V.LastEnd().Infinite ? kFree : kRange;
}

// Whether P surely neither covers N, nor is covered by it, nor merges with it (Fields and N's
// quilt fields of them as MergePatch lists them): two fields lie apart, or one lies apart and
// another surely differs, so that a comparison field by field finds two differing fields, one
// of them disjoint.
bool SurelyApart(TQuiltPatch& P, const std::vector<TDataField*>& Fields,
                 const std::vector<TQuiltField*>& NFields) {
  int Apart = 0, Different = 0;
  for (size_t f = 0; f < Fields.size() && Apart < 2; ++f) {
    TQuiltField* PF = P.FindQuiltField(Fields[f], false);
    TQuiltField* NF = NFields[f];
    const TBounds PB = BoundsOf(PF), NB = BoundsOf(NF);
    if (PB == kNothing || NB == kNothing) return false;
    if (PB != NB) {
      ++Different;
    } else if (PB == kRange) {
      const TQuiltValueList &PV = PF->Values(), &NV = NF->Values();
      if (TQuiltField::HullsApart(PF, NF))
        ++Apart;
      else if (PV.CompareStarts(PV.FirstStart(), NV.FirstStart()) != 0 ||
               PV.CompareEnds(PV.LastEnd(), NV.LastEnd()) != 0)
        ++Different;
    }
  }
  return Apart >= 2 || (Apart == 1 && Different > 0);
}

// Whether P may cover N: false when a field P restricts is one N leaves free, or one where N's
// outermost bounds reach outside P's.
bool MayCover(TQuiltPatch& P, TQuiltPatch& N) {
  for (TQuiltField* PF : P.Fields().Items()) {
    const TBounds PB = BoundsOf(PF);
    if (PB == kFree) continue;
    TQuiltField* NF = PB == kRange ? N.FindQuiltField(PF->GetField(), false) : nullptr;
    const TBounds NB = BoundsOf(NF);
    if (PB == kNothing || NB == kNothing) return true;
    if (NB == kFree) return false;
    const TQuiltValueList &PV = PF->Values(), &NV = NF->Values();
    if (PV.CompareStarts(NV.FirstStart(), PV.FirstStart()) < 0 ||
        PV.CompareEnds(NV.LastEnd(), PV.LastEnd()) > 0)
      return false;
  }
  return true;
}
}  // namespace

bool TQuilt::Shortcuts() { return ShortcutsOn; }

void TQuilt::SetShortcuts(bool On) { ShortcutsOn = On; }

void TQuilt::AddPatch(std::unique_ptr<TQuiltPatch> Patch) {
  // Ownership first: a patch another condition holds must not be freed here.
  CheckFree(Patch, "AddPatch");
  if (Patch->IsEmptyOn(nullptr)) return;  // freed
  BeginUpdate();
  try {
    // The patches that can cover it, be covered by it or merge with it, when the index can
    // list them; both steps visit only those.
    std::vector<int> Places;
    const std::vector<int>* Listed = IndexedPlaces(*Patch, true, Places) ? &Places : nullptr;
    TQuiltField* NF = ShortcutsOn && !FHulls ? SoleField(*Patch) : nullptr;
    if (NF)
      AddOneFieldPatch(std::move(Patch), NF, Listed);
    else if (!CoversListed(*Patch, Listed) && !MergeListed(*Patch, Listed))
      InternalAddPatch(std::move(Patch));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

bool TQuilt::IndexedPlaces(TQuiltPatch& Patch, bool Merge, std::vector<int>& Places) {
  if (!ShortcutsOn) return false;
  if (FHulls) return FHulls->Covering(Patch, Merge, Places);
  if (PatchCount() < kIndexedPatches || !FMirror.ReadyIndexed(*this)) return false;
  std::vector<TQuiltMirror::TRange> Ranges;
  std::vector<TQuiltSpan> Spans;
  if (!FMirror.Outline(Patch, Ranges, Spans)) return false;
  // A patch that accepts nothing on a field meets no hull, though patches may cover it there.
  for (const TQuiltMirror::TRange& R : Ranges)
    if (R.Kind == TQuiltMirror::mkList && R.Count == 0) return false;
  const TQuiltIndex& Index = FMirror.Index();
  std::vector<uint32_t> Records;
  if (Merge)
    Index.Mergeable(Ranges.data(), Spans.data(), Records);
  else
    Index.Holding(Ranges.data(), Spans.data(), Records);
  Places.clear();
  Places.reserve(Records.size());
  for (uint32_t r : Records) Places.push_back(FMirror.Place(r));
  std::sort(Places.begin(), Places.end(), std::greater<>());
  Places.erase(std::unique(Places.begin(), Places.end()), Places.end());
  return true;
}

TQuiltField* TQuilt::SoleField(TQuiltPatch& Patch) {
  const TQuiltFieldItems& Fields = Patch.Fields().Items();
  if (Fields.size() != 1) return nullptr;
  TQuiltField* QF = Fields[0];
  return QF->IsUniversal(nullptr) || QF->IsEmptyOn(nullptr) ? nullptr : QF;
}

void TQuilt::AddOneFieldPatch(std::unique_ptr<TQuiltPatch> N, TQuiltField* NF,
                              const std::vector<int>* Places) {
  // With N restricting one field F only, a field-by-field comparison with a patch P reduces to
  // P's quilt field of F: the other fields N leaves free give 0 where P leaves them free too and
  // 4 (N wider) where P restricts them. So P covers N when P restricts no other field and its F
  // holds N's values (code 0 or 3); P is deleted as covered by N when N's F holds P's (code 0
  // or 4, whatever P restricts besides); P and N merge when P restricts F alone and the two
  // differ there (1 or 2); a P that restricts other fields and is not covered stays as it is.
  TDataField* F = NF->GetField();
  // A quilt of one patch that restricts F alone, and N of one interval (keys added one by one):
  // one search of the patch's values tells the code and, where they merge, takes N's in.
  if (!Places && PatchCount() == 1) {
    TQuiltField* PF = SoleField(*Patches(0));
    const int Code = PF && PF->GetField() == F ? TQuiltField::CompareUnite(PF, NF) : -1;
    if (Code == 4) {
      DeletePatch(0);  // N covers P
      InternalAddPatch(std::move(N));
    }
    if (Code >= 0) return;
  }
  enum TKind : uint8_t { kFree, kOnF, kMore };
  struct TSeen {
    TKind Kind;
    uint8_t Code;  // CompareFields (P's F, N's F); 3 when P holds no F
  };
  // Most quilts that single keys are added to hold a few patches: their records stay in place.
  // The patches visited (Places, or all), the k-th from the first on at Visited (k).
  const int Count = Places ? static_cast<int>(Places->size()) : PatchCount();
  auto Visited = [&](int k) { return Places ? (*Places)[static_cast<size_t>(Count - 1 - k)] : k; };
  constexpr int kInPlace = 8;
  TSeen Few[kInPlace];
  std::vector<TSeen> Many;
  if (Count > kInPlace) Many.resize(static_cast<size_t>(Count));
  TSeen* Seen = Count > kInPlace ? Many.data() : Few;
  bool AllEmpty = true;
  for (int k = 0; k < Count; ++k) {
    TQuiltPatch* P = Patches(Visited(k));
    TSeen& S = Seen[k];
    TQuiltField* PF = nullptr;
    bool More = false, Empty = false;
    for (TQuiltField* QF : P->Fields().Items()) {
      if (QF->GetField() == F)
        PF = QF;
      else if (!QF->IsUniversal(nullptr))
        More = true;
      Empty = Empty || QF->IsEmptyOn(nullptr);
    }
    AllEmpty = AllEmpty && Empty;
    S.Code = PF ? TQuiltField::CompareFields(PF, NF) : 3;
    const bool PFree = !PF || PF->IsUniversal(nullptr);
    S.Kind = More ? kMore : PFree ? kFree : kOnF;
    // A patch that accepts every row, or holds N's values on F alone, covers N.
    if (S.Kind == kFree || (S.Kind == kOnF && (S.Code == 0 || S.Code == 3))) return;
  }
  if (Places) AllEmpty = FMirror.Index().AllEmpty();
  if (AllEmpty) {
    ClearPatches();
    InternalAddPatch(std::move(N));
    return;
  }
  for (int k = Count - 1; k >= 0; --k) {
    const int i = Visited(k);
    const TSeen S = Seen[k];
    if (S.Code == 0 || S.Code == 4) {
      DeletePatch(i);  // N covers P
      continue;
    }
    if (S.Kind == kOnF) {
      // P differs from N on F only: P takes N's values of F. Taken out and added again, the
      // only patch left would end alone as it is: it takes them in place.
      if (PatchCount() == 1) {
        Patches(i)->FindOrCreateQuiltField(F)->UnionWith(NF);
        return;
      }
      std::unique_ptr<TQuiltPatch> Taken = ExtractAt(i);
      Taken->FindOrCreateQuiltField(F)->UnionWith(NF);
      AddPatch(std::move(Taken));
      return;
    }
  }
  InternalAddPatch(std::move(N));
}

void TQuilt::InternalAddPatch(std::unique_ptr<TQuiltPatch> Patch) {
  CheckFree(Patch, "InternalAddPatch");
  if (Patch->IsEmptyOn(nullptr)) return;  // freed
  BeginUpdate();
  Adopt(Patch.get());
  TQuiltPatch* Added = FPatches.Add(std::move(Patch));
  if (FHulls) FHulls->Append(Added);
  FMirror.Append(Added);
  EndUpdate();
}

void TQuilt::DeletePatch(int Index) {
  if (FHulls) FHulls->Erase(Index);
  FMirror.Erase(Index);
  FPatches.Delete(Index);
}

void TQuilt::DeletePatches(const std::vector<int>& Indices) {
  if (Indices.empty()) return;
  if (FHulls) FHulls->EraseAll(Indices);
  FMirror.EraseAll(Indices);
  FPatches.DeleteAll(Indices);
}

void TQuilt::ClearPatches() {
  if (FHulls) FHulls->Clear();
  FMirror.Clear();
  FPatches.Clear();
}

void TQuilt::ListMergeFields(TQuiltPatch& N, bool Mirrored, std::vector<TDataField*>& Fields,
                             std::vector<TQuiltField*>& NFields) {
  // No set object: this runs for every add, and the set is made anew after every change of the
  // patch list. While a subtraction keeps records, or the mirror is built, their fields serve: they
  // hold all of the quilt's, and the others, held by no patch, compare as equal or as wider in
  // N wherever they stand (the comparison's outcome does not hang on the order of the fields).
  const std::vector<TDataField*>* Known = FHulls     ? &FHulls->Fields()
                                          : Mirrored ? &FMirror.Fields()
                                                     : nullptr;
  if (Known) {
    Fields = *Known;
    for (TDataField* F : Fields) NFields.push_back(N.FindQuiltField(F, false));
  } else {
    for (TDataFieldSetIterator It(GetFieldSet()); !It.Eof(); It.Next()) {
      Fields.push_back(It.Field());
      NFields.push_back(N.FindQuiltField(It.Field(), false));
    }
  }
  for (TQuiltField* QF : N.Fields().Items())
    if (std::find(Fields.begin(), Fields.end(), QF->GetField()) == Fields.end()) {
      Fields.push_back(QF->GetField());
      NFields.push_back(QF);
    }
}

TPatchRelation TQuilt::RelatePatches(TQuiltPatch& P, const std::vector<TDataField*>& Fields,
                                     const std::vector<TQuiltField*>& NFields) {
  TPatchRelation Result;
  for (size_t f = 0; f < Fields.size(); ++f) {
    TQuiltField* PF = P.FindQuiltField(Fields[f], false);
    TQuiltField* NF = NFields[f];
    uint8_t c = 0;  // the field's code; a field neither holds compares as equal
    if (PF && NF)
      c = TQuiltField::CompareFields(PF, NF);
    else if (PF)
      c = PF->IsUniversal(nullptr) ? 0 : 4;  // N, unrestricted there, is wider
    else if (NF)
      c = NF->IsUniversal(nullptr) ? 0 : 3;  // P is wider
    if (!Result.Take(c, static_cast<int>(f))) break;
  }
  return Result;
}

bool TQuilt::MergePatch(TQuiltPatch& N) {
  if (N.Owner() != nullptr)
    throw Exception(ClassName() + ".MergePatch: APatch is already owned by another TCondition!");
  // A change handler told of a deletion on the way may change the quilt: then every patch is
  // walked.
  std::vector<int> Places;
  const bool Listed = (UpdateCount() > 0 || !OnChange()) && IndexedPlaces(N, true, Places);
  return MergeListed(N, Listed ? &Places : nullptr);
}

bool TQuilt::MergeListed(TQuiltPatch& N, const std::vector<int>* Places) {
  if (IsEmptyOn(nullptr)) {
    ClearPatches();
    return false;
  }
  std::vector<TDataField*> Fields;
  std::vector<TQuiltField*> NFields;
  ListMergeFields(N, Places != nullptr, Fields, NFields);
  // While a subtraction walks the patch objects, the patches' bounds pass over the patches N
  // surely cannot merge with.
  const bool Bounded = FHulls && ShortcutsOn;
  const int Total = PatchCount();
  const int Count = Places ? static_cast<int>(Places->size()) : Total;
  // The patches from the last to the first (places below the current one stay: only the
  // current patch is deleted on the way).
  for (int k = 0; k < Count; ++k) {
    const int i = Places ? (*Places)[static_cast<size_t>(k)] : Total - 1 - k;
    TQuiltPatch* P = Patches(i);
    if (P->IsUniversal(nullptr)) return true;
    if (Bounded && SurelyApart(*P, Fields, NFields)) continue;
    const TPatchRelation Relation = RelatePatches(*P, Fields, NFields);
    if (Relation.Code == 4) {
      DeletePatch(i);  // N covers P
      continue;
    }
    if (Relation.Code == 0 || Relation.Code == 3) return true;  // P covers N
    if (Relation.Single) {
      // The patches differ in one field only: P takes N's values of it.
      std::unique_ptr<TQuiltPatch> Taken = ExtractAt(i);
      TDataField* Differing = Fields[static_cast<size_t>(Relation.Differing)];
      Taken->FindOrCreateQuiltField(Differing)->UnionWith(N.FindOrCreateQuiltField(Differing));
      AddPatch(std::move(Taken));
      return true;
    }
  }
  return false;
}

std::unique_ptr<TQuiltPatch> TQuilt::ExtractPatch(TQuiltPatch* Patch) {
  const int Index = FPatches.IndexOf(Patch);
  return Index < 0 ? nullptr : ExtractAt(Index);
}

std::unique_ptr<TQuiltPatch> TQuilt::ExtractAt(int Index) {
  if (FHulls) FHulls->Erase(Index);
  FMirror.Erase(Index);
  std::unique_ptr<TQuiltPatch> Result = FPatches.ExtractAt(Index);
  Release(Result.get());
  return Result;
}

void TQuilt::AddQuilt(TQuilt* Q, bool Merge) {
  // Copies first: Q may be this quilt, which the adding changes.
  std::vector<std::unique_ptr<TQuiltPatch>> Copies;
  for (int i = 0; i < Q->PatchCount(); ++i) Copies.push_back(Q->Patches(i)->Copy());
  for (auto& P : Copies) {
    if (Merge)
      AddPatch(std::move(P));
    else
      InternalAddPatch(std::move(P));
  }
}

void TQuilt::CopyFrom(TQuilt* Q) {
  if (Q == this) return;
  Clear();
  AddQuilt(Q, false);
}

// ---- Set operations
// ----------------------------------------------------------------------------------

void TQuilt::UnionWith(TCondition* C) {
  TQuiltForm Q(C);
  AddQuiltMerged(Q.Quilt());
}

void TQuilt::SubtractCondition(TCondition* C) {
  TQuiltForm Q(C);
  bool Overlap = false;
  SubtractQuilt(Q.Quilt(), Overlap);
}

void TQuilt::IntersectWith(TCondition* C) {
  BeginUpdate();
  if (auto* Q = dynamic_cast<TQuilt*>(C)) {
    IntersectQuilt(Q);
  } else if (auto* P = dynamic_cast<TQuiltPatch*>(C)) {
    IntersectPatch(P);
  } else {
    TQuiltForm Q(C);
    IntersectQuilt(Q.Quilt());
  }
  EndUpdate();
}

void TQuilt::TrackHulls(const TDataFieldSet* Fields, const std::vector<TQuiltPatch*>& Others,
                        bool Indexed) {
  std::vector<TDataField*> List;
  for (TDataFieldSetIterator It(GetFieldSet()); !It.Eof(); It.Next()) List.push_back(It.Field());
  for (TDataFieldSetIterator It(Fields); !It.Eof(); It.Next())
    if (std::find(List.begin(), List.end(), It.Field()) == List.end()) List.push_back(It.Field());
  FHulls = std::make_unique<TQuiltWalkIndex>(std::move(List), PatchPointers(), Others,
                                             Indexed && ShortcutsOn);
}

std::vector<TQuiltPatch*> TQuilt::PatchPointers() const {
  std::vector<TQuiltPatch*> Result;
  Result.reserve(static_cast<size_t>(PatchCount()));
  for (int i = 0; i < PatchCount(); ++i) Result.push_back(Patches(i));
  return Result;
}

bool TQuilt::PatchMeets(int Index, const std::vector<TQuiltField*>& Q2Fields) {
  // As the cut walks Q2's fields: a field P lacks is made (unrestricted, so it meets), and the
  // walk stops at the first field where they lie apart.
  // A field that accepts every value meets Q2's (Q2 accepts something), and two single intervals
  // meet where their bounds do not lie apart.
  TQuiltPatch* P = Patches(Index);
  const bool Quick = ShortcutsOn;
  for (TQuiltField* QF : Q2Fields) {
    TQuiltField* PF = P->FindOrCreateQuiltField(QF->GetField());
    if (Quick && !PF->Values().IsRestricted()) continue;
    if (Quick && PF->GetCount() == 1 && QF->GetCount() == 1 && QF->Values().IsRestricted()) {
      if (TQuiltField::HullsApart(PF, QF)) return false;
      continue;
    }
    if (!TQuiltField::FieldsMeet(PF, QF)) return false;
  }
  return true;
}

void TQuilt::SubtractPatch(TQuiltPatch* Q2, bool& Overlap) {
  if (Q2->Owner() == this) {
    // One of this quilt's own patches, which the cut below may free: a copy is subtracted.
    const std::unique_ptr<TQuiltPatch> Own = Q2->Copy();
    SubtractPatch(Own.get(), Overlap);
    return;
  }
  BeginUpdate();
  try {
    THullsScope Scope{FHulls, !FHulls};
    if (Scope.Own) TrackHulls(Q2->GetFieldSet(), {Q2}, PatchCount() >= kIndexedSubtraction);
    // Only the patches that meet Q2 change: each gives way to its pieces outside Q2, which are
    // then added with covering and merging. The others stay as they are: they were merged when
    // they came in, and adding them all again would cost a pass over the quilt for each.
    std::vector<std::unique_ptr<TQuiltPatch>> Pieces;
    // Q2's fields once, in its field set's order.
    std::vector<TQuiltField*> Q2Fields;
    if (!Q2->IsEmptyOn(nullptr)) {
      for (TDataFieldSetIterator It(Q2->GetFieldSet()); !It.Eof(); It.Next())
        Q2Fields.push_back(Q2->FindQuiltField(It.Field(), false));
      // Records made for other fields are made anew for these too: the merging of the pieces
      // compares patches on the records' fields.
      for (TQuiltField* QF : Q2Fields)
        if (FHulls->FieldIndex(QF->GetField()) < 0) {
          TrackHulls(Q2->GetFieldSet(), {Q2}, PatchCount() >= kIndexedSubtraction);
          break;
        }
      // The patches from the last to the first; the index lists the ones that may meet Q2 and
      // the ones the walk makes a field in.
      std::vector<int> Places;
      const bool Listed = ShortcutsOn && FHulls->Meeting(*Q2, Places);
      const int Total = PatchCount();
      const int Count = Listed ? static_cast<int>(Places.size()) : Total;
      // The patches cut go once the walk is done, in one pass: the walk goes down the list, so
      // the places it has still to visit do not move meanwhile.
      std::vector<int> Cut;
      try {
        for (int k = 0; k < Count; ++k) {
          const int i = Listed ? Places[static_cast<size_t>(k)] : Total - 1 - k;
          if (!PatchMeets(i, Q2Fields)) continue;
          std::unique_ptr<TQuiltPatch> Intersection;
          if (TQuiltPatch::SubtractPatch(Patches(i), Q2, Pieces, Intersection)) {
            Overlap = true;
            Cut.push_back(i);
          }
        }
      } catch (...) {
        DeletePatches(Cut);
        throw;
      }
      DeletePatches(Cut);
    }
    for (auto& Piece : Pieces) AddPatch(std::move(Piece));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TQuilt::SubtractQuilt(TQuilt* Q, bool& Overlap) {
  Overlap = false;
  std::unique_ptr<TQuilt> Own;
  if (Q == this) {  // subtracting the quilt from itself: walk a copy
    Own = Copy();
    Q = Own.get();
  }
  if (SubtractByMirror(Q, Overlap)) return;
  // One set of bounds records for the whole walk. A change handler may change patches in place
  // when a subtraction reports: then each subtraction makes its own.
  THullsScope Scope{FHulls, !FHulls};
  for (int i = 0; i < Q->PatchCount() && PatchCount() > 0; ++i) {
    if (Scope.Own && !FHulls && !OnChange())
      TrackHulls(Q->GetFieldSet(), Q->PatchPointers(),
                 int64_t{PatchCount()} * Q->PatchCount() >= kIndexedSubtraction);
    SubtractPatch(Q->Patches(i), Overlap);
  }
}

namespace {
// A new patch of the fields the ranges hold.
std::unique_ptr<TQuiltPatch> PatchOf(const std::vector<TDataField*>& Fields,
                                     const TQuiltMirror::TRange* Ranges, const TQuiltSpan* Spans) {
  auto P = std::make_unique<TQuiltPatch>();
  size_t Count = 0;
  for (size_t f = 0; f < Fields.size(); ++f) Count += Ranges[f].Kind != TQuiltMirror::mkAbsent;
  P->Fields().Reserve(Count);
  for (size_t f = 0; f < Fields.size(); ++f) {
    const TQuiltMirror::TRange& R = Ranges[f];
    if (R.Kind == TQuiltMirror::mkAbsent) continue;
    auto QF = std::make_unique<TQuiltField>(Fields[f]);
    if (R.Kind == TQuiltMirror::mkList) QF->AssignSpans(Spans + R.First, R.Count);
    P->InternalAddQuiltField(std::move(QF));
  }
  return P;
}
}  // namespace

const TQuiltMirror* TQuilt::NumberMirror() {
  return ShortcutsOn && FMirror.Ready(*this) ? &FMirror : nullptr;
}

const TQuiltMirror* TQuilt::IndexedMirror() {
  return ShortcutsOn && FMirror.ReadyIndexed(*this) ? &FMirror : nullptr;
}

const TQuiltMirror* TQuilt::SettledMirror() {
  return ShortcutsOn && FMirror.ReadySettled(*this) ? &FMirror : nullptr;
}

bool TQuilt::SubtractByMirror(TQuilt* Q, bool& Overlap) {
  // A change handler may look at the quilt after each patch of Q: the walk over the objects
  // shows it every step.
  if (!ShortcutsOn || FHulls || OnChange() || PatchCount() == 0 || Q->PatchCount() == 0)
    return false;
  if (!FMirror.Ready(*this) || !Q->FMirror.Ready(*Q)) return false;
  const std::vector<TQuiltPatch*> Objects = PatchPointers();
  TQuiltSubtraction Work(FMirror.Take(), Objects, Q->FMirror);
  bool Cut = false;
  if (!Work.Run(Cut)) return false;  // the mirror is made anew when next needed
  // The result as the patch list: the patches that stay keep their objects (with the fields
  // made and the values changed on the way), the others are made.
  BeginUpdate();
  std::vector<std::unique_ptr<TQuiltPatch>> Old = FPatches.Exchange({});
  const std::vector<TDataField*>& Fields = Work.Fields();
  std::vector<std::unique_ptr<TQuiltPatch>> Items;
  const std::vector<TQuiltSubtraction::TResult> Results = Work.Results();
  Items.reserve(Results.size());
  for (const TQuiltSubtraction::TResult& R : Results) {
    const TQuiltMirror::TRange* Ranges = Work.RangesAt(R.Ranges);
    if (R.Object < 0) {
      Items.push_back(PatchOf(Fields, Ranges, Work.Spans()));
      continue;
    }
    std::unique_ptr<TQuiltPatch> P = std::move(Old[static_cast<size_t>(R.Object)]);
    for (size_t f = 0; f < Fields.size(); ++f) {
      if (R.Made & (1u << f)) P->FindOrCreateQuiltField(Fields[f]);
      if (R.Changed & (1u << f))
        P->FindQuiltField(Fields[f], false)
            ->AssignSpans(Work.Spans() + Ranges[f].First, Ranges[f].Count);
    }
    Items.push_back(std::move(P));
  }
  (void)FPatches.Exchange(std::move(Items));
  for (int i = 0; i < PatchCount(); ++i)
    if (Patches(i)->Owner() != this) Adopt(Patches(i));
  Old.clear();  // the patches cut away
  FMirror.Assign(Work.TakeArrays());
  Overlap = Cut;
  EndUpdate();
  return true;
}

void TQuilt::IntersectPatch(TQuiltPatch* Patch) {
  FHulls.reset();  // the patches change in place
  BeginUpdate();
  for (int i = 0; i < PatchCount(); ++i) Patches(i)->IntersectPatch(Patch);
  EndUpdate();
}

void TQuilt::IntersectQuilt(TQuilt* Q) {
  auto R = std::make_unique<TQuilt>();
  for (int i = 0; i < Q->PatchCount(); ++i) {
    auto T = Copy();
    T->IntersectPatch(Q->Patches(i));
    R->AddQuiltMerged(T.get());
  }
  BeginUpdate();
  FHulls.reset();
  FMirror.Invalidate();
  R->FMirror.Invalidate();
  FPatches.Swap(R->FPatches);
  for (int i = 0; i < PatchCount(); ++i) Adopt(Patches(i));
  for (int i = 0; i < R->PatchCount(); ++i) R->Adopt(R->Patches(i));
  EndUpdate();
}

// ---- Covering and comparing
// -------------------------------------------------------------------------

bool TQuilt::CoversPatch(TQuiltPatch* Patch, const TDataFieldSet* Fields) {
  // The index lists the patches that may hold Patch.
  std::vector<int> Places;
  if (!Fields && IndexedPlaces(*Patch, false, Places)) return CoversListed(*Patch, &Places);
  for (int i = 0; i < PatchCount(); ++i)
    if (PatchCoversAt(i, *Patch, Fields)) return true;
  return false;
}

bool TQuilt::CoversListed(TQuiltPatch& N, const std::vector<int>* Places) {
  if (!Places) return CoversPatch(&N, nullptr);
  // From the first to the last, as the walk over every patch.
  for (auto It = Places->rbegin(); It != Places->rend(); ++It)
    if (PatchCoversAt(*It, N, nullptr)) return true;
  return false;
}

bool TQuilt::PatchCoversAt(int Index, TQuiltPatch& N, const TDataFieldSet* Fields) {
  // While a subtraction walks the patch objects, a patch whose bounds do not hold N's is passed
  // over.
  TQuiltPatch* P = Patches(Index);
  if (!Fields && FHulls && ShortcutsOn && !MayCover(*P, N)) return false;
  bool Overlap = false;
  return TQuiltPatch::PatchCovers(P, &N, Overlap, Fields);
}

bool TQuilt::CoversAllPatches(TQuilt* Q, const TDataFieldSet* Fields) {
  // Each of Q's patches asks CoversPatch, and with it the index of the mirror.
  for (int i = 0; i < Q->PatchCount(); ++i)
    if (!CoversPatch(Q->Patches(i), Fields)) return false;
  return true;
}

// The two quilts of a covering test or a comparison, with the views of their patches made on
// first need and shared by both directions.
struct TQuilt::TCoverPair {
  TQuilt* A;
  TQuilt* B;
  const TDataFieldSet* Fields;
  std::unique_ptr<TQuiltCoverTest> Test;
};

bool TQuilt::CoversQuilt(TQuilt* A, TQuilt* B, bool& Overlap, const TDataFieldSet* Fields) {
  TCoverPair Pair{A, B, Fields, nullptr};
  return CoversPair(Pair, false, Overlap);
}

bool TQuilt::CoversPair(TCoverPair& Pair, bool Reversed, bool& Overlap) {
  // Whether A covers B, with the pair's two quilts in that order or the other.
  TQuilt* A = Reversed ? Pair.B : Pair.A;
  // The views of the patches answer IsUniversal and IsEmptyOn on the pair's fields; a patch
  // that accepts nothing, on any field, counts as nothing.
  if (!Pair.Test) Pair.Test = std::make_unique<TQuiltCoverTest>(*Pair.A, *Pair.B, Pair.Fields);
  TQuiltCoverTest& Test = *Pair.Test;
  if (Test.IsUniversal(Reversed) || Test.IsEmpty(!Reversed)) {
    Overlap = true;
    return true;
  }
  if (Test.IsEmpty(Reversed)) {
    Overlap = true;
    return false;
  }
  // A universal B is covered only when A's patches together accept everything; one patch that
  // does not alone cannot, several may (the test below tells).
  if (Test.IsUniversal(!Reversed) && A->PatchCount() == 1) {
    Overlap = true;
    return false;
  }
  // B's patches, seen on Fields, are cut by the patches of A that meet them; a restriction of A
  // on another field must not leave rows of B over.
  bool Meet = false;
  const bool Result = Test.Covers(Reversed, Meet);
  Overlap = Result || Meet;
  return Result;
}

int TQuilt::CompareQuilts(TQuilt* A, TQuilt* B, const TDataFieldSet* Fields) {
  TCoverPair Pair{A, B, Fields, nullptr};
  bool Overlap = false, Ignored = false;
  if (CoversPair(Pair, false, Overlap)) return CoversPair(Pair, true, Ignored) ? 0 : 4;
  if (Overlap) return CoversPair(Pair, true, Ignored) ? 3 : 2;
  return 1;
}

// ---- Condition interface
// -------------------------------------------------------------------------------

bool TQuilt::AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) {
  return AnyPatch([&](TQuiltPatch& P) { return P.AcceptsRow(Row, Fields); });
}

bool TQuilt::AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) {
  return AnyPatch([&](TQuiltPatch& P) { return P.AcceptsRowEx(Row, Fields); });
}

bool TQuilt::AcceptsValue(TDataField* Field, const TValue& Value) {
  return AnyPatch([&](TQuiltPatch& P) { return P.AcceptsValue(Field, Value); });
}

std::unique_ptr<TCondition> TQuilt::CreateCopy() { return Copy(); }

std::unique_ptr<TCommonQuilt> TQuilt::CopyQuilt() { return Copy(); }

std::unique_ptr<TCondition> TQuilt::CreateFieldTranslatedCopy(
    const TTranslateFieldFunc& Translate) {
  auto Result = std::make_unique<TQuilt>();
  for (int i = 0; i < PatchCount(); ++i)
    Result->AddPatch(Patches(i)->CreateFieldTranslatedPatchCopy(Translate));
  return Result;
}

bool TQuilt::IsUnrestricted(TDataTable* Table) {
  return AnyPatch([&](TQuiltPatch& P) { return P.IsUnrestricted(Table); });
}

bool TQuilt::AcceptsNoRowOf(TDataTable* Table) {
  return EveryPatch([&](TQuiltPatch& P) { return P.AcceptsNoRowOf(Table); });
}

bool TQuilt::AcceptsAllValues(TDataField* Field) {
  return AnyPatch([&](TQuiltPatch& P) { return P.AcceptsAllValues(Field); });
}

bool TQuilt::AcceptsNoValue(TDataField* Field) {
  return EveryPatch([&](TQuiltPatch& P) { return P.AcceptsNoValue(Field); });
}

bool TQuilt::GetOnlyValue(TDataField* Field, TValue& Value) {
  TDataFieldSet One;
  One.AddField(Field);
  bool Found = false;
  TValue Pinned;
  for (int i = 0; i < PatchCount(); ++i) {
    TQuiltPatch* P = Patches(i);
    // A patch that accepts no row, or no value of the field, adds no value.
    if (P->IsEmptyOn(nullptr) || P->IsEmptyOn(&One)) continue;
    // Every other patch must pin a value: one that accepts several lets them all through.
    TValue V;
    if (!P->GetOnlyValue(Field, V)) return false;
    if (Found && !TDataType::TypeOf(Pinned).SameValue(Pinned, V)) return false;
    Pinned = V;
    Found = true;
  }
  if (Found) Value = Pinned;
  return Found;
}

void TQuilt::ForEachField(const TConditionFieldProc& Proc) {
  for (int i = 0; i < PatchCount(); ++i) Patches(i)->ForEachField(Proc);
}

// ---- Quilt interface
// -------------------------------------------------------------------------------

std::unique_ptr<TCommonQuilt> TQuilt::UnionOwned(std::unique_ptr<TCommonQuilt> Self,
                                                 TQuiltOperand Other) {
  // A patch or quilt field handed over joins as it is, where a copy of it would have joined
  // and it would have been freed: no handler of its own, nor of its fields, hears of it any more.
  if (Other.Held()) {
    // Mostly a patch of its own class, told by its type alone (keys united one by one).
    TCommonQuilt* Given = Other.Get();
    if (typeid(*Given) == typeid(TQuiltPatch) || dynamic_cast<TQuiltPatch*>(Given)) {
      std::unique_ptr<TQuiltPatch> Patch(static_cast<TQuiltPatch*>(Other.Take().release()));
      Patch->ForgetHandlers();
      AddPatch(std::move(Patch));
      return Self;
    }
    if (dynamic_cast<TQuiltField*>(Other.Get())) {
      std::unique_ptr<TQuiltField> Field(static_cast<TQuiltField*>(Other.Take().release()));
      Field->SetOnChange(nullptr);
      auto Patch = std::make_unique<TQuiltPatch>();
      Patch->InternalAddQuiltField(std::move(Field));
      AddPatch(std::move(Patch));
      return Self;
    }
  }
  UnionWith(Other.Get());
  return Self;
}

std::unique_ptr<TCommonQuilt> TQuilt::SubtractOwned(std::unique_ptr<TCommonQuilt> Self,
                                                    TQuiltOperand Other) {
  SubtractCondition(Other.Get());
  return Self;
}

std::unique_ptr<TCommonQuilt> TQuilt::IntersectOwned(std::unique_ptr<TCommonQuilt> Self,
                                                     TQuiltOperand Other) {
  IntersectWith(Other.Get());
  return Self;
}

std::unique_ptr<TCommonQuilt> TQuilt::SimplifyOwned(std::unique_ptr<TCommonQuilt> Self) {
  if (PatchCount() != 1) return Self;
  return Simplify(ExtractPatch(Patches(0)));  // the quilt goes with Self
}

bool TQuilt::Covers(TCondition* Other) {
  if (auto* Q = dynamic_cast<TQuilt*>(Other)) {
    // Every row Q accepts, also where it takes several patches together to accept it.
    bool Overlap = false;
    return CoversQuilt(this, Q, Overlap, nullptr);
  }
  if (auto* P = dynamic_cast<TQuiltPatch*>(Other)) return CoversPatch(P, nullptr);
  if (auto* F = dynamic_cast<TQuiltField*>(Other)) {
    const int Code = Compare(F, nullptr);
    return Code == 0 || Code == 4;
  }
  return false;
}

void TQuilt::Clear() {
  BeginUpdate();
  ClearPatches();
  EndUpdate();
}

void TQuilt::RestrictToFields(const TDataFieldSet* Fields) {
  FHulls.reset();  // the patches change in place
  BeginUpdate();
  for (int i = PatchCount() - 1; i >= 0; --i) {
    TQuiltPatch* P = Patches(i);
    if (P->Fields().IsEmpty()) continue;
    P->RestrictToFields(Fields);
    if (P->IsEmptyOn(nullptr)) {
      FMirror.Erase(i);
      FPatches.Delete(i);
    }
  }
  EndUpdate();
}

bool TQuilt::IsUniversal(const TDataFieldSet* Fields) {
  return AnyPatch([&](TQuiltPatch& P) { return P.IsUniversal(Fields); });
}

bool TQuilt::IsEmptyOn(const TDataFieldSet* Fields) {
  return EveryPatch([&](TQuiltPatch& P) { return P.IsEmptyOn(Fields); });
}

TQuilt* TQuilt::AsQuilt(bool& MustFree) {
  MustFree = false;
  return this;
}

}  // namespace translator
