#include <gtest/gtest.h>

#include "platform/rtl/Graphics.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"

namespace platform::rtl {
namespace {

constexpr std::array<TColorRef, 16> Palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};

constexpr TBitmapResource Small = {3, 2, Palette,
                                   "012"
                                   "300"};

TEST(BitmapResources, LoadBitmapFindsARegisteredNameIgnoringCase) {
  RegisterBitmapResource("BMP_SMALL", Small);
  EXPECT_EQ(LoadBitmap("BMP_SMALL"), &Small);
  EXPECT_EQ(LoadBitmap("bmp_small"), &Small);
  EXPECT_EQ(LoadBitmap("BMP_OTHER"), nullptr);
  UnregisterBitmapResource("BMP_SMALL");
  EXPECT_EQ(LoadBitmap("BMP_SMALL"), nullptr);
}

TEST(BitmapResources, RefusesPixelsThatDoNotFillTheBitmap) {
  static constexpr TBitmapResource Short = {3, 2, Palette, "01230"};
  static constexpr TBitmapResource NotDigits = {2, 1, Palette, "0x"};
  EXPECT_THROW(RegisterBitmapResource("BMP_SHORT", Short), EInvalidOperation);
  EXPECT_THROW(RegisterBitmapResource("BMP_BAD", NotDigits), EInvalidOperation);
  EXPECT_EQ(LoadBitmap("BMP_SHORT"), nullptr);
}

TEST(Bitmap, TakesSizeAndPixelsFromItsHandle) {
  TPicture Picture;
  TBitmap& Bitmap = Picture.Bitmap();
  EXPECT_EQ(Bitmap.Handle(), nullptr);
  Bitmap.SetHandle(&Small);
  EXPECT_EQ(Bitmap.Width(), 3);
  EXPECT_EQ(Bitmap.Height(), 2);
  EXPECT_EQ(Bitmap.Pixel(2, 0), 0x00FF00u);
  EXPECT_EQ(Bitmap.Pixel(0, 1), 0xFF0000u);
  EXPECT_THROW(Bitmap.Pixel(3, 0), EListError);
  EXPECT_THROW(Bitmap.Pixel(0, -1), EListError);
  Bitmap.SetHandle(nullptr);
  EXPECT_EQ(Bitmap.Width(), 0);
}

}  // namespace
}  // namespace platform::rtl
