/*
 * Mirrors a quilt's patches as flat arrays: each patch has one range a field, for fields of number
 * types, and a listed range is a slice of a shared array of spans. The span-list operations and
 * the conversions between bounds and places sit alongside. ReadyLocked rebuilds the arrays from
 * the quilt when they are missing or stale, and marks the mirror unusable once a patch cannot be
 * mirrored. Append, Erase and EraseAll keep the arrays and an index over record numbers in step,
 * leaving erased ranges behind until Compact drops them. A settled index keyed by positions is
 * rebuilt only after a change.
 */
#include "translator/conditions/QuiltMirror.h"

#include <algorithm>
#include <cstring>

#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltIndex.h"
#include "translator/tables/DataField.h"
#include "translator/values/StandardTypes.h"

namespace translator {

// ---- Span lists ----------------------------------------------------------------------------

namespace QuiltSpans {

// Both lists are sorted and their spans lie apart, so one walk suffices: a span ending below the
// other's start meets nothing later in the other list. For A [1,3],[7,9] and B [4,5],[8,8], A's
// first span ends below 4 and B's first below 7, then [7,9] and [8,8] meet.
bool Meet(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount) {
  uint32_t i = 0, j = 0;
  while (i < ACount && j < BCount) {
    if (A[i].Hi < B[j].Lo)
      ++i;
    else if (B[j].Hi < A[i].Lo)
      ++j;
    else
      return true;
  }
  return false;
}

bool Holds(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount) {
  // A span of B lies in one span of A or it is not held: A's spans lie apart.
  uint32_t i = 0;
  for (uint32_t j = 0; j < BCount; ++j) {
    while (i < ACount && A[i].Hi < B[j].Lo) ++i;
    // i never moves back: B is sorted too, so an A span ending before one B span ends before all
    // later ones. An empty B is held by anything.
    if (i == ACount || B[j].Lo < A[i].Lo || A[i].Hi < B[j].Hi) return false;
  }
  return true;
}

void Relate(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount,
            bool& Overlap, bool& AHasMore, bool& BHasMore) {
  Overlap = Meet(A, ACount, B, BCount);
  AHasMore = !Holds(B, BCount, A, ACount);
  BHasMore = !Holds(A, ACount, B, BCount);
}

void Intersect(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount,
               std::vector<TQuiltSpan>& Out) {
  uint32_t i = 0, j = 0;
  while (i < ACount && j < BCount) {
    const TQuiltPlace Lo = std::max(A[i].Lo, B[j].Lo);
    const TQuiltPlace Hi = std::min(A[i].Hi, B[j].Hi);
    if (Lo <= Hi) Out.push_back({Lo, Hi});
    // Whichever span ends first can meet nothing further in the other list; on equal ends both
    // advance.
    if (A[i].Hi < B[j].Hi)
      ++i;
    else if (B[j].Hi < A[i].Hi)
      ++j;
    else
      ++i, ++j;
  }
}

void Subtract(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount,
              std::vector<TQuiltSpan>& Out) {
  uint32_t j = 0;
  for (uint32_t i = 0; i < ACount; ++i) {
    const TQuiltSpan& S = A[i];
    while (j < BCount && B[j].Hi < S.Lo) ++j;
    TQuiltPlace From = S.Lo;
    bool Left = true;
    for (uint32_t k = j; k < BCount && B[k].Lo <= S.Hi; ++k) {
      // What lies before this span of B, then on after it.
      if (From < B[k].Lo) Out.push_back({From, B[k].Lo.Previous()});
      // When the B span runs to plus infinity or reaches S.Hi, nothing of S remains after it;
      // otherwise the rest starts at the place after its end.
      if (B[k].Hi.Side == TQuiltPlace::psPlus || S.Hi < B[k].Hi.Next()) {
        Left = false;
        break;
      }
      From = B[k].Hi.Next();
    }
    if (Left) Out.push_back({From, S.Hi});
  }
}

void Unite(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount,
           std::vector<TQuiltSpan>& Out) {
  uint32_t i = 0, j = 0;
  bool Open = false;
  TQuiltSpan Current{};
  while (i < ACount || j < BCount) {
    // Spans are taken from both lists in order of their starts. One that is not Apart from the
    // span being gathered is merged into it by stretching its end.
    const TQuiltSpan& S = (j == BCount || (i < ACount && A[i].Lo < B[j].Lo)) ? A[i++] : B[j++];
    if (Open && !Apart(Current, S)) {
      Current.Hi = std::max(Current.Hi, S.Hi);
      continue;
    }
    if (Open) Out.push_back(Current);
    Current = S;
    Open = true;
  }
  if (Open) Out.push_back(Current);
}

}  // namespace QuiltSpans

// ---- Bounds and places -------------------------------------------------------------------------

namespace {

// The value of Type that holds Number (as QuiltNumberOf reads it).
TValue NumberValue(const TDataType& Type, int64_t Number) {
  switch (Type.NumberBytes()) {
    case TDataType::nbInt32:
      return MadeValue(&Type, static_cast<int32_t>(Number));
    case TDataType::nbCount:
      return MadeValue(&Type, Number);
    case TDataType::nbDouble: {
      // Numbers from zero up are the double's own bits. A negative n gives INT64_MIN - n - 1, a
      // pattern with the sign bit set whose magnitude grows as n falls: -1 gives -0.0, and -2 the
      // negative double nearest zero.
      const int64_t Bits = Number < 0 ? std::numeric_limits<int64_t>::min() - Number - 1 : Number;
      return MadeValue(&Type, std::bit_cast<double>(Bits));
    }
    case TDataType::nbNone:
      break;
  }
  return TValue();
}

bool SameValue(const TValue& A, const TValue& B) {
  // The raw data bytes are compared as well as the string, so 0.0 and -0.0 differ here.
  return A.DataType == B.DataType && std::memcmp(A.Data, B.Data, sizeof(A.Data)) == 0 &&
         A.Str == B.Str;
}

// A finite bound's number, when its value is exactly the value that number gives back (so that
// a bound made from the place equals it; a double -0 or NaN has no such number).
bool FiniteNumber(const TDataType& Type, const TValue& Value, int64_t& Number) {
  // The round trip makes StartBound and EndBound give back the very bound. A value with a string,
  // or one whose bytes NumberValue would not reproduce, is refused.
  return QuiltNumberOf(Type, Value, Number) && Value.Str.empty() &&
         SameValue(Value, NumberValue(Type, Number));
}

// An infinite bound carries the value of the two infinity bounds.
bool InfiniteValue(const TQuiltBound& B) { return SameValue(B.Value, MinusInfinity->Value); }
}  // namespace

bool TQuiltMirror::NumberType(const TDataType& Type) {
  return Type.NumberBytes() != TDataType::nbNone;
}

// Fields whose serial numbers leave the same remainder share a bucket, and AddField refuses a
// second field of a bucket.
uint64_t TQuiltMirror::BucketOf(const TDataField* Field) { return Field->SerialNumber() % 101; }

bool TQuiltMirror::StartPlace(const TDataType& Type, const TQuiltBound& B, TQuiltPlace& P) {
  if (B.Infinite) {
    P = TQuiltPlace::Minus();
    // An infinite start is mirrored only when inclusive; an infinite end, in EndPlace, only when
    // not.
    return B.Inclusive && InfiniteValue(B);
  }
  P.Side = B.Inclusive ? TQuiltPlace::psAt : TQuiltPlace::psAbove;
  return FiniteNumber(Type, B.Value, P.Number);
}

bool TQuiltMirror::EndPlace(const TDataType& Type, const TQuiltBound& B, TQuiltPlace& P) {
  if (B.Infinite) {
    P = TQuiltPlace::Plus();
    return !B.Inclusive && InfiniteValue(B);
  }
  P.Side = B.Inclusive ? TQuiltPlace::psAt : TQuiltPlace::psBelow;
  return FiniteNumber(Type, B.Value, P.Number);
}

// Inverts StartPlace: the minus place gives back the shared minus infinity, and any other place
// gives its number's value, inclusive when on the number.
TQuiltBound TQuiltMirror::StartBound(const TDataType& Type, TQuiltPlace P) {
  if (P.Side == TQuiltPlace::psMinus) return *MinusInfinity;
  return TQuiltBound{NumberValue(Type, P.Number), P.Side == TQuiltPlace::psAt, false};
}

TQuiltBound TQuiltMirror::EndBound(const TDataType& Type, TQuiltPlace P) {
  if (P.Side == TQuiltPlace::psPlus) return *PlusInfinity;
  return TQuiltBound{NumberValue(Type, P.Number), P.Side == TQuiltPlace::psAt, false};
}

bool TQuiltMirror::ListSpans(const TDataType& Type, const TQuiltValueList& List,
                             std::vector<TQuiltSpan>& Out) {
  const size_t First = Out.size();
  for (int i = 0; i < List.Count(); ++i) {
    TQuiltSpan S;
    // Each interval holds something and lies apart from the one before, as the interval
    // operations leave them.
    if (!StartPlace(Type, List.Get(i), S.Lo) || !EndPlace(Type, List.Get2(i), S.Hi) ||
        S.Hi < S.Lo || (Out.size() > First && !QuiltSpans::Apart(Out.back(), S))) {
      // Out is cut back to its size on entry, so the caller never sees a partial list.
      Out.resize(First);
      return false;
    }
    Out.push_back(S);
  }
  return true;
}

// ---- The mirror ------------------------------------------------------------------------------

TQuiltMirror::TQuiltMirror() = default;

TQuiltMirror::~TQuiltMirror() = default;

// With FBuilt cleared, the next Ready call rebuilds everything from the quilt.
void TQuiltMirror::Invalidate() {
  FSettled.reset();
  FBuilt = false;
  FStale = false;
  DropIndex();
}

int TQuiltMirror::FieldIndex(const TDataField* Field) const {
  for (size_t f = 0; f < FFields.size(); ++f)
    if (FFields[f] == Field) return static_cast<int>(f);
  return -1;
}

void TQuiltMirror::Unusable() {
  DropArrays();
  // An unusable mirror answers false from ReadyLocked until it is rebuilt, that is until FBuilt is
  // cleared or FStale is set.
  FUsable = false;
}

void TQuiltMirror::DropArrays() {
  FPatches.clear();
  FRanges.clear();
  FSpans.clear();
  FFields.clear();
  FTypes.clear();
  FDeadRanges = FDeadSpans = 0;
  DropIndex();
}

bool TQuiltMirror::Ready(const TQuilt& Q) {
  const std::lock_guard<std::mutex> Guard(FLock);
  return ReadyLocked(Q);
}

bool TQuiltMirror::ReadyIndexed(const TQuilt& Q) {
  const std::lock_guard<std::mutex> Guard(FLock);
  if (!ReadyLocked(Q)) return false;
  // Made anew once the record numbers have run far ahead of the patches.
  if (FIndexed && FNextRecord > 2 * FPatches.size() + 1024) DropIndex();
  if (!FIndexed) BuildIndex();
  return true;
}

bool TQuiltMirror::ReadyLocked(const TQuilt& Q) {
  if (FBuilt && !FStale) return FUsable;
  // Clear makes the mirror usable again; the first patch that cannot be described makes it
  // unusable and stops the loop.
  Clear();
  FPatches.reserve(static_cast<size_t>(Q.PatchCount()));
  for (int i = 0; i < Q.PatchCount() && FUsable; ++i) Describe(Q.Patches(i));
  return FUsable;
}

bool TQuiltMirror::AddField(TDataField* Field) {
  const TDataType& Type = TDataType::Existing(Field->DataType());
  const uint64_t Bucket = BucketOf(Field);
  if (!NumberType(Type) || FFields.size() >= kMostFields) return false;
  // Fields in the order of their buckets, as field sets and patches walk them; two fields of
  // one bucket would be ordered by their history.
  size_t Place = FFields.size();
  for (size_t f = 0; f < FFields.size(); ++f) {
    const uint64_t b = BucketOf(FFields[f]);
    if (b == Bucket) return false;
    // Place is the first field whose bucket is greater, so FFields stays in bucket order.
    if (b > Bucket && Place == FFields.size()) Place = f;
  }
  const size_t Old = FFields.size();
  FFields.insert(FFields.begin() + static_cast<std::ptrdiff_t>(Place), Field);
  FTypes.insert(FTypes.begin() + static_cast<std::ptrdiff_t>(Place), &Type);
  // Every patch gets the new field, absent.
  std::vector<TRange> Ranges;
  Ranges.reserve(FPatches.size() * (Old + 1));
  // FRanges is rebuilt for live patches only, each with an empty range inserted at Place. Erased
  // patches' ranges are left out, so none are dead afterwards, while dead spans stay counted.
  for (TPatch& P : FPatches) {
    const TRange* R = FRanges.data() + P.Ranges;
    P.Ranges = static_cast<uint32_t>(Ranges.size());
    Ranges.insert(Ranges.end(), R, R + Place);
    Ranges.push_back(TRange());
    Ranges.insert(Ranges.end(), R + Place, R + Old);
  }
  FRanges.swap(Ranges);
  FDeadRanges = 0;
  return true;
}

bool TQuiltMirror::FillRanges(TQuiltPatch& P, TRange* Ranges,
                              std::vector<TQuiltSpan>& Spans) const {
  for (TQuiltField* QF : P.Fields().Items()) {
    const int Place = FieldIndex(QF->GetField());
    if (Place < 0) continue;
    const size_t f = static_cast<size_t>(Place);
    TRange& R = Ranges[f];
    const TQuiltValueList& List = QF->Values();
    // A field the patch names but leaves free becomes mkFree; a field it does not name keeps the
    // range the caller set.
    if (!List.IsRestricted()) {
      R.Kind = mkFree;
      continue;
    }
    R.Kind = mkList;
    R.First = static_cast<uint32_t>(Spans.size());
    if (!ListSpans(*FTypes[f], List, Spans)) return false;
    // An empty list gives Count 0, which Describe reads as a patch that accepts nothing.
    R.Count = static_cast<uint32_t>(Spans.size() - R.First);
    R.Whole = R.Count == 1 && Spans[R.First].Lo.Side == TQuiltPlace::psMinus &&
              Spans[R.First].Hi.Side == TQuiltPlace::psPlus;
  }
  return true;
}

bool TQuiltMirror::Outline(TQuiltPatch& P, std::vector<TRange>& Ranges,
                           std::vector<TQuiltSpan>& Spans) const {
  Ranges.assign(FFields.size(), TRange());
  Spans.clear();
  return FillRanges(P, Ranges.data(), Spans);
}

bool TQuiltMirror::Describe(TQuiltPatch* P) {
  const TQuiltFieldItems& Items = P->Fields().Items();
  for (TQuiltField* QF : Items)
    if (FieldIndex(QF->GetField()) < 0 && !AddField(QF->GetField())) {
      Unusable();
      return false;
    }
  const size_t Count = FFields.size();
  TPatch Record{static_cast<uint32_t>(FRanges.size()), false, true};
  FRanges.resize(FRanges.size() + Count);
  if (!FillRanges(*P, FRanges.data() + Record.Ranges, FSpans)) {
    Unusable();
    return false;
  }
  for (size_t f = 0; f < Count; ++f) {
    const TRange& R = FRanges[Record.Ranges + f];
    if (R.Kind != mkList) continue;
    // Empty when any listed field accepts nothing; Universal when every listed field spans the
    // whole line, with free fields not counting against it.
    Record.Empty = Record.Empty || R.Count == 0;
    Record.Universal = Record.Universal && R.Whole;
  }
  FPatches.push_back(Record);
  return true;
}

void TQuiltMirror::Append(TQuiltPatch* P) {
  FSettled.reset();
  // Without built arrays nothing needs keeping in step: the next Ready call describes this patch
  // with the rest.
  if (!FBuilt || !FUsable) return;
  const size_t Fields = FFields.size();
  if (!Describe(P) || !FIndexed) return;
  if (FFields.size() != Fields) {
    DropIndex();  // its records have fewer fields
    return;
  }
  // Record numbers grow with each append, so FRecords stays ascending and Place can binary-search
  // it.
  FRecords.push_back(FNextRecord++);
  IndexPatch(FPatches.size() - 1);
}

void TQuiltMirror::Erase(int Index) {
  FSettled.reset();
  if (!FBuilt) return;
  if (!FUsable) {
    // The patch that could not be mirrored may be the one that goes.
    Invalidate();
    return;
  }
  // The patch's ranges and spans stay in the arrays, counted as dead until Compact drops them.
  const TPatch& P = FPatches[static_cast<size_t>(Index)];
  FDeadRanges += FFields.size();
  for (size_t f = 0; f < FFields.size(); ++f) FDeadSpans += FRanges[P.Ranges + f].Count;
  FPatches.erase(FPatches.begin() + Index);
  if (FIndexed) {
    FIndex->Remove(FRecords[static_cast<size_t>(Index)]);
    FRecords.erase(FRecords.begin() + Index);
  }
  Compact();
}

void TQuiltMirror::EraseAll(const std::vector<int>& Indices) {
  FSettled.reset();
  if (!FBuilt) return;
  if (!FUsable) {
    Invalidate();
    return;
  }
  if (Indices.empty()) return;
  size_t First = FPatches.size();
  for (int Index : Indices) {
    TPatch& P = FPatches[static_cast<size_t>(Index)];
    FDeadRanges += FFields.size();
    for (size_t f = 0; f < FFields.size(); ++f) FDeadSpans += FRanges[P.Ranges + f].Count;
    // Indices are places before any erasure, so every patch is marked first and the marked ones
    // are removed in one pass from the lowest.
    P.Ranges = UINT32_MAX;
    First = std::min(First, static_cast<size_t>(Index));
  }
  FPatches.erase(
      std::remove_if(FPatches.begin() + static_cast<std::ptrdiff_t>(First), FPatches.end(),
                     [](const TPatch& P) { return P.Ranges == UINT32_MAX; }),
      FPatches.end());
  if (FIndexed) {
    for (int Index : Indices) {
      uint32_t& Record = FRecords[static_cast<size_t>(Index)];
      FIndex->Remove(Record);
      Record = UINT32_MAX;
    }
    FRecords.erase(std::remove(FRecords.begin() + static_cast<std::ptrdiff_t>(First),
                               FRecords.end(), UINT32_MAX),
                   FRecords.end());
  }
  Compact();
}

void TQuiltMirror::Clear() {
  FSettled.reset();
  DropArrays();
  FBuilt = true;
  FStale = false;
  FUsable = true;
}

void TQuiltMirror::Compact() {
  // Ranges and spans of erased patches are dropped once they outweigh the live ones.
  if (FDeadRanges <= FRanges.size() / 2 + 64 && FDeadSpans <= FSpans.size() / 2 + 64) return;
  std::vector<TRange> Ranges;
  std::vector<TQuiltSpan> Spans;
  Ranges.reserve(FRanges.size() - FDeadRanges);
  Spans.reserve(FSpans.size() - FDeadSpans);
  // Only live patches are copied, each slice of spans once, so the new arrays hold nothing dead.
  for (TPatch& P : FPatches) {
    const TRange* R = FRanges.data() + P.Ranges;
    P.Ranges = static_cast<uint32_t>(Ranges.size());
    for (size_t f = 0; f < FFields.size(); ++f) {
      TRange Copy = R[f];
      if (Copy.Kind == mkList) {
        Copy.First = static_cast<uint32_t>(Spans.size());
        Spans.insert(Spans.end(), FSpans.begin() + R[f].First,
                     FSpans.begin() + R[f].First + R[f].Count);
      }
      Ranges.push_back(Copy);
    }
  }
  FRanges.swap(Ranges);
  FSpans.swap(Spans);
  FDeadRanges = FDeadSpans = 0;
}

void TQuiltMirror::CopyFrom(const TQuiltMirror& Source) {
  const std::lock_guard<std::mutex> Guard(Source.FLock);
  // An unbuilt or unusable source gives nothing to copy, so this mirror is invalidated and
  // rebuilds from its own quilt.
  if (!Source.Built() || !Source.FUsable) {
    Invalidate();
    return;
  }
  Clear();
  FFields = Source.FFields;
  FTypes = Source.FTypes;
  FPatches.reserve(Source.FPatches.size());
  FRanges.reserve(Source.FRanges.size() - Source.FDeadRanges);
  FSpans.reserve(Source.FSpans.size() - Source.FDeadSpans);
  for (const TPatch& P : Source.FPatches) {
    if (P.Empty) continue;  // a copy that accepts nothing is not added
    const TRange* R = Source.FRanges.data() + P.Ranges;
    FPatches.push_back({static_cast<uint32_t>(FRanges.size()), P.Empty, P.Universal});
    for (size_t f = 0; f < FFields.size(); ++f) {
      TRange Copy = R[f];
      if (Copy.Kind == mkList) {
        Copy.First = static_cast<uint32_t>(FSpans.size());
        FSpans.insert(FSpans.end(), Source.FSpans.begin() + R[f].First,
                      Source.FSpans.begin() + R[f].First + R[f].Count);
      }
      FRanges.push_back(Copy);
    }
  }
}

TQuiltMirror::TArrays TQuiltMirror::Take() {
  TArrays Result{std::move(FFields), std::move(FPatches), std::move(FRanges), std::move(FSpans)};
  // Clear empties the moved-from arrays, and Invalidate then clears FBuilt, so the next Ready call
  // rebuilds.
  Clear();
  Invalidate();
  return Result;
}

void TQuiltMirror::Assign(TArrays Arrays) {
  Clear();
  FFields = std::move(Arrays.Fields);
  for (TDataField* F : FFields) FTypes.push_back(&TDataType::Existing(F->DataType()));
  FPatches = std::move(Arrays.Patches);
  FRanges = std::move(Arrays.Ranges);
  FSpans = std::move(Arrays.Spans);
  size_t Spans = 0;
  for (const TPatch& P : FPatches)
    for (size_t f = 0; f < FFields.size(); ++f) Spans += FRanges[P.Ranges + f].Count;
  // Whatever lies beyond the live patches' share is counted dead, so Compact can decide whether to
  // drop it.
  FDeadRanges = FRanges.size() - FPatches.size() * FFields.size();
  FDeadSpans = FSpans.size() - Spans;
  Compact();
}

// ---- The index -------------------------------------------------------------------------------

void TQuiltMirror::BuildIndex() {
  // Records are numbered 0 to n - 1, matching positions, and the additions run between Hold(true)
  // and Hold(false).
  if (!FIndex) FIndex = std::make_unique<TQuiltIndex>();
  const size_t n = FPatches.size();
  FIndex->Reset(FFields.size());
  FRecords.resize(n);
  FIndex->Hold(true);
  for (size_t i = 0; i < n; ++i) {
    FRecords[i] = static_cast<uint32_t>(i);
    IndexPatch(i);
  }
  FIndex->Hold(false);
  FNextRecord = static_cast<uint32_t>(n);
  FIndexed = true;
}

void TQuiltMirror::DropIndex() {
  FIndexed = false;
  FIndex.reset();
  FRecords.clear();
}

void TQuiltMirror::IndexPatch(size_t Place) {
  FIndex->Add(FRecords[Place], RangesOf(Place), FSpans.data());
}

int TQuiltMirror::Place(uint32_t Record) const {
  // For a missing record, lower_bound gives the position where it would stand.
  return static_cast<int>(std::lower_bound(FRecords.begin(), FRecords.end(), Record) -
                          FRecords.begin());
}

// ---- The settled index -----------------------------------------------------------------------

bool TQuiltMirror::ReadySettled(const TQuilt& Q) {
  const std::lock_guard<std::mutex> Guard(FLock);
  if (!ReadyLocked(Q)) return false;
  // FSettled survives until a change resets it: Append, Erase, EraseAll, Clear and Invalidate all
  // do.
  if (FSettled) return true;
  auto Index = std::make_unique<TQuiltIndex>();
  Index->Reset(FFields.size());
  Index->Hold(true);  // one run
  for (size_t i = 0; i < FPatches.size(); ++i)
    Index->Add(static_cast<uint32_t>(i), RangesOf(i), FSpans.data());
  Index->Hold(false);
  FSettled = std::move(Index);
  return true;
}

}  // namespace translator
