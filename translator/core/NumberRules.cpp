/*
 * Converts between floating values, decimal text and Currency, a signed 64-bit count of
 * ten-thousandths. Floating values round half away from zero, while integer division and text
 * parsing round ties to even, and conversions that leave the 64-bit range fail rather than wrap.
 */
#include "translator/core/NumberRules.h"

#include <algorithm>
#include <limits>

#include "platform/rtl/Locale.h"
#include "platform/rtl/SysUtils.h"

namespace translator {

int64_t RoundHalfAway(long double X) {
  // 2.5 gives 3 and -2.5 gives -3.
  const long double Rounded = X >= 0 ? std::trunc(X + 0.5L) : std::trunc(X - 0.5L);
  // NaN fails both comparisons.
  if (!(Rounded >= -9223372036854775808.0L && Rounded < 9223372036854775808.0L))
    throw platform::rtl::EInvalidOp(platform::rtl::SInvalidOp);
  // Whole already: stored without switching the rounding mode as a cast would.
  return StoreRounded(Rounded);
}

long double RoundToFactor(int Factor, long double X) {
  // A factor below 1 leaves X unrounded; factor 10 turns 0.25 into 2.5, which rounds to 3 and
  // comes back as 0.3.
  if (Factor < 1) return X;
  return static_cast<long double>(RoundHalfAway(X * Factor)) / Factor;
}

__int128 DivideTiesToEven(__int128 N, __int128 D) {
  __int128 q = N / D;
  __int128 r = N % D;
  if (r < 0) r = -r;
  const __int128 twice = 2 * r;
  // For a positive D, ties go to the even quotient and the step follows the sign of N: 7/2 gives
  // 4, 5/2 gives 2, -7/2 gives -4.
  if (twice > D || (twice == D && (q % 2) != 0)) q += N < 0 ? -1 : 1;
  return q;
}

Currency RoundToCount(long double Count) {
  Currency Result;
  if (!TryRoundToCount(Count, Result)) throw platform::rtl::EInvalidOp(platform::rtl::SInvalidOp);
  return Result;
}

Currency FloatToCurrency(long double X) { return RoundToCount(X * 10000.0L); }

std::string CurrencyToStr(Currency C, char DecimalSeparator) {
  // The magnitude is formed in uint64_t, so the most negative amount negates without overflow.
  const uint64_t magnitude = C < 0 ? 0 - static_cast<uint64_t>(C) : static_cast<uint64_t>(C);
  std::string text = C < 0 ? "-" : "";
  text += std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    // -12500 gives the integer part 1 and the fraction 2500, padded to four digits and trimmed to
    // 25, so "-1.25".
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += DecimalSeparator;
    text += digits;
  }
  return text;
}

std::string CurrencyToStr(Currency C) {
  return CurrencyToStr(C, platform::rtl::FormatSettings().DecimalSeparator);
}

bool TryStrToCurrency(std::string_view Text, Currency& Value, char DecimalSeparator) {
  const std::string t = platform::rtl::Trim(Text);
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string digits;      // significant digits, leading zeros dropped
  long long exponent = 0;  // value = digits * 10^exponent
  size_t seen = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    // Leading zeros are dropped, but fraction zeros still lower the exponent: "0.05" gives digits
    // 5 and exponent -2.
    if (!(digits.empty() && t[i] == '0')) digits += t[i];
    ++i, ++seen;
  }
  if (i < t.size() && t[i] == DecimalSeparator) {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      if (!(digits.empty() && t[i] == '0')) digits += t[i];
      --exponent, ++i, ++seen;
    }
  }
  // seen counts the digits on both sides of the separator, so a lone sign or separator is
  // rejected, while "0." and ".5" are accepted.
  if (seen == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    bool expNegative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) expNegative = t[i++] == '-';
    long long e = 0;
    size_t expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      if (e < 100000) e = e * 10 + (t[i] - '0');  // beyond that every amount is 0 or too big
      ++i, ++expDigits;
    }
    if (expDigits == 0) return false;
    exponent += expNegative ? -e : e;
  }
  // Anything left over, inner spaces included, makes the text invalid.
  if (i != t.size()) return false;
  if (digits.empty()) {
    Value = 0;
    return true;
  }
  // The count is digits * 10^(exponent + 4): keep the whole part, round on what is dropped.
  const long long shift = exponent + 4;
  const long long keep = static_cast<long long>(digits.size()) + shift;
  // More than 19 kept digits exceed any 64-bit count.
  if (keep > 19) return false;
  unsigned __int128 count = 0;
  for (long long k = 0; k < keep; ++k)
    count = count * 10 + (k < static_cast<long long>(digits.size()) ? digits[k] - '0' : 0);
  if (shift < 0) {
    // First dropped digit and whether anything non-zero follows it decide the rounding.
    const long long first = keep < 0 ? -1 : keep;
    const int dropped = first >= 0 ? digits[first] - '0' : 0;
    bool rest = false;
    for (long long k = std::max(first + 1, 0LL); k < static_cast<long long>(digits.size()); ++k)
      rest = rest || digits[k] != '0';
    if (first < 0) rest = true;  // every digit lies below the first dropped place
    // Ties go to the even count: "0.00015" keeps 1, drops a 5 with nothing after it, and rounds to
    // 2; "0.00005" keeps 0 and stays 0.
    if (dropped > 5 || (dropped == 5 && (rest || count % 2 == 1))) ++count;
  }
  const unsigned __int128 limit =
      negative ? static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max()) + 1
               : static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
  if (count > limit) return false;
  Value = negative ? static_cast<Currency>(0 - static_cast<uint64_t>(count))
                   : static_cast<Currency>(count);
  return true;
}

}  // namespace translator
