#include "translator/values/NumericType.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/Locale.h"
#include "translator/core/TranslatorInterfaces.h"

namespace translator {

using platform::rtl::EConvertError;
using platform::rtl::EDivByZero;
using platform::rtl::EIntOverflow;
using platform::rtl::EInvalidOp;
using platform::rtl::EOverflow;
using platform::rtl::EZeroDivide;
using platform::rtl::FormatSettings;

namespace {

// Integer results wrap modulo 2^32 as the original's did; unsigned arithmetic keeps that
// defined in C++.
int32_t Wrap(uint32_t X) { return static_cast<int32_t>(X); }
uint32_t Bits(int32_t X) { return static_cast<uint32_t>(X); }

[[noreturn]] void RaiseCurrencyOverflow() { throw EIntOverflow(platform::rtl::SIntOverflow); }

Currency CheckedCount(__int128 X) {
  if (X < std::numeric_limits<int64_t>::min() || X > std::numeric_limits<int64_t>::max())
    RaiseCurrencyOverflow();
  return static_cast<Currency>(X);
}

// The original computed doubles on a processor that raised on overflow and invalid
// operations; an infinite or undefined result of finite operands raises the same way.
double CheckedFloat(double Result, double A, double B) {
  if (std::isnan(Result) && !std::isnan(A) && !std::isnan(B))
    throw EInvalidOp(platform::rtl::SInvalidOp);
  if (std::isinf(Result) && std::isfinite(A) && std::isfinite(B))
    throw EOverflow(platform::rtl::SOverflow);
  return Result;
}

int Sign(long double A, long double B) { return A < B ? -1 : (A > B ? 1 : 0); }

template <class T>
TValue Made(const TDataType* Type, T X) {
  TValue v;
  v.DataType = Type;
  WriteData(v, X);
  return v;
}

template <class T>
void CopyToBuffer(void* Buffer, T X) {
  std::memcpy(Buffer, &X, sizeof X);
}

}  // namespace

// ---- Currency helpers ---------------------------------------------------------------------

__int128 DivideTiesToEven(__int128 N, __int128 D) {
  __int128 q = N / D;
  __int128 r = N % D;
  if (r < 0) r = -r;
  const __int128 twice = 2 * r;
  if (twice > D || (twice == D && (q % 2) != 0)) q += N < 0 ? -1 : 1;
  return q;
}

long double DoubleText(const std::string& S) {
  long double v;
  if (!platform::rtl::TryStrToFloat(S, v) ||
      std::fabs(v) > static_cast<long double>(std::numeric_limits<double>::max()))
    throw EConvertError(platform::rtl::Format(platform::rtl::SInvalidFloat, S.c_str()));
  return v;
}

Currency RoundToCount(long double Count) {
  if (!std::isfinite(Count)) throw EInvalidOp(platform::rtl::SInvalidOp);
  const long double count = std::nearbyintl(Count);
  // 2^63 is exact in long double; counts must lie below it and at or above its negative.
  constexpr long double kLimit = 9223372036854775808.0L;
  if (count >= kLimit || count < -kLimit) throw EInvalidOp(platform::rtl::SInvalidOp);
  return static_cast<Currency>(count);
}

Currency FloatToCurrency(long double X) { return RoundToCount(X * 10000.0L); }

std::string CurrencyToStr(Currency C, char DecimalSeparator) {
  const uint64_t magnitude = C < 0 ? 0 - static_cast<uint64_t>(C) : static_cast<uint64_t>(C);
  std::string text = C < 0 ? "-" : "";
  text += std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += DecimalSeparator;
    text += digits;
  }
  return text;
}

std::string CurrencyToStr(Currency C) {
  return CurrencyToStr(C, FormatSettings().DecimalSeparator);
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
  if (i != t.size()) return false;
  if (digits.empty()) {
    Value = 0;
    return true;
  }
  // The count is digits * 10^(exponent + 4): keep the whole part, round on what is dropped.
  const long long shift = exponent + 4;
  const long long keep = static_cast<long long>(digits.size()) + shift;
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

// ---- TNumericType -------------------------------------------------------------------------

TNumericType::TNumericType(bool AComplex) : TDataType(AComplex) {}

bool TNumericType::GetAsBoolean(const TValue& Value) const {
  if (!IsOwn(Value)) return TypeOf(Value).GetAsBoolean(Value);
  return GetAsDouble(Value) != 0.0;
}

bool TNumericType::IsNegative(const TValue& Value) const {
  try {
    return Compare(Value, GetDefaultValue()) < 0;
  } catch (...) {
    return false;
  }
}

std::string TNumericType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidNumber", {Text});
}

// ---- TIntegerType -------------------------------------------------------------------------

