#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Locale.h"
#include "support/MessageOf.h"
#include "support/TestLocales.h"
#include "translator/values/DisplayFormat.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

using namespace translator;
using platform::rtl::TFormatSettings;
using platform::rtl::TFormatSettingsGuard;

using testsupport::MessageOf;
using testsupport::PointLocale;

namespace {

// Comma decimals and full-stop thousands.
TFormatSettings CommaLocale() {
  TFormatSettings s;
  s.DecimalSeparator = ',';
  s.ThousandSeparator = '.';
  return s;
}

TDisplayFormat Fmt(const char* Mask, long double Scale = 1, int RoundFactor = 0,
                   bool EditMode = false, int ParseRounding = -1) {
  TDisplayFormat f;
  f.Mask = Mask;
  f.Scale = Scale;
  f.RoundFactor = RoundFactor;
  f.EditMode = EditMode;
  f.ParseRounding = ParseRounding;
  return f;
}

// ---- The mask engine ------------------------------------------------------------------------

struct MaskCase {
  const char* Mask;
  long double X;
  const char* Point;  // "." decimals, "," thousands
  const char* Comma;  // "," decimals, "." thousands
};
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
    EXPECT_EQ(FormatFloatMask(c.Mask, c.X, '.', ','), c.Point) << c.Mask << " " << (double)c.X;
    EXPECT_EQ(FormatFloatMask(c.Mask, c.X, ',', '.'), c.Comma) << c.Mask << " " << (double)c.X;
  }
}

TEST(FormatFloatMask, UsesTheLocaleSeparatorsByDefault) {
  TFormatSettingsGuard locale(CommaLocale());
  EXPECT_EQ(FormatFloatMask("#,##0.00", 1234.5L), "1.234,50");
  EXPECT_EQ(FormatFloatMask("0.0", std::numeric_limits<long double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloatMask("0.0", -std::numeric_limits<long double>::infinity()), "-INF");
}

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

TEST(StripMaskThousands, DropsTheMasksOwnCommasOutsideLiterals) {
  EXPECT_EQ(StripMaskThousands("#,##0.0"), "###0.0");
  EXPECT_EQ(StripMaskThousands("#,##0;(#,##0)"), "###0;(###0)");
  EXPECT_EQ(StripMaskThousands("\"a,b\" #,##0"), "\"a,b\" ###0");
  EXPECT_EQ(StripMaskThousands(""), "");
}

// ---- FormatValue of the number types ------------------------------------------------------

class DisplayFormats : public ::testing::Test {
 protected:
  TFormatSettingsGuard Locale{PointLocale()};
};

TEST_F(DisplayFormats, DoubleScalesRoundsAndMasks) {
  struct Case {
    TFormatSettings Locale;
    TDisplayFormat Format;
    double X;
    const char* Text;
  };
  const Case cases[] = {
      {PointLocale(), Fmt("#,##0.0", 1000), 1234567, "1,234.6"},
      {PointLocale(), Fmt("#,##0.0", 1000, 0, true), 1234567, "1234567.0"},
      {CommaLocale(), Fmt("#,##0.0", 1000), 1234567, "1.234,6"},
      // Edit mode strips the mask's thousand separators, not the locale's character: with
      // "." as thousand separator the decimals stay.
      {CommaLocale(), Fmt("#,##0.0", 1000, 0, true), 1234567, "1234567,0"},
      {PointLocale(), Fmt("0.000", 1, 100), 2.125, "2.130"},
      {PointLocale(), Fmt("0.000", 1, 100), -2.125, "-2.130"},
      {PointLocale(), Fmt("0.000", 1, 100, true), 2.125, "2.130"},
      {PointLocale(), Fmt(" 0.0 ", 1), 2, "2.0"},  // trimmed
      {PointLocale(), Fmt("", 1), 0.1, "0.1"},
  };
  for (const auto& c : cases) {
    TFormatSettingsGuard locale(c.Locale);
    const TValue shown = DoubleType->FormatValue(DoubleValue(c.X), c.Format);
    EXPECT_EQ(ValueAsString(shown), c.Text) << c.Format.Mask << " " << c.X;
    EXPECT_EQ(shown.DataType, GetStringType(static_cast<int>(shown.Str.size()), true));
  }
}

TEST_F(DisplayFormats, DoubleShowsThePlainTextOfWhatItCannotFormat) {
  const TValue shown = DoubleType->FormatValue(StringValue("abc"), Fmt("0.0"));
  EXPECT_EQ(shown.DataType, AnyStringType);
  EXPECT_EQ(shown.Str, "abc");
  EXPECT_EQ(DoubleType->FormatValue(DoubleValue(1.5), Fmt("0.0", 0)).Str, "1.5");  // Scale 0
  EXPECT_EQ(DoubleType->FormatValue(DoubleValue(1e300), Fmt("0", 1, 100)).Str, "1E300");
  // Edit mode catches nothing.
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>(
                [] { DoubleType->FormatValue(StringValue("abc"), Fmt("0.0", 1, 0, true)); }),
            "'abc' is not a valid floating point value");
}

