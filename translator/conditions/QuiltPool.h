// Freed blocks of the quilts' small objects kept for the next ones: patches, quilt fields and
// the first entries of their interval lists are made and freed by the thousand in a set
// operation, and a heap left in pieces by earlier work makes each trip to the general allocator
// slow. Each thread keeps its own lists, with no lock: the blocks a thread frees serve the
// objects it makes next. In all sizes together a thread keeps at most kQuiltKeptBytes and gives
// every further block back to the general allocator, so that freeing a large quilt leaves the
// memory to any other work.
#pragma once

#include <cstddef>
#include <new>

#include "platform/rtl/ThreadSpare.h"

namespace translator {

// The most bytes of freed blocks one thread keeps, all sizes together.
inline constexpr size_t kQuiltKeptBytes = size_t{2} << 20;

// The calling thread's count of the bytes it keeps, all sizes together.
class TQuiltStore {
 public:
  static size_t KeptBytes() { return FKept; }

 private:
  template <size_t Size>
  friend class TQuiltBlocks;
  // Plain data: readable to the thread's very end, also by the lists' own ends.
  static inline thread_local size_t FKept = 0;
};

// The kept blocks of one size.
template <size_t Size>
class TQuiltBlocks {
 public:
  static void* Take() {
    TList* L = platform::rtl::TThreadSpare<TList>::Get(false);
    if (!L || !L->Head) return ::operator new(Size);
    TNode* Node = L->Head;
    L->Head = Node->Next;
    TQuiltStore::FKept -= Size;
    return Node;
  }
  static void Give(void* Block) {
    // Blocks freed after the thread let go of its list go back to the general allocator.
    TList* L = platform::rtl::TThreadSpare<TList>::Get(true);
    if (!L || TQuiltStore::FKept + Size > kQuiltKeptBytes) {
      ::operator delete(Block);
      return;
    }
    auto* Node = static_cast<TNode*>(Block);
    Node->Next = L->Head;
    L->Head = Node;
    TQuiltStore::FKept += Size;
  }

 private:
  static_assert(Size >= sizeof(void*) && Size <= kQuiltKeptBytes);
  struct TNode {
    TNode* Next;
  };
  // The thread's kept blocks of this size, freed when the thread ends.
  struct TList {
    TNode* Head = nullptr;
    TList() = default;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;
    ~TList() {
      while (Head) {
        TNode* Node = Head;
        Head = Node->Next;
        ::operator delete(Node);
        TQuiltStore::FKept -= Size;
      }
    }
  };
};

// The class allocation of T (a class that declares these operators): blocks of its size from
// the lists, any other size (a class derived from it) from the general allocator.
// Under the address sanitizer every block comes from the general allocator, which tells a
// block used after it was freed.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kQuiltPools = false;
#else
constexpr bool kQuiltPools = true;
#endif

template <class T>
struct TQuiltPooled {
  static void* New(size_t Size) {
    return kQuiltPools && Size == sizeof(T) ? TQuiltBlocks<sizeof(T)>::Take()
                                            : ::operator new(Size);
  }
  static void Delete(void* Block, size_t Size) {
    if (kQuiltPools && Size == sizeof(T))
      TQuiltBlocks<sizeof(T)>::Give(Block);
    else
      ::operator delete(Block);
  }
};

// An allocator for the small arrays of a quilt's objects: arrays of one to four items from the
// lists, longer ones from the general allocator.
template <class T>
struct TQuiltAllocator {
  using value_type = T;
  TQuiltAllocator() = default;
  template <class U>
  TQuiltAllocator(const TQuiltAllocator<U>&) {}
  T* allocate(size_t Count) {
    switch (kQuiltPools ? Count : 0) {
      case 1:
        return static_cast<T*>(TQuiltBlocks<sizeof(T)>::Take());
      case 2:
        return static_cast<T*>(TQuiltBlocks<2 * sizeof(T)>::Take());
      case 3:
      case 4:
        return static_cast<T*>(TQuiltBlocks<4 * sizeof(T)>::Take());
      default:
        return static_cast<T*>(::operator new(Count * sizeof(T)));
    }
  }
  void deallocate(T* Items, size_t Count) {
    switch (kQuiltPools ? Count : 0) {
      case 1:
        TQuiltBlocks<sizeof(T)>::Give(Items);
        break;
      case 2:
        TQuiltBlocks<2 * sizeof(T)>::Give(Items);
        break;
      case 3:
      case 4:
        TQuiltBlocks<4 * sizeof(T)>::Give(Items);
        break;
      default:
        ::operator delete(Items);
    }
  }
  template <class U>
  bool operator==(const TQuiltAllocator<U>&) const {
    return true;
  }
};

// An allocator for the blocks of long arrays of T that split when full: arrays of Small or
// Large items (a block's room) from lists of their own, and any other from TQuiltAllocator. A
// long list that is freed leaves its blocks (within the thread's bound) to the next one: given
// back to the general allocator, they would go back to the system, and the next list would pay
// a page fault for every few blocks it fills.
template <class T, size_t Small, size_t Large>
struct TQuiltBlockAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = TQuiltBlockAllocator<U, Small, Large>;
  };
  TQuiltBlockAllocator() = default;
  template <class U>
  TQuiltBlockAllocator(const TQuiltBlockAllocator<U, Small, Large>&) {}
  T* allocate(size_t Count) {
    if (kQuiltPools && Count == Small) return static_cast<T*>(TSmall::Take());
    if (kQuiltPools && Count == Large) return static_cast<T*>(TLarge::Take());
    return TQuiltAllocator<T>().allocate(Count);
  }
  void deallocate(T* Items, size_t Count) {
    if (kQuiltPools && Count == Small)
      TSmall::Give(Items);
    else if (kQuiltPools && Count == Large)
      TLarge::Give(Items);
    else
      TQuiltAllocator<T>().deallocate(Items, Count);
  }
  template <class U>
  bool operator==(const TQuiltBlockAllocator<U, Small, Large>&) const {
    return true;
  }

 private:
  using TSmall = TQuiltBlocks<Small * sizeof(T)>;
  using TLarge = TQuiltBlocks<Large * sizeof(T)>;
};

}  // namespace translator
