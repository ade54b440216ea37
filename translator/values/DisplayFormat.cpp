/*
 * Formats non-negative decimal magnitudes through a number mask of up to three ";" sections, used
 * for positive, negative and zero values. FormatMask drives the work: SplitSections divides the
 * mask, Analyze counts the chosen section's placeholders, RoundDigits rounds the exact digits of
 * the number to what that section can show, and Apply walks the section text, writing digits,
 * separators, exponent and literals. A number that rounds to zero is shown again through the zero
 * section. The float and currency entry points differ only in how they build the digits: floats
 * through the platform's 18-digit conversion, currency counts exactly from their integer count.
 */
#include "translator/values/DisplayFormat.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/rtl/Locale.h"

namespace translator {

namespace rtl = platform::rtl;

namespace {

// ---- Number mask engine -------------------------------------------------------------------

// A non-negative decimal number 0.Digits * 10^Exponent; no leading zeros, empty for zero.
struct TDecimal {
  std::string Digits;
  int Exponent = 0;
  bool IsZero() const { return Digits.empty(); }
};

// Each leading zero dropped lowers the exponent by one, and trailing zeros change nothing.
// Example: "00120" with exponent 3 (1.2) becomes "12" with exponent 1. An empty result gets
// exponent 0, so zero has a single form.
void Normalize(TDecimal& D) {
  size_t lead = 0;
  while (lead < D.Digits.size() && D.Digits[lead] == '0') ++lead;
  D.Digits.erase(0, lead);
  D.Exponent -= static_cast<int>(lead);
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
  if (D.Digits.empty()) D.Exponent = 0;
}

// The magnitude of X to 18 significant digits, the precision the platform formats from.
TDecimal DecimalOf(long double X) {
  const rtl::TFloatDigits Digits = rtl::FloatToDigits(X, 18);
  TDecimal d;
  d.Digits = Digits.Digits;
  // Empty digits mean zero, which takes exponent 0 to match the form Normalize gives.
  d.Exponent = Digits.Digits.empty() ? 0 : Digits.Exponent;
  return d;
}

TDecimal DecimalOf(Currency C) {
  TDecimal d;
  // Negating in unsigned arithmetic gives the minimum count a magnitude too, which signed negation
  // could not.
  const uint64_t magnitude = C < 0 ? 0 - static_cast<uint64_t>(C) : static_cast<uint64_t>(C);
  d.Digits = std::to_string(magnitude);
  // A count holds four decimal places. Example: 12345 gives digits "12345" with exponent 1, that
  // is 0.12345 * 10 = 1.2345.
  d.Exponent = static_cast<int>(d.Digits.size()) - 4;
  Normalize(d);
  return d;
}

// Keeps Keep leading digits, rounding half away from zero on the decimal digits.
void RoundDigits(TDecimal& D, long Keep) {
  // A Keep that covers every digit needs no rounding.
  if (D.IsZero() || Keep >= static_cast<long>(D.Digits.size())) return;
  // The first kept place lies beyond the first dropped one, and the implied digit there is 0, so
  // the number rounds to zero.
  if (Keep < 0) {
    D = TDecimal();
    return;
  }
  // Only the first dropped digit decides; the digits after it cannot change a half-away result.
  const bool up = D.Digits[static_cast<size_t>(Keep)] >= '5';
  D.Digits.resize(static_cast<size_t>(Keep));
  if (up) {
    // The carry runs left through the nines. If every kept digit was 9 the result is "1" one place
    // higher. Example: "995" with exponent 1 (9.95) and Keep 2 gives "1" with exponent 2, that is
    // 10.
    long i = Keep - 1;
    while (i >= 0 && D.Digits[static_cast<size_t>(i)] == '9')
      D.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++D.Digits[static_cast<size_t>(i)];
    } else {
      D.Digits.insert(0, 1, '1');
      ++D.Exponent;
    }
  }
  Normalize(D);
}

// Digit at place Index (0 = first digit after the "0." of 0.Digits * 10^Exponent).
char DigitAt(const TDecimal& D, long Index) {
  return Index >= 0 && Index < static_cast<long>(D.Digits.size())
             ? D.Digits[static_cast<size_t>(Index)]
             : '0';
}

// One mask section together with the placeholder counts that Analyze finds for it.
struct TSection {
  std::string Text;
  int IntCount = 0;   // digit placeholders before the decimal point
  int MinInt = 0;     // integer digits always shown (from the first "0")
  int FracCount = 0;  // digit placeholders after the decimal point
  int MinFrac = 0;    // fraction digits always shown (up to the last "0")
  bool Thousands = false;
  bool Scientific = false;
};

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Index just after the quoted literal that starts at At.
size_t SkipQuoted(const std::string& S, size_t At) {
  // The closing quote must match the opening one. An unclosed literal runs to the end of the text.
  const size_t close = S.find(S[At], At + 1);
  return close == std::string::npos ? S.size() : close + 1;
}

// An "E" or "e" is an exponent only when a sign follows it; otherwise it is literal text.
bool ExponentAt(const std::string& S, size_t At) {
  return (S[At] == 'E' || S[At] == 'e') && At + 1 < S.size() &&
         (S[At + 1] == '+' || S[At + 1] == '-');
}

std::vector<std::string> SplitSections(const std::string& Mask) {
  // There is always at least one section, possibly empty. A ";" inside quotes does not split, and
  // the quotes stay in the text for Analyze and Apply.
  std::vector<std::string> sections(1);
  for (size_t i = 0; i < Mask.size();) {
    if (IsQuote(Mask[i])) {
      const size_t end = SkipQuoted(Mask, i);
      sections.back() += Mask.substr(i, end - i);
      i = end;
    } else if (Mask[i] == ';') {
      if (sections.size() == 3) break;  // a fourth section is not read
      sections.emplace_back();
      ++i;
    } else {
      sections.back() += Mask[i++];
    }
  }
  return sections;
}

// A "," anywhere sets Thousands. Example: "#,#0.0#" gives IntCount 3, MinInt 1 (the "0" and
// everything after it), FracCount 2 and MinFrac 1.
TSection Analyze(const std::string& Text) {
  TSection s;
  s.Text = Text;
  bool point = false;
  int firstZero = -1, lastFracZero = -1;
  for (size_t i = 0; i < Text.size();) {
    const char c = Text[i];
    if (IsQuote(c)) {
      i = SkipQuoted(Text, i);
      continue;
    }
    if (ExponentAt(Text, i)) {
      s.Scientific = true;
      break;  // what follows the exponent is its digits and literals
    }
    if (c == '0' || c == '#') {
      if (point) {
        if (c == '0') lastFracZero = s.FracCount;
        ++s.FracCount;
      } else {
        if (c == '0' && firstZero < 0) firstZero = s.IntCount;
        ++s.IntCount;
      }
    } else if (c == '.') {
      point = true;
    } else if (c == ',') {
      s.Thousands = true;
    }
    ++i;
  }
  s.MinInt = firstZero < 0 ? 0 : s.IntCount - firstZero;
  s.MinFrac = lastFracZero + 1;
  return s;
}

// Writes the number Num (its magnitude, already rounded for the section) through a section.
std::string Apply(const TSection& S, const TDecimal& Num, char Dec, char Thou) {
  std::string intDigits, fracDigits;
  int exponent = 0;
  if (S.Scientific) {
    // The first IntCount digits form the integer part. Example: 1234.5 through "0.00E+00" is
    // rounded to "123" with exponent 4, giving exponent 3 and the text 1.23E+03. Zero keeps
    // exponent 0.
    if (!Num.IsZero()) exponent = Num.Exponent - S.IntCount;
    for (int k = 0; k < S.IntCount; ++k) intDigits += DigitAt(Num, k);
    for (int k = 0; k < S.FracCount; ++k) fracDigits += DigitAt(Num, S.IntCount + k);
    while (!intDigits.empty() && intDigits[0] == '0' &&
           static_cast<int>(intDigits.size()) > S.MinInt)
      intDigits.erase(0, 1);
  } else {
    // Fixed notation takes as many integer digits as the exponent says, so there are none when
    // Exponent is 0 or below.
    for (long k = 0; k < Num.Exponent; ++k) intDigits += DigitAt(Num, k);
    for (int k = 0; k < S.FracCount; ++k) fracDigits += DigitAt(Num, Num.Exponent + k);
  }
  while (static_cast<int>(fracDigits.size()) > S.MinFrac && fracDigits.back() == '0')
    fracDigits.pop_back();
  if (static_cast<int>(intDigits.size()) < S.MinInt)
    intDigits.insert(0, static_cast<size_t>(S.MinInt) - intDigits.size(), '0');

  std::string out;
  const long length = static_cast<long>(intDigits.size());
  bool intWritten = false, point = false, exponentDone = false;
  int intSeen = 0, fracSeen = 0;
  auto emit = [&](long p) {
    out += intDigits[static_cast<size_t>(p)];
    // A separator follows a digit when a positive multiple of three digits remains to its right.
    // Example: "1234567" gives 1,234,567.
    const long remaining = length - 1 - p;
    if (S.Thousands && !S.Scientific && remaining > 0 && remaining % 3 == 0) out += Thou;
  };
  // Digits beyond the mask's integer placeholders go before the first one.
  auto flushLeading = [&](long upTo) {
    // Runs once, so no digit is written twice.
    if (intWritten) return;
    for (long p = 0; p < upTo; ++p) emit(p);
    intWritten = true;
  };
  const std::string& t = S.Text;
  for (size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (IsQuote(c)) {
      const size_t end = SkipQuoted(t, i);
      // The closing quote is dropped only when it exists; an unclosed literal keeps everything up
      // to the end.
      const size_t stop = t[end - 1] == c && end - 1 > i ? end - 1 : end;
      out += t.substr(i + 1, stop - i - 1);
      i = end;
    } else if (!exponentDone && S.Scientific && ExponentAt(t, i)) {
      flushLeading(length);
      out += c;
      const bool always = t[i + 1] == '+';
      if (exponent < 0)
        out += '-';
      else if (always)
        out += '+';
      i += 2;
      // Up to four "0"s after the sign set the minimum width of the exponent digits. After the
      // exponent, every character, placeholders included, is copied as literal text.
      size_t zeros = 0;
      while (i < t.size() && t[i] == '0' && zeros < 4) ++zeros, ++i;
      std::string digits = std::to_string(std::abs(exponent));
      if (digits.size() < zeros) digits.insert(0, zeros - digits.size(), '0');
      out += digits;
      exponentDone = true;
    } else if ((c == '0' || c == '#') && !exponentDone) {
      if (!point) {
        flushLeading(std::max(0L, length - S.IntCount));
        // The rightmost placeholders take the rightmost digits. Example: "5" through "##0" leaves
        // the first two placeholders empty and writes 5 at the third.
        const long idx = length - S.IntCount + intSeen++;
        if (idx >= 0) emit(idx);
      } else if (fracSeen < static_cast<int>(fracDigits.size())) {
        out += fracDigits[static_cast<size_t>(fracSeen++)];
      } else {
        ++fracSeen;
      }
      ++i;
    } else if (c == '.' && !exponentDone) {
      if (!point) {
        flushLeading(length);
        // The decimal separator is written only when some fraction digit follows it.
        if (!fracDigits.empty()) out += Dec;
        point = true;
      }
      ++i;
    } else if (c == ',' && !exponentDone) {
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// Formats a magnitude Num (Negative telling its sign) with a mask; General is the text when
// the chosen section is empty.
std::string FormatMask(const std::string& Mask, bool Negative, const TDecimal& Num,
                       const std::string& General, char Dec, char Thou) {
  const std::vector<std::string> sections = SplitSections(Mask);
  auto present = [&](size_t i) { return i < sections.size() && !sections[i].empty(); };
  // Zero uses section 2 and negatives use section 1; a missing or empty section falls back to
  // section 0.
  size_t index = Num.IsZero() ? 2 : (Negative ? 1 : 0);
  if (!present(index)) index = 0;
  if (sections[index].empty()) return General;

  auto rounded = [&](const TSection& s) {
    // Fixed masks keep digits through the last fraction place: 2.345 through "0.00" has Keep 1 + 2
    // = 3, giving 2.35.
    TDecimal d = Num;
    RoundDigits(d, s.Scientific ? std::max(1, s.IntCount + s.FracCount)
                                : static_cast<long>(d.Exponent) + s.FracCount);
    return d;
  };
  TSection section = Analyze(sections[index]);
  TDecimal d = rounded(section);
  // A number that the section shows as zero is shown by the zero section, without a sign.
  bool sign = Negative && index == 0;
  // Example: -0.004 through "0.00;(0.00)" rounds to zero. With no third section it uses section 0
  // and gives 0.00, without a sign.
  if (d.IsZero() && index != 2) {
    sign = false;
    index = present(2) ? 2 : 0;
    section = Analyze(sections[index]);
    d = TDecimal();
  }
  std::string text = sign ? "-" : "";
  text += Apply(section, d, Dec, Thou);
  return text;
}

}  // namespace

std::string FormatFloatMask(const std::string& Mask, long double X, char DecimalSeparator,
                            char ThousandSeparator) {
  // Infinities and NaN skip the mask and get the general text.
  if (!std::isfinite(X)) return rtl::FloatToStr(X, DecimalSeparator);
  return FormatMask(Mask, X < 0, DecimalOf(X), rtl::FloatToStr(X, DecimalSeparator),
                    DecimalSeparator, ThousandSeparator);
}

std::string FormatFloatMask(const std::string& Mask, long double X) {
  const rtl::TFormatSettings& fs = rtl::FormatSettings();
  return FormatFloatMask(Mask, X, fs.DecimalSeparator, fs.ThousandSeparator);
}

std::string FormatCurrencyMask(const std::string& Mask, Currency C, char DecimalSeparator,
                               char ThousandSeparator) {
  // Section choice tests the count's sign, so it is exact as well.
  return FormatMask(Mask, C < 0, DecimalOf(C), CurrencyToStr(C, DecimalSeparator), DecimalSeparator,
                    ThousandSeparator);
}

std::string FormatCurrencyMask(const std::string& Mask, Currency C) {
  const rtl::TFormatSettings& fs = rtl::FormatSettings();
  return FormatCurrencyMask(Mask, C, fs.DecimalSeparator, fs.ThousandSeparator);
}

std::string StripMaskThousands(const std::string& Mask) {
  std::string out;
  for (size_t i = 0; i < Mask.size();) {
    // Quoted literals are copied whole, together with any commas inside them.
    if (IsQuote(Mask[i])) {
      const size_t end = SkipQuoted(Mask, i);
      out += Mask.substr(i, end - i);
      i = end;
    } else {
      if (Mask[i] != ',') out += Mask[i];
      ++i;
    }
  }
  return out;
}

}  // namespace translator
