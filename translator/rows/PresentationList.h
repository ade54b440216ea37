// A storage's presentation list: the rows it shows, in order, held in chunks so that replacing
// a stretch of rows (a sub-total collapsed or expanded) costs the rows replaced, not the length
// of the list; positions of rows are found through an index built on first need.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace translator {

class TAbstractRow;

class TPresentationList {
 public:
  TPresentationList();
  ~TPresentationList();
  TPresentationList(const TPresentationList&) = delete;
  TPresentationList& operator=(const TPresentationList&) = delete;

  void Clear();
  // The list becomes Rows.
  void Assign(const std::vector<TAbstractRow*>& Rows);
  int Count() const { return static_cast<int>(FStarts.back()); }
  // The row at Index (0 <= Index < Count; the caller checks).
  TAbstractRow* Get(int Index) const;
  // The position of Row, or -1.
  int IndexOf(const TAbstractRow* Row);
  // Replaces the RemoveCount rows from Position on by Rows.
  void Replace(int Position, int RemoveCount, const std::vector<TAbstractRow*>& Rows);

 private:
  struct TChunk;
  // Makes Position the start of a chunk (or the end of the list); answers that chunk's index.
  size_t SplitAt(size_t Position);
  // Joins neighbours from First to Last (indexes of chunks) that fit in one chunk.
  void MergeAround(size_t First, size_t Last);
  // Chunk numbers and start positions after a change of the chunk list.
  void Renumber();
  void Forget(const TChunk& Chunk);
  // Indexes the rows of Chunk from From to To (not including To) as lying there.
  void Remember(TChunk* Chunk, size_t From, size_t To);

  std::vector<std::unique_ptr<TChunk>> FChunks;
  // The start position of every chunk, and the count after the last.
  std::vector<size_t> FStarts;
  // Where each row lies; kept only once a position was asked for.
  std::unordered_map<const TAbstractRow*, TChunk*> FWhere;
  bool FIndexed = false;
};

}  // namespace translator
