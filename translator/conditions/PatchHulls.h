// The outermost bounds of every patch of a quilt on a few fields, in one array beside the patch
// list, kept while a subtraction runs. The subtraction's test for the patches that meet the
// subtracted one, and the covering and merging of its pieces, walk every patch; the bounds tell
// most of those patches apart without a visit to the patch's own fields, and the full test runs
// only where they leave the answer open. The subtraction makes every change of the list itself
// (through the quilt's own operations, which keep the records), so the records stay true; they
// are dropped when it ends.
#pragma once

#include <cstdint>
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

  explicit TPatchHulls(std::vector<TDataField*> Fields) : FFields(std::move(Fields)) {}

  const std::vector<TDataField*>& Fields() const { return FFields; }
  // The place of Field in the records, -1 when they do not keep it.
  int FieldIndex(const TDataField* Field) const;
  TOutline Outline(TQuiltPatch* P) const;

  // The records follow the patch list: appended, erased and cleared with it.
  void Append(TQuiltPatch* P);
  void Erase(int Index);
  void Clear();
  const TRecord& Record(int Index) const { return FRecords[static_cast<size_t>(Index)]; }
  // The record's sides (none when no field is kept).
  TSide* Sides(int Index) { return FSides.data() + static_cast<size_t>(Index) * FFields.size(); }
  const TSide* Sides(int Index) const {
    return FSides.data() + static_cast<size_t>(Index) * FFields.size();
  }

  // The patch at Index and N (both usable) surely cannot merge: two fields lie apart, or one
  // lies apart and another surely differs, so a field by field comparison finds two differing
  // fields, one of them disjoint.
  bool SurelyApart(int Index, const TOutline& N) const;
  // The patch at Index may cover N (usable): false when some field of N surely reaches outside.
  bool MayCover(int Index, const TOutline& N) const;

  // The two sides' values lie apart (both hold intervals).
  static bool Apart(const TSide& A, const TSide& B);
  // Inner's values may all lie in Outer's: false when some surely do not.
  static bool MayLieIn(const TSide& Inner, const TSide& Outer);
  // The two sides may hold the same values: false when they surely differ.
  static bool MayEqual(const TSide& A, const TSide& B);

 private:
  // Describes P into R and Sides (one per field).
  void Describe(TQuiltPatch* P, TRecord& R, TSide* Sides) const;

  std::vector<TDataField*> FFields;
  std::vector<TRecord> FRecords;
  std::vector<TSide> FSides;  // the records' sides, FFields.size() per record
};

}  // namespace translator
