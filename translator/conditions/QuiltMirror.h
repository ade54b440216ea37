// The bounds of a quilt's patches as numbers, in flat arrays beside its patch list: the fields
// of every patch, each absent, unrestricted or a list of intervals, and each interval as two
// places on its field's line of numbers. Comparisons, subtractions, covering and merging of
// quilts whose fields all hold numbers run on these arrays instead of on the patch objects.
//
// The quilt keeps the mirror in step with its patch list (a patch appended is described, one
// deleted is dropped), and with it the index of its patches' bounds (TQuiltIndex) once one has
// been asked for. A change inside one of its patches, made through any pointer to it, marks the
// mirror stale through the watch flag its patches' lists carry; a stale mirror is described anew
// from the patches when it is next needed, and its index made anew. A quilt with a field that
// holds other values than numbers of its type, or a list built otherwise than by the interval
// operations (overlapping or touching entries), has no usable mirror and takes the walks over
// its patch objects.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "translator/conditions/QuiltBound.h"

namespace translator {

class TDataField;
class TQuilt;
class TQuiltIndex;
class TQuiltPatch;
class TQuiltValueList;

// A place on the line of a field's numbers (QuiltNumberOf): each number v has three places,
// just below v, at v and just above v, and the two infinities lie outside them all. A start [v
// lies at v and (v just above it; an end v] lies at v and v) just below it. An interval holds
// something when its start's place is not after its end's, and two intervals of a list touch
// when the later one starts at the place right after the earlier one's end or before it.
struct TQuiltPlace {
  enum TSide : int8_t { psMinus = -1, psBelow = 0, psAt = 1, psAbove = 2, psPlus = 3 };
  int64_t Number;
  int8_t Side;

  static TQuiltPlace Minus() { return {INT64_MIN, psMinus}; }
  static TQuiltPlace Plus() { return {INT64_MAX, psPlus}; }
  bool Infinite() const { return Side == psMinus || Side == psPlus; }
  // The place right after or right before (finite places).
  TQuiltPlace Next() const { return {Number, static_cast<int8_t>(Side + 1)}; }
  TQuiltPlace Previous() const { return {Number, static_cast<int8_t>(Side - 1)}; }
  friend bool operator<(TQuiltPlace A, TQuiltPlace B) {
    return A.Number < B.Number || (A.Number == B.Number && A.Side < B.Side);
  }
  friend bool operator==(TQuiltPlace A, TQuiltPlace B) {
    return A.Number == B.Number && A.Side == B.Side;
  }
  friend bool operator<=(TQuiltPlace A, TQuiltPlace B) { return !(B < A); }
};

// An interval as the places of its start and its end.
struct TQuiltSpan {
  TQuiltPlace Lo, Hi;
};

// ---- Interval lists as spans: sorted, each holding something, and apart from each other.
namespace QuiltSpans {
// The whole line.
inline TQuiltSpan Whole() { return {TQuiltPlace::Minus(), TQuiltPlace::Plus()}; }
// Whether B, the next span of a list, lies apart from A (a gap between them).
inline bool Apart(const TQuiltSpan& A, const TQuiltSpan& B) {
  return A.Hi.Side != TQuiltPlace::psPlus && A.Hi.Next() < B.Lo;
}
// Whether the two lists share a value.
bool Meet(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount);
// Whether every value of B lies in A.
bool Holds(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount);
// Whether they share a value, and whether each has values outside the other.
void Relate(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount,
            bool& Overlap, bool& AHasMore, bool& BHasMore);
// A ∩ B, A \ B and A ∪ B appended to Out.
void Intersect(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount,
               std::vector<TQuiltSpan>& Out);
void Subtract(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount,
              std::vector<TQuiltSpan>& Out);
void Unite(const TQuiltSpan* A, uint32_t ACount, const TQuiltSpan* B, uint32_t BCount,
           std::vector<TQuiltSpan>& Out);
}  // namespace QuiltSpans

class TQuiltMirror {
 public:
  enum TKind : uint8_t {
    mkAbsent,  // the patch holds no quilt field for the field
    mkFree,    // it holds an unrestricted one
    mkList     // it holds a restricted one: Count spans from First (none: it accepts nothing)
  };
  struct TRange {
    uint32_t First = 0;
    uint32_t Count = 0;
    TKind Kind = mkAbsent;
    bool Whole = false;  // a list of the one span of the whole line
    // Accepts every value (absent fields aside): unrestricted, or the whole line.
    bool Universal() const { return Kind == mkFree || Whole; }
    // Holds a list that neither accepts every value nor nothing.
    bool Proper() const { return Kind == mkList && !Whole && Count > 0; }
  };
  // One patch: its ranges (one per field of the mirror) from Ranges on.
  struct TPatch {
    uint32_t Ranges;
    bool Empty;      // some field accepts nothing
    bool Universal;  // every field accepts every value
  };

  // The most fields a mirror holds; a quilt of more takes the walks over its patch objects.
  static constexpr size_t kMostFields = 16;

  TQuiltMirror();
  ~TQuiltMirror();
  TQuiltMirror(const TQuiltMirror&) = delete;
  TQuiltMirror& operator=(const TQuiltMirror&) = delete;

  // ---- State.
  // Whether the arrays hold the quilt's patches (else they are made on the next Ready).
  bool Built() const { return FBuilt && !FStale; }
  // Whether the quilt can be mirrored at all (known once built).
  bool Usable() const { return FUsable; }
  // Built and usable, describing the quilt's patches anew when stale. A read of the quilt: the
  // first of several readers at once describes them, the others wait for it (see FLock).
  bool Ready(const TQuilt& Q);
  // The flag a patch's lists raise on every change while the patch belongs to the quilt.
  bool* Watch() { return &FStale; }
  // Forget the arrays: the next Ready describes every patch.
  void Invalidate();
  // Ready, with the index of the patches' bounds made when missing; a read as Ready is.
  bool ReadyIndexed(const TQuilt& Q);

