// Small routines over the class library's lists.
#pragma once

#include <functional>

#include "platform/rtl/Classes.h"

namespace translator {

// Appends every item of FromList to ToList in order; a nil list raises.
void CopyListContent(const platform::rtl::TList* FromList, platform::rtl::TList* ToList);
// Frees every item (objects), from the last to the first, then clears the list.
void FreeListContent(platform::rtl::TList* List);

// A list of fields of a view row: items, a duplicates policy and the test whether an item is
// already there.
struct TFieldList {
  platform::rtl::TList* Items = nullptr;
  platform::rtl::TDuplicates Duplicates = platform::rtl::TDuplicates::dupAccept;
  std::function<bool(void* Item)> Contains;
};

// Inserts Item at Index; a duplicate is dropped (ignore) or refused (error) unless the policy
// accepts it.
void FieldListInsert(TFieldList& List, int Index, void* Item);

}  // namespace translator
