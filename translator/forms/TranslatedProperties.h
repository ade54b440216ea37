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

  const TTranslatedStrings* TranslatedStrings;  // not owned

 private:
  // By class name, letter case ignored as class names are.
  struct TLessText {
    bool operator()(const std::string& A, const std::string& B) const;
  };
  std::map<std::string, std::unique_ptr<TDataRowList>, TLessText> FCache;
  TDataRowList FUnnamed;
};

}  // namespace translator
