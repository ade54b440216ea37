// Peak heap use of a stretch of work, counted the same way for every side of a benchmark: a
// replaced global operator new for C++ code, and Metered* allocation functions that C
// libraries are given (SQLite through its memory methods). A block counts its usable size
// plus the allocator's word of bookkeeping, which is what it takes from the heap.
//
// Link HeapMeter.cpp into a benchmark program to use it; it replaces operator new and delete
// for the whole program. Outside a metered stretch the operators only test one flag.
#pragma once

#include <cstddef>

namespace benchsupport {

// Starts counting from zero: blocks allocated from now on add, blocks freed from now on
// (whenever they were allocated) subtract, so the count is the heap's growth since the start.
void StartHeapMeter();
// Stops counting; answers the highest count reached since the start, in bytes.
long long StopHeapMeter();

// Allocation functions that take part in the count, for C libraries that accept their own.
void* MeteredMalloc(size_t Size);
void MeteredFree(void* Block);
void* MeteredRealloc(void* Block, size_t Size);
// The usable size of a block from MeteredMalloc.
size_t MeteredSize(void* Block);

}  // namespace benchsupport