TEST_F(DisplayFormats, IntegerShowsTheRoundedQuotientAndIgnoresTheMask) {
  struct Case {
    int32_t N;
    long double Scale;
    const char* Text;
  };
  const Case cases[] = {
      {1500, 1000, "2"},
      {-1500, 1000, "-2"},
      {1499, 1000, "1"},
      {7, 1, "7"},
      {2147483647, 0.001L, "2147483647000"},  // the whole quotient, not its low 32 bits
  };
  for (const auto& c : cases) {
    const TValue shown = IntegerType->FormatValue(IntegerValue(c.N), Fmt("0.00", c.Scale));
    EXPECT_EQ(shown.DataType, AnyStringType);
    EXPECT_EQ(shown.Str, c.Text) << c.N;
  }
  EXPECT_EQ(MessageOf<platform::rtl::EZeroDivide>(
                [] { IntegerType->FormatValue(IntegerValue(1), Fmt("", 0)); }),
            "Floating point division by zero");
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>(
                [] { IntegerType->FormatValue(StringValue("x"), Fmt("")); }),
            "'x' is not a valid integer value");
}

TEST_F(DisplayFormats, CurrencyFormatsExactCounts) {
  struct Case {
    TFormatSettings Locale;
    TDisplayFormat Format;
    Currency C;
    const char* Text;
  };
  const Case cases[] = {
      {PointLocale(), Fmt("#,##0.00"), 12345678, "1,234.57"},
      {PointLocale(), Fmt("#,##0.00", 1000), 12345678, "1.23"},
      {PointLocale(), Fmt("#,##0.00", 1, 0, true), 12345678, "1234.57"},
      {CommaLocale(), Fmt("#,##0.00", 1, 0, true), 12345678, "1234,57"},
      {CommaLocale(), Fmt("#,##0.0000"), 12345678, "1.234,5678"},
      {PointLocale(), Fmt("0.0000", 1, 10), 12345678, "1234.6000"},
      // An amount rounds as written: 1.005 goes up, though its nearest double lies below.
      {PointLocale(), Fmt("0.0000", 1, 100), 10050, "1.0100"},
      {PointLocale(), Fmt("0.0000", 1, 100), -10050, "-1.0100"},
      {PointLocale(), Fmt(""), 12345678, "1234.5678"},
  };
  for (const auto& c : cases) {
    TFormatSettingsGuard locale(c.Locale);
    EXPECT_EQ(ValueAsString(CurrencyType->FormatValue(CurrencyValue(c.C), c.Format)), c.Text)
        << c.Format.Mask << " " << c.C;
  }
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>(
                [] { CurrencyType->FormatValue(StringValue("abc"), Fmt("0")); }),
            "'abc' is not a valid floating point value");
  EXPECT_EQ(MessageOf<platform::rtl::EZeroDivide>(
                [] { CurrencyType->FormatValue(CurrencyValue(1), Fmt("0", 0)); }),
            "Floating point division by zero");
}

