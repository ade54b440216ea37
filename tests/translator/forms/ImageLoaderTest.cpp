/*
 * Checks the bitmap loader on the resources the program carries. The three bitmaps of the mark
 * field load with their sizes, with the bottom-left pixel's colour made transparent and a top-left
 * pixel that differs from it. A name that is not found fails with an exception whose message names
 * it.
 */
#include <gtest/gtest.h>

#include "translator/forms/ImageLoader.h"

namespace translator {
namespace {

using platform::rtl::TPicture;

TEST(ImageLoader, TheProgramCarriesTheThreeBitmapsOfTheMarkField) {
  struct Case {
    const char* Name;
    int Width;
    int Height;
  };
  static const Case kCases[] = {
      {"BMP_ACTLIST", 13, 13}, {"BMP_FORM", 12, 9}, {"BMP_FORMDISABLE", 12, 9}};
  for (const Case& c : kCases) {
    std::unique_ptr<TPicture> Picture = LoadTransparentPicture(c.Name);
    const platform::rtl::TBitmap& Bitmap = Picture->Bitmap();
    EXPECT_NE(Bitmap.Handle(), nullptr) << c.Name;
    EXPECT_EQ(Bitmap.Width(), c.Width) << c.Name;
    EXPECT_EQ(Bitmap.Height(), c.Height) << c.Name;
    // The background colour sits in the bottom-left pixel and becomes transparent.
    EXPECT_TRUE(Bitmap.Transparent) << c.Name;
    // Pixel(0, Height - 1) is the bottom-left corner, so the row read follows each picture's
    // height: row 12 for BMP_ACTLIST, row 8 for the other two.
    EXPECT_EQ(Bitmap.TransparentColor, Bitmap.Pixel(0, c.Height - 1)) << c.Name;
    EXPECT_EQ(Bitmap.TransparentColor, 0xFF00FFu) << c.Name;
    EXPECT_NE(Bitmap.Pixel(0, 0), Bitmap.TransparentColor) << c.Name;
  }
}

TEST(ImageLoader, LoadImageFromResNamesTheImageItCannotFind) {
  TPicture Picture;
  LoadImageFromRes(Picture, "BMP_FORM");
  EXPECT_EQ(Picture.Bitmap().Width(), 12);
  try {
    LoadImageFromRes(Picture, "BMP_FROM");
    FAIL() << "no failure";
  } catch (const platform::rtl::Exception& E) {
    EXPECT_EQ(E.Message(), "LoadImageFromRes: Requested image 'BMP_FROM' couldn't be found!");
  }
  EXPECT_THROW(LoadTransparentPicture("BMP_MISSING"), platform::rtl::Exception);
}

}  // namespace
}  // namespace translator
