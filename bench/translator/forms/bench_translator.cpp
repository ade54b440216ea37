// Scanning a form of 1,000 components with three translatable texts each into a store of ten
// languages, and applying each language in turn, beside a hand-written loop that reads the
// same texts into a std::unordered_map and sets them from it.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Component.h"
#include "platform/rtl/TypInfo.h"
#include "translator/forms/TranslatedStrings.h"
#include "translator/forms/Translator.h"
#include "translator/forms/TranslatorComponent.h"
#include "translator/forms/TranslatorFields.h"
#include "translator/rows/DataRow.h"

namespace {

using namespace platform::rtl;
using namespace translator;

constexpr int kComponents = 1000;
constexpr int kLanguages = 10;
const std::array<const char*, 3> kProperties = {"Caption", "Hint", "Text"};

class TBenchControl : public TComponent {
  RTL_CLASS_INFO(TBenchControl, TComponent, "BenchControls")

 public:
  using TComponent::TComponent;
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value) { FText = Value; }

 private:
  std::string FCaption, FHint, FText;
};

// The form, its translator (its own server, ten languages) and the texts of every language.
struct BenchForm {
  std::unique_ptr<TComponent> Form;
  TTranslator* Translator;
  std::vector<TBenchControl*> Controls;
  // Language l of component i's property p.
  static std::string TextOf(int i, size_t p, int l) {
    return std::string(kProperties[p]) + " " + std::to_string(i) + " in language " +
           std::to_string(l);
  }

  BenchForm() {
    RegisterClass(
        TBenchControl::StaticClassInfo(),
        {StringProperty<TBenchControl>("Caption", &TBenchControl::Caption,
                                       &TBenchControl::SetCaption),
         StringProperty<TBenchControl>("Hint", &TBenchControl::Hint, &TBenchControl::SetHint),
         StringProperty<TBenchControl>("Text", &TBenchControl::Text, &TBenchControl::SetText)});
    Form = std::make_unique<TComponent>(nullptr);
    Form->SetName("BenchForm");
    std::vector<std::string> Languages;
    for (int l = 0; l < kLanguages; ++l) Languages.push_back("Language " + std::to_string(l));
    Translator = new TTranslator(Form.get(), Languages);
    Translator->SetName("Translator");
    Translator->SetServer(Translator);
    for (int i = 0; i < kComponents; ++i) {
      auto* Control = new TBenchControl(Form.get());
      Control->SetName("Control" + std::to_string(i));
      Control->SetCaption(TextOf(i, 0, 0));
      Control->SetHint(TextOf(i, 1, 0));
      Control->SetText(TextOf(i, 2, 0));
      Controls.push_back(Control);
    }
    TTranslatedStrings& Strings = Translator->Strings();
    for (const char* Path : kProperties) {
      auto Row = std::make_unique<TDataRow>(PropertiesTable);
      Row->SetFStringValue(ClassField, "TBenchControl");
      Row->SetFStringValue(PropertyField, Path);
      Row->SetFBooleanValue(IncludeSubclassesField, false);
      Row->SetFBooleanValue(TranslateField, true);
      Strings.GetPropertiesStorage()->PutRow(Row.release(), paInsert);
    }
  }
  // Scans the form and fills every language's column with its text.
  void Translate() {
    TTranslatedStrings& Strings = Translator->Strings();
    Strings.ScanTranslator(Translator, NoLanguage);
    const std::string GUID = GetTranslatorGUID(Translator);
    for (int i = 0; i < kComponents; ++i)
      for (size_t p = 0; p < kProperties.size(); ++p) {
        TAbstractRow* Row = Strings.GetStringsStorage()->LocateRow(
            {GUID, Controls[static_cast<size_t>(i)]->Name(), kProperties[p]});
        for (int l = 0; l < kLanguages; ++l)
          Row->SetFieldValue(Strings.GetLanguageField(l), StringValue(TextOf(i, p, l)));
      }
  }
};

BenchForm& TheForm() {
  static BenchForm* Instance = new BenchForm;  // lives for the run
  return *Instance;
}

using TTextMap = std::unordered_map<std::string, std::array<std::string, kLanguages>>;

std::string KeyOf(const TBenchControl& Control, const char* Property) {
  return Control.Name() + "." + Property;
}

// ---- Scanning ---------------------------------------------------------------------------

void BM_ScanOurs(benchmark::State& State) {
  BenchForm& F = TheForm();
  TTranslatedStrings& Strings = F.Translator->Strings();
  for (auto _ : State) {
    State.PauseTiming();
    Strings.RemoveForm(GetTranslatorGUID(F.Translator));
    State.ResumeTiming();
    Strings.ScanTranslator(F.Translator, NoLanguage);
  }
  State.SetItemsProcessed(State.iterations() * kComponents * 3);
}
BENCHMARK(BM_ScanOurs)->Unit(benchmark::kMillisecond);

void BM_ScanPeerUnorderedMap(benchmark::State& State) {
  BenchForm& F = TheForm();
  TTextMap Texts;
  for (auto _ : State) {
    State.PauseTiming();
    Texts.clear();
    State.ResumeTiming();
    for (TBenchControl* Control : F.Controls) {
      const std::array<const std::string*, 3> Values = {&Control->Caption(), &Control->Hint(),
                                                        &Control->Text()};
      for (size_t p = 0; p < kProperties.size(); ++p) {
        auto& Entry = Texts[KeyOf(*Control, kProperties[p])];
        Entry.fill(*Values[p]);
      }
    }
    benchmark::DoNotOptimize(Texts.size());
  }
  State.SetItemsProcessed(State.iterations() * kComponents * 3);
}
BENCHMARK(BM_ScanPeerUnorderedMap)->Unit(benchmark::kMillisecond);

// ---- Applying each language in turn -----------------------------------------------------

void BM_ApplyOurs(benchmark::State& State) {
  BenchForm& F = TheForm();
  F.Translator->Strings().RemoveForm(GetTranslatorGUID(F.Translator));
  F.Translate();
  for (auto _ : State)
    for (int l = 0; l < kLanguages; ++l) ApplyLanguage(F.Translator, l);
  if (F.Controls[7]->Hint() != BenchForm::TextOf(7, 1, kLanguages - 1))
    State.SkipWithError("the last language was not applied");
  State.SetItemsProcessed(State.iterations() * kComponents * 3 * kLanguages);
}
BENCHMARK(BM_ApplyOurs)->Unit(benchmark::kMillisecond);

void BM_ApplyPeerUnorderedMap(benchmark::State& State) {
  BenchForm& F = TheForm();
  TTextMap Texts;
  for (int i = 0; i < kComponents; ++i)
    for (size_t p = 0; p < kProperties.size(); ++p) {
      auto& Entry = Texts[KeyOf(*F.Controls[static_cast<size_t>(i)], kProperties[p])];
      for (int l = 0; l < kLanguages; ++l)
        Entry[static_cast<size_t>(l)] = BenchForm::TextOf(i, p, l);
    }
  for (auto _ : State)
    for (size_t l = 0; l < kLanguages; ++l)
      for (TBenchControl* Control : F.Controls) {
        Control->SetCaption(Texts.find(KeyOf(*Control, "Caption"))->second[l]);
        Control->SetHint(Texts.find(KeyOf(*Control, "Hint"))->second[l]);
        Control->SetText(Texts.find(KeyOf(*Control, "Text"))->second[l]);
      }
  State.SetItemsProcessed(State.iterations() * kComponents * 3 * kLanguages);
}
BENCHMARK(BM_ApplyPeerUnorderedMap)->Unit(benchmark::kMillisecond);

}  // namespace
