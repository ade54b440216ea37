// The one place that answers "which patches can meet this one": an index of patch records by
// their hulls, the outermost bounds of each field as places on its line (TQuiltPlace; a field
// left free spans the whole line, one that accepts nothing spans none). A query for a hull lists
// every live record whose hull meets it on every field; a query for a patch to be added lists,
// besides, the records equal to it on every field but one (with which it may merge) and those
// that accept nothing on some field (whose hulls tell nothing). The caller's own test then
// decides. A quilt of numbers keeps one over its patches beside its mirror (TQuiltMirror), for
// the covering and merging of patches added to it; the subtraction of quilts of numbers keeps
// one over its records.
//
// Records are ordered on one field, the axis, where the patches lie most apart. Records come
// and go (pieces are added, patches cut or merged away): their ranges on the axis live in a few
// sorted runs of doubling size; each run keeps, for every aligned block of 2^j of its entries,
// the block's ends in descending order, so that the entries that start before a query's end fall
// into a few blocks, each read only as far as its ends reach the query. Adding costs a share of
// a merge, a query a search per run plus what it finds, and removing only marks the record (dead
// entries are dropped when runs merge, and all at once when they outnumber the live ones). The
// other fields' hulls are then compared. Records equal on every field but one are found by a
// hash of their values on the others.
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

  // An empty index of records of FieldCount fields ordered on field Axis.
  void Reset(size_t FieldCount, size_t Axis);
  // Records are the caller's numbers, from 0 on; Ranges holds FieldCount ranges over Spans.
  void Add(uint32_t Record, const TRange* Ranges, const TQuiltSpan* Spans);
  void Remove(uint32_t Record);
  // Whether every live record accepts nothing on some field (true without records).
  bool AllEmpty() const { return FLiveEmpty == FLive; }

  // ---- Queries: each appends to Out, in no particular order, and may name a record twice.
  // The live records whose hulls meet Hull on every field; FreeOnly: only those free on the
  // axis.
  void Meeting(const TQuiltSpan* Hull, std::vector<uint32_t>& Out, bool FreeOnly = false) const;
  // The live records that can cover, be covered by or merge with a patch of these ranges (one
  // that accepts something on every field): those whose hulls meet its hull, those equal to it
  // on every field but one, and those that accept nothing on some field.
  void Mergeable(const TRange* Ranges, const TQuiltSpan* Spans, std::vector<uint32_t>& Out) const;

  // ---- Hulls.
  // The hull of nothing.
  static TQuiltSpan None() { return {TQuiltPlace::Plus(), TQuiltPlace::Minus()}; }
  // The hull of one range over Spans, and of FieldCount ranges into Hull.
  static TQuiltSpan HullOf(const TRange& Range, const TQuiltSpan* Spans);
  static void HullOf(const TRange* Ranges, const TQuiltSpan* Spans, size_t FieldCount,
                     TQuiltSpan* Hull);
  // The axis for two samples of hulls (FieldCount per patch): the field on which the fewest
  // pairs of one of each meet.
  static size_t ChooseAxis(size_t FieldCount, const std::vector<TQuiltSpan>& Own,
                           const std::vector<TQuiltSpan>& Other);

 private:
  struct TEntry {
    TQuiltPlace Lo, Hi;
    uint32_t Record;
  };
  struct TEnd {
    TQuiltPlace Hi;
    uint32_t Record;
  };
  // Entries sorted by Lo, and per level j the entries' ends in blocks of 2^j, each block in
  // descending order of Hi.
  struct TRun {
    std::vector<TEntry> Entries;
    std::vector<std::vector<TEnd>> Levels;
    void Build();
    void Meeting(TQuiltPlace Lo, TQuiltPlace Hi, const TQuiltIndex& Index, const TQuiltSpan* Hull,
                 std::vector<uint32_t>& Out) const;
  };
  // Record states.
  enum : uint8_t { kDead = 0, kAlive = 1, kAliveEmpty = 2 };
  // Whether the record's hull meets Hull on the fields other than the axis.
  bool MeetsRest(uint32_t Record, const TQuiltSpan* Hull) const;
  bool Alive(uint32_t Record) const { return Record < FState.size() && FState[Record] != kDead; }
  // Merges the recent entries into the runs (a carry through runs of doubling size).
  void Carry();
  // One run of every live entry, and the keys of the live records only.
  void Compact();

  // ---- Records by their values on every field but one: per field Skip, the key of the others.
  static uint64_t FieldKey(const TRange& Range, const TQuiltSpan* Spans);
  static uint64_t RestKey(const uint64_t* FieldKeys, size_t FieldCount, size_t Skip);
  void AddKey(uint64_t Key, uint32_t Record);
  void Keyed(uint64_t Key, std::vector<uint32_t>& Out) const;

  std::vector<TEntry> FRecent;  // the last few added, searched one by one
  std::vector<TRun> FRuns;      // run k holds none or about 2^k times the recent ones
  std::vector<uint32_t> FFree;
  std::vector<uint32_t> FEmpty;    // records that accept nothing on some field
  std::vector<uint8_t> FState;     // by record
  std::vector<TQuiltSpan> FHulls;  // by record, FFieldCount each
  size_t FFieldCount = 1, FAxis = 0;
  size_t FLive = 0, FLiveEmpty = 0, FDead = 0;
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
