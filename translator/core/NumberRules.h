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

// Whole rounded to the nearest integer in the current rounding mode (to nearest, ties to
// even: the program never changes it); the caller has checked that the result fits. One x87
// store, where the library's llrintl is a call.
inline int64_t StoreRounded(long double Whole) {
#if defined(__x86_64__) || defined(__i386__)
  long long Result;
  asm("fistpll %0" : "=m"(Result) : "t"(Whole) : "st");
  return Result;
#else
  return std::llrint(Whole);
#endif
}

// Count rounded to the nearest whole number (ties to even) as a count; false for NaN,
// infinities and numbers outside the count's range.
inline bool TryRoundToCount(long double Count, Currency& Result) {
  // The nearest whole number lies in [-2^63, 2^63) exactly when Count does in [-2^63, 2^63 - 1/2):
  // 2^63 - 1/2 itself ties to the even 2^63, and no long double lies between -2^63 - 1 and
  // -2^63. NaN fails both comparisons.
  if (!(Count >= -9223372036854775808.0L && Count < 9223372036854775807.5L)) return false;
  // Rounds to nearest, ties to even, in one store: no rounding instruction first and no switch
  // of the rounding mode as a cast would make.
  Result = StoreRounded(Count);
  return true;
}
// A floating number of ten-thousandths as a count: nearest, ties to even. NaN, infinities and
// numbers outside the count's range raise EInvalidOp.
Currency RoundToCount(long double Count);
// A floating number as a currency count, as RoundToCount of its ten-thousandths.
Currency FloatToCurrency(long double X);
// The amount of a count.
inline long double CurrencyToFloat(Currency C) { return static_cast<long double>(C) / 10000.0L; }
// The amount of a count as a double, and an integer amount as a count (exact).
inline double CurrencyToDouble(Currency C) { return static_cast<double>(CurrencyToFloat(C)); }
inline Currency IntegerToCurrency(int32_t I) { return static_cast<Currency>(I) * 10000; }
// The exact amount text of a count: "-12.5", "0.0001", "3"; DecimalSeparator between.
std::string CurrencyToStr(Currency C, char DecimalSeparator);
std::string CurrencyToStr(Currency C);  // with the locale's decimal separator
// An amount text: optional sign, digits with the decimal separator, optional exponent; read
// exactly and rounded to the nearest count (ties to even). False when it is no amount or
// falls outside the count's range.
bool TryStrToCurrency(std::string_view Text, Currency& Value, char DecimalSeparator);

}  // namespace translator
