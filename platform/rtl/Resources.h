// The program's bitmap resources: a unit that carries bitmaps registers them by name at its
// start-up, and LoadBitmap finds them as the platform loads bitmaps from the program's own
// module. The table is process-wide and safe from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::rtl {

// A colour as 0x00BBGGRR.
using TColorRef = uint32_t;

// A 16-colour device-independent bitmap: a palette and one palette index per pixel, written
// as hexadecimal digits row by row from the top.
struct TBitmapResource {
  int Width;
  int Height;
  std::array<TColorRef, 16> Palette;
  std::string_view Pixels;
};

// A loaded bitmap; nullptr when there is none.
using HBITMAP = const TBitmapResource*;

// Makes Bitmap the program's resource Name (a-z case ignored, as resource names are); the
// record must outlive the registration. A name registered again takes the new record.
// EInvalidOperation when the pixels do not fill Width x Height with palette digits.
void RegisterBitmapResource(std::string_view Name, const TBitmapResource& Bitmap);
void UnregisterBitmapResource(std::string_view Name);
// The program's bitmap resource Name, or nullptr when it has none.
HBITMAP LoadBitmap(std::string_view Name);

}  // namespace platform::rtl
