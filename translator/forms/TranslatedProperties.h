// The per-pass cache of the properties rows that apply to each component class, so that a
// scan or apply pass asks the store once per class.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/rtl/Component.h"
#include "translator/rows/DataRowList.h"

namespace translator {

class TTranslatedStrings;

class TTranslatedProperties : public platform::rtl::TObject {
 public:
  explicit TTranslatedProperties(const TTranslatedStrings* ATranslatedStrings)
      : TranslatedStrings(ATranslatedStrings) {}

  // The properties rows of the component's class (texts: their paths), made on the class's
  // first named component and kept for the pass; the cache owns the list.
  TDataRowList& GetPropertyList(platform::rtl::TComponent* Component);

  // The list GetPropertyList gave last when Component is named and of its class, else nil;
  // asks the store nothing.
  const TDataRowList* LastList(const platform::rtl::TComponent* Component) const {
    return !Component->Name().empty() && &Component->ClassInfo() == FLastClass ? FLastList
                                                                               : nullptr;
  }

  const TTranslatedStrings* TranslatedStrings;  // not owned

 private:
  // By class name, letter case ignored as class names are.
  struct TLessText {
    bool operator()(const std::string& A, const std::string& B) const;
  };
  std::map<std::string, std::unique_ptr<TDataRowList>, TLessText> FCache;
  // The class asked for last and its list: a form's components come in runs of one class.
  const platform::rtl::TClassInfo* FLastClass = nullptr;
  TDataRowList* FLastList = nullptr;
  TDataRowList FUnnamed;
};

}  // namespace translator
