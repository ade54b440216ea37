// The synchronisation library's event object: a manual-reset event that threads wait on; and
// a value that threads share, reached under its own lock.
#pragma once

#include <condition_variable>
#include <mutex>

#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

enum class TWaitResult { wrSignaled, wrTimeout };

// Stays signalled once set until it is reset; every waiter is released while it is set.
class TEvent : public TObject {
 public:
  explicit TEvent(bool InitialState = false) : FSignaled(InitialState) {}
  TEvent(const TEvent&) = delete;
  TEvent& operator=(const TEvent&) = delete;

  virtual void SetEvent();
  virtual void ResetEvent();
  // Waits up to TimeoutMs milliseconds (a negative timeout waits without limit).
  TWaitResult WaitFor(int TimeoutMs);
  bool IsSet() const;

 private:
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  bool FSignaled;
};

// A value shared by threads (a registry, a table), reached only under its own lock: With calls
// Use with the value while holding the lock, and answers what Use answers. Use must not reach
// the same value again.
template <class T>
class TGuarded {
 public:
  template <class UseValue>
  decltype(auto) With(UseValue&& Use) {
    const std::lock_guard<std::mutex> Guard(FLock);
    return Use(FValue);
  }

 private:
  std::mutex FLock;
  T FValue{};
};

}  // namespace platform::rtl
