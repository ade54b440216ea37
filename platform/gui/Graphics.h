// Colours and fonts of the GUI layer, in the platform's terms.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::gui {

// A colour: 0x00BBGGRR, or a system colour (high byte 0xFF, low byte the system index).
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);

// A font by name and size. Height is in pixels, negative for the height of the characters
// themselves (the usual form); Size is in points at 96 pixels per inch.
class TFont {
 public:
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value);
  int Height() const { return FHeight; }
  void SetHeight(int Value);
  int Size() const;
  void SetSize(int Value);

  void Assign(const TFont& Source);
  bool SameAs(const TFont& Other) const { return FName == Other.FName && FHeight == Other.FHeight; }

  // Called after every change; the control that shows the font sets it.
  std::function<void()> OnChange;

 private:
  void Changed();

  std::string FName = "MS Sans Serif";
  int FHeight = -11;
};

}  // namespace platform::gui
