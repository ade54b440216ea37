/*
 * Defines the integer, double, currency and percent data types on a common numeric base. Each type
 * reads its own stored data (an int32, a double, a currency count, or a double fraction) and
 * provides readings, comparison, arithmetic, SQL literals, buffer writes, display texts and
 * parsing. Integer arithmetic wraps modulo 2^32. Currency works in 128 bits and raises when a
 * result leaves int64. Double and percent raise when finite operands give an infinite or NaN
 * result. FormatValue divides by the format's Scale and rounds with RoundFactor before the mask,
 * and ParseText reverses this; edit mode skips the scaling in both directions. A failed parse
 * stores the typed text as a string value and returns false.
 */
#include "translator/values/NumericType.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/rtl/Locale.h"
#include "translator/core/TranslatorInterfaces.h"
#include "translator/values/DisplayFormat.h"
#include "translator/values/StringType.h"

namespace translator {

namespace rtl = platform::rtl;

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
// Arithmetic is done on these unsigned bits so that overflow wraps instead of being undefined.
uint32_t Bits(int32_t X) { return static_cast<uint32_t>(X); }

[[noreturn]] void RaiseCurrencyOverflow() { throw EIntOverflow(platform::rtl::SIntOverflow); }

// Callers compute in 128 bits, so this check sees the true result before it is narrowed.
Currency CheckedCount(__int128 X) {
  if (X < std::numeric_limits<int64_t>::min() || X > std::numeric_limits<int64_t>::max())
    RaiseCurrencyOverflow();
  return static_cast<Currency>(X);
}

// The original computed doubles on a processor that raised on overflow and invalid
// operations; an infinite or undefined result of finite operands raises the same way.
double CheckedFloat(double Result, double A, double B) {
  // NaN operands pass through unchanged; only a NaN made from non-NaN operands, such as inf - inf,
  // raises.
  if (std::isnan(Result) && !std::isnan(A) && !std::isnan(B))
    throw EInvalidOp(platform::rtl::SInvalidOp);
  // Example: 1e308 * 10 raises EOverflow, while inf + 1 stays infinite.
  if (std::isinf(Result) && std::isfinite(A) && std::isfinite(B))
    throw EOverflow(platform::rtl::SOverflow);
  return Result;
}

// NaN compares as equal to any value, because both tests are false.
int Sign(long double A, long double B) { return A < B ? -1 : (A > B ? 1 : 0); }

template <class T>
void CopyToBuffer(void* Buffer, T X) {
  // The buffer must hold sizeof(T) bytes; the value's bytes are copied as they are in memory.
  std::memcpy(Buffer, &X, sizeof X);
}

// Display texts and typed input.

TValue AnyText(const std::string& S) { return AnyStringType->MakeValue(S); }
TValue AnyTextOf(const TValue& Value) { return AnyStringType->Convert(Value); }

// A zero Scale raises instead of giving an infinite quotient.
long double Divided(long double X, long double Scale) {
  if (Scale == 0) throw rtl::EZeroDivide(rtl::SZeroDivide);
  return X / Scale;
}

// A parsed number times the scale; a result no double can hold raises.
double Scaled(long double X, long double Scale) {
  // The product is formed in long double and checked against the double range, because the parsed
  // value is stored as a double.
  const long double r = X * Scale;
  if (std::isnan(r)) throw rtl::EInvalidOp(rtl::SInvalidOp);
  if (std::fabs(r) > static_cast<long double>(std::numeric_limits<double>::max()))
    throw rtl::EOverflow(rtl::SOverflow);
  return static_cast<double>(r);
}

// The whole part kept and the fraction rounded to the factor.
long double RoundFraction(long double X, int Factor) {
  // Example: 2.3456 with factor 100 keeps 2 and rounds 0.3456 to 0.35, giving 2.35.
  const long double whole = std::truncl(X);
  return whole + RoundToFactor(Factor, X - whole);
}

// A typed float as the number it stands for: scaled unless it is an edit text (edit texts are
// written unscaled, so they are read back unscaled), then its fraction rounded when the
// format asks for it.
long double TypedAmount(long double Typed, const TDisplayFormat& Format) {
  if (!Format.EditMode) Typed = Scaled(Typed, Format.Scale);
  // ParseRounding only switches the rounding on; RoundFactor sets its step.
  if (Format.ParseRounding >= 0) Typed = RoundFraction(Typed, Format.RoundFactor);
  return Typed;
}

// Unlike DoubleText, this accepts magnitudes beyond the double range; the integer parser checks
// its own range.
long double StrictFloat(const std::string& S) {
  long double v;
  if (!rtl::TryStrToFloat(S, v))
    throw rtl::EConvertError(rtl::Format(rtl::SInvalidFloat, S.c_str()));
  return v;
}

// RoundToFactor on the exact amount of a count: half away from zero to a multiple of
// 1 / Factor, then back to the nearest count (ties to even). Counts are exact decimals, so
// an amount such as 1.005 rounds as written rather than as its nearest binary number.
Currency RoundCountToFactor(Currency C, int Factor) {
  // Example: 1.005 (count 10050) with factor 100 gives 1005000, which is 100 units with a rest of
  // 5000. That rounds up to 101 units, and 1010000 / 100 is count 10100, or 1.01. With factor 3,
  // the count 5000 gives units 2 and then 20000 / 3, which rounds to 6667.
  if (Factor < 1) return C;
  const __int128 scaled = static_cast<__int128>(C) * Factor;
  __int128 units = scaled / 10000;
  const __int128 rest = scaled % 10000;
  // C++ division truncates toward zero, so a negative rest carries the sign. Each direction is
  // checked separately to round half away from zero.
  if (rest >= 5000) ++units;
  if (rest <= -5000) --units;
  const __int128 q = DivideTiesToEven(units * 10000, Factor);
  if (q < std::numeric_limits<Currency>::min() || q > std::numeric_limits<Currency>::max())
    throw rtl::EIntOverflow(rtl::SIntOverflow);
  return static_cast<Currency>(q);
}

}  // namespace

