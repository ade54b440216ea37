// The one place that answers "which patches can meet this one": an index of patch records by
// their hulls, the outermost bounds of each field as places on its line (TQuiltPlace; a field
// left free spans the whole line, one that accepts nothing spans none). A query for a hull lists
// every live record whose hull meets it on every field; the caller's own test then decides. The
// subtraction of quilts of numbers, and the covering and merging of its pieces, ask it.
//
// Records are ordered on one field, the axis, where the patches lie most apart. Records come
// and go while a walk runs (pieces are added, patches cut or merged away): their ranges on the
// axis live in a few sorted runs of doubling size; each run keeps, for every aligned block of
// 2^j of its entries, the block's ends in descending order, so that the entries that start
// before a query's end fall into a few blocks, each read only as far as its ends reach the
// query. Adding costs a share of a merge, a query a search per run plus what it finds, and removing
// only marks the record (dead entries are dropped when runs merge, and all at once when they
// outnumber the live ones). The other fields' hulls are then compared.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/conditions/QuiltMirror.h"

namespace translator {

class TQuiltIndex {
 public:
  // An empty index of hulls of FieldCount fields ordered on field Axis.
  void Reset(size_t FieldCount, size_t Axis);
  // Records are the caller's numbers, from 0 on; Hull holds FieldCount spans.
  void Add(uint32_t Record, const TQuiltSpan* Hull);
  void Remove(uint32_t Record);
  // Appends to Out the live records whose hulls meet Hull on every field, each once, in no
  // particular order; FreeOnly: only those free on the axis.
  void Meeting(const TQuiltSpan* Hull, std::vector<uint32_t>& Out, bool FreeOnly = false) const;
  // The hull of nothing.
  static TQuiltSpan None() { return {TQuiltPlace::Plus(), TQuiltPlace::Minus()}; }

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
  // Whether the record's hull meets Hull on the fields other than the axis.
  bool MeetsRest(uint32_t Record, const TQuiltSpan* Hull) const;
  bool Alive(uint32_t Record) const { return Record < FAlive.size() && FAlive[Record]; }
  void Mark(uint32_t Record, bool On);
  // Merges the recent entries into the runs (a carry through runs of doubling size).
  void Carry();
  // One run of every live entry.
  void Compact();

  std::vector<TEntry> FRecent;  // the last few added, searched one by one
  std::vector<TRun> FRuns;      // run k holds none or about 2^k times the recent ones
  std::vector<uint32_t> FFree;
  std::vector<uint8_t> FAlive;     // by record
  std::vector<TQuiltSpan> FHulls;  // by record, FFieldCount each
  size_t FFieldCount = 1, FAxis = 0;
  size_t FLive = 0, FDead = 0;
};

}  // namespace translator
