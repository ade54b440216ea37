/*
 * Checks the library's text and number conversions against fixed case tables. It covers integer
 * parsing in decimal and hex with its error message, trimming, one-based search, and byte
 * comparison with optional ASCII case folding. It also covers float digit extraction and
 * formatting, locale-aware float parsing, assertion messages, and TObject class names and serials.
 * Most tests loop over a table and stream each input into the failure message, so a failing row is
 * named.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/rtl/Locale.h"
#include "platform/rtl/SysUtils.h"

using namespace platform::rtl;

namespace {

struct IntCase {
  const char* text;
  int32_t expected;
};
// Hex takes a $ or 0x prefix and may follow a sign. Leading whitespace, a plus sign and leading
// zeros are accepted, and both ends of the 32-bit range parse.
const IntCase kIntegers[] = {
    {"12", 12},
    {" -7", -7},
    {"+5", 5},
    {"\t\n42", 42},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"$FF", 255},
    {"0x7fffffff", INT32_MAX},
    {"-$10", -16},
    {"007", 7},
};

TEST(StrToInt, AcceptsDecimalAndHexIntegers) {
  for (const auto& c : kIntegers) EXPECT_EQ(StrToInt(c.text), c.expected) << c.text;
}

// Refused inputs include trailing blanks, a bare sign or prefix, and a sign followed by a space.
// So is any value outside the 32-bit range, decimal or hex, such as $100000000, which is 2^32.
const char* const kNotIntegers[] = {
    "",
    " ",
    "abc",
    "12a",
    "12 ",
    "1.5",
    "2147483648",
    "-2147483649",
    "$",
    "0x",
    "+",
    "- 1",
    "99999999999999999999",
    "$100000000",
};

TEST(StrToInt, RefusesOtherTextWithThePlatformMessage) {
  for (const char* text : kNotIntegers) {
    // v starts at a sentinel so the test can see that a refused text leaves the output untouched.
    int32_t v = 99;
    EXPECT_FALSE(TryStrToInt(text, v)) << text;
    EXPECT_EQ(v, 99) << text;
    try {
      StrToInt(text);
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      // The message quotes the input exactly as given, so the empty text gives two adjacent
      // quotes.
      EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
    }
  }
}

TEST(StrToInt64, CoversTheWholeRange) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  // One past INT64_MAX must raise rather than wrap around.
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(Trim, RemovesBytesAtOrBelowBlankOnly) {
  // Every byte up to the blank counts as blank, including control bytes such as 0x01 and 0x1f,
  // while inner spaces stay.
  EXPECT_EQ(Trim(" \t\r\n\x01 ab c \x1f"), "ab c");
  EXPECT_EQ(TrimLeft("  x  "), "x  ");
  EXPECT_EQ(TrimRight("  x  "), "  x");
  EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");  // high bytes are text
  EXPECT_EQ(Trim("   "), "");
}

// Pos(sub, s, offset) starts at a one-based offset. An empty needle, an offset of zero or past the
// end, or a needle longer than the text all give 0. For example, "a" in "aXa" from offset 2 skips
// the first a and answers 3.
TEST(Pos, IsOneBasedWithZeroForAbsent) {
  struct Case {
    const char* sub;
    const char* s;
    size_t offset, expected;
  } cases[] = {
      {"b", "abc", 1, 2}, {"x", "abc", 1, 0}, {"", "abc", 1, 0},   {"a", "aXa", 2, 3},
      {"a", "abc", 4, 0}, {"a", "abc", 0, 0}, {"abc", "ab", 1, 0}, {"c", "abc", 3, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pos(c.sub, c.s, c.offset), c.expected) << c.sub << " in " << c.s;
}

// CompareText folds only a-z and A-Z. CompareStr compares unsigned bytes, so 'B' (66) sorts before
// 'a' (97), 0xe9 sorts after 'z', and a prefix sorts before the longer text.
TEST(CompareText, FoldsOnlyAsciiLettersAndReadsBytesUnsigned) {
  EXPECT_EQ(CompareText("abc", "ABC"), 0);
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_NE(CompareText("\xe9", "\xc9"), 0);  // no locale folding
  EXPECT_GT(CompareStr("\xe9", "z"), 0);      // unsigned bytes
  EXPECT_LT(CompareStr("ab", "abc"), 0);
  EXPECT_LT(CompareStr("B", "a"), 0);
  EXPECT_TRUE(SameText("Hello", "hELLO"));
  EXPECT_EQ(UpperCase("ab\xe9z"), "AB\xe9Z");
  EXPECT_EQ(LowerCase("AB\xc9Z"), "ab\xc9z");
}

// The ten-byte cases differ only after the first eight bytes, so a word-at-a-time comparison must
// still handle the tail. With folding, "a" becomes 'A' (65), which sorts before '[' (91).
TEST(CompareBytes, OrdersByTheFirstDifferenceAcrossWordBoundaries) {
  struct Case {
    const char *a, *b;
    bool fold;
    int sign;
  } cases[] = {
      {"abcdefgh", "abcdefgh", false, 0},
      {"abcdefghij", "abcdefghik", false, -1},  // past the first eight-byte word
      {"abcdefghij", "ABCDEFGHIJ", true, 0},
      {"abcdefghij", "ABCDEFGHIJ", false, 1},
      {"abcdefgh\xe9", "abcdefgh\xc9", true, 1},  // only a-z fold; bytes are unsigned
      {"abcdefgh", "abcdefghi", false, -1},
      {"[", "a", true, 1},  // folded 'A' sorts before '['
      {"", "", true, 0},
  };
  for (const auto& c : cases) {
    const int r = CompareBytes(c.a, c.b, c.fold);
    // (r > 0) - (r < 0) reduces any result to -1, 0 or 1; each case is also run reversed and must
    // flip its sign.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    const int back = CompareBytes(c.b, c.a, c.fold);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " / " << c.a;
  }
  EXPECT_EQ(UpCase('a'), 'A');
  EXPECT_EQ(UpCase('z'), 'Z');
  EXPECT_EQ(UpCase('{'), '{');
  // UpCase leaves non-letters such as '{' and every byte above 127 unchanged.
  EXPECT_EQ(UpCase('\xe9'), '\xe9');
}

// The exact answer, not only its sign, against a byte-by-byte model: texts of every length up
// to five words that differ at every place (inside a word, on its edges, in the bytes after the
// last whole word), only in case, only in length, or in bytes above 127.
TEST(CompareBytes, GivesTheFirstDifferenceLikeAByteLoop) {
  // The model returns the difference of the first unequal unsigned bytes, taken after UpCase when
  // folding. When one text is a prefix of the other it returns the length difference; for example,
  // "ab" against "abc" gives -1.
  const auto model = [](std::string_view A, std::string_view B, bool Fold) {
    for (size_t i = 0; i < std::min(A.size(), B.size()); ++i) {
      const int a = static_cast<unsigned char>(Fold ? UpCase(A[i]) : A[i]);
      const int b = static_cast<unsigned char>(Fold ? UpCase(B[i]) : B[i]);
      if (a != b) return a - b;
    }
    return static_cast<int>(A.size()) - static_cast<int>(B.size());
  };
  // The alphabet mixes both cases of a few letters, the neighbours of the letter ranges ('[', '`',
  // '{'), the bytes around 127, a digit and a space. Random texts therefore hit the folding and
  // signedness edges.
  const std::string alphabet =
      "aAbBzZ[`{\x7f\x80\xe9\xff"
      "0 ";
  // A fixed seed gives the same texts on every run, so a failure repeats.
  std::mt19937 random(3);
  const auto pick = [&] { return alphabet[random() % alphabet.size()]; };
  // Lengths from 0 to 40 span up to five eight-byte words plus every possible tail length.
  for (size_t length = 0; length <= 40; ++length) {
    std::string base;
    for (size_t i = 0; i < length; ++i) base += pick();
    // at visits every position and one past the end. pick may return the byte already there, which
    // gives an equal pair that the model also covers.
    for (size_t at = 0; at <= length; ++at) {
      std::string other = base;
      if (at < length) {
        other[at] = pick();
      } else {
        other += pick();  // one text begins the other
      }
      // base is also compared with its own first at bytes and with the changed text plus a tail,
      // which tests length differences on both sides of the changed byte.
      for (const std::string& b : {other, base.substr(0, at), other + "tail"}) {
        for (const bool fold : {false, true}) {
          // ASSERT stops at the first mismatch instead of reporting thousands of failures.
          ASSERT_EQ(CompareBytes(base, b, fold), model(base, b, fold))
              << length << " at " << at << " fold " << fold;
          ASSERT_EQ(CompareBytes(b, base, fold), model(b, base, fold))
              << length << " at " << at << " fold " << fold;
        }
      }
    }
  }
}

// Digits holds the significant digits without trailing zeros, and Exponent places the decimal
// point before them. So 100 is "1" with exponent 3 (0.1 × 10^3), and 0.000125 is "125" with
// exponent -3. Zero gives empty digits and exponent 0.
TEST(FloatToDigits, GivesTheRoundedSignificantDigitsAndThePointPosition) {
  struct Case {
    long double value;
    int precision;
    const char* digits;
    int exponent;
    bool negative;
  } cases[] = {
      {0, 15, "", 0, false},
      {100.0L, 15, "1", 3, false},
      {-2.25L, 15, "225", 1, true},
      {0.000125L, 15, "125", -3, false},
      {1.0L / 3, 5, "33333", 0, false},
      {2.0L / 3, 5, "66667", 0, false},  // rounded at the last kept digit
      {9.99996L, 5, "1", 2, false},      // rounding carries into a new place
      {1e300L, 18, "1", 301, false},
  };
  for (const auto& c : cases) {
    const TFloatDigits d = FloatToDigits(c.value, c.precision);
    EXPECT_EQ(d.Digits, c.digits) << (double)c.value;
    EXPECT_EQ(d.Exponent, c.exponent) << (double)c.value;
    EXPECT_EQ(d.Negative, c.negative) << (double)c.value;
  }
}

// Values are rounded to fifteen significant digits, so 0.1+0.2 prints 0.3 and 2/3 ends in 7. Plain
// notation holds for exponents from -3 to 15 as FloatToDigits counts them; 1e15 has exponent 16
// and 0.00001 has -4, so both switch to E notation.
TEST(FloatToStr, WritesFifteenSignificantDigits) {
  struct Case {
    long double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {1.5L, "1.5"},
      {-2.25L, "-2.25"},
      {0.1L + 0.2L, "0.3"},
      {1.0L / 3, "0.333333333333333"},
      {123456789012345.0L, "123456789012345"},
      {1e15L, "1E15"},
      {1e20L, "1E20"},
      {0.0001L, "0.0001"},
      {0.00001L, "1E-5"},
      {1.5e-7L, "1.5E-7"},
      {-1.25e300L, "-1.25E300"},
      {100.0L, "100"},
      {2.0L / 3, "0.666666666666667"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.value, '.'), c.expected) << c.expected;
  // NaN and infinities print as NAN and INF with a sign; the second argument is the decimal
  // separator used.
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN(), '.'), "NAN");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity(), '.'), "-INF");
  EXPECT_EQ(FloatToStr(1.5L, ','), "1,5");
}

TEST(StrToFloat, ReadsTheLocaleDecimalSeparator) {
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  // StrToFloat below reads the separators from the settings this guard installs.
  TFormatSettingsGuard guard(comma);
  EXPECT_EQ(StrToFloat(" 1,5 "), 1.5L);
  EXPECT_EQ(StrToFloat("-2E3"), -2000.0L);
  EXPECT_EQ(StrToFloat(",5"), 0.5L);
  // With ',' as the decimal separator, several inputs raise: '.', the thousands separator in
  // "1.000,5", a missing mantissa or exponent digits, a lone separator, and trailing text.
  // Surrounding blanks are accepted.
  for (const char* bad : {"1.5", "", "1,5x", "e5", "1E", "1.000,5", ","}) {
    try {
      StrToFloat(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + bad + "' is not a valid floating point value");
    }
  }
}

TEST(Assertion, MessageNamesTextPathAndLine) {
  // The path and line are appended in parentheses after the text.
  EXPECT_EQ(AssertionMessage("TList.Get: Index < Count", "translator\\StandardView", 42),
            "TList.Get: Index < Count (translator\\StandardView, line 42)");
  try {
    // A false condition raises EAssertionFailed whose message starts with the text, checked by
    // rfind at position 0, and names this file and line.
    RTL_ASSERT(1 + 1 == 3, "Test: arithmetic");
    FAIL();
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("Test: arithmetic (", 0), 0u);
    EXPECT_NE(e.Message().find("SysUtilsTest.cpp, line "), std::string::npos);
  }
  EXPECT_NO_THROW(RTL_ASSERT(true, "never"));
}

// It declares no class record of its own, yet ClassName still reports the most derived name.
class TMyWidget : public TObject {};

TEST(TObject, ReportsTheMostDerivedClassNameAndAUniqueSerial) {
  TObject base;
  TMyWidget widget;
  EXPECT_EQ(base.ClassName(), "TObject");
  EXPECT_EQ(widget.ClassName(), "TMyWidget");
  EXPECT_EQ(EConvertError("x").ClassName(), "EConvertError");
  // A copy gets a serial of its own, and serials grow with construction order, so base, made
  // first, has the smaller one.
  TMyWidget copy = widget;
  EXPECT_NE(copy.SerialNumber(), widget.SerialNumber());
  EXPECT_LT(base.SerialNumber(), widget.SerialNumber());
}

class TDeclared : public TObject {
  // The macro supplies the name, parent and unit that ClassInfo returns and that InheritsFrom
  // follows up the chain.
  RTL_CLASS_INFO(TDeclared, TObject, "TestUnit")
};

TEST(TObject, ClassInfoChainsToTheParent) {
  TDeclared d;
  EXPECT_STREQ(d.ClassInfo().Name, "TDeclared");
  EXPECT_STREQ(d.ClassInfo().UnitName, "TestUnit");
  EXPECT_TRUE(d.InheritsFrom(TObject::StaticClassInfo()));
  EXPECT_FALSE(TObject().InheritsFrom(TDeclared::StaticClassInfo()));
}

}  // namespace