TIntegerType::TIntegerType() : TNumericType(false) {
  RegisterClass("TIntegerType", &TIntegerType::FromParams);
}

std::string TIntegerType::GetAsString(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsString(Value);
  return std::to_string(ReadData<int32_t>(Value));
}

bool TIntegerType::GetAsBoolean(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsBoolean(Value);
  return ReadData<int32_t>(Value) != 0;
}

TDateTime TIntegerType::GetAsDateTime(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsDateTime(Value);
  return ReadData<int32_t>(Value);
}

void* TIntegerType::GetAsPointer(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsPointer(Value);
  // Addresses are unsigned: the 32 bits are zero-extended.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(Bits(ReadData<int32_t>(Value))));
}

double TIntegerType::GetAsDouble(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsDouble(Value);
  return ReadData<int32_t>(Value);
}

int32_t TIntegerType::GetAsInteger(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsInteger(Value);
  return ReadData<int32_t>(Value);
}

Currency TIntegerType::GetAsCurrency(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsCurrency(Value);
  return static_cast<Currency>(ReadData<int32_t>(Value)) * 10000;
}

double TIntegerType::GetAsPercent(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsPercent(Value);
  return ReadData<int32_t>(Value);
}

TValue TIntegerType::Convert(const TValue& Value) const {
  if (IsOwn(Value)) return Value;
  return MakeValue(ValueAsInteger(Value));
}

TDataType* TIntegerType::FromParams(const platform::rtl::TStrings&) { return IntegerType; }

int TIntegerType::Compare(const TValue& A, const TValue& B) const {
  const int32_t a = ValueAsInteger(A), b = ValueAsInteger(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}

TValue TIntegerType::Sum(const TValue& A, const TValue& B) const {
  return IntegerValue(Wrap(Bits(ValueAsInteger(A)) + Bits(ValueAsInteger(B))));
}

TValue TIntegerType::Difference(const TValue& A, const TValue& B) const {
  return IntegerValue(Wrap(Bits(ValueAsInteger(A)) - Bits(ValueAsInteger(B))));
}

TValue TIntegerType::Product(const TValue& A, const TValue& B) const {
  return IntegerValue(Wrap(Bits(ValueAsInteger(A)) * Bits(ValueAsInteger(B))));
}

TValue TIntegerType::Quota(const TValue& A, const TValue& B) const {
  const int32_t a = ValueAsInteger(A), b = ValueAsInteger(B);
  if (b == 0) throw EDivByZero(platform::rtl::SDivByZero);
  // The one quotient outside the range wraps back to the minimum, like every other result.
  if (b == -1) return IntegerValue(Wrap(0u - Bits(a)));
  return IntegerValue(a / b);
}

TValue TIntegerType::Negation(const TValue& A) const {
  return IntegerValue(Wrap(0u - Bits(ValueAsInteger(A))));
}

TValue TIntegerType::GetDefaultValue() const { return MakeValue(0); }

std::string TIntegerType::GetSQLValue(const TValue& Value) const {
  return std::to_string(ValueAsInteger(Value));
}

void TIntegerType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                 const TWriteLongTextEvent&) const {
  CopyToBuffer(Buffer, IsOwn(Value) ? ReadData<int32_t>(Value) : ValueAsInteger(Value));
}

std::string TIntegerType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidInteger", {Text});
}

int32_t TIntegerType::TextToInteger(const std::string& S) const {
  const std::string t = platform::rtl::Trim(S);
  if (t.empty()) return 0;
  return platform::rtl::StrToInt(t);
}

TValue TIntegerType::MakeValue(int32_t X) const { return Made(this, X); }

// ---- TDoubleType --------------------------------------------------------------------------

TDoubleType::TDoubleType() : TNumericType(true) {
  RegisterClass("TDoubleType", &TDoubleType::FromParams);
}

std::string TDoubleType::GetAsString(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsString(Value);
  return platform::rtl::FloatToStr(ReadData<double>(Value));
}

TDateTime TDoubleType::GetAsDateTime(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsDateTime(Value);
  return ReadData<double>(Value);
}

void* TDoubleType::GetAsPointer(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsPointer(Value);
  CannotConvert("Double", "Pointer");
}

double TDoubleType::GetAsDouble(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsDouble(Value);
  return ReadData<double>(Value);
}

TValue TDoubleType::Convert(const TValue& Value) const {
  if (IsOwn(Value)) return Value;
  return MakeValue(ValueAsDouble(Value));
}

TDataType* TDoubleType::FromParams(const platform::rtl::TStrings&) { return DoubleType; }

int TDoubleType::Compare(const TValue& A, const TValue& B) const {
  return Sign(ValueAsDouble(A), ValueAsDouble(B));
}

