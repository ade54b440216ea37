// The translator beside a hand-written peer, each line doing the same work on the same form in
// one run (bench/support/PairedRun.h): a form of 1,000 components with three translatable texts
// each, a store of ten languages, and a peer that keeps the same texts in a
// std::unordered_map keyed by component name and property. Every side answers a checksum of
// what it computed; the sides must agree in an untimed check pass and in every timed pass, and
// each ratio (ours / peer) is the median over the timed passes; every pass's ratio goes to the
// error stream.
//
// The peer reads and writes the properties through their accessors and finds its entries by
// the two texts it already holds (no key text is built for a look-up); it stores and checks a
// "translate" flag per entry as ours does. Quick run: TRANSLATOR_BENCH_REPS=3.
#include <benchmark/benchmark.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/support/PairedRun.h"
#include "platform/rtl/Classes.h"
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
using benchsupport::Checksum;
using benchsupport::PairedRun;
using Lap = PairedRun::Lap;

constexpr int kComponents = 1000;
constexpr int kLanguages = 10;
constexpr size_t kPropertyCount = 3;
const std::array<const char*, kPropertyCount> kProperties = {"Caption", "Hint", "Text"};

int Repetitions() {
  static const int Count = static_cast<int>(benchsupport::EnvCount("TRANSLATOR_BENCH_REPS", 7));
  return Count;
}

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

  const std::string& Get(size_t p) const { return p == 0 ? FCaption : p == 1 ? FHint : FText; }
  void Set(size_t p, const std::string& Value) {
    if (p == 0)
      FCaption = Value;
    else if (p == 1)
      FHint = Value;
    else
      FText = Value;
  }

 private:
  std::string FCaption, FHint, FText;
};

// Language l of component i's property p.
std::string TextOf(int i, size_t p, int l) {
  return std::string(kProperties[p]) + " " + std::to_string(i) + " in language " +
         std::to_string(l);
}

// The form, its translator (its own server, ten languages) and a properties row per property.
struct BenchForm {
  std::unique_ptr<TComponent> Form;
  TTranslator* Translator;
  std::vector<TBenchControl*> Controls;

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
      Controls.push_back(Control);
    }
    ShowLanguage(0);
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

  // Every control shows its texts of language l (-1: empty texts).
  void ShowLanguage(int l) {
    for (int i = 0; i < kComponents; ++i)
      for (size_t p = 0; p < kPropertyCount; ++p)
        Controls[static_cast<size_t>(i)]->Set(p, l < 0 ? std::string() : TextOf(i, p, l));
  }

  // The texts the form shows, in component order.
  uint64_t FormSum() const {
    Checksum Sum;
    for (const TBenchControl* C : Controls)
      for (size_t p = 0; p < kPropertyCount; ++p) Sum.Text(C->Get(p));
    return Sum.Value();
  }

  TTranslatedStrings& Strings() const { return Translator->Strings(); }

  // The store holds no row of the form.
  void Empty() { Strings().RemoveForm(GetTranslatorGUID(Translator)); }

  // The store holds every text in every language: scanned, then each language's column filled.
  void Translate() {
    Empty();
    ShowLanguage(0);
    Strings().ScanTranslator(Translator, NoLanguage);
    const std::string GUID = GetTranslatorGUID(Translator);
    for (int i = 0; i < kComponents; ++i)
      for (size_t p = 0; p < kPropertyCount; ++p) {
        TAbstractRow* Row = Strings().GetStringsStorage()->LocateRow(
            {GUID, Controls[static_cast<size_t>(i)]->Name(), kProperties[p]});
        for (int l = 0; l < kLanguages; ++l)
          Row->SetFieldValue(Strings().GetLanguageField(l), StringValue(TextOf(i, p, l)));
      }
  }

  // Every strings row as an element: component, property, its texts and whether it is
  // translated.
  uint64_t StoreSum() const {
    TStringList Rows;
    Strings().GetStringsStorage()->GetRows(&Rows, nullptr, 0);
    Checksum Sum;
    for (int r = 0; r < Rows.Count(); ++r) {
      auto* Row = static_cast<TAbstractRow*>(Rows.GetObject(r));
      Checksum Entry;
      Entry.Text(Row->GetFieldAsString(ComponentField)).Text(Row->GetFieldAsString(PropertyField));
      for (int l = 0; l < kLanguages; ++l)
        Entry.Text(Row->GetFieldAsString(Strings().GetLanguageField(l)));
      Entry.Integer(Row->GetFieldAsBoolean(TranslateField));
      Sum.Element(Entry);
    }
    return Sum.Value();
  }
};

BenchForm& TheForm() {
  static BenchForm* Instance = new BenchForm;  // lives for the run
  return *Instance;
}

// ---- The peer: texts by (component name, property), looked up by the texts themselves -----

struct TPeerEntry {
  std::array<std::string, kLanguages> Texts;
  bool Translate = false;
};
using TPeerKey = std::pair<std::string, std::string>;
using TPeerView = std::pair<std::string_view, std::string_view>;

