/*
 * Tests text conversion of date-time values under changing format settings. UsLocale and IsoLocale
 * build settings, a German one comes from test support, and a TFormatSettingsGuard puts each into
 * effect for its scope. ClockGuard fixes the clock, so that text with no year is read against a
 * known date. The cases check FormatDateTime pictures, the locale-driven DateTimeToStr family,
 * parsing in each locale's field order, refusal messages and round trips.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Locale.h"
#include "platform/rtl/SysUtils.h"
#include "support/TestLocales.h"

using namespace platform::rtl;
using testsupport::GermanLocale;

namespace {

// Only the fields set here differ from a default TFormatSettings.
TFormatSettings UsLocale() {
  TFormatSettings s;
  s.DecimalSeparator = '.';
  s.DateSeparator = '/';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "m/d/yyyy";
  s.LongTimeFormat = "h:nn:ss";
  return s;
}

TFormatSettings IsoLocale() {
  TFormatSettings s;
  s.DateSeparator = '-';
  s.ShortDateFormat = "yyyy-mm-dd";
  s.LongTimeFormat = "hh:nn:ss";
  return s;
}

// 5 January 2024, 14:05:09.250
const TDateTime kMoment = EncodeDate(2024, 1, 5) + EncodeTime(14, 5, 9, 250);

class ClockGuard {
 public:
  // Makes the clock always return At; the destructor passes nullptr to SetClock when the guard
  // leaves scope.
  explicit ClockGuard(TDateTime At) {
    SetClock([At] { return At; });
  }
  ~ClockGuard() { SetClock(nullptr); }
};

TEST(FormatDateTime, WritesPictures) {
  TFormatSettingsGuard locale(UsLocale());
  struct Case {
    const char* Picture;
    const char* Text;
  };
  // An am/pm marker switches the hour to a 12-hour clock, so 14 shows as 02; "c" joins short date
  // and long time, and "ddddd" is the short date alone.
  const Case cases[] = {
      {"yyyy-mm-dd", "2024-01-05"},
      {"d/m/yy", "5/1/24"},
      {"dd.mm.yyyy hh:nn:ss.zzz", "05.01.2024 14:05:09.250"},
      {"h:mm", "14:05"},  // minutes right after an hour
      {"hh:nn am/pm", "02:05 pm"},
      {"h AM/PM", "2 PM"},
      {"h a/p", "2 p"},
      {"h ampm", "2 PM"},
      {"ddd dddd mmm mmmm", "Fri Friday Jan January"},
      {"'day' d \"of\" m", "day 5 of 1"},
      {"c", "1/5/2024 14:05:09"},
      {"ddddd", "1/5/2024"},
      {"tt", "14:05:09"},
      {"t", "14:05"},
      {"z", "250"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.Picture, kMoment), c.Text) << c.Picture;
}

TEST(DateTimeTexts, FollowTheLocale) {
  {
    TFormatSettingsGuard locale(UsLocale());
    EXPECT_EQ(DateTimeToStr(kMoment), "1/5/2024 14:05:09");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 1, 5)), "1/5/2024");  // midnight: no time
    EXPECT_EQ(DateToStr(kMoment), "1/5/2024");
    // Only the fraction counts for a time: 1.75 is 18:00 on the day after the origin.
    EXPECT_EQ(TimeToStr(1.75), "18:00:00");
  }
  TFormatSettingsGuard locale(GermanLocale());
  EXPECT_EQ(DateTimeToStr(kMoment), "05.01.2024 14:05:09");
  EXPECT_EQ(TimeToStr(0.25), "06:00:00");
  // Day 0 is the origin, 30 December 1899.
  EXPECT_EQ(DateToStr(0), "30.12.1899");
}

TEST(StrToDateTime, ReadsTheLocaleOrder) {
  // With the clock at 1 June 2024, text without a year is read as 2024.
  ClockGuard clock(EncodeDate(2024, 6, 1));
  struct Case {
    TFormatSettings Locale;
    const char* Text;
    TDateTime Value;
  };
  // Two-digit years fall in the window 1974 to 2073: 74 gives 1974, 73 gives 2073 and 30 gives
  // 2030.
  const Case cases[] = {
      {UsLocale(), "1/5/2024", EncodeDate(2024, 1, 5)},
      {UsLocale(), " 1 / 5 / 2024 ", EncodeDate(2024, 1, 5)},
      {UsLocale(), "1/5/2024 14:05:09", kMoment - EncodeTime(0, 0, 0, 250)},
      {UsLocale(), "1/5/2024 2:05 pm", EncodeDate(2024, 1, 5) + EncodeTime(14, 5, 0, 0)},
      {UsLocale(), "1/5", EncodeDate(2024, 1, 5)},     // the current year
      {UsLocale(), "1/5/30", EncodeDate(2030, 1, 5)},  // two digits: within 50 years back
      {UsLocale(), "1/5/74", EncodeDate(1974, 1, 5)},
      {UsLocale(), "1/5/73", EncodeDate(2073, 1, 5)},
      {UsLocale(), "14:05", EncodeTime(14, 5, 0, 0)},  // a time alone
      {GermanLocale(), "05.01.2024 14:05:09.250", kMoment},
      {GermanLocale(), "5.1.2024", EncodeDate(2024, 1, 5)},
      {IsoLocale(), "2024-01-05", EncodeDate(2024, 1, 5)},
      {UsLocale(), "12/30/1899 6:00", 0.25},
  };
  for (const auto& c : cases) {
    TFormatSettingsGuard locale(c.Locale);
    EXPECT_DOUBLE_EQ(StrToDateTime(c.Text), c.Value) << c.Text;
  }
  TFormatSettingsGuard locale(UsLocale());
  // Before the origin the time still counts forward within the day.
  EXPECT_DOUBLE_EQ(StrToDateTime("12/29/1899 6:00"), -1.25);
}

TEST(StrToDateTime, RefusesWithThePlatformTexts) {
  TFormatSettingsGuard locale(UsLocale());
  struct Case {
    TDateTime (*Parse)(std::string_view);
    const char* Text;
    const char* Message;
  };
  // StrToDate refuses text with a time part, StrToTime refuses a date, and a pm marker after an
  // hour above 12 is refused.
  const Case cases[] = {
      {StrToDateTime, "2/30/2024", "'2/30/2024' is not a valid date and time"},
      {StrToDateTime, "1/5/2024 x", "'1/5/2024 x' is not a valid date and time"},
      {StrToDateTime, "abc", "'abc' is not a valid date and time"},
      {StrToDateTime, "", "'' is not a valid date and time"},
      {StrToDate, "", "'' is not a valid date"},
      {StrToDate, "1/5/2024 10:00", "'1/5/2024 10:00' is not a valid date"},
      {StrToDate, "13/1/2024", "'13/1/2024' is not a valid date"},
      {StrToTime, "25:00", "'25:00' is not a valid time"},
      {StrToTime, "10:60", "'10:60' is not a valid time"},
      {StrToTime, "13:00 pm", "'13:00 pm' is not a valid time"},
      {StrToTime, "1/5/2024", "'1/5/2024' is not a valid time"},
  };
  for (const auto& c : cases) {
    try {
      c.Parse(c.Text);
      ADD_FAILURE() << c.Text;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(StrToTime, ReadsHoursMinutesSecondsAndMilliseconds) {
  TFormatSettingsGuard locale(UsLocale());
  struct Case {
    const char* Text;
    TDateTime Value;
  };
  // A lone number is an hour, so 6 is a quarter day; "12:00 AM" is midnight and "12:00 PM" noon; a
  // marker may come first; a fraction reads as milliseconds, so ".5" is 500 and ".007" is 7.
  const Case cases[] = {
      {"6", 0.25},
      {"18:00", 0.75},
      {"12:00 AM", 0},
      {"12:00 PM", 0.5},
      {"PM 1:30", EncodeTime(13, 30, 0, 0)},
      {"10:00:00.5", EncodeTime(10, 0, 0, 500)},
      {"10:00:00.007", EncodeTime(10, 0, 0, 7)},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToTime(c.Text), c.Value) << c.Text;
  TDateTime out = 7;
  // Four fraction digits are refused, and TryStrToTime leaves out unchanged on failure.
  EXPECT_FALSE(TryStrToTime("10:00:00.1234", out));
  EXPECT_EQ(out, 7);
}

TEST(DateTimeText, RoundTripsThroughTheLocaleTexts) {
  for (const TFormatSettings& s : {UsLocale(), GermanLocale(), IsoLocale()}) {
    TFormatSettingsGuard locale(s);
    // The milliseconds are dropped first because these locales write whole seconds only.
    const TDateTime seconds = kMoment - EncodeTime(0, 0, 0, 250);
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(seconds)), seconds) << s.ShortDateFormat;
    // DateToStr drops the time part, so only the date comes back.
    EXPECT_DOUBLE_EQ(StrToDate(DateToStr(seconds)), EncodeDate(2024, 1, 5));
  }
}

}  // namespace
