// Whether one quilt covers another, decided on views of the two quilts' patches read in place:
// no patch, quilt field or interval list is copied. Each patch of the covered quilt is cut only
// by the covering quilt's patches that meet it, found by a sweep over both quilts' patches in
// the order of their outermost bounds on one field, and the test stops at the first piece left
// over.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/conditions/QuiltBound.h"

namespace translator {

class TDataField;
class TDataFieldSet;
class TQuilt;

class TQuiltCoverTest {
 public:
  // Views of A's and B's patches seen on Fields (nil: all fields): a field outside Fields is
  // left out of every patch, and a patch that accepts nothing on the fields left is dropped.
  // Neither quilt may change while the test lives.
  TQuiltCoverTest(TQuilt& A, TQuilt& B, const TDataFieldSet* Fields);
  ~TQuiltCoverTest();
  TQuiltCoverTest(const TQuiltCoverTest&) = delete;
  TQuiltCoverTest& operator=(const TQuiltCoverTest&) = delete;

  // Whether A accepts every row B accepts (BOverA false), or B every row A accepts (true);
  // Meet tells whether the two share a row (also when the answer is true).
  bool Covers(bool BOverA, bool& Meet);
  // Seen on Fields, whether A (Second: B) accepts nothing, or accepts every row through one
  // patch: as IsEmptyOn and IsUniversal of the quilt with Fields answer.
  bool IsEmpty(bool Second) const { return (Second ? FB : FA).Count == 0; }
  bool IsUniversal(bool Second) const { return (Second ? FB : FA).Universal; }
  // Some patch accepts nothing on a field outside Fields: the views, which leave that field
  // out, do not speak for it.
  bool HiddenEmpty() const { return FHiddenEmpty; }

  // A bound read in place: the value stays in its interval list; the value's number where the
  // field's values are all numbers (QuiltNumberOf), read once.
  struct TBound {
    const TValue* Value;
    int64_t Number;
    bool Inclusive;
    bool Infinite;
  };
  struct TSpan {
    TBound S, E;
  };

 private:
  // The intervals of one patch on one field: Count spans from First, or kFree for a patch that
  // leaves the field free.
  static constexpr uint32_t kFree = UINT32_MAX;
  struct TRange {
    uint32_t First, Count;
  };
  // One quilt's patches: FieldCount ranges per patch over Spans, and the patches in the order
  // of their outermost start on the sweep's field (with that start and the outermost end).
  struct TSide {
    std::vector<TRange> Ranges;
    std::vector<TSpan> Spans;
    size_t Count = 0;
    bool Universal = false;  // some patch leaves every field free
    std::vector<uint32_t> Order;
    std::vector<TBound> Lo, Hi;  // by patch
  };

  void Describe(TQuilt& Q, TSide& Side);
  void ChooseAxis();
  TBound Flat(size_t Field, const TQuiltBound& B);
  void Bound(TSide& Side);
  void Sort(TSide& Side);
  // Two finite values of a field, as its numbers or by its type.
  int Values(size_t Field, const TBound& A, const TBound& B) const {
    if (FNumbers[Field]) return A.Number < B.Number ? -1 : (A.Number > B.Number ? 1 : 0);
    return CompareQuiltValues(*FTypes[Field], *A.Value, *B.Value);
  }
  // The orderings of bounds of a field.
  auto ValuesOf(size_t Field) const {
    return [this, Field](const TBound& A, const TBound& B) { return Values(Field, A, B); };
  }
  const TRange* RangesOf(const TSide& Side, uint32_t Patch) const {
    return Side.Ranges.data() + static_cast<size_t>(Patch) * FFields.size();
  }
  // Whether the piece (ranges over FPieceSpans) meets the patch on every field.
  bool Meets(const TRange* Piece, const TSide& Side, uint32_t Patch) const;
  bool MeetsOn(size_t Field, const TSpan* P, uint32_t PCount, const TSpan* Q,
               uint32_t QCount) const;
  // The pieces of the piece at Offset (in FPieces) outside the patch, appended to Out.
  void Cut(size_t Offset, const TSide& Side, uint32_t Patch, std::vector<TRange>& Out);
  // P ∩ Q and P \ Q on one field, appended to FPieceSpans (P may be the whole line).
  void Split(size_t Field, TRange P, const TSpan* Q, uint32_t QCount, TRange& In, TRange& Out);

  std::vector<TDataField*> FFields;
  std::vector<const TDataType*> FTypes;
  size_t FAxis = 0;      // the sweep's field
  bool FSorted = false;  // the sweep may run in the order of the bounds (else every patch meets)
  bool FHiddenEmpty = false;
  std::vector<uint8_t> FNumbers;  // by field: its values are all numbers
  std::vector<uint8_t> FNaN;      // by field: some value orders against nothing
  TSide FA, FB;
  // The pieces of the patch being cut: FieldCount ranges each, over FPieceSpans.
  std::vector<TSpan> FPieceSpans;
  std::vector<TRange> FPieces, FNext, FCut;
  std::vector<TSpan> FInSpans;
};

}  // namespace translator
