// The children of a sub-total row: one entry per key value, sorted by the level field's data
// type, each holding a row (owned by the sub-total row) or nothing (an empty slot that keeps
// its key until the next prune). Kept in blocks of bounded size with a count index over them,
// so that a find, an insert, a delete and an access by position all stay logarithmic in the
// number of children plus a bounded block shift: a million children are put in without the
// quadratic shifting of one flat sorted array. A level without a key (the root of a storage
// without levels) keeps its rows in the order they came and finds a row by itself through an
// index of the block each row lies in.
//
// Threads: the const members may run on several threads at once (a storage read by several
// threads); they share one thing they write, the hint of the block last looked up, which is a
// relaxed atomic read once and checked before use.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "translator/rows/RawValues.h"
#include "translator/values/DataType.h"

namespace translator {

class TAbstractRow;
class TDataTable;

class TSubTotalChildren {
 public:
  // Keys are compared by DataType; without one the entries are unkeyed. With KeyIndex >= 0
  // the key of an entry that holds a row is read from that row's buffer at KeyIndex (so a data
  // row costs no key copy); otherwise every keyed entry keeps its own key.
  TSubTotalChildren(const TDataType* DataType, const TDataTable* Table, int KeyIndex);
  ~TSubTotalChildren();
  TSubTotalChildren(const TSubTotalChildren&) = delete;
  TSubTotalChildren& operator=(const TSubTotalChildren&) = delete;

  const TDataType* DataType() const { return FDataType; }
  int Count() const { return FCount; }
  TAbstractRow* Row(int Index) const;
  TValue Key(int Index) const;  // an empty value when unkeyed
  // Binary search: true with the index of an equal key, else false with the insert place (the
  // end when unkeyed).
  bool Find(const TValue& Key, int& Index) const;
  // Inserts at Index (the place Find gave); KeepKey stores Key with the entry.
  void Insert(int Index, const TValue& Key, TAbstractRow* Row, bool KeepKey);
  // Puts Row into the entry at Index (an empty slot).
  void SetRow(int Index, TAbstractRow* Row);
  // Empties the slot at Index, keeping its key.
  void ClearSlot(int Index);
  void Delete(int Index);  // the entry goes; its row is not freed
  // The position of Row, -1 when absent: through the block index when unkeyed, otherwise a
  // walk over the entries (a keyed row is found by its key instead).
  int IndexOfRow(const TAbstractRow* Row) const;
  void Clear();  // entries go; rows are not freed

  // Counts every change of the entries (an insert, a delete, a slot filled or emptied), so that
  // what was derived from them can tell whether it is still current.
  uint64_t ChangeCount() const { return FChanges; }
  // Counts a change of another kind: the rows left the storage with the sub-total row that holds
  // the list, while a walk over them is under way (VisitRows then asks whether to stop).
  void NoteLeft() { ++FChanges; }
  // Whether every row put in since the list was last empty is a plain row
  // (TAbstractRow::IsPlainRow): loops that read rows' buffers themselves ask it once.
  bool AllPlain() const { return FForeignRows == 0; }

  // Calls Visit(Position, Row) for the positions 0 to Count - 1 in order (an empty slot gives a
  // nil row), walking the blocks in place and fetching rows a few positions ahead into the
  // cache. When a visit changes the list, the later positions are taken one by one by index,
  // as a loop over Row(i) takes them (a position past the end then raises as Row does), each
  // unless Stopped() answers true first.
  template <class Visit, class Stop>
  void VisitRows(int Count, Visit&& V, Stop&& Stopped) const;
  template <class Visit>
  void VisitRows(int Count, Visit&& V) const {
    VisitRows(Count, V, [] { return false; });
  }

 private:
  // An entry is one word: a row whose key is read from its buffer, or (low bit set) a slot
  // that keeps its own key beside a row or nothing.
  struct KeyedSlot {
    TAbstractRow* Row;
    TValue Key;
  };
  using Entry = uintptr_t;
  struct Block {
    std::vector<Entry> Entries;
    size_t Number = 0;  // the block's place in FBlocks
  };

