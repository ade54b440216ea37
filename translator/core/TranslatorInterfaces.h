// The framework's user-facing texts, looked up by key through a translator interface, with
// the built-in English message table behind it and the placeholder substitution.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Interfaces.h"

namespace translator {

// Index 0 the key, index 1 the text.
using TDoubleStringArray = std::array<std::string, 2>;

using platform::rtl::E_NOINTERFACE;
using platform::rtl::HRESULT;
using platform::rtl::IInterface;
using platform::rtl::S_OK;

// Texts by key; the Fmt forms put arguments into the found text with FormatText.
class IStringTranslator : public IInterface {
 public:
  static constexpr const char* IID = "{B7F2BFFE-D009-45B8-B8C4-24852A66CDD8}";
  virtual std::string Translate(const std::string& Key) = 0;
  virtual std::string TranslateFmt(const std::string& Key,
                                   const std::vector<std::string>& Arguments) = 0;
  virtual bool TryTranslate(const std::string& Key, std::string& Text) = 0;
  virtual bool TryTranslateFmt(const std::string& Key, const std::vector<std::string>& Arguments,
                               std::string& Text) = 0;
};

// A translator over a fixed table of pairs. It does not count references: its owner frees it.
class TDefaultTranslator : public IStringTranslator {
 public:
  explicit TDefaultTranslator(std::vector<TDoubleStringArray> Pairs);
  ~TDefaultTranslator() override = default;

  HRESULT QueryInterface(std::string_view IID, void** Obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  std::string Translate(const std::string& Key) override;
  std::string TranslateFmt(const std::string& Key,
                           const std::vector<std::string>& Arguments) override;
  // The text of the first pair with exactly this key (case-sensitive); else false and the key.
  bool TryTranslate(const std::string& Key, std::string& Text) override;
  // TryTranslate, then FormatText of a found text; an unknown key stays unformatted.
  bool TryTranslateFmt(const std::string& Key, const std::vector<std::string>& Arguments,
                       std::string& Text) override;

  const std::vector<TDoubleStringArray>& Pairs() const { return FPairs; }

 private:
  std::vector<TDoubleStringArray> FPairs;
};

// Puts arguments into "<$>" (the next one by count) and "<$n>" (argument n) placeholders.
std::string FormatText(const std::string& Text, const std::vector<std::string>& Arguments);

// 1-based position of Part in Text at or after Start (below 1 counts as 1); 0 when absent.
int PosFrom(int Start, std::string_view Part, std::string_view Text);

// The built-in table, in its order.
std::vector<TDoubleStringArray> MessageTable();

// The translator over the built-in table, made on first use (once, whichever threads ask).
IStringTranslator* DefaultMessages();
// The installed translator when there is one, else DefaultMessages.
IStringTranslator* CurrentTranslator();
// Installs a translator that the caller keeps alive (nullptr empties the slot): a setting of
// the program, made while no other thread translates.
void SetInstalledTranslator(IStringTranslator* Translator);

// The text of Key from CurrentTranslator, else the default table, else the invalid-value text.
std::string TranslateMessage(const std::string& Key);
std::string TranslateMessageFmt(const std::string& Key, const std::vector<std::string>& Arguments);

// The message table unit's shut-down: frees DefaultMessages and empties the slot.
void FinalizeMessages();

}  // namespace translator
