// The process-wide random number source: the platform's linear congruential generator,
// so a seeded run repeats exactly. Safe from any thread: draws on several threads at once each
// take their own step of the one sequence.
#pragma once

#include <cstdint>

namespace platform::rtl {

int32_t RandSeed();
void SetRandSeed(int32_t Seed);
void Randomize();               // seeds from the clock
int32_t Random(int32_t Range);  // 0 <= result < Range; 0 when Range <= 0
double RandomFloat();           // 0 <= result < 1

}  // namespace platform::rtl
