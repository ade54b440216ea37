// A quilt less another quilt, worked out on the mirrors of the two (see TQuiltMirror) in the
// steps of the walk over the patch objects, with the same result: each patch of the other quilt
// in turn cuts the quilt's patches that meet it (making in them, on the way, the fields of the cut
// they lack), those patches give way to their pieces outside it, and each piece is added with
// covering and merging. The patches are records over the mirror's spans meanwhile; the quilt
// takes the result at the end (TQuilt::SubtractByMirror): the patches that stay keep their
// objects, the pieces and the patches merged are made from the records, the others are freed.
//
// The walks of the steps visit only the records that can take part, as the index of their hulls
// lists them (TQuiltIndex): for a cut those whose hulls meet the patch at hand (and those that
// lack one of its fields), for covering those whose hulls hold the piece's, and for merging
// those that can cover, be covered by or merge with it.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/conditions/QuiltField.h"
#include "translator/conditions/QuiltIndex.h"
#include "translator/conditions/QuiltMirror.h"

namespace translator {

class TQuiltPatch;

class TQuiltSubtraction {
 public:
  // A record of the result: the quilt's patch Object (-1: a new one) with its fields as the
  // ranges say; Made and Changed (for a patch of the quilt) are the fields made unrestricted and
  // the fields whose values changed.
  struct TResult {
    int32_t Object;
    uint32_t Made, Changed;
    uint32_t Ranges;
  };

  // The arrays of A's mirror (taken from it) with A's patch objects, B's mirror (usable).
  TQuiltSubtraction(TQuiltMirror::TArrays A, const std::vector<TQuiltPatch*>& Objects,
                    const TQuiltMirror& B);

  // Runs the subtraction; false when it gives up (a case the records do not carry: the quilt is
  // then to be walked as it is). Overlap is set when some patch was cut.
  bool Run(bool& Overlap);

  // ---- The result, in the quilt's order.
  const std::vector<TDataField*>& Fields() const { return FFields; }
  std::vector<TResult> Results() const;
  const TQuiltMirror::TRange* RangesAt(uint32_t Offset) const { return FRanges.data() + Offset; }
  const TQuiltSpan* Spans() const { return FSpans.data(); }
  // The result as a mirror's arrays (the records' arrays leave the subtraction).
  TQuiltMirror::TArrays TakeArrays();

 private:
  using TRange = TQuiltMirror::TRange;
  struct TRecord {
    uint32_t Ranges;   // FieldCount ranges from here
    uint32_t Seq = 0;  // its place in the quilt's order (records are made before they are added)
    int32_t Object;
    uint32_t Made = 0, Changed = 0;
    bool Alive = false;
    bool Empty = false;
    bool Universal = false;
  };
  // A range with the spans it reads (the records' spans or the other quilt's).
  struct TView {
    TQuiltMirror::TKind Kind;
    bool Whole;
    const TQuiltSpan* Spans;
    uint32_t Count;
    bool Universal() const { return Kind == TQuiltMirror::mkFree || Whole; }
  };

  TView ViewOf(uint32_t Record, size_t Field) const;
  TView OtherView(size_t Patch, size_t Field) const;
  // Appends a record of the ranges (FieldCount of them at Ranges) and describes it.
  uint32_t NewRecord(uint32_t Ranges, int32_t Object);
  uint32_t CopyRanges(uint32_t From);
  // Sets the field of the ranges at Offset to a list of the spans given (added to the spans).
  void SetList(uint32_t Offset, size_t Field, const std::vector<TQuiltSpan>& Spans);
  void Describe(TRecord& R);
  // The ranges and spans of the live records only, in new arrays: cuts leave the old ones
  // behind, and a long subtraction would read its records among them.
  void Pack();

  // ---- The steps.
  void CutBy(size_t Patch);
  // Whether the record meets the patch of the other quilt on every field it has, making in
  // the record the fields it lacks up to the first field where they lie apart.
  bool Meets(uint32_t Record, size_t Patch);
  // Cuts the record by the patch; the pieces are appended to FPieces.
  bool Cut(uint32_t Record, size_t Patch);
  // AddPatch of a record not in the quilt: covered, merged, or appended.
  void Add(uint32_t Record);
  // The steps of Add, over the records the index names for it (those that may cover, be covered
  // by or merge with it).
  bool Covered(uint32_t Record, const std::vector<uint32_t>& Candidates) const;
  bool Merged(uint32_t Record, std::vector<uint32_t>& Candidates);
  bool Covers(uint32_t P, uint32_t N) const;
  // How an existing patch stands to a new one (as TQuilt::RelatePatches).
  TPatchRelation Relate(uint32_t P, uint32_t N) const;
  static int CompareFields(const TView& X, const TView& Y);
  void Delete(uint32_t Record);
  void Append(uint32_t Record);

  // ---- The index.
  void Index(uint32_t Record);
  // The records a query of the index left in FFound, each once (a new query: Mark adds further
  // records to it once each).
  void Found(std::vector<uint32_t>& Out);
  void Mark(uint32_t Record, std::vector<uint32_t>& Out);
  // Sorts records from the last in the quilt's order to the first.
  void LastFirst(std::vector<uint32_t>& Records) const;

  // ---- Data.
  const TQuiltMirror& FB;
  const std::vector<TQuiltPatch*>& FObjects;
  std::vector<TDataField*> FFields;
  size_t FFieldCount = 0;
  std::vector<int> FOtherField;  // per field, its place in B's mirror (-1: B has none)
  std::vector<TRecord> FRecords;
  std::vector<uint32_t> FOrder;  // the records in the order they were added (dead ones too)
  std::vector<TRange> FRanges;
  std::vector<TQuiltSpan> FSpans;
  size_t FLive = 0, FLiveFull = 0;  // live records, and of those the ones that accept something
  bool FFailed = false;
  bool FOverlap = false;
  std::vector<uint32_t> FPieces;
  // Scratch.
  std::vector<TQuiltSpan> FIn, FOut;

  // The index of the records' hulls.
  TQuiltIndex FIndex;
  std::vector<TRange> FOtherRanges;            // a patch of the other quilt in the records' fields
  std::vector<uint32_t> FFound;                // scratch of the queries
  std::vector<std::vector<uint32_t>> FAbsent;  // per field, records lacking it
  std::vector<uint32_t> FMarks;
  uint32_t FQuery = 0;
};

}  // namespace translator
