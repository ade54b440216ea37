/*
 * Tests the shared BooleanType object and the TrueValue and FalseValue constants. They cover which
 * texts read as true, how booleans read as other kinds and where that is refused, and comparison,
 * logical operators and refused arithmetic. Further tests cover the type's SQL and size
 * description and quoting of SQL literals. The rest check the one-byte buffer round trip,
 * formatting and parsing that ignore the mask, and exceptions on a TValue with no data type.
 */
#include <gtest/gtest.h>

#include <functional>

#include "support/MessageOf.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DisplayFormat.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using platform::rtl::Exception;
using testsupport::MessageOf;

// Matching is case-sensitive apart from the three listed spellings of "true". Any surrounding
// space, other case mix or other word reads as false.
TEST(TBooleanType, TextToBooleanKnowsExactlySevenWords) {
  for (const char* Word : {"T", "t", "true", "TRUE", "True", "X", "x"})
    EXPECT_TRUE(BooleanType->TextToBoolean(Word)) << Word;
  for (const char* Word : {"tRUE", "1", "yes", "Y", " ", "", " T", "T ", "F", "false", "xx"})
    EXPECT_FALSE(BooleanType->TextToBoolean(Word)) << "'" << Word << "'";
}

TEST(TBooleanType, ReadsItsValuesAsOtherKinds) {
  EXPECT_EQ(ValueAsString(*TrueValue), "T");
  EXPECT_EQ(ValueAsString(*FalseValue), "F");
  EXPECT_EQ(ValueAsInteger(*TrueValue), 1);
  EXPECT_DOUBLE_EQ(ValueAsDouble(*FalseValue), 0.0);
  EXPECT_EQ(ValueAsCurrency(*TrueValue), 10000);
  EXPECT_DOUBLE_EQ(ValueAsPercent(*TrueValue), 1.0);
  // A value of another type is given back as its own text, not read as a boolean first.
  EXPECT_EQ(BooleanType->GetAsString(StringValue("abc")), "abc");  // a foreign value
  struct Case {
    std::function<void()> Read;
    const char* Expected;
  };
  // DateTime, Date and Time share one message and Pointer and Object share another, and each is
  // also an ETypeConversionError.
  const Case kRefused[] = {
      {[] { ValueAsDateTime(*TrueValue); }, "Cannot convert Boolean to DateTime!"},
      {[] { ValueAsDate(*TrueValue); }, "Cannot convert Boolean to DateTime!"},
      {[] { ValueAsTime(*FalseValue); }, "Cannot convert Boolean to DateTime!"},
      {[] { ValueAsPointer(*TrueValue); }, "Cannot convert Boolean to Pointer!"},
      {[] { ValueAsObject(*TrueValue); }, "Cannot convert Boolean to Pointer!"},
  };
  for (const auto& c : kRefused) {
    EXPECT_EQ(MessageOf<Exception>(c.Read), c.Expected);
    EXPECT_THROW(c.Read(), platform::rtl::ETypeConversionError);
  }
}

TEST(TBooleanType, ConvertsThroughTheValuesBooleanReading) {
  struct Case {
    TValue Value;
    bool Expected;
  };
  // Convert takes each value's boolean reading. "x" is in the word list while "no" is not, and the
  // nonzero 5 reads true.
  const Case kCases[] = {{StringValue("x"), true}, {StringValue("no"), false},
                         {IntegerValue(5), true},  {IntegerValue(0), false},
                         {*TrueValue, true},       {*FalseValue, false}};
  for (const auto& c : kCases) {
    TValue Converted = BooleanType->Convert(c.Value);
    EXPECT_EQ(Converted.DataType, BooleanType);
    EXPECT_EQ(ValueAsBoolean(Converted), c.Expected) << ValueAsString(c.Value);
  }
}

TEST(TBooleanType, ComparesFalseBeforeTrue) {
  EXPECT_EQ(BooleanType->Compare(*FalseValue, *TrueValue), -1);
  EXPECT_EQ(BooleanType->Compare(*TrueValue, *FalseValue), 1);
  EXPECT_EQ(BooleanType->Compare(*TrueValue, *TrueValue), 0);
  // A string compares equal to true when its text reads as true. "nope" reads as false, so it is
  // equal to FalseValue.
  EXPECT_EQ(BooleanType->Compare(StringValue("x"), *TrueValue), 0);
  EXPECT_TRUE(BooleanType->IsEqual(*FalseValue, StringValue("nope")));
}

TEST(TBooleanType, LogicalOperations) {
  struct Case {
    const char* A;
    const char* B;
    bool Difference, Conjunction, Disjunction;
  };
  // Difference acts as exclusive or. The last row is true with "x" because both texts are in the
  // true word list.
  const Case kCases[] = {{"T", "T", false, true, true},
                         {"T", "F", true, false, true},
                         {"F", "T", true, false, true},
                         {"F", "F", false, false, false},
                         {"T", "x", false, true, true}};  // texts read by the word list
  for (const auto& c : kCases) {
    const TValue A = StringValue(c.A), B = StringValue(c.B);
    EXPECT_EQ(ValueAsBoolean(BooleanType->Difference(A, B)), c.Difference) << c.A << c.B;
    EXPECT_EQ(ValueAsBoolean(BooleanType->Conjunction(A, B)), c.Conjunction) << c.A << c.B;
    EXPECT_EQ(ValueAsBoolean(BooleanType->Disjunction(A, B)), c.Disjunction) << c.A << c.B;
  }
  EXPECT_FALSE(ValueAsBoolean(BooleanType->Negation(*TrueValue)));
  EXPECT_TRUE(ValueAsBoolean(BooleanType->Negation(StringValue("F"))));
  // The second operand is not read when the first decides.
  EXPECT_FALSE(ValueAsBoolean(BooleanType->Conjunction(*FalseValue, TValue{})));
  // The untyped TValue{} raises when read (see Negation below), so these passing checks show the
  // deciding first operand stops evaluation.
  EXPECT_TRUE(ValueAsBoolean(BooleanType->Disjunction(*TrueValue, TValue{})));
}

