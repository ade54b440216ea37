#include "translator/forms/TranslatedProperties.h"

#include "translator/forms/TranslatedStrings.h"

namespace translator {

bool TTranslatedProperties::TLessText::operator()(const std::string& A,
                                                  const std::string& B) const {
  return platform::rtl::CompareText(A, B) < 0;
}

TDataRowList& TTranslatedProperties::GetPropertyList(platform::rtl::TComponent* Component) {
  // An unnamed component has no rows; its empty list must not stand for the
  // named components of its class met later in the pass.
  if (Component->Name().empty()) {
    FUnnamed.Clear();
    return FUnnamed;
  }
  // A class's name never changes, and a cached list stays for the pass.
  if (&Component->ClassInfo() == FLastClass) return *FLastList;
  const std::string ClassName = Component->ClassInfo().Name;
  auto It = FCache.find(ClassName);
  if (It == FCache.end()) {
    auto List = std::make_unique<TDataRowList>();
    TranslatedStrings->GetClassProperties(Component, *List);
    It = FCache.emplace(ClassName, std::move(List)).first;
  }
  FLastClass = &Component->ClassInfo();
  FLastList = It->second.get();
  return *FLastList;
}

}  // namespace translator
