// The token that travels with a long data-bridge operation: an interruption flag that can
// also signal an event, and counters for the operation to report through.
#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "platform/rtl/SyncObjs.h"

namespace translator {

using platform::rtl::TEvent;

class TInterruptable : public platform::rtl::TObject {
 public:
  static constexpr int CounterCount = 6;

  TInterruptable();
  // Sets an attached event before freeing it, so that a waiter is released.
  ~TInterruptable() override;
  TInterruptable(const TInterruptable&) = delete;
  TInterruptable& operator=(const TInterruptable&) = delete;

  // Another thread may set the flag while the operation polls it.
  bool Interrupted() const { return FInterrupted.load(std::memory_order_acquire); }
  // Attaches an event (owned from now on) that follows the flag; nil detaches and frees it.
  void AttachEvent(std::unique_ptr<TEvent> Event) { FEvent = std::move(Event); }
  TEvent* Event() const { return FEvent.get(); }

  // Settings for the operation to read; the framework itself reads none of them.
  std::array<int, 3> Settings{10, 0, 0};
  // Filled by the operation; counter 3 is the number of rows a deletion removed.
  std::array<int, CounterCount> Counters{};
  std::array<int, CounterCount> OtherCounters{};

 private:
  friend void SetInterrupted(TInterruptable* Token, bool Value);

  std::atomic<bool> FInterrupted{false};
  std::unique_ptr<TEvent> FEvent;
};

// Sets the flag of Token and, when it has an event, sets the event for true and resets it
// for false; does nothing without a token.
void SetInterrupted(TInterruptable* Token, bool Value);
// Counter Index (0 to 5) of Token's Counters; 0 without a token.
int GetCounter(const TInterruptable* Token, int Index);

}  // namespace translator
