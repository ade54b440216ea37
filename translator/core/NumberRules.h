// The number rules the value types share: rounding to whole numbers and to currency counts,
// the exact currency texts, and the division of counts. Every routine gives the same result
// as the plain formulation in 80-bit arithmetic that it stands for; the formulations differ
// only in speed (no floating-point environment is saved, no control word is switched).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace translator {

// A signed count of ten-thousandths (12.5 is 125000).
using Currency = int64_t;

// Half away from zero: 2.5 gives 3, -2.5 gives -3. Raises EInvalidOp for NaN and values
// outside the 64-bit range.
int64_t RoundHalfAway(long double X);
// RoundHalfAway of a double the caller has already checked to lie strictly within +-2^63:
// truncated in the SSE unit and stepped by its exact fraction.
inline int64_t RoundCheckedHalfAway(double X) {
  const auto Whole = static_cast<int64_t>(X);
  // X minus its whole part is exact: both share X's exponent and the fraction's bits.
  const double Fraction = X - static_cast<double>(Whole);
  return Whole + (Fraction >= 0.5) - (Fraction <= -0.5);
}
// X rounded half away to a multiple of 1 / Factor; X unchanged when Factor < 1.
long double RoundToFactor(int Factor, long double X);

// N / D rounded to the nearest integer, a tie going to the even one (D > 0); exact on counts
// and their products.
__int128 DivideTiesToEven(__int128 N, __int128 D);

// Count rounded to the nearest whole number (ties to even) as a count; false for NaN,
// infinities and numbers outside the count's range.
inline bool TryRoundToCount(long double Count, Currency& Result) {
  // rint rounds as nearbyint does in the default mode, without saving the environment.
  const long double Whole = std::rint(Count);
  // 2^63 is exact in long double; counts lie below it and at or above its negative. NaN
  // fails both comparisons.
  if (!(Whole >= -9223372036854775808.0L && Whole < 9223372036854775808.0L)) return false;
  // Already whole and in range: llrint stores it without switching the rounding mode.
  Result = std::llrint(Whole);
  return true;
}
// A floating number of ten-thousandths as a count: nearest, ties to even. NaN, infinities and
// numbers outside the count's range raise EInvalidOp.
Currency RoundToCount(long double Count);
// A floating number as a currency count, as RoundToCount of its ten-thousandths.
Currency FloatToCurrency(long double X);
// The amount of a count.
inline long double CurrencyToFloat(Currency C) { return static_cast<long double>(C) / 10000.0L; }
// The exact amount text of a count: "-12.5", "0.0001", "3"; DecimalSeparator between.
std::string CurrencyToStr(Currency C, char DecimalSeparator);
std::string CurrencyToStr(Currency C);  // with the locale's decimal separator
// An amount text: optional sign, digits with the decimal separator, optional exponent; read
// exactly and rounded to the nearest count (ties to even). False when it is no amount or
// falls outside the count's range.
bool TryStrToCurrency(std::string_view Text, Currency& Value, char DecimalSeparator);

}  // namespace translator
