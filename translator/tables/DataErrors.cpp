#include "translator/tables/DataErrors.h"

#include "translator/values/StringType.h"

namespace translator {

using platform::rtl::TObject;

TDataErrorHook DataErrorHook;
int CurrentLanguage = 0;
TValueList* FieldRegistry = nullptr;
TValueList* TableRegistry = nullptr;
TValueList* TableTypeRegistry = nullptr;

void HandleDataError(uint8_t Level, const std::string& Category, const std::string& Message) {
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
  if (List != nullptr) return;
  List = new TValueList(GetStringType(255, true));
  List->SetSorted(Sorted);
  if (Sorted) List->SetDuplicates(platform::rtl::TDuplicates::dupError);
}

void FreeRegistry(TValueList*& List) {
  delete List;
  List = nullptr;
}

void RegistryAdd(TValueList& List, const std::string& Name, TObject* Object,
                 const char* DuplicateText) {
  if (Name.empty()) return;
  try {
    List.AddValueObject(Name, StringValue(Name), Object);
  } catch (const platform::rtl::EListError&) {
    // The name is taken: the object keeps its name but stays out of the registry.
    HandleDataError(2, "Duplicates", DuplicateText + Name);
  }
}

void RegistryRemove(TValueList& List, const std::string& Name, const TObject* Object) {
  int Index = -1;
  if (!Name.empty() && List.Sorted() && List.Find(StringValue(Name), Index) &&
      List.GetObject(Index) == Object) {
    List.Delete(Index);
    return;
  }
  RegistryRemoveObject(List, Object);
}

void RegistryRemoveObject(TValueList& List, const TObject* Object) {
  int Index = List.IndexOfObject(Object);
  if (Index >= 0) List.Delete(Index);
}

TObject* RegistryFind(const TValueList& List, const std::string& Name) {
  int Index = -1;
  if (List.Find(StringValue(Name), Index)) return List.GetObject(Index);
  return nullptr;
}

uint32_t PointerHash(const TObject* P) {
  return P == nullptr ? 0 : static_cast<uint32_t>(P->SerialNumber() % 101u);
}

}  // namespace translator