// ---- Number texts ---------------------------------------------------------------------

long double DoubleText(const std::string& S) {
  // A magnitude beyond the double range raises the same conversion error as unreadable text, so
  // callers that catch EConvertError treat it as invalid input.
  long double v;
  if (!platform::rtl::TryStrToFloat(S, v) ||
      std::fabs(v) > static_cast<long double>(std::numeric_limits<double>::max()))
    throw EConvertError(platform::rtl::Format(platform::rtl::SInvalidFloat, S.c_str()));
  return v;
}

// ---- TNumericType -------------------------------------------------------------------------

TNumericType::TNumericType(bool AComplex) : TDataType(AComplex) { DefineReadings(rdBoolean); }

// The value is read through the double reading; NaN counts as true.
bool TNumericType::ReadBoolean(const TValue& Value) const { return GetAsDouble(Value) != 0.0; }

bool TNumericType::IsNegative(const TValue& Value) const {
  try {
    // Any exception from the comparison reports the value as not negative.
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
  // Integers are also readable as currency and as percent, and are stored as 4-byte numbers.
  DefineReadings(rdInteger | rdCurrency | rdPercent);
  DefineNumberBytes(nbInt32);
  RegisterClass("TIntegerType", &TIntegerType::FromParams);
}

std::string TIntegerType::ReadString(const TValue& Value) const {
  return std::to_string(ReadData<int32_t>(Value));
}

bool TIntegerType::ReadBoolean(const TValue& Value) const { return ReadData<int32_t>(Value) != 0; }

TDateTime TIntegerType::ReadDateTime(const TValue& Value) const { return ReadData<int32_t>(Value); }

void* TIntegerType::ReadPointer(const TValue& Value) const {
  // Addresses are unsigned: the 32 bits are zero-extended.
  return reinterpret_cast<void*>(static_cast<uintptr_t>(Bits(ReadData<int32_t>(Value))));
}

double TIntegerType::ReadDouble(const TValue& Value) const { return ReadData<int32_t>(Value); }

int32_t TIntegerType::ReadInteger(const TValue& Value) const { return ReadData<int32_t>(Value); }

Currency TIntegerType::ReadCurrency(const TValue& Value) const {
  return IntegerToCurrency(ReadData<int32_t>(Value));
}

double TIntegerType::ReadPercent(const TValue& Value) const { return ReadData<int32_t>(Value); }

TValue TIntegerType::ConvertForeign(const TValue& Value) const { return ConvertToNumber(Value); }

// The parameters are ignored, and the shared integer type is returned.
TDataType* TIntegerType::FromParams(const platform::rtl::TStrings&) { return IntegerType; }

int TIntegerType::Compare(const TValue& A, const TValue& B) const {
  const int32_t a = IntegerOf(A), b = IntegerOf(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Example: 2147483647 + 1 wraps to -2147483648.
TValue TIntegerType::Sum(const TValue& A, const TValue& B) const {
  return IntegerValue(Wrap(Bits(IntegerOf(A)) + Bits(IntegerOf(B))));
}

TValue TIntegerType::Difference(const TValue& A, const TValue& B) const {
  return IntegerValue(Wrap(Bits(IntegerOf(A)) - Bits(IntegerOf(B))));
}

TValue TIntegerType::Product(const TValue& A, const TValue& B) const {
  return IntegerValue(Wrap(Bits(IntegerOf(A)) * Bits(IntegerOf(B))));
}

TValue TIntegerType::Quota(const TValue& A, const TValue& B) const {
  const int32_t a = IntegerOf(A), b = IntegerOf(B);
  // Unlike the double and currency types, which give zero, an integer division by zero raises.
  if (b == 0) throw EDivByZero(platform::rtl::SDivByZero);
  // The one quotient outside the range wraps back to the minimum, like every other result.
  if (b == -1) return IntegerValue(Wrap(0u - Bits(a)));
  // Division truncates toward zero, so -7 / 2 gives -3.
  return IntegerValue(a / b);
}

TValue TIntegerType::Negation(const TValue& A) const {
  // Negating the minimum gives the minimum again.
  return IntegerValue(Wrap(0u - Bits(IntegerOf(A))));
}

TValue TIntegerType::GetDefaultValue() const { return MakeValue(0); }

std::string TIntegerType::GetSQLValue(const TValue& Value) const {
  return std::to_string(IntegerOf(Value));
}

void TIntegerType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                 const TWriteLongTextEvent&) const {
  // Writes exactly four bytes; the size and long-text arguments are not used.
  CopyToBuffer(Buffer, IntegerOf(Value));
}

std::string TIntegerType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidInteger", {Text});
}

int32_t TIntegerType::TextToInteger(const std::string& S) const {
  const std::string t = platform::rtl::Trim(S);
  // A blank text reads as zero.
  if (t.empty()) return 0;
  return platform::rtl::StrToInt(t);
}

TValue TIntegerType::FormatValue(const TValue& Value, const TDisplayFormat& Format) const {
  // Edit texts are unscaled, as every number type writes them, so that they read back.
  if (Format.EditMode) return AnyText(std::to_string(ValueAsInteger(Value)));
  // The whole rounded quotient is shown: a scale below 1 must not wrap it to 32 bits.
  const int64_t n = RoundHalfAway(Divided(ValueAsInteger(Value), Format.Scale));
  // Example: 3000000 at Scale 0.001 is 3e9, which fits the int64 but not 32 bits.
  return AnyText(std::to_string(n));
}

bool TIntegerType::ParseText(const std::string& Text, TValue& Value,
                             const TDisplayFormat& Format) const {
  try {
    const long double typed = StrictFloat(StripNumberText(Text));
    // Edit texts are written unscaled, so they are read back unscaled.
    const long double x = Format.EditMode ? typed : Format.Scale * typed;
    // A number outside 32 bits is no integer: reporting it parsed would wrap it silently.
    if (!(x > -2147483648.5L && x < 2147483647.5L)) {
      // NaN also ends up here, because it fails both comparisons of the negated test. The
      // half-unit bounds let every accepted number round into range, as 2147483647.4 rounds to
      // 2147483647.
      Value = AnyText(Text);
      return false;
    }
    Value = MakeValue(static_cast<int32_t>(RoundHalfAway(x)));
    return true;
  } catch (const rtl::EConvertError&) {
    // Only conversion errors become a false result; any other exception reaches the caller.
    Value = AnyText(Text);
    return false;
  }
}

// ---- TDoubleType --------------------------------------------------------------------------

TDoubleType::TDoubleType() : TNumericType(true) {
  // Beyond the base readings, no further readings are defined; values are stored as 8-byte
  // doubles.
  DefineNumberBytes(nbDouble);
  RegisterClass("TDoubleType", &TDoubleType::FromParams);
}

std::string TDoubleType::ReadString(const TValue& Value) const {
  return platform::rtl::FloatToStr(ReadData<double>(Value));
}

TDateTime TDoubleType::ReadDateTime(const TValue& Value) const { return ReadData<double>(Value); }

void* TDoubleType::ReadPointer(const TValue&) const { CannotConvert("Double", "Pointer"); }

double TDoubleType::ReadDouble(const TValue& Value) const { return ReadData<double>(Value); }

// The double type keeps the defaults of these readings (a foreign value is not passed on but
// read through its own double, as DoubleOf reads it).
int32_t TDoubleType::ReadInteger(const TValue& Value) const {
  return DoubleToInteger(DoubleOf(Value), Value);
}

Currency TDoubleType::ReadCurrency(const TValue& Value) const {
  return FloatToCount(DoubleOf(Value), Value);
}

TValue TDoubleType::ConvertForeign(const TValue& Value) const { return ConvertToNumber(Value); }

TDataType* TDoubleType::FromParams(const platform::rtl::TStrings&) { return DoubleType; }

int TDoubleType::Compare(const TValue& A, const TValue& B) const {
  return Sign(DoubleOf(A), DoubleOf(B));
}

TValue TDoubleType::Sum(const TValue& A, const TValue& B) const {
  const double a = DoubleOf(A), b = DoubleOf(B);
  // CheckedFloat raises when finite operands overflow or give NaN.
  return DoubleValue(CheckedFloat(a + b, a, b));
}

TValue TDoubleType::Difference(const TValue& A, const TValue& B) const {
  const double a = DoubleOf(A), b = DoubleOf(B);
  return DoubleValue(CheckedFloat(a - b, a, b));
}

TValue TDoubleType::Product(const TValue& A, const TValue& B) const {
  const double a = DoubleOf(A), b = DoubleOf(B);
  return DoubleValue(CheckedFloat(a * b, a, b));
}

TValue TDoubleType::Quota(const TValue& A, const TValue& B) const {
  try {
    const double b = DoubleOf(B);
    // A zero divisor gives zero instead of an error.
    if (b == 0.0) return GetDefaultValue();
    const double a = DoubleOf(A);
    return DoubleValue(CheckedFloat(a / b, a, b));
  } catch (...) {
    // Any failure, including an overflowing quotient from CheckedFloat, also gives zero.
    return GetDefaultValue();
  }
}

// Negation cannot overflow, so it is not checked.
TValue TDoubleType::Negation(const TValue& A) const { return DoubleValue(-DoubleOf(A)); }

TValue TDoubleType::GetDefaultValue() const { return MakeValue(0.0); }

std::string TDoubleType::GetSQLValue(const TValue& Value) const {
  // SQL reads "." whatever the locale; a "," would split the literal in two.
  return platform::rtl::FloatToStr(DoubleOf(Value), '.');
}

void TDoubleType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                const TWriteLongTextEvent&) const {
  CopyToBuffer(Buffer, DoubleOf(Value));
}

