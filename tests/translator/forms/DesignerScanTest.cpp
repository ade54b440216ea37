// Scanning a form in the designer looks each component's rows up by an index, as applying does:
// the work per component must not grow with the number of rows the store holds. The work is
// counted in heap allocations (a replaced operator new), which depend on the code alone, not
// on the machine: a look-up that walks every row of the store allocates for each row it reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FormsFixture.h"

namespace {
std::atomic<long> Allocations{0};
}  // namespace

// Not inlined: the compiler must not see malloc and free across its callers' new and delete.
[[gnu::noinline]] void* operator new(std::size_t Size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* P) noexcept { std::free(P); }
[[gnu::noinline]] void operator delete(void* P, std::size_t) noexcept { std::free(P); }

namespace translator::testing {
namespace {

// A designer form with Count labels, scanned once; answers the allocations of the scan.
long ScanAllocations(int Count) {
  TTestForm Form(nullptr);
  Form.SetName("Designed");
  auto* Translator = Named(new TTranslator(&Form, {"English", "Deutsch"}), "Translator1");
  Translator->SetServer(Translator);
  AddProperty(Translator->Strings(), "TTestLabel", "Caption", false, false);
  for (int i = 0; i < Count; ++i)
    Named(new TTestLabel(&Form), ("Label" + std::to_string(i)).c_str())
        ->SetCaption("Text " + std::to_string(i));
  Translator->SetDesigning(true, false);
  const long Before = Allocations.load();
  Translator->Strings().ScanTranslator(Translator, NoLanguage);
  const long Used = Allocations.load() - Before;
  platform::rtl::TStringList Rows;
  Translator->Strings().GetStringsStorage()->GetRows(&Rows, nullptr, 0);
  EXPECT_EQ(Rows.Count(), Count);
  return Used;
}

TEST(DesignerScan, WorkPerComponentDoesNotGrowWithTheStore) {
  RegisterFormsTestClasses();
  const int Small = 100, Large = 800;
  const double PerSmall = static_cast<double>(ScanAllocations(Small)) / Small;
  const double PerLarge = static_cast<double>(ScanAllocations(Large)) / Large;
  // Eight times the components: the same work for each (a scan of every row per new component
  // would make it about eight times as much).
  EXPECT_LT(PerLarge, 1.5 * PerSmall) << PerSmall << " per component of " << Small << ", "
                                      << PerLarge << " per component of " << Large;
}

TEST(DesignerScan, ARenamedComponentIsFoundByItsObjectAmongMany) {
  RegisterFormsTestClasses();
  TTestForm Form(nullptr);
  Form.SetName("Designed");
  auto* Translator = Named(new TTranslator(&Form, {"English"}), "Translator1");
  Translator->SetServer(Translator);
  AddProperty(Translator->Strings(), "TTestLabel", "Caption", false, false);
  std::vector<TTestLabel*> Labels;
  for (int i = 0; i < 50; ++i) {
    Labels.push_back(Named(new TTestLabel(&Form), ("Label" + std::to_string(i)).c_str()));
    Labels.back()->SetCaption("Text " + std::to_string(i));
  }
  Translator->SetDesigning(true, false);
  TTranslatedStrings& Strings = Translator->Strings();
  Strings.ScanTranslator(Translator, NoLanguage);
  // Two renamed, one new: the renamed keep their rows under their new names.
  Labels[7]->SetName("Seventh");
  Labels[42]->SetName("FortySecond");
  Named(new TTestLabel(&Form), "Newcomer")->SetCaption("New");
  Strings.ScanTranslator(Translator, NoLanguage);
  const std::string GUID = GetTranslatorGUID(Translator);
  auto* Storage = Strings.GetStringsStorage();
  EXPECT_EQ(Storage->LocateRow({GUID, "Label7", "Caption"}), nullptr);
  EXPECT_NE(Storage->LocateRow({GUID, "Seventh", "Caption"}), nullptr);
  EXPECT_NE(Storage->LocateRow({GUID, "FortySecond", "Caption"}), nullptr);
  EXPECT_NE(Storage->LocateRow({GUID, "Newcomer", "Caption"}), nullptr);
  platform::rtl::TStringList Rows;
  Storage->GetRows(&Rows, nullptr, 0);
  EXPECT_EQ(Rows.Count(), 51);
}

}  // namespace
}  // namespace translator::testing
