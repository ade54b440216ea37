#include "translator/conditions/Quilt.h"

#include <vector>

#include "translator/tables/DataField.h"

namespace translator {

using platform::rtl::Exception;

TQuilt::TQuilt() {
  FPatches.SetOnChange([this] { Changed(); });
}

TQuilt::~TQuilt() { FPatches.SetOnChange(nullptr); }

void TQuilt::Adopt(TQuiltPatch* Patch) {
  Patch->SetOwner(this);
  // A patch that gains or loses a field changes the quilt's field set.
  Patch->OnFieldsChange = [this] { FPatches.InvalidateFieldSet(); };
}

void TQuilt::Release(TQuiltPatch* Patch) {
  Patch->SetOwner(nullptr);
  Patch->OnFieldsChange = nullptr;
}

std::unique_ptr<TQuilt> TQuilt::Copy() {
  auto Result = std::make_unique<TQuilt>();
  Result->AddQuilt(this, false);
  return Result;
}

// ---- Adding patches
// ------------------------------------------------------------------------------------

void TQuilt::AddPatch(TQuiltPatch* Patch) {
  // Ownership first: a patch another condition holds must not be freed here.
  if (Patch->Owner() != nullptr)
    throw Exception(ClassName() + ".AddPatch: APatch is already owned by another TCondition!");
  if (Patch->IsEmptyOn(nullptr)) {
    delete Patch;
    return;
  }
  BeginUpdate();
  try {
    if (CoversPatch(Patch, nullptr) || MergePatch(Patch))
      delete Patch;
    else
      InternalAddPatch(Patch);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TQuilt::InternalAddPatch(TQuiltPatch* Patch) {
  if (Patch->IsEmptyOn(nullptr)) {
    delete Patch;
    return;
  }
  BeginUpdate();
  Adopt(Patch);
  FPatches.Add(Patch);
  EndUpdate();
}

bool TQuilt::MergePatch(TQuiltPatch* N) {
  if (IsEmptyOn(nullptr)) {
    FPatches.Clear();
    return false;
  }
  // The fields of the quilt and of N, listed once (no set object: this runs for every add).
  std::vector<TDataField*> Fields;
  const TDataFieldSet* Own = GetFieldSet();
  for (TDataFieldSetIterator It(Own); !It.Eof(); It.Next()) Fields.push_back(It.Field());
  for (TQuiltFieldIterator It(&N->Fields()); !It.Eof(); It.Next())
    if (!TDataFieldSet::Contains(Own, It.QuiltField()->GetField()))
      Fields.push_back(It.QuiltField()->GetField());
  bool Result = false;
  for (int i = PatchCount() - 1; i >= 0; --i) {
    TQuiltPatch* P = Patches(i);
    if (P->IsUniversal(nullptr)) return true;
    int Running = 0;
    bool Single = false;
    TDataField* Differing = nullptr;
    for (TDataField* F : Fields) {
      TQuiltField* PF = P->FindQuiltField(F, false);
      TQuiltField* NF = N->FindQuiltField(F, false);
      int c = 0;
      if (PF && NF)
        c = TQuiltField::CompareFields(PF, NF);
      else if (PF)
        c = PF->IsUniversal(nullptr) ? 0 : 4;  // N, unrestricted there, is wider
      else if (NF)
        c = NF->IsUniversal(nullptr) ? 0 : 3;  // P is wider
      if (c == 0) continue;
      Single = Differing == nullptr;
      if (!Differing) Differing = F;
      if (Running == 0 || c == 1)
        Running = c;
      else if (c != Running)
        Running = 2;
      if (!Single && (Running == 1 || Running == 2)) break;
    }
    if (Running == 4) {
      FPatches.Delete(i);  // N covers P
      continue;
    }
    if (Running == 0 || Running == 3) return true;  // P covers N
    if (Single) {
      // The patches differ in one field only: P takes N's values of it.
      ExtractPatch(P);
      P->FindOrCreateQuiltField(Differing)->UnionWith(N->FindOrCreateQuiltField(Differing));
      AddPatch(P);
      return true;
    }
  }
  return Result;
}

TQuiltPatch* TQuilt::ExtractPatch(TQuiltPatch* Patch) {
  if (!FPatches.Extract(Patch)) return nullptr;
  Release(Patch);
  return Patch;
}

void TQuilt::AddQuilt(TQuilt* Q, bool Merge) {
  // Copies first: Q may be this quilt, which the adding changes.
  std::vector<std::unique_ptr<TQuiltPatch>> Copies;
  for (int i = 0; i < Q->PatchCount(); ++i) Copies.push_back(Q->Patches(i)->Copy());
  for (auto& P : Copies) {
    if (Merge)
      AddPatch(P.release());
    else
      InternalAddPatch(P.release());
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

void TQuilt::SubtractPatch(TQuiltPatch* Q2, bool& Overlap) {
  BeginUpdate();
  try {
    // Only the patches that meet Q2 change: each gives way to its pieces outside Q2, which are
    // then added with covering and merging. The others stay as they are: they were merged when
    // they came in, and adding them all again would cost a pass over the quilt for each.
    std::vector<std::unique_ptr<TQuiltPatch>> Pieces;
    // Q2's fields once, in its field set's order: the test below walks them for every patch.
    std::vector<TQuiltField*> Q2Fields;
    const bool Q2Empty = Q2->IsEmptyOn(nullptr);
    if (!Q2Empty)
      for (TDataFieldSetIterator It(Q2->GetFieldSet()); !It.Eof(); It.Next())
        Q2Fields.push_back(Q2->FindQuiltField(It.Field(), false));
    for (int i = PatchCount() - 1; i >= 0; --i) {
      TQuiltPatch* P = Patches(i);
      // A patch apart from Q2 on some field stays (with the fields the cut makes in it up to
      // that one); only the others are cut.
      bool Meets = !Q2Empty;
      for (size_t f = 0; f < Q2Fields.size() && Meets; ++f)
        Meets = TQuiltField::FieldsMeet(P->FindOrCreateQuiltField(Q2Fields[f]->GetField()),
                                        Q2Fields[f]);
      if (!Meets) continue;
      std::unique_ptr<TQuiltPatch> Intersection;
      if (TQuiltPatch::SubtractPatch(P, Q2, Pieces, Intersection)) {
        Overlap = true;
        FPatches.Delete(i);
      }
    }
    for (auto& Piece : Pieces) AddPatch(Piece.release());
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
  for (int i = 0; i < Q->PatchCount() && PatchCount() > 0; ++i)
    SubtractPatch(Q->Patches(i), Overlap);
}

void TQuilt::IntersectPatch(TQuiltPatch* Patch) {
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
  FPatches.Swap(R->FPatches);
  for (int i = 0; i < PatchCount(); ++i) Adopt(Patches(i));
  for (int i = 0; i < R->PatchCount(); ++i) R->Adopt(R->Patches(i));
  EndUpdate();
}

// ---- Covering and comparing
// -------------------------------------------------------------------------

bool TQuilt::CoversPatch(TQuiltPatch* Patch, const TDataFieldSet* Fields) {
  for (int i = 0; i < PatchCount(); ++i) {
    bool Overlap = false;
    if (TQuiltPatch::PatchCovers(Patches(i), Patch, Overlap, Fields)) return true;
  }
  return false;
}

bool TQuilt::CoversAllPatches(TQuilt* Q, const TDataFieldSet* Fields) {
  for (int i = 0; i < Q->PatchCount(); ++i)
    if (!CoversPatch(Q->Patches(i), Fields)) return false;
  return true;
}

bool TQuilt::CoversQuilt(TQuilt* A, TQuilt* B, bool& Overlap, const TDataFieldSet* Fields) {
  if (A->IsUniversal(Fields) || B->IsEmptyOn(Fields)) {
    Overlap = true;
    return true;
  }
  if (A->IsEmptyOn(Fields) || B->IsUniversal(Fields)) {
    Overlap = true;
    return false;
  }
  if (A->CoversAllPatches(B, Fields)) {
    Overlap = true;
    return true;
  }
  // What is left of B once A is taken away, both seen on Fields only: a restriction of A on
  // another field must not leave rows of B over.
  auto C = B->Copy();
  C->RestrictToFields(Fields);
  std::unique_ptr<TQuilt> ASeen;
  if (Fields) {
    ASeen = A->Copy();
    ASeen->RestrictToFields(Fields);
  }
  C->SubtractQuilt(ASeen ? ASeen.get() : A, Overlap);
  return Overlap && C->IsEmptyOn(Fields);
}

int TQuilt::CompareQuilts(TQuilt* A, TQuilt* B, const TDataFieldSet* Fields) {
  bool Overlap = false, Ignored = false;
  if (CoversQuilt(A, B, Overlap, Fields)) return CoversQuilt(B, A, Ignored, Fields) ? 0 : 4;
  if (Overlap) return CoversQuilt(B, A, Ignored, Fields) ? 3 : 2;
  return 1;
}

// ---- Condition interface
// -------------------------------------------------------------------------------

bool TQuilt::AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) {
  for (int i = 0; i < PatchCount(); ++i)
    if (Patches(i)->AcceptsRow(Row, Fields)) return true;
  return false;
}

bool TQuilt::AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) {
  for (int i = 0; i < PatchCount(); ++i)
    if (Patches(i)->AcceptsRowEx(Row, Fields)) return true;
  return false;
}

bool TQuilt::AcceptsValue(TDataField* Field, const TValue& Value) {
  for (int i = 0; i < PatchCount(); ++i)
    if (Patches(i)->AcceptsValue(Field, Value)) return true;
  return false;
}

std::unique_ptr<TCondition> TQuilt::CreateCopy() { return Copy(); }

std::unique_ptr<TCommonQuilt> TQuilt::CopyQuilt() { return Copy(); }

std::unique_ptr<TCondition> TQuilt::CreateFieldTranslatedCopy(
    const TTranslateFieldFunc& Translate) {
  auto Result = std::make_unique<TQuilt>();
  for (int i = 0; i < PatchCount(); ++i)
    Result->AddPatch(Patches(i)->CreateFieldTranslatedPatchCopy(Translate).release());
  return Result;
}

bool TQuilt::IsUnrestricted(TDataTable* Table) {
  for (int i = 0; i < PatchCount(); ++i)
    if (Patches(i)->IsUnrestricted(Table)) return true;
  return false;
}

bool TQuilt::AcceptsNoRowOf(TDataTable* Table) {
  for (int i = 0; i < PatchCount(); ++i)
    if (!Patches(i)->AcceptsNoRowOf(Table)) return false;
  return true;
}

bool TQuilt::AcceptsAllValues(TDataField* Field) {
  for (int i = 0; i < PatchCount(); ++i)
    if (Patches(i)->AcceptsAllValues(Field)) return true;
  return false;
}

bool TQuilt::AcceptsNoValue(TDataField* Field) {
  for (int i = 0; i < PatchCount(); ++i)
    if (!Patches(i)->AcceptsNoValue(Field)) return false;
  return true;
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

TCommonQuilt* TQuilt::Union(TCommonQuilt* Other, bool FreeOther) {
  UnionWith(Other);
  if (FreeOther && Other != this) delete Other;
  return this;
}

TCommonQuilt* TQuilt::Subtract(TCommonQuilt* Other, bool FreeOther) {
  SubtractCondition(Other);
  if (FreeOther && Other != this) delete Other;
  return this;
}

TCommonQuilt* TQuilt::Intersect(TCommonQuilt* Other, bool FreeOther) {
  IntersectWith(Other);
  if (FreeOther && Other != this) delete Other;
  return this;
}

TCommonQuilt* TQuilt::Simplify() {
  if (PatchCount() != 1) return this;
  TQuiltPatch* P = ExtractPatch(Patches(0));
  delete this;
  return P->Simplify();
}

bool TQuilt::Covers(TCondition* Other) {
  if (auto* Q = dynamic_cast<TQuilt*>(Other)) return CoversAllPatches(Q, nullptr);
  if (auto* P = dynamic_cast<TQuiltPatch*>(Other)) return CoversPatch(P, nullptr);
  if (auto* F = dynamic_cast<TQuiltField*>(Other)) {
    const int Code = Compare(F, nullptr);
    return Code == 0 || Code == 4;
  }
  return false;
}

void TQuilt::Clear() {
  BeginUpdate();
  FPatches.Clear();
  EndUpdate();
}

void TQuilt::RestrictToFields(const TDataFieldSet* Fields) {
  BeginUpdate();
  for (int i = PatchCount() - 1; i >= 0; --i) {
    TQuiltPatch* P = Patches(i);
    if (P->Fields().IsEmpty()) continue;
    P->RestrictToFields(Fields);
    if (P->IsEmptyOn(nullptr)) FPatches.Delete(i);
  }
  EndUpdate();
}

bool TQuilt::IsUniversal(const TDataFieldSet* Fields) {
  for (int i = 0; i < PatchCount(); ++i)
    if (Patches(i)->IsUniversal(Fields)) return true;
  return false;
}

bool TQuilt::IsEmptyOn(const TDataFieldSet* Fields) {
  for (int i = 0; i < PatchCount(); ++i)
    if (!Patches(i)->IsEmptyOn(Fields)) return false;
  return true;
}

TQuilt* TQuilt::AsQuilt(bool& MustFree) {
  MustFree = false;
  return this;
}

}  // namespace translator
