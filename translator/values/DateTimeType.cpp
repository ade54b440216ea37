/*
 * Implements three calendar data types that all store one double, the date-time number.
 * TDateTimeType reads its own values straight from that double and reads foreign values through
 * the virtual ReadForeign. TDateType and TTimeType override ReadForeign to take only the date or
 * only the time part. Every value is built by the virtual MakeValue(D, Value), so the date type's
 * truncating override also applies to the sums, differences and negations it inherits. SQL text
 * for dates and date-times is assembled from zero-padded parts, and any exception there falls back
 * to the value's own quoted text.
 */
#include "translator/values/DateTimeType.h"

#include <cmath>
#include <cstring>

#include "platform/rtl/DateTimeText.h"
#include "translator/core/TranslatorInterfaces.h"
#include "translator/values/StringType.h"

namespace translator {

namespace rtl = platform::rtl;

namespace {

// "yyyy-mm-dd" of the day D lies on.
std::string SQLDateText(TDateTime D) {
  // Each part is padded with zeros, so month 3 gives "03".
  int year, month, day;
  rtl::DecodeDate(D, year, month, day);
  return PadString(std::to_string(year), '0', 4, true) + "-" +
         PadString(std::to_string(month), '0', 2, true) + "-" +
         PadString(std::to_string(day), '0', 2, true);
}

// The value's own text as a quoted SQL string.
std::string QuotedValueText(const TValue& Value) { return QuotedSQLText(ValueAsString(Value)); }

}  // namespace

// ---- TDateTimeType ------------------------------------------------------------------------

TDateTimeType::TDateTimeType() : TDataType(true) {
  DefineReadings(rdBoolean);
  // FromParams ignores its parameters and returns the shared DateTimeType instance; each
  // descendant registers its own name and instance.
  RegisterClass("TDateTimeType", &TDateTimeType::FromParams);
}

// DateTimeToStr formats the stored number directly, so the result depends on the locale's short
// date and long time settings.
std::string TDateTimeType::ReadString(const TValue& Value) const {
  return rtl::DateTimeToStr(ReadData<double>(Value));
}

// Boolean and pointer readings are refused through CannotConvert.
bool TDateTimeType::ReadBoolean(const TValue&) const { CannotConvert("DateTime", "Boolean"); }

TDateTime TDateTimeType::ReadDateTime(const TValue& Value) const { return ReadData<double>(Value); }

void* TDateTimeType::ReadPointer(const TValue&) const { CannotConvert("DateTime", "Pointer"); }

// A date-time read as a double is its raw day count, for example 1.5 for noon on the second day.
double TDateTimeType::ReadDouble(const TValue& Value) const { return ReadData<double>(Value); }

// The date type reads through ValueAsDate and the time type through ValueAsTime; MakeValue then
// stores the result.
TValue TDateTimeType::ConvertForeign(const TValue& Value) const {
  return MakeValue(ReadForeign(Value));
}

TDataType* TDateTimeType::FromParams(const rtl::TStrings&) { return DateTimeType; }

int TDateTimeType::Compare(const TValue& A, const TValue& B) const {
  // Operands of other types are read through ValueAsDateTime, so mixed comparisons go by the day
  // number.
  const TDateTime a = ValueAsDateTime(A), b = ValueAsDateTime(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Adds day numbers: 1.5 + 0.25 = 1.75. On the date type, MakeValue truncates this to 1.
TValue TDateTimeType::Sum(const TValue& A, const TValue& B) const {
  return MakeValue(ValueAsDateTime(A) + ValueAsDateTime(B));
}

// 3.75 - 1.5 = 2.25, which the date type stores as 2.
TValue TDateTimeType::Difference(const TValue& A, const TValue& B) const {
  return MakeValue(ValueAsDateTime(A) - ValueAsDateTime(B));
}

// Both refusals name this class also when a descendant is asked.
TValue TDateTimeType::Product(const TValue&, const TValue&) const {
  NotSupported("TDateTimeType", "Product");
}

TValue TDateTimeType::Quota(const TValue&, const TValue&) const {
  NotSupported("TDateTimeType", "Quota");
}

// On the date type the truncation goes toward zero, so negating 1.5 gives -1.
TValue TDateTimeType::Negation(const TValue& A) const { return MakeValue(-ValueAsDateTime(A)); }

bool TDateTimeType::IsNull(const TValue& Value) const {
  // SameValue compares against the date-time number 0. Blank text parsed by the date-time and time
  // types also becomes this 0.
  try {
    return SameValue(Value, DateValue(0));
  } catch (...) {
    return false;
  }
}

// The date type inherits this default, and its MakeValue cuts the current moment to today's whole
// day.
TValue TDateTimeType::GetDefaultValue() const { return MakeValue(rtl::Now()); }

std::string TDateTimeType::GetSQLValue(const TValue& Value) const {
  try {
    const TDateTime time = ValueAsTime(Value);
    TDateTime date = ValueAsDate(Value);
    // A time that rounds up to the next midnight belongs to the next day; the date alone
    // would put it at the start of its own.
    const long double fraction = std::fabs(time - std::trunc(time));
    // A time part of 0.999999995 gives 86399999.568 ms, which rounds to 86400000, so the date
    // moves on by one day.
    if (std::llround(fraction * rtl::MSecsPerDay) >= rtl::MSecsPerDay) date += 1;
    int hour, min, sec, msec;
    rtl::DecodeTime(time, hour, min, sec, msec);
    // Three digits of milliseconds: a fourth would make 250 ms read back as 25 ms.
    std::string text = "'";
    text += SQLDateText(date) + " " + PadString(std::to_string(hour), '0', 2, true) + ":" +
            PadString(std::to_string(min), '0', 2, true) + ":" +
            PadString(std::to_string(sec), '0', 2, true) + "." +
            PadString(std::to_string(msec), '0', 3, true) + "'";
    return text;
  } catch (...) {
    // Reached on any exception while reading or decoding the value.
    return QuotedValueText(Value);
  }
}

// The display-format record is not read: the text is the value's own.
TValue TDateTimeType::FormatValue(const TValue& Value, const TDisplayFormat&) const {
  return AnyStringType->Convert(Value);
}

bool TDateTimeType::ParseText(const std::string& Text, TValue& Value, const TDisplayFormat&) const {
  // Always returns true; a text that cannot be converted surfaces only as an exception from
  // Convert, which is not caught here.
  Value = Convert(AnyStringType->MakeValue(Text));
  return true;
}

void TDateTimeType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                  const TWriteLongTextEvent&) const {
  // Own values are copied raw. Foreign ones pass through ReadForeign, so the date type writes
  // whole days. Exactly sizeof(double) bytes are written, matching GetDataSize's 8.
  const double d = IsOwn(Value) ? ReadData<double>(Value) : ReadForeign(Value);
  std::memcpy(Buffer, &d, sizeof d);
}

std::string TDateTimeType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidDate", {Text});
}

void TDateTimeType::MakeValue(TDateTime D, TValue& Value) const {
  // Resetting first means nothing from the previous value survives into the new one.
  Value = TValue();
  Value.DataType = this;
  WriteData(Value, D);
}

TValue TDateTimeType::MakeValue(TDateTime D) const {
  TValue v;
  MakeValue(D, v);
  return v;
}

TDateTime TDateTimeType::TextToDateTime(const std::string& S) const {
  const std::string t = rtl::Trim(S);
  // A blank text becomes 0 instead of reaching StrToDateTime.
  if (t.empty()) return 0;
  return rtl::StrToDateTime(t);
}

// ---- TDateType ----------------------------------------------------------------------------

TDateType::TDateType() { RegisterClass("TDateType", &TDateType::FromParams); }

std::string TDateType::ReadString(const TValue& Value) const {
  return rtl::DateToStr(ReadData<double>(Value));
}

TDataType* TDateType::FromParams(const rtl::TStrings&) { return DateType; }

// Only the date part is written; there is no roll-over of a near-midnight time here.
std::string TDateType::GetSQLValue(const TValue& Value) const {
  try {
    std::string text = "'";
    text += SQLDateText(ValueAsDate(Value)) + "'";
    return text;
  } catch (...) {
    return QuotedValueText(Value);
  }
}

void TDateType::MakeValue(TDateTime D, TValue& Value) const {
  // Truncation goes toward zero: 3.75 becomes 3 and -1.5 becomes -1.
  TDateTimeType::MakeValue(std::trunc(D), Value);
}

TDateTime TDateType::TextToDateTime(const std::string& S) const {
  // Blank text is passed to StrToDate rather than mapped to 0.
  return rtl::StrToDate(rtl::Trim(S));
}

// ---- TTimeType ----------------------------------------------------------------------------

TTimeType::TTimeType() { RegisterClass("TTimeType", &TTimeType::FromParams); }

std::string TTimeType::ReadString(const TValue& Value) const {
  return rtl::TimeToStr(ReadData<double>(Value));
}

TDataType* TTimeType::FromParams(const rtl::TStrings&) { return TimeType; }

// 0 is midnight of the base day.
TValue TTimeType::GetDefaultValue() const { return MakeValue(0.0); }

// Noon, 0.5, becomes the text of 0.5. Any date part stays in the number.
std::string TTimeType::GetSQLValue(const TValue& Value) const {
  // A number literal: "." whatever the locale.
  return rtl::FloatToStr(ValueAsTime(Value), '.');
}

std::string TTimeType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidTime", {Text});
}

TDateTime TTimeType::TextToDateTime(const std::string& S) const {
  const std::string t = rtl::Trim(S);
  if (t.empty()) return 0;
  // A blank text becomes 0 instead of reaching StrToTime.
  return rtl::StrToTime(t);
}

}  // namespace translator
