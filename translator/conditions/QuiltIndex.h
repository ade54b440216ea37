// The one place that answers "which patches can meet this one": an index of patch records by
// the boxes their bounds span on each field's line (TQuiltPlace; a field left free spans the
// whole line). Asked for a patch, it lists the records that may meet it, that may hold it, or
// that may cover, be covered by or merge with it (besides those that meet it, the records equal
// to it on every field but one, and those that accept nothing on some field, whose bounds tell
// nothing); the caller's own test then decides. A quilt of numbers keeps one over its patches
// beside its mirror (TQuiltMirror), for the covering and merging of patches added to it; the
// subtraction of quilts of numbers keeps one over its records, and a subtraction that walks the
// patch objects one over theirs (TQuiltWalkIndex); the covering test of quilts without mirrors
// makes one over their patches (TQuiltCoverTest).
//
// Records come and go (pieces are added, patches cut or merged away). A record enters as one
// box, its hull, or, when a field holds several intervals (patches merged across that field), as
// one box for each of them with the hull on the other fields. A box keeps the numbers of its
// places only (a start just above v and an end just below v both count as v): it may meet or
// hold a little more than the patch does, which the caller's test sorts out.
//
// The boxes live in one tree. A part of it is split in halves on the field where the fewest of a
// sample of its boxes reach across the middle (a count, free of the scale of the numbers, which
// for doubles are their bits), again and again down to leaves of a few boxes, and every part
// keeps the box that holds its own. A box added goes down the side of each split its middle lies
// on, widening the parts on its way, into a leaf, which splits in turn once full; a part that
// has grown far out of balance is made anew. Removing only marks the record: a full leaf drops
// its dead before it splits, and the whole tree is made anew once the dead outnumber the live
// twice. A query walks down only into the parts whose boxes can hold an answer. Records equal on
// every field but one are found by a hash of their values on the others.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "translator/conditions/QuiltMirror.h"

namespace translator {

class TQuiltIndex {
 public:
  using TRange = TQuiltMirror::TRange;
  // The most fields of a record: those of two mirrors (a subtraction's records hold both
  // quilts' fields).
  static constexpr size_t kMostFields = 2 * TQuiltMirror::kMostFields;

  // An empty index of records of FieldCount fields.
  void Reset(size_t FieldCount);
  // Room made at once for about this many records (for a caller that knows: growing by steps
  // copies and clears the arrays again and again).
  void Reserve(size_t Records);
  // Records are the caller's numbers, from 0 on; Ranges holds FieldCount ranges over Spans.
  void Add(uint32_t Record, const TRange* Ranges, const TQuiltSpan* Spans);
  void Remove(uint32_t Record);
  // While held, added records gather aside (queries read them one by one); let go, the tree is
  // made anew over them all. For adding many at once.
  void Hold(bool On);
  // Whether every live record accepts nothing on some field (true without records).
  bool AllEmpty() const { return FLiveEmpty == FLive; }

  // ---- Queries for a patch of FieldCount ranges over Spans (one that accepts something on
  // every field): each appends to Out, in no particular order, and may name a record twice.
  // The live records that share a value with it on every field (and some more whose boxes meet
  // its own).
  void Meeting(const TRange* Ranges, const TQuiltSpan* Spans, std::vector<uint32_t>& Out) const;
  // The live records that may hold all of it: their boxes hold one of its boxes.
  void Holding(const TRange* Ranges, const TQuiltSpan* Spans, std::vector<uint32_t>& Out) const;
  // The live records that can cover, be covered by or merge with it: those that meet it, those
  // equal to it on every field but one, and those that accept nothing on some field.
  void Mergeable(const TRange* Ranges, const TQuiltSpan* Spans, std::vector<uint32_t>& Out) const;

  // ---- One answer at a time: Take is offered the live records that Meeting (Hold: Holding)
  // would list, in the order of the searches and some maybe twice, until it accepts one;
  // whether it did. For a caller that needs one record that passes its own test.
  bool Any(const TRange* Ranges, const TQuiltSpan* Spans, bool Hold,
           const std::function<bool(uint32_t)>& Take) const;

 private:
  // A box on one field: the numbers of its first start and last end.
  struct TSide {
    int64_t Lo, Hi;
  };
  // One box of a record: its hull, or one interval of field Split (kWhole: none) with the hull on
  // the other fields.
  static constexpr uint8_t kWhole = UINT8_MAX;
  struct TEntry {
    uint32_t Record;
    uint8_t Split;
  };
  // Entries with their boxes (FieldCount sides each), gathered outside the tree.
  struct TBoxes {
    std::vector<TEntry> Entries;
    std::vector<TSide> Boxes;
    void Clear() {
      Entries.clear();
      Boxes.clear();
    }
  };
  // A part of the tree: an inner part has two halves and routes an added box by the middle of
  // its side on Field; a leaf holds Count entries in the slots of its block. Size counts the
  // entries below (dead ones too, until they are dropped); Splits, the fields they are split on
  // (as bits).
  static constexpr uint32_t kNone = UINT32_MAX;
  struct TNode {
    uint32_t Left = kNone, Right = kNone;
    uint32_t Block = 0, Count = 0;
    uint32_t Size = 0, Splits = 0;
    uint32_t Field = 0;
    int64_t Cut = 0;
    bool Leaf() const { return Left == kNone; }
  };
  // Record states.
  enum : uint8_t { kDead = 0, kAlive = 1, kAliveEmpty = 2 };