TEST_F(DisplayFormats, PercentShowsTimesAHundredWithASign) {
  struct Case {
    TValue Value;
    TDisplayFormat Format;
    const char* Text;
  };
  const Case cases[] = {
      {DoubleValue(0.5), Fmt("0"), "50 %"},
      {PercentValue(0.125), Fmt("0.0"), "12.5 %"},
      {PercentValue(0.125), Fmt(""), "12.5 %"},  // no mask: the general text
      {PercentValue(12.345), Fmt("#,##0.0"), "1,234.5 %"},
      {PercentValue(12.345), Fmt("#,##0.0", 1, 0, true), "1234.5 %"},
      {PercentValue(0.5), Fmt("0", 10), "5 %"},
      {PercentValue(0.12345), Fmt("0.000", 1, 10), "12.300 %"},
      {IntegerValue(2), Fmt("0"), "200 %"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValueAsString(PercentType->FormatValue(c.Value, c.Format)), c.Text);
  // A value whose type is not numeric is shown as its text.
  const TValue text = PercentType->FormatValue(StringValue("50"), Fmt("0"));
  EXPECT_EQ(text.DataType, AnyStringType);
  EXPECT_EQ(text.Str, "50");
  EXPECT_EQ(PercentType->FormatValue(PercentValue(0.5), Fmt("0", 0)).Str, "0.5");  // Scale 0
}

// ---- ParseText of the number types --------------------------------------------------------

struct ParseCase {
  const TDataType* Type;
  const char* Text;
  TDisplayFormat Format;
  double Value;  // the number read back with ValueAsDouble
};

TEST_F(DisplayFormats, ParseTextReadsNumbers) {
  const ParseCase cases[] = {
      {DoubleType, " 1 234.5 ", Fmt(""), 1234.5},
      {DoubleType, "1,234.5", Fmt(""), 1234.5},
      {DoubleType, "2.125", Fmt("", 1, 100, false, 0), 2.13},
      {DoubleType, "-2.125", Fmt("", 1, 100, false, 0), -2.13},
      {DoubleType, "2.125", Fmt("", 1, 100, false, -1), 2.125},
      {DoubleType, "1e300", Fmt("", 1, 100, false, 0), 1e300},  // no 64-bit whole part needed
      {DoubleType, "1.5", Fmt("", 1000), 1500},
      {DoubleType, "1234567.0", Fmt("#,##0.0", 1000, 0, true), 1234567},  // edit texts: unscaled
      {CurrencyType, "1.23456", Fmt("", 1, 0, false, -1), 1.2346},
      {CurrencyType, "2.125", Fmt("", 1, 100, false, 0), 2.13},
      {CurrencyType, "-2.125", Fmt("", 1, 100, false, 0), -2.13},
      {CurrencyType, "1.005", Fmt("", 1, 100, false, 0), 1.01},
      {CurrencyType, "1.5", Fmt("", 1000), 1500},
      {CurrencyType, "1.5", Fmt("", 1000, 0, true), 1.5},
      {PercentType, "12.5 %", Fmt(""), 0.125},
      {PercentType, "12.5%", Fmt(""), 0.125},
      {PercentType, "%", Fmt(""), 0.0},
      {PercentType, "12.375", Fmt("", 1, 100, false, 0), 0.1238},
      {PercentType, "5", Fmt("", 10), 0.5},
      {IntegerType, "2.5", Fmt(""), 3},
      {IntegerType, "-2.5", Fmt(""), -3},
      {IntegerType, "1,000", Fmt(""), 1000},
      {IntegerType, "-2147483648", Fmt(""), -2147483648.0},
      {IntegerType, "1.5", Fmt("", 1000), 1500},
      {IntegerType, "1.5", Fmt("", 1000, 0, true), 2},  // edit texts: unscaled, as all types
  };
  for (const auto& c : cases) {
    TValue v;
    EXPECT_TRUE(c.Type->ParseText(c.Text, v, c.Format)) << c.Type->GetTypeName() << " " << c.Text;
    EXPECT_EQ(v.DataType, c.Type);
    EXPECT_DOUBLE_EQ(ValueAsDouble(v), c.Value) << c.Type->GetTypeName() << " " << c.Text;
  }
}

TEST_F(DisplayFormats, ParseTextFollowsTheLocale) {
  TFormatSettingsGuard locale(CommaLocale());
  TValue v;
  EXPECT_TRUE(DoubleType->ParseText("1.234,5", v, Fmt("")));
  EXPECT_EQ(ValueAsDouble(v), 1234.5);
  EXPECT_TRUE(CurrencyType->ParseText("1 234,5678", v, Fmt("")));
  EXPECT_EQ(ReadData<Currency>(v), 12345678);
  EXPECT_TRUE(PercentType->ParseText("12,5 %", v, Fmt("")));
  EXPECT_EQ(ValueAsDouble(v), 0.125);
  EXPECT_FALSE(DoubleType->ParseText("1,2,3", v, Fmt("")));
}

TEST_F(DisplayFormats, ParseTextAnswersFalseWithTheTypedText) {
  const ParseCase cases[] = {
      {DoubleType, "12abc", Fmt(""), 0},
      {DoubleType, "", Fmt(""), 0},
      {DoubleType, "1e400", Fmt(""), 0},
      {CurrencyType, " 1 e20 ", Fmt(""), 0},
      {CurrencyType, "abc", Fmt(""), 0},
      {PercentType, "x%", Fmt(""), 0},
      {IntegerType, "12abc", Fmt(""), 0},
      // Numbers outside 32 bits would wrap silently: they are no integers.
      {IntegerType, "2147483648", Fmt(""), 0},
      {IntegerType, "-2147483649", Fmt(""), 0},
      {IntegerType, "1e10", Fmt(""), 0},
      {IntegerType, "3000000", Fmt("", 1000), 0},
  };
  for (const auto& c : cases) {
    TValue v;
    EXPECT_FALSE(c.Type->ParseText(c.Text, v, c.Format)) << c.Type->GetTypeName() << " " << c.Text;
    EXPECT_EQ(v.DataType, AnyStringType);
    EXPECT_EQ(v.Str, c.Text);
  }
}

TEST_F(DisplayFormats, ParseTextPassesOtherFailuresOn) {
  TValue v;
  EXPECT_EQ(MessageOf<platform::rtl::EOverflow>(
                [&] { DoubleType->ParseText("1e300", v, Fmt("", 1e10L)); }),
            "Floating point overflow");
  EXPECT_EQ(MessageOf<platform::rtl::EInvalidOp>(
                [&] { CurrencyType->ParseText("900000000000000", v, Fmt("", 1000)); }),
            "Invalid floating point operation");
  // The largest amount whose fraction rounds up to a whole unit.
  EXPECT_EQ(MessageOf<platform::rtl::EIntOverflow>([&] {
              CurrencyType->ParseText("922337203685477.5807", v, Fmt("", 1, 1, false, 0));
            }),
            "Integer overflow");
}

TEST_F(DisplayFormats, FormatAndParseAreInverse) {
  struct Case {
    const TDataType* Type;
    TValue Value;
    TDisplayFormat Format;
  };
  const Case cases[] = {
      {PercentType, PercentValue(0.125), Fmt("0.0")},
      {DoubleType, DoubleValue(1234567), Fmt("#,##0.0", 1000, 0, true)},
      {DoubleType, DoubleValue(1234500), Fmt("#,##0.0", 1000)},
      {CurrencyType, CurrencyValue(12345678), Fmt("#,##0.0000", 1, 0, true)},
      {PercentType, PercentValue(0.125), Fmt("#,##0.0", 1, 0, true)},
      {IntegerType, IntegerValue(4000), Fmt("", 1000)},
  };
  for (const TFormatSettings& locale : {PointLocale(), CommaLocale()}) {
    TFormatSettingsGuard guard(locale);
    for (const auto& c : cases) {
      const std::string text = ValueAsString(c.Type->FormatValue(c.Value, c.Format));
      TValue back;
      EXPECT_TRUE(c.Type->ParseText(text, back, c.Format)) << text;
      EXPECT_EQ(c.Type->Compare(back, c.Value), 0) << c.Type->GetTypeName() << " " << text;
    }
  }
}

}  // namespace
