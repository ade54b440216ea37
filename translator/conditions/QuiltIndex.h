// The one place that answers "which patches can meet this one": an index of patch records by
// the boxes their bounds span, as places on each field's line (TQuiltPlace; a field left free
// spans the whole line). Asked for a patch, it lists the records that may meet it, that may hold
// it, or that may cover, be covered by or merge with it (besides those that meet it, the records
// equal to it on every field but one, and those that accept nothing on some field, whose bounds
// tell nothing); the caller's own test then decides. A quilt of numbers keeps one over its
// patches beside its mirror (TQuiltMirror), for the covering and merging of patches added to
// it; the subtraction of quilts of numbers keeps one over its records.
//
// Records come and go (pieces are added, patches cut or merged away). A record enters as one
// box, its hull, or, when a field holds several intervals (patches merged across that field), as
// one box for each of them with the hull on the other fields. The boxes live in a few runs of
// doubling size, each a hierarchy: the run's boxes split in halves, on the field where the
// fewest of them reach across the middle, again and again down to a few boxes, and every part
// keeps the box that holds its own. A query reads a run from its top down, only into the parts
// whose boxes can hold an answer. Adding costs a share of the making of a run, a query a descent
// per run plus what it finds, and removing only marks the record (dead records are dropped all
// at once when they outnumber the live ones). Records equal on every field but one are found by
// a hash of their values on the others.
#pragma once

#include <cstdint>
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
  // Records are the caller's numbers, from 0 on; Ranges holds FieldCount ranges over Spans.
  void Add(uint32_t Record, const TRange* Ranges, const TQuiltSpan* Spans);
  void Remove(uint32_t Record);
  // While held, added records gather unsorted (queries read them one by one); let go, they make
  // one run. For adding many at once.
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

 private:
  // One box of a record: its hull, or one interval of field Split (kWhole: none) with the hull on
  // the other fields.
  static constexpr uint8_t kWhole = UINT8_MAX;
  struct TEntry {
    uint32_t Record;
    uint8_t Split;
  };
  // Entries with their boxes (FieldCount spans each).
  struct TBoxes {
    std::vector<TEntry> Entries;
    std::vector<TQuiltSpan> Boxes;
  };
  // A part of a run: a leaf lists Count entries from First, an inner part (Count 0) is followed
  // by its two halves. Next is the part after its own; Splits, the fields its entries are split
  // on (as bits).
  struct TPart {
    uint32_t First, Count, Next, Splits;
  };
  struct TRun : TBoxes {
    std::vector<TPart> Parts;           // from the top, each before its halves
    std::vector<TQuiltSpan> PartBoxes;  // FieldCount per part
  };
  // Record states.
  enum : uint8_t { kDead = 0, kAlive = 1, kAliveEmpty = 2 };
  // The hull of nothing, and of a range over Spans.
  static TQuiltSpan None() { return {TQuiltPlace::Plus(), TQuiltPlace::Minus()}; }
  static TQuiltSpan HullOf(const TRange& Range, const TQuiltSpan* Spans);
  // The field the boxes of a patch of these ranges are split on (kWhole: one box, the hull),
  // with their Count; the k-th box (FieldCount spans) into Box.
  uint8_t SplitOf(const TRange* Ranges, uint32_t& Count) const;
  void BoxAt(const TRange* Ranges, const TQuiltSpan* Spans, uint8_t Split, uint32_t k,
             TQuiltSpan* Box) const;
  bool Alive(uint32_t Record) const { return Record < FState.size() && FState[Record] != kDead; }
  // A run of the live entries of Source.
  void Build(TRun& Run, TBoxes& Source) const;
  void Split(TRun& Run, uint32_t First, uint32_t Count, std::vector<uint32_t>& Order,
             const TBoxes& Source) const;
  // Whether an entry's box passes Hull's test. Hold: the box holds Hull on every field but its
  // Split, where it meets it (a patch of several intervals there holds Hull when they do);
  // else it meets Hull on every field. A part's box passes when it can hold such an entry.
  inline bool Passes(const TQuiltSpan* Box, uint32_t Splits, const TQuiltSpan* Hull,
                     bool Hold) const;
  void Search(const TRun& Run, const TQuiltSpan* Hull, bool Hold, std::vector<uint32_t>& Out) const;
  void Search(const TQuiltSpan* Hull, bool Hold, std::vector<uint32_t>& Out) const;
  // Search for each box of a patch (Hold: its first box only).
  void SearchBoxes(const TRange* Ranges, const TQuiltSpan* Spans, bool Hold,
                   std::vector<uint32_t>& Out) const;
  // Makes a run of the recent entries with those of the smaller runs (a carry through runs of
  // doubling size).
  void Carry();
  // One run of every live entry, and the keys of the live records only.
  void Compact();

  // ---- Records by their values on every field but one: per field Skip, the key of the others.
  static uint64_t FieldKey(const TRange& Range, const TQuiltSpan* Spans);
  static uint64_t RestKey(const uint64_t* FieldKeys, size_t FieldCount, size_t Skip);
  void AddKey(uint64_t Key, uint32_t Record);
  void Keyed(uint64_t Key, std::vector<uint32_t>& Out) const;

  TBoxes FRecent;                // the last few added, searched one by one
  std::vector<TRun> FRuns;       // run k holds none or up to 2^k times the recent ones
  std::vector<uint32_t> FEmpty;  // records that accept nothing on some field
  std::vector<uint8_t> FState;   // by record
  size_t FFieldCount = 0;
  size_t FLive = 0, FLiveEmpty = 0, FDead = 0;
  bool FHeld = false;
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
