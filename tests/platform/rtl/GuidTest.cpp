/*
 * Checks that generated class IDs are braced, upper-case version-4 texts that do not repeat over
 * 10000 draws. It also checks that GUIDToString writes a TGUID's fields in declaration order, with
 * the eight-byte field split two and six.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/rtl/Guid.h"

using namespace platform::rtl;

namespace {

// "{XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX}": upper-case hexadecimal digits, version 4 and a
// variant digit Y of 8, 9, A or B.
bool IsVersion4Text(const std::string& Id) {
  // 38 characters: two braces, 32 hex digits and four dashes.
  if (Id.size() != 38 || Id.front() != '{' || Id.back() != '}') return false;
  for (size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    const char c = Id[i];
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  // Index 15 is the first digit of the third group and index 20 the first of the fourth.
  return Id[15] == '4' && std::string("89AB").find(Id[20]) != std::string::npos;
}

TEST(Guid, ClassIDsAreBracedRandomVersion4Texts) {
  for (int i = 0; i < 100; ++i) {
    const std::string id = CreateClassID();
    EXPECT_TRUE(IsVersion4Text(id)) << id;
  }
  // Each text breaks one rule: version digit C, variant digit C, lower case, and no braces and too
  // short.
  for (const char* wrong :
       {"{01234567-89AB-CDEF-0123-456789ABCDEF}", "{01234567-89AB-4DEF-C123-456789ABCDEF}",
        "{01234567-89ab-4def-8123-456789abcdef}", "01234567-89AB-4DEF-8123"})
    EXPECT_FALSE(IsVersion4Text(wrong)) << wrong;
}

TEST(Guid, EveryGUIDIsNew) {
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) seen.insert(CreateClassID());
  EXPECT_EQ(seen.size(), 10000u);
}

TEST(Guid, TextShowsTheFieldsInOrder) {
  const TGUID g{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  EXPECT_EQ(GUIDToString(g), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(GUIDToString(TGUID{}), "{00000000-0000-0000-0000-000000000000}");
}

}  // namespace
