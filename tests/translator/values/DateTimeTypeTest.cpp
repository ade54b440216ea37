/*
 * Checks DateTimeType, DateType and TimeType under a US-style locale that the fixture installs for
 * each test, switching in GermanLocale where output depends on the locale. The tests cover how
 * each type describes itself, the round trip through the factory to the shared instance,
 * truncation in MakeValue, and defaults taken from the clock. They also cover conversions and the
 * messages of their refusals, arithmetic, SQL literals, buffer copies and parsing text. TearDown
 * passes nullptr to SetClock, so a clock set in one test does not carry into the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTimeText.h"
#include "platform/rtl/Locale.h"
#include "support/MessageOf.h"
#include "support/TestLocales.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/DisplayFormat.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

using namespace translator;
using platform::rtl::EncodeDate;
using platform::rtl::EncodeTime;
using platform::rtl::TFormatSettings;
using platform::rtl::TFormatSettingsGuard;

using testsupport::GermanLocale;
using testsupport::MessageOf;

namespace {

// Month/day/year with '/' and 24-hour time with seconds, so "1/5/2024" is 5 January 2024.
TFormatSettings UsLocale() {
  TFormatSettings s;
  s.DecimalSeparator = '.';
  s.ThousandSeparator = ',';
  s.DateSeparator = '/';
  s.ShortDateFormat = "m/d/yyyy";
  s.LongTimeFormat = "hh:nn:ss";
  return s;
}

TValue DateTimeValue(TDateTime D) { return DateTimeType->MakeValue(D); }
TValue TimeValue(TDateTime D) { return TimeType->MakeValue(D); }

const TDateTime kDay = 45296;  // 5 January 2024

class DateTimeTypes : public ::testing::Test {
 protected:
  // Held as a member, so the US settings are in place for the whole of each test of this fixture.
  TFormatSettingsGuard Locale{UsLocale()};
  void TearDown() override { platform::rtl::SetClock(nullptr); }
};

TEST_F(DateTimeTypes, DescribeThemselves) {
  struct Case {
    const TDateTimeType* Type;
    const char* Name;
    const char* SQLType;
    int Width;
    bool Numeric;
    const char* Invalid;
  };
  // All three types are 8 bytes wide, right-justified and have no decimals. Only TimeType counts
  // as numeric and aggregable, and its SQL type is "float" rather than "datetime".
  const Case cases[] = {
      {DateTimeType, "DateTime", "datetime", 20, false, "The given value 'x' is not a valid date!"},
      {DateType, "Date", "datetime", 10, false, "The given value 'x' is not a valid date!"},
      {TimeType, "Time", "float", 10, true, "The given value 'x' is not a valid time!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Type->GetTypeName(), c.Name);
    EXPECT_EQ(c.Type->GetSQLType(), c.SQLType);
    EXPECT_EQ(c.Type->GetDataSize(), 8);
    EXPECT_EQ(c.Type->GetDisplayWidth(), c.Width);
    EXPECT_EQ(c.Type->IsNumeric(), c.Numeric);
    EXPECT_EQ(c.Type->IsAggregable(), c.Numeric);
    EXPECT_EQ(c.Type->GetAlignment(), taRightJustify);
    EXPECT_EQ(c.Type->GetDecimals(), 0);
    EXPECT_TRUE(c.Type->IsComplex(c.Type->MakeValue(1)));
    EXPECT_EQ(c.Type->GetInvalidValueText("x"), c.Invalid);
  }
  // An empty params list gives back the shared instance.
  platform::rtl::TStringList params;
  EXPECT_EQ(TDateTimeType::FromParams(params), DateTimeType);
  EXPECT_EQ(TDateType::FromParams(params), DateType);
  EXPECT_EQ(TTimeType::FromParams(params), TimeType);
}

TEST_F(DateTimeTypes, ParamsRoundTripThroughTheFactoryToTheSharedInstance) {
  for (const TDataType* type :
       {static_cast<const TDataType*>(DateTimeType), static_cast<const TDataType*>(DateType),
        static_cast<const TDataType*>(TimeType)}) {
    platform::rtl::TStringList params;
    // GetParams writes nothing, and the class found by ClassName rebuilds the same shared instance
    // from that empty list.
    type->GetParams(params);
    EXPECT_EQ(params.Count(), 0);
    const TDataTypeClass* cls = DataTypeFactory()->Find(type->ClassName());
    ASSERT_NE(cls, nullptr) << type->ClassName();
    EXPECT_EQ(cls->FromParams(params), type);
  }
}

TEST_F(DateTimeTypes, DateMakeValueTruncatesTowardZero) {
  // DateType truncates toward zero, so -1.5 becomes -1, not -2; DateTimeType keeps -1.5.
  EXPECT_EQ(ReadData<double>(DateType->MakeValue(45296.75)), 45296.0);
  EXPECT_EQ(ReadData<double>(DateType->MakeValue(-1.5)), -1.0);
  EXPECT_EQ(ReadData<double>(DateTimeType->MakeValue(-1.5)), -1.5);
  EXPECT_EQ(ReadData<double>(TimeType->MakeValue(1.25)), 1.25);  // keeps its date part
  EXPECT_EQ(DateValue(45296.75).DataType, DateType);
}

TEST_F(DateTimeTypes, DefaultValuesReadTheClockAtEachCall) {
  // The clock reads kDay + 0.75: DateTime takes all of it, Date takes kDay, and Time gives 0.
  // Moving the clock a day changes the next Date default to kDay + 1.
  platform::rtl::SetClock([] { return kDay + 0.75; });
  EXPECT_EQ(ValueAsDateTime(DateTimeType->GetDefaultValue()), kDay + 0.75);
  EXPECT_EQ(ValueAsDateTime(DateType->GetDefaultValue()), kDay);
  EXPECT_EQ(ValueAsDateTime(TimeType->GetDefaultValue()), 0.0);
  platform::rtl::SetClock([] { return kDay + 1; });
  EXPECT_EQ(ValueAsDateTime(DateType->GetDefaultValue()), kDay + 1);
}

TEST_F(DateTimeTypes, ConversionsOfOwnValues) {
  // 0.75 of a day is 18:00. A zero time part is left out of the text, and a time value shows only
  // its clock part: 1.75 gives "18:00:00".
  const TValue dt = DateTimeValue(kDay + 0.75);
  EXPECT_EQ(ValueAsString(dt), "1/5/2024 18:00:00");
  EXPECT_EQ(ValueAsString(DateTimeValue(kDay)), "1/5/2024");
  EXPECT_EQ(ValueAsString(DateType->MakeValue(kDay)), "1/5/2024");
  EXPECT_EQ(ValueAsString(TimeValue(1.75)), "18:00:00");
  EXPECT_EQ(ValueAsDateTime(dt), kDay + 0.75);
  EXPECT_EQ(ValueAsDate(dt), kDay);
  // ValueAsTime keeps the date part, and ValueAsInteger rounds 45296.75 to 45297. Currency is the
  // number times 10000: 0.5 → 5000.
  EXPECT_EQ(ValueAsTime(dt), kDay + 0.75);
  EXPECT_EQ(ValueAsDouble(dt), kDay + 0.75);
  EXPECT_EQ(ValueAsInteger(dt), 45297);
  EXPECT_EQ(ValueAsCurrency(TimeValue(0.5)), 5000);
  EXPECT_EQ(ValueAsPercent(TimeValue(0.5)), 0.5);
  TFormatSettingsGuard german(GermanLocale());
  EXPECT_EQ(ValueAsString(dt), "05.01.2024 18:00:00");
}

TEST_F(DateTimeTypes, RefuseBooleanAndPointerNamingDateTime) {
  for (const TDateTimeType* type :
       {static_cast<const TDateTimeType*>(DateTimeType),
        static_cast<const TDateTimeType*>(DateType), static_cast<const TDateTimeType*>(TimeType)}) {
    // Every message names DateTime even for Date and Time, and reading as an object uses the
    // Pointer message.
    const TValue v = type->MakeValue(1);
    EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>([&] { ValueAsBoolean(v); }),
              "Cannot convert DateTime to Boolean!");
    EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>([&] { ValueAsPointer(v); }),
              "Cannot convert DateTime to Pointer!");
    EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>([&] { ValueAsObject(v); }),
              "Cannot convert DateTime to Pointer!");
  }
}

TEST_F(DateTimeTypes, NumbersNoIntegerOrCountHoldsAreRefusedNamingDateTime) {
  for (const TDateTimeType* type :
       {static_cast<const TDateTimeType*>(DateTimeType),
        static_cast<const TDateTimeType*>(DateType), static_cast<const TDateTimeType*>(TimeType)}) {
    // 1e300 and NaN fit in no integer or currency count, so both readers raise.
    for (TDateTime d : {1e300, std::nan("")}) {
      const TValue v = type->MakeValue(d);
      EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>([&] { ValueAsInteger(v); }),
                "Cannot convert DateTime to Integer!")
          << type->GetTypeName() << " " << d;
      EXPECT_EQ(MessageOf<platform::rtl::ETypeConversionError>([&] { ValueAsCurrency(v); }),
                "Cannot convert DateTime to Currency!")
          << type->GetTypeName() << " " << d;
    }
  }
}

TEST_F(DateTimeTypes, ConvertReadsForeignValuesThroughTheMatchingReader) {
  // DateType reads the date of kDay + 0.5, giving kDay, while TimeType keeps the whole number.
  // Text is read with the locale and surrounding blanks are trimmed; "06:00" is a quarter day,
  // 0.25. DateType refuses text that also holds a time.
  EXPECT_EQ(ReadData<double>(DateType->Convert(DateTimeValue(kDay + 0.5))), kDay);
  EXPECT_EQ(ReadData<double>(TimeType->Convert(DateTimeValue(kDay + 0.5))), kDay + 0.5);
  EXPECT_EQ(ReadData<double>(DateTimeType->Convert(IntegerValue(3))), 3.0);
  EXPECT_EQ(ReadData<double>(DateTimeType->Convert(StringValue("1/5/2024 12:00"))), kDay + 0.5);
  EXPECT_EQ(ReadData<double>(DateType->Convert(StringValue(" 1/5/2024 "))), kDay);
  EXPECT_EQ(ReadData<double>(TimeType->Convert(StringValue("06:00"))), 0.25);
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>(
                [] { DateType->Convert(StringValue("1/5/2024 12:00")); }),
            "'1/5/2024 12:00' is not a valid date");
  const TValue own = TimeValue(1.25);
  // A value already of the type keeps its bytes unchanged.
  EXPECT_EQ(std::memcmp(TimeType->Convert(own).Data, own.Data, 8), 0);
}

TEST_F(DateTimeTypes, CompareIncludesTheDatePart) {
  // TimeType compares whole numbers, so 0.25 is below 1.25 though both are 06:00.
  EXPECT_EQ(TimeType->Compare(TimeValue(0.25), TimeValue(1.25)), -1);
  EXPECT_EQ(DateType->Compare(DateValue(kDay), DateTimeValue(kDay)), 0);
  EXPECT_EQ(DateTimeType->Compare(DateTimeValue(kDay + 0.1), DateValue(kDay)), 1);
}

TEST_F(DateTimeTypes, IsNullOnlyForTheNumberZero) {
  // A value is null only when it reads as the number 0. Text that is no date gives false instead
  // of raising.
  EXPECT_TRUE(TimeType->IsNull(TimeValue(0)));
  EXPECT_FALSE(TimeType->IsNull(TimeValue(1.0)));
  EXPECT_FALSE(DateTimeType->IsNull(DateTimeValue(0.0001)));
  EXPECT_TRUE(DateType->IsNull(DateValue(0)));
  EXPECT_TRUE(DateTimeType->IsNull(StringValue("")));  // the empty text reads as 0
  EXPECT_FALSE(DateTimeType->IsNull(StringValue("no date")));
}

TEST_F(DateTimeTypes, SumsAndDifferencesBelongToTheTypeCalled) {
  // The result is made by the called type: DateType cuts kDay + 0.6 to kDay. kDay - 0.5 is
  // truncated to kDay - 1, while DateTimeType keeps both fractions.
  const TValue date = DateValue(kDay), time = DateTimeValue(0.6);
  EXPECT_EQ(ReadData<double>(DateType->Sum(date, time)), kDay);
  EXPECT_DOUBLE_EQ(ReadData<double>(DateTimeType->Sum(date, time)), kDay + 0.6);
  EXPECT_EQ(DateType->Sum(date, time).DataType, DateType);
  EXPECT_EQ(ReadData<double>(DateType->Difference(date, DateTimeValue(0.5))), kDay - 1);
  EXPECT_EQ(ReadData<double>(DateTimeType->Difference(date, DateTimeValue(0.5))), kDay - 0.5);
  EXPECT_EQ(ReadData<double>(TimeType->Negation(TimeValue(0.25))), -0.25);
}

TEST_F(DateTimeTypes, ProductAndQuotaAreNotSupported) {
  for (const TDateTimeType* type :
       {static_cast<const TDateTimeType*>(DateTimeType),
        static_cast<const TDateTimeType*>(DateType), static_cast<const TDateTimeType*>(TimeType)}) {
    const TValue a = type->MakeValue(1), b = type->MakeValue(2);
    // The messages name TDateTimeType for all three types.
    EXPECT_EQ(MessageOf<platform::rtl::Exception>([&] { type->Product(a, b); }),
              "TDateTimeType.Product: Operation not supported!");
    EXPECT_EQ(MessageOf<platform::rtl::Exception>([&] { type->Quota(a, b); }),
              "TDateTimeType.Quota: Operation not supported!");
  }
}

TEST_F(DateTimeTypes, SQLLiterals) {
  // DateType writes 'yyyy-mm-dd' with a four-digit year, so 999 gives 0999; DateTimeType adds the
  // time with three digits of milliseconds. 0.9999999999 of a day is 86399999.99136 ms, which
  // rounds to 86400000, the next midnight.
  const TDateTime moment = EncodeDate(2024, 1, 5) + EncodeTime(12, 5, 9, 250);
  struct Case {
    const TDataType* Type;
    TValue Value;
    const char* Literal;
  };
  const Case cases[] = {
      {DateType, DateValue(EncodeDate(2024, 1, 5)), "'2024-01-05'"},
      {DateType, DateValue(EncodeDate(999, 3, 7)), "'0999-03-07'"},
      {DateType, DateTimeValue(moment), "'2024-01-05'"},
      // Three digits of milliseconds: 250 ms stays 250 ms when read back.
      {DateTimeType, DateTimeValue(moment), "'2024-01-05 12:05:09.250'"},
      {DateTimeType, DateTimeValue(EncodeDate(2024, 1, 5) + EncodeTime(0, 0, 0, 7)),
       "'2024-01-05 00:00:00.007'"},
      {DateTimeType, DateValue(EncodeDate(2024, 1, 5)), "'2024-01-05 00:00:00.000'"},
      // Rounding to the millisecond carries into the next day.
      {DateTimeType, DateTimeValue(EncodeDate(2024, 1, 5) + 0.9999999999),
       "'2024-01-06 00:00:00.000'"},
      {DateTimeType, DateTimeValue(-1.9999999999), "'1899-12-30 00:00:00.000'"},
      {TimeType, TimeValue(0.5), "0.5"},
      {TimeType, TimeValue(kDay + 0.25), "45296.25"},
  };
  // Both locales must give the same literals, so a TimeType literal keeps '.' as its decimal
  // point: 45296.25.
  for (const TFormatSettings& locale : {UsLocale(), GermanLocale()}) {
    TFormatSettingsGuard guard(locale);
    for (const auto& c : cases)
      EXPECT_EQ(c.Type->GetSQLValue(c.Value), c.Literal) << locale.ShortDateFormat;
  }
}

TEST_F(DateTimeTypes, SQLLiteralOfAnUnreadableValueIsItsQuotedText) {
  // A value that cannot be read as the type's date is quoted as text, with each quote doubled:
  // it's → 'it''s'.
  EXPECT_EQ(DateType->GetSQLValue(StringValue("it's")), "'it''s'");
  EXPECT_EQ(DateTimeType->GetSQLValue(BooleanValue(true)), "'T'");
  // The time reader refuses a date text, so the text itself is quoted.
  EXPECT_EQ(DateTimeType->GetSQLValue(StringValue("1/5/2024")), "'1/5/2024'");
}

TEST_F(DateTimeTypes, BufferRoundTripsAndForeignValues) {
  for (const TValue& v : {DateTimeValue(kDay + 0.5), DateValue(kDay), TimeValue(1.25)}) {
    uint8_t buffer[9];
    // The sentinel past the eighth byte shows that exactly 8 bytes are written.
    buffer[8] = 0xCD;
    v.DataType->WriteToBuffer(buffer, v, 0, nullptr);
    EXPECT_EQ(buffer[8], 0xCD);
    const TValue back = v.DataType->ReadFromBuffer(buffer, 0, nullptr);
    EXPECT_EQ(back.DataType, v.DataType);
    EXPECT_EQ(std::memcmp(back.Data, v.Data, 8), 0);
  }
  uint8_t buffer[8];
  double d;
  // A foreign value is first read by the writing type: DateType writes kDay for kDay + 0.5, and
  // TimeType parses "18:00" into 0.75.
  DateType->WriteToBuffer(buffer, DateTimeValue(kDay + 0.5), 0, nullptr);
  std::memcpy(&d, buffer, 8);
  EXPECT_EQ(d, kDay);  // read as a date
  TimeType->WriteToBuffer(buffer, StringValue("18:00"), 0, nullptr);
  std::memcpy(&d, buffer, 8);
  EXPECT_EQ(d, 0.75);
}

TEST_F(DateTimeTypes, TextToDateTimePerType) {
  // Empty or blank text gives 0 for DateTime and Time, but DateType raises. Each message names
  // what the type expects: date, time, or date and time. In m/d/yyyy, "32/1/2024" has month 32.
  EXPECT_EQ(DateTimeType->TextToDateTime(""), 0.0);
  EXPECT_EQ(TimeType->TextToDateTime(" \t"), 0.0);
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>([] { DateType->TextToDateTime(""); }),
            "'' is not a valid date");
  EXPECT_EQ(DateTimeType->TextToDateTime(" 1/5/2024 18:00 "), kDay + 0.75);
  EXPECT_EQ(DateType->TextToDateTime("1/5/2024"), kDay);
  EXPECT_EQ(TimeType->TextToDateTime("18:00:00"), 0.75);
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>([] { TimeType->TextToDateTime("1/5/2024"); }),
            "'1/5/2024' is not a valid time");
  EXPECT_EQ(
      MessageOf<platform::rtl::EConvertError>([] { DateTimeType->TextToDateTime("32/1/2024"); }),
      "'32/1/2024' is not a valid date and time");
  TFormatSettingsGuard german(GermanLocale());
  EXPECT_EQ(DateType->TextToDateTime("05.01.2024"), kDay);
}

TEST_F(DateTimeTypes, FormatAndParseIgnoreTheRecord) {
  // The mask, scale and edit mode leave the text unchanged. The result is typed AnyStringType, and
  // a time value of 1.5 shows only 12:00:00.
  TDisplayFormat format;
  format.Mask = "0.00";
  format.Scale = 1000;
  format.EditMode = true;
  const TValue shown = DateTimeType->FormatValue(DateTimeValue(kDay + 0.75), format);
  EXPECT_EQ(shown.DataType, AnyStringType);
  EXPECT_EQ(shown.Str, "1/5/2024 18:00:00");
  EXPECT_EQ(TimeType->FormatValue(TimeValue(1.5), format).Str, "12:00:00");

  TValue v;
  // ParseText stores a value of the called type, and empty text gives TimeType a value of 0.
  EXPECT_TRUE(DateType->ParseText("1/5/2024", v, format));
  EXPECT_EQ(v.DataType, DateType);
  EXPECT_EQ(ReadData<double>(v), kDay);
  EXPECT_TRUE(TimeType->ParseText("", v, format));
  EXPECT_EQ(ReadData<double>(v), 0.0);
  EXPECT_EQ(v.DataType, TimeType);
  // A text that is no date raises instead of answering false.
  EXPECT_EQ(MessageOf<platform::rtl::EConvertError>(
                [&] { DateTimeType->ParseText("tomorrow", v, format); }),
            "'tomorrow' is not a valid date and time");
}

}  // namespace
