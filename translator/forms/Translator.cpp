#include "translator/forms/Translator.h"

#include <array>
#include <unordered_map>
#include <vector>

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

const std::string& GetTranslatorGUID(TTranslator* T) {
  static const std::string NoGUID;
  if (T == nullptr) return NoGUID;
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

  // How many components on the rows of a component are asked for (Ahead).
  static constexpr int Distance = 2;

  void Component(TComponent* C) {
    TDataRowList& Paths = FCache.GetPropertyList(C);
    if (Paths.Count() == 0) return;
    const std::vector<TPlainTarget>& Targets = PlainTargets(C->ClassInfo(), Paths);
    const std::vector<THint>* Hints = nullptr;
    for (TAhead& Asked : FAhead)
      if (Asked.Component == C && Asked.Hints.size() == Targets.size()) Hints = &Asked.Hints;
    for (int i = 0; i < Paths.Count(); ++i) {
      const TPlainTarget& Target = Targets[static_cast<size_t>(i)];
      if (Target.Plain && !Target.MayLinkAction) {
        // A plain path of a class without an "Action" object property: no action can
        // supply its text, and the property is the one the class publishes under the path.
        if (FStrings.GetTranslation(
                FT, C, Target.Path, FLanguageIndex, FText,
                Hints != nullptr ? &(*Hints)[static_cast<size_t>(i)] : nullptr) &&
            Target.Prop != nullptr && Target.Prop->IsWritable())
          platform::rtl::SetStrProp(C, Target.Prop, FText);
        continue;
      }
      Walk(C, Target.Path);
    }
  }

  // Asks for the rows that Component (C) will read, while the components before C are
  // written: only the plain paths of the class met last, and only from the store's memory.
  void Ahead(TComponent* C) {
    const TDataRowList* Paths = FCache.LastList(C);
    if (Paths == nullptr) return;
    const auto It = FTargets.find(&C->ClassInfo());
    if (It == FTargets.end() || It->second.size() != static_cast<size_t>(Paths->Count())) return;
    // The found rows are handed to the component's own look-ups (which check them again).
    TAhead& Asked = FAhead[FAheadAt++ % FAhead.size()];
    Asked.Component = C;
    Asked.Hints.assign(It->second.size(), THint{});
    for (size_t i = 0; i < It->second.size(); ++i) {
      const TPlainTarget& Target = It->second[i];
      if (Target.Plain && !Target.MayLinkAction)
        FStrings.PrefetchTranslation(FT, C, Target.Path, FLanguageIndex, &Asked.Hints[i]);
    }
  }

 private:
  using THint = TTranslatedStrings::TRowHint;
  // A component asked for ahead, with where its targets' rows were found.
  struct TAhead {
    const TComponent* Component = nullptr;
    std::vector<THint> Hints;
  };

  // What a class's property path resolves to: plain paths (no "." or "[") name one property
  // of the component itself, so the class settles it once a pass.
  struct TPlainTarget {
    std::string Path;
    bool Plain = false;
    bool MayLinkAction = true;
    const platform::rtl::TPropInfo* Prop = nullptr;
  };

  const std::vector<TPlainTarget>& PlainTargets(const platform::rtl::TClassInfo& Class,
                                                TDataRowList& Paths) {
    auto [It, New] = FTargets.try_emplace(&Class);
    if (New || It->second.size() != static_cast<size_t>(Paths.Count())) {
      It->second.clear();
      const platform::rtl::TPropInfo* Action = platform::rtl::GetPropInfo(Class, "Action");
      const bool MayLinkAction =
          Action != nullptr && Action->PropType.Kind == platform::rtl::tkClass;
      for (int i = 0; i < Paths.Count(); ++i) {
        TPlainTarget Target;
        Target.Path = Paths.Get(i);
        Target.Plain = Target.Path.find_first_of(".[") == std::string::npos;
        Target.MayLinkAction = MayLinkAction;
        if (Target.Plain) Target.Prop = platform::rtl::GetPropInfo(Class, Target.Path);
        It->second.push_back(std::move(Target));
      }
    }
    return It->second;
  }

  void Walk(TComponent* C, const std::string& Path) {
    WalkPropertyPath(
        C, Path,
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

  TTranslator* FT;
  TTranslatedStrings& FStrings;
  int FLanguageIndex;
  TTranslatedProperties FCache;
  std::unordered_map<const platform::rtl::TClassInfo*, std::vector<TPlainTarget>> FTargets;
  std::string FText;
  std::array<TAhead, Distance + 1> FAhead;
  size_t FAheadAt = 0;
};

}  // namespace

void ApplyLanguage(TTranslator* T, int LanguageIndex) {
  TTranslatedStrings* Strings = GetServerStrings(T);
  TComponent* Form = T != nullptr ? T->Owner() : nullptr;
  if (Strings == nullptr || Form == nullptr) return;
  TApplyPass Pass(T, *Strings, LanguageIndex);
  // The rows of the component some places on are asked for while one is written.
  constexpr int Distance = TApplyPass::Distance;
  Pass.Component(Form);
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    if (i + Distance < Form->ComponentCount()) Pass.Ahead(Form->Components(i + Distance));
    Pass.Component(Form->Components(i));
  }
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
