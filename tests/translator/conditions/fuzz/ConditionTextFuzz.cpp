// Fuzzing entry point of the condition text reader: reading never crashes, whatever the bytes,
// and writing what it read and reading that again gives the same text. Its seeds are the files
// in seeds/ beside it; libFuzzer runs it in the fuzzing build, tests/support/FuzzDriver.cpp in the
// others.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/rtl/SysUtils.h"
#include "translator/Framework.h"
#include "translator/conditions/Condition.h"
#include "translator/conditions/ConditionText.h"

using namespace translator;

namespace {
// Refusals are exceptions of the framework's own kinds; anything else is a fault.
template <class Action>
bool Refused(Action&& Do) {
  try {
    Do();
    return false;
  } catch (const platform::rtl::Exception&) {
    return true;
  }
}

void Check(bool Holds) {
  if (!Holds) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeFramework();
  std::atexit(FinalizeFramework);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  for (bool Intervals : {false, true}) {
    TValuesText Read;
    if (Refused([&] { Read = ReadValuesText(Text, Intervals); })) continue;
    const std::string Written = WriteValuesText(Read, Intervals);
    TValuesText ReadAgain;
    Check(!Refused([&] { ReadAgain = ReadValuesText(Written, Intervals); }));
    Check(WriteValuesText(ReadAgain, Intervals) == Written);
  }
  // A whole condition: the frame reader refuses what it cannot read, and never crashes.
  TTextStream Stream(Text);
  Refused([&] { ReadCondition(Stream); });
  return 0;
}
