/*
 * Fills a TBitmap from a bitmap resource by mapping each pixel character through the resource's
 * palette, and reads pixels back row by row.
 */
#include "platform/rtl/Graphics.h"

namespace platform::rtl {

namespace {
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Setting bit 0x20 folds case, so 'A' and 'a' both give 10.
  return (c | 0x20) - 'a' + 10;
}
}  // namespace

void TBitmap::SetHandle(HBITMAP Value) {
  FHandle = Value;
  FPixels.clear();
  FWidth = Value != nullptr ? Value->Width : 0;
  FHeight = Value != nullptr ? Value->Height : 0;
  if (Value == nullptr) return;
  FPixels.reserve(Value->Pixels.size());
  for (char c : Value->Pixels)
    FPixels.push_back(Value->Palette[static_cast<size_t>(DigitValue(c))]);
}

TColorRef TBitmap::Pixel(int X, int Y) const {
  if (X < 0 || X >= FWidth || Y < 0 || Y >= FHeight)
    throw EListError(Format(SListIndexError, X < 0 || X >= FWidth ? X : Y));
  // Rows are stored one after another, Width pixels each.
  return FPixels[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)];
}

}  // namespace platform::rtl