double TDoubleType::TextToDouble(const std::string& S) const {
  const std::string t = platform::rtl::Trim(S);
  // A blank text reads as zero.
  if (t.empty()) return 0;
  return static_cast<double>(DoubleText(t));
}

TValue TDoubleType::FormatValue(const TValue& Value, const TDisplayFormat& Format) const {
  if (Format.EditMode) {
    // Edit texts are rounded but not scaled, and the mask loses its thousand separators, so the
    // text reads back as the same value.
    const long double x = RoundToFactor(Format.RoundFactor, ValueAsDouble(Value));
    return StringValue(rtl::Trim(FormatFloatMask(StripMaskThousands(Format.Mask), x)));
  }
  try {
    // The value is divided by Scale first, then rounded to the factor.
    const long double x =
        RoundToFactor(Format.RoundFactor, Divided(ValueAsDouble(Value), Format.Scale));
    return StringValue(rtl::Trim(FormatFloatMask(Format.Mask, x)));
  } catch (...) {
    // Any failure, such as a zero Scale, shows the value's plain text instead.
    return AnyTextOf(Value);
  }
}

bool TDoubleType::ParseText(const std::string& Text, TValue& Value,
                            const TDisplayFormat& Format) const {
  try {
    // Only EConvertError is caught, so EOverflow and EInvalidOp from scaling reach the caller; for
    // example, 1e300 at Scale 1e10 raises.
    Value = MakeValue(static_cast<double>(TypedAmount(DoubleText(StripNumberText(Text)), Format)));
    return true;
  } catch (const rtl::EConvertError&) {
    // The text the user typed is kept as a string value, so it is not lost.
    Value = AnyText(Text);
    return false;
  }
}

