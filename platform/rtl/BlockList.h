// An indexed sequence kept in blocks, for lists that insert and delete in the middle: an
// insert or a delete moves the elements of one block and bumps the starts of the blocks after
// it, where one flat array would move the whole tail. Elements are moved as bytes, so they
// must be trivially copyable (the lists keep pointers to their items here).
#pragma once

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"

namespace platform::rtl {

// Threads: as with the standard containers, the const members and the index operator may run
// on several threads at once, while Insert, Erase, Clear, TakeAll and Assign need the list to
// themselves. The reads share one thing they write, the hint of the block last used, and that
// is a relaxed atomic whose every value is checked before use: a read never depends on which
// thread wrote it last.
template <class T>
class TBlockList {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

 public:
  // A full block splits in two; a block that falls below a quarter of this joins a neighbour.
  static constexpr size_t kMaxBlock = 512;

  int Count() const { return FCount; }

  T& operator[](int Index) {
    const int b = BlockOf(Index);
    return FBlocks[b][Index - FStarts[b]];
  }
  const T& operator[](int Index) const {
    const int b = BlockOf(Index);
    return FBlocks[b][Index - FStarts[b]];
  }

  // Index runs from 0 to Count.
  void Insert(int Index, T Value) {
    if (FBlocks.empty() || (Index == FCount && FBlocks.back().size() >= kMaxBlock)) {
      // Appending to a full last block starts a new one, so that lists filled in order keep
      // full blocks.
      FBlocks.emplace_back();
      FStarts.push_back(FCount);
    }
    int b = Index == FCount ? static_cast<int>(FBlocks.size()) - 1 : BlockOf(Index);
    if (FBlocks[b].size() >= kMaxBlock) {
      Split(b);
      if (Index - FStarts[b] > static_cast<int>(FBlocks[b].size())) ++b;
    }
    std::vector<T>& block = FBlocks[b];
    block.insert(block.begin() + (Index - FStarts[b]), Value);
    for (size_t k = b + 1; k < FStarts.size(); ++k) ++FStarts[k];
    ++FCount;
    FHint.store(static_cast<size_t>(b), std::memory_order_relaxed);
  }

  // Removes the element at Index and answers it.
  T Erase(int Index) {
    const int b = BlockOf(Index);
    std::vector<T>& block = FBlocks[b];
    const T removed = block[Index - FStarts[b]];
    block.erase(block.begin() + (Index - FStarts[b]));
    for (size_t k = b + 1; k < FStarts.size(); ++k) --FStarts[k];
    --FCount;
    JoinSmall(b);
    return removed;
  }

  void Clear() {
    FBlocks.clear();
    FStarts.clear();
    FCount = 0;
    FHint.store(0, std::memory_order_relaxed);
  }

  // Calls Visit on every element in order.
  template <class Visitor>
  void ForEach(Visitor&& Visit) const {
    for (const std::vector<T>& block : FBlocks)
      for (const T& item : block) Visit(item);
  }

  // The elements in order, leaving the list empty.
  std::vector<T> TakeAll() {
    std::vector<T> all;
    all.reserve(static_cast<size_t>(FCount));
    ForEach([&](const T& item) { all.push_back(item); });
    Clear();
    return all;
  }

  // Replaces the elements with Items, in their order; blocks start half full, leaving room for
  // inserts.
  void Assign(const std::vector<T>& Items) {
    Clear();
    for (size_t i = 0; i < Items.size(); i += kMaxBlock / 2) {
      const size_t end = std::min(Items.size(), i + kMaxBlock / 2);
      FBlocks.emplace_back().assign(Items.begin() + static_cast<std::ptrdiff_t>(i),
                                    Items.begin() + static_cast<std::ptrdiff_t>(end));
      FStarts.push_back(static_cast<int>(i));
    }
    FCount = static_cast<int>(Items.size());
  }

