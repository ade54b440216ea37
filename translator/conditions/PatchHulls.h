// The outermost bounds of every patch of a quilt on a few fields, in one array beside the patch
// list, kept while a subtraction or a covering test runs, with an index over them. The
// subtraction's test for the patches that meet the subtracted one, and the covering and
// merging of its pieces, would each walk every patch; the index hands out the few records whose
// bounds can pass the walk's own test, in the walk's order, and the full test runs only on
// those. The subtraction makes every change of the list itself (through the quilt's own
// operations, which keep the records), so the records stay true; they are dropped when it ends.
//
// Bounds are compared as whole numbers: the values of the fields, taken from both operands when
// the records are made, are ranked once by the fields' data types, and a bound becomes its
// value's rank with its side folded in. A value outside the ranked ones (or an infinite bound of
// an unusual side) leaves its record to the comparisons of the data type.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "translator/conditions/QuiltBound.h"

namespace translator {

class TDataField;
class TQuiltPatch;
class TQuiltValueList;

class TPatchHulls {
 public:
  enum TKind : uint8_t {
    hkAbsent,  // the patch holds no quilt field for the field
    hkFree,    // it holds one that accepts every value
    hkRange,   // it holds one with intervals: Lo is the first start, Hi the last end
    hkEmpty    // it holds one that accepts nothing
  };
  struct TSide {
    TKind Kind = hkAbsent;
    bool Single = false;  // one interval: Lo and Hi bound it exactly
    bool Ranked = false;  // LoKey and HiKey hold the bounds' places
    int32_t LoKey = 0, HiKey = 0;
    const TQuiltValueList* List = nullptr;
    const TQuiltBound* Lo = nullptr;
    const TQuiltBound* Hi = nullptr;
  };
  struct TRecord {
    bool Universal = false;
    bool HasEmpty = false;  // some field accepts nothing: the bounds tell nothing safe
    bool Tracked = true;    // every field of the patch is one of the records' fields
    // The bounds can speak for the patch.
    bool Usable() const { return Tracked && !HasEmpty; }
  };
  // The record and sides of a patch outside the list (one about to be added or compared).
  struct TOutline {
    TRecord Record;
    std::vector<TSide> Sides;
  };

  // Records of Own's patches on the given fields. The values of Own's and Others' quilt fields
  // of them are ranked, and the places of their bounds noted: Others' patches are outlined
  // from these notes as long as the records live, so they must not change meanwhile.
  TPatchHulls(std::vector<TDataField*> Fields, const std::vector<TQuiltPatch*>& Own,
              const std::vector<TQuiltPatch*>& Others, bool Rank);
  ~TPatchHulls();
  TPatchHulls(const TPatchHulls&) = delete;
  TPatchHulls& operator=(const TPatchHulls&) = delete;

  const std::vector<TDataField*>& Fields() const { return FFields; }
  // The place of Field in the records, -1 when they do not keep it.
  int FieldIndex(const TDataField* Field) const;
  TOutline Outline(TQuiltPatch* P) const;

  // The records follow the patch list: appended, erased and cleared with it.
  void Append(TQuiltPatch* P);
  void Erase(int Index);
  // Erases the records at Indices (from the last to the first) in one pass.
  void EraseAll(const std::vector<int>& Indices);
  void Clear();
  const TRecord& Record(int Index) const { return FRecords[FSeqs[static_cast<size_t>(Index)]]; }
  // The record's sides (none when no field is kept).
  TSide* Sides(int Index) {
    return FSides.data() + static_cast<size_t>(FSeqs[static_cast<size_t>(Index)]) * FFields.size();
  }
  const TSide* Sides(int Index) const {
    return FSides.data() + static_cast<size_t>(FSeqs[static_cast<size_t>(Index)]) * FFields.size();
  }

  // The patch at Index and N (both usable) surely cannot merge: two fields lie apart, or one
  // lies apart and another surely differs, so a field by field comparison finds two differing
  // fields, one of them disjoint.
  bool SurelyApart(int Index, const TOutline& N) const;
  // The patch at Index may cover N (usable): false when some field of N surely reaches outside.
  bool MayCover(int Index, const TOutline& N) const;

  // ---- The index. Each answers the places of the records that may pass a walk's test, from
  // the last to the first, or false when it cannot narrow them (the caller walks them all).
  // Records that SurelyApart does not rule out against N.
  bool MergeCandidates(const TOutline& N, std::vector<int>& Places);
  // Records that MayCover N.
  bool CoverCandidates(const TOutline& N, std::vector<int>& Places);
  // Records whose bounds do not lie apart from Q's on any field Q restricts, and records that
  // lack a quilt field of one of those (the walk makes it in them).
  bool MeetCandidates(const TOutline& Q, std::vector<int>& Places);

