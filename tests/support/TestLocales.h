// Locale records that several test files set up alike, so that a case reads the same
// separators wherever it runs.
#pragma once

#include "platform/rtl/Locale.h"

namespace testsupport {

// Full-stop decimals and comma thousands.
inline platform::rtl::TFormatSettings PointLocale() {
  platform::rtl::TFormatSettings s;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  return s;
}

// Comma decimals, full-stop thousands and dates, day first, 24-hour times.
inline platform::rtl::TFormatSettings GermanLocale() {
  platform::rtl::TFormatSettings s;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '.';
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  s.ShortDateFormat = "dd.mm.yyyy";
  s.LongTimeFormat = "hh:nn:ss";
  return s;
}

}  // namespace testsupport
