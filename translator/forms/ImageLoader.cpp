/*
 * Makes three 16-colour bitmaps available as named resources at start-up and takes them back at
 * the end, and loads resource bitmaps into pictures. LoadImageFromRes puts the bitmap's handle
 * into the picture and raises when the lookup yields no handle. LoadTransparentPicture builds on
 * it: it makes a new picture, loads it, and marks the colour of the bitmap's bottom-left pixel as
 * transparent. Each bitmap is a palette and one character per pixel, row by row, each character a
 * hexadecimal index into the palette.
 */
#include "translator/forms/ImageLoader.h"

#include <array>

#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"

namespace translator {

using platform::rtl::TBitmapResource;
using platform::rtl::TPicture;

namespace {

// The 16 colours of the bitmaps (0x00BBGGRR); D, fuchsia, is the background.
constexpr std::array<platform::rtl::TColorRef, 16> Palette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// A small window with a pointer arrow.
constexpr TBitmapResource ActionListBitmap = {13, 13, Palette,
                                              "4444444444DDD"
                                              "0FFFFFFFF0DDD"
                                              "0FFFFFFFF0DDD"
                                              "0FFFFFFFF0DDD"
                                              "0FFFF0FFF0DDD"
                                              "0FFFF00FF0DDD"
                                              "00000F00000DD"
                                              "DDDDD0FF0DDDD"
                                              "DDDDD0FFF0DDD"
                                              "DDDDD0FF000DD"
                                              "DDDDD00F0DDDD"
                                              "DDDDD0DD0DDDD"
                                              "DDDDDDDDDDDDD"};

// A form window with a dark title bar.
constexpr TBitmapResource FormBitmap = {12, 9, Palette,
                                        "444444444444"
                                        "4FFFF444440F"
                                        "0FFFFFFFFFF0"
                                        "0FFFFFFFFFF0"
                                        "0FFFFFFFFFF0"
                                        "0FFFFFFFFFF0"
                                        "0FFFFFFFFFF0"
                                        "000000000000"
                                        "DDDDDDDDDDDD"};

// The same form as a grey outline.
constexpr TBitmapResource FormDisabledBitmap = {12, 9, Palette,
                                                "888888888888"
                                                "8DDDDDDDDDD8"
                                                "888888888888"
                                                "8DDDDDDDDDD8"
                                                "8DDDDDDDDDD8"
                                                "8DDDDDDDDDD8"
                                                "8DDDDDDDDDD8"
                                                "888888888888"
                                                "DDDDDDDDDDDD"};

}  // namespace

void LoadImageFromRes(TPicture& Picture, const std::string& ResName) {
  // The handle is stored first and checked afterwards, so a lookup that finds nothing shows as a
  // null handle and leads to the exception below.
  Picture.Bitmap().SetHandle(platform::rtl::LoadBitmap(ResName));
  if (Picture.Bitmap().Handle() == nullptr)
    throw platform::rtl::Exception("LoadImageFromRes: Requested image '" + ResName +
                                   "' couldn't be found!");
}

// The picture is only returned once loading has succeeded; if LoadImageFromRes throws, the
// unique_ptr frees the half-made picture.
std::unique_ptr<TPicture> LoadTransparentPicture(const std::string& ResName) {
  auto Picture = std::make_unique<TPicture>();
  LoadImageFromRes(*Picture, ResName);
  platform::rtl::TBitmap& Bitmap = Picture->Bitmap();
  // x = 0 and y = Height() - 1 is the bottom-left pixel. In each of the three bitmaps here the
  // bottom row is all D (fuchsia), so their background becomes transparent. A bitmap whose
  // bottom-left pixel lies inside the drawing would lose that colour everywhere.
  Bitmap.TransparentColor = Bitmap.Pixel(0, Bitmap.Height() - 1);
  Bitmap.Transparent = true;
  return Picture;
}

void InitImageLoader() {
  // These names must match the three that FinalizeImageLoader unregisters.
  platform::rtl::RegisterBitmapResource("BMP_ACTLIST", ActionListBitmap);
  platform::rtl::RegisterBitmapResource("BMP_FORM", FormBitmap);
  platform::rtl::RegisterBitmapResource("BMP_FORMDISABLE", FormDisabledBitmap);
}

// Takes back exactly the names InitImageLoader registered, in the same order.
void FinalizeImageLoader() {
  platform::rtl::UnregisterBitmapResource("BMP_ACTLIST");
  platform::rtl::UnregisterBitmapResource("BMP_FORM");
  platform::rtl::UnregisterBitmapResource("BMP_FORMDISABLE");
}

}  // namespace translator
