/*
 * A manual-reset event built from a mutex-guarded flag and a condition variable: setting it wakes
 * every waiter, and resetting only clears the flag.
 */
#include "platform/rtl/SyncObjs.h"

#include <chrono>

namespace platform::rtl {

void TEvent::SetEvent() {
  {
    std::lock_guard lock(FMutex);
    FSignaled = true;
  }
  // Notified after the lock is released, so woken waiters do not block at once on the mutex.
  FChanged.notify_all();
}

void TEvent::ResetEvent() {
  std::lock_guard lock(FMutex);
  FSignaled = false;
}

TWaitResult TEvent::WaitFor(int TimeoutMs) {
  std::unique_lock lock(FMutex);
  if (TimeoutMs < 0) {
    FChanged.wait(lock, [this] { return FSignaled; });
    return TWaitResult::wrSignaled;
  }
  return FChanged.wait_for(lock, std::chrono::milliseconds(TimeoutMs), [this] { return FSignaled; })
             ? TWaitResult::wrSignaled
             : TWaitResult::wrTimeout;
}

bool TEvent::IsSet() const {
  std::lock_guard lock(FMutex);
  return FSignaled;
}

}  // namespace platform::rtl
