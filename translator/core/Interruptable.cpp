/*
 * Keeps the interruption flag with release and acquire ordering, with any attached event set or
 * reset in step, and reads counters by index behind a range assertion.
 */
#include "translator/core/Interruptable.h"

namespace translator {

// No event is attached yet, so this only stores false.
TInterruptable::TInterruptable() { SetInterrupted(this, false); }

TInterruptable::~TInterruptable() {
  if (FEvent) FEvent->SetEvent();
}

void SetInterrupted(TInterruptable* Token, bool Value) {
  if (Token == nullptr) return;
  Token->FInterrupted.store(Value, std::memory_order_release);
  if (Token->FEvent) {
    if (Value)
      Token->FEvent->SetEvent();
    else
      Token->FEvent->ResetEvent();
  }
}

int GetCounter(const TInterruptable* Token, int Index) {
  if (Token == nullptr) return 0;
  RTL_ASSERT(Index >= 0 && Index < TInterruptable::CounterCount,
             platform::rtl::Format("TInterruptable.GetCounter: Index in [0..5] (%d)", Index));
  return Token->Counters[static_cast<size_t>(Index)];
}

}  // namespace translator