  static bool IsKeyed(Entry E) { return (E & 1u) != 0; }
  static KeyedSlot* SlotOf(Entry E) { return reinterpret_cast<KeyedSlot*>(E & ~uintptr_t{1}); }
  static Entry KeyedEntry(KeyedSlot* Slot) { return reinterpret_cast<uintptr_t>(Slot) | 1u; }
  static TAbstractRow* RowOf(Entry E) {
    return IsKeyed(E) ? SlotOf(E)->Row : reinterpret_cast<TAbstractRow*>(E);
  }
  bool Unkeyed() const { return FDataType == nullptr; }
  TValue KeyOf(Entry E) const;
  // Keeps the block index of an unkeyed list: Row lies in Where (nil: nowhere).
  void Place(const TAbstractRow* Row, Block* Where);
  void FreeSlots();
  // The block and the offset in it of position Index.
  void Locate(int Index, size_t& BlockIndex, size_t& Offset) const;
  void RebuildCounts();
  void AddCount(size_t BlockIndex, int Delta);
  int CountBefore(size_t BlockIndex) const;  // entries in the blocks before BlockIndex
  void CheckIndex(int Index) const;
  Entry& At(int Index) const;  // the entry at a checked position
  // The binary search of Find with Compare(entry) as the order of an entry's key and the
  // sought one.
  template <class CompareEntry>
  bool Search(CompareEntry Compare, int& Index) const;

  // The hint of the last look-up: its block in the upper half, the block's first position in
  // the lower; kNoHint when there is none.
  static constexpr uint64_t kNoHint = ~uint64_t{0};
  static uint64_t HintOf(size_t BlockIndex, int Start) {
    return (uint64_t{BlockIndex} << 32) | static_cast<uint32_t>(Start);
  }
  void SetHint(size_t BlockIndex, int Start) const {
    FHint.store(HintOf(BlockIndex, Start), std::memory_order_relaxed);
  }

  const TDataType* FDataType;
  // Beside the key index: a sub-total row holds this list, and a level holds many sub-total
  // rows.
  int FKeyIndex;
  int FCount = 0;
  // The keys as plain numbers or texts (the offset is the key's place in a row's buffer), when
  // the level's type allows it.
  TRawSlot FRawKey;
  int FForeignRows = 0;
  uint64_t FChanges = 0;
  std::vector<std::unique_ptr<Block>> FBlocks;
  std::vector<int> FTree;  // Fenwick tree of the block sizes; empty for one block
  // Where each row lies: made for unkeyed lists only (a keyed one finds a row by its key).
  std::unique_ptr<std::unordered_map<const TAbstractRow*, Block*>> FWhere;
  // The block of the last look-up and its first position (walks go position by position).
  mutable std::atomic<uint64_t> FHint{kNoHint};
};

template <class Visit, class Stop>
void TSubTotalChildren::VisitRows(int Count, Visit&& V, Stop&& Stopped) const {
  // How far ahead rows are fetched: enough to keep several cache misses in flight.
  constexpr size_t kAhead = 8;
  int Position = 0;
  const uint64_t Changes = FChanges;
  const auto Fetch = [](Entry E) {
    const void* Ahead = IsKeyed(E) ? static_cast<const void*>(SlotOf(E)) : RowOf(E);
    if (Ahead) {
      __builtin_prefetch(Ahead);
      __builtin_prefetch(static_cast<const char*>(Ahead) + 64);
    }
  };
  for (size_t b = 0; b < FBlocks.size() && Position < Count; ++b) {
    const std::vector<Entry>& Entries = FBlocks[b]->Entries;
    // The first rows of a block are fetched together: a level of few children gains as much.
    for (size_t o = 0; o < kAhead && o < Entries.size(); ++o) Fetch(Entries[o]);
    for (size_t o = 0; o < Entries.size() && Position < Count; ++o, ++Position) {
      if (o + kAhead < Entries.size()) Fetch(Entries[o + kAhead]);
      V(Position, RowOf(Entries[o]));
      if (FChanges != Changes) {
        for (++Position; Position < Count && !Stopped(); ++Position) V(Position, Row(Position));
        return;
      }
    }
  }
  // Positions beyond the entries raise as Row does.
  for (; Position < Count && !Stopped(); ++Position) V(Position, Row(Position));
}

}  // namespace translator
