// Kept in its own file so that the replaced operators are never inlined into their callers.
// Over-aligned allocations keep the library's own operators (and are not counted): nothing
// measured here uses them.
#include "bench/support/HeapMeter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace benchsupport {

namespace {
// The benchmarks run on one thread; the counts are plain.
bool Metering = false;
long long Live = 0;
long long Peak = 0;

// What a block takes from the heap: its usable size and the size word in front of it.
long long Footprint(void* Block) {
  return Block ? static_cast<long long>(malloc_usable_size(Block) + sizeof(size_t)) : 0;
}

void Counted(void* Block) {
  if (!Metering || !Block) return;
  Live += Footprint(Block);
  Peak = std::max(Peak, Live);
}

void Uncounted(void* Block) {
  if (Metering && Block) Live -= Footprint(Block);
}
}  // namespace

void StartHeapMeter() {
  Live = 0;
  Peak = 0;
  Metering = true;
}

long long StopHeapMeter() {
  Metering = false;
  return Peak;
}

void* MeteredMalloc(size_t Size) {
  void* Block = std::malloc(Size);
  Counted(Block);
  return Block;
}

void MeteredFree(void* Block) {
  Uncounted(Block);
  std::free(Block);
}

void* MeteredRealloc(void* Block, size_t Size) {
  Uncounted(Block);
  void* Moved = std::realloc(Block, Size);
  // A failed realloc leaves the old block in place.
  Counted(Moved ? Moved : Block);
  return Moved;
}

size_t MeteredSize(void* Block) { return Block ? malloc_usable_size(Block) : 0; }

}  // namespace benchsupport

namespace {
void* NewBlock(std::size_t Size) {
  if (void* Block = benchsupport::MeteredMalloc(Size ? Size : 1)) return Block;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t Size) { return NewBlock(Size); }
void* operator new[](std::size_t Size) { return NewBlock(Size); }
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  return benchsupport::MeteredMalloc(Size ? Size : 1);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  return benchsupport::MeteredMalloc(Size ? Size : 1);
}
void operator delete(void* Block) noexcept { benchsupport::MeteredFree(Block); }
void operator delete[](void* Block) noexcept { benchsupport::MeteredFree(Block); }
void operator delete(void* Block, std::size_t) noexcept { benchsupport::MeteredFree(Block); }
void operator delete[](void* Block, std::size_t) noexcept { benchsupport::MeteredFree(Block); }
void operator delete(void* Block, const std::nothrow_t&) noexcept {
  benchsupport::MeteredFree(Block);
}
void operator delete[](void* Block, const std::nothrow_t&) noexcept {
  benchsupport::MeteredFree(Block);
}
