// The values of quilt fields of any data type as places on lines of numbers, one line a field
// (TQuiltPlace), for patches that have no mirror (fields of texts, or more fields than a mirror
// holds): the covering test reads their bounds so, and the index of patch bounds (TQuiltIndex)
// takes them. A field's values become numbers that order as its data type compares them: their
// own numbers (QuiltNumberOf) where they all have one, else their ranks among them all, each rank
// r at 2r + 1, so that a value the ranking did not see, placed later, takes the even number
// between its neighbours (two such values in one gap share it: a line read later tells them
// apart from the ranked values only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "translator/conditions/QuiltMirror.h"

namespace translator {

class TDataField;
class TDataType;
class TQuiltPatch;

class TQuiltLines {
 public:
  using TRange = TQuiltMirror::TRange;
  // Patches described on the lines' fields: FieldCount ranges a patch over Spans, and which
  // patches accept nothing (on any field, seen or not; their ranges tell nothing). A field that a
  // patch leaves free or restricts to the whole line is absent from its ranges, and so is a field
  // the lines lack.
  struct TDescription {
    std::vector<TRange> Ranges;
    std::vector<TQuiltSpan> Spans;
    std::vector<uint8_t> Empties;
  };

  explicit TQuiltLines(std::vector<TDataField*> Fields);

  const std::vector<TDataField*>& Fields() const { return FFields; }
  size_t FieldCount() const { return FFields.size(); }
  // The place of Field among Fields, -1 when the lines lack it.
  int FieldIndex(const TDataField* Field) const;

  // Describes each list of patches into a description of its own (Out, one a list), on lines
  // made for the values of them all. Keep: the lines keep what they ranked, for Outline. The
  // patches must not change while this runs.
  void Describe(const std::vector<const std::vector<TQuiltPatch*>*>& Lists,
                std::vector<TDescription>& Out, bool Keep);
  // One patch on the lines kept by Describe: FieldCount ranges into Ranges, its spans appended
  // to Spans; Empty tells whether it accepts nothing (its ranges then tell nothing). False when a
  // value has no place (one that is no number of its field's type, on a line of numbers).
  bool Outline(TQuiltPatch& P, TRange* Ranges, std::vector<TQuiltSpan>& Spans, bool& Empty) const;

 private:
  // A finite bound waiting for its number: the description (List) and the span it starts
  // (Bound: twice the span) or ends (one more).
  struct TBoundAt {
    const TValue* Value;
    uint32_t List, Bound;
  };
  // Sets the numbers of the field's bounds in Out, deciding how its line reads values.
  void Rank(size_t Field, std::vector<TBoundAt>& Bounds, std::vector<TDescription>& Out, bool Keep);
  // The number of a value on a kept line; false when it has none.
  bool NumberOf(size_t Field, const TValue& Value, int64_t& Number) const;

  std::vector<TDataField*> FFields;
  std::vector<const TDataType*> FTypes;
  std::vector<std::pair<const TDataField*, size_t>> FLookup;  // the fields by address
  std::vector<uint8_t> FNumbers;                              // per field: a line of numbers
  std::vector<std::vector<TValue>> FRanked;  // per field on a line of ranks: its values kept
};

}  // namespace translator
