#include "platform/rtl/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

namespace {
// Fills Buffer from the kernel's entropy pool, which blocks only until it is first seeded.
void RandomBytes(uint8_t* Buffer, size_t Size) {
  size_t done = 0;
  while (done < Size) {
    const ssize_t n = getrandom(Buffer + done, Size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception(std::string("Cannot create a GUID: ") + std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
}
}  // namespace

TGUID CreateGUID() {
  uint8_t bytes[16];
  RandomBytes(bytes, sizeof bytes);
  TGUID g{};
  g.D1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
         bytes[3];
  g.D2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  // Version 4 (random) in the top nibble of D3, variant 10 in the top bits of D4[0].
  g.D3 = static_cast<uint16_t>(((bytes[6] & 0x0F) | 0x40) << 8 | bytes[7]);
  std::memcpy(g.D4, bytes + 8, sizeof g.D4);
  g.D4[0] = static_cast<uint8_t>((g.D4[0] & 0x3F) | 0x80);
  return g;
}

std::string GUIDToString(const TGUID& Guid) {
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Guid.D1,
                Guid.D2, Guid.D3, Guid.D4[0], Guid.D4[1], Guid.D4[2], Guid.D4[3], Guid.D4[4],
                Guid.D4[5], Guid.D4[6], Guid.D4[7]);
  return text;
}

std::string CreateClassID() { return GUIDToString(CreateGUID()); }

}  // namespace platform::rtl