  // The two sides' values lie apart (both hold intervals).
  static bool Apart(const TSide& A, const TSide& B);
  // Inner's values may all lie in Outer's: false when some surely do not.
  static bool MayLieIn(const TSide& Inner, const TSide& Outer);
  // The two sides may hold the same values: false when they surely differ.
  static bool MayEqual(const TSide& A, const TSide& B);

 private:
  // Describes P into R and Sides (one per field); Keys, when given, are the places of P's
  // outermost bounds, two per field, -1 where a bound has none.
  void Describe(TQuiltPatch* P, TRecord& R, TSide* Sides, const int32_t* Keys = nullptr) const;
  void AppendRecord(TQuiltPatch* P, const int32_t* Keys);
  // The place of a bound on the ranked line, -1 when its value is not ranked.
  int32_t StartKey(size_t Field, const TQuiltBound& B) const;
  int32_t EndKey(size_t Field, const TQuiltBound& B) const;
  int32_t RankOf(size_t Field, const TValue& Value) const;

  // ---- The index: per field, the records free there (and of those, the ones without a quilt
  // field), the records whose range is not ranked or too wide for the buckets, buckets of the
  // ranked line with the records whose range reaches into each, and the records by their exact
  // range. Records whose bounds cannot speak for them are listed apart. Erased records stay
  // listed until the lists are made anew; the lists are made on the first query.
  // The buckets and the exact ranges list their records through one array of links per field,
  // each list its first link and its length: no list has storage of its own.
  static constexpr uint32_t kEnd = UINT32_MAX;
  struct TChain {
    uint32_t Head = kEnd;
    uint32_t Count = 0;
  };
  struct TLink {
    uint32_t Seq, Next;
  };
  struct TFieldIndex {
    std::vector<uint32_t> Free, Absent, Unranked, Wide;
    std::vector<TChain> Buckets;
    int32_t Width = 1;
    std::unordered_map<uint64_t, TChain> Exact;
    std::vector<TLink> Links;
    void Push(TChain& Chain, uint32_t Seq) {
      Links.push_back({Seq, Chain.Head});
      Chain.Head = static_cast<uint32_t>(Links.size() - 1);
      ++Chain.Count;
    }
  };
  void Index(uint32_t Seq, const TRecord& R, const TSide* Sides);
  void Reindex();
  // Starts a query (making the lists anew when they are due).
  void Begin();
  // Starts a query for O and lists the records that may overlap it (see Overlapping); false
  // when O's bounds cannot speak for it or no field narrows the records.
  bool Narrow(const TOutline& O);
  // Lists the records that may overlap O on the field of the fewest such records; false when no
  // field narrows them to half of the records or less.
  bool Overlapping(const TOutline& O);
  // Lists the live records of List (or of a chain of I's links) not listed yet.
  void Collect(const std::vector<uint32_t>& List);
  void Collect(const TFieldIndex& I, const TChain& Chain);
  void CollectOne(uint32_t Seq);
  // The listed records' places, from the last to the first.
  void Places(std::vector<int>& Result);
  // How many records a field's lists name for O's side (at most), -1 when they cannot tell.
  size_t OverlapCount(size_t Field, const TSide& O) const;
  size_t ExactCount(size_t Field, const TSide& O) const;
  void CollectExact(size_t Field, const TSide& O);
  size_t Live() const { return FSeqs.size(); }

  std::vector<TDataField*> FFields;
  std::vector<TRecord> FRecords;             // by number, erased ones included
  std::vector<TSide> FSides;                 // the records' sides, FFields.size() per record
  std::vector<uint32_t> FSeqs;               // each record's number, ascending with its place
  std::vector<std::vector<TValue>> FRanked;  // per field, its values in order
  // Per field whose values were ranked as numbers (QuiltNumberOf), their numbers; else empty.
  std::vector<std::vector<int64_t>> FRankedNumbers;
  bool FRanking = false;  // the values were ranked
  std::vector<TFieldIndex> FIndex;
  // The noted places of the other operand's patches' bounds, two per field: each patch (in
  // address order) with the offset of its places in FOtherKeys.
  std::vector<std::pair<const TQuiltPatch*, size_t>> FOthers;
  std::vector<int32_t> FOtherKeys;
  std::vector<uint32_t> FAlways;  // records whose bounds cannot speak for them
  bool FIndexed = false;
  size_t FIndexedFor = 0;  // the records there were when the lists were made
  size_t FDead = 0;        // erased records since then
  uint32_t FNextSeq = 0;
  std::vector<uint8_t> FAlive;  // by number
  std::vector<uint32_t> FMark;  // by number: the query that listed it last
  uint32_t FQuery = 0;
  std::vector<uint32_t> FFound;  // the numbers a query listed
};

}  // namespace translator