  // The box side of a range over Spans (the whole line for a free or absent field).
  static TSide SideOf(const TRange& Range, const TQuiltSpan* Spans);
  // The field the boxes of a patch of these ranges are split on (kWhole: one box, the hull),
  // with their Count; the k-th box (FieldCount sides) into Box.
  uint8_t SplitOf(const TRange* Ranges, uint32_t& Count) const;
  void BoxAt(const TRange* Ranges, const TQuiltSpan* Spans, uint8_t Split, uint32_t k,
             TSide* Box) const;
  bool Alive(uint32_t Record) const { return Record < FState.size() && FState[Record] != kDead; }
  static uint32_t SplitBits(const TEntry& E) { return E.Split == kWhole ? 0 : 1u << E.Split; }

  // ---- The tree.
  // Whether a box passes Hull's test. Hold: the box holds Hull on every field but those of
  // Splits, where it meets it (a patch of several intervals there holds Hull when they do);
  // else it meets Hull on every field. A part's box passes when it can hold such an entry.
  template <bool Hold>
  inline bool Passes(const TSide* Box, uint32_t Splits, const TSide* Hull) const;
  // Offers Visit the live records of the entries whose boxes pass Hull's test, until it answers
  // true; whether it did.
  template <class F>
  bool Walk(const TSide* Hull, bool Hold, F&& Visit) const;
  template <bool Hold, class F>
  bool Walk(const TSide* Hull, F& Visit) const;
  void Search(const TSide* Hull, bool Hold, std::vector<uint32_t>& Out) const;
  // Search for each box of a patch (Hold: its first box only).
  void SearchBoxes(const TRange* Ranges, const TQuiltSpan* Spans, bool Hold,
                   std::vector<uint32_t>& Out) const;
  void Insert(const TEntry& E, const TSide* Box);
  // Into (a box) widened to hold Box too.
  void Widen(TSide* Into, const TSide* Box) const;
  uint32_t NewNode();
  uint32_t NewBlock();
  TSide* NodeBox(uint32_t Node) { return FNodeBoxes.data() + size_t{Node} * FFieldCount; }
  const TSide* NodeBox(uint32_t Node) const {
    return FNodeBoxes.data() + size_t{Node} * FFieldCount;
  }
  TSide* SlotBox(size_t Slot) { return FBoxes.data() + Slot * FFieldCount; }
  const TSide* SlotBox(size_t Slot) const { return FBoxes.data() + Slot * FFieldCount; }
  // Drops the dead entries of a leaf; how many went (the sizes on its way are the caller's).
  uint32_t Purge(uint32_t Leaf);
  // The live entries below Node into FGather, its parts and blocks given back (Node itself
  // stays, to be made anew).
  void Gather(uint32_t Node);
  // Makes Node a part over the gathered entries Items (their places in FGather).
  void Build(uint32_t Node, uint32_t* Items, uint32_t Count);
  // The field to split the gathered entries Items on.
  uint32_t SplitField(const uint32_t* Items, uint32_t Count) const;
  // The tree made anew over the live entries (and the held ones).
  void Rebuild();
  // One tree of every live entry, and the keys of the live records only.
  void Compact();

  // ---- Records by their values on every field but one: per field Skip, the key of the others.
  static uint64_t FieldKey(const TRange& Range, const TQuiltSpan* Spans);
  static uint64_t RestKey(const uint64_t* FieldKeys, size_t FieldCount, size_t Skip);
  void AddKey(uint64_t Key, uint32_t Record);
  void Keyed(uint64_t Key, std::vector<uint32_t>& Out) const;

  size_t FFieldCount = 0;
  std::vector<TNode> FNodes;
  std::vector<TSide> FNodeBoxes;  // FieldCount per node
  std::vector<TEntry> FEntries;   // the leaves' slots, kRoom a block
  std::vector<TSide> FBoxes;      // FieldCount per slot
  std::vector<uint32_t> FFreeNodes, FFreeBlocks;
  uint32_t FRoot = kNone;
  TBoxes FHeld;                  // added while held
  std::vector<uint32_t> FEmpty;  // records that accept nothing on some field
  std::vector<uint8_t> FState;   // by record
  size_t FLive = 0, FLiveEmpty = 0, FDead = 0;
  bool FHolding = false;
  // Scratch of the changes.
  TBoxes FGather;
  std::vector<uint32_t> FItems, FPath;
  std::vector<std::pair<int64_t, uint32_t>> FOrder;
  // The keys: an open table of chains of links, each link a record.
  static constexpr uint32_t kEnd = UINT32_MAX;
  struct TLink {
    uint32_t Record, Next;
  };
  std::vector<uint64_t> FKeys;
  std::vector<uint32_t> FHeads;
  size_t FKeysUsed = 0;
  std::vector<TLink> FLinks;
};

}  // namespace translator
