/*
 * Basic run-time helpers: object serials and class names, assertion text, printf-style formatting,
 * integer and float conversion, trimming, ASCII case changes and byte comparison. Integer parsing
 * goes through ParseInteger with the target type's bounds; the Try forms answer false, and the
 * plain forms raise EConvertError. Float text uses the process-wide decimal separator unless one
 * is passed.
 */
#include "platform/rtl/SysUtils.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <typeinfo>

#include "platform/rtl/Locale.h"

namespace platform::rtl {

namespace {
std::atomic<uint64_t> NextSerial{1};
}

TObject::TObject() : FSerial(NextSerial.fetch_add(1, std::memory_order_relaxed)) {}
// A copy takes a fresh serial instead of the source's, so each object keeps its own.
TObject::TObject(const TObject&) : FSerial(NextSerial.fetch_add(1, std::memory_order_relaxed)) {}

std::string DemangledClassName(const std::type_info& Type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(Type.name(), nullptr, nullptr, &status), std::free);
  std::string full = status == 0 && name ? name.get() : Type.name();
  // Drop template arguments' namespaces are not a concern here: strip the qualifiers only.
  const size_t angle = full.find('<');
  // Searches for the last "::" before any '<', so namespaces inside template arguments stay:
  // "platform::rtl::TList<platform::rtl::TObject>" gives "TList<platform::rtl::TObject>".
  const size_t colon = full.rfind("::", angle == std::string::npos ? std::string::npos : angle);
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

std::string TObject::ClassName() const { return DemangledClassName(typeid(*this)); }

const TClassInfo& TObject::StaticClassInfo() {
  static const TClassInfo info{"TObject", nullptr, "System"};
  return info;
}

bool TObject::InheritsFrom(const TClassInfo& Info) const { return ClassInfo().InheritsFrom(Info); }

std::string AssertionMessage(std::string_view Text, std::string_view File, int Line) {
  // %.*s takes each view's length, since a string_view need not end in a NUL.
  return Format("%.*s (%.*s, line %d)", static_cast<int>(Text.size()), Text.data(),
                static_cast<int>(File.size()), File.data(), Line);
}

void AssertFailed(std::string_view Text, std::string_view File, int Line) {
  throw EAssertionFailed(AssertionMessage(Text, File, Line));
}

std::string Format(const char* Fmt, ...) {
  va_list args;
  va_start(args, Fmt);
  va_list copy;
  va_copy(copy, args);
  // A first pass on a copy of the arguments measures the text; the copy is needed because a
  // va_list cannot be reused once vsnprintf has read it.
  const int size = std::vsnprintf(nullptr, 0, Fmt, copy);
  va_end(copy);
  std::string result;
  // A size of zero or below (empty output, or an encoding error) gives an empty string.
  if (size > 0) {
    result.resize(static_cast<size_t>(size));
    std::vsnprintf(result.data(), result.size() + 1, Fmt, args);
  }
  va_end(args);
  return result;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

// Accepted syntax: leading bytes at or below the blank, an optional sign, then either
// decimal digits or a hexadecimal number introduced by "$" or "0x"/"0X"; nothing after it.
// A value outside the target range is no integer.
namespace {
bool ParseInteger(std::string_view Text, int64_t Min, int64_t Max, int64_t& Out) {
  size_t i = 0;
  while (i < Text.size() && static_cast<unsigned char>(Text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < Text.size() && (Text[i] == '+' || Text[i] == '-')) negative = Text[i++] == '-';
  unsigned base = 10;
  if (i < Text.size() && Text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < Text.size() && Text[i] == '0' && (Text[i + 1] == 'x' || Text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Empty text, or a sign or prefix with no digits after it, is no integer.
  if (i == Text.size()) return false;
  // Magnitude limit: |Min| for negatives, Max otherwise.
  const uint64_t limit =
      negative ? static_cast<uint64_t>(-(Min + 1)) + 1 : static_cast<uint64_t>(Max);
  uint64_t value = 0;
  for (; i < Text.size(); ++i) {
    const char c = Text[i];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    // Rejects the digit before multiplying when value*base+digit would pass limit: for int32,
    // "2147483648" fails and "-2147483648" passes.
    if (value > (limit - digit) / base) return false;
    value = value * base + digit;
  }
  Out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
  return true;
}

[[noreturn]] void RaiseInvalidInteger(std::string_view Text) {
  throw EConvertError(Format(SInvalidInteger, std::string(Text).c_str()));
}
}  // namespace

bool TryStrToInt(std::string_view Text, int32_t& Value) {
  int64_t v;
  if (!ParseInteger(Text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                    v))
    return false;
  Value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(std::string_view Text) {
  int32_t v;
  if (!TryStrToInt(Text, v)) RaiseInvalidInteger(Text);
  return v;
}

bool TryStrToInt64(std::string_view Text, int64_t& Value) {
  return ParseInteger(Text, std::numeric_limits<int64_t>::min(),
                      std::numeric_limits<int64_t>::max(), Value);
}

int64_t StrToInt64(std::string_view Text) {
  int64_t v;
  if (!TryStrToInt64(Text, v)) RaiseInvalidInteger(Text);
  return v;
}

namespace {
// Every byte at or below the space counts as blank, so tabs, newlines and other control bytes are
// trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

std::string TrimLeft(std::string_view S) {
  size_t b = 0;
  while (b < S.size() && IsBlank(S[b])) ++b;
  return std::string(S.substr(b));
}

std::string TrimRight(std::string_view S) {
  size_t e = S.size();
  while (e > 0 && IsBlank(S[e - 1])) --e;
  return std::string(S.substr(0, e));
}

std::string Trim(std::string_view S) { return TrimLeft(TrimRight(S)); }

size_t Pos(std::string_view Sub, std::string_view S, size_t Offset) {
  // Offset is 1-based like the result: Pos("b", "abcb", 3) searches from index 2 and answers 4. A
  // miss, an empty Sub or an Offset outside 1..size answers 0.
  if (Sub.empty() || Offset < 1 || Offset > S.size()) return 0;
  const size_t found = S.find(Sub, Offset - 1);
  return found == std::string_view::npos ? 0 : found + 1;
}

std::string UpperCase(std::string_view S) {
  std::string r(S);
  // Only ASCII letters change; bytes above 127 are never in a-z, so UTF-8 sequences stay as they
  // are.
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string LowerCase(std::string_view S) {
  std::string r(S);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

namespace {
// The offset of the first differing byte of two eight-byte words loaded from memory, given
// their bitwise difference (not zero).
size_t FirstDifferentByte(uint64_t Difference) {
  // On little-endian the first byte in memory is the lowest, so the trailing zero bits count the
  // equal bytes before it: 0x0000000000FF0000 gives 16 / 8 = byte 2.
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<size_t>(std::countr_zero(Difference)) / 8;
  else
    return static_cast<size_t>(std::countl_zero(Difference)) / 8;
}
}  // namespace

// Answers the difference of the first differing bytes, taken as unsigned and after UpCase when
// FoldCase is set. When one text is a prefix of the other, it answers the difference in length,
// clamped into int.
int CompareBytes(std::string_view A, std::string_view B, bool FoldCase) {
  const size_t Common = std::min(A.size(), B.size());
  const auto byteAt = [FoldCase](std::string_view S, size_t At) {
    return static_cast<int>(static_cast<unsigned char>(FoldCase ? UpCase(S[At]) : S[At]));
  };
  // The difference of the first differing bytes from From up to To, or 0.
  const auto firstDifference = [&](size_t From, size_t To) {
    for (size_t k = From; k < To; ++k)
      if (const int d = byteAt(A, k) - byteAt(B, k)) return d;
    return 0;
  };
  const auto wordAt = [](std::string_view S, size_t At) {
    uint64_t Word;
    std::memcpy(&Word, S.data() + At, 8);
    return Word;
  };
  size_t i = 0;
  for (; i + 8 <= Common; i += 8) {
    const uint64_t Difference = wordAt(A, i) ^ wordAt(B, i);
    if (Difference == 0) continue;
    if (!FoldCase) {
      // The first differing byte is found in the word itself, without a byte loop.
      const size_t At = i + FirstDifferentByte(Difference);
      return byteAt(A, At) - byteAt(B, At);
    }
    // With folding, bytes that differ as they stand may be equal after UpCase, so this word is
    // compared byte by byte, and the loop goes on when all eight match.
    if (const int d = firstDifference(i, i + 8)) return d;
  }
  // Example: with Common 13, bytes 0-7 were checked and bytes 5-12 are read as one word; bytes 5-7
  // already matched, so any difference lies in 8-12.
  if (!FoldCase && i < Common && Common >= 8) {
    // The last bytes as one word that overlaps the ones already passed, which are equal.
    const uint64_t Difference = wordAt(A, Common - 8) ^ wordAt(B, Common - 8);
    if (Difference != 0) {
      const size_t At = Common - 8 + FirstDifferentByte(Difference);
      return byteAt(A, At) - byteAt(B, At);
    }
    i = Common;
  }
  if (const int d = firstDifference(i, Common)) return d;
  const int64_t Difference = static_cast<int64_t>(A.size()) - static_cast<int64_t>(B.size());
  return static_cast<int>(std::clamp<int64_t>(Difference, INT32_MIN + 1, INT32_MAX));
}

TFloatDigits FloatToDigits(long double Value, int Precision) {
  TFloatDigits Result;
  // Taken from the sign bit, so -0.0 reports Negative as well.
  Result.Negative = std::signbit(Value);
  if (Value == 0) return Result;
  // d.ddde[+-]x; to_chars ignores the C locale, which a GUI toolkit may have set.
  char Buffer[96];
  // Precision - 1 fractional digits in scientific form give Precision significant digits: 123.45
  // with 15 gives "1.23450000000000e+02".
  char* End = std::to_chars(Buffer, Buffer + sizeof Buffer - 1, std::fabs(Value),
                            std::chars_format::scientific, Precision - 1)
                  .ptr;
  // The digits are the first character and those between the point and the "e".
  *End = '\0';  // for atoi below; the buffer keeps room for it
  const char* E = std::find(Buffer + 0, End, 'e');
  for (const char* P = Buffer; P < E; ++P)
    if (*P != '.') Result.Digits.push_back(*P);
  // The exponent plus one is where the decimal point falls: e+02 gives 3, and stripping the
  // trailing zeros then leaves the digits "12345".
  Result.Exponent = std::atoi(E + 1) + 1;
  while (!Result.Digits.empty() && Result.Digits.back() == '0') Result.Digits.pop_back();
  return Result;
}

std::string FloatToStr(long double Value) {
  return FloatToStr(Value, FormatSettings().DecimalSeparator);
}

std::string FloatToStr(long double Value, char DecimalSeparator) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0) return "0";
  const TFloatDigits decimal = FloatToDigits(Value, 15);
  const bool negative = decimal.Negative;
  const std::string& digits = decimal.Digits;
  const int exponent = decimal.Exponent;  // decimal point position

  std::string result = negative ? "-" : "";
  // Beyond 15 integer places, or below 0.001, the number is written in exponent form: 1e20 gives
  // "1E20", and 1.5e-5 gives "1.5E-5".
  if (exponent > 15 || exponent < -3) {
    result += digits[0];
    if (digits.size() > 1) {
      result += DecimalSeparator;
      result += digits.substr(1);
    }
    result += 'E';
    result += std::to_string(exponent - 1);
  } else if (exponent <= 0) {
    result += '0';
    result += DecimalSeparator;
    result.append(static_cast<size_t>(-exponent), '0');
    result += digits;
  } else if (static_cast<size_t>(exponent) >= digits.size()) {
    result += digits;
    result.append(static_cast<size_t>(exponent) - digits.size(), '0');
  } else {
    result += digits.substr(0, static_cast<size_t>(exponent));
    result += DecimalSeparator;
    result += digits.substr(static_cast<size_t>(exponent));
  }
  return result;
}

}  // namespace platform::rtl

namespace platform::rtl {

bool TryStrToFloat(std::string_view Text, long double& Value, char DecimalSeparator) {
  const std::string t = Trim(Text);
  std::string plain;  // the number with "." as decimal point, for from_chars
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    // A '+' is dropped because from_chars accepts no leading plus.
    if (t[i] == '-') plain += '-';
    ++i;
  }
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') plain += t[i++], ++digits;
  // Only the given separator counts as a decimal point: with ',' the text "1.5" fails at the '.'.
  if (i < t.size() && t[i] == DecimalSeparator) {
    plain += '.';
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') plain += t[i++], ++digits;
  }
  // At least one digit must stand before or after the separator: ".5" and "5." pass, while "." and
  // "e5" fail.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) plain += t[i++];
    size_t expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') plain += t[i++], ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  long double v = 0;
  const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  // A magnitude out of range makes from_chars report an error, so it fails too; Value is left
  // unchanged on any failure.
  if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) return false;
  Value = v;
  return true;
}

bool TryStrToFloat(std::string_view Text, long double& Value) {
  return TryStrToFloat(Text, Value, FormatSettings().DecimalSeparator);
}

long double StrToFloat(std::string_view Text) {
  long double v;
  if (!TryStrToFloat(Text, v))
    throw EConvertError(Format(SInvalidFloat, std::string(Text).c_str()));
  return v;
}

}  // namespace platform::rtl
