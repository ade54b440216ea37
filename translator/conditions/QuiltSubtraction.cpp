/*
 * Subtracts quilt B from quilt A, both given as mirrors: flat arrays of ranges and spans, with one
 * range per merged field for each record. A's patches start as live records, and each non-empty
 * patch of B in turn splits every live record it meets into disjoint pieces outside it. A piece is
 * added unless a live record covers it, and it merges with a record that differs from it in one
 * field. An index finds the records that may meet or merge with a set of ranges, and per-field
 * lists hold the records that lack a field. Run does the work; Results and TakeArrays then read
 * the live records in their order.
 */
#include "translator/conditions/QuiltSubtraction.h"

#include <algorithm>
#include <functional>

#include "translator/conditions/QuiltPatch.h"
#include "translator/tables/DataField.h"

namespace translator {

namespace {
// The fields of two mirrors fit the masks of made and changed fields.
static_assert(2 * TQuiltMirror::kMostFields <= 32);
}  // namespace

// B's fields are merged into A's, each placed before the first field of a higher bucket; for
// example, A's buckets 2 and 7 with B bringing bucket 5 give the order 2, 5, 7. A B field whose
// bucket another field already takes sets FFailed, and Run then returns false at once.
TQuiltSubtraction::TQuiltSubtraction(TQuiltMirror::TArrays A,
                                     const std::vector<TQuiltPatch*>& Objects,
                                     const TQuiltMirror& B)
    : FB(B), FObjects(Objects) {
  // The fields of both quilts by bucket, as their field sets walk them.
  FFields = A.Fields;
  for (TDataField* F : B.Fields()) {
    if (std::find(A.Fields.begin(), A.Fields.end(), F) != A.Fields.end()) continue;
    const uint64_t Bucket = TQuiltMirror::BucketOf(F);
    auto Place = FFields.begin();
    while (Place != FFields.end() && TQuiltMirror::BucketOf(*Place) < Bucket) ++Place;
    if (Place != FFields.end() && TQuiltMirror::BucketOf(*Place) == Bucket) FFailed = true;
    FFields.insert(Place, F);
  }
  FFieldCount = FFields.size();
  if (FFailed) return;
  FOtherField.resize(FFieldCount);
  // FOtherField maps a merged field to B's index for it; OtherView reads a negative entry as
  // absent on B.
  for (size_t f = 0; f < FFieldCount; ++f) FOtherField[f] = B.FieldIndex(FFields[f]);
  FAbsent.resize(FFieldCount);
  // The quilt's patches are the first records, over its mirror's arrays (made wider when the
  // other quilt brings fields).
  FSpans = std::move(A.Spans);
  FRecords.reserve(A.Patches.size() * 2);
  FOrder.reserve(A.Patches.size() * 2);
  FMarks.reserve(A.Patches.size() * 2);
  // When B brings no new field, A's ranges already have one entry per merged field in this order
  // and are taken as they are. Otherwise each patch's ranges are rebuilt at the new width, a field
  // A lacks gets a default TRange, and the patch's offset moves to the new ranges.
  const bool Same = FFields.size() == A.Fields.size();
  if (Same) {
    FRanges = std::move(A.Ranges);
  } else {
    FRanges.reserve(A.Patches.size() * FFieldCount * 2);
    std::vector<int> OwnField(FFieldCount);
    for (size_t f = 0; f < FFieldCount; ++f) {
      const auto It = std::find(A.Fields.begin(), A.Fields.end(), FFields[f]);
      OwnField[f] = It == A.Fields.end() ? -1 : static_cast<int>(It - A.Fields.begin());
    }
    for (TQuiltMirror::TPatch& P : A.Patches) {
      const uint32_t Offset = static_cast<uint32_t>(FRanges.size());
      for (size_t f = 0; f < FFieldCount; ++f)
        FRanges.push_back(OwnField[f] >= 0 ? A.Ranges[P.Ranges + static_cast<size_t>(OwnField[f])]
                                           : TRange());
      P.Ranges = Offset;
    }
  }
  // Each of A's patches becomes a live record whose Object is its index in A, so results can be
  // tied back to FObjects.
  for (size_t i = 0; i < A.Patches.size(); ++i) {
    const uint32_t Record = NewRecord(A.Patches[i].Ranges, static_cast<int32_t>(i));
    FRecords[Record].Alive = true;
    FRecords[Record].Seq = static_cast<uint32_t>(FOrder.size());
    FOrder.push_back(Record);
    ++FLive;
    if (!FRecords[Record].Empty) ++FLiveFull;
  }
}

// ---- Records ---------------------------------------------------------------------------------

TQuiltSubtraction::TView TQuiltSubtraction::ViewOf(uint32_t Record, size_t Field) const {
  // One field of a record; its spans lie in FSpans from First.
  const TRange& R = FRanges[FRecords[Record].Ranges + Field];
  return {R.Kind, R.Whole, FSpans.data() + R.First, R.Count};
}

TQuiltSubtraction::TView TQuiltSubtraction::OtherView(size_t Patch, size_t Field) const {
  const int Own = FOtherField[Field];
  // B's patch has no entry for a field only A has, so that field is seen as absent.
  if (Own < 0) return {TQuiltMirror::mkAbsent, false, nullptr, 0};
  const TRange& R = FB.RangesOf(Patch)[Own];
  return {R.Kind, R.Whole, FB.Spans() + R.First, R.Count};
}

// Empty when some list field has no span, Universal when every list field is the whole line. Free
// and absent fields are unrestricted, so a record with no list field is universal.
void TQuiltSubtraction::Describe(TRecord& R) {
  R.Empty = false;
  R.Universal = true;
  for (size_t f = 0; f < FFieldCount; ++f) {
    const TRange& G = FRanges[R.Ranges + f];
    if (G.Kind != TQuiltMirror::mkList) continue;
    R.Empty = R.Empty || G.Count == 0;
    R.Universal = R.Universal && G.Whole;
  }
}

// A new record is not alive and stays outside FOrder and the index until Append makes it live; its
// mark slot keeps FMarks as long as FRecords.
uint32_t TQuiltSubtraction::NewRecord(uint32_t Ranges, int32_t Object) {
  TRecord R;
  R.Ranges = Ranges;
  R.Object = Object;
  Describe(R);
  FRecords.push_back(R);
  FMarks.push_back(0);
  return static_cast<uint32_t>(FRecords.size() - 1);
}

// A copy of a record's FFieldCount ranges, so it can change without touching the record it came
// from; the spans are shared until SetList points a field at new ones.
uint32_t TQuiltSubtraction::CopyRanges(uint32_t From) {
  const uint32_t Offset = static_cast<uint32_t>(FRanges.size());
  for (size_t f = 0; f < FFieldCount; ++f) FRanges.push_back(FRanges[From + f]);
  return Offset;
}

// The new span list goes at the end of FSpans, not over the old one, which other records may
// share; the old spans wait for Pack.
void TQuiltSubtraction::SetList(uint32_t Offset, size_t Field,
                                const std::vector<TQuiltSpan>& Spans) {
  TRange& R = FRanges[Offset + Field];
  R.Kind = TQuiltMirror::mkList;
  R.First = static_cast<uint32_t>(FSpans.size());
  R.Count = static_cast<uint32_t>(Spans.size());
  R.Whole = Spans.size() == 1 && Spans[0].Lo.Side == TQuiltPlace::psMinus &&
            Spans[0].Hi.Side == TQuiltPlace::psPlus;
  FSpans.insert(FSpans.end(), Spans.begin(), Spans.end());
}

// Rebuilds the ranges and spans of live records only, dropping those of dead records, dropped
// intersections and replaced lists; each live record gets its new offset, while dead records keep
// stale ones that no reader of live records uses.
void TQuiltSubtraction::Pack() {
  std::vector<TRange> Ranges;
  std::vector<TQuiltSpan> Spans;
  Ranges.reserve(2 * FLive * FFieldCount);
  Spans.reserve(FSpans.size() / 2);
  for (TRecord& R : FRecords) {
    if (!R.Alive) continue;
    const uint32_t Offset = static_cast<uint32_t>(Ranges.size());
    for (size_t f = 0; f < FFieldCount; ++f) {
      TRange G = FRanges[R.Ranges + f];
      if (G.Kind == TQuiltMirror::mkList) {
        const uint32_t First = static_cast<uint32_t>(Spans.size());
        Spans.insert(Spans.end(), FSpans.begin() + G.First, FSpans.begin() + G.First + G.Count);
        G.First = First;
      }
      Ranges.push_back(G);
    }
    R.Ranges = Offset;
  }
  FRanges.swap(Ranges);
  FSpans.swap(Spans);
}

// ---- The steps ---------------------------------------------------------------------------------

bool TQuiltSubtraction::Run(bool& Overlap) {
  if (FFailed) return false;
  FOtherRanges.resize(FFieldCount);
  FIndex.Reset(FFieldCount);
  FIndex.Reserve(2 * FRecords.size());  // the patches, and as many pieces again
  FIndex.Hold(true);
  for (uint32_t r = 0; r < FRecords.size(); ++r) Index(r);
  FIndex.Hold(false);
  // The walk stops once no record is live, since nothing is left to cut.
  for (size_t j = 0; j < FB.PatchCount() && FLive > 0; ++j) {
    if (FB.Patch(j).Empty) continue;  // a patch that accepts nothing cuts nothing
    CutBy(j);
    // Packs when the ranges pass four times what the live records need, plus slack: for example,
    // 100 live records over 3 fields pack past 1200 + 4096 = 5296 ranges.
    if (FRanges.size() > 4 * FLive * FFieldCount + 4096) Pack();
    if (FFailed) return false;
  }
  Overlap = FOverlap;
  return true;
}

// Candidates are gathered newest first. Each live one that meets the patch is cut, and the pieces
// are added only after every cut, so a merge never takes in a record this patch has yet to cut.
void TQuiltSubtraction::CutBy(size_t Patch) {
  // The records from the last to the first: those that meet the patch, and those that lack one
  // of its fields (the walk makes it in them).
  std::vector<uint32_t> Candidates;
  for (size_t f = 0; f < FFieldCount; ++f)
    FOtherRanges[f] = FOtherField[f] < 0 ? TRange() : FB.RangesOf(Patch)[FOtherField[f]];
  FFound.clear();
  FIndex.Meeting(FOtherRanges.data(), FB.Spans(), FFound);
  Found(Candidates);
  for (size_t f = 0; f < FFieldCount; ++f) {
    if (OtherView(Patch, f).Kind == TQuiltMirror::mkAbsent) continue;
    std::vector<uint32_t>& Absent = FAbsent[f];
    // The absent list is compacted on the way, dropping records that died or whose field Meets
    // made free. Mark shares the stamp Found set, so a record the index found is not listed twice.
    size_t Kept = 0;
    for (uint32_t r : Absent) {
      if (!FRecords[r].Alive || FRanges[FRecords[r].Ranges + f].Kind != TQuiltMirror::mkAbsent)
        continue;
      Absent[Kept++] = r;
      Mark(r, Candidates);
    }
    Absent.resize(Kept);
  }
  LastFirst(Candidates);
  FPieces.clear();
  std::vector<uint32_t> Cut;
  for (uint32_t r : Candidates) {
    if (!FRecords[r].Alive || !Meets(r, Patch)) continue;
    if (this->Cut(r, Patch)) {
      FOverlap = true;
      Cut.push_back(r);
    }
  }
  // The cut records die only after the walk; their pieces replace them.
  for (uint32_t r : Cut) Delete(r);
  // Adding reads and writes no pieces (only a cut makes them): the list is walked in place.
  for (const uint32_t p : FPieces) {
    Add(p);
    if (FFailed) return;
  }
}

// Tests whether the record meets the patch on every field the patch has. A field the record lacks
// becomes free, as unrestricted, and for one of A's patches the Made bit tells that the field must
// be made in its object; this change stays even when the test fails.
bool TQuiltSubtraction::Meets(uint32_t Record, size_t Patch) {
  for (size_t f = 0; f < FFieldCount; ++f) {
    const TView Q = OtherView(Patch, f);
    if (Q.Kind == TQuiltMirror::mkAbsent) continue;
    TRecord& R = FRecords[Record];
    TRange& Own = FRanges[R.Ranges + f];
    if (Own.Kind == TQuiltMirror::mkAbsent) {
      Own.Kind = TQuiltMirror::mkFree;
      if (R.Object >= 0) R.Made |= 1u << f;
    }
    const TView P = ViewOf(Record, f);
    const bool PEmpty = P.Kind == TQuiltMirror::mkList && P.Count == 0;
    // A universal field of the patch meets any field that is not empty.
    if (Q.Universal()) {
      if (PEmpty) return false;
      continue;
    }
    if (P.Universal()) continue;
    if (PEmpty || !QuiltSpans::Meet(P.Spans, P.Count, Q.Spans, Q.Count)) return false;
  }
  return true;
}

// Splits the record by the patch into disjoint pieces. The piece of field f holds the intersection
// on earlier fields, the part outside the patch on f, and the record's own values after f. For
// example, record x [0,10], y [0,10] cut by patch x [3,5], y [3,5] gives x outside [3,5] with y
// [0,10], and x [3,5] with y outside [3,5]; the intersection itself is dropped.
bool TQuiltSubtraction::Cut(uint32_t Record, size_t Patch) {
  // The intersection so far, and per field of the patch a piece: the intersection with the
  // field outside the patch.
  const uint32_t Inter = CopyRanges(FRecords[Record].Ranges);
  std::vector<uint32_t> Kept;
  const TQuiltSpan Whole = QuiltSpans::Whole();
  for (size_t f = 0; f < FFieldCount; ++f) {
    const TView Q = OtherView(Patch, f);
    if (Q.Kind == TQuiltMirror::mkAbsent) continue;
    // Copied from Inter before field f is narrowed, so it holds the intersection on earlier fields
    // only.
    const uint32_t Piece = CopyRanges(Inter);
    const TView P = ViewOf(Record, f);
    FIn.clear();
    FOut.clear();
    if (P.Universal() && Q.Universal()) {
      FIn.push_back(Whole);
    } else {
      const TQuiltSpan* PS = P.Universal() ? &Whole : P.Spans;
      const uint32_t PC = P.Universal() ? 1 : P.Count;
      const TQuiltSpan* QS = Q.Universal() ? &Whole : Q.Spans;
      const uint32_t QC = Q.Universal() ? 1 : Q.Count;
      QuiltSpans::Intersect(PS, PC, QS, QC, FIn);
      QuiltSpans::Subtract(PS, PC, QS, QC, FOut);
    }
    SetList(Inter, f, FIn);
    SetList(Piece, f, FOut);
    // A piece with an empty field accepts nothing and is not kept.
    bool Empty = false;
    for (size_t g = 0; g < FFieldCount && !Empty; ++g) {
      const TRange& R = FRanges[Piece + g];
      Empty = R.Kind == TQuiltMirror::mkList && R.Count == 0;
    }
    if (!Empty) Kept.push_back(Piece);
    if (FIn.empty()) return false;  // apart on this field after all: nothing is cut
  }
  // Only now do the pieces become records, with no object (-1); on an early return the ranges
  // written so far just wait for Pack.
  for (uint32_t Piece : Kept) FPieces.push_back(NewRecord(Piece, -1));
  return true;
}

// Adds a piece or merged record unless it accepts nothing, a live record covers it, or it merges
// into one.
void TQuiltSubtraction::Add(uint32_t Record) {
  if (FRecords[Record].Empty) return;
  // One query serves both steps: a record that covers the new one meets it.
  std::vector<uint32_t> Candidates;
  FFound.clear();
  FIndex.Mergeable(FRanges.data() + FRecords[Record].Ranges, FSpans.data(), FFound);
  Found(Candidates);
  // When a merge fails, FFailed is set and the record is not appended.
  if (Covered(Record, Candidates) || Merged(Record, Candidates) || FFailed) return;
  Append(Record);
}

bool TQuiltSubtraction::Covered(uint32_t Record, const std::vector<uint32_t>& Candidates) const {
  for (uint32_t r : Candidates)
    if (FRecords[r].Alive && Covers(r, Record)) return true;
  return false;
}

// Tests whether record P accepts every row N accepts; only fields P restricts matter. N lacking
// such a field is unrestricted there and cannot be held. An empty field of N needs nothing, while
// an empty field of P holds nothing else.
bool TQuiltSubtraction::Covers(uint32_t P, uint32_t N) const {
  const TQuiltSpan Whole = QuiltSpans::Whole();
  for (size_t f = 0; f < FFieldCount; ++f) {
    const TView X = ViewOf(P, f);
    if (X.Kind == TQuiltMirror::mkAbsent || X.Universal()) continue;
    const TView Y = ViewOf(N, f);
    if (Y.Kind == TQuiltMirror::mkAbsent) return false;
    if (Y.Kind == TQuiltMirror::mkList && Y.Count == 0) continue;  // nothing to hold
    if (X.Count == 0) return false;
    const bool YFree = Y.Kind == TQuiltMirror::mkFree;
    if (!QuiltSpans::Holds(X.Spans, X.Count, YFree ? &Whole : Y.Spans, YFree ? 1 : Y.Count))
      return false;
  }
  return true;
}

// Relates one field of X (the existing record) and Y (the new one). It returns 1 when they are
// apart or either is empty, 0 when equal, 3 when X holds more, 4 when Y holds more, and 2 when
// each holds values the other lacks. The first test catches disjoint lists by their ends alone; a
// free field is read as the one whole span.
int TQuiltSubtraction::CompareFields(const TView& X, const TView& Y) {
  const bool XList = X.Kind == TQuiltMirror::mkList, YList = Y.Kind == TQuiltMirror::mkList;
  if (XList && YList && X.Count > 0 && Y.Count > 0 &&
      (Y.Spans[Y.Count - 1].Hi < X.Spans[0].Lo || X.Spans[X.Count - 1].Hi < Y.Spans[0].Lo))
    return 1;
  if ((XList && X.Count == 0) || (YList && Y.Count == 0)) return 1;
  if (X.Universal() && Y.Universal()) return 0;
  const TQuiltSpan Whole = QuiltSpans::Whole();
  bool Overlap, YHasMore, XHasMore;
  QuiltSpans::Relate(Y.Kind == TQuiltMirror::mkFree ? &Whole : Y.Spans,
                     Y.Kind == TQuiltMirror::mkFree ? 1 : Y.Count,
                     X.Kind == TQuiltMirror::mkFree ? &Whole : X.Spans,
                     X.Kind == TQuiltMirror::mkFree ? 1 : X.Count, Overlap, YHasMore, XHasMore);
  if (!Overlap) return 1;
  if (!YHasMore) return XHasMore ? 3 : 0;
  return XHasMore ? 2 : 4;
}

// Combines the field codes in field order. A field absent on one side is unrestricted there: the
// pair is equal when the present side is universal, and otherwise the absent side holds more.
TPatchRelation TQuiltSubtraction::Relate(uint32_t P, uint32_t N) const {
  TPatchRelation Result;
  for (size_t f = 0; f < FFieldCount; ++f) {
    const TView X = ViewOf(P, f), Y = ViewOf(N, f);
    uint8_t c = 0;
    if (X.Kind != TQuiltMirror::mkAbsent && Y.Kind != TQuiltMirror::mkAbsent)
      c = static_cast<uint8_t>(CompareFields(X, Y));
    else if (X.Kind != TQuiltMirror::mkAbsent)
      c = X.Universal() ? 0 : 4;
    else if (Y.Kind != TQuiltMirror::mkAbsent)
      c = Y.Universal() ? 0 : 3;
    if (!Result.Take(c, static_cast<int>(f))) break;
  }
  return Result;
}

bool TQuiltSubtraction::Merged(uint32_t Record, std::vector<uint32_t>& Candidates) {
  // FLiveFull counts the live records that are not empty.
  if (FLiveFull == 0) {
    // The quilt accepts nothing: its patches go, and the new one is added.
    for (uint32_t r : FOrder)
      if (FRecords[r].Alive) Delete(r);
    return false;
  }
  // The patches that may cover it, be covered by it or merge with it, from the last to the
  // first.
  LastFirst(Candidates);
  for (uint32_t r : Candidates) {
    if (!FRecords[r].Alive) continue;
    // A universal live record covers the new one.
    if (FRecords[r].Universal) return true;
    const TPatchRelation Relation = Relate(r, Record);
    if (Relation.Code == 4) {
      Delete(r);  // the new patch covers it
      continue;
    }
    if (Relation.Code == 0 || Relation.Code == 3) return true;
    if (!Relation.Single) continue;
    // The two differ in one field only: the patch, taken out, takes the new one's values of
    // it and is added again. A handler on that quilt field of a patch of the quilt would hear
    // of it: the walk over the objects tells it.
    const size_t d = static_cast<size_t>(Relation.Differing);
    const int32_t Object = FRecords[r].Object;
    // For a record from A, the merge changes that patch's quilt field, so the subtraction fails
    // when the patch lacks the field or a handler listens on it.
    if (Object >= 0) {
      TQuiltField* QF = FObjects[static_cast<size_t>(Object)]->FindQuiltField(FFields[d], false);
      if (!QF || QF->OnChange()) {
        FFailed = true;
        return true;
      }
    }
    const uint32_t Ranges = CopyRanges(FRecords[r].Ranges);
    const TView X = ViewOf(r, d), Y = ViewOf(Record, d);
    FIn.clear();
    QuiltSpans::Unite(X.Spans, X.Count, Y.Spans, Y.Count, FIn);
    SetList(Ranges, d, FIn);
    const uint32_t Taken = NewRecord(Ranges, Object);
    FRecords[Taken].Made = FRecords[r].Made;
    // Changed gains field d only for A's patches, whose quilt field must take the united values.
    FRecords[Taken].Changed = FRecords[r].Changed | (Object >= 0 ? 1u << d : 0u);
    Delete(r);
    // Added again, since the wider record may now cover or merge with others.
    Add(Taken);
    return true;
  }
  return false;
}

// A deleted record stays in FRecords and FOrder, only dead and out of the index.
void TQuiltSubtraction::Delete(uint32_t Record) {
  TRecord& R = FRecords[Record];
  R.Alive = false;
  FIndex.Remove(Record);
  --FLive;
  if (!R.Empty) --FLiveFull;
}

// The record goes last in FOrder, so LastFirst sees the newest records first.
void TQuiltSubtraction::Append(uint32_t Record) {
  TRecord& R = FRecords[Record];
  R.Alive = true;
  R.Seq = static_cast<uint32_t>(FOrder.size());
  FOrder.push_back(Record);
  ++FLive;
  if (!R.Empty) ++FLiveFull;
  Index(Record);
}

// ---- The index ---------------------------------------------------------------------------------

void TQuiltSubtraction::Index(uint32_t Record) {
  if (!FRecords[Record].Alive) return;
  FIndex.Add(Record, FRanges.data() + FRecords[Record].Ranges, FSpans.data());
  // A record absent on a field is also listed under it, since CutBy gathers such records from
  // FAbsent besides the index query.
  for (size_t f = 0; f < FFieldCount; ++f)
    if (FRanges[FRecords[Record].Ranges + f].Kind == TQuiltMirror::mkAbsent)
      FAbsent[f].push_back(Record);
}

// FQuery stamps the records of one query, so each joins Out once without FMarks being cleared.
void TQuiltSubtraction::Mark(uint32_t Record, std::vector<uint32_t>& Out) {
  if (FMarks[Record] == FQuery) return;
  FMarks[Record] = FQuery;
  Out.push_back(Record);
}

void TQuiltSubtraction::Found(std::vector<uint32_t>& Out) {
  ++FQuery;
  Out.clear();
  for (uint32_t r : FFound) Mark(r, Out);
}

// Newest first, by the Seq each record got when it became live.
void TQuiltSubtraction::LastFirst(std::vector<uint32_t>& Records) const {
  std::sort(Records.begin(), Records.end(),
            [&](uint32_t a, uint32_t b) { return FRecords[a].Seq > FRecords[b].Seq; });
}

// ---- The result --------------------------------------------------------------------------------

std::vector<TQuiltSubtraction::TResult> TQuiltSubtraction::Results() const {
  // Live records in the order they became live. Object is -1 for a piece; Made and Changed tell
  // which fields of A's patch must be made or take new values; Ranges indexes the arrays
  // TakeArrays hands out.
  std::vector<TResult> Result;
  Result.reserve(FLive);
  for (uint32_t r : FOrder) {
    const TRecord& R = FRecords[r];
    if (R.Alive) Result.push_back({R.Object, R.Made, R.Changed, R.Ranges});
  }
  return Result;
}

// The ranges and spans are moved out, so record views must be read before this call; the patches
// keep their offsets into these arrays.
TQuiltMirror::TArrays TQuiltSubtraction::TakeArrays() {
  TQuiltMirror::TArrays Result;
  Result.Fields = FFields;
  Result.Patches.reserve(FLive);
  for (uint32_t r : FOrder) {
    const TRecord& R = FRecords[r];
    if (R.Alive) Result.Patches.push_back({R.Ranges, R.Empty, R.Universal});
  }
  Result.Ranges = std::move(FRanges);
  Result.Spans = std::move(FSpans);
  return Result;
}

}  // namespace translator
