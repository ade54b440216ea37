#include "platform/rtl/Resources.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

namespace {

struct TResourceEntry {
  std::string Name;
  const TBitmapResource* Bitmap;
};

// Made on the first registration; a handful of entries, so a list serves. Bitmaps are loaded
// on any thread: the list is read and changed under its lock.
struct TResourceTable {
  std::mutex Lock;
  std::vector<TResourceEntry> Entries;
};
TResourceTable& Table() {
  static TResourceTable table;
  return table;
}

std::vector<TResourceEntry>::iterator Find(TResourceTable& table, std::string_view Name) {
  return std::find_if(table.Entries.begin(), table.Entries.end(),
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
  TResourceTable& table = Table();
  const std::lock_guard<std::mutex> guard(table.Lock);
  if (auto it = Find(table, Name); it != table.Entries.end())
    it->Bitmap = &Bitmap;
  else
    table.Entries.push_back({std::string(Name), &Bitmap});
}

void UnregisterBitmapResource(std::string_view Name) {
  TResourceTable& table = Table();
  const std::lock_guard<std::mutex> guard(table.Lock);
  if (auto it = Find(table, Name); it != table.Entries.end()) table.Entries.erase(it);
}

HBITMAP LoadBitmap(std::string_view Name) {
  TResourceTable& table = Table();
  const std::lock_guard<std::mutex> guard(table.Lock);
  auto it = Find(table, Name);
  return it == table.Entries.end() ? nullptr : it->Bitmap;
}

}  // namespace platform::rtl
