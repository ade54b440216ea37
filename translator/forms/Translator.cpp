#include "translator/forms/Translator.h"

#include "platform/rtl/Guid.h"
#include "translator/forms/TranslatedProperties.h"
#include "translator/forms/TranslatedStrings.h"
#include "translator/forms/TranslatorComponent.h"
#include "translator/forms/TranslatorFields.h"
#include "translator/rows/DataRow.h"

namespace translator {

using platform::rtl::TAction;
using platform::rtl::TComponent;
using platform::rtl::TObject;
using platform::rtl::TStrings;

TTranslatedStrings* GetServerStrings(const TTranslator* T) {
  return T != nullptr && T->Server() != nullptr ? &T->Server()->Strings() : nullptr;
}

std::string GetTranslatorGUID(TTranslator* T) {
  if (T == nullptr) return "";
  if (T->GUID().empty() && !T->KeepGUIDEmpty) T->SetGUID(platform::rtl::CreateClassID());
  return T->GUID();
}

std::string GetCurrentLanguageName(const TTranslator* T) {
  TTranslatedStrings* Strings = GetServerStrings(T);
  return Strings != nullptr ? Strings->GetLanguageName(T->LanguageIndex()) : "[Select Server]";
}

void NotifyDesignerModified(TComponent* Component) {
  if (Component == nullptr) return;
  if (platform::rtl::IDesignerNotify* Designer = Component->FindRootDesigner())
    Designer->Modified();
}

void GetFormUnitName(TComponent* Component, std::string& UnitName, TComponent*& Form) {
  Form = Component->Owner();
  if (Form == nullptr || Form == platform::rtl::ApplicationComponent()) Form = Component;
  UnitName = Form->ClassInfo().UnitName;
}

void RegisterForm(TTranslator* T) {
  TTranslatedStrings* Strings = GetServerStrings(T);
  if (Strings == nullptr) return;
  std::string UnitName;
  TComponent* Form = nullptr;
  GetFormUnitName(T, UnitName, Form);
  auto Row = std::make_unique<TDataRow>(FormsTable);
  Row->SetFStringValue(GUIDField, GetTranslatorGUID(T));
  Row->SetFStringValue(UnitField, UnitName);
  Row->SetFStringValue(FormClassField, Form->ClassInfo().Name);
  if (!FailedPutResults.Contains(Strings->GetFormsStorage()->PutRow(Row.get(), paReplace)))
    Row.release();
}

void ScanFromServer(TTranslator* T) {
  if (TTranslatedStrings* Strings = GetServerStrings(T))
    Strings->ScanTranslator(T, T->LanguageIndex());
}

namespace {

// One apply pass of a language into a translator's form.
class TApplyPass {
 public:
  TApplyPass(TTranslator* T, TTranslatedStrings& Strings, int LanguageIndex)
      : FT(T), FStrings(Strings), FLanguageIndex(LanguageIndex), FCache(&Strings) {}

  void Component(TComponent* C) {
    TDataRowList& Paths = FCache.GetPropertyList(C);
    for (int i = 0; i < Paths.Count(); ++i)
      WalkPropertyPath(
          C, Paths.Get(i),
          [&](const std::string& Prefix, TObject* Instance, const std::string& Head) {
            // A property that takes its text from an action is written from the action's row.
            std::string Text;
            TAction* Action = nullptr;
            const bool Found =
                IsActionLinked(Instance, Head, Action)
                    ? FStrings.GetTranslation(FT, Action, Head, FLanguageIndex, Text)
                    : FStrings.GetTranslation(FT, C, Prefix + Head, FLanguageIndex, Text);
            if (Found) SetPropertyText(Instance, Head, Text);
          },
          [&](const std::string& Prefix, TStrings& Lines, const std::string& Head) {
            std::string Text;
            for (int Line = 0; Line < Lines.Count(); ++Line)
              if (FStrings.GetTranslation(FT, C, Prefix + Head + "[" + std::to_string(Line) + "]",
                                          FLanguageIndex, Text))
                Lines.Put(Line, Text);
          });
  }

 private:
  TTranslator* FT;
  TTranslatedStrings& FStrings;
  int FLanguageIndex;
  TTranslatedProperties FCache;
};

}  // namespace

void ApplyLanguage(TTranslator* T, int LanguageIndex) {
  TTranslatedStrings* Strings = GetServerStrings(T);
  TComponent* Form = T != nullptr ? T->Owner() : nullptr;
  if (Strings == nullptr || Form == nullptr) return;
  TApplyPass Pass(T, *Strings, LanguageIndex);
  Pass.Component(Form);
  for (int i = 0; i < Form->ComponentCount(); ++i) Pass.Component(Form->Components(i));
}

void ApplyRow(TTranslator* T, TAbstractRow* Row) {
  TTranslatedStrings* Strings = GetServerStrings(T);
  auto* DataRow = dynamic_cast<TDataRow*>(Row);
  if (Strings == nullptr || DataRow == nullptr) return;
  // The row alone stands in for the store's rows for one pass, so that every
  // other path finds nothing to write.
  auto Single = std::make_unique<TTranslatorRowStorage>(Strings, Row->DataTable());
  auto Copy = DataRow->CreateCopy();
  if (!FailedPutResults.Contains(Single->PutRow(Copy.get(), paInsert))) Copy.release();
  auto Saved = Strings->ExchangeStringsStorage(std::move(Single));
  try {
    ApplyLanguage(T, T->LanguageIndex());
  } catch (...) {
    Strings->ExchangeStringsStorage(std::move(Saved));
    throw;
  }
  Strings->ExchangeStringsStorage(std::move(Saved));
}

void InitTranslator() { RegisterTranslatorClasses(); }

void FinalizeTranslator() {}

}  // namespace translator
