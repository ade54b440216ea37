/*
 * Tests the GUID text conversions, OleCheck's raising of failed HRESULTs as EOleSysError with a
 * system message, and UTF-8 to UTF-16 conversion both ways. Parsing accepts only the braced form,
 * taking hex digits in either case, and formatting writes upper case.
 */
#include <gtest/gtest.h>

#include "platform/com/ComObj.h"

using namespace platform::com;

TEST(GUIDText, RoundTripsTheBracedForm) {
  // Digits of mixed case parse, and the formatted text below comes back upper case.
  const GUID G = StringToGUID("{fd8256d0-FD15-11ce-ABC4-02608C9E7553}");
  EXPECT_EQ(G.D1, 0xFD8256D0u);
  EXPECT_EQ(G.D2, 0xFD15);
  EXPECT_EQ(G.D3, 0x11CE);
  EXPECT_EQ(G.D4[0], 0xAB);
  // D4 holds the last eight bytes in text order, from the fourth group onward.
  EXPECT_EQ(G.D4[7], 0x53);
  EXPECT_EQ(GUIDToString(G), "{FD8256D0-FD15-11CE-ABC4-02608C9E7553}");
  EXPECT_EQ(GUIDToString(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
}

TEST(GUIDText, RefusesOtherForms) {
  // Each entry differs from a valid GUID in one way: empty, no braces, a digit short, a digit
  // over, a space for a dash, a non-hex digit, or round brackets.
  const char* kBad[] = {
      "",
      "FD8256D0-FD15-11CE-ABC4-02608C9E7553",
      "{FD8256D0-FD15-11CE-ABC4-02608C9E755}",
      "{FD8256D0-FD15-11CE-ABC4-02608C9E75533}",
      "{FD8256D0 FD15-11CE-ABC4-02608C9E7553}",
      "{FD8256D0-FD15-11CE-ABC4-02608C9E755G}",
      "(FD8256D0-FD15-11CE-ABC4-02608C9E7553)",
  };
  for (const char* Text : kBad) {
    GUID G{};
    // TryStringToGUID reports the failure by its result; StringToGUID throws for the same text.
    EXPECT_FALSE(TryStringToGUID(Text, G)) << Text;
    try {
      StringToGUID(Text);
      ADD_FAILURE() << Text;
    } catch (const EOleSysError& E) {
      EXPECT_EQ(E.Message(), "Invalid class string") << Text;
      EXPECT_EQ(E.ErrorCode(), CO_E_CLASSSTRING);
    }
  }
}

TEST(OleCheck, RaisesFailuresWithTheirSystemMessage) {
  struct Case {
    HRESULT Code;
    const char* Message;
  };
  // A code with no known text falls back to "OLE error" and its eight hex digits, as the last case
  // shows.
  const Case kCases[] = {
      {REGDB_E_CLASSNOTREG, "Class not registered"},
      {E_NOINTERFACE, "No such interface supported"},
      {CO_E_NOTINITIALIZED, "CoInitialize has not been called."},
      {HResultFromWin32(1326), "The user name or password is incorrect."},
      // A directory's certificate for another host is told apart from an untrusted one.
      {MakeHResult(0x80090322), "The target principal name is incorrect."},
      {MakeHResult(0x80090325),
       "The certificate chain was issued by an authority that is not trusted."},
      {MakeHResult(0x80041234), "OLE error 80041234"},
  };
  for (const auto& C : kCases) {
    try {
      OleCheck(C.Code);
      ADD_FAILURE() << C.Message;
    } catch (const EOleSysError& E) {
      EXPECT_EQ(E.Message(), C.Message);
      EXPECT_EQ(E.ErrorCode(), C.Code);
    }
  }
  // Success codes, S_FALSE included, are returned unchanged rather than raised.
  EXPECT_EQ(OleCheck(S_FALSE), S_FALSE);
  EXPECT_EQ(OleCheck(S_OK), S_OK);
}

TEST(WideText, ConvertsUtf8BothWays) {
  struct Case {
    std::string Narrow;
    std::u16string Wide;
  };
  // One character of each UTF-8 length, the longest taking two UTF-16 units, each converted and
  // back unchanged.
  const Case kCases[] = {
      {"", u""},
      {"alice", u"alice"},
      {"Mu\xC3\xB1oz", u"Mu\u00F1oz"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x94\x91", u"\U0001F511"},
  };
  for (const auto& C : kCases) {
    EXPECT_EQ(StringToWide(C.Narrow), C.Wide) << C.Narrow;
    EXPECT_EQ(WideToString(C.Wide), C.Narrow) << C.Narrow;
  }
}

TEST(WideText, ReadsStrayBytesAsLatin1AndLoneSurrogatesAsReplacement) {
  // Bytes that do not form valid UTF-8, overlong forms included, are each kept as the Latin-1
  // character of the same value instead of being refused.
  EXPECT_EQ(StringToWide("Mu\xF1oz"), u"Mu\u00F1oz");
  EXPECT_EQ(StringToWide("\xC3"), u"\u00C3");
  EXPECT_EQ(StringToWide("\xC0\x80"), u"\u00C0\u0080");  // overlong NUL
  // A lone surrogate becomes the replacement character in UTF-8; a null pointer gives an empty
  // string.
  EXPECT_EQ(WideToString(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(WideToString(static_cast<const char16_t*>(nullptr)), "");
}
