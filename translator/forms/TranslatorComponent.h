// The translator component placed on a form, as small as its store needs it: the form that
// owns it, its language index, the translator whose store it uses (its server), its
// identifier and two settings. It owns a store of its own, which other translators reach by
// naming it their server.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"

namespace translator {

class TTranslatedStrings;

class TTranslator : public platform::rtl::TComponent {
  RTL_CLASS_INFO(TTranslator, TComponent, "Translator")

 public:
  // A translator whose own store has one language of each name (at least one is needed).
  explicit TTranslator(platform::rtl::TComponent* AOwner,
                       const std::vector<std::string>& LanguageNames = {"Default"});
  ~TTranslator() override;

  // The current language of the form.
  int LanguageIndex() const { return FLanguageIndex; }
  void SetLanguageIndex(int Value) { FLanguageIndex = Value; }
  // The translator whose store holds this one's texts (itself, another form's, or none).
  TTranslator* Server() const { return FServer; }
  void SetServer(TTranslator* Value);
  // The identifier of the translator's form in the store; empty until first needed.
  const std::string& GUID() const { return FGUID; }
  void SetGUID(const std::string& Value) { FGUID = Value; }
  // Whether two languages may carry the same name.
  bool AllowDuplicateLanguageNames = false;
  // Whether the identifier stays empty instead of being made on first use.
  bool KeepGUIDEmpty = false;

  // This translator's own store.
  TTranslatedStrings& Strings() const { return *FStrings; }

 protected:
  void Notification(platform::rtl::TComponent* AComponent,
                    platform::rtl::TOperation Operation) override;

 private:
  int FLanguageIndex = 0;
  TTranslator* FServer = nullptr;
  std::string FGUID;
  std::unique_ptr<TTranslatedStrings> FStrings;
};

// Registers the translator's class in the type information (it publishes nothing of its own).
void RegisterTranslatorClasses();

}  // namespace translator
