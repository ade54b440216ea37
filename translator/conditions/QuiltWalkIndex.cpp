/*
 * Keeps one record per patch in an index of patch bounds, so that a subtraction walk can ask which
 * patches may meet, cover or merge with a patch instead of visiting all of them. A record is
 * numbered by the order in which it was added and is never reused. FRecords maps places to records
 * in ascending order, and FPatchOf maps each record back to its patch. Patches the index cannot
 * hold (FOutside) and patches lacking a subtracted field (FAbsent) are added to answers and pruned
 * of dead records as they are read. Without FIndexed, the public members return at once and every
 * question answers false.
 */
#include "translator/conditions/QuiltWalkIndex.h"

#include <algorithm>

#include "translator/conditions/QuiltPatch.h"

namespace translator {

TQuiltWalkIndex::TQuiltWalkIndex(std::vector<TDataField*> Fields,
                                 const std::vector<TQuiltPatch*>& Own,
                                 const std::vector<TQuiltPatch*>& Others, bool Indexed)
    : FLines(std::move(Fields)), FIndexed(Indexed) {
  if (!FIndexed) return;
  const size_t FieldCount = FLines.FieldCount();
  FAbsent.resize(FieldCount);
  FRanges.resize(FieldCount);
  // The walk makes in the quilt's patches only fields that the patches subtracted hold.
  FCutField.assign(FieldCount, 0);
  // Only fields held by some subtracted patch get absent lists; Meeting refuses any patch with
  // another field, since its absentees are not tracked.
  for (TQuiltPatch* P : Others)
    for (TQuiltField* QF : P->Fields().Items()) {
      const int f = FLines.FieldIndex(QF->GetField());
      if (f >= 0) FCutField[static_cast<size_t>(f)] = 1;
    }
  // An index of more fields than it holds asks on the first ones: the others let a few more
  // patches through, which the walk passes over.
  FIndex.Reset(std::min(FieldCount, TQuiltIndex::kMostFields));
  std::vector<TQuiltLines::TDescription> Described;
  FLines.Describe({&Own, &Others}, Described, true);
  const TQuiltLines::TDescription& D = Described[0];
  FIndex.Hold(true);  // one run
  for (size_t p = 0; p < Own.size(); ++p) {
    const uint32_t R = static_cast<uint32_t>(p);
    FRecords.push_back(R);
    // Ranges are laid out FieldCount per patch. A patch that accepts nothing passes nil, which
    // sends it to FOutside.
    Add(R, Own[p], D.Empties[p] ? nullptr : D.Ranges.data() + p * FieldCount, D.Spans.data());
  }
  FIndex.Hold(false);
}

void TQuiltWalkIndex::Add(uint32_t R, TQuiltPatch* P, const TQuiltMirror::TRange* Ranges,
                          const TQuiltSpan* Spans) {
  FPatchOf.push_back(P);
  if (Ranges)
    FIndex.Add(R, Ranges, Spans);
  else
    FOutside.push_back(R);
  const std::vector<TDataField*>& Fields = FLines.Fields();
  for (size_t f = 0; f < Fields.size(); ++f)
    if (FCutField[f] && !P->FindQuiltField(Fields[f], false)) FAbsent[f].push_back(R);
}

void TQuiltWalkIndex::Append(TQuiltPatch* P) {
  if (!FIndexed) return;
  // FPatchOf grows by one for each record added and keeps erased slots, so a new record numbers
  // above all earlier ones and FRecords stays ascending.
  const uint32_t R = static_cast<uint32_t>(FPatchOf.size());
  FRecords.push_back(R);
  FSpans.clear();
  bool Empty = false;
  // A failed outline, or a patch that accepts nothing, passes nil ranges, so the record goes to
  // FOutside.
  const bool Placed = FLines.Outline(*P, FRanges.data(), FSpans, Empty) && !Empty;
  Add(R, P, Placed ? FRanges.data() : nullptr, FSpans.data());
}

void TQuiltWalkIndex::Erase(int Index) {
  if (!FIndexed) return;
  const uint32_t R = FRecords[static_cast<size_t>(Index)];
  FIndex.Remove(R);
  // The slot stays (nil) so record numbers keep their meaning; FOutside and FAbsent drop the
  // record lazily through Alive.
  FPatchOf[R] = nullptr;
  FRecords.erase(FRecords.begin() + Index);
}

void TQuiltWalkIndex::EraseAll(const std::vector<int>& Indices) {
  if (!FIndexed || Indices.empty()) return;
  size_t First = FRecords.size();
  for (int Index : Indices) {
    uint32_t& R = FRecords[static_cast<size_t>(Index)];
    FIndex.Remove(R);
    FPatchOf[R] = nullptr;
    // Marking instead of erasing keeps later Indices addressing unshifted places; one remove then
    // compacts from the lowest. Example: records {0,3,7,9} with Indices {2,1} become {0,9}.
    R = UINT32_MAX;
    First = std::min(First, static_cast<size_t>(Index));
  }
  FRecords.erase(std::remove(FRecords.begin() + static_cast<std::ptrdiff_t>(First), FRecords.end(),
                             UINT32_MAX),
                 FRecords.end());
}

void TQuiltWalkIndex::Clear() {
  if (!FIndexed) return;
  // FPatchOf keeps its length, so records appended after a clear still number above the old ones.
  for (uint32_t R : FRecords) FPatchOf[R] = nullptr;
  FRecords.clear();
  FIndex.Reset(std::min(FLines.FieldCount(), TQuiltIndex::kMostFields));
  FOutside.clear();
  for (std::vector<uint32_t>& Absent : FAbsent) Absent.clear();
}

bool TQuiltWalkIndex::Ask(TQuiltPatch& N) {
  if (!FIndexed) return false;
  FSpans.clear();
  FFound.clear();
  bool Empty = false;
  return FLines.Outline(N, FRanges.data(), FSpans, Empty) && !Empty;
}

bool TQuiltWalkIndex::Meeting(TQuiltPatch& Q, std::vector<int>& Result) {
  if (!Ask(Q)) return false;
  // The records that lack a field of Q are listed by field, for the fields of the patches
  // subtracted.
  for (TQuiltField* QF : Q.Fields().Items()) {
    const int f = FLines.FieldIndex(QF->GetField());
    if (f < 0 || !FCutField[static_cast<size_t>(f)]) return false;
  }
  FIndex.Meeting(FRanges.data(), FSpans.data(), FFound);
  for (TQuiltField* QF : Q.Fields().Items()) {
    // Records that have the field by now, or have gone, leave its list.
    const TDataField* Field = QF->GetField();
    // The field's index is valid and cut here, since the loop above returned false otherwise.
    std::vector<uint32_t>& Absent = FAbsent[static_cast<size_t>(FLines.FieldIndex(Field))];
    size_t Kept = 0;
    for (uint32_t R : Absent)
      if (Alive(R) && !FPatchOf[R]->FindQuiltField(Field, false)) Absent[Kept++] = R;
    Absent.resize(Kept);
    FFound.insert(FFound.end(), Absent.begin(), Absent.end());
  }
  Places(Result);
  return true;
}

bool TQuiltWalkIndex::Covering(TQuiltPatch& N, bool Merge, std::vector<int>& Result) {
  if (!Ask(N)) return false;
  if (Merge)
    FIndex.Mergeable(FRanges.data(), FSpans.data(), FFound);
  else
    FIndex.Holding(FRanges.data(), FSpans.data(), FFound);
  Places(Result);
  return true;
}

void TQuiltWalkIndex::Places(std::vector<int>& Result) {
  size_t Kept = 0;
  for (uint32_t R : FOutside)
    if (Alive(R)) FOutside[Kept++] = R;
  FOutside.resize(Kept);
  FFound.insert(FFound.end(), FOutside.begin(), FOutside.end());
  // Records ascend with their places.
  std::sort(FFound.begin(), FFound.end(), std::greater<>());
  FFound.erase(std::unique(FFound.begin(), FFound.end()), FFound.end());
  Result.clear();
  Result.reserve(FFound.size());
  for (uint32_t R : FFound)
    Result.push_back(
        static_cast<int>(std::lower_bound(FRecords.begin(), FRecords.end(), R) - FRecords.begin()));
}

}  // namespace translator
