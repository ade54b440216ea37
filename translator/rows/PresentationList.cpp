/*
 * Holds the shown rows as a vector of chunks, with a parallel table of start positions. Get finds
 * a chunk by binary search over the starts. Replace cuts chunks at both ends of the stretch, swaps
 * the chunks between, merges small neighbours and renumbers. The row-to-chunk index is built by
 * the first IndexOf and from then on updated by every split, merge and replace. Every change of
 * the chunk list must end in Renumber, since Get and IndexOf read starts and chunk numbers.
 */
#include "translator/rows/PresentationList.h"

#include <algorithm>

namespace translator {

namespace {
// Rows per chunk: a replace moves at most this many rows besides those it replaces, and the
// chunk table it renumbers is this many times shorter than the list.
constexpr size_t kChunkSize = 256;
}  // namespace

struct TPresentationList::TChunk {
  std::vector<TAbstractRow*> Rows;
  size_t Number = 0;
};

// A single 0 in FStarts means a count of 0, and keeps FStarts.back() valid on an empty list.
TPresentationList::TPresentationList() : FStarts{0} {}

TPresentationList::~TPresentationList() = default;

void TPresentationList::Clear() {
  FChunks.clear();
  FStarts.assign(1, 0);
  FWhere.clear();
  // The index is dropped and is rebuilt by the next IndexOf.
  FIndexed = false;
}

void TPresentationList::Assign(const std::vector<TAbstractRow*>& Rows) {
  Clear();
  Replace(0, 0, Rows);
}

TAbstractRow* TPresentationList::Get(int Index) const {
  const auto Position = static_cast<size_t>(Index);
  // The chunk holding Position is the one before the first start above it. With starts {0, 256,
  // 300}, Position 256 finds 300 at slot 2, so chunk 1, offset 0.
  const size_t Chunk =
      static_cast<size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), Position) -
                          FStarts.begin()) -
      1;
  return FChunks[Chunk]->Rows[Position - FStarts[Chunk]];
}

int TPresentationList::IndexOf(const TAbstractRow* Row) {
  if (!FIndexed) {
    for (const auto& Chunk : FChunks) Remember(Chunk.get(), 0, Chunk->Rows.size());
    FIndexed = true;
  }
  const auto Found = FWhere.find(Row);
  if (Found == FWhere.end()) return -1;
  const TChunk& Chunk = *Found->second;
  // The index names only the chunk, so the row is searched within it: at most one chunk's rows.
  const auto At = std::find(Chunk.Rows.begin(), Chunk.Rows.end(), Row);
  return static_cast<int>(FStarts[Chunk.Number] + static_cast<size_t>(At - Chunk.Rows.begin()));
}

void TPresentationList::Forget(const TChunk& Chunk) {
  // Without an index there is nothing to erase.
  if (FIndexed)
    for (TAbstractRow* Row : Chunk.Rows) FWhere.erase(Row);
}

void TPresentationList::Remember(TChunk* Chunk, size_t From, size_t To) {
  for (size_t i = From; i < To; ++i) FWhere[Chunk->Rows[i]] = Chunk;
}

void TPresentationList::Renumber() {
  FStarts.resize(FChunks.size() + 1);
  size_t Start = 0;
  for (size_t i = 0; i < FChunks.size(); ++i) {
    FChunks[i]->Number = i;
    FStarts[i] = Start;
    Start += FChunks[i]->Rows.size();
  }
  FStarts.back() = Start;
}

