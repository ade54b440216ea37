/*
 * Holds the framework's error routine and its hook, the lock-guarded name registries, and the
 * pointer hash. RaiseDataError tells the hook and then throws. RegistryAdd relies on a sorted
 * registry's duplicate refusal to detect a taken name, and reports it only after leaving the lock.
 */
#include "translator/tables/DataErrors.h"

#include <mutex>

#include "translator/values/StringType.h"

namespace translator {

using platform::rtl::TObject;

TDataErrorHook DataErrorHook;
int CurrentLanguage = 0;
TValueList* FieldRegistry = nullptr;
TValueList* TableRegistry = nullptr;
TValueList* TableTypeRegistry = nullptr;

namespace {
// Fields and tables are named and freed on any thread: every registry is read and changed
// under this lock.
std::mutex RegistryLock;
}  // namespace

void HandleDataError(uint8_t Level, const std::string& Category, const std::string& Message) {
  // Level 1 never returns here, so the hook call below only sees other levels. RaiseDataError
  // tells the hook itself, so the hook hears each error once.
  if (Level == 1) RaiseDataError(Category, Message);
  if (DataErrorHook) DataErrorHook.Code(DataErrorHook.Data, Level, Category, Message);
}

void RaiseDataError(const std::string& Category, const std::string& Message) {
  if (DataErrorHook) DataErrorHook.Code(DataErrorHook.Data, 1, Category, Message);
  throw platform::rtl::Exception(Message);
}

void IndexAssertion(std::string_view Text, int Index, std::string_view After, const char* File,
                    int Line) {
  platform::rtl::AssertFailed(
      std::string(Text) + platform::rtl::IntToStr(Index) + std::string(After), File, Line);
}

void EnsureRegistry(TValueList*& List, bool Sorted) {
  const std::lock_guard<std::mutex> Guard(RegistryLock);
  // The null check sits under the lock, so two threads ensuring at once create a single list.
  if (List != nullptr) return;
  List = new TValueList(GetStringType(255, true));
  List->SetSorted(Sorted);
  // With dupError, AddValueObject throws EListError on a taken name, which RegistryAdd catches.
  if (Sorted) List->SetDuplicates(platform::rtl::TDuplicates::dupError);
}

void FreeRegistry(TValueList*& List) {
  const std::lock_guard<std::mutex> Guard(RegistryLock);
  delete List;
  List = nullptr;
}

void RegistryAdd(TValueList& List, const std::string& Name, TObject* Object,
                 const char* DuplicateText) {
  // An object with an empty name is left out silently, with no duplicate report.
  if (Name.empty()) return;
  const TValue Key = StringValue(Name);
  bool Taken = false;
  {
    const std::lock_guard<std::mutex> Guard(RegistryLock);
    try {
      List.AddValueObject(Name, Key, Object);
    } catch (const platform::rtl::EListError&) {
      Taken = true;
    }
  }
  // The name is taken: the object keeps its name but stays out of the registry. The hook is
  // told outside the lock, so that it may look names up itself.
  if (Taken) HandleDataError(2, "Duplicates", DuplicateText + Name);
}

namespace {
void RemoveObjectLocked(TValueList& List, const TObject* Object) {
  int Index = List.IndexOfObject(Object);
  if (Index >= 0) List.Delete(Index);
}
}  // namespace

void RegistryRemove(TValueList& List, const std::string& Name, const TObject* Object) {
  const TValue Key = StringValue(Name);
  const std::lock_guard<std::mutex> Guard(RegistryLock);
  int Index = -1;
  // Fast path: a sorted lookup by name, accepted only if that entry holds this very object.
  // Otherwise a linear search by object covers unsorted registries and names held by another
  // object.
  if (!Name.empty() && List.Sorted() && List.Find(Key, Index) && List.GetObject(Index) == Object) {
    List.Delete(Index);
    return;
  }
  RemoveObjectLocked(List, Object);
}

void RegistryRemoveObject(TValueList& List, const TObject* Object) {
  const std::lock_guard<std::mutex> Guard(RegistryLock);
  RemoveObjectLocked(List, Object);
}

TObject* RegistryFind(const TValueList& List, const std::string& Name) {
  const TValue Key = StringValue(Name);
  const std::lock_guard<std::mutex> Guard(RegistryLock);
  int Index = -1;
  if (List.Find(Key, Index)) return List.GetObject(Index);
  return nullptr;
}

uint32_t PointerHash(const TObject* P) {
  // Null shares bucket 0 with serial numbers divisible by 101. For example, serial 205 gives 205 %
  // 101 = 3.
  return P == nullptr ? 0 : static_cast<uint32_t>(P->SerialNumber() % 101u);
}

}  // namespace translator
