/*
 * Checks that PrintableName turns each control byte, below 0x20 or 0x7f, into a lower-case \xNN
 * escape. Blanks, backslashes and bytes above 0x7f, such as UTF-8, pass unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/PrintableText.h"

using platform::rtl::PrintableName;

namespace {

TEST(PrintableName, ControlBytesBecomeHexEscapesAndTheRestStays) {
  const struct {
    std::string Name;
    std::string Shown;
  } Cases[] = {
      {"HashKey", "HashKey"},
      {std::string("Passw\0\0'", 8), "Passw\\x00\\x00'"},
      {"a\x1b[31mred", "a\\x1b[31mred"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"\x1f \x20", "\\x1f  "},
      {"\xC3\xB1" "and\xC3\xBA", "\xC3\xB1" "and\xC3\xBA"},  // UTF-8 stays as it is
      {"back\\slash", "back\\slash"},
      {"", ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(PrintableName(C.Name), C.Shown) << C.Shown;
}

}  // namespace