size_t TPresentationList::SplitAt(size_t Position) {
  const size_t Chunk =
      static_cast<size_t>(std::upper_bound(FStarts.begin(), FStarts.end(), Position) -
                          FStarts.begin()) -
      1;
  // A cut at a chunk's start, or at the list's end (Chunk equals the chunk count, also on an empty
  // list), needs no split.
  if (Chunk >= FChunks.size() || FStarts[Chunk] == Position) return Chunk;
  // The shorter side moves to the new chunk: only its rows change their place in the index.
  std::vector<TAbstractRow*>& Rows = FChunks[Chunk]->Rows;
  const auto Cut = Rows.begin() + static_cast<std::ptrdiff_t>(Position - FStarts[Chunk]);
  auto Piece = std::make_unique<TChunk>();
  const bool MoveHead = Cut - Rows.begin() < Rows.end() - Cut;
  if (MoveHead) {
    Piece->Rows.assign(Rows.begin(), Cut);
    Rows.erase(Rows.begin(), Cut);
  } else {
    Piece->Rows.assign(Cut, Rows.end());
    Rows.erase(Cut, Rows.end());
  }
  if (FIndexed) Remember(Piece.get(), 0, Piece->Rows.size());
  // A head goes before what remains of its chunk; a tail goes after it.
  const size_t At = MoveHead ? Chunk : Chunk + 1;
  FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(At), std::move(Piece));
  Renumber();
  // Either way the chunk starting at Position sits at Chunk+1. For 10 rows split at 3, the head of
  // 3 takes slot Chunk, and the remaining 7 move to Chunk+1 and start at 3.
  return Chunk + 1;
}

void TPresentationList::MergeAround(size_t First, size_t Last) {
  // The caller ensures at least one chunk, so size()-1 does not wrap.
  Last = std::min(Last, FChunks.size() - 1);
  // Walks backwards, so an erase shifts only chunks already visited. The size check stops at a
  // slot that erasing took away.
  for (size_t i = Last; i > First && i < FChunks.size(); --i) {
    std::vector<TAbstractRow*>& Front = FChunks[i - 1]->Rows;
    std::vector<TAbstractRow*>& Back = FChunks[i]->Rows;
    // Pairs that together would exceed a chunk stay apart.
    if (Front.size() + Back.size() > kChunkSize) continue;
    // The shorter one joins the longer one.
    if (Front.size() >= Back.size()) {
      const size_t Old = Front.size();
      Front.insert(Front.end(), Back.begin(), Back.end());
      // Only the appended rows change chunk. The erased chunk's entries are overwritten here.
      if (FIndexed) Remember(FChunks[i - 1].get(), Old, Front.size());
      FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      const size_t Moved = Front.size();
      Back.insert(Back.begin(), Front.begin(), Front.end());
      // Chunk numbers stay stale here until the caller's Renumber.
      if (FIndexed) Remember(FChunks[i].get(), 0, Moved);
      FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(i - 1));
    }
  }
}

void TPresentationList::Replace(int Position, int RemoveCount,
                                const std::vector<TAbstractRow*>& Rows) {
  const auto From = static_cast<size_t>(Position);
  const size_t First = SplitAt(From);
  // The second cut lies at or after From. Whatever lands at First still starts at From, so First
  // stays valid.
  const size_t End = SplitAt(From + static_cast<size_t>(RemoveCount));
  // The removed rows leave the index before their chunks are destroyed.
  for (size_t i = First; i < End; ++i) Forget(*FChunks[i]);
  FChunks.erase(FChunks.begin() + static_cast<std::ptrdiff_t>(First),
                FChunks.begin() + static_cast<std::ptrdiff_t>(End));
  std::vector<std::unique_ptr<TChunk>> Added;
  // For example, 600 new rows become chunks of 256, 256 and 88.
  for (size_t i = 0; i < Rows.size(); i += kChunkSize) {
    auto Chunk = std::make_unique<TChunk>();
    Chunk->Rows.assign(
        Rows.begin() + static_cast<std::ptrdiff_t>(i),
        Rows.begin() + static_cast<std::ptrdiff_t>(std::min(Rows.size(), i + kChunkSize)));
    if (FIndexed) Remember(Chunk.get(), 0, Chunk->Rows.size());
    Added.push_back(std::move(Chunk));
  }
  const size_t AddedCount = Added.size();
  FChunks.insert(FChunks.begin() + static_cast<std::ptrdiff_t>(First),
                 std::make_move_iterator(Added.begin()), std::make_move_iterator(Added.end()));
  // Small pieces left at the seams join their neighbours, so the chunk table stays short.
  if (!FChunks.empty()) MergeAround(First > 0 ? First - 1 : 0, First + AddedCount);
  Renumber();
}

}  // namespace translator
