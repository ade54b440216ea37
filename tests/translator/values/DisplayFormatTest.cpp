/*
 * Checks the number mask engine. FormatFloatMask writes a long double through a mask using
 * separators given by the caller or taken from the locale, and FormatCurrencyMask writes a
 * currency count exactly. StripMaskThousands removes a mask's grouping commas. Every row of kMasks
 * is written twice, once with a point and once with a comma as decimal separator. In a mask, '.'
 * and ',' therefore stand for the decimal and thousands places, not for literal characters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Locale.h"
#include "support/TestLocales.h"
#include "translator/values/DisplayFormat.h"

using namespace translator;
using platform::rtl::TFormatSettings;
using platform::rtl::TFormatSettingsGuard;

using testsupport::PointLocale;

namespace {

// Comma decimals and full-stop thousands.
TFormatSettings CommaLocale() {
  // Its separators are the reverse of the point locale's, so a text that follows the locale can be
  // told apart from one that ignores it.
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '.';
  return s;
}

// ---- The mask engine ------------------------------------------------------------------------

struct MaskCase {
  const char* Mask;
  long double X;
  const char* Point;  // "." decimals, "," thousands
  const char* Comma;  // "," decimals, "." thousands
};
// Further rules the table fixes: "E+" always writes the exponent's sign and "E-" writes only a
// minus. The count of integer digits before the exponent sets the scale, so "00.0E+0" writes
// 1234.5 as 12.3E+2. A third section replaces any value shown as zero, and -9.999 rounds up into
// the next power, giving -1.00E+01.
const MaskCase kMasks[] = {
    {"0.00", 2.125L, "2.13", "2,13"},  // half away from zero on the decimal digits
    {"0.00", -2.125L, "-2.13", "-2,13"},
    {"0.00", 0.005L, "0.01", "0,01"},
    {"0.00", 0.004L, "0.00", "0,00"},
    {"0.00", -0.001L, "0.00", "0,00"},  // shown as zero: no sign
    {"#,##0.0", 1234.567L, "1,234.6", "1.234,6"},
    {"#,##0", 1234567, "1,234,567", "1.234.567"},
    {"#,##0.00", -1234567.891L, "-1,234,567.89", "-1.234.567,89"},
    {"#,##0", 999, "999", "999"},
    {"0", 0.5L, "1", "1"},
    {"0", -0.5L, "-1", "-1"},
    {"000", 7, "007", "007"},
    {"#", 123, "123", "123"},
    {"#", 0, "", ""},
    {"0.##", 1, "1", "1"},
    {"0.##", 1.5L, "1.5", "1,5"},
    {"0.0#", 1.5L, "1.5", "1,5"},
    {".00", 0.5L, ".50", ",50"},
    {"0.0", 1e20L, "100000000000000000000.0", "100000000000000000000,0"},
    {"0.00;(0.00)", -1.5L, "(1.50)", "(1,50)"},
    {"0.00;(0.00)", 1.5L, "1.50", "1,50"},
    {"0.00;(0.00);\"zero\"", 0, "zero", "zero"},
    {"0.00;(0.00);\"zero\"", -0.001L, "zero", "zero"},
    {"0.00;;\"zero\"", -1.5L, "-1.50", "-1,50"},  // an empty section falls back to the first
    {"0.00E+00", 1234.5L, "1.23E+03", "1,23E+03"},
    {"0.00E+00", 0.00012345L, "1.23E-04", "1,23E-04"},
    {"0.0E-0", 1234.5L, "1.2E3", "1,2E3"},
    {"0.0e-00", 0.05L, "5.0e-02", "5,0e-02"},
    {"00.0E+0", 1234.5L, "12.3E+2", "12,3E+2"},
    {"0.00E+00", 0, "0.00E+00", "0,00E+00"},
    {"0.00E+00", -9.999L, "-1.00E+01", "-1,00E+01"},
    {"\"$\"#,##0.00", 1234.5L, "$1,234.50", "$1.234,50"},
    {"0 'kg'", 5, "5 kg", "5 kg"},
    {"0 \"a,b.c\"", 5, "5 a,b.c", "5 a,b.c"},  // literals keep their characters
    {"", 1.5L, "1.5", "1,5"},                  // no mask: the general text
    {"", -1e20L, "-1E20", "-1E20"},
};

TEST(FormatFloatMask, WritesNumbersThroughMasks) {
  for (const auto& c : kMasks) {
    // The third and fourth arguments are the decimal and then the thousands separator.
    EXPECT_EQ(FormatFloatMask(c.Mask, c.X, '.', ','), c.Point) << c.Mask << " " << (double)c.X;
    EXPECT_EQ(FormatFloatMask(c.Mask, c.X, ',', '.'), c.Comma) << c.Mask << " " << (double)c.X;
  }
}

// Without separators the guarded comma locale's are used. NaN and infinity are written as "NAN"
// and "-INF" whatever the mask.
TEST(FormatFloatMask, UsesTheLocaleSeparatorsByDefault) {
  TFormatSettingsGuard locale(CommaLocale());
  EXPECT_EQ(FormatFloatMask("#,##0.00", 1234.5L), "1.234,50");
  EXPECT_EQ(FormatFloatMask("0.0", std::numeric_limits<long double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloatMask("0.0", -std::numeric_limits<long double>::infinity()), "-INF");
}

// A count is ten-thousandths of a unit, so the maximum count rounds .5807 to .58 with two places.
// 1250 counts are 0.125 and round to 0.13. In the last case the third section "-" replaces zero.
TEST(FormatCurrencyMask, WritesCountsExactly) {
  struct Case {
    const char* Mask;
    Currency C;
    const char* Text;
  };
  const Case cases[] = {
      {"#,##0.00", std::numeric_limits<Currency>::max(), "922,337,203,685,477.58"},
      {"#,##0.0000", std::numeric_limits<Currency>::min(), "-922,337,203,685,477.5808"},
      {"0.0000", 1, "0.0001"},
      {"0.00", 1250, "0.13"},
      {"0.00", -1250, "-0.13"},
      {"", -25000, "-2.5"},
      {"0.00;(0.00);-", 0, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCurrencyMask(c.Mask, c.C, '.', ','), c.Text);
}

// Each section is stripped on its own, and a comma inside a quoted literal is kept.
TEST(StripMaskThousands, DropsTheMasksOwnCommasOutsideLiterals) {
  EXPECT_EQ(StripMaskThousands("#,##0.0"), "###0.0");
  EXPECT_EQ(StripMaskThousands("#,##0;(#,##0)"), "###0;(###0)");
  EXPECT_EQ(StripMaskThousands("\"a,b\" #,##0"), "\"a,b\" ###0");
  EXPECT_EQ(StripMaskThousands(""), "");
}

}  // namespace
