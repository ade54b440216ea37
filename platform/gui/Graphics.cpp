#include "platform/gui/Graphics.h"

#include <cstdlib>

namespace platform::gui {

namespace {
constexpr int kPixelsPerInch = 96;
}

void TFont::SetName(const std::string& Value) {
  if (Value == FName) return;
  FName = Value;
  Changed();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed();
}

// Points and pixels convert with rounding to the nearest, as the platform's MulDiv does.
int TFont::Size() const {
  return -((FHeight * 72 + (FHeight < 0 ? -kPixelsPerInch : kPixelsPerInch) / 2) / kPixelsPerInch);
}

void TFont::SetSize(int Value) {
  SetHeight(-((Value * kPixelsPerInch + (Value < 0 ? -36 : 36)) / 72));
}

void TFont::Assign(const TFont& Source) {
  if (SameAs(Source)) return;
  FName = Source.FName;
  FHeight = Source.FHeight;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

}  // namespace platform::gui