// ---- TCurrencyType ------------------------------------------------------------------------

TCurrencyType::TCurrencyType() : TNumericType(true) {
  // Values are stored as counts of ten-thousandths.
  DefineReadings(rdCurrency | rdPercent);
  DefineNumberBytes(nbCount);
  RegisterClass("TCurrencyType", &TCurrencyType::FromParams);
}

std::string TCurrencyType::ReadString(const TValue& Value) const {
  return CurrencyToStr(ReadData<Currency>(Value));
}

TDateTime TCurrencyType::ReadDateTime(const TValue&) const {
  CannotConvert("Currency", "DateTime");
}

void* TCurrencyType::ReadPointer(const TValue&) const { CannotConvert("Currency", "Pointer"); }

double TCurrencyType::ReadDouble(const TValue& Value) const {
  return CurrencyToDouble(ReadData<Currency>(Value));
}

Currency TCurrencyType::ReadCurrency(const TValue& Value) const {
  return ReadData<Currency>(Value);
}

double TCurrencyType::ReadPercent(const TValue& Value) const {
  return CurrencyToDouble(ReadData<Currency>(Value));
}

TValue TCurrencyType::ConvertForeign(const TValue& Value) const { return ConvertToNumber(Value); }

TDataType* TCurrencyType::FromParams(const platform::rtl::TStrings&) { return CurrencyType; }

