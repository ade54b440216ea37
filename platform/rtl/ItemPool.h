// Places for a list's items, taken from chunks the pool owns: items made one after another lie
// next to each other, and making or dropping one costs no trip to the allocator. A dropped
// item's place is taken again by the next one made. Items never move, so a list can keep
// pointers to them and reorder the pointers only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/rtl/ThreadSpare.h"

namespace platform::rtl {

template <class T, size_t ChunkSize = 256>
class TItemPool {
 public:
  TItemPool() = default;
  ~TItemPool() { Clear(); }
  TItemPool(const TItemPool&) = delete;
  TItemPool& operator=(const TItemPool&) = delete;

  // The number of items alive.
  size_t Count() const { return FUsed - FFree.size(); }

  // A new item made from Args, in a dropped item's place or else in the next unused one.
  template <class... Args>
  T* New(Args&&... args) {
    if (!FFree.empty()) {
      T* item = new (FFree.back()) T(std::forward<Args>(args)...);
      FFree.pop_back();
      return item;
    }
    if (FUsed == FChunks.size() * ChunkSize) AddChunk();
    T* item =
        new (FChunks[FUsed / ChunkSize][FUsed % ChunkSize].Bytes) T(std::forward<Args>(args)...);
    ++FUsed;
    return item;
  }

  // Destroys an item of this pool; its place serves the next New.
  void Delete(T* Item) {
    RoomForOneMore(FFree);  // so that recording the place cannot fail after the end
    Item->~T();
    FFree.push_back(Item);
  }

  // Destroys every item alive, walking the chunks in memory order, and gives the chunks back.
  void Clear() {
    if constexpr (!std::is_trivially_destructible_v<T>) {
      // Chunks need not lie in address order, so each one looks up its own dropped places.
      std::sort(FFree.begin(), FFree.end(), std::less<T*>());
      for (size_t c = 0; c < FChunks.size(); ++c) {
        const auto at = [&](size_t k) {
          return std::launder(reinterpret_cast<T*>(FChunks[c][k].Bytes));
        };
        const size_t used = std::min(ChunkSize, FUsed - c * ChunkSize);
        auto dropped = std::lower_bound(FFree.begin(), FFree.end(), at(0), std::less<T*>());
        for (size_t k = 0; k < used; ++k) {
          if (dropped != FFree.end() && *dropped == at(k)) {
            ++dropped;
            continue;
          }
          at(k)->~T();
        }
      }
    }
    if (std::vector<TChunk>* spare = Spare(false)) {
      for (TChunk& chunk : FChunks) {
        if (spare->size() >= kSpareChunks) break;
        spare->push_back(std::move(chunk));
      }
    }
    FChunks.clear();
    FFree.clear();
    FUsed = 0;
  }

  // The most bytes of chunks that cleared pools keep for the next pools of their thread.
  static constexpr size_t kSpareBytes = size_t{16} << 20;

 private:
  struct Place {
    alignas(T) std::byte Bytes[sizeof(T)];
  };
  using TChunk = std::unique_ptr<Place[]>;
  static constexpr size_t kSpareChunks = kSpareBytes / (sizeof(Place) * ChunkSize);

  // The calling thread's spare chunks, made on demand when Make is set (see TThreadSpare: a
  // pool cleared after they are gone frees its chunks itself).
  struct TSpareChunks {
    std::vector<TChunk> Chunks;
  };
  static std::vector<TChunk>* Spare(bool Make) {
    TSpareChunks* Spares = TThreadSpare<TSpareChunks>::Get(Make);
    return Spares ? &Spares->Chunks : nullptr;
  }

  // Makes room for one more element ahead of the push, growing by doubling: reserving
  // exactly one more each time would copy the whole vector on every push.
  template <class V>
  static void RoomForOneMore(V& Items) {
    if (Items.size() == Items.capacity()) Items.reserve(std::max<size_t>(16, Items.capacity() * 2));
  }

  void AddChunk() {
    RoomForOneMore(FChunks);  // so that a taken spare chunk cannot be lost
    std::vector<TChunk>* spare = Spare(true);
    if (spare == nullptr || spare->empty()) {
      FChunks.push_back(std::make_unique_for_overwrite<Place[]>(ChunkSize));
    } else {
      FChunks.push_back(std::move(spare->back()));
      spare->pop_back();
    }
  }

  std::vector<TChunk> FChunks;
  size_t FUsed = 0;       // places ever taken, in chunk order
  std::vector<T*> FFree;  // places of dropped items, for reuse
};

}  // namespace platform::rtl
