// The locale settings record: read once from the process locale, settable by tests.
#pragma once

#include <string>

namespace platform::rtl {

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongTimeFormat = "h:nn:ss";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
};

// The process-wide record. The first call reads it from the process locale (LC_ALL from the
// environment, with the C locale's fallbacks); library code never changes the C locale.
TFormatSettings& FormatSettings();
// The record the process locale gives, read anew (for tests and for a reset).
TFormatSettings ReadLocaleSettings();
// Replaces the process-wide record for as long as the guard lives (tests).
class TFormatSettingsGuard {
 public:
  explicit TFormatSettingsGuard(const TFormatSettings& Settings);
  ~TFormatSettingsGuard();
  TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
  TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

 private:
  TFormatSettings FSaved;
};

}  // namespace platform::rtl