struct TPeerHash {
  using is_transparent = void;
  size_t operator()(const TPeerView& K) const {
    const size_t A = std::hash<std::string_view>()(K.first);
    return A ^
           (std::hash<std::string_view>()(K.second) + 0x9e3779b97f4a7c15ull + (A << 6) + (A >> 2));
  }
  size_t operator()(const TPeerKey& K) const { return (*this)(TPeerView(K.first, K.second)); }
};
struct TPeerEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& X, const B& Y) const {
    return std::string_view(X.first) == std::string_view(Y.first) &&
           std::string_view(X.second) == std::string_view(Y.second);
  }
};
using TPeerMap = std::unordered_map<TPeerKey, TPeerEntry, TPeerHash, TPeerEqual>;

uint64_t PeerSum(const TPeerMap& Texts) {
  Checksum Sum;
  for (const auto& [Key, Value] : Texts) {
    Checksum Entry;
    Entry.Text(Key.first).Text(Key.second);
    for (const std::string& T : Value.Texts) Entry.Text(T);
    Entry.Integer(Value.Translate);
    Sum.Element(Entry);
  }
  return Sum.Value();
}

// Scans the form into the map as a scan into an empty store does: a new entry per text, every
// language set to the form's text, marked as translated.
void PeerScan(const BenchForm& F, TPeerMap& Texts) {
  for (const TBenchControl* Control : F.Controls)
    for (size_t p = 0; p < kPropertyCount; ++p) {
      TPeerEntry& Entry =
          Texts.try_emplace(TPeerKey(Control->Name(), kProperties[p])).first->second;
      Entry.Texts.fill(Control->Get(p));
      Entry.Translate = true;
    }
}

// ---- Scanning a form whose rows are missing ------------------------------------------------

// Ours scans at run time and, as the form designer does, with the translator being designed
// (a missing row is then also looked for by its component object); the peer fills its map.
void Scan(benchmark::State& State) {
  BenchForm& F = TheForm();
  for (auto _ : State) {
    PairedRun Run("scan");
    auto Ours = [&F](Lap& Clock, bool Designing) {
      F.Empty();
      F.ShowLanguage(0);
      F.Translator->SetDesigning(Designing, false);
      Clock.Time([&] { F.Strings().ScanTranslator(F.Translator, NoLanguage); });
      F.Translator->SetDesigning(false, false);
      return F.StoreSum();
    };
    Run.Side("ours", [&](Lap& Clock) { return Ours(Clock, false); });
    Run.Side("designer", [&](Lap& Clock) { return Ours(Clock, true); });
    Run.Side("map", [&](Lap& Clock) {
      F.ShowLanguage(0);
      TPeerMap Texts;
      Clock.Time([&] { PeerScan(F, Texts); });
      return PeerSum(Texts);
    });
    Run.Ratio("scan/map", {"ours", ""}, {"map", ""});
    Run.Ratio("designer/map", {"designer", ""}, {"map", ""});
    Run.Ratio("designer/scan", {"designer", ""}, {"ours", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(Scan)->Iterations(1)->Unit(benchmark::kSecond);

// ---- Applying each language in turn --------------------------------------------------------

// Every side starts from a form with empty texts and writes each of the ten languages into it
// in turn; the form's texts are folded into the checksum after each language (untimed), so a
// side that skipped a language, or applied only the last, fails the check.
void Apply(benchmark::State& State) {
  BenchForm& F = TheForm();
  F.Translate();
  TPeerMap Texts;
  for (int i = 0; i < kComponents; ++i)
    for (size_t p = 0; p < kPropertyCount; ++p) {
      TPeerEntry& Entry =
          Texts[TPeerKey(F.Controls[static_cast<size_t>(i)]->Name(), kProperties[p])];
      for (int l = 0; l < kLanguages; ++l) Entry.Texts[static_cast<size_t>(l)] = TextOf(i, p, l);
      Entry.Translate = true;
    }
  for (auto _ : State) {
    PairedRun Run("apply");
    Run.Side("ours", [&](Lap& Clock) {
      F.ShowLanguage(-1);
      Checksum Shown;
      for (int l = 0; l < kLanguages; ++l) {
        Clock.Time([&] { ApplyLanguage(F.Translator, l); });
        Shown.Integer(static_cast<int64_t>(F.FormSum()));
      }
      return Shown.Value();
    });
    Run.Side("map", [&](Lap& Clock) {
      F.ShowLanguage(-1);
      Checksum Shown;
      for (size_t l = 0; l < kLanguages; ++l) {
        Clock.Time([&] {
          for (TBenchControl* Control : F.Controls)
            for (size_t p = 0; p < kPropertyCount; ++p) {
              const auto It = Texts.find(TPeerView(Control->Name(), kProperties[p]));
              if (It != Texts.end() && It->second.Translate) Control->Set(p, It->second.Texts[l]);
            }
        });
        Shown.Integer(static_cast<int64_t>(F.FormSum()));
      }
      return Shown.Value();
    });
    Run.Ratio("apply/map", {"ours", ""}, {"map", ""});
    Run.Run(State, Repetitions());
  }
}
BENCHMARK(Apply)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
