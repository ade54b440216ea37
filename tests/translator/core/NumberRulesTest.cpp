// The shared number rules, and the check that each fast formulation gives exactly what the
// plain 80-bit formulation it replaced gives: on ties, the numbers around them, the range
// limits, NaN, infinities and random bit patterns. The plain formulations live only here,
// as the model.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "translator/core/NumberRules.h"

namespace translator {
namespace {

TEST(RoundHalfAway, RoundsHalvesAwayFromZero) {
  struct Case {
    long double X;
    int64_t Expected;
  };
  const Case kCases[] = {{2.5L, 3},
                         {-2.5L, -3},
                         {0.49L, 0},
                         {-0.49L, 0},
                         {0.5L, 1},
                         {-0.5L, -1},
                         {1e18L, 1000000000000000000LL},
                         {-7.0L, -7}};
  for (const auto& c : kCases) EXPECT_EQ(RoundHalfAway(c.X), c.Expected) << (double)c.X;
}

TEST(RoundHalfAway, RefusesNaNAndNumbersBeyondSixtyFourBits) {
  const long double kRefused[] = {std::numeric_limits<long double>::quiet_NaN(), 1e19L, -1e19L,
                                  std::numeric_limits<long double>::infinity()};
  for (long double X : kRefused)
    EXPECT_THROW(RoundHalfAway(X), platform::rtl::EInvalidOp) << (double)X;
}

TEST(RoundToFactor, RoundsToMultiplesOfTheInverseFactor) {
  struct Case {
    int Factor;
    long double X, Expected;
  };
  const Case kCases[] = {{0, 1.234L, 1.234L},  {-5, 1.234L, 1.234L},   {2, 1.25L, 1.5L},
                         {100, 2.125L, 2.13L}, {100, -2.125L, -2.13L}, {1, 0.5L, 1.0L}};
  for (const auto& c : kCases)
    EXPECT_NEAR((double)RoundToFactor(c.Factor, c.X), (double)c.Expected, 1e-12)
        << c.Factor << " " << (double)c.X;
}

// ---- The models ------------------------------------------------------------------------------

// Half away from zero through truncation in 80 bits and a cast; nothing for NaN or out of range.
std::optional<int64_t> ModelRoundHalfAway(long double X) {
  const long double Rounded = X >= 0 ? std::trunc(X + 0.5L) : std::trunc(X - 0.5L);
  if (!(Rounded >= -9223372036854775808.0L && Rounded < 9223372036854775808.0L)) return {};
  return static_cast<int64_t>(Rounded);
}

// The count nearest to Count, ties to even, through nearbyintl and a cast.
std::optional<Currency> ModelRoundToCount(long double Count) {
  if (!std::isfinite(Count)) return {};
  const long double Whole = std::nearbyintl(Count);
  if (Whole >= 9223372036854775808.0L || Whole < -9223372036854775808.0L) return {};
  return static_cast<Currency>(Whole);
}

std::optional<int64_t> Fast(long double X) {
  try {
    return RoundHalfAway(X);
  } catch (const platform::rtl::EInvalidOp&) {
    return {};
  }
}

std::optional<Currency> FastCount(long double X) {
  Currency Count;
  if (!TryRoundToCount(X, Count)) return {};
  return Count;
}

// ---- The inputs ------------------------------------------------------------------------------

// Ties and whole numbers at every scale up to past 2^64, each with its neighbours, the range
// limits, NaN and infinities, and random bit patterns of every exponent.
std::vector<long double> Inputs() {
  std::vector<long double> Result;
  auto AddAround = [&](long double X) {
    for (long double Y : {X, -X}) {
      Result.push_back(Y);
      long double Below = Y, Above = Y;
      for (int Step = 0; Step < 3; ++Step) {
        Below = std::nextafter(Below, -INFINITY);
        Above = std::nextafter(Above, INFINITY);
        Result.push_back(Below);
        Result.push_back(Above);
        // The doubles next to a double input, as a double's caller would pass them.
        Result.push_back(std::nextafter(static_cast<double>(Y), -INFINITY));
        Result.push_back(std::nextafter(static_cast<double>(Y), INFINITY));
      }
    }
  };
  for (int Exponent = -3; Exponent <= 66; ++Exponent) {
    const long double Power = std::ldexp(1.0L, Exponent);
    AddAround(Power);
    AddAround(Power + 0.5L);
    AddAround(Power - 0.5L);
  }
  for (long double X :
       {0.0L, 0.5L, 1.5L, 2.5L, 3.5L, 0.49999999999999994L, 1e15L + 0.5L, 4503599627370495.5L,
        9007199254740993.0L, 922337203685477.5807L, 92233720368547758.07L, 9223372036854775807.0L,
        9223372036854775808.0L, 9223372036854775807.5L, 9223372036854775808.5L})
    AddAround(X);
  for (long double X :
       {std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::infinity(),
        -std::numeric_limits<long double>::infinity(), std::numeric_limits<long double>::max(),
        std::numeric_limits<long double>::denorm_min()})
    Result.push_back(X);
  std::mt19937_64 Random(20261214);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t Bits = Random();
    double D;
    std::memcpy(&D, &Bits, sizeof D);
    Result.push_back(D);
    // Doubles of magnitudes where the rounding matters, and 80-bit numbers with full mantissas.
    Result.push_back(std::ldexp(static_cast<double>(Bits >> 11), static_cast<int>(Bits % 80) - 70));
    Result.push_back(std::ldexp(static_cast<long double>(Bits), static_cast<int>(Bits % 90) - 80) *
                     (Bits & 1 ? -1 : 1));
  }
  return Result;
}

// ---- The checks ------------------------------------------------------------------------------

TEST(NumberRules, RoundHalfAwayMatchesTheTruncatingModel) {
  for (long double X : Inputs()) ASSERT_EQ(Fast(X), ModelRoundHalfAway(X)) << (double)X;
}

TEST(NumberRules, CheckedHalfAwayMatchesTheModelOnEveryDoubleInRange) {
  for (long double Input : Inputs()) {
    const double D = static_cast<double>(Input);
    // The callers pass only doubles strictly within +-2^63.
    if (!(std::fabs(D) < 9223372036854775807.0)) continue;
    ASSERT_EQ(RoundCheckedHalfAway(D), ModelRoundHalfAway(D)) << D;
  }
}

TEST(NumberRules, CountRoundingMatchesTheNearbyintModel) {
  for (long double X : Inputs()) {
    ASSERT_EQ(FastCount(X), ModelRoundToCount(X)) << (double)X;
    // And through the amount, as the conversions to currency call it.
    ASSERT_EQ(FastCount(X * 10000.0L), ModelRoundToCount(X * 10000.0L)) << (double)X;
  }
}

TEST(NumberRules, RoundToCountRaisesWhereTheModelHasNoCount) {
  for (long double X :
       {std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::infinity(),
        9223372036854775807.5L, -9223372036854775809.0L})
    EXPECT_THROW(RoundToCount(X), platform::rtl::EInvalidOp) << (double)X;
  EXPECT_EQ(RoundToCount(-9223372036854775808.0L), INT64_MIN);
  EXPECT_EQ(RoundToCount(2.5L), 2);  // ties to even
  EXPECT_EQ(RoundToCount(3.5L), 4);
  EXPECT_EQ(RoundToCount(-2.5L), -2);
}

TEST(NumberRules, DivideTiesToEvenRoundsHalvesToTheEvenQuotient) {
  struct Case {
    int64_t N, D, Expected;
  };
  const Case kCases[] = {{5, 2, 2},  {7, 2, 4},    {-5, 2, -2}, {-7, 2, -4}, {10, 4, 2},
                         {11, 4, 3}, {-11, 4, -3}, {1, 3, 0},   {2, 3, 1},   {0, 7, 0}};
  for (const auto& c : kCases)
    EXPECT_EQ(static_cast<int64_t>(DivideTiesToEven(c.N, c.D)), c.Expected) << c.N << "/" << c.D;
}

TEST(NumberRules, CurrencyTextsAreExact) {
  struct Case {
    Currency C;
    const char* Text;
  };
  const Case kCases[] = {{125000, "12.5"},
                         {-125000, "-12.5"},
                         {1, "0.0001"},
                         {30000, "3"},
                         {INT64_MIN, "-922337203685477.5808"}};
  for (const auto& c : kCases) EXPECT_EQ(CurrencyToStr(c.C, '.'), c.Text) << c.C;
  Currency Value = 0;
  EXPECT_TRUE(TryStrToCurrency("-922337203685477.5808", Value, '.'));
  EXPECT_EQ(Value, INT64_MIN);
  EXPECT_FALSE(TryStrToCurrency("922337203685477.5808", Value, '.'));
  EXPECT_TRUE(TryStrToCurrency("0.00005", Value, '.'));  // a tie goes to the even count
  EXPECT_EQ(Value, 0);
  EXPECT_TRUE(TryStrToCurrency("1,5", Value, ','));
  EXPECT_EQ(Value, 15000);
}

}  // namespace
}  // namespace translator
