/*
 * Checks the translator's value-type layer: the string helpers PadString, DeleteAll and
 * StripNumberText, the per-size string types from GetStringType, the standard instances and
 * constants set up by InitDataTypes, the ValueAs* readers that hand each value to its own type,
 * and the TDataType base-class defaults as seen through the small TFixtureType. AllDataTypes,
 * DataTypeFactory and the string type lists are shared by every test in the process. The registry
 * tests therefore compare against counts taken before they act, not against fixed numbers. Two
 * threaded tests call GetStringType, StringValue, type construction and RegisterClass at once
 * through RunTogether, then check that every thread saw the same instances.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/rtl/Locale.h"
#include "support/ThreadsTogether.h"
#include "translator/core/DataTypes.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DataType.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using platform::rtl::Exception;

// A minimal type whose values hold a double: shows the base class's defaults at work.
class TFixtureType : public TDataType {
 public:
  TFixtureType() : TDataType(true) {}
  // Make tags a value with this type and stores X in its data bytes. ReadDouble and ReadDateTime
  // read those bytes back with ReadData<double>, so every base default built on them sees X.
  TValue Make(double X) const {
    TValue Value;
    Value.DataType = this;
    WriteData(Value, X);
    return Value;
  }
  // Returns the value's text, so text set on a value is what the base class's Boolean default
  // reads.
  std::string ReadString(const TValue& Value) const override { return Value.Str; }
  TDateTime ReadDateTime(const TValue& Value) const override { return ReadData<double>(Value); }
  void* ReadPointer(const TValue&) const override { return nullptr; }
  double ReadDouble(const TValue& Value) const override { return ReadData<double>(Value); }
  // A foreign value is read as a double through its own type and rewrapped with Make.
  TValue ConvertForeign(const TValue& Value) const override { return Make(ValueAsDouble(Value)); }
  std::string GetSQLType() const override { return "fixture"; }
  int GetDataSize() const override { return 8; }
  int GetDisplayWidth() const override { return 1; }
  std::string GetTypeName() const override { return "Fixture"; }
  // Three-way compare on doubles read through ValueAsDouble. For a value with no type this raises,
  // and the SameMinAndMaxValue test expects IsEqual to turn that into false.
  int Compare(const TValue& A, const TValue& B) const override {
    double a = ValueAsDouble(A), b = ValueAsDouble(B);
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // Sum raises through NotSupported; the other arithmetic returns a zero value or its input
  // unchanged.
  TValue Sum(const TValue&, const TValue&) const override { NotSupported("TFixtureType", "Sum"); }
  TValue Difference(const TValue&, const TValue&) const override { return Make(0); }
  TValue Product(const TValue&, const TValue&) const override { return Make(0); }
  TValue Quota(const TValue&, const TValue&) const override { return Make(0); }
  TValue Negation(const TValue& A) const override { return A; }
  // A default of 7 can be told apart from every value the tests make, so the Conjunction and
  // Disjunction results of 7 show that those base defaults returned this default value.
  TValue GetDefaultValue() const override { return Make(7); }
  std::string GetSQLValue(const TValue&) const override { return ""; }
  TValue FormatValue(const TValue& V, const TDisplayFormat&) const override { return V; }
  bool ParseText(const std::string&, TValue&, const TDisplayFormat&) const override {
    return false;
  }
  void WriteToBuffer(void*, const TValue&, int, const TWriteLongTextEvent&) const override {}
};

// Width is the final minimum length. AtLeft puts the fill before the text ("7" → "07"), otherwise
// after it ("ab" → "ab**"). Text already at or past the width, or a negative width, comes back
// unchanged, and empty text becomes all fill.
TEST(PadString, FillsUpToTheWidth) {
  struct Case {
    const char* S;
    char Ch;
    int Width;
    bool AtLeft;
    const char* Expected;
  };
  const Case kCases[] = {{"7", '0', 2, true, "07"},     {"2024", '0', 4, true, "2024"},
                         {"ab", '*', 4, false, "ab**"}, {"abc", '*', 2, false, "abc"},
                         {"", '-', 3, true, "---"},     {"x", '-', -1, true, "x"}};
  for (const auto& c : kCases)
    EXPECT_EQ(PadString(c.S, c.Ch, c.Width, c.AtLeft), c.Expected) << c.S;
}

TEST(DeleteAll, DeletesFirstCharactersUntilNoOccurrenceIsLeft) {
  struct Case {
    const char* S;
    const char* Sub;
    const char* Expected;
  };
  // Only the first character of the found occurrence is deleted on each pass. For "aab" less "ab",
  // the match at index 1 loses its 'a' to give "ab", then the new match at 0 gives "b". For
  // "abab", "bab" then "bb".
  const Case kCases[] = {{"1,234,567", ",", "1234567"},
                         {"aab", "ab", "b"},  // deleting joins a new occurrence before it
                         {"abab", "ab", "bb"},
                         {"text", "", "text"},
                         {"", " ", ""}};
  for (const auto& c : kCases) EXPECT_EQ(DeleteAll(c.S, c.Sub), c.Expected) << c.S;
}

// The decimal separator is kept, whichever character the current settings name for it.
TEST(StripNumberText, RemovesBlanksAndTheThousandSeparator) {
  platform::rtl::TFormatSettings Settings;
  Settings.ThousandSeparator = ',';
  {
    // The inner block ends this guard before the second settings are installed below.
    platform::rtl::TFormatSettingsGuard Guard(Settings);
    EXPECT_EQ(StripNumberText("1,234,567"), "1234567");
    EXPECT_EQ(StripNumberText(" -1 2,3 "), "-123");
  }
  Settings.ThousandSeparator = '.';
  Settings.DecimalSeparator = ',';
  platform::rtl::TFormatSettingsGuard Guard(Settings);
  EXPECT_EQ(StripNumberText("1 234.567,5"), "1234567,5");
}

// Each case rule has its own list, StringTypesCS or StringTypesCI, indexed directly by size.
TEST(GetStringType, SharesOneInstancePerSizeAndCaseRule) {
  TStringType* CS = GetStringType(10, true);
  EXPECT_EQ(GetStringType(10, true), CS);
  TStringType* CI = GetStringType(10, false);
  EXPECT_NE(CI, CS);
  EXPECT_EQ(CS->Size(), 10);
  EXPECT_TRUE(CS->CaseSensitive());
  EXPECT_FALSE(CI->CaseSensitive());
  EXPECT_EQ((*StringTypesCS)[10], CS);
  EXPECT_EQ((*StringTypesCI)[10], CI);
}

// Sizes up to 1024 sit at their own index, and larger ones are appended after it, so the list
// holds at least 1025 entries before the append. If earlier tests left 1030 entries, asking for
// 4321 makes 1031. Asking again finds the appended entry and keeps the count.
TEST(GetStringType, KeepsLargeSizesAfterTheDirectIndexRange) {
  const int Before = StringTypesCI->Count();
  TStringType* Large = GetStringType(4321, false);
  EXPECT_EQ(Large->Size(), 4321);
  EXPECT_EQ(StringTypesCI->Count(), std::max(Before, 1025) + 1);
  EXPECT_EQ((*StringTypesCI)[StringTypesCI->Count() - 1], Large);
  EXPECT_EQ(GetStringType(4321, false), Large);
  EXPECT_EQ(StringTypesCI->Count(), std::max(Before, 1025) + 1);
  TStringType* Direct = GetStringType(1024, false);
  EXPECT_EQ((*StringTypesCI)[1024], Direct);
}

TEST(GetStringType, RefusesNegativeSizesWithTheListIndexError) {
  // FAIL is reached only when no exception is thrown.
  try {
    GetStringType(-1, true);
    FAIL();
  } catch (const platform::rtl::EListError& E) {
    EXPECT_EQ(E.Message(), "List index out of bounds (-1)");
  }
}

// StringValue picks the case-sensitive type whose size equals the text length: "" gets size 0 and
// 2000 'q's get size 2000. That size lies past the direct range, so it is searched for from index
// 1025 on.
TEST(StringValue, BelongsToACaseSensitiveTypeExactlyAsLongAsTheText) {
  TValue Empty = StringValue("");
  EXPECT_EQ(Empty.DataType, GetStringType(0, true));
  const std::string Long(2000, 'q');
  TValue Value = StringValue(Long);
  EXPECT_EQ(Value.DataType, GetStringType(2000, true));
  EXPECT_EQ(Value.Str, Long);
  bool Found = false;
  for (int i = 1025; i < StringTypesCS->Count(); ++i)
    Found = Found || (*StringTypesCS)[i] == Value.DataType;
  EXPECT_TRUE(Found);
}

TEST(InitDataTypes, BuildsTheStandardInstancesAndConstants) {
  // AnyStringType and MemoType are one instance and ignore case; CaseSensitiveMemoType is its
  // case-sensitive counterpart.
  EXPECT_EQ(AnyStringType, MemoType);
  EXPECT_FALSE(MemoType->CaseSensitive());
  EXPECT_TRUE(CaseSensitiveMemoType->CaseSensitive());
  EXPECT_EQ(EmptyStringValue->DataType, GetStringType(0, true));
  EXPECT_TRUE(ValueAsBoolean(*TrueValue));
  EXPECT_FALSE(ValueAsBoolean(*FalseValue));
  EXPECT_EQ(NilValue->DataType, PointerType);
  EXPECT_EQ(ValueAsPointer(*NilValue), nullptr);
  InitDataTypes();  // a second run changes nothing
  EXPECT_EQ(AnyStringType, MemoType);
}

// String and fixture types made elsewhere can sit between the standard instances in AllDataTypes.
// Only the listed ones are collected, and their relative order is checked.
TEST(InitDataTypes, MakesTheInstancesInTheirOrder) {
  const std::vector<const TDataType*> Expected = {static_cast<const TDataType*>(ObjectType),
                                                  IntegerType,
                                                  BooleanType,
                                                  DateTimeType,
                                                  DateType,
                                                  TimeType,
                                                  PointerType,
                                                  DoubleType,
                                                  CurrencyType,
                                                  PercentType,
                                                  MemoType,
                                                  CaseSensitiveMemoType};
  std::vector<const TDataType*> Made;
  for (void* Item : AllDataTypes->List()) {
    const auto* Type = static_cast<const TDataType*>(Item);
    if (std::find(Expected.begin(), Expected.end(), Type) != Expected.end()) Made.push_back(Type);
  }
  EXPECT_EQ(Made, Expected);
  EXPECT_EQ(ZeroValue->DataType, IntegerType);
  EXPECT_EQ(ValueAsInteger(*ZeroValue), 0);
  EXPECT_EQ(ValueAsInteger(*OneValue), 1);
}

// Booleans read as "T"/"F" and 1/0. Integers from doubles round halves away from zero: 2.5 → 3 and
// -2.5 → -3. A currency value reads back as its stored count, 125000, and a date drops the
// fraction, 45000.75 → 45000.
TEST(ValueAs, AsksTheValuesOwnType) {
  EXPECT_EQ(ValueAsString(*TrueValue), "T");
  EXPECT_EQ(ValueAsText(*FalseValue), "F");
  EXPECT_EQ(ValueAsInteger(DoubleValue(2.5)), 3);
  EXPECT_EQ(ValueAsInteger(DoubleValue(-2.5)), -3);
  EXPECT_EQ(ValueAsInteger(DoubleValue(0.49)), 0);
  EXPECT_EQ(ValueAsInteger(DoubleValue(0.49999999999999994)), 0);  // no double rounding up
  EXPECT_EQ(ValueAsInteger(*TrueValue), 1);
  EXPECT_DOUBLE_EQ(ValueAsDouble(*FalseValue), 0.0);
  EXPECT_TRUE(ValueAsBoolean(IntegerValue(5)));
  // The string type's default reads the integer's text "5" with the word list instead.
  EXPECT_FALSE(GetStringType(3, true)->GetAsBoolean(IntegerValue(5)));
  EXPECT_EQ(ValueAsString(StringValue("abc")), "abc");
  EXPECT_EQ(ValueAsInteger(StringValue("42")), 42);
  EXPECT_EQ(ValueAsCurrency(CurrencyValue(125000)), 125000);
  EXPECT_DOUBLE_EQ(ValueAsPercent(PercentValue(0.5)), 0.5);
  EXPECT_DOUBLE_EQ(ValueAsDate(DateValue(45000.75)), 45000.0);
}

// Each *Value helper tags the standard instance, and values that are not text leave Str empty.
TEST(MakeValues, BelongToTheStandardInstances) {
  EXPECT_EQ(BooleanValue(true).DataType, BooleanType);
  EXPECT_EQ(DateValue(1).DataType, DateType);
  EXPECT_EQ(PointerValue(nullptr).DataType, PointerType);
  EXPECT_EQ(ObjectValue(nullptr).DataType, ObjectType);
  EXPECT_EQ(DoubleValue(1).DataType, DoubleType);
  EXPECT_EQ(IntegerValue(1).DataType, IntegerType);
  EXPECT_EQ(CurrencyValue(1).DataType, CurrencyType);
  EXPECT_EQ(PercentValue(1).DataType, PercentType);
  for (const TValue& Value : {BooleanValue(true), IntegerValue(3), DoubleValue(1.5)})
    EXPECT_TRUE(Value.Str.empty());
}

// A TDataType enters AllDataTypes when built and leaves when deleted: the count goes to Before + 1
// and back to Before.
TEST(AllDataTypes, EntersEveryInstanceWhileItLives) {
  EXPECT_GE(AllDataTypes->IndexOf(BooleanType), 0);
  EXPECT_GE(AllDataTypes->IndexOf(MemoType), 0);
  EXPECT_GE(AllDataTypes->IndexOf(GetStringType(3, true)), 0);
  const int Before = AllDataTypes->Count();
  auto* Own = new TFixtureType;
  EXPECT_GE(AllDataTypes->IndexOf(Own), 0);
  EXPECT_EQ(AllDataTypes->Count(), Before + 1);
  delete Own;
  EXPECT_EQ(AllDataTypes->Count(), Before);
}

TEST(DataTypeFactory, RegistersEachClassOnceByName) {
  // Lookup ignores case: "tstringtype" finds the entry named "TStringType".
  const TDataTypeClass* Entry = DataTypeFactory()->Find("tstringtype");
  ASSERT_NE(Entry, nullptr);
  EXPECT_EQ(Entry->ClassName, "TStringType");
  for (const char* Name : {"TMemoType", "TBooleanType", "TPointerType", "TObjectType"})
    EXPECT_NE(DataTypeFactory()->Find(Name), nullptr) << Name;
  const int Count = DataTypeFactory()->Count();
  // Registering a name already present keeps the count and the existing FromParams.
  DataTypeFactory()->RegisterClass({"TBooleanType", nullptr});
  EXPECT_EQ(DataTypeFactory()->Count(), Count);
  EXPECT_NE(DataTypeFactory()->Find("TBooleanType")->FromParams, nullptr);
  // Strictly ascending CompareText order means the factory holds each name once, sorted; an index
  // equal to Count raises EListError.
  for (int i = 1; i < Count; ++i)
    EXPECT_LT(platform::rtl::CompareText(DataTypeFactory()->Classes(i - 1).ClassName,
                                         DataTypeFactory()->Classes(i).ClassName),
              0);
  EXPECT_THROW(DataTypeFactory()->Classes(Count), platform::rtl::EListError);
}

// Currency is scaled by 10000 and rounded half away from zero: 12.5 → 125000 and -1.23456 →
// -12345.6 → -12346. The date part truncates toward zero (2.75 → 2, -2.75 → -2), while the time
// keeps the whole value. 2147483648 is 2^31, and its low 32 bits read as a signed int give
// INT32_MIN.
TEST(TDataType, DefaultsReadThroughTheTypesOwnAnswers) {
  TFixtureType Type;
  EXPECT_EQ(Type.GetAsInteger(Type.Make(2.5)), 3);
  EXPECT_EQ(Type.GetAsInteger(Type.Make(-2.5)), -3);
  EXPECT_EQ(Type.GetAsInteger(Type.Make(4294967297.0)), 1);  // the low 32 bits
  EXPECT_EQ(Type.GetAsInteger(Type.Make(2147483648.0)), INT32_MIN);
  EXPECT_EQ(Type.GetAsCurrency(Type.Make(12.5)), 125000);
  EXPECT_EQ(Type.GetAsCurrency(Type.Make(-1.23456)), -12346);
  EXPECT_DOUBLE_EQ(Type.GetAsPercent(Type.Make(0.25)), 0.25);
  EXPECT_DOUBLE_EQ(Type.GetAsDate(Type.Make(2.75)), 2.0);
  EXPECT_DOUBLE_EQ(Type.GetAsDate(Type.Make(-2.75)), -2.0);
  EXPECT_DOUBLE_EQ(Type.GetAsTime(Type.Make(2.75)), 2.75);
  EXPECT_EQ(Type.GetAsObject(Type.Make(1)), nullptr);
  TValue Text = Type.Make(0);
  Text.Str = "x";
  EXPECT_TRUE(Type.GetAsBoolean(Text));  // the text through the Boolean word list
  EXPECT_DOUBLE_EQ(ValueAsDouble(Type.Conjunction(Text, Text)), 7.0);
  EXPECT_DOUBLE_EQ(ValueAsDouble(Type.Disjunction(Text, Text)), 7.0);
  EXPECT_TRUE(Type.IsStorable());
  EXPECT_FALSE(Type.IsNumeric());
  EXPECT_EQ(Type.GetAlignment(), taLeftJustify);
  EXPECT_TRUE(Type.IsComplex(Text));
  EXPECT_FALSE(Type.IsNull(Text));
  EXPECT_EQ(Type.GetInvalidValueText("abc"), "The given value 'abc' is not valid!");
  // Typed text that names a placeholder is shown, not expanded without end.
  EXPECT_EQ(Type.GetInvalidValueText("<$1>"), "The given value '<$1>' is not valid!");
}

TEST(TDataType, DefaultCurrencyRefusesNumbersItCannotCount) {
  // NaN and ±1e300 have no currency count, so each raises ETypeConversionError.
  TFixtureType Type;
  for (double X : {std::nan(""), 1e300, -1e300})
    EXPECT_THROW(Type.GetAsCurrency(Type.Make(X)), platform::rtl::ETypeConversionError) << X;
}

TEST(TDataType, DefaultReadFromBufferCopiesTheDataBytes) {
  TFixtureType Type;
  const double X = -3.25;
  // The fixture's data size is 8, so the 8 bytes of X are copied into a new value of this type.
  TValue Value = Type.ReadFromBuffer(&X, 0, nullptr);
  EXPECT_EQ(Value.DataType, &Type);
  EXPECT_DOUBLE_EQ(ValueAsDouble(Value), X);
  EXPECT_TRUE(Value.Str.empty());
}

TEST(TDataType, SameMinAndMaxValue) {
  TStringType* CI = GetStringType(5, false);
  TValue A = CI->MakeValue("abc"), B = CI->MakeValue("ABC"), C = CI->MakeValue("abd");
  EXPECT_TRUE(CI->SameValue(A, B));
  EXPECT_EQ(CI->MinValue(A, B).Str, "ABC");  // equal values give the second
  EXPECT_EQ(CI->MaxValue(A, B).Str, "abc");  // and the first
  // "abd" sorts after "abc", so it is the max and "abc" the min, whichever order they are passed
  // in.
  EXPECT_EQ(CI->MinValue(C, A).Str, "abc");
  EXPECT_EQ(CI->MaxValue(A, C).Str, "abd");
  EXPECT_FALSE(CI->SameValue(A, TValue{}));  // the exception of Compare becomes false
  TFixtureType Type;
  EXPECT_FALSE(Type.IsEqual(Type.Make(1), TValue{}));
}

// An own value is copied. A foreign one goes through the type: "abcdef" is cut to the size 3 and
// "123" is parsed as an integer. The static form with a null type hands the value back as it is;
// with a type it acts like the member.
TEST(ConvertValue, CopiesOwnValuesAndConvertsForeignOnes) {
  TStringType* Type = GetStringType(3, true);
  TValue Own = Type->MakeValue("abc");
  TValue Copy = Type->ConvertValue(Own);
  EXPECT_EQ(Copy.DataType, Type);
  EXPECT_EQ(Copy.Str, "abc");
  TValue Converted = Type->ConvertValue(StringValue("abcdef"));
  EXPECT_EQ(Converted.DataType, Type);
  EXPECT_EQ(Converted.Str, "abc");
  TValue Untouched = TDataType::ConvertValue(nullptr, *TrueValue);
  EXPECT_EQ(Untouched.DataType, BooleanType);
  EXPECT_TRUE(ValueAsBoolean(Untouched));
  EXPECT_EQ(TDataType::ConvertValue(Type, StringValue("xyzw")).Str, "xyz");
  TValue Parsed = IntegerType->ConvertValue(StringValue("123"));
  EXPECT_EQ(Parsed.DataType, IntegerType);
  EXPECT_EQ(ValueAsInteger(Parsed), 123);
}

// Every ValueAs* reader raises on a value whose DataType is null. The try block afterwards checks
// the message of that exception.
TEST(ValueAs, AValueWithoutATypeRaisesInsteadOfCrashing) {
  const TValue None;
  EXPECT_THROW(ValueAsString(None), Exception);
  EXPECT_THROW(ValueAsText(None), Exception);
  EXPECT_THROW(ValueAsBoolean(None), Exception);
  EXPECT_THROW(ValueAsDateTime(None), Exception);
  EXPECT_THROW(ValueAsDate(None), Exception);
  EXPECT_THROW(ValueAsTime(None), Exception);
  EXPECT_THROW(ValueAsPointer(None), Exception);
  EXPECT_THROW(ValueAsObject(None), Exception);
  EXPECT_THROW(ValueAsDouble(None), Exception);
  EXPECT_THROW(ValueAsInteger(None), Exception);
  EXPECT_THROW(ValueAsCurrency(None), Exception);
  EXPECT_THROW(ValueAsPercent(None), Exception);
  try {
    ValueAsString(None);
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "No such type!");
  }
}

// The text tables are indexed by the enumerators. FailedPutResults holds the four failing results,
// while prKeyOverwrited and prRowsAdded count as success.
TEST(DataTypes, EnumerationTextsAndFailedResults) {
  EXPECT_STREQ(DisplayValuesTexts[dvKeyAndText], "KeyAndText");
  EXPECT_STREQ(DisplayValuesTexts[dvDefault], "Default");
  EXPECT_STREQ(ResultTexts[prKeyOverwrited], "Key overwrited");
  EXPECT_STREQ(ResultTexts[prCannotAdd], "Cannot add");
  EXPECT_STREQ(ScaleTexts[2], "MEGA");
  struct Case {
    TPutResult Result;
    bool Failed;
  };
  const Case kCases[] = {{prOk, false},
                         {prValuesMissing, true},
                         {prKeyConflict, true},
                         {prKeyOverwrited, false},
                         {prIllegalKeyValue, true},
                         {prRowsAdded, false},
                         {prCannotAdd, true}};
  for (const auto& c : kCases)
    EXPECT_EQ(FailedPutResults.Contains(c.Result), c.Failed) << ResultTexts[c.Result];
}

// ---- Threads

// Threads ask for string types of sizes nobody asked for before, each in its own order, and
// make string values of new lengths: every size gets one type, the same on every thread.
TEST(GetStringType, SharesOneInstancePerSizeAcrossThreads) {
  constexpr int kThreads = 4;
  // Direct sizes, and large ones that are searched for and appended.
  std::vector<int> Sizes;
  for (int Size = 700; Size < 1000; ++Size) Sizes.push_back(Size);
  for (int Size = 7000; Size < 7060; ++Size) Sizes.push_back(Size);
  // 300 direct sizes (700 to 999) and 60 large ones (7000 to 7059) give Count = 360.
  const size_t Count = Sizes.size();
  std::array<std::vector<TStringType*>, kThreads> CS, CI;
  std::array<std::vector<const TStringType*>, kThreads> OfValues;
  std::array<int, kThreads> Wrong{};
  // Each thread writes only its own row of CS, CI, OfValues and Wrong, so no two threads share an
  // element. They are all compared only after RunTogether returns.
  testsupport::RunTogether(kThreads, [&](int t) {
    const size_t T = static_cast<size_t>(t);
    CS[T].resize(Count);
    CI[T].resize(Count);
    OfValues[T].resize(Count);
    // With Count 360, thread 0 walks forward from 0 and thread 2 from 2 * 360 / 4 = 180, both
    // wrapping around. Threads 1 and 3 walk backward from index 359.
    for (size_t n = 0; n < Count; ++n) {
      // Threads walk the sizes from different starts and in different directions.
      const size_t i = t % 2 == 0 ? (n + T * Count / kThreads) % Count : Count - 1 - n;
      const int Size = Sizes[i];
      CS[T][i] = GetStringType(Size, true);
      CI[T][i] = GetStringType(Size, false);
      // Texts of Size + 300 characters run from 1000 to 1299 and from 7300 to 7359. StringValue
      // therefore also makes direct and appended types during the race.
      const TValue Value = StringValue(std::string(static_cast<size_t>(Size) + 300, 'v'));
      OfValues[T][i] = static_cast<const TStringType*>(Value.DataType);
      if (CS[T][i]->Size() != Size || !CS[T][i]->CaseSensitive() || CI[T][i]->Size() != Size ||
          CI[T][i]->CaseSensitive() || OfValues[T][i]->Size() != Size + 300 ||
          Value.Str.size() != static_cast<size_t>(Size) + 300)
        ++Wrong[T];
    }
  });
  // Each thread's vectors must match thread 0's element by element, and asking again after the
  // race must return the same pointers.
  for (int t = 0; t < kThreads; ++t) {
    const size_t T = static_cast<size_t>(t);
    EXPECT_EQ(Wrong[T], 0) << t;
    EXPECT_EQ(CS[T], CS[0]) << t;
    EXPECT_EQ(CI[T], CI[0]) << t;
    EXPECT_EQ(OfValues[T], OfValues[0]) << t;
  }
  for (size_t i = 0; i < Count; ++i) {
    EXPECT_EQ(GetStringType(Sizes[i], true), CS[0][i]) << Sizes[i];
    EXPECT_EQ(GetStringType(Sizes[i], false), CI[0][i]) << Sizes[i];
  }
}

// Types made and freed on several threads enter and leave the list of types, and classes
// registered on several threads enter the factory once each.
TEST(AllDataTypes, FollowsTypesMadeAndFreedOnSeveralThreads) {
  constexpr int kThreads = 4;
  const int Before = AllDataTypes->Count();
  std::array<int, kThreads> Wrong{};
  testsupport::RunTogether(kThreads, [&](int t) {
    const std::string Name = "TThreadType" + std::to_string(t);
    // Per pass, four fixture types are built and then freed when Own goes out of scope.
    // AllDataTypes thus gains and loses entries on all threads at once, and must end at Before.
    for (int n = 0; n < 2000; ++n) {
      std::vector<std::unique_ptr<TFixtureType>> Own;
      for (int k = 0; k < 4; ++k) Own.push_back(std::make_unique<TFixtureType>());
      // Each thread registers its own name again on every pass; Find must still return that one
      // entry.
      DataTypeFactory()->RegisterClass({Name, nullptr});
      const TDataTypeClass* Entry = DataTypeFactory()->Find(Name);
      if (Entry == nullptr || Entry->ClassName != Name) ++Wrong[static_cast<size_t>(t)];
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(Wrong[static_cast<size_t>(t)], 0) << t;
  EXPECT_EQ(AllDataTypes->Count(), Before);
  for (int t = 0; t < kThreads; ++t)
    EXPECT_NE(DataTypeFactory()->Find("TThreadType" + std::to_string(t)), nullptr);
}

}  // namespace
}  // namespace translator
