/*
 * Checks the three derived data types (the integer-text type, the picture type and the text-stored
 * date-time type) through their global instances. It tests that start-up creates and registers
 * them and that rebuilding them from parameters gives their base type's instance. It also tests
 * how each one describes, reads, writes and refuses values. The date-time tests set the locale's
 * separators and short date format through a TFormatSettingsGuard, so each change ends with its
 * scope. The only state the tests share is the global instances and the data type factory.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Locale.h"
#include "translator/values/DerivedDataType.h"
#include "translator/values/DisplayFormat.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using platform::rtl::EConvertError;
using platform::rtl::EncodeDate;
using platform::rtl::EncodeTime;
using platform::rtl::Exception;
using platform::rtl::TFormatSettings;
using platform::rtl::TFormatSettingsGuard;

// Builds the exact message expected when a text's length differs from the nineteen characters of
// the fixed layout. Operation is the reading function that raises it, so one text can be checked
// against ExtractDate or ExtractTime.
std::string LengthMessage(const char* Operation, const std::string& S) {
  return std::string(Operation) + ": The length of the length of the date/time value '" + S +
         "' doesn't equal the length of the format string 'yyyy-mm-dd hh/nn/ss'!";
}

// The three globals must already be non-null when the first test runs, and their ClassName answers
// are the names the factory is searched by below.
TEST(DerivedDataType, StartUpMakesTheSharedInstances) {
  ASSERT_NE(IntegerStringType, nullptr);
  ASSERT_NE(PictureType, nullptr);
  ASSERT_NE(StringDateTimeType, nullptr);
  EXPECT_EQ(IntegerStringType->ClassName(), "TIntegerStringType");
  EXPECT_EQ(PictureType->ClassName(), "TPictureType");
  EXPECT_EQ(StringDateTimeType->ClassName(), "TStringDateTimeType");
  // Registered for the bookkeeping every data type class gets.
  for (const char* name : {"TIntegerStringType", "TPictureType", "TStringDateTimeType"})
    EXPECT_NE(DataTypeFactory()->Find(name), nullptr) << name;
}

// Rebuilt from their parameters, the derived types answer the standard shared instances
// their bases give: they have no factory of their own.
TEST(DerivedDataType, FromParamsAnswersTheBasesSharedInstance) {
  // Each case pairs a derived type with the instance its class's FromParams is expected to give.
  // For example, the integer-text type of size ten comes back as GetStringType(10, false), the
  // case-insensitive text of the same size.
  const struct {
    const TDataType* type;
    const TDataType* expected;
  } cases[] = {
      {IntegerStringType, GetStringType(10, false)},
      {PictureType, ObjectType},
      {StringDateTimeType, DateTimeType},
  };
  for (const auto& c : cases) {
    platform::rtl::TStringList params;
    c.type->GetParams(params);
    // The class is found by the derived type's own ClassName, so the registration checked in the
    // test above is what makes this lookup succeed.
    const TDataTypeClass* cls = DataTypeFactory()->Find(c.type->ClassName());
    ASSERT_NE(cls, nullptr) << c.type->ClassName();
    EXPECT_EQ(cls->FromParams(params), c.expected) << c.type->ClassName();
  }
}

// The type behaves as a ten-character text that is aligned to the right and ignores case.
TEST(IntegerStringType, IsARightAlignedCaseInsensitiveTextOfTen) {
  const TIntegerStringType& type = *IntegerStringType;
  EXPECT_EQ(type.GetAlignment(), taRightJustify);
  EXPECT_EQ(type.Size(), 10);
  EXPECT_FALSE(type.CaseSensitive());
  EXPECT_EQ(type.GetTypeName(), "Text(10)");
  EXPECT_EQ(type.GetSQLType(), "char(10)");
  // The data size is one more than the ten characters of Size.
  EXPECT_EQ(type.GetDataSize(), 11);
  EXPECT_EQ(type.GetDisplayWidth(), 10);
  // Ordered as texts, not as numbers.
  EXPECT_LT(type.Compare(type.MakeValue("10"), type.MakeValue("9")), 0);
  // Equal because CaseSensitive answers false.
  EXPECT_EQ(type.Compare(type.MakeValue("ab"), type.MakeValue("AB")), 0);
}

// PictureValue tags the pointer with PictureType. GetAsPicture answers the picture from it, from a
// plain object value that holds a picture, and null from either kind holding null.
TEST(PictureType, GetAsPictureAnswersPicturesAndNil) {
  TPicture picture;
  const TValue value = PictureValue(&picture);
  EXPECT_EQ(value.DataType, PictureType);
  EXPECT_EQ(PictureType->GetAsPicture(value), &picture);
  EXPECT_EQ(ValueAsObject(value), &picture);
  EXPECT_EQ(PictureType->GetAsPicture(PictureValue(nullptr)), nullptr);
  EXPECT_EQ(PictureType->GetAsPicture(ObjectValue(nullptr)), nullptr);
  EXPECT_EQ(PictureType->GetAsPicture(ObjectValue(&picture)), &picture);

  // A plain TObject is not a picture, so the reading is refused, and the message names
  // TPictureType.
  platform::rtl::TObject other;
  try {
    PictureType->GetAsPicture(ObjectValue(&other));
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "TPictureType.GetAsPicture: You can not get Pictures from this DataType!");
  }
}

// Texts in the fixed layout and the date-times they read as; the five separator places are
// not looked at.
TEST(StringDateTimeType, TextToDateTimeReadsTheDigitPlaces) {
  struct Case {
    const char* text;
    TDateTime expected;
  };
  // The second case differs from the first only in its separator places and reads the same.
  // "1899-12-30 00/00/00" reads as 0. The empty text also reads as 0, while a single blank is
  // refused for its length below.
  const Case cases[] = {
      {"2024-02-29 13/05/09", EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0)},
      {"2024x02y29z13:05.09", EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0)},
      {"1899-12-30 00/00/00", 0},
      {"9999-12-31 23/59/59", EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0)},
      {"", 0},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(StringDateTimeType->TextToDateTime(c.text), c.expected) << c.text;
}

// Before the origin the time of day still counts forward within its day, so the text reads
// back as the same day and time.
TEST(StringDateTimeType, DatesBeforeTheOriginKeepTheirTimeOfDay) {
  // 1850 lies before the date that reads as 0, yet decoding gives back every field that was
  // written.
  const TDateTime dateTime = StringDateTimeType->TextToDateTime("1850-06-15 06/30/00");
  int year, month, day, hour, minute, second, msec;
  platform::rtl::DecodeDate(dateTime, year, month, day);
  platform::rtl::DecodeTime(dateTime, hour, minute, second, msec);
  EXPECT_EQ((std::vector<int>{year, month, day, hour, minute, second}),
            (std::vector<int>{1850, 6, 15, 6, 30, 0}));
  // GetAsString writes the locale's DateSeparator into the time's separator places. Setting it to
  // '/' makes the written text match the text that was read.
  TFormatSettings settings;
  settings.DateSeparator = '/';
  TFormatSettingsGuard guard(settings);
  EXPECT_EQ(StringDateTimeType->GetAsString(StringDateTimeType->MakeValue(dateTime)),
            "1850-06-15 06/30/00");
}

TEST(StringDateTimeType, BadTextsAreRefused) {
  struct Case {
    std::string text;
    std::string message;  // empty: only the class of the error is checked
  };
  // Texts of 18, 20 and 1 characters are refused by ExtractDate with the length message. The empty
  // text, read as 0 above, is not among them.
  const Case lengths[] = {
      {"2024-02-29 13/05/0", LengthMessage("ExtractDate", "2024-02-29 13/05/0")},
      {"2024-02-29 13/05/090", LengthMessage("ExtractDate", "2024-02-29 13/05/090")},
      {" ", LengthMessage("ExtractDate", " ")},
  };
  for (const Case& c : lengths) {
    try {
      StringDateTimeType->TextToDateTime(c.text);
      ADD_FAILURE() << "no exception for " << c.text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // ExtractTime called on its own also measures the text against the whole nineteen-character
  // layout, so "12:00" is refused for its length.
  try {
    ExtractTime("12:00");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), LengthMessage("ExtractTime", "12:00"));
  }
  // Digits that do not make a date or a time, and places without digits.
  for (const char* text : {"2023-02-30 00/00/00", "2023-13-01 00/00/00", "2023-01-01 24/00/00",
                           "2023-01-01 00/60/00", "20x3-01-01 00/00/00", "2023-01-01 00/00/ab"})
    EXPECT_THROW(StringDateTimeType->TextToDateTime(text), EConvertError) << text;
  // Called on its own, ExtractDate passes on the library's date encoding error for 30 February
  // 2023, a date that does not exist.
  try {
    ExtractDate("2023-02-30 00/00/00");
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), platform::rtl::SDateEncodeError);
  }
}

// The '.' separator lands only in the time's places: the date part keeps its fixed '-' as
// "2024-02-29 13.05.09" shows.
TEST(StringDateTimeType, GetAsStringWritesTheFixedLayoutWithTheLocalesDateSeparator) {
  TFormatSettings settings;
  settings.DateSeparator = '.';
  TFormatSettingsGuard guard(settings);
  const TValue value =
      StringDateTimeType->MakeValue(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0));
  EXPECT_EQ(StringDateTimeType->GetAsString(value), "2024-02-29 13.05.09");
  // A value of another type is not forced into the layout: the integer 5 is written as "5".
  EXPECT_EQ(StringDateTimeType->GetAsString(IntegerValue(5)), "5");
}

// Conversion and parsing are the date-time type's: they read the locale's texts, and only a
// direct call of TextToDateTime reads the fixed layout.
TEST(StringDateTimeType, ConvertAndParseTextReadTheLocalesText) {
  // The locale's short date format "m/d/yyyy" is what ConvertValue and ParseText read.
  // TextToDateTime refuses the same text because its 17 characters are not the layout's 19.
  TFormatSettings settings;
  settings.ShortDateFormat = "m/d/yyyy";
  settings.DateSeparator = '/';
  TFormatSettingsGuard guard(settings);
  const TDateTime expected = EncodeDate(2024, 1, 5) + EncodeTime(18, 0, 0, 0);

  const TValue converted = StringDateTimeType->ConvertValue(StringValue("1/5/2024 18:00:00"));
  // The converted value is tagged with the derived type, not with the plain date-time type.
  EXPECT_EQ(converted.DataType, StringDateTimeType);
  EXPECT_DOUBLE_EQ(ValueAsDateTime(converted), expected);
  TValue parsed;
  ASSERT_TRUE(StringDateTimeType->ParseText("1/5/2024 18:00:00", parsed, TDisplayFormat()));
  EXPECT_DOUBLE_EQ(ValueAsDateTime(parsed), expected);

  EXPECT_THROW(StringDateTimeType->TextToDateTime("1/5/2024 18:00:00"), Exception);
}

// The SQL column is 19 characters, the length of the fixed layout, while the data size of 8 and
// the name "DateTime" describe the stored date-time.
TEST(StringDateTimeType, DescribesItselfAsADateTimeStoredAsText) {
  EXPECT_EQ(StringDateTimeType->GetSQLType(), "char(19)");
  EXPECT_EQ(StringDateTimeType->GetTypeName(), "DateTime");
  EXPECT_EQ(StringDateTimeType->GetDataSize(), 8);
}

// The list is compared whole, so a renamed, missing or reordered mode fails.
TEST(PasteModeTexts, NameTheFiveModesInOrder) {
  EXPECT_EQ(std::vector<std::string>(PasteModeTexts.begin(), PasteModeTexts.end()),
            (std::vector<std::string>{"Add values", "Replace values", "Skip if row exists",
                                      "Enter as new row", "Delete before paste"}));
}

}  // namespace
}  // namespace translator
