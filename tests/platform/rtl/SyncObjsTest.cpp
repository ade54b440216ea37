#include <gtest/gtest.h>

#include <thread>

#include "platform/rtl/SyncObjs.h"

namespace platform::rtl {
namespace {

TEST(Event, StaysSetUntilReset) {
  TEvent event;
  EXPECT_FALSE(event.IsSet());
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
  event.SetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrSignaled);
  event.ResetEvent();
  EXPECT_EQ(event.WaitFor(0), TWaitResult::wrTimeout);
  EXPECT_TRUE(TEvent(true).IsSet());
}

TEST(Event, ReleasesAWaiterInAnotherThread) {
  TEvent event;
  TWaitResult result = TWaitResult::wrTimeout;
  std::thread waiter([&] { result = event.WaitFor(-1); });
  event.SetEvent();
  waiter.join();
  EXPECT_EQ(result, TWaitResult::wrSignaled);
}

}  // namespace
}  // namespace platform::rtl