TValue TDoubleType::Sum(const TValue& A, const TValue& B) const {
  const double a = ValueAsDouble(A), b = ValueAsDouble(B);
  return DoubleValue(CheckedFloat(a + b, a, b));
}

TValue TDoubleType::Difference(const TValue& A, const TValue& B) const {
  const double a = ValueAsDouble(A), b = ValueAsDouble(B);
  return DoubleValue(CheckedFloat(a - b, a, b));
}

TValue TDoubleType::Product(const TValue& A, const TValue& B) const {
  const double a = ValueAsDouble(A), b = ValueAsDouble(B);
  return DoubleValue(CheckedFloat(a * b, a, b));
}

TValue TDoubleType::Quota(const TValue& A, const TValue& B) const {
  try {
    const double b = ValueAsDouble(B);
    if (b == 0.0) return GetDefaultValue();
    const double a = ValueAsDouble(A);
    return DoubleValue(CheckedFloat(a / b, a, b));
  } catch (...) {
    return GetDefaultValue();
  }
}

TValue TDoubleType::Negation(const TValue& A) const { return DoubleValue(-ValueAsDouble(A)); }

TValue TDoubleType::GetDefaultValue() const { return MakeValue(0.0); }

std::string TDoubleType::GetSQLValue(const TValue& Value) const {
  // SQL reads "." whatever the locale; a "," would split the literal in two.
  return platform::rtl::FloatToStr(ValueAsDouble(Value), '.');
}

void TDoubleType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                const TWriteLongTextEvent&) const {
  CopyToBuffer(Buffer, IsOwn(Value) ? ReadData<double>(Value) : ValueAsDouble(Value));
}

double TDoubleType::TextToDouble(const std::string& S) const {
  const std::string t = platform::rtl::Trim(S);
  if (t.empty()) return 0;
  return static_cast<double>(DoubleText(t));
}

TValue TDoubleType::MakeValue(double X) const { return Made(this, X); }

// ---- TCurrencyType ------------------------------------------------------------------------

TCurrencyType::TCurrencyType() : TNumericType(true) {
  RegisterClass("TCurrencyType", &TCurrencyType::FromParams);
}

std::string TCurrencyType::GetAsString(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsString(Value);
  return CurrencyToStr(ReadData<Currency>(Value));
}

TDateTime TCurrencyType::GetAsDateTime(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsDateTime(Value);
  CannotConvert("Currency", "DateTime");
}

void* TCurrencyType::GetAsPointer(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsPointer(Value);
  CannotConvert("Currency", "Pointer");
}

double TCurrencyType::GetAsDouble(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsDouble(Value);
  return static_cast<double>(CurrencyToFloat(ReadData<Currency>(Value)));
}

Currency TCurrencyType::GetAsCurrency(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsCurrency(Value);
  return ReadData<Currency>(Value);
}

double TCurrencyType::GetAsPercent(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsPercent(Value);
  return static_cast<double>(CurrencyToFloat(ReadData<Currency>(Value)));
}

TValue TCurrencyType::Convert(const TValue& Value) const {
  if (IsOwn(Value)) return Value;
  return MakeValue(ValueAsCurrency(Value));
}

TDataType* TCurrencyType::FromParams(const platform::rtl::TStrings&) { return CurrencyType; }

int TCurrencyType::Compare(const TValue& A, const TValue& B) const {
  const Currency a = ValueAsCurrency(A), b = ValueAsCurrency(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}

TValue TCurrencyType::Sum(const TValue& A, const TValue& B) const {
  return CurrencyValue(
      CheckedCount(static_cast<__int128>(ValueAsCurrency(A)) + ValueAsCurrency(B)));
}

TValue TCurrencyType::Difference(const TValue& A, const TValue& B) const {
  return CurrencyValue(
      CheckedCount(static_cast<__int128>(ValueAsCurrency(A)) - ValueAsCurrency(B)));
}

TValue TCurrencyType::Product(const TValue& A, const TValue& B) const {
  const __int128 product = static_cast<__int128>(ValueAsCurrency(A)) * ValueAsCurrency(B);
  return CurrencyValue(CheckedCount(DivideTiesToEven(product, 10000)));
}

TValue TCurrencyType::Quota(const TValue& A, const TValue& B) const {
  try {
    const Currency b = ValueAsCurrency(B);
    if (b == 0) return GetDefaultValue();
    __int128 n = static_cast<__int128>(ValueAsCurrency(A)) * 10000;
    __int128 d = b;
    if (d < 0) n = -n, d = -d;
    return CurrencyValue(CheckedCount(DivideTiesToEven(n, d)));
  } catch (...) {
    return GetDefaultValue();
  }
}

TValue TCurrencyType::Negation(const TValue& A) const {
  return CurrencyValue(CheckedCount(-static_cast<__int128>(ValueAsCurrency(A))));
}

TValue TCurrencyType::GetDefaultValue() const { return MakeValue(Currency{0}); }

std::string TCurrencyType::GetSQLValue(const TValue& Value) const {
  return CurrencyToStr(ValueAsCurrency(Value), '.');
}

void TCurrencyType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                  const TWriteLongTextEvent&) const {
  CopyToBuffer(Buffer, IsOwn(Value) ? ReadData<Currency>(Value) : ValueAsCurrency(Value));
}

