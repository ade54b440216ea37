/*
 * Checks the registry of bitmap resources. LoadBitmap finds a registered name regardless of case
 * and returns the registered object itself, or nullptr once the name is unregistered. Pixel texts
 * that do not fill width times height with palette digits are refused. Lookups stay consistent
 * while another thread registers and removes names. A TBitmap reads its size and pixels from the
 * resource given as its handle.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/rtl/Graphics.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "support/ThreadsTogether.h"

namespace platform::rtl {
namespace {

// Only the first four of the sixteen entries are given; the rest are zero.
constexpr std::array<TColorRef, 16> Palette = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};

// Three by two pixels, one palette-index digit per pixel, row by row: pixel (2,0) is '2' and (0,1)
// is '3'.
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
  // Five digits for six pixels, and a letter where a digit belongs; neither gets registered.
  static constexpr TBitmapResource Short = {3, 2, Palette, "01230"};
  static constexpr TBitmapResource NotDigits = {2, 1, Palette, "0x"};
  EXPECT_THROW(RegisterBitmapResource("BMP_SHORT", Short), EInvalidOperation);
  EXPECT_THROW(RegisterBitmapResource("BMP_BAD", NotDigits), EInvalidOperation);
  EXPECT_EQ(LoadBitmap("BMP_SHORT"), nullptr);
}

// Bitmaps registered and taken out on one thread while others load: a load finds a bitmap
// exactly as registered or nothing, and the ones that stay registered are always found.
TEST(BitmapResources, NamesComeAndGoWhileOtherThreadsLoad) {
  constexpr int kThreads = 4;
  RegisterBitmapResource("BMP_STAYS", Small);
  std::array<int, kThreads> Wrong{};
  testsupport::RunTogether(kThreads, [&](int t) {
    int& W = Wrong[static_cast<size_t>(t)];
    for (int n = 0; n < 5000; ++n) {
      const std::string Name = "BMP_COMING" + std::to_string(n % 30);
      // Thread 0 alone registers thirty names and then removes them, in turns of thirty steps. The
      // other threads look up one name that stays and one that comes and goes.
      if (t == 0) {
        if (n % 60 < 30)
          RegisterBitmapResource(Name, Small);
        else
          UnregisterBitmapResource(Name);
        continue;
      }
      if (LoadBitmap("bmp_stays") != &Small) ++W;
      // A changing name may be missing, but when found it must be the very object registered.
      if (const HBITMAP Found = LoadBitmap(Name); Found != nullptr && Found != &Small) ++W;
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(Wrong[static_cast<size_t>(t)], 0) << t;
  for (int n = 0; n < 30; ++n) UnregisterBitmapResource("BMP_COMING" + std::to_string(n));
  UnregisterBitmapResource("BMP_STAYS");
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
  // A coordinate outside the 3 by 2 bitmap raises EListError.
  EXPECT_THROW(Bitmap.Pixel(3, 0), EListError);
  EXPECT_THROW(Bitmap.Pixel(0, -1), EListError);
  Bitmap.SetHandle(nullptr);
  EXPECT_EQ(Bitmap.Width(), 0);
}

}  // namespace
}  // namespace platform::rtl