TEST(TBooleanType, RefusesArithmetic) {
  const TValue T = *TrueValue;
  EXPECT_EQ(MessageOf<Exception>([&] { BooleanType->Sum(T, T); }),
            "TBooleanType.Sum: Operation not supported!");
  EXPECT_EQ(MessageOf<Exception>([&] { BooleanType->Product(T, T); }),
            "TBooleanType.Product: Operation not supported!");
  EXPECT_EQ(MessageOf<Exception>([&] { BooleanType->Quota(T, T); }),
            "TBooleanType.Quota: Operation not supported!");
}

TEST(TBooleanType, DescribesItself) {
  EXPECT_EQ(BooleanType->GetTypeName(), "Boolean");
  // Booleans are stored as a one-character SQL column and take one byte in a buffer.
  EXPECT_EQ(BooleanType->GetSQLType(), "char(1)");
  EXPECT_EQ(BooleanType->GetDataSize(), 1);
  EXPECT_EQ(BooleanType->GetDisplayWidth(), 5);
  EXPECT_TRUE(BooleanType->IsComplex(*TrueValue));
  EXPECT_FALSE(BooleanType->IsNull(*FalseValue));
  EXPECT_FALSE(ValueAsBoolean(BooleanType->GetDefaultValue()));
  platform::rtl::TStringList Params;
  BooleanType->GetParams(Params);
  EXPECT_EQ(Params.Count(), 0);
  // The type has no parameters, and rebuilding it from an empty list yields the same shared
  // object.
  EXPECT_EQ(TBooleanType::FromParams(Params), BooleanType);
}

TEST(TBooleanType, QuotesSQLLiteralsSafely) {
  EXPECT_EQ(BooleanType->GetSQLValue(*TrueValue), "'T'");
  EXPECT_EQ(BooleanType->GetSQLValue(*FalseValue), "'F'");
  EXPECT_EQ(BooleanType->GetSQLValue(StringValue("abc")), "'abc'");
  // Each embedded single quote is doubled, so the whole text stays a single quoted literal.
  EXPECT_EQ(BooleanType->GetSQLValue(StringValue("x' OR '1'='1")), "'x'' OR ''1''=''1'");
}

TEST(TBooleanType, BufferRoundTrip) {
  struct Case {
    TValue Value;
    uint8_t Byte;
  };
  const Case kCases[] = {{*TrueValue, 1},
                         {*FalseValue, 0},
                         {StringValue("True"), 1},
                         {StringValue("yes"), 0},
                         {IntegerValue(-3), 1}};
  for (const auto& c : kCases) {
    // The 0xEE sentinel in the second byte shows WriteToBuffer writes exactly one byte at offset
    // 0. "yes" writes 0 because it is not in the word list, and -3 writes 1 as a nonzero integer.
    uint8_t Buffer[2] = {0xEE, 0xEE};
    BooleanType->WriteToBuffer(Buffer, c.Value, 0, nullptr);
    EXPECT_EQ(Buffer[0], c.Byte) << ValueAsString(c.Value);
    EXPECT_EQ(Buffer[1], 0xEE);
    TValue Back = BooleanType->ReadFromBuffer(Buffer, 0, nullptr);
    EXPECT_EQ(Back.DataType, BooleanType);
    EXPECT_EQ(ValueAsBoolean(Back), c.Byte == 1);
    // The value read back keeps only its boolean and has an empty string part.
    EXPECT_TRUE(Back.Str.empty());
  }
}

TEST(TBooleanType, FormatsAndParsesIgnoringTheRecord) {
  TDisplayFormat Format;
  Format.Mask = "0.00";
  // The numeric mask has no effect: the result is typed AnyStringType and holds "T".
  TValue Shown = BooleanType->FormatValue(*TrueValue, Format);
  EXPECT_EQ(Shown.DataType, AnyStringType);
  EXPECT_EQ(Shown.Str, "T");
  TValue Parsed;
  EXPECT_TRUE(BooleanType->ParseText("true", Parsed, Format));
  EXPECT_EQ(Parsed.DataType, BooleanType);
  EXPECT_TRUE(ValueAsBoolean(Parsed));
  // ParseText reports success for any text. A word outside the list yields false rather than a
  // failed parse.
  EXPECT_TRUE(BooleanType->ParseText("no", Parsed, Format));
  EXPECT_FALSE(ValueAsBoolean(Parsed));
}

TEST(TBooleanType, ValuesWithoutATypeRaise) {
  const TValue None;
  uint8_t Buffer[1];
  EXPECT_THROW(BooleanType->GetAsString(None), Exception);
  EXPECT_THROW(BooleanType->Convert(None), Exception);
  EXPECT_THROW(BooleanType->Compare(None, *TrueValue), Exception);
  EXPECT_THROW(BooleanType->Negation(None), Exception);
  EXPECT_THROW(BooleanType->GetSQLValue(None), Exception);
  EXPECT_THROW(BooleanType->WriteToBuffer(Buffer, None, 0, nullptr), Exception);
  // SameValue answers false for two untyped values instead of raising like the other operations.
  EXPECT_FALSE(BooleanType->SameValue(None, None));
}

}  // namespace
}  // namespace translator
