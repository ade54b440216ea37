// Globally unique identifiers: random (version 4) GUIDs from the system's entropy source and
// their braced 38-character registry text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <cstdint>
#include <string>

namespace platform::rtl {

struct TGUID {
  uint32_t D1;
  uint16_t D2;
  uint16_t D3;
  uint8_t D4[8];
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

// A new random GUID; raises Exception "Cannot create a GUID: <reason>" when the system
// gives no entropy.
TGUID CreateGUID();
// The braced text with upper-case hexadecimal digits.
std::string GUIDToString(const TGUID& Guid);
// The text of a new GUID, as class identifiers are made.
std::string CreateClassID();

}  // namespace platform::rtl