  // ---- Keeping step with the patch list (each keeps a built mirror built).
  void Append(TQuiltPatch* P);
  void Erase(int Index);
  void EraseAll(const std::vector<int>& Indices);  // from the last to the first
  void Clear();
  // A copy of Source's arrays (built and usable), for a quilt holding copies of its patches;
  // reads Source as Ready does.
  void CopyFrom(const TQuiltMirror& Source);

  // ---- Reading.
  const std::vector<TDataField*>& Fields() const { return FFields; }
  const std::vector<const TDataType*>& Types() const { return FTypes; }
  size_t FieldCount() const { return FFields.size(); }
  size_t PatchCount() const { return FPatches.size(); }
  const TPatch& Patch(size_t Index) const { return FPatches[Index]; }
  const TRange* RangesOf(size_t Index) const { return FRanges.data() + FPatches[Index].Ranges; }
  const TQuiltSpan* Spans() const { return FSpans.data(); }
  // At least as many as the patches' spans (erased patches' may still be counted).
  size_t SpanCount() const { return FSpans.size(); }
  // The place of Field in Fields, -1 when the mirror has none.
  int FieldIndex(const TDataField* Field) const;
  // ---- The index (after ReadyIndexed): its records are numbers of the patches; Place answers
  // a record's place among them.
  const TQuiltIndex& Index() const { return *FIndex; }
  int Place(uint32_t Record) const;
  // ---- A settled index, for reads that ask many times: the patches' bounds in one run (the
  // index kept in step grows in runs of several sizes, each asked in turn), its records the
  // patches' places. Made by the first reader that asks after a change, under the lock as
  // ReadyIndexed, and dropped by the next change (a writer, which has the quilt alone).
  bool ReadySettled(const TQuilt& Q);
  const TQuiltIndex& Settled() const { return *FSettled; }
  // The ranges (one per field of the mirror, into Ranges) and spans of a patch outside the
  // quilt, its fields that the mirror lacks left out; false when a list cannot be mirrored.
  bool Outline(TQuiltPatch& P, std::vector<TRange>& Ranges, std::vector<TQuiltSpan>& Spans) const;

  // ---- Building patches from spans.
  // The bound of a start or end place of a field of Type.
  static TQuiltBound StartBound(const TDataType& Type, TQuiltPlace P);
  static TQuiltBound EndBound(const TDataType& Type, TQuiltPlace P);
  // The places of a bound of a field of Type; false when it cannot be mirrored.
  static bool StartPlace(const TDataType& Type, const TQuiltBound& B, TQuiltPlace& P);
  static bool EndPlace(const TDataType& Type, const TQuiltBound& B, TQuiltPlace& P);
  // Appends the spans of a list to Out; false when it cannot be mirrored (then Out is as it
  // was).
  static bool ListSpans(const TDataType& Type, const TQuiltValueList& List,
                        std::vector<TQuiltSpan>& Out);
  // Whether fields of this type can be mirrored.
  static bool NumberType(const TDataType& Type);
  // The bucket that orders a field in field sets and patches.
  static uint64_t BucketOf(const TDataField* Field);

  // ---- Handing the arrays to a subtraction (see TQuiltSubtraction), which works on them and
  // gives back the result's: Fields by bucket, and per patch its ranges (one per field) over
  // Spans. Ranges and spans no patch reads may stay in the arrays.
  struct TArrays {
    std::vector<TDataField*> Fields;
    std::vector<TPatch> Patches;
    std::vector<TRange> Ranges;
    std::vector<TQuiltSpan> Spans;
  };
  // The arrays of a built, usable mirror; the mirror is then not built.
  TArrays Take();
  void Assign(TArrays Arrays);

 private:
  // Describes P; false when it cannot be mirrored (the mirror is then unusable).
  bool Describe(TQuiltPatch* P);
  // Makes room for Field in every patch; false when it cannot be mirrored.
  bool AddField(TDataField* Field);
  void Unusable();
  void DropArrays();
  void Compact();
  // The ranges of P's fields into Ranges (the mirror's fields, FieldCount of them) with its spans
  // appended to Spans; false when a list cannot be mirrored.
  bool FillRanges(TQuiltPatch& P, TRange* Ranges, std::vector<TQuiltSpan>& Spans) const;
  // Ready with the lock held.
  bool ReadyLocked(const TQuilt& Q);
  void BuildIndex();
  void DropIndex();
  // Adds the patch at Place to the index.
  void IndexPatch(size_t Place);

  // Reads of the quilt may run on several threads at once, and a stale mirror is described anew
  // by the first of them: readers check and describe it under this lock, and read the arrays
  // only once it is built (nothing but a writer, which has the quilt alone, changes it then).
  mutable std::mutex FLock;
  bool FBuilt = true;  // a new quilt has no patches, which its empty arrays describe
  bool FStale = false;
  bool FUsable = true;
  std::vector<TDataField*> FFields;
  std::vector<const TDataType*> FTypes;
  std::vector<TPatch> FPatches;
  std::vector<TRange> FRanges;
  std::vector<TQuiltSpan> FSpans;
  size_t FDeadRanges = 0, FDeadSpans = 0;
  // The index once it is made: each patch's record number (ascending with its place), and the
  // next number.
  std::unique_ptr<TQuiltIndex> FIndex;
  bool FIndexed = false;
  std::vector<uint32_t> FRecords;
  uint32_t FNextRecord = 0;
  // The settled index once a reader asked for it.
  std::unique_ptr<TQuiltIndex> FSettled;
};

}  // namespace translator
