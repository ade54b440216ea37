/*
 * Helpers over the class library's lists: appending one list's items to another, freeing a list of
 * owned objects, and inserting into a field list under its duplicates policy.
 */
#include "translator/conditions/ListUtils.h"

#include "platform/rtl/SysUtils.h"

namespace translator {

using platform::rtl::Exception;

void CopyListContent(const platform::rtl::TList* FromList, platform::rtl::TList* ToList) {
  if (!FromList) throw Exception("CopyListContent: Invalid parameter: FromList = nil");
  if (!ToList) throw Exception("CopyListContent: Invalid parameter: ToList = nil");
  // Counted first, so that copying a list onto itself doubles it once.
  const int Count = FromList->Count();
  for (int i = 0; i < Count; ++i) ToList->Add(FromList->Get(i));
}

void FreeListContent(platform::rtl::TList* List) {
  for (int i = List->Count() - 1; i >= 0; --i)
    delete static_cast<platform::rtl::TObject*>(List->Get(i));
  // The items are already freed here, so clearing leaves no pointers to freed objects in the list.
  List->Clear();
}

void FieldListInsert(TFieldList& List, int Index, void* Item) {
  using platform::rtl::TDuplicates;
  // The Contains test runs only when the policy is not accept and a test is set. Without Contains,
  // every item is inserted whatever the policy.
  if (List.Duplicates != TDuplicates::dupAccept && List.Contains && List.Contains(Item)) {
    if (List.Duplicates == TDuplicates::dupError)
      throw Exception("FieldList doesn't allow duplicates!");
    // Under the ignore policy, a duplicate leaves the list unchanged and raises nothing.
    return;
  }
  List.Items->Insert(Index, Item);
}

}  // namespace translator
