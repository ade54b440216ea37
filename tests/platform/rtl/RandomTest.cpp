#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "platform/rtl/Random.h"
#include "support/ThreadsTogether.h"

namespace platform::rtl {
namespace {

// The generator's step, as its users may rely on it: a seeded run repeats exactly.
uint32_t Step(uint32_t Seed) { return Seed * 0x08088405u + 1u; }

TEST(Random, ASeededRunRepeatsTheGeneratorsSequence) {
  SetRandSeed(12345);
  uint32_t Seed = 12345;
  for (int n = 0; n < 100; ++n) {
    Seed = Step(Seed);
    EXPECT_EQ(Random(1000), static_cast<int32_t>((uint64_t{Seed} * 1000u) >> 32)) << n;
  }
  EXPECT_EQ(RandSeed(), static_cast<int32_t>(Seed));
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
}

// Threads drawing at once share the one sequence: every draw takes its own step of it, so the
// seed ends where as many steps from the start lead, and every answer lies in its range.
TEST(Random, ThreadsDrawingAtOnceEachTakeAStepOfTheOneSequence) {
  constexpr int kThreads = 4;
  constexpr int kDraws = 200000;
  SetRandSeed(777);
  std::array<int, kThreads> OutOfRange{};
  testsupport::RunTogether(kThreads, [&](int t) {
    for (int n = 0; n < kDraws; ++n) {
      const int32_t R = Random(10 + t);
      if (R < 0 || R >= 10 + t) ++OutOfRange[static_cast<size_t>(t)];
    }
  });
  uint32_t Seed = 777;
  for (int n = 0; n < kThreads * kDraws; ++n) Seed = Step(Seed);
  EXPECT_EQ(RandSeed(), static_cast<int32_t>(Seed));
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(OutOfRange[static_cast<size_t>(t)], 0) << t;
}

}  // namespace
}  // namespace platform::rtl
