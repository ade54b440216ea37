/*
 * Resolves per-language entries held in one string list that texts and objects share. Each
 * language number indexes an entry, and a number past the end falls back to entry 0 or, without
 * entries, to the virtual default. OnGetLanguage is asked for the current number on every call, so
 * a change of language takes effect at once.
 */
#include "translator/core/LangArray.h"

namespace translator {

// ---- TCommonLangArray -------------------------------------------------------------------

TCommonLangArray::TCommonLangArray() : FEntries(std::make_unique<platform::rtl::TStringList>()) {}

TCommonLangArray::~TCommonLangArray() = default;

std::string TCommonLangArray::GetDefaultText() const { return std::string(); }

TObject* TCommonLangArray::GetDefaultObject() { return nullptr; }

void TCommonLangArray::Assign(const TCommonLangArray* Source) {
  // A missing source or this array itself leaves the entries unchanged.
  if (Source == nullptr || Source == this) return;
  FEntries->Assign(Source->FEntries.get());
}

int TCommonLangArray::GetCount() const { return FEntries->Count(); }

int TCommonLangArray::GetCurrentLangIndex() {
  int index = 0;
  if (OnGetLanguage) OnGetLanguage(this, index);
  return index;
}

std::optional<int> TCommonLangArray::EntryFor(int LangIndex) const {
  // Only a missing entry falls back; an empty text or a nil object is an answer of its own.
  // A negative number is below the count and reaches the entry list, which refuses it.
  if (LangIndex < GetCount()) return LangIndex;
  // With 3 entries, language 5 reads entry 0 and language 2 reads its own; with none, the caller
  // uses the default.
  if (GetCount() > 0) return 0;
  return std::nullopt;
}

std::string TCommonLangArray::GetText(int LangIndex) const {
  const std::optional<int> entry = EntryFor(LangIndex);
  return entry ? FEntries->Get(*entry) : GetDefaultText();
}

std::string TCommonLangArray::GetCurrentText() { return GetText(GetCurrentLangIndex()); }

void TCommonLangArray::SetTexts(const std::vector<std::string>& Texts) {
  FEntries->Clear();
  for (const std::string& text : Texts) FEntries->Add(text);
}

void TCommonLangArray::AddText(const std::string& S) { FEntries->Add(S); }

// ---- TLangArray -------------------------------------------------------------------------

TLangArray::TLangArray(std::string DefaultText) : FDefaultText(std::move(DefaultText)) {}

std::string TLangArray::GetDefaultText() const { return FDefaultText; }

void TLangArray::Assign(const TCommonLangArray* Source) {
  TCommonLangArray::Assign(Source);
  // The base copy runs first; the default text is taken only when Source is also a TLangArray, so
  // any other source leaves this array's default in place.
  if (const auto* other = dynamic_cast<const TLangArray*>(Source); other && other != this)
    FDefaultText = other->FDefaultText;
}

// ---- TLangFieldArray --------------------------------------------------------------------

TObject* TLangFieldArray::GetDefaultObject() {
  TObject* object = nullptr;
  // Without a handler the default object is nil.
  if (OnGetDefaultObject) OnGetDefaultObject(this, object);
  return object;
}

TObject* TLangFieldArray::GetObject(int LangIndex) {
  const std::optional<int> entry = EntryFor(LangIndex);
  return entry ? Entries().GetObject(*entry) : GetDefaultObject();
}

TObject* TLangFieldArray::GetCurrentObject() { return GetObject(GetCurrentLangIndex()); }

void TLangFieldArray::SetObjects(const std::vector<TObject*>& Objects) {
  Entries().Clear();
  // Each object gets an empty text, so GetText on this array returns empty strings rather than the
  // default text.
  for (TObject* object : Objects) Entries().AddObject(std::string(), object);
}

void TLangFieldArray::AddObject(TObject* AObject) { Entries().AddObject(std::string(), AObject); }

}  // namespace translator
