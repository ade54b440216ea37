// The class library's pictures and bitmaps, as far as the framework needs them: a picture
// carries a bitmap, a bitmap takes its pixels from one of the program's bitmap resources
// (Resources.h) and can be made transparent with a colour.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Resources.h"

namespace platform::rtl {

class TBitmap : public TPersistent {
  RTL_CLASS_INFO(TBitmap, TPersistent, "Graphics")

 public:
  // The resource the pixels came from; nullptr for an empty bitmap.
  HBITMAP Handle() const { return FHandle; }
  // Takes the resource's size and pixels; nullptr empties the bitmap.
  void SetHandle(HBITMAP Value);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // The colour of a pixel (column X, row Y from the top); EListError outside the bitmap.
  TColorRef Pixel(int X, int Y) const;

  bool Transparent = false;
  TColorRef TransparentColor = 0;

 private:
  HBITMAP FHandle = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TColorRef> FPixels;
};

class TPicture : public TPersistent {
  RTL_CLASS_INFO(TPicture, TPersistent, "Graphics")

 public:
  TBitmap& Bitmap() { return FBitmap; }
  const TBitmap& Bitmap() const { return FBitmap; }

 private:
  TBitmap FBitmap;
};

}  // namespace platform::rtl
