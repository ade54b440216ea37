// Date and time texts following the locale record: formatting with pictures ("dd/mm/yyyy",
// "hh:nn:ss") and the platform's lenient parsers of typed dates and times.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/DateUtils.h"

namespace platform::rtl {

inline constexpr const char* SInvalidDate = "'%s' is not a valid date";
inline constexpr const char* SInvalidTime = "'%s' is not a valid time";
inline constexpr const char* SInvalidDateTime = "'%s' is not a valid date and time";

// Formats DateTime with a picture: d dd ddd dddd ddddd (short date), m mm mmm mmmm (minutes
// right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, t (short time), tt (long time),
// c (short date, then the long time unless it is midnight), am/pm a/p ampm (12-hour clock),
// "/" and ":" for the locale's separators, quoted literals; anything else is copied.
std::string FormatDateTime(std::string_view Picture, TDateTime DateTime);

// The short date, a blank and the long time; the time is left out at midnight.
std::string DateTimeToStr(TDateTime DateTime);
std::string DateToStr(TDateTime DateTime);  // the short date
std::string TimeToStr(TDateTime DateTime);  // the long time of the time of day

// Parsers. A date is one, two or three numbers separated by the date separator, in the order
// of the short date format (the current year when only two are given; two-digit years fall
// within fifty years before the current one). A time is an hour with optional minutes,
// seconds and milliseconds after the time separator, and an optional AM/PM marker before or
// after it. A date-time is a date optionally followed by a time, or a time alone. Blanks
// around the parts are allowed; anything else left over refuses the text.
bool TryStrToDate(std::string_view Text, TDateTime& Value);
bool TryStrToTime(std::string_view Text, TDateTime& Value);
bool TryStrToDateTime(std::string_view Text, TDateTime& Value);
TDateTime StrToDate(std::string_view Text);      // EConvertError SInvalidDate
TDateTime StrToTime(std::string_view Text);      // EConvertError SInvalidTime
TDateTime StrToDateTime(std::string_view Text);  // EConvertError SInvalidDateTime

}  // namespace platform::rtl
