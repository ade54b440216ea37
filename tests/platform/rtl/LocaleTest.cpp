#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/rtl/Locale.h"

using namespace platform::rtl;

namespace {

// Sets LC_ALL for the life of the object and puts the old value back.
class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* Value) {
    if (const char* old = std::getenv("LC_ALL")) FSaved = old;
    setenv("LC_ALL", Value, 1);
  }
  ~ScopedLcAll() {
    if (FSaved)
      setenv("LC_ALL", FSaved->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  ScopedLcAll(const ScopedLcAll&) = delete;
  ScopedLcAll& operator=(const ScopedLcAll&) = delete;

 private:
  std::optional<std::string> FSaved;
};

// The C locale has no thousand separator and a two-digit year: the record keeps its own
// fallbacks for both; an unknown locale leaves every fallback.
TEST(Locale, TheCLocaleAndAnUnknownOneGiveTheFallbacks) {
  struct Case {
    const char* locale;
    const char* longTime;
  };
  const Case cases[] = {{"C", "hh:nn:ss"}, {"xx_XX.no-such-locale", "h:nn:ss"}};
  for (const Case& c : cases) {
    ScopedLcAll lcAll(c.locale);
    const TFormatSettings s = ReadLocaleSettings();
    EXPECT_EQ(s.DecimalSeparator, '.') << c.locale;
    EXPECT_EQ(s.ThousandSeparator, ',') << c.locale;
    EXPECT_EQ(s.ShortDateFormat, "m/d/yyyy") << c.locale;
    EXPECT_EQ(s.DateSeparator, '/') << c.locale;
    EXPECT_EQ(s.LongTimeFormat, c.longTime) << c.locale;
    EXPECT_EQ(s.TimeSeparator, ':') << c.locale;
    EXPECT_EQ(s.TimeAMString, "AM") << c.locale;
    EXPECT_EQ(s.TimePMString, "PM") << c.locale;
  }
}

TEST(Locale, GuardReplacesTheRecordForItsLifeOnly) {
  const TFormatSettings before = FormatSettings();
  {
    TFormatSettings german;
    german.DecimalSeparator = ',';
    german.ThousandSeparator = '.';
    german.ShortDateFormat = "dd.mm.yyyy";
    TFormatSettingsGuard guard(german);
    EXPECT_EQ(FormatSettings().DecimalSeparator, ',');
    EXPECT_EQ(FormatSettings().ShortDateFormat, "dd.mm.yyyy");
  }
  EXPECT_EQ(FormatSettings().DecimalSeparator, before.DecimalSeparator);
  EXPECT_EQ(FormatSettings().ShortDateFormat, before.ShortDateFormat);
}

}  // namespace
