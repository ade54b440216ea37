// The synchronisation library's event object: a manual-reset event that threads wait on.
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

}  // namespace platform::rtl
