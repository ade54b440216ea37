// Per-language texts and objects: one entry per language number, the current number asked
// of the owner on every call, falling back to the first entry and then to a default.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace translator {

using platform::rtl::TObject;

// Asked for the current language number; LangIndex comes in as 0.
using TGetLanguageEvent = std::function<void(TObject* Sender, int& LangIndex)>;
// Asked for the object of an array without entries; AObject comes in as nil.
using TGetDefaultObjectEvent = std::function<void(TObject* Sender, TObject*& AObject)>;

class TCommonLangArray : public TObject {
 public:
  TCommonLangArray();
  ~TCommonLangArray() override;
  TCommonLangArray(const TCommonLangArray&) = delete;
  TCommonLangArray& operator=(const TCommonLangArray&) = delete;

  // What an array without entries answers.
  virtual std::string GetDefaultText() const;
  virtual TObject* GetDefaultObject();
  // Copies Source's entries (texts and objects) unless Source is this array or missing.
  virtual void Assign(const TCommonLangArray* Source);

  int GetCount() const;
  // 0 without an event, else what the event answers.
  int GetCurrentLangIndex();
  // The entry of LangIndex, else entry 0, else the default text. Language numbers are 0 or
  // more: a negative one raises the list index error.
  std::string GetText(int LangIndex) const;
  std::string GetCurrentText();
  // Replaces the entries by one per text, language 0 first.
  void SetTexts(const std::vector<std::string>& Texts);
  void AddText(const std::string& S);

  TGetLanguageEvent OnGetLanguage;

 protected:
  platform::rtl::TStringList& Entries() const { return *FEntries; }
  // The entry that answers for LangIndex: its own, else entry 0; none without entries.
  std::optional<int> EntryFor(int LangIndex) const;

 private:
  std::unique_ptr<platform::rtl::TStringList> FEntries;
};

// Texts with a default text given at construction.
class TLangArray : public TCommonLangArray {
 public:
  explicit TLangArray(std::string DefaultText);

  std::string GetDefaultText() const override;
  // Also takes the default text of another TLangArray.
  void Assign(const TCommonLangArray* Source) override;

  const std::string& DefaultText() const { return FDefaultText; }
  void SetDefaultText(const std::string& Value) { FDefaultText = Value; }

 private:
  std::string FDefaultText;
};

// Objects per language (never owned), with the default object supplied by an event.
class TLangFieldArray : public TCommonLangArray {
 public:
  TObject* GetDefaultObject() override;

  // The object of LangIndex, else of entry 0, else the default object.
  TObject* GetObject(int LangIndex);
  TObject* GetCurrentObject();
  // Replaces the entries by one per object (with the empty text), language 0 first.
  void SetObjects(const std::vector<TObject*>& Objects);
  void AddObject(TObject* AObject);

  TGetDefaultObjectEvent OnGetDefaultObject;
};

}  // namespace translator