  // The search of FindSorted over the sorted elements: first among the blocks by their last
  // elements, then inside the one block that can hold the sought element. Compare(Element)
  // compares an element with the sought one; Fetch(Element), when given, is told of the
  // elements the search may compare next (see FindSorted).
  template <class CompareElement, class FetchElement>
  bool FindSorted(CompareElement Compare, int& Index, FetchElement Fetch) const {
    int b = 0;
    const bool atBlock = platform::rtl::FindSorted(
        static_cast<int>(FBlocks.size()), [&](int k) { return Compare(FBlocks[k].back()); }, b,
        [&](int k) { Fetch(FBlocks[k].back()); });
    if (b == static_cast<int>(FBlocks.size())) {
      Index = FCount;
      return atBlock;
    }
    const std::vector<T>& block = FBlocks[b];
    int offset = 0;
    const bool inBlock = platform::rtl::FindSorted(
        static_cast<int>(block.size()), [&](int k) { return Compare(block[k]); }, offset,
        [&](int k) { Fetch(block[k]); });
    Index = FStarts[b] + offset;
    // The insert that usually follows lands in this block. Searches that keep to one block
    // leave the hint's line of memory unwritten, so threads searching at once do not contend.
    if (FHint.load(std::memory_order_relaxed) != static_cast<size_t>(b))
      FHint.store(static_cast<size_t>(b), std::memory_order_relaxed);
    return atBlock || inBlock;
  }
  template <class CompareElement>
  bool FindSorted(CompareElement Compare, int& Index) const {
    return FindSorted(Compare, Index, [](const T&) {});
  }

 private:
  // The block holding Index (0 to Count - 1): the block of the last access when it holds it,
  // as in-order walks do, else found among the starts.
  int BlockOf(int Index) const {
    // Read once: another reader may store its own block meanwhile.
    const size_t hint = FHint.load(std::memory_order_relaxed);
    if (hint < FBlocks.size() && Index >= FStarts[hint] &&
        Index - FStarts[hint] < static_cast<int>(FBlocks[hint].size()))
      return static_cast<int>(hint);
    const auto after = std::upper_bound(FStarts.begin(), FStarts.end(), Index);
    const size_t block = static_cast<size_t>(after - FStarts.begin()) - 1;
    FHint.store(block, std::memory_order_relaxed);
    return static_cast<int>(block);
  }

  // Moves the second half of block B into a new block after it.
  void Split(int B) {
    std::vector<T>& block = FBlocks[B];
    const auto half = static_cast<std::ptrdiff_t>(block.size() / 2);
    std::vector<T> tail(block.begin() + half, block.end());
    block.erase(block.begin() + half, block.end());
    FBlocks.insert(FBlocks.begin() + B + 1, std::move(tail));
    FStarts.insert(FStarts.begin() + B + 1, FStarts[B] + static_cast<int>(half));
  }

  // Drops block B when it is empty, or joins it with a neighbour when both fit in half a block,
  // so that deletes leave no trail of nearly empty blocks.
  void JoinSmall(int B) {
    if (FBlocks[B].empty()) {
      RemoveBlock(B);
      return;
    }
    if (FBlocks[B].size() >= kMaxBlock / 4) return;
    const int next = B + 1 < static_cast<int>(FBlocks.size()) ? B + 1 : -1;
    if (next >= 0 && FBlocks[B].size() + FBlocks[next].size() <= kMaxBlock / 2) {
      FBlocks[B].insert(FBlocks[B].end(), FBlocks[next].begin(), FBlocks[next].end());
      RemoveBlock(next);
    } else if (B > 0 && FBlocks[B - 1].size() + FBlocks[B].size() <= kMaxBlock / 2) {
      FBlocks[B - 1].insert(FBlocks[B - 1].end(), FBlocks[B].begin(), FBlocks[B].end());
      RemoveBlock(B);
    }
  }

  void RemoveBlock(int B) {
    FBlocks.erase(FBlocks.begin() + B);
    FStarts.erase(FStarts.begin() + B);
    FHint.store(0, std::memory_order_relaxed);
  }

  std::vector<std::vector<T>> FBlocks;  // none empty
  std::vector<int> FStarts;             // FStarts[b]: the index of block b's first element
  int FCount = 0;
  mutable std::atomic<size_t> FHint{0};  // the block of the last access (see the top)
};

}  // namespace platform::rtl
