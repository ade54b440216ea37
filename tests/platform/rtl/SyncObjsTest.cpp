/*
 * Tests the event and guarded-value primitives. An event stays signaled until it is reset, and it
 * wakes a waiter blocked on another thread. A guarded vector changed by several threads at once
 * keeps every push, and each read sees the whole list.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/rtl/SyncObjs.h"
#include "support/ThreadsTogether.h"

namespace platform::rtl {
namespace {

TEST(Event, StaysSetUntilReset) {
  TEvent event;
  EXPECT_FALSE(event.IsSet());
  // A zero timeout only polls, so an unset event answers wrTimeout at once instead of blocking.
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
  event.SetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
  // Waiting a second time still reports signaled, so a wait does not consume the signal.
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
  event.ResetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
  EXPECT_TRUE(TEvent(true).IsSet());
}

TEST(Event, ReleasesAWaiterInAnotherThread) {
  TEvent event;
  TWaitResult result = TWaitResult::wrTimeout;
  // A timeout of -1 waits without limit; result is captured by reference and is read only after
  // join.
  std::thread waiter([&] { result = event.WaitFor(-1); });
  // Whether or not the waiter is already blocked, SetEvent leaves the event set, so its wait
  // returns wrSignaled either way.
  event.SetEvent();
  waiter.join();
  EXPECT_EQ(result, TWaitResult::wrSignaled);
}

// Threads that change one guarded list at once lose no change, and each reads the list whole.
TEST(Guarded, ThreadsChangeOneValueWithoutLosingAChange) {
  constexpr int kThreads = 4;
  constexpr int kAdds = 20000;
  TGuarded<std::vector<int>> Numbers;
  testsupport::RunTogether(kThreads, [&](int t) {
    for (int n = 0; n < kAdds; ++n) {
      Numbers.With([&](std::vector<int>& List) { List.push_back(t); });
      // No thread ever removes an element, so the size read right after one's own push must be at
      // least one.
      const size_t Seen = Numbers.With([](const std::vector<int>& List) { return List.size(); });
      if (Seen == 0) FAIL() << "a list just added to is empty";
    }
  });
  std::vector<int> PerThread(kThreads, 0);
  Numbers.With([&](const std::vector<int>& List) {
    EXPECT_EQ(List.size(), size_t{kThreads} * kAdds);
    // Each element is the index of the thread that pushed it, so counting per index shows whether
    // any thread's adds were lost.
    for (int t : List) ++PerThread[static_cast<size_t>(t)];
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(PerThread[static_cast<size_t>(t)], kAdds) << t;
}

}  // namespace
}  // namespace platform::rtl
