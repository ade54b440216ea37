/*
 * Checks the date and time helpers against fixed cases. A date is a serial day number counted from
 * 1899-12-30, and the time is the fraction of a day added to it. Each encoded case is decoded
 * again, so one table tests both directions. Out-of-range fields raise EConvertError and values
 * without a millisecond count raise EInvalidOp, each with a fixed message. Leap years, the day of
 * the week and the replaceable clock are checked on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

using namespace platform::rtl;

namespace {

// A calendar date and the serial it must encode to.
struct DateCase {
  int y, m, d;
  double serial;
};
// Day 0 is 1899-12-30, so 1900-01-01 is 2. 1900-03-01 is 2 + 31 + 28 = 61, because 1900 has no 29
// February. Dates before the origin are negative, down to year 1 at -693593.
const DateCase kDates[] = {
    {1899, 12, 30, 0},  {1899, 12, 31, 1},       {1900, 1, 1, 2},     {1899, 12, 29, -1},
    {1900, 3, 1, 61},   {2000, 2, 29, 36585},    {2000, 3, 1, 36586}, {2024, 2, 29, 45351},
    {1, 1, 1, -693593}, {9999, 12, 31, 2958465}, {1970, 1, 1, 25569}, {1800, 1, 1, -36522},
};

TEST(EncodeDate, CountsDaysFromTheOrigin) {
  for (const auto& c : kDates) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    int y, m, d;
    DecodeDate(c.serial, y, m, d);
    // The fields are packed into one number, so 2000-02-29 becomes 20000229 and one comparison
    // reports the whole date.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d) << c.serial;
  }
}

TEST(EncodeDate, RefusesImpossibleDates) {
  const int bad[][3] = {{1900, 2, 29}, {2023, 2, 29}, {2024, 13, 1}, {2024, 0, 1},
                        {2024, 4, 31}, {0, 1, 1},     {10000, 1, 1}, {2024, 1, 0}};
  for (const auto& b : bad) {
    // out starts at 123 so that the next check can show a refused date leaves the output
    // untouched.
    TDateTime out = 123;
    EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], out));
    EXPECT_EQ(out, 123);
    try {
      EncodeDate(b[0], b[1], b[2]);
      ADD_FAILURE();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to date encode");
    }
  }
}

TEST(LeapYears, FollowTheGregorianRule) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  // A month out of range yields 0 here rather than raising.
  EXPECT_EQ(DaysInMonth(2024, 13), 0);
}

TEST(EncodeTime, IsAFractionOfTheDayAndChecksRanges) {
  EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
  EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  // The last millisecond of a day lies one millisecond short of 1.0, so the comparison allows for
  // rounding.
  EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), (MSecsPerDay - 1.0) / MSecsPerDay);
  const int bad[][4] = {
      {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& b : bad) {
    try {
      EncodeTime(b[0], b[1], b[2], b[3]);
      ADD_FAILURE();
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "Invalid argument to time encode");
    }
  }
}

// A negative value takes its date from the integer part and its time from the absolute fraction,
// so -1.25 is day -1, 1899-12-29, at 0.25 of a day, 06:00.
TEST(DecodeTime, ReadsNegativeDateTimesFromTheAbsoluteFraction) {
  struct Case {
    double value;
    int y, m, d, h, n, s, ms;
  } cases[] = {
      {-1.25, 1899, 12, 29, 6, 0, 0, 0},       {-0.25, 1899, 12, 30, 6, 0, 0, 0},
      {2.75, 1900, 1, 1, 18, 0, 0, 0},         {36585.5 + 0.001 / 86400, 2000, 2, 29, 12, 0, 0, 1},
      {0.999999999, 1899, 12, 31, 0, 0, 0, 0},  // rounds to the next millisecond, the next day
  };
  for (const auto& c : cases) {
    int y, m, d, h, n, s, ms;
    DecodeDate(c.value, y, m, d);
    DecodeTime(c.value, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}),
              (std::vector<int>{c.y, c.m, c.d, c.h, c.n, c.s, c.ms}))
        << c.value;
  }
  // Composing goes the other way: the time is subtracted from a negative date, so day -1 and 06:00
  // give -1.25.
  EXPECT_EQ(ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0)), -1.25);
  EXPECT_EQ(ComposeDateTime(EncodeDate(1900, 1, 1), EncodeTime(18, 0, 0, 0)), 2.75);
}

// Date-times whose count of milliseconds is no 64-bit integer cannot be decoded.
TEST(DecodeDate, RefusesDateTimesWithoutAMillisecondCount) {
  // None of these fits a 64-bit count of milliseconds: -1.1e11 days is about -9.5e18 ms, below the
  // lowest int64 of about -9.22e18.
  const double refused[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -1.1e11};
  for (const double value : refused) {
    int a, b, c, d;
    const struct {
      const char* what;
      std::function<void()> action;
    } operations[] = {
        {"DecodeDate", [&] { DecodeDate(value, a, b, c); }},
        {"DecodeTime", [&] { DecodeTime(value, a, b, c, d); }},
        {"DayOfWeek", [&] { DayOfWeek(value); }},
    };
    for (const auto& op : operations) {
      try {
        op.action();
        ADD_FAILURE() << op.what << " " << value << ": no exception";
      } catch (const EInvalidOp& e) {
        EXPECT_EQ(e.Message(), "Invalid floating point operation") << op.what << " " << value;
      }
    }
  }
  int y, m, d;
  // 1e10 days is 8.64e17 ms, which still fits in 64 bits.
  DecodeDate(1e10, y, m, d);  // far beyond year 9999, but still a count
  EXPECT_GT(y, 9999);
}

TEST(DayOfWeek, StartsOnSunday) {
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 30)), 7);  // a Saturday
  EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 14)), 2);  // a Monday
  // -1.5 falls on day -1, 1899-12-29, a Friday, which is 6 when Sunday is 1.
  EXPECT_EQ(DayOfWeek(-1.5), 6);
}

TEST(Clock, CanBeReplacedAndRestored) {
  SetClock([] { return 45000.75; });
  EXPECT_EQ(Now(), 45000.75);
  EXPECT_EQ(Date(), 45000);
  EXPECT_EQ(Time(), 0.75);
  // nullptr puts the system clock back, so the last check only needs a current time later than
  // 2020.
  SetClock(nullptr);
  EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}

}  // namespace
