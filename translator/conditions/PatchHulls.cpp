#include "translator/conditions/PatchHulls.h"

#include "translator/conditions/QuiltPatch.h"

namespace translator {

int TPatchHulls::FieldIndex(const TDataField* Field) const {
  for (size_t f = 0; f < FFields.size(); ++f)
    if (FFields[f] == Field) return static_cast<int>(f);
  return -1;
}

void TPatchHulls::Describe(TQuiltPatch* P, TRecord& R, TSide* Sides) const {
  R = TRecord();
  R.Universal = P->IsUniversal(nullptr);
  int Held = 0;
  for (size_t f = 0; f < FFields.size(); ++f) {
    TSide& S = Sides[f];
    S = TSide();
    TQuiltField* QF = P->FindQuiltField(FFields[f], false);
    if (!QF) continue;
    ++Held;
    if (QF->IsEmptyOn(nullptr)) {
      S.Kind = hkEmpty;
      R.HasEmpty = true;
    } else if (QF->IsUniversal(nullptr)) {
      S.Kind = hkFree;
    } else {
      const TQuiltValueList& Values = QF->Values();
      S.Kind = hkRange;
      S.Single = Values.Count() == 1;
      S.List = &Values;
      S.Lo = &Values.Get(0);
      S.Hi = &Values.Get2(Values.Count() - 1);
    }
  }
  if (Held > 0)
    for (TQuiltField* QF : P->Fields().Items()) {
      R.Tracked = FieldIndex(QF->GetField()) >= 0;
      if (!R.Tracked) break;
    }
  else
    R.Tracked = P->Fields().IsEmpty();
}

TPatchHulls::TOutline TPatchHulls::Outline(TQuiltPatch* P) const {
  TOutline Result;
  Result.Sides.resize(FFields.size());
  Describe(P, Result.Record, Result.Sides.data());
  return Result;
}

void TPatchHulls::Append(TQuiltPatch* P) {
  FRecords.emplace_back();
  FSides.resize(FSides.size() + FFields.size());
  Describe(P, FRecords.back(), FSides.data() + (FSides.size() - FFields.size()));
}

void TPatchHulls::Erase(int Index) {
  FRecords.erase(FRecords.begin() + Index);
  const auto First = FSides.begin() + static_cast<std::ptrdiff_t>(Index * FFields.size());
  FSides.erase(First, First + static_cast<std::ptrdiff_t>(FFields.size()));
}

void TPatchHulls::Clear() {
  FRecords.clear();
  FSides.clear();
}

bool TPatchHulls::SurelyApart(int Index, const TOutline& N) const {
  if (!Record(Index).Usable()) return false;
  const TSide* PSides = Sides(Index);
  int ApartCount = 0, Different = 0;
  for (size_t f = 0; f < N.Sides.size() && ApartCount < 2; ++f) {
    if (Apart(PSides[f], N.Sides[f]))
      ++ApartCount;
    else if (!MayEqual(PSides[f], N.Sides[f]))
      ++Different;
  }
  return ApartCount >= 2 || (ApartCount == 1 && Different > 0);
}

bool TPatchHulls::MayCover(int Index, const TOutline& N) const {
  if (!Record(Index).Usable()) return true;
  const TSide* PSides = Sides(Index);
  for (size_t f = 0; f < N.Sides.size(); ++f)
    if (!MayLieIn(N.Sides[f], PSides[f])) return false;
  return true;
}

bool TPatchHulls::Apart(const TSide& A, const TSide& B) {
  return A.Kind == hkRange && B.Kind == hkRange &&
         (A.List->CompareStartEnd(*A.Lo, *B.Hi) > 0 || A.List->CompareStartEnd(*B.Lo, *A.Hi) > 0);
}

bool TPatchHulls::MayLieIn(const TSide& Inner, const TSide& Outer) {
  if (Outer.Kind != hkRange) return true;
  if (Inner.Kind != hkRange) return false;
  return Outer.List->CompareStarts(*Inner.Lo, *Outer.Lo) >= 0 &&
         Outer.List->CompareEnds(*Inner.Hi, *Outer.Hi) <= 0;
}

bool TPatchHulls::MayEqual(const TSide& A, const TSide& B) {
  const bool AFree = A.Kind != hkRange, BFree = B.Kind != hkRange;
  if (AFree || BFree) return AFree && BFree;
  return A.List->CompareStarts(*A.Lo, *B.Lo) == 0 && A.List->CompareEnds(*A.Hi, *B.Hi) == 0;
}

}  // namespace translator
