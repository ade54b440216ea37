/*
 * Tests the sized string types handed out by GetStringType and the memo types. It covers
 * truncation to the declared size, naming and sizes, byte-wise comparison with case folding
 * limited to ASCII letters, refused arithmetic, reading text as other kinds, SQL quoting, params
 * round trips and row-buffer layout. GetStringType returns shared instances keyed by size and case
 * sensitivity, so types are compared by pointer, and StringValue gives a case-sensitive type sized
 * to its text. Sized strings store a one- or two-byte little-endian count before their bytes. The
 * memo type keeps short texts inline and passes longer ones to write and read callbacks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/MessageOf.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/DisplayFormat.h"
#include "translator/values/NumericType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using platform::rtl::Exception;
using testsupport::MessageOf;

// Every path into a size-5 type cuts at five characters: MakeValue, Convert, ParseText, and Sum,
// which joins "abc" and "defg" into "abcdefg" and then keeps "abcde".
TEST(TStringType, CutsTextsToItsSize) {
  TStringType* Five = GetStringType(5, true);
  EXPECT_EQ(Five->MakeValue("abcdefg").Str, "abcde");
  EXPECT_EQ(Five->Convert(StringValue("abcdefg")).Str, "abcde");
  EXPECT_EQ(Five->Sum(StringValue("abc"), StringValue("defg")).Str, "abcde");
  TValue Parsed;
  EXPECT_TRUE(Five->ParseText("abcdefg", Parsed, TDisplayFormat{}));
  EXPECT_EQ(Parsed.Str, "abcde");
  EXPECT_EQ(Parsed.DataType, Five);
  // A size of 0 sets no limit for MakeValue.
  EXPECT_EQ(GetStringType(0, true)->MakeValue("any length").Str, "any length");
}

TEST(TMemoType, NeverCuts) {
  EXPECT_EQ(MemoType->Sum(StringValue("abc"), StringValue("defg")).Str, "abcdefg");
  // 100000 characters pass through Convert and ParseText on the memo type uncut.
  const std::string Long(100000, 'm');
  EXPECT_EQ(MemoType->Convert(StringValue(Long)).Str, Long);
  TValue Parsed;
  EXPECT_TRUE(MemoType->ParseText(Long, Parsed, TDisplayFormat{}));
  EXPECT_EQ(Parsed.Str.size(), Long.size());
}

// DataSize is the size plus the count bytes. One byte is used up to 255 (30 gives 31, 255 gives
// 256) and two from 256 on (256 gives 258, 65535 gives 65537). Case sensitivity changes only the
// name, String or Text. The memo type reports a 255-byte inline slot and display width 80, and it
// is the only dynamic-sized entry.
TEST(TStringType, DescribesItself) {
  struct Case {
    const TStringType* Type;
    const char* TypeName;
    const char* SQLType;
    int DataSize;
    int DisplayWidth;
    bool DynamicSize;
  };
  const Case kCases[] = {
      {GetStringType(30, true), "String(30)", "char(30)", 31, 30, false},
      {GetStringType(30, false), "Text(30)", "char(30)", 31, 30, false},
      {GetStringType(255, true), "String(255)", "char(255)", 256, 255, false},
      {GetStringType(256, true), "String(256)", "char(256)", 258, 256, false},
      {GetStringType(65535, true), "String(65535)", "char(65535)", 65537, 65535, false},
      {MemoType, "Memo", "text", 255, 80, true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.Type->GetTypeName(), c.TypeName);
    EXPECT_EQ(c.Type->GetSQLType(), c.SQLType) << c.TypeName;
    EXPECT_EQ(c.Type->GetDataSize(), c.DataSize) << c.TypeName;
    EXPECT_EQ(c.Type->GetDisplayWidth(), c.DisplayWidth) << c.TypeName;
    EXPECT_EQ(c.Type->IsDynamicSize(), c.DynamicSize) << c.TypeName;
    EXPECT_TRUE(c.Type->IsStorable()) << c.TypeName;
    EXPECT_FALSE(c.Type->IsNumeric()) << c.TypeName;
    EXPECT_EQ(c.Type->GetAlignment(), taLeftJustify) << c.TypeName;
  }
  // 65535 is the largest count two bytes hold. The memo type reports 2147483647 both as its
  // maximum and as its size.
  EXPECT_EQ(GetStringType(1, true)->GetMaxSize(), 65535);
  EXPECT_EQ(MemoType->GetMaxSize(), 2147483647);
  EXPECT_EQ(MemoType->Size(), 2147483647);
}

TEST(TStringType, RefusesSizesItsCountCannotHold) {
  // Such a type may hold values (StringValue of a long text) but never enters a row buffer.
  const std::string Long(70000, 'l');
  TValue Value = StringValue(Long);
  EXPECT_EQ(ValueAsString(Value), Long);
  const TDataType& Type = *Value.DataType;
  // 70000 exceeds the 65535 a two-byte count holds, so GetDataSize raises with the size in the
  // message. The buffer write and read below raise as well.
  EXPECT_EQ(MessageOf<Exception>([&] { Type.GetDataSize(); }),
            "TStringType.GetDataSize: Size 70000 does not fit in a row buffer!");
  std::vector<uint8_t> Buffer(70002);
  EXPECT_THROW(Type.WriteToBuffer(Buffer.data(), Value, 0, nullptr), Exception);
  EXPECT_THROW(Type.ReadFromBuffer(Buffer.data(), 0, nullptr), Exception);
  // A negative size is refused with EListError while the type is being constructed.
  EXPECT_THROW(TStringType(-1, true), platform::rtl::EListError);
}

// One comparison case: the two texts, whether the type folds case, and the expected sign of
// Compare. Only the sign is fixed here, not the magnitude.
struct CompareCase {
  const char* A;
  const char* B;
  bool CaseSensitive;
  int Sign;
};
// Bytes compare unsigned, so 0xE9 is greater than 'z'. Without case sensitivity only a-z fold, and
// they fold to upper case: 'a' becomes 0x41, which sorts below '[' at 0x5B. The seventeen-byte
// rows place differences, and length differences, after the first sixteen bytes.
const CompareCase kCompareCases[] = {
    {"abc", "ABC", true, 1},
    {"abc", "ABC", false, 0},
    {"a", "b", true, -1},
    {"abc", "abcd", false, -1},
    {"abcd", "abc", true, 1},
    {"", "", true, 0},
    {"\xE9", "z", true, 1},      // bytes are unsigned
    {"\xE9", "\xC9", false, 1},  // only a-z fold
    {"[", "a", true, -1},        // '[' sorts before 'a'...
    {"[", "a", false, 1},        // ...but after 'A'
    {"Zebra", "apple", false, 1},
    {"abcdefghijklmnopQ", "ABCDEFGHIJKLMNOPq", false, 0},  // past the first eight bytes
    {"abcdefghijklmnopQ", "abcdefghijklmnopq", true, -1},
    {"abcdefgh12345678x", "abcdefgh12345678", true, 1},
    {"abcdefgh\xFF", "abcdefgh\x01", true, 1},
};

TEST(TStringType, ComparesBytesFoldingOnlyAsciiLetters) {
  for (const auto& c : kCompareCases) {
    // A size of 64 keeps every text in the table uncut, so the comparison sees the whole text.
    const TStringType* Type = GetStringType(64, c.CaseSensitive);
    const int Result = Type->Compare(Type->MakeValue(c.A), Type->MakeValue(c.B));
    EXPECT_EQ((Result > 0) - (Result < 0), c.Sign) << c.A << " " << c.B << " " << c.CaseSensitive;
  }
  // The difference of the first differing characters, or of the lengths.
  EXPECT_EQ(GetStringType(5, true)->Compare(StringValue("ad"), StringValue("aa")), 3);
  // After folding, 'a' equals 'A', so the lengths decide: 4 - 1 = 3. In the line above, 'd' - 'a'
  // gives 3 the same way.
  EXPECT_EQ(GetStringType(5, false)->Compare(StringValue("abcd"), StringValue("A")), 3);
  // An empty text against 300 characters gives the full length difference, -300, not a value
  // limited to one byte.
  EXPECT_EQ(MemoType->Compare(StringValue(""), StringValue(std::string(300, 'x'))), -300);
  // Foreign values are read by their own type.
  EXPECT_EQ(GetStringType(5, true)->Compare(*TrueValue, StringValue("T")), 0);
}

// IsEqual compares exact bytes whatever the type's case setting, and it accepts a memo value with
// the same text. An untyped value is unequal and does not raise.
TEST(TStringType, IsEqualOnlyForIdenticalBytes) {
  for (bool CaseSensitive : {true, false}) {
    const TStringType* Type = GetStringType(5, CaseSensitive);
    EXPECT_FALSE(Type->IsEqual(StringValue("abc"), StringValue("ABC"))) << CaseSensitive;
    EXPECT_TRUE(Type->IsEqual(StringValue("abc"), MemoType->MakeValue("abc"))) << CaseSensitive;
    EXPECT_FALSE(Type->IsEqual(StringValue("abc"), TValue{})) << CaseSensitive;
  }
}

// The message names the class that implements the operation: the memo type shares Difference and
// Product with TStringType but has its own Quota.
TEST(TStringType, RefusesArithmeticNamingTheImplementingClass) {
  const TValue A = StringValue("a"), B = StringValue("b");
  struct Case {
    const TStringType* Type;
    std::function<void(const TStringType*)> Operation;
    const char* Expected;
  };
  const Case kCases[] = {
      {GetStringType(3, true), [&](auto* T) { T->Difference(A, B); },
       "TStringType.Difference: Operation not supported!"},
      {GetStringType(3, true), [&](auto* T) { T->Product(A, B); },
       "TStringType.Product: Operation not supported!"},
      {GetStringType(3, true), [&](auto* T) { T->Quota(A, B); },
       "TStringType.Quota: Operation not supported!"},
      {MemoType, [&](auto* T) { T->Difference(A, B); },
       "TStringType.Difference: Operation not supported!"},
      {MemoType, [&](auto* T) { T->Product(A, B); },
       "TStringType.Product: Operation not supported!"},
      {MemoType, [&](auto* T) { T->Quota(A, B); }, "TMemoType.Quota: Operation not supported!"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(MessageOf<Exception>([&] { c.Operation(c.Type); }), c.Expected);
}

TEST(TStringType, NegationNullAndDefaults) {
  const TStringType* Type = GetStringType(4, false);
  TValue Negated = Type->Negation(StringValue("abc"));
  // Negation returns its argument as is, so the result keeps the String(3) type of
  // StringValue("abc") rather than the receiver's Text(4).
  EXPECT_EQ(Negated.DataType, GetStringType(3, true));  // a copy, type included
  EXPECT_EQ(Negated.Str, "abc");
  // Only the empty text is null; a single space is not.
  EXPECT_TRUE(Type->IsNull(StringValue("")));
  EXPECT_FALSE(Type->IsNull(StringValue(" ")));
  EXPECT_FALSE(Type->IsNull(TValue{}));
  EXPECT_EQ(Type->GetDefaultValue().Str, "");
  EXPECT_EQ(Type->GetDefaultValue().DataType, Type);
  // Conjunction of two texts yields empty text, and Disjunction's result carries the receiver
  // type.
  EXPECT_EQ(Type->Conjunction(StringValue("a"), StringValue("b")).Str, "");
  EXPECT_EQ(Type->Disjunction(StringValue("a"), StringValue("b")).DataType, Type);
}

// Reads parse the stored text. Pointer and object reads give nil, "True" gives true but "yes"
// gives false, and currency is scaled by 10000, so 1.5 becomes 15000. Foreign values are read by
// their own type: TrueValue renders as "T" and refuses DateTime.
TEST(TStringType, ReadsItsTextAsOtherKinds) {
  const TStringType* Type = GetStringType(10, true);
  EXPECT_EQ(Type->GetAsPointer(Type->MakeValue("0012ABCD")), nullptr);
  EXPECT_EQ(Type->GetAsObject(Type->MakeValue("x")), nullptr);
  EXPECT_TRUE(Type->GetAsBoolean(Type->MakeValue("True")));
  EXPECT_FALSE(Type->GetAsBoolean(Type->MakeValue("yes")));
  EXPECT_EQ(Type->GetAsString(*TrueValue), "T");  // a foreign value asks its own type
  EXPECT_THROW(Type->GetAsDateTime(*TrueValue), platform::rtl::ETypeConversionError);
  EXPECT_EQ(Type->GetAsInteger(Type->MakeValue("-17")), -17);
  EXPECT_DOUBLE_EQ(Type->GetAsDouble(Type->MakeValue("2.5")), 2.5);
  EXPECT_EQ(Type->GetAsCurrency(Type->MakeValue("1.5")), 15000);
  EXPECT_EQ(Type->GetAsInteger(IntegerValue(9)), 9);
  // A text that does not parse raises the parser's conversion error.
  EXPECT_THROW(Type->GetAsInteger(Type->MakeValue("12abc")), platform::rtl::EConvertError);
  // A text that is not a date raises EConvertError from the parser, unlike the
  // ETypeConversionError a Boolean raises for the same read.
  EXPECT_THROW(Type->GetAsDate(Type->MakeValue("no date")), platform::rtl::EConvertError);
}

// A sized string is complex only when its text holds an apostrophe, while the memo type is complex
// for any text.
TEST(TStringType, IsComplexWhenTheTextHoldsAnApostrophe) {
  const TStringType* Type = GetStringType(10, true);
  EXPECT_TRUE(Type->IsComplex(Type->MakeValue("O'Brien")));
  EXPECT_FALSE(Type->IsComplex(Type->MakeValue("Brien")));
  EXPECT_TRUE(MemoType->IsComplex(MemoType->MakeValue("Brien")));
}

// GetSQLValue cuts to the type size first, then doubles each apostrophe and wraps the result in
// apostrophes. "ab'cd" at size 3 becomes "ab'", then "ab''", then "'ab'''". A size-0 type yields
// an empty literal.
TEST(TStringType, QuotesSQLLiteralsSafely) {
  struct Case {
    const TStringType* Type;
    const char* Text;
    const char* Expected;
  };
  const Case kCases[] = {
      {GetStringType(10, true), "O'Brien", "'O''Brien'"},
      {GetStringType(3, true), "abcdef", "'abc'"},
      {GetStringType(3, true), "ab'cd", "'ab'''"},
      {GetStringType(0, true), "anything", "''"},
      {GetStringType(20, true), "'; DROP TABLE T; --", "'''; DROP TABLE T; --'"},
      {MemoType, "it's a long one", "'it''s a long one'"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(c.Type->GetSQLValue(StringValue(c.Text)), c.Expected) << c.Text;
}

TEST(TStringType, FormatValueTrimsAndIgnoresTheRecord) {
  // FormatValue trims spaces, tabs and line breaks from both ends and types the result by the
  // trimmed length, here String(4).
  TValue Shown = GetStringType(20, true)->FormatValue(StringValue(" \tab c\r\n"), TDisplayFormat{});
  EXPECT_EQ(Shown.Str, "ab c");
  EXPECT_EQ(Shown.DataType, GetStringType(4, true));
}

TEST(TStringType, ParamsRoundTrip) {
  // Each class reads the lines back with its own class operation.
  struct Case {
    const TStringType* Type;
    TDataTypeFromParams FromParams;
    const char* Lines;
  };
  const Case kCases[] = {
      {GetStringType(12, false), &TStringType::FromParams, "SIZE=12\r\nCS=F\r\n"},
      {GetStringType(20, true), &TStringType::FromParams, "SIZE=20\r\nCS=T\r\n"},
      {GetStringType(3000, true), &TStringType::FromParams, "SIZE=3000\r\nCS=T\r\n"},
      {MemoType, &TMemoType::FromParams, "SIZE=2147483647\r\nCS=F\r\nDYNSIZE=T\r\n"},
      {CaseSensitiveMemoType, &TMemoType::FromParams, "SIZE=2147483647\r\nCS=T\r\nDYNSIZE=T\r\n"},
  };
  for (const auto& c : kCases) {
    platform::rtl::TStringList Params;
    c.Type->GetParams(Params);
    // GetParams writes SIZE, then CS as T or F, with CRLF line ends. The memo types also write
    // DYNSIZE=T and report 2147483647 as their size.
    EXPECT_EQ(Params.Text(), c.Lines);
    // FromParams returns the shared instance, so pointer equality holds after the round trip.
    EXPECT_EQ(c.FromParams(Params), c.Type) << c.Lines;
  }
}

// Param names ignore case, and CS counts as true unless it reads as false ("F" and "no" do; "x"
// does not). A missing, non-numeric, zero or negative SIZE picks a memo type that follows the CS
// setting. For those rows TMemoType::FromParams must pick the same memo type.
TEST(TStringType, FromParamsPicksTheSharedType) {
  struct Case {
    const char* Lines;
    const TDataType* Expected;
  };
  const Case kCases[] = {
      {"SIZE=20", GetStringType(20, true)},
      {"SIZE=20\nCS=F", GetStringType(20, false)},
      {"size=20\ncs=x", GetStringType(20, true)},  // x counts as true; names ignore case
      {"SIZE=20\nCS=no", GetStringType(20, false)},
      {"SIZE=abc", CaseSensitiveMemoType},
      {"SIZE=0\nCS=F", MemoType},
      {"SIZE=-4", CaseSensitiveMemoType},
      {"", CaseSensitiveMemoType},
      {"CS=F", MemoType},
  };
  for (const auto& c : kCases) {
    platform::rtl::TStringList Params;
    Params.SetText(c.Lines);
    EXPECT_EQ(TStringType::FromParams(Params), c.Expected) << c.Lines;
    if (c.Expected == MemoType || c.Expected == CaseSensitiveMemoType) {
      EXPECT_EQ(TMemoType::FromParams(Params), c.Expected) << c.Lines;
    }
  }
}

TEST(TStringType, BufferRoundTripsAtTheCountBoundaries) {
  struct Case {
    int Size;
    size_t Length;
    size_t Stored;
  };
  // Each case gives the type size, the text length and the expected stored count. Longer texts are
  // cut (9 at size 5 stores 5, 256 at size 255 stores 255), and a size-0 type stores nothing.
  const Case kCases[] = {{5, 3, 3},       {5, 9, 5},   {255, 255, 255},       {255, 256, 255},
                         {256, 256, 256}, {300, 3, 3}, {65535, 65535, 65535}, {0, 4, 0}};
  for (const auto& c : kCases) {
    const TStringType* Type = GetStringType(c.Size, true);
    std::string Text;
    // The text cycles through a..z, so a cut at the wrong place shows in the read-back text.
    for (size_t i = 0; i < c.Length; ++i) Text += static_cast<char>('a' + i % 26);
    // Four spare 0xEE bytes after GetDataSize reveal any write past the field.
    std::vector<uint8_t> Buffer(static_cast<size_t>(Type->GetDataSize()) + 4, 0xEE);
    Type->WriteToBuffer(Buffer.data(), StringValue(Text), 0, nullptr);
    const size_t CountBytes = c.Size <= 255 ? 1 : 2;
    // A two-byte count is stored low byte first.
    const size_t Count = CountBytes == 1 ? Buffer[0] : Buffer[0] | Buffer[1] << 8;
    EXPECT_EQ(Count, c.Stored) << c.Size << "/" << c.Length;
    EXPECT_EQ(Buffer[static_cast<size_t>(Type->GetDataSize())], 0xEE) << "wrote past the field";
    TValue Read = Type->ReadFromBuffer(Buffer.data(), 0, nullptr);
    EXPECT_EQ(Read.DataType, Type);
    EXPECT_EQ(Read.Str, Text.substr(0, c.Stored)) << c.Size << "/" << c.Length;
  }
  std::vector<uint8_t> Bytes(302);
  GetStringType(300, true)->WriteToBuffer(Bytes.data(), StringValue("abc"), 0, nullptr);
  // At size 300 the count 3 is stored as the bytes 3, 0, followed by the text.
  EXPECT_EQ(std::vector<uint8_t>(Bytes.begin(), Bytes.begin() + 5),
            (std::vector<uint8_t>{3, 0, 'a', 'b', 'c'}));
  // A foreign value is written as its own type renders it.
  GetStringType(3, true)->WriteToBuffer(Bytes.data(), *TrueValue, 0, nullptr);
  // TrueValue renders as "T", so the count is 1 and the text is the single byte 'T'.
  EXPECT_EQ(Bytes[0], 1);
  EXPECT_EQ(Bytes[1], 'T');
}

TEST(TStringType, ReadingADamagedCountStaysInsideTheField) {
  std::vector<uint8_t> Buffer(6, 'z');
  Buffer[0] = 200;
  // A damaged count of 200 is capped at the field size 5, so the read returns the five field bytes
  // and nothing beyond them.
  EXPECT_EQ(GetStringType(5, true)->ReadFromBuffer(Buffer.data(), 0, nullptr).Str, "zzzzz");
}

// The first byte is the length plus one for texts up to 254 characters (0 gives 1, 254 gives 255),
// with the text stored inline. From 255 characters the byte is 0: the text goes to the write
// callback with the context, and the read callback supplies it again, so each long case calls back
// twice.
TEST(TMemoType, KeepsShortTextsInlineAndHandsLongOnesToTheCallback) {
  struct Case {
    size_t Length;
    uint8_t FirstByte;
    bool CallsBack;
  };
  const Case kCases[] = {
      {0, 1, false}, {1, 2, false}, {254, 255, false}, {255, 0, true}, {10000, 0, true}};
  for (const auto& c : kCases) {
    const std::string Text(c.Length, 'w');
    std::vector<uint8_t> Buffer(255, 0xEE);
    std::string Pool;
    int Calls = 0;
    // Write keeps the text in Pool and Read hands it back, so a long text's round trip passes
    // through both callbacks.
    TWriteLongTextEvent Write = [&](int Context, const std::string& S) {
      EXPECT_EQ(Context, 7);
      Pool = S;
      ++Calls;
    };
    TReadLongTextEvent Read = [&](int Context, std::string& S) {
      EXPECT_EQ(Context, 7);
      S = Pool;
      ++Calls;
    };
    MemoType->WriteToBuffer(Buffer.data(), StringValue(Text), 7, Write);
    EXPECT_EQ(Buffer[0], c.FirstByte) << c.Length;
    TValue Back = MemoType->ReadFromBuffer(Buffer.data(), 7, Read);
    EXPECT_EQ(Back.DataType, MemoType);
    EXPECT_EQ(Back.Str, Text) << c.Length;
    EXPECT_EQ(Calls, c.CallsBack ? 2 : 0) << c.Length;
  }
}

TEST(TMemoType, ReadsEmptyTextWithoutACallback) {
  std::vector<uint8_t> Buffer(255, 'q');
  // A first byte of 1 marks an inline empty text, so the read callback is not consulted.
  Buffer[0] = 1;
  bool Called = false;
  TReadLongTextEvent Read = [&](int, std::string&) { Called = true; };
  EXPECT_EQ(MemoType->ReadFromBuffer(Buffer.data(), 0, Read).Str, "");
  EXPECT_FALSE(Called);
  Buffer[0] = 0;
  // A first byte of 0 with no read callback reads as empty text.
  EXPECT_EQ(MemoType->ReadFromBuffer(Buffer.data(), 0, nullptr).Str, "");
  // Without a callback a long text is dropped, not written past the field.
  std::vector<uint8_t> Short(256, 0xEE);
  // With no write callback, a 300-character text still sets the 0 marker but nothing is stored, so
  // Short[255] keeps 0xEE.
  MemoType->WriteToBuffer(Short.data(), StringValue(std::string(300, 'x')), 0, nullptr);
  EXPECT_EQ(Short[0], 0);
  EXPECT_EQ(Short[255], 0xEE);
}

// Every listed method raises on an untyped value, including the memo type's buffer write.
TEST(TStringType, ValuesWithoutATypeRaise) {
  const TValue None;
  const TStringType* Type = GetStringType(5, true);
  std::vector<uint8_t> Buffer(300);
  EXPECT_THROW(Type->GetAsString(None), Exception);
  EXPECT_THROW(Type->GetAsBoolean(None), Exception);
  EXPECT_THROW(Type->GetAsDouble(None), Exception);
  EXPECT_THROW(Type->Convert(None), Exception);
  EXPECT_THROW(Type->Compare(None, None), Exception);
  EXPECT_THROW(Type->Sum(None, None), Exception);
  EXPECT_THROW(Type->GetSQLValue(None), Exception);
  EXPECT_THROW(Type->IsComplex(None), Exception);
  EXPECT_THROW(Type->FormatValue(None, TDisplayFormat{}), Exception);
  EXPECT_THROW(Type->WriteToBuffer(Buffer.data(), None, 0, nullptr), Exception);
  EXPECT_THROW(MemoType->WriteToBuffer(Buffer.data(), None, 0, nullptr), Exception);
}

}  // namespace
}  // namespace translator
