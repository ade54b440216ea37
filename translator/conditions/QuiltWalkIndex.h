// The bounds of a quilt's patches while a subtraction walks its patch objects (a quilt without a
// usable mirror, or one whose change handler must see every step), and the walk's questions to
// the index of patch bounds (TQuiltIndex): which patches may meet the patch subtracted, and
// which may cover or merge with a piece added. The patches' values are placed on lines of their
// own (TQuiltLines), made for the values of the quilt and of the quilt subtracted; the pieces the
// walk makes end at those values too.
//
// The walk makes every change of the patch list through the quilt's own operations, which keep
// the records in step (appended, erased and cleared with it); a patch changes in place only by
// gaining an unrestricted field, where its record holds the whole line already. A patch that
// accepts nothing, or whose values have no place on the lines, is not in the index: every
// question lists it.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/conditions/QuiltIndex.h"
#include "translator/conditions/QuiltLines.h"

namespace translator {

class TDataField;
class TQuiltPatch;

class TQuiltWalkIndex {
 public:
  // Records on Fields (the quilt's and the subtracted quilt's) of the quilt's patches Own, with
  // the values of Others' patches placed beside theirs. Without Indexed the patches are walked
  // whole (a few are walked faster than indexed): every question answers false.
  TQuiltWalkIndex(std::vector<TDataField*> Fields, const std::vector<TQuiltPatch*>& Own,
                  const std::vector<TQuiltPatch*>& Others, bool Indexed);
  TQuiltWalkIndex(const TQuiltWalkIndex&) = delete;
  TQuiltWalkIndex& operator=(const TQuiltWalkIndex&) = delete;

  const std::vector<TDataField*>& Fields() const { return FLines.Fields(); }
  // The place of Field among Fields, -1 when the records lack it.
  int FieldIndex(const TDataField* Field) const { return FLines.FieldIndex(Field); }

  // ---- Keeping step with the patch list.
  void Append(TQuiltPatch* P);
  void Erase(int Index);
  void EraseAll(const std::vector<int>& Indices);  // from the last to the first
  void Clear();

  // ---- Questions: the places of the patches asked for, from the last to the first; false
  // when the index cannot list them (the walk then visits every patch).
  // The patches that may meet Q, and those that lack one of Q's fields (cutting by Q makes it in
  // them, up to the first field where the two lie apart). Q is one of the patches subtracted, or
  // holds only fields they hold.
  bool Meeting(TQuiltPatch& Q, std::vector<int>& Places);
  // The patches that may cover N (Merge: that may cover it, be covered by it or merge with it).
  bool Covering(TQuiltPatch& N, bool Merge, std::vector<int>& Places);

 private:
  // N on the lines into FRanges and FSpans; false when it cannot be asked for (a value without a
  // place, or it accepts nothing).
  bool Ask(TQuiltPatch& N);
  // Adds record R of patch P (its ranges and spans, or nil when the index cannot take it).
  void Add(uint32_t R, TQuiltPatch* P, const TQuiltMirror::TRange* Ranges, const TQuiltSpan* Spans);
  bool Alive(uint32_t R) const { return FPatchOf[R] != nullptr; }
  // Adds the records the index cannot take to FFound, and turns FFound into places.
  void Places(std::vector<int>& Result);

  TQuiltLines FLines;
  bool FIndexed;
  TQuiltIndex FIndex;
  std::vector<uint32_t> FRecords;      // each patch's record, ascending with its place
  std::vector<TQuiltPatch*> FPatchOf;  // by record: its patch, nil once erased
  std::vector<uint32_t> FOutside;      // records the index does not hold
  // Per field of the lines that a patch subtracted holds (FCutField), the records whose patches
  // lacked it when added.
  std::vector<uint8_t> FCutField;
  std::vector<std::vector<uint32_t>> FAbsent;
  // Scratch of the questions.
  std::vector<TQuiltMirror::TRange> FRanges;
  std::vector<TQuiltSpan> FSpans;
  std::vector<uint32_t> FFound;
};

}  // namespace translator