std::string TCurrencyType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidCurrency", {Text});
}

Currency TCurrencyType::TextToCurrency(const std::string& S) const {
  const std::string t = platform::rtl::Trim(S);
  if (t.empty()) return 0;
  Currency c;
  if (!TryStrToCurrency(t, c, FormatSettings().DecimalSeparator))
    throw EConvertError(platform::rtl::Format(platform::rtl::SInvalidFloat, t.c_str()));
  return c;
}

TValue TCurrencyType::MakeValue(Currency X) const { return Made(this, X); }

// ---- TPercentType -------------------------------------------------------------------------

TPercentType::TPercentType() : TNumericType(true) {
  RegisterClass("TPercentType", &TPercentType::FromParams);
}

std::string TPercentType::GetAsString(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsString(Value);
  return platform::rtl::FloatToStr(ReadData<double>(Value));
}

bool TPercentType::GetAsBoolean(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsBoolean(Value);
  CannotConvert("Percent", "Boolean");
}

TDateTime TPercentType::GetAsDateTime(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsDateTime(Value);
  CannotConvert("Percent", "DateTime");
}

void* TPercentType::GetAsPointer(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsPointer(Value);
  CannotConvert("Percent", "Pointer");
}

double TPercentType::GetAsDouble(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsDouble(Value);
  return ReadData<double>(Value);
}

int32_t TPercentType::GetAsInteger(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsInteger(Value);
  CannotConvert("Percent", "Integer");
}

Currency TPercentType::GetAsCurrency(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsCurrency(Value);
  return FloatToCount(ReadData<double>(Value), Value);
}

double TPercentType::GetAsPercent(const TValue& Value) const {
  if (!IsOwn(Value)) return ValueAsPercent(Value);
  return ReadData<double>(Value);
}

TValue TPercentType::Convert(const TValue& Value) const {
  if (IsOwn(Value)) return Value;
  return MakeValue(ValueAsPercent(Value));
}

TDataType* TPercentType::FromParams(const platform::rtl::TStrings&) { return PercentType; }

int TPercentType::Compare(const TValue& A, const TValue& B) const {
  return Sign(ValueAsPercent(A), ValueAsPercent(B));
}

TValue TPercentType::Sum(const TValue& A, const TValue& B) const {
  const double a = ValueAsPercent(A), b = ValueAsPercent(B);
  return PercentValue(CheckedFloat(a + b, a, b));
}

TValue TPercentType::Difference(const TValue& A, const TValue& B) const {
  const double a = ValueAsPercent(A), b = ValueAsPercent(B);
  return PercentValue(CheckedFloat(a - b, a, b));
}

TValue TPercentType::Product(const TValue& A, const TValue& B) const {
  const double a = ValueAsPercent(A), b = ValueAsPercent(B);
  return PercentValue(CheckedFloat(a * b, a, b));
}

TValue TPercentType::Quota(const TValue& A, const TValue& B) const {
  const double a = ValueAsDouble(A), b = ValueAsDouble(B);
  if (b == 0.0) {
    if (a == 0.0 || std::isnan(a)) throw EInvalidOp(platform::rtl::SInvalidOp);
    throw EZeroDivide(platform::rtl::SZeroDivide);
  }
  return PercentValue(CheckedFloat(a / b, a, b));
}

TValue TPercentType::Negation(const TValue& A) const { return PercentValue(-ValueAsPercent(A)); }

TValue TPercentType::GetDefaultValue() const { return MakeValue(0.0); }

std::string TPercentType::GetSQLValue(const TValue& Value) const {
  return platform::rtl::FloatToStr(ValueAsPercent(Value), '.');
}

void TPercentType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                 const TWriteLongTextEvent&) const {
  CopyToBuffer(Buffer, IsOwn(Value) ? ReadData<double>(Value) : ValueAsPercent(Value));
}

std::string TPercentType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidPercent", {Text});
}

double TPercentType::TextToPercent(const std::string& S) const {
  std::string t = S;
  if (!t.empty() && t.back() == '%') t.pop_back();
  t = platform::rtl::Trim(t);
  if (t.empty()) return 0;
  return static_cast<double>(DoubleText(t));
}

TValue TPercentType::MakeValue(double X) const { return Made(this, X); }

}  // namespace translator
