// The children of a sub-total row: one entry per key value, sorted by the level field's data
// type, each holding a row (owned by the sub-total row) or nothing (an empty slot that keeps
// its key until the next prune). Kept in blocks of bounded size with a count index over them,
// so that a find, an insert, a delete and an access by position all stay logarithmic in the
// number of children plus a bounded block shift: a million children are put in without the
// quadratic shifting of one flat sorted array.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "translator/values/DataType.h"

namespace translator {

class TAbstractRow;

class TSubTotalChildren {
 public:
  // Keys are compared by DataType. With KeyIndex >= 0 the key of an entry that holds a row
  // is read from that row's buffer at KeyIndex (so a data row costs no key copy); otherwise
  // every entry keeps its own key.
  TSubTotalChildren(const TDataType* DataType, int KeyIndex);
  ~TSubTotalChildren();
  TSubTotalChildren(const TSubTotalChildren&) = delete;
  TSubTotalChildren& operator=(const TSubTotalChildren&) = delete;

  const TDataType* DataType() const { return FDataType; }
  int Count() const { return FCount; }
  TAbstractRow* Row(int Index) const;
  TValue Key(int Index) const;
  // Binary search: true with the index of an equal key, else false with the insert place.
  bool Find(const TValue& Key, int& Index) const;
  // Inserts at Index (the place Find gave); KeepKey stores Key with the entry.
  void Insert(int Index, const TValue& Key, TAbstractRow* Row, bool KeepKey);
  // Puts Row into the entry at Index (an empty slot).
  void SetRow(int Index, TAbstractRow* Row);
  // Empties the slot at Index, keeping its key.
  void ClearSlot(int Index);
  void Delete(int Index);                         // the entry goes; its row is not freed
  int IndexOfRow(const TAbstractRow* Row) const;  // linear; -1 when absent
  void Clear();                                   // entries go; rows are not freed

 private:
  // An entry is one word: a row whose key is read from its buffer, or (low bit set) a slot
  // that keeps its own key beside a row or nothing.
  struct KeyedSlot {
    TAbstractRow* Row;
    TValue Key;
  };
  using Entry = uintptr_t;
  using Block = std::vector<Entry>;

  static bool IsKeyed(Entry E) { return (E & 1u) != 0; }
  static KeyedSlot* SlotOf(Entry E) { return reinterpret_cast<KeyedSlot*>(E & ~uintptr_t{1}); }
  static Entry KeyedEntry(KeyedSlot* Slot) { return reinterpret_cast<uintptr_t>(Slot) | 1u; }
  static TAbstractRow* RowOf(Entry E) {
    return IsKeyed(E) ? SlotOf(E)->Row : reinterpret_cast<TAbstractRow*>(E);
  }
  TValue KeyOf(Entry E) const;
  void FreeSlots();
  // The block and the offset in it of position Index.
  void Locate(int Index, size_t& BlockIndex, size_t& Offset) const;
  void RebuildCounts();
  void AddCount(size_t BlockIndex, int Delta);
  int CountBefore(size_t BlockIndex) const;  // entries in the blocks before BlockIndex
  void CheckIndex(int Index) const;
  Entry& At(int Index) const;  // the entry at a checked position

  const TDataType* FDataType;
  int FKeyIndex;
  int FCount = 0;
  std::vector<std::unique_ptr<Block>> FBlocks;
  std::vector<int> FTree;  // Fenwick tree of the block sizes
  // The block of the last look-up and its first position (walks go position by position).
  mutable size_t FCacheBlock = static_cast<size_t>(-1);
  mutable int FCacheStart = 0;
};

}  // namespace translator
