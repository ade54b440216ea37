/*
 * Copies Name byte by byte and writes each control byte as two hex digits from kHex: a tab becomes
 * "\x09", and DEL becomes "\x7f".
 */
#include "platform/rtl/PrintableText.h"

namespace platform::rtl {

std::string PrintableName(std::string_view Name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string Out;
  Out.reserve(Name.size());
  for (const char C : Name) {
    const auto Byte = static_cast<unsigned char>(C);
    if (Byte >= 0x20 && Byte != 0x7F) {
      Out += C;
      continue;
    }
    Out += "\\x";
    Out += kHex[Byte >> 4];
    Out += kHex[Byte & 0xF];
  }
  return Out;
}

}  // namespace platform::rtl
