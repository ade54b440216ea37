#include "platform/rtl/Resources.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

namespace {

struct TResourceEntry {
  std::string Name;
  const TBitmapResource* Bitmap;
};

// Made on the first registration; a handful of entries, so a list serves.
std::vector<TResourceEntry>& Table() {
  static std::vector<TResourceEntry> table;
  return table;
}

std::vector<TResourceEntry>::iterator Find(std::string_view Name) {
  auto& table = Table();
  return std::find_if(table.begin(), table.end(),
                      [Name](const TResourceEntry& e) { return SameText(e.Name, Name); });
}

}  // namespace

void RegisterBitmapResource(std::string_view Name, const TBitmapResource& Bitmap) {
  const bool digits = std::all_of(Bitmap.Pixels.begin(), Bitmap.Pixels.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c));
  });
  if (Bitmap.Width <= 0 || Bitmap.Height <= 0 || !digits ||
      Bitmap.Pixels.size() !=
          static_cast<size_t>(Bitmap.Width) * static_cast<size_t>(Bitmap.Height))
    throw EInvalidOperation("Bitmap resource " + std::string(Name) + " is malformed");
  if (auto it = Find(Name); it != Table().end())
    it->Bitmap = &Bitmap;
  else
    Table().push_back({std::string(Name), &Bitmap});
}

void UnregisterBitmapResource(std::string_view Name) {
  if (auto it = Find(Name); it != Table().end()) Table().erase(it);
}

HBITMAP LoadBitmap(std::string_view Name) {
  auto it = Find(Name);
  return it == Table().end() ? nullptr : it->Bitmap;
}

}  // namespace platform::rtl
