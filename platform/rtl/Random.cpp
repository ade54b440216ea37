#include "platform/rtl/Random.h"

#include <chrono>

namespace platform::rtl {

namespace {
uint32_t Seed = 0;
uint32_t Next() {
  Seed = Seed * 0x08088405u + 1u;
  return Seed;
}
}  // namespace

int32_t RandSeed() { return static_cast<int32_t>(Seed); }
void SetRandSeed(int32_t NewSeed) { Seed = static_cast<uint32_t>(NewSeed); }
void Randomize() {
  Seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
int32_t Random(int32_t Range) {
  const uint64_t r = Next();
  if (Range <= 0) return 0;
  return static_cast<int32_t>((r * static_cast<uint64_t>(Range)) >> 32);
}
double RandomFloat() { return static_cast<double>(Next()) / 4294967296.0; }

}  // namespace platform::rtl