int TCurrencyType::Compare(const TValue& A, const TValue& B) const {
  const Currency a = CurrencyOf(A), b = CurrencyOf(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}

TValue TCurrencyType::Sum(const TValue& A, const TValue& B) const {
  // Both operands widen to 128 bits, so the sum is exact before the range check.
  return CurrencyValue(CheckedCount(static_cast<__int128>(CurrencyOf(A)) + CurrencyOf(B)));
}

TValue TCurrencyType::Difference(const TValue& A, const TValue& B) const {
  return CurrencyValue(CheckedCount(static_cast<__int128>(CurrencyOf(A)) - CurrencyOf(B)));
}

TValue TCurrencyType::Product(const TValue& A, const TValue& B) const {
  const __int128 product = static_cast<__int128>(CurrencyOf(A)) * CurrencyOf(B);
  // Two counts multiply to a scale of 10^8, and dividing by 10000 restores the count. Example: 1.5
  // * 1.0001 gives 150015000 / 10000 = 15001.5, which rounds to the even 15002, that is 1.5002.
  return CurrencyValue(CheckedCount(DivideTiesToEven(product, 10000)));
}

TValue TCurrencyType::Quota(const TValue& A, const TValue& B) const {
  try {
    const Currency b = CurrencyOf(B);
    if (b == 0) return GetDefaultValue();
    // The dividend is scaled by 10000 so that the quotient is again a count. Example: 1 / 3 gives
    // 1e8 / 30000, which rounds to 3333, that is 0.3333.
    __int128 n = static_cast<__int128>(CurrencyOf(A)) * 10000;
    __int128 d = b;
    // The sign moves to the dividend, so the divisor is always positive.
    if (d < 0) n = -n, d = -d;
    return CurrencyValue(CheckedCount(DivideTiesToEven(n, d)));
  } catch (...) {
    // A zero divisor, an overflow from CheckedCount, or any other failure gives zero.
    return GetDefaultValue();
  }
}

TValue TCurrencyType::Negation(const TValue& A) const {
  // Negating the minimum count raises, because its magnitude does not fit in int64.
  return CurrencyValue(CheckedCount(-static_cast<__int128>(CurrencyOf(A))));
}

TValue TCurrencyType::GetDefaultValue() const { return MakeValue(Currency{0}); }

std::string TCurrencyType::GetSQLValue(const TValue& Value) const {
  return CurrencyToStr(CurrencyOf(Value), '.');
}

void TCurrencyType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                  const TWriteLongTextEvent&) const {
  CopyToBuffer(Buffer, CurrencyOf(Value));
}

