// The row storage of a translation store's strings: a plain row storage that knows the
// store, so that the fields of a row can find its translator.
#pragma once

#include "translator/rows/CustomRowStorage.h"

namespace translator {

class TTranslatedStrings;

class TTranslatorRowStorage : public TRowStorage {
 public:
  TTranslatorRowStorage(TTranslatedStrings* ATranslatedStrings, TDataTable* ATable)
      : TRowStorage(ATable), TranslatedStrings(ATranslatedStrings) {}

  TTranslatedStrings* TranslatedStrings;  // not owned
};

}  // namespace translator
