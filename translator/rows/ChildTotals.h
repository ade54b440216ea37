// The fast road of a sub-total row's sums. For an aggregable field whose values lie in the rows'
// buffers as plain numbers (rows/RawValues.h), the children's values are read raw and added in
// child order by the type's own rules, so a sum is the general road's bit for bit, with the
// same children computed first in the same order. Below the lowest sub-total level the data
// rows are read where they lie; above it a sub-total row keeps its children's values in
// columns (one per field, with a flag per child that the child clears whenever its values
// change or go stale), so that after a write below it only the stale children are read again
// and each column is added up in one pass.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/values/DataType.h"

namespace translator {

class TDataField;
struct TRawSlot;
class TSubTotalRow;

class TChildTotals {
 public:
  // TSubTotalRow::SumOfChildren (Field, Index) of Row by the fast road: true with the answer in
  // Any and Sum; false, having done nothing, when the field or the children do not qualify.
  static bool Sum(TSubTotalRow& Row, TDataField* Field, int Index, TValue& Sum, bool& Any);
  // Child's buffer was written or its aggregates went stale: what its parent keeps of its
  // values is stale.
  static void ChildChanged(TSubTotalRow& Child);

 private:
  // One field's values of the children, in child order.
  struct TColumn {
    int Index;
    std::vector<uint64_t> Values;  // raw bytes of each child's value
    std::vector<uint8_t> Kept;     // whether Values holds the child's current value
  };

  // Row's children (sub-total rows) numbered anew for the kept values; false for a child list
  // this road does not take.
  bool Renumber(TSubTotalRow& Row);
  TColumn& ColumnFor(int Index);
  // The sum over Row's children from the kept values of Slot, refreshing the stale ones in
  // order.
  bool SumKept(TSubTotalRow& Row, TDataField* Field, int Index, const TRawSlot& Slot, TValue& Sum,
               bool& Any);

  std::vector<TColumn> FColumns;
  uint32_t FGeneration = 0;  // the numbering the children's slots belong to
  uint64_t FListChange = 0;  // the children list's change count when numbered
  int FCount = -1;           // the children numbered
  bool FSumming = false;     // a sum runs (one that its children start goes the general road)
};

}  // namespace translator
