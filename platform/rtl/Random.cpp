#include "platform/rtl/Random.h"

#include <atomic>
#include <chrono>

namespace platform::rtl {

namespace {
// The one sequence of the process. Threads drawing at once each take a step of their own: a
// step is one compare-and-swap of the seed, so no step is lost or taken twice.
std::atomic<uint32_t> Seed{0};
uint32_t Next() {
  uint32_t Current = Seed.load(std::memory_order_relaxed);
  uint32_t Stepped;
  do {
    Stepped = Current * 0x08088405u + 1u;
  } while (!Seed.compare_exchange_weak(Current, Stepped, std::memory_order_relaxed));
  return Stepped;
}
}  // namespace

int32_t RandSeed() { return static_cast<int32_t>(Seed.load(std::memory_order_relaxed)); }
void SetRandSeed(int32_t NewSeed) {
  Seed.store(static_cast<uint32_t>(NewSeed), std::memory_order_relaxed);
}
void Randomize() {
  Seed.store(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()),
             std::memory_order_relaxed);
}
int32_t Random(int32_t Range) {
  const uint64_t r = Next();
  if (Range <= 0) return 0;
  return static_cast<int32_t>((r * static_cast<uint64_t>(Range)) >> 32);
}
double RandomFloat() { return static_cast<double>(Next()) / 4294967296.0; }

}  // namespace platform::rtl