std::string TCurrencyType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidCurrency", {Text});
}

Currency TCurrencyType::TextToCurrency(const std::string& S) const {
  const std::string t = platform::rtl::Trim(S);
  if (t.empty()) return 0;
  Currency c;
  // The decimal separator comes from the locale; a blank text reads as zero.
  if (!TryStrToCurrency(t, c, FormatSettings().DecimalSeparator))
    throw EConvertError(platform::rtl::Format(platform::rtl::SInvalidFloat, t.c_str()));
  return c;
}

TValue TCurrencyType::FormatValue(const TValue& Value, const TDisplayFormat& Format) const {
  Currency shown = ValueAsCurrency(Value);
  // Only a Scale other than 1 outside edit mode goes through floating point. Every other case
  // rounds the count exactly, and a zero Scale raises EZeroDivide to the caller.
  if (!Format.EditMode && Format.Scale != 1)
    shown = FloatToCurrency(
        RoundToFactor(Format.RoundFactor, Divided(CurrencyToFloat(shown), Format.Scale)));
  else
    shown = RoundCountToFactor(shown, Format.RoundFactor);
  // Edit texts drop the thousand separators so they can be parsed back.
  const std::string mask = Format.EditMode ? StripMaskThousands(Format.Mask) : Format.Mask;
  return StringValue(rtl::Trim(FormatCurrencyMask(mask, shown)));
}

bool TCurrencyType::ParseText(const std::string& Text, TValue& Value,
                              const TDisplayFormat& Format) const {
  try {
    const std::string s = StripNumberText(Text);
    Currency c;
    if (!TryStrToCurrency(s, c, rtl::FormatSettings().DecimalSeparator))
      throw rtl::EConvertError(rtl::Format(rtl::SInvalidFloat, s.c_str()));
    // The scaled amount is computed in floating point and then turned back into a count.
    if (!Format.EditMode && Format.Scale != 1)
      c = RoundToCount(static_cast<long double>(c) * Format.Scale);
    if (Format.ParseRounding >= 0) {
      // The division truncates toward zero, so the whole part and the fraction share a sign.
      // Example: -1.2345 gives a whole part of -1.0000 and a fraction of -0.2345, which rounds to
      // -0.23 with factor 100.
      const Currency whole = c / 10000 * 10000;
      // The fraction may round up to a whole unit, past the largest count.
      const __int128 sum =
          static_cast<__int128>(whole) + RoundCountToFactor(c - whole, Format.RoundFactor);
      if (sum > std::numeric_limits<Currency>::max() || sum < std::numeric_limits<Currency>::min())
        throw rtl::EIntOverflow(rtl::SIntOverflow);
      c = static_cast<Currency>(sum);
    }
    Value = MakeValue(c);
    return true;
  } catch (const rtl::EConvertError&) {
    // Only EConvertError is caught; an overflow reaches the caller.
    Value = AnyText(Text);
    return false;
  }
}

// ---- TPercentType -------------------------------------------------------------------------

TPercentType::TPercentType() : TNumericType(true) {
  // Percent values are stored as doubles that hold the fraction, so 12.5 % is stored as 0.125.
  DefineReadings(rdInteger | rdCurrency | rdPercent);
  RegisterClass("TPercentType", &TPercentType::FromParams);
}

std::string TPercentType::ReadString(const TValue& Value) const {
  return platform::rtl::FloatToStr(ReadData<double>(Value));
}

bool TPercentType::ReadBoolean(const TValue&) const { CannotConvert("Percent", "Boolean"); }

TDateTime TPercentType::ReadDateTime(const TValue&) const { CannotConvert("Percent", "DateTime"); }

void* TPercentType::ReadPointer(const TValue&) const { CannotConvert("Percent", "Pointer"); }

double TPercentType::ReadDouble(const TValue& Value) const { return ReadData<double>(Value); }

int32_t TPercentType::ReadInteger(const TValue&) const { CannotConvert("Percent", "Integer"); }

Currency TPercentType::ReadCurrency(const TValue& Value) const {
  return FloatToCount(ReadData<double>(Value), Value);
}

double TPercentType::ReadPercent(const TValue& Value) const { return ReadData<double>(Value); }

