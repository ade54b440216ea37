/*
 * Keeps a lock-guarded list of entries that map names to bitmaps. Registering checks a record,
 * then adds or replaces its entry; lookup returns the stored pointer or nullptr. Each step runs
 * under the list's lock.
 */
#include "platform/rtl/Resources.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

namespace {

// Points at the caller's record, which is not copied.
struct TResourceEntry {
  std::string Name;
  const TBitmapResource* Bitmap;
};

using TResourceTable = std::vector<TResourceEntry>;

// Made on the first registration; a handful of entries, so a list serves. Bitmaps are loaded
// on any thread: the list is reached under its lock.
TGuarded<TResourceTable>& Table() {
  static TGuarded<TResourceTable> table;
  return table;
}

TResourceTable::iterator Find(TResourceTable& table, std::string_view Name) {
  return std::find_if(table.begin(), table.end(),
                      [Name](const TResourceEntry& e) { return SameText(e.Name, Name); });
}

}  // namespace

void RegisterBitmapResource(std::string_view Name, const TBitmapResource& Bitmap) {
  // This is true for empty pixels too; the size check below still rejects them, because Width and
  // Height must be positive.
  const bool digits = std::all_of(Bitmap.Pixels.begin(), Bitmap.Pixels.end(), [](char c) {
    return std::isxdigit(static_cast<unsigned char>(c));
  });
  // Multiplied as size_t so that Width x Height cannot overflow int: a 4 x 3 bitmap needs exactly
  // 12 digits.
  if (Bitmap.Width <= 0 || Bitmap.Height <= 0 || !digits ||
      Bitmap.Pixels.size() !=
          static_cast<size_t>(Bitmap.Width) * static_cast<size_t>(Bitmap.Height))
    throw EInvalidOperation("Bitmap resource " + std::string(Name) + " is malformed");
  Table().With([&](TResourceTable& table) {
    // A name that is already present, in any letter case, keeps its first spelling and takes the
    // new record.
    if (auto it = Find(table, Name); it != table.end())
      it->Bitmap = &Bitmap;
    else
      table.push_back({std::string(Name), &Bitmap});
  });
}

void UnregisterBitmapResource(std::string_view Name) {
  Table().With([&](TResourceTable& table) {
    if (auto it = Find(table, Name); it != table.end()) table.erase(it);
  });
}

HBITMAP LoadBitmap(std::string_view Name) {
  return Table().With([&](TResourceTable& table) -> HBITMAP {
    auto it = Find(table, Name);
    return it == table.end() ? nullptr : it->Bitmap;
  });
}

}  // namespace platform::rtl
