/*
 * Checks the four standard number types (integer, double, currency and percent) through their
 * global instances. Covered are their constant descriptions, conversions to every kind of value,
 * text writing and parsing, arithmetic with its overflow and division-by-zero rules, SQL literals,
 * row buffers, and display formatting with a TDisplayFormat's scale, rounding factor, mask and
 * edit mode. The NumericTypes and DisplayFormats fixtures install the point locale before each
 * test body. Nested guards switch to the German locale and restore the previous settings when
 * their scope ends. A currency value is a signed 64-bit count of ten-thousandths, so 1.0 is 10000
 * counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Locale.h"
#include "support/MessageOf.h"
#include "support/TestLocales.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/DisplayFormat.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

using namespace translator;
using platform::rtl::TFormatSettings;
using platform::rtl::TFormatSettingsGuard;

using testsupport::GermanLocale;
using testsupport::MessageOf;
using testsupport::PointLocale;

namespace {

Currency Count(double Amount) { return static_cast<Currency>(std::llround(Amount * 10000)); }

class NumericTypes : public ::testing::Test {
 protected:
  // As a member, the guard is built before each test body and restores the previous settings once
  // the test ends.
  TFormatSettingsGuard Locale{PointLocale()};
};

// ---- Constant answers --------------------------------------------------------------------

TEST_F(NumericTypes, DescribeThemselves) {
  struct Case {
    const TDataType* Type;
    const char* Name;
    const char* SQLType;
    int Size, Width, Decimals;
    bool Aggregable, Complex;
    const char* InvalidKeyText;
  };
  // The percent type differs from the others in its display width of 10 and in not being
  // aggregable.
  const Case cases[] = {
      {IntegerType, "Integer", "int", 4, 12, 0, true, false,
       "The given value 'x' is not a valid integer!"},
      {DoubleType, "Float", "float", 8, 16, 1, true, true,
       "The given value 'x' is not a valid number!"},
      {CurrencyType, "Currency", "money", 8, 16, 2, true, true,
       "The given value 'x' is not a valid currency value!"},
      {PercentType, "Percent", "float", 8, 10, 1, false, true,
       "The given value 'x' is not a valid percent value!"},
  };
  // Each type's default value is its own zero and is not null. IsComplex on that zero is false
  // only for the integer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Type->GetTypeName(), c.Name);
    EXPECT_EQ(c.Type->GetSQLType(), c.SQLType);
    EXPECT_EQ(c.Type->GetDataSize(), c.Size);
    EXPECT_EQ(c.Type->GetDisplayWidth(), c.Width);
    EXPECT_EQ(c.Type->GetDecimals(), c.Decimals);
    EXPECT_EQ(c.Type->IsAggregable(), c.Aggregable);
    EXPECT_TRUE(c.Type->IsNumeric());
    EXPECT_TRUE(c.Type->IsStorable());
    EXPECT_FALSE(c.Type->IsDynamicSize());
    EXPECT_EQ(c.Type->GetAlignment(), taRightJustify);
    const TValue zero = c.Type->GetDefaultValue();
    EXPECT_EQ(zero.DataType, c.Type);
    EXPECT_EQ(c.Type->IsComplex(zero), c.Complex);
    EXPECT_FALSE(c.Type->IsNull(zero));
    EXPECT_EQ(ValueAsDouble(zero), 0.0);
    EXPECT_EQ(c.Type->GetInvalidValueText("x"), c.InvalidKeyText);
  }
}

// None of the four types adds a parameter, and FromParams ignores the unrelated "SIZE=12" entry,
// still giving the global instance.
TEST_F(NumericTypes, FromParamsGivesTheSharedInstanceAndGetParamsAddsNothing) {
  platform::rtl::TStringList params;
  IntegerType->GetParams(params);
  DoubleType->GetParams(params);
  CurrencyType->GetParams(params);
  PercentType->GetParams(params);
  EXPECT_EQ(params.Count(), 0);
  params.Add("SIZE=12");
  EXPECT_EQ(TIntegerType::FromParams(params), IntegerType);
  EXPECT_EQ(TDoubleType::FromParams(params), DoubleType);
  EXPECT_EQ(TCurrencyType::FromParams(params), CurrencyType);
  EXPECT_EQ(TPercentType::FromParams(params), PercentType);
}

// Each type's class is found in the factory by ClassName, and rebuilding from its empty parameters
// gives the same instance back.
TEST_F(NumericTypes, ParamsRoundTripThroughTheFactoryToTheSharedInstance) {
  for (const TDataType* type :
       {static_cast<const TDataType*>(IntegerType), static_cast<const TDataType*>(DoubleType),
        static_cast<const TDataType*>(CurrencyType), static_cast<const TDataType*>(PercentType)}) {
    platform::rtl::TStringList params;
    type->GetParams(params);
    const TDataTypeClass* cls = DataTypeFactory()->Find(type->ClassName());
    ASSERT_NE(cls, nullptr) << type->ClassName();
    EXPECT_EQ(cls->FromParams(params), type);
  }
}

// The number is kept in the value's data bytes and Str stays empty. The percent keeps the fraction
// 0.5 unscaled.
TEST_F(NumericTypes, MakeValueKeepsTheNumberAndNoText) {
  const TValue i = IntegerType->MakeValue(-7);
  EXPECT_EQ(ReadData<int32_t>(i), -7);
  EXPECT_TRUE(i.Str.empty());
  EXPECT_EQ(ReadData<Currency>(CurrencyType->MakeValue(Currency{125000})), 125000);
  EXPECT_EQ(ReadData<double>(PercentType->MakeValue(0.5)), 0.5);  // no factor of 100
  TValue out;
  // The overload that fills an existing value also sets its type.
  DoubleType->MakeValue(2.5, out);
  EXPECT_EQ(out.DataType, DoubleType);
  EXPECT_EQ(ReadData<double>(out), 2.5);
}

// ---- Conversions of own values ------------------------------------------------------------

TEST_F(NumericTypes, ReadOwnValuesAsEveryKind) {
  // The integer -3 reads as the day number -3.0 and as -30000 currency counts, and 4096 reads as
  // the pointer with that address.
  const TValue i = IntegerValue(-3);
  EXPECT_EQ(ValueAsString(i), "-3");
  EXPECT_TRUE(ValueAsBoolean(i));
  EXPECT_FALSE(ValueAsBoolean(IntegerValue(0)));
  EXPECT_EQ(ValueAsDateTime(i), -3.0);
  EXPECT_EQ(ValueAsDouble(i), -3.0);
  EXPECT_EQ(ValueAsCurrency(i), -30000);
  EXPECT_EQ(ValueAsPercent(i), -3.0);
  EXPECT_EQ(ValueAsPointer(IntegerValue(4096)), reinterpret_cast<void*>(4096));

  // 2.75 reads as the date 2.0 but as the time 2.75 unchanged, as the integer 3 and as 27500
  // counts.
  const TValue d = DoubleValue(2.75);
  EXPECT_EQ(ValueAsString(d), "2.75");
  EXPECT_TRUE(ValueAsBoolean(d));
  EXPECT_EQ(ValueAsDateTime(d), 2.75);
  EXPECT_EQ(ValueAsDate(d), 2.0);
  EXPECT_EQ(ValueAsTime(d), 2.75);
  EXPECT_EQ(ValueAsInteger(d), 3);
  EXPECT_EQ(ValueAsCurrency(d), 27500);
  EXPECT_EQ(ValueAsPercent(d), 2.75);

  // The amount -2.5 reads as the integer -3.
  const TValue c = CurrencyValue(Count(-2.5));
  EXPECT_EQ(ValueAsString(c), "-2.5");
  EXPECT_TRUE(ValueAsBoolean(c));
  EXPECT_EQ(ValueAsDouble(c), -2.5);
  EXPECT_EQ(ValueAsInteger(c), -3);
  EXPECT_EQ(ValueAsCurrency(c), -25000);
  EXPECT_EQ(ValueAsPercent(c), -2.5);

  // The percent 0.03125 is 312.5 counts.
  const TValue p = PercentValue(0.03125);
  EXPECT_EQ(ValueAsString(p), "0.03125");
  EXPECT_EQ(ValueAsDouble(p), 0.03125);
  EXPECT_EQ(ValueAsPercent(p), 0.03125);
  EXPECT_EQ(ValueAsCurrency(p), 312);  // 312.5 counts: the tie goes to the even count
  EXPECT_EQ(ValueAsCurrency(PercentValue(0.03135)), 314);
}

// Each refusal raises ETypeConversionError naming the value's type and the target kind. Object
// readings use the Pointer message and date and time readings use the DateTime message.
TEST_F(NumericTypes, RefuseTheKindsTheyCannotBe) {
  struct Case {
    TValue Value;
    std::function<void(const TValue&)> Read;
    const char* Message;
  };
  const Case cases[] = {
      {DoubleValue(1), [](const TValue& v) { ValueAsPointer(v); },
       "Cannot convert Double to Pointer!"},
      {DoubleValue(1), [](const TValue& v) { ValueAsObject(v); },
       "Cannot convert Double to Pointer!"},
      {CurrencyValue(1), [](const TValue& v) { ValueAsDateTime(v); },
       "Cannot convert Currency to DateTime!"},
      {CurrencyValue(1), [](const TValue& v) { ValueAsDate(v); },
       "Cannot convert Currency to DateTime!"},
      {CurrencyValue(1), [](const TValue& v) { ValueAsPointer(v); },
       "Cannot convert Currency to Pointer!"},
      {PercentValue(1), [](const TValue& v) { ValueAsBoolean(v); },
       "Cannot convert Percent to Boolean!"},
      {PercentValue(1), [](const TValue& v) { ValueAsDateTime(v); },
       "Cannot convert Percent to DateTime!"},
      {PercentValue(1), [](const TValue& v) { ValueAsTime(v); },
       "Cannot convert Percent to DateTime!"},
      {PercentValue(1), [](const TValue& v) { ValueAsPointer(v); },
       "Cannot convert Percent to Pointer!"},
      {PercentValue(1), [](const TValue& v) { ValueAsInteger(v); },
       "Cannot convert Percent to Integer!"},
  };
  // Each reading is run on its value, and the message of the conversion error it raises is
  // compared.
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>([&] { c.Read(c.Value); }), c.Message);
}

TEST_F(NumericTypes, PassForeignValuesToTheirOwnType) {
  // The percent type asked about a double value answers what the double type answers.
  EXPECT_TRUE(PercentType->GetAsBoolean(DoubleValue(0.5)));
  // So do the double and currency types, whose Boolean rule is their base's: a text is read
  // by the word list, not parsed as a number, and a percent value refuses in its own name.
  for (const TDataType* Type :
       {static_cast<const TDataType*>(DoubleType), static_cast<const TDataType*>(CurrencyType)}) {
    // The text "T" counts as true while "yes" does not, which shows a fixed word list rather than
    // a numeric parse.
    EXPECT_TRUE(Type->GetAsBoolean(StringValue("T"))) << Type->GetTypeName();
    EXPECT_FALSE(Type->GetAsBoolean(StringValue("yes"))) << Type->GetTypeName();
    EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>(
                  [&] { Type->GetAsBoolean(PercentValue(1)); }),
              "Cannot convert Percent to Boolean!")
        << Type->GetTypeName();
  }
  // The percent type reads a double value as the double type does, so 2.5 becomes the integer 3.
  EXPECT_EQ(PercentType->GetAsInteger(DoubleValue(2.5)), 3);
  // and a refusal always names the value's own type.
  EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>(
                [] { IntegerType->GetAsInteger(PercentValue(1)); }),
            "Cannot convert Percent to Integer!");
  // The integer type writes a double value with its fraction rather than rounding it.
  EXPECT_EQ(IntegerType->GetAsString(DoubleValue(1.5)), "1.5");
}

// Double and percent texts use the locale's decimal separator and up to 15 significant digits, as
// 1/3 shows. Large numbers are written with an exponent, "1E20". Currency texts are exact, with
// trailing zeros dropped, so 30000 counts give "3".
TEST_F(NumericTypes, FloatTextsFollowTheLocaleAndCurrencyTextsAreExact) {
  struct Case {
    TValue Value;
    const char* Point;
    const char* Comma;
  };
  const Case cases[] = {
      {DoubleValue(1234.5), "1234.5", "1234,5"},
      {DoubleValue(1.0 / 3), "0.333333333333333", "0,333333333333333"},
      {DoubleValue(1e20), "1E20", "1E20"},
      {PercentValue(-0.125), "-0.125", "-0,125"},
      {CurrencyValue(1), "0.0001", "0,0001"},
      {CurrencyValue(std::numeric_limits<Currency>::max()), "922337203685477.5807",
       "922337203685477,5807"},
      {CurrencyValue(std::numeric_limits<Currency>::min()), "-922337203685477.5808",
       "-922337203685477,5808"},
      {CurrencyValue(30000), "3", "3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValueAsString(c.Value), c.Point);
    // The guard lives inside the loop body, so each case is checked under the point locale first,
    // then under the German locale, and the point locale returns at the end of the iteration.
    TFormatSettingsGuard comma(GermanLocale());
    EXPECT_EQ(ValueAsString(c.Value), c.Comma);
  }
}

// ---- Convert ------------------------------------------------------------------------------

TEST_F(NumericTypes, ConvertReadsForeignValuesWithTheClassReader) {
  // Foreign values are read with the target type's reader. The double 12.5 becomes the integer 13,
  // blanks around " 42 " are ignored, and "1.23456" becomes 12346 counts because 12345.6 rounds
  // up. The percent text "50%" gives 50.0, not a fraction.
  EXPECT_EQ(ReadData<int32_t>(IntegerType->Convert(DoubleValue(12.5))), 13);
  EXPECT_EQ(ReadData<int32_t>(IntegerType->Convert(StringValue(" 42 "))), 42);
  EXPECT_EQ(ReadData<double>(DoubleType->Convert(IntegerValue(7))), 7.0);
  EXPECT_EQ(ReadData<Currency>(CurrencyType->Convert(StringValue("1.23456"))), 12346);
  EXPECT_EQ(ReadData<double>(PercentType->Convert(StringValue("50%"))), 50.0);
  EXPECT_EQ(ReadData<int32_t>(IntegerType->Convert(BooleanValue(true))), 1);
  // A value already of the type is copied byte for byte.
  const TValue own = CurrencyValue(5);
  const TValue copy = CurrencyType->Convert(own);
  EXPECT_EQ(copy.DataType, CurrencyType);
  EXPECT_EQ(std::memcmp(copy.Data, own.Data, 8), 0);
  // A decimal text is refused as an integer rather than rounded.
  EXPECT_EQ(
      MessageOf<platform::rtl::EConvertError>([] { IntegerType->Convert(StringValue("12.5")); }),
      "'12.5' is not a valid integer value");
}

// ---- Compare ------------------------------------------------------------------------------

TEST_F(NumericTypes, CompareAsSignedNumbers) {
  struct Case {
    const TDataType* Type;
    TValue A, B;
    int Sign;
  };
  // The integer extremes compare by sign, with no wrap from a subtraction, and the largest
  // currency count compares above 1.
  const Case cases[] = {
      {IntegerType, IntegerValue(2147483647), IntegerValue(-1), 1},
      {IntegerType, IntegerValue(-2147483647 - 1), IntegerValue(1), -1},
      {IntegerType, IntegerValue(5), DoubleValue(4.5), 0},  // 4.5 is read as 5
      {DoubleType, DoubleValue(0.1), DoubleValue(0.2), -1},
      {DoubleType, DoubleValue(3), IntegerValue(3), 0},
      {CurrencyType, CurrencyValue(-1), CurrencyValue(0), -1},
      {CurrencyType, CurrencyValue(std::numeric_limits<Currency>::max()), CurrencyValue(1), 1},
      {PercentType, PercentValue(0.5), PercentValue(0.25), 1},
  };
  for (const auto& c : cases) {
    const int r = c.Type->Compare(c.A, c.B);
    // Only the sign of each answer is checked, but the two calls after the loop pin the double and
    // currency answers to exactly -1 and 1.
    EXPECT_EQ((r > 0) - (r < 0), c.Sign)
        << c.Type->GetTypeName() << " " << ValueAsString(c.A) << " vs " << ValueAsString(c.B);
  }
  EXPECT_EQ(DoubleType->Compare(DoubleValue(1), DoubleValue(2)), -1);
  EXPECT_EQ(CurrencyType->Compare(CurrencyValue(9), CurrencyValue(2)), 1);
}

// A string that does not parse answers false instead of raising.
TEST_F(NumericTypes, IsNegativeBelowZeroAndNeverRaises) {
  EXPECT_TRUE(CurrencyType->IsNegative(CurrencyValue(-1)));
  EXPECT_FALSE(CurrencyType->IsNegative(CurrencyValue(0)));
  EXPECT_TRUE(IntegerType->IsNegative(IntegerValue(-5)));
  EXPECT_FALSE(DoubleType->IsNegative(DoubleValue(0.0)));
  EXPECT_TRUE(PercentType->IsNegative(PercentValue(-0.01)));
  EXPECT_FALSE(IntegerType->IsNegative(StringValue("abc")));  // the parse fails: not negative
}

// ---- Arithmetic ---------------------------------------------------------------------------

TEST_F(NumericTypes, IntegerArithmeticWrapsAround) {
  // Results wrap modulo 2^32. For example, the maximum plus 1 gives the minimum, 65536 * 65536 =
  // 2^32 gives 0, and the maximum times 2 gives -2. Division truncates toward zero, so -7 / 2 is
  // -3. Dividing the minimum by -1 and negating the minimum both give the minimum.
  const int32_t kMin = std::numeric_limits<int32_t>::min();
  const int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* Op;
    int32_t A, B, Result;
  };
  const Case cases[] = {
      {"+", kMax, 1, kMin},   {"+", 2, 3, 5},       {"-", kMin, 1, kMax}, {"-", 5, 7, -2},
      {"*", 65536, 65536, 0}, {"*", kMax, 2, -2},   {"/", -7, 2, -3},     {"/", 7, -2, -3},
      {"/", kMin, -1, kMin},  {"~", kMin, 0, kMin}, {"~", 5, 0, -5},
  };
  for (const auto& c : cases) {
    const TValue a = IntegerValue(c.A), b = IntegerValue(c.B);
    TValue r;
    switch (c.Op[0]) {
      case '+':
        r = IntegerType->Sum(a, b);
        break;
      case '-':
        r = IntegerType->Difference(a, b);
        break;
      case '*':
        r = IntegerType->Product(a, b);
        break;
      case '/':
        r = IntegerType->Quota(a, b);
        break;
      default:
        r = IntegerType->Negation(a);
    }
    EXPECT_EQ(r.DataType, IntegerType);
    EXPECT_EQ(ReadData<int32_t>(r), c.Result) << c.A << c.Op << c.B;
  }
  // Operands of any type are read as integers: the double 2.5 counts as 3.
  EXPECT_EQ(ValueAsInteger(IntegerType->Sum(IntegerValue(2), DoubleValue(2.5))), 5);
}

// Integer division by zero raises EDivByZero instead of answering a value.
TEST_F(NumericTypes, IntegerDivisionByZeroRaises) {
  EXPECT_EQ(MessageOf<platform::rtl::EDivByZero>(
                [] { IntegerType->Quota(IntegerValue(7), IntegerValue(0)); }),
            "Division by zero");
}

// Results are double values even when an operand is an integer.
TEST_F(NumericTypes, FloatArithmetic) {
  EXPECT_EQ(ValueAsDouble(DoubleType->Sum(DoubleValue(1.5), IntegerValue(2))), 3.5);
  EXPECT_EQ(ValueAsDouble(DoubleType->Difference(DoubleValue(1.5), DoubleValue(2))), -0.5);
  EXPECT_EQ(ValueAsDouble(DoubleType->Product(DoubleValue(1.5), DoubleValue(-2))), -3.0);
  EXPECT_EQ(ValueAsDouble(DoubleType->Quota(DoubleValue(1), DoubleValue(4))), 0.25);
  EXPECT_EQ(ValueAsDouble(DoubleType->Negation(DoubleValue(1.5))), -1.5);
  EXPECT_EQ(DoubleType->Sum(DoubleValue(1), DoubleValue(1)).DataType, DoubleType);

  // Percent arithmetic works on the stored fractions, so 0.5 * 0.5 is 0.25, and the result keeps
  // the percent type.
  const TValue p = PercentType->Product(PercentValue(0.5), PercentValue(0.5));
  EXPECT_EQ(p.DataType, PercentType);
  EXPECT_EQ(ReadData<double>(p), 0.25);
  EXPECT_EQ(ReadData<double>(PercentType->Sum(PercentValue(0.5), IntegerValue(1))), 1.5);
  EXPECT_EQ(ReadData<double>(PercentType->Quota(PercentValue(1), PercentValue(4))), 0.25);
  EXPECT_EQ(ReadData<double>(PercentType->Negation(PercentValue(0.5))), -0.5);
}

// An overflowing product or sum raises EOverflow rather than answering infinity, for the double
// and the percent type alike.
TEST_F(NumericTypes, FloatOverflowRaisesInsteadOfGivingInfinity) {
  const double big = std::numeric_limits<double>::max();
  EXPECT_EQ(MessageOf<platform::rtl::EOverflow>(
                [&] { DoubleType->Product(DoubleValue(big), DoubleValue(2)); }),
            "Floating point overflow");
  EXPECT_EQ(MessageOf<platform::rtl::EOverflow>(
                [&] { PercentType->Sum(PercentValue(big), PercentValue(big)); }),
            "Floating point overflow");
}

// A zero divisor, an overflowing quotient such as 1e300 / 1e-300, and an unreadable operand such
// as "x" all give the double 0. The largest count divided by one count overflows the counts and
// gives a currency 0.
TEST_F(NumericTypes, DivisionByZeroRulesDifferPerType) {
  // Double and currency give their zero, also for a failing division.
  EXPECT_EQ(ReadData<double>(DoubleType->Quota(DoubleValue(1), DoubleValue(0))), 0.0);
  EXPECT_EQ(ReadData<double>(DoubleType->Quota(DoubleValue(1e300), DoubleValue(1e-300))), 0.0);
  EXPECT_EQ(ReadData<double>(DoubleType->Quota(StringValue("x"), DoubleValue(2))), 0.0);
  EXPECT_EQ(ReadData<Currency>(CurrencyType->Quota(CurrencyValue(10000), CurrencyValue(0))), 0);
  EXPECT_EQ(ReadData<Currency>(CurrencyType->Quota(
                CurrencyValue(std::numeric_limits<Currency>::max()), CurrencyValue(1))),
            0);
  // The percent type raises the floating-point errors.
  EXPECT_EQ(MessageOf<platform::rtl::EZeroDivide>(
                [] { PercentType->Quota(PercentValue(1), PercentValue(0)); }),
            "Floating point division by zero");
  // 0 / 0 raises the invalid-operation error, not the division-by-zero one.
  EXPECT_EQ(MessageOf<platform::rtl::EInvalidOp>(
                [] { PercentType->Quota(PercentValue(0), PercentValue(0)); }),
            "Invalid floating point operation");
}

// Products and quotients are worked out on the counts and rounded to the nearest count, with ties
// going to the even count. For example, 1 / 3 is 10000 * 10000 / 30000 = 3333.3, giving 3333. And
// 1 / -0.0008 is 10000 * 10000 / -8 = -12500000.
TEST_F(NumericTypes, CurrencyArithmeticIsExactOnTheCounts) {
  struct Case {
    const char* Op;
    Currency A, B, Result;
  };
  const Case cases[] = {
      {"+", 1, 2, 3},
      {"-", 1, 3, -2},
      {"*", 1, 5000, 0},            // 0.0001 * 0.5 = 0.00005: the tie goes to the even count 0
      {"*", 3, 5000, 2},            // 0.00015 goes to 0.0002
      {"*", -3, 5000, -2},          // and its negative likewise
      {"*", 25000, 40000, 100000},  // 2.5 * 4 = 10
      {"/", 10000, 30000, 3333},    // 1 / 3
      {"/", 20000, 30000, 6667},    // 2 / 3
      {"/", -10000, 30000, -3333},
      {"/", 10000, -8, -12500000},  // 1 / -0.0008
      {"~", 5, 0, -5},
  };
  for (const auto& c : cases) {
    const TValue a = CurrencyValue(c.A), b = CurrencyValue(c.B);
    TValue r;
    switch (c.Op[0]) {
      case '+':
        r = CurrencyType->Sum(a, b);
        break;
      case '-':
        r = CurrencyType->Difference(a, b);
        break;
      case '*':
        r = CurrencyType->Product(a, b);
        break;
      case '/':
        r = CurrencyType->Quota(a, b);
        break;
      default:
        r = CurrencyType->Negation(a);
    }
    EXPECT_EQ(r.DataType, CurrencyType);
    EXPECT_EQ(ReadData<Currency>(r), c.Result) << c.A << c.Op << c.B;
  }
}

// Each case leaves the 64-bit count range and raises EIntOverflow. The product case is the maximum
// times 2.0, since 20000 counts are 2.0.
TEST_F(NumericTypes, CurrencyOverflowRaises) {
  const Currency kMax = std::numeric_limits<Currency>::max();
  const Currency kMin = std::numeric_limits<Currency>::min();
  const std::function<void()> cases[] = {
      [&] { CurrencyType->Sum(CurrencyValue(kMax), CurrencyValue(1)); },
      [&] { CurrencyType->Difference(CurrencyValue(kMin), CurrencyValue(1)); },
      [&] { CurrencyType->Product(CurrencyValue(kMax), CurrencyValue(20000)); },
      [&] { CurrencyType->Negation(CurrencyValue(kMin)); },
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf<platform::rtl::EIntOverflow>(c), "Integer overflow");
}

// 1e15 exceeds the largest amount, about 9.22e14, so neither currency reading can hold it. NaN and
// the infinities are refused the same way, with the message naming the value's own type.
TEST_F(NumericTypes, FloatsThatNoCountHoldsRaiseInsteadOfBeingCast) {
  for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e15, -1e15}) {
    EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>(
                  [&] { CurrencyType->Convert(DoubleValue(d)); }),
              "Cannot convert Double to Currency!")
        << d;
    EXPECT_EQ(
        MessageOf<platform::rtl::ETypeConversionError>([&] { ValueAsCurrency(PercentValue(d)); }),
        "Cannot convert Percent to Currency!")
        << d;
  }
  // For integers, only doubles outside 64 bits are refused, such as 1e30, while 2^32 + 7 keeps its
  // low 32 bits and reads as 7.
  for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e30, -1e30})
    EXPECT_EQ(
        MessageOf<platform::rtl::ETypeConversionError>([&] { ValueAsInteger(DoubleValue(d)); }),
        "Cannot convert Double to Integer!")
        << d;
  // Beyond 32 bits but inside 64 the integer reading wraps as it always has.
  EXPECT_EQ(ValueAsInteger(DoubleValue(4294967296.0 + 7)), 7);
  // The bare helper is arithmetic, not a value's conversion: it keeps the floating-point error.
  EXPECT_EQ(MessageOf<platform::rtl::EInvalidOp>([] { FloatToCurrency(std::nanl("")); }),
            "Invalid floating point operation");
}

// ValueAsDouble and ValueAsCurrency read the standard number types' bytes in place; they must
// answer, and refuse, exactly as each type's own reading does.
TEST_F(NumericTypes, InPlaceReadingsAgreeWithTheTypesOwn) {
  // Renders a reading as a hexadecimal float, so every bit is compared, or as the message of the
  // exception it raised, so agreeing refusals compare equal as strings too.
  const auto answer = [](auto Read) -> std::string {
    try {
      std::ostringstream text;  // every bit of a double
      text << std::hexfloat << Read();
      return text.str();
    } catch (const platform::rtl::Exception& e) {
      return "raised " + e.Message();
    }
  };
  const TValue values[] = {
      IntegerValue(0),
      IntegerValue(std::numeric_limits<int32_t>::min()),
      IntegerValue(std::numeric_limits<int32_t>::max()),
      DoubleValue(2.75),
      DoubleValue(-0.00015),  // a tie between two counts
      DoubleValue(0.00025),
      DoubleValue(922337203685477.0),
      DoubleValue(1e15),  // no count holds it
      DoubleValue(std::nan("")),
      CurrencyValue(std::numeric_limits<Currency>::min()),
      CurrencyValue(std::numeric_limits<Currency>::max()),
      CurrencyValue(-25001),
      PercentValue(0.03125),  // read by its type: not a plain number here
  };
  // Each value is read once through the free function and once through its own type, for both
  // double and currency.
  for (const TValue& v : values) {
    const TDataType& type = *v.DataType;
    const std::string what = type.GetTypeName() + " " + type.GetAsString(v);
    EXPECT_EQ(answer([&] { return ValueAsDouble(v); }), answer([&] { return type.GetAsDouble(v); }))
        << what;
    EXPECT_EQ(answer([&] { return ValueAsCurrency(v); }),
              answer([&] { return type.GetAsCurrency(v); }))
        << what;
  }
}

// The long double amount is rounded to the nearest count, with exact ties going to the even count.
// So 0.00005 gives 0, while 0.00015 and 0.00025 both give 2.
TEST(FloatToCurrency, RoundsToTheNearestCountTiesToEven) {
  struct Case {
    long double Amount;
    Currency Count;
  };
  const Case cases[] = {
      {1.23456L, 12346},
      {0.00005L, 0},
      {0.00015L, 2},
      {-0.00015L, -2},
      {0.00025L, 2},
      {2.5L, 25000},
      {-922337203685477.5808L, std::numeric_limits<Currency>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToCurrency(c.Amount), c.Count) << (double)c.Amount;
}

// ---- SQL literals ---------------------------------------------------------------------------

TEST_F(NumericTypes, SQLLiteralsUseAPointInEveryLocale) {
  struct Case {
    const TDataType* Type;
    TValue Value;
    const char* Literal;
  };
  // The German guard below is active for every case. The string "2,5" is read with its comma as
  // the decimal separator, and the literal still uses a point.
  const Case cases[] = {
      {IntegerType, IntegerValue(-42), "-42"},
      {DoubleType, DoubleValue(1.5), "1.5"},
      {DoubleType, DoubleValue(-1e-7), "-1E-7"},
      {CurrencyType, CurrencyValue(-12345), "-1.2345"},
      {PercentType, PercentValue(0.125), "0.125"},
      {IntegerType, DoubleValue(2.5), "3"},     // foreign values through the type's reader
      {DoubleType, StringValue("2,5"), "2.5"},  // read in the comma locale below
  };
  TFormatSettingsGuard comma(GermanLocale());
  for (const auto& c : cases) EXPECT_EQ(c.Type->GetSQLValue(c.Value), c.Literal);
  // The nested point guard gives the same literal as under the German locale.
  TFormatSettingsGuard point(PointLocale());
  EXPECT_EQ(DoubleType->GetSQLValue(DoubleValue(1.5)), "1.5");
  EXPECT_EQ(CurrencyType->GetSQLValue(IntegerValue(3)), "3");
}

// A foreign text must parse as the type's number, and when it does not, EConvertError is raised,
// so the text never reaches the literal.
TEST_F(NumericTypes, SQLLiteralsNeverPassAForeignTextRaw) {
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>(
                [] { IntegerType->GetSQLValue(StringValue("1; DROP TABLE T")); }),
            "'1; DROP TABLE T' is not a valid integer value");
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>(
                [] { DoubleType->GetSQLValue(StringValue("0 OR 1=1")); }),
            "'0 OR 1=1' is not a valid floating point value");
}

// ---- Row buffers ----------------------------------------------------------------------------

TEST_F(NumericTypes, BufferRoundTrips) {
  // The 12-byte buffer is prefilled with 0xAB. No type's data size exceeds 8, so the byte just
  // past each value must keep the marker.
  const TValue values[] = {IntegerValue(-2), DoubleValue(3.25), CurrencyValue(-123456789),
                           PercentValue(0.75)};
  for (const auto& v : values) {
    uint8_t buffer[12];
    std::memset(buffer, 0xAB, sizeof buffer);
    v.DataType->WriteToBuffer(buffer, v, 0, nullptr);
    const int size = v.DataType->GetDataSize();
    EXPECT_EQ(buffer[size], 0xAB) << "wrote past its size";
    const TValue back = v.DataType->ReadFromBuffer(buffer, 0, nullptr);
    EXPECT_EQ(back.DataType, v.DataType);
    EXPECT_EQ(std::memcmp(back.Data, v.Data, static_cast<size_t>(size)), 0)
        << v.DataType->GetTypeName();
  }
}

// The lowest byte comes first. Foreign values are read first, so "12.5" is stored as 125000 counts
// and -2.5 as the integer -3.
TEST_F(NumericTypes, BufferLayoutIsLittleEndianAndForeignValuesAreRead) {
  uint8_t buffer[8] = {};
  IntegerType->WriteToBuffer(buffer, IntegerValue(0x01020304), 0, nullptr);
  EXPECT_EQ(buffer[0], 4);
  EXPECT_EQ(buffer[3], 1);
  CurrencyType->WriteToBuffer(buffer, StringValue("12.5"), 0, nullptr);
  Currency c;
  std::memcpy(&c, buffer, 8);
  EXPECT_EQ(c, 125000);
  IntegerType->WriteToBuffer(buffer, DoubleValue(-2.5), 0, nullptr);
  int32_t i;
  std::memcpy(&i, buffer, 4);
  EXPECT_EQ(i, -3);
}

// ---- Text parsers ---------------------------------------------------------------------------

TEST_F(NumericTypes, TextParsersAccept) {
  // Surrounding whitespace, including tab, CR and LF, is ignored, and an empty or blank text reads
  // as 0. For currency, "1.23445" is the tie 12344.5 and goes to the even 12344, while "1.23455"
  // goes to 12346. "1E-5" is 0.1 count, which reads as 0. The percent reader drops one trailing
  // '%' with or without a blank before it and keeps the shown number, 50.
  EXPECT_EQ(IntegerType->TextToInteger(" 42 "), 42);
  EXPECT_EQ(IntegerType->TextToInteger("\t-7\r\n"), -7);
  EXPECT_EQ(IntegerType->TextToInteger(""), 0);
  EXPECT_EQ(IntegerType->TextToInteger("   "), 0);
  EXPECT_EQ(IntegerType->TextToInteger("2147483647"), 2147483647);
  EXPECT_EQ(DoubleType->TextToDouble(" 1.5e3 "), 1500.0);
  EXPECT_EQ(DoubleType->TextToDouble(""), 0.0);
  EXPECT_EQ(DoubleType->TextToDouble("-.5"), -0.5);
  EXPECT_EQ(CurrencyType->TextToCurrency(" 12.5 "), 125000);
  EXPECT_EQ(CurrencyType->TextToCurrency("1.23445"), 12344);  // an exact tie goes to even
  EXPECT_EQ(CurrencyType->TextToCurrency("1.23455"), 12346);
  EXPECT_EQ(CurrencyType->TextToCurrency("-922337203685477.5808"),
            std::numeric_limits<Currency>::min());
  EXPECT_EQ(CurrencyType->TextToCurrency("1E-5"), 0);
  EXPECT_EQ(CurrencyType->TextToCurrency("1.5E2"), 1500000);
  EXPECT_EQ(CurrencyType->TextToCurrency(""), 0);
  EXPECT_EQ(PercentType->TextToPercent("50%"), 50.0);
  EXPECT_EQ(PercentType->TextToPercent("50 %"), 50.0);
  EXPECT_EQ(PercentType->TextToPercent(""), 0.0);
  EXPECT_EQ(PercentType->TextToPercent("  "), 0.0);
  EXPECT_EQ(PercentType->TextToPercent("%"), 0.0);
  // Under the German locale every reader takes the comma as the decimal separator.
  TFormatSettingsGuard comma(GermanLocale());
  EXPECT_EQ(PercentType->TextToPercent("12,5%"), 12.5);
  EXPECT_EQ(DoubleType->TextToDouble("2,25"), 2.25);
  EXPECT_EQ(CurrencyType->TextToCurrency("0,0001"), 1);
}

TEST_F(NumericTypes, TextParsersRefuse) {
  struct Case {
    std::function<void()> Parse;
    const char* Message;
  };
  // The messages quote the text trimmed of blanks and of its one '%'. 2^31 is out of the integer
  // range and "1,5" has no decimal comma in the point locale. The positive amount one count above
  // the maximum is refused, and "50% " is refused because a blank follows the sign.
  const Case cases[] = {
      {[] { IntegerType->TextToInteger("4 2"); }, "'4 2' is not a valid integer value"},
      {[] { IntegerType->TextToInteger(" 12.5 "); }, "'12.5' is not a valid integer value"},
      {[] { IntegerType->TextToInteger("2147483648"); },
       "'2147483648' is not a valid integer value"},
      {[] { DoubleType->TextToDouble("1,5"); }, "'1,5' is not a valid floating point value"},
      {[] { DoubleType->TextToDouble("abc"); }, "'abc' is not a valid floating point value"},
      {[] { DoubleType->TextToDouble("1e400"); }, "'1e400' is not a valid floating point value"},
      {[] { CurrencyType->TextToCurrency("1.2.3"); },
       "'1.2.3' is not a valid floating point value"},
      {[] { CurrencyType->TextToCurrency("922337203685477.5808"); },
       "'922337203685477.5808' is not a valid floating point value"},
      {[] { CurrencyType->TextToCurrency("1e20"); }, "'1e20' is not a valid floating point value"},
      {[] { PercentType->TextToPercent("50% "); }, "'50%' is not a valid floating point value"},
      {[] { PercentType->TextToPercent("%%"); }, "'%' is not a valid floating point value"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MessageOf<platform::rtl::EConvertError>(c.Parse), c.Message);
}

}  // namespace

namespace {

// ---- Edit mode: one rule for every number type ----------------------------------------------

// An unchanged edit text reads back as the value it shows, whatever the scale, mask, locale.
TEST_F(NumericTypes, EditTextsReadBackAsTheValueForEveryTypeAndScale) {
  // 16 values are each formatted in edit mode with 5 scales, 2 masks and 2 locales, 320 texts in
  // all. Each text must parse back to a value that compares equal to the value it came from.
  const TValue values[] = {
      IntegerValue(0),          IntegerValue(7),         IntegerValue(-1500),
      IntegerValue(2147483647), IntegerValue(INT32_MIN), DoubleValue(0),
      DoubleValue(1234.5),      DoubleValue(-0.125),     DoubleValue(1e12),
      CurrencyValue(0),         CurrencyValue(12345678), CurrencyValue(-1),
      CurrencyValue(INT64_MAX), PercentValue(0.125),     PercentValue(-2.5),
      PercentValue(0),
  };
  const long double scales[] = {1, 1000, 0.001L, 100, 0.5L};
  const char* masks[] = {"", "#,##0.####"};
  for (const TFormatSettings& locale : {PointLocale(), GermanLocale()}) {
    TFormatSettingsGuard guard(locale);
    for (const TValue& value : values)
      for (long double scale : scales)
        for (const char* mask : masks) {
          // The value's own type does the formatting and parsing.
          const TDataType& type = TDataType::TypeOf(value);
          TDisplayFormat format;
          format.Scale = scale;
          format.Mask = mask;
          format.EditMode = true;
          // The edit text is taken from the formatted value, then parsed with the same format, so
          // a scale applied when writing without being undone when reading would fail the
          // comparison.
          const std::string text = ValueAsString(type.FormatValue(value, format));
          TValue back;
          ASSERT_TRUE(type.ParseText(text, back, format)) << text;
          EXPECT_EQ(back.DataType, &type);
          EXPECT_EQ(type.Compare(back, value), 0)
              << type.GetTypeName() << " scale " << static_cast<double>(scale) << " mask '" << mask
              << "' text " << text;
        }
  }
}

// ---- Display texts and typed input ------------------------------------------------------------

TDisplayFormat Fmt(const char* Mask, long double Scale = 1, int RoundFactor = 0,
                   bool EditMode = false, int ParseRounding = -1) {
  // Builds a format from the few fields the tests vary. A ParseRounding of 0 makes parsing round
  // by RoundFactor, while the default -1 leaves parsed numbers unrounded, as the 2.125 cases of
  // ParseTextReadsNumbers show.
  TDisplayFormat f;
  f.Mask = Mask;
  f.Scale = Scale;
  f.RoundFactor = RoundFactor;
  f.EditMode = EditMode;
  f.ParseRounding = ParseRounding;
  return f;
}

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
  // Scale divides the shown number, so 1234567 / 1000 = 1234.567 is shown as 1,234.6. Edit mode
  // shows the unscaled number without grouping. RoundFactor 100 rounds to hundredths before the
  // mask, so 2.125 becomes 2.13 and is written "2.130". The mask's surrounding blanks are trimmed.
  const Case cases[] = {
      {PointLocale(), Fmt("#,##0.0", 1000), 1234567, "1,234.6"},
      {PointLocale(), Fmt("#,##0.0", 1000, 0, true), 1234567, "1234567.0"},
      {GermanLocale(), Fmt("#,##0.0", 1000), 1234567, "1.234,6"},
      // Edit mode strips the mask's thousand separators, not the locale's character: with
      // "." as thousand separator the decimals stay.
      {GermanLocale(), Fmt("#,##0.0", 1000, 0, true), 1234567, "1234567,0"},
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
    // The result is a case-sensitive string type sized to the text's length.
    EXPECT_EQ(shown.DataType, GetStringType(static_cast<int>(shown.Str.size()), true));
  }
}

// Outside edit mode, a value that cannot be formatted is shown as its plain text with
// AnyStringType. A scale of 0 and a rounding that overflows fall back to the general text as well.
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
  // Unlike the double type, a zero scale raises EZeroDivide and an unreadable value raises its
  // parse error.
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
  // 12345678 counts are 1234.5678. Scale 1000 gives 1.2345678, shown as 1.23, and RoundFactor 10
  // rounds to tenths, giving 1234.6000.
  const Case cases[] = {
      {PointLocale(), Fmt("#,##0.00"), 12345678, "1,234.57"},
      {PointLocale(), Fmt("#,##0.00", 1000), 12345678, "1.23"},
      {PointLocale(), Fmt("#,##0.00", 1, 0, true), 12345678, "1234.57"},
      {GermanLocale(), Fmt("#,##0.00", 1, 0, true), 12345678, "1234,57"},
      {GermanLocale(), Fmt("#,##0.0000"), 12345678, "1.234,5678"},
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
  // Unreadable values and a zero scale raise here, where the double type falls back to text.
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
  // The fraction is multiplied by 100, divided by the scale and followed by " %". For example, 0.5
  // with scale 10 is 50 / 10 = 5, shown as "5 %", and 0.12345 with RoundFactor 10 is 12.345
  // rounded to 12.3. Integer and double values are accepted, so 2 shows as 200 %.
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
  // With a zero scale the plain text of the fraction is shown, not times 100.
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
  // In the point locale, blanks and commas in the number are dropped as grouping. Scale multiplies
  // the parsed number, so "1.5" with scale 1000 is 1500, except in edit mode. A percent text is
  // divided by 100 after rounding: "12.375" rounds to 12.38 with RoundFactor 100 and becomes
  // 0.1238. "5" with scale 10 becomes 0.5. Integers round halves away from zero, so "-2.5" gives
  // -3.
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

// The German locale groups with '.' and also accepts a blank for grouping. "1,2,3" has two decimal
// commas and is refused.
TEST_F(DisplayFormats, ParseTextFollowsTheLocale) {
  TFormatSettingsGuard locale(GermanLocale());
  TValue v;
  EXPECT_TRUE(DoubleType->ParseText("1.234,5", v, Fmt("")));
  EXPECT_EQ(ValueAsDouble(v), 1234.5);
  EXPECT_TRUE(CurrencyType->ParseText("1 234,5678", v, Fmt("")));
  EXPECT_EQ(ReadData<Currency>(v), 12345678);
  EXPECT_TRUE(PercentType->ParseText("12,5 %", v, Fmt("")));
  EXPECT_EQ(ValueAsDouble(v), 0.125);
  EXPECT_FALSE(DoubleType->ParseText("1,2,3", v, Fmt("")));
}

// A refused text leaves a text value with AnyStringType holding the typed characters, so what was
// typed is kept. For integers, texts beyond 32 bits are refused even after scaling: "3000000" with
// scale 1000 would be 3e9.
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

// Only parse failures answer false. 1e300 times the scale 1e10 raises EOverflow. 9e14 times 1000
// is out of the count range and raises EInvalidOp. 922337203685477.5807 rounded to whole units
// with RoundFactor 1 becomes 922337203685478, which leaves the counts and raises EIntOverflow.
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
  // Non-edit formats are included. For example, 1234500 with scale 1000 is shown as 1,234.5 and
  // parses back times 1000. The integer 4000 with scale 1000 is shown as 4 and reads back as 4000.
  const Case cases[] = {
      {PercentType, PercentValue(0.125), Fmt("0.0")},
      {DoubleType, DoubleValue(1234567), Fmt("#,##0.0", 1000, 0, true)},
      {DoubleType, DoubleValue(1234500), Fmt("#,##0.0", 1000)},
      {CurrencyType, CurrencyValue(12345678), Fmt("#,##0.0000", 1, 0, true)},
      {PercentType, PercentValue(0.125), Fmt("#,##0.0", 1, 0, true)},
      {IntegerType, IntegerValue(4000), Fmt("", 1000)},
  };
  for (const TFormatSettings& locale : {PointLocale(), GermanLocale()}) {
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
