/*
 * Converts between calendar fields and TDateTime day counts, and supplies the current time through
 * a replaceable clock. Encoding counts days from 1 January 0001 by the Gregorian leap rules and
 * subtracts DateDelta. Decoding first goes through Split, which rounds to whole milliseconds, then
 * peels off 400-, 100-, 4- and 1-year cycles. Now calls the clock held in one static slot and
 * falls back to SystemNow when it is empty.
 */
#include "platform/rtl/DateUtils.h"

#include <sys/time.h>
#include <time.h>

#include <cmath>
#include <cstdlib>

#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

// 1900 is not a leap year, 2000 is.
bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

int DaysInMonth(int Year, int Month) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  return days[Month - 1] + (Month == 2 && IsLeapYear(Year) ? 1 : 0);
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInMonth(Year, Month))
    return false;
  int64_t days = Day;
  for (int m = 1; m < Month; ++m) days += DaysInMonth(Year, m);
  const int64_t y = Year - 1;
  // Day 1 is 1 January 0001, so subtracting DateDelta makes 30 December 1899 zero.
  days += y * 365 + y / 4 - y / 100 + y / 400;
  Date = static_cast<TDateTime>(days - DateDelta);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime d;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError(SDateEncodeError);
  return d;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
  if (Hour < 0 || Hour >= 24 || Min < 0 || Min >= 60 || Sec < 0 || Sec >= 60 || MSec < 0 ||
      MSec >= 1000)
    return false;
  // 60LL keeps the count in 64 bits; 12:00 is 43,200,000 / 86,400,000 = 0.5.
  Time = static_cast<TDateTime>(((Hour * 60LL + Min) * 60 + Sec) * 1000 + MSec) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime t;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError(STimeEncodeError);
  return t;
}

TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) {
  // Date -1 plus time 0.25 gives -1.25, whose absolute fraction decodes back to 06:00.
  return Date < 0 ? Date - Time : Date + Time;
}

namespace {
// Milliseconds since the origin, rounded; the day part truncates toward zero. A count that
// is no number or lies outside 64 bits raises, as the original's rounding did.
void Split(TDateTime DateTime, int64_t& Days, int64_t& MSecs) {
  const double msecs = DateTime * static_cast<double>(MSecsPerDay);
  // The negated comparison also catches NaN, for which every comparison is false.
  if (!(std::fabs(msecs) < 0x1p63)) throw EInvalidOp(SInvalidOp);
  const int64_t total = std::llround(msecs);
  Days = total / MSecsPerDay;
  // Example: -1.25 gives total -108,000,000, Days -1, MSecs 21,600,000.
  MSecs = std::llabs(total) % MSecsPerDay;
}
}  // namespace

void DecodeDate(TDateTime DateTime, int& Year, int& Month, int& Day) {
  int64_t days, msecs;
  Split(DateTime, days, msecs);
  int64_t n = days + DateDelta - 1;  // days since 1 January 0001, 0-based
  // Before year 1 all fields answer 0.
  if (n < 0) {
    Year = Month = Day = 0;
    return;
  }
  int64_t y = 1;
  const int64_t d400 = 146097, d100 = 36524, d4 = 1461;
  y += (n / d400) * 400;
  n %= d400;
  int64_t i = n / d100;
  // The last day of a 400-year cycle gives 4; clamping keeps it as day 366 of that cycle's final,
  // leap, year.
  if (i == 4) i = 3;
  y += i * 100;
  n -= i * d100;
  y += (n / d4) * 4;
  n %= d4;
  i = n / 365;
  // The same clamp keeps the last day of a 4-year cycle in its leap year.
  if (i == 4) i = 3;
  y += i;
  n -= i * 365;
  int m = 1;
  while (n >= DaysInMonth(static_cast<int>(y), m)) n -= DaysInMonth(static_cast<int>(y), m++);
  Year = static_cast<int>(y);
  Month = m;
  Day = static_cast<int>(n) + 1;
}

void DecodeTime(TDateTime DateTime, int& Hour, int& Min, int& Sec, int& MSec) {
  int64_t days, msecs;
  Split(DateTime, days, msecs);
  MSec = static_cast<int>(msecs % 1000);
  msecs /= 1000;
  Sec = static_cast<int>(msecs % 60);
  msecs /= 60;
  Min = static_cast<int>(msecs % 60);
  Hour = static_cast<int>(msecs / 60);
}

int DayOfWeek(TDateTime DateTime) {
  int64_t days, msecs;
  Split(DateTime, days, msecs);
  // Day numbers counted from 1 January 0001 as 1 fall on Sunday when divisible by 7.
  const int64_t n = days + DateDelta;
  // Adding 7 keeps negative remainders in range. The origin gives n = 693594, remainder 6, so 7,
  // Saturday.
  return static_cast<int>((n % 7 + 7) % 7) + 1;
}

namespace {
TClock& ClockSlot() {
  // One slot for the whole process, empty until SetClock is called.
  static TClock clock;
  return clock;
}
}  // namespace

TDateTime SystemNow() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  const time_t secs = tv.tv_sec;
  localtime_r(&secs, &local);
  return ComposeDateTime(EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                         EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                                    static_cast<int>(tv.tv_usec / 1000)));
}

void SetClock(TClock Clock) { ClockSlot() = std::move(Clock); }
TDateTime Now() { return ClockSlot() ? ClockSlot()() : SystemNow(); }
TDateTime Date() { return std::trunc(Now()); }
TDateTime Time() {
  const TDateTime now = Now();
  // The fraction is taken as a positive value for dates before the origin as well, matching how
  // decoding reads it.
  return std::fabs(now - std::trunc(now));
}

}  // namespace platform::rtl
