// Date-time numbers: days since 30 December 1899, the time of day as the fraction.
#pragma once

#include <cstdint>
#include <functional>

namespace platform::rtl {

using TDateTime = double;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = HoursPerDay * 60;
inline constexpr int SecsPerDay = MinsPerDay * 60;
inline constexpr int64_t MSecsPerDay = SecsPerDay * 1000LL;
// Days from 1 January 0001 to 30 December 1899.
inline constexpr int64_t DateDelta = 693594;

inline constexpr const char* SDateEncodeError = "Invalid argument to date encode";
inline constexpr const char* STimeEncodeError = "Invalid argument to time encode";

bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);  // 0 for a month outside 1..12

// Encoding checks its ranges: years 1..9999, hours 0..23, minutes and seconds 0..59,
// milliseconds 0..999. The Try forms answer false; the others raise EConvertError.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
TDateTime EncodeDate(int Year, int Month, int Day);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
// Date plus time of day; before the origin the time still counts forward within the day.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time);

// Decoding rounds to the millisecond; the time of a negative date-time is read from the
// absolute fraction (-1.25 is 29 December 1899, 06:00). NaN, an infinity or a count of
// milliseconds beyond 64 bits raises EInvalidOp "Invalid floating point operation".
void DecodeDate(TDateTime DateTime, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime DateTime, int& Hour, int& Min, int& Sec, int& MSec);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime DateTime);

// The current local date-time through the process clock; tests may replace the clock.
using TClock = std::function<TDateTime()>;
TDateTime Now();
TDateTime Date();             // today, no time
TDateTime Time();             // the time of day only
void SetClock(TClock Clock);  // an empty clock restores the system clock
TDateTime SystemNow();

}  // namespace platform::rtl