TValue TPercentType::ConvertForeign(const TValue& Value) const {
  // Foreign values are converted through the percent reading rather than through ConvertToNumber.
  return MakeValue(ValueAsPercent(Value));
}

TDataType* TPercentType::FromParams(const platform::rtl::TStrings&) { return PercentType; }

int TPercentType::Compare(const TValue& A, const TValue& B) const {
  // NaN compares as equal to any value.
  return Sign(PercentOf(A), PercentOf(B));
}

TValue TPercentType::Sum(const TValue& A, const TValue& B) const {
  const double a = PercentOf(A), b = PercentOf(B);
  return PercentValue(CheckedFloat(a + b, a, b));
}

TValue TPercentType::Difference(const TValue& A, const TValue& B) const {
  const double a = PercentOf(A), b = PercentOf(B);
  return PercentValue(CheckedFloat(a - b, a, b));
}

TValue TPercentType::Product(const TValue& A, const TValue& B) const {
  const double a = PercentOf(A), b = PercentOf(B);
  return PercentValue(CheckedFloat(a * b, a, b));
}

TValue TPercentType::Quota(const TValue& A, const TValue& B) const {
  // Unlike the double and currency types, a zero divisor raises. 0 / 0 and NaN / 0 raise
  // EInvalidOp, and any other value over zero raises EZeroDivide.
  const double a = ValueAsDouble(A), b = ValueAsDouble(B);
  if (b == 0.0) {
    if (a == 0.0 || std::isnan(a)) throw EInvalidOp(platform::rtl::SInvalidOp);
    throw EZeroDivide(platform::rtl::SZeroDivide);
  }
  return PercentValue(CheckedFloat(a / b, a, b));
}

TValue TPercentType::Negation(const TValue& A) const { return PercentValue(-PercentOf(A)); }

TValue TPercentType::GetDefaultValue() const { return MakeValue(0.0); }

std::string TPercentType::GetSQLValue(const TValue& Value) const {
  return platform::rtl::FloatToStr(PercentOf(Value), '.');
}

void TPercentType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                 const TWriteLongTextEvent&) const {
  CopyToBuffer(Buffer, PercentOf(Value));
}

std::string TPercentType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidPercent", {Text});
}

double TPercentType::TextToPercent(const std::string& S) const {
  std::string t = S;
  // The "%" is removed only when it is the very last character, before trimming.
  if (!t.empty() && t.back() == '%') t.pop_back();
  t = platform::rtl::Trim(t);
  if (t.empty()) return 0;
  return static_cast<double>(DoubleText(t));
}

TValue TPercentType::FormatValue(const TValue& Value, const TDisplayFormat& Format) const {
  if (!TypeOf(Value).IsNumeric()) return AnyTextOf(Value);
  // The stored fraction is shown times 100, so 0.125 is shown as 12.5.
  const long double p = static_cast<long double>(ValueAsPercent(Value)) * 100;
  // Without a mask the number is shown in the general form; " %" alone would hide it.
  auto text = [&](const std::string& Mask, long double X) {
    // The " %" is added to the mask as a literal, so it follows the formatted digits.
    if (Format.Mask.empty()) return rtl::FloatToStr(X) + " %";
    return rtl::Trim(FormatFloatMask(Mask + " %", X));
  };
  // Edit texts are rounded but neither scaled nor grouped, so they parse back unchanged.
  if (Format.EditMode)
    return StringValue(text(StripMaskThousands(Format.Mask), RoundToFactor(Format.RoundFactor, p)));
  // Any failure, such as a zero Scale, shows the value's plain text instead.
  try {
    return StringValue(
        text(Format.Mask, RoundToFactor(Format.RoundFactor, Divided(p, Format.Scale))));
  } catch (...) {
    return AnyTextOf(Value);
  }
}

bool TPercentType::ParseText(const std::string& Text, TValue& Value,
                             const TDisplayFormat& Format) const {
  try {
    // Scaling and rounding act on the typed percent number, and the division by 100 comes last:
    // "12.5 %" is stored as 0.125.
    Value = MakeValue(
        static_cast<double>(TypedAmount(TextToPercent(StripNumberText(Text)), Format) / 100));
    return true;
  } catch (const rtl::EConvertError&) {
    Value = AnyText(Text);
    return false;
  }
}

}  // namespace translator
