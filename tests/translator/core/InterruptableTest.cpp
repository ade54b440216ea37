/*
 * Tests the interruption token: its start values, counter reads by index with a range check, how
 * setting the flag drives an attached event, and that a flag set on one thread is seen by a thread
 * polling it. LoggedEvent writes each set, reset and its own destruction into a vector owned by
 * the test. The order of event calls can therefore be checked after the token is gone, including
 * the calls made while the token is destroyed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "translator/core/Interruptable.h"

namespace translator {
namespace {

using platform::rtl::EAssertionFailed;

// Records what is done to it in a log that outlives it.
class LoggedEvent : public TEvent {
 public:
  // The log is held by reference, so it must outlive the event; each test keeps it in a scope
  // outside the token.
  explicit LoggedEvent(std::vector<std::string>& Log) : FLog(Log) {}
  ~LoggedEvent() override { FLog.push_back("freed"); }
  // Logs first and then calls the base, so IsSet still reports the base event's real state.
  void SetEvent() override {
    FLog.push_back("set");
    TEvent::SetEvent();
  }
  void ResetEvent() override {
    FLog.push_back("reset");
    TEvent::ResetEvent();
  }

 private:
  std::vector<std::string>& FLog;
};

TEST(Interruptable, AFreshTokenHasItsStartValues) {
  TInterruptable token;
  EXPECT_FALSE(token.Interrupted());
  EXPECT_EQ(token.Event(), nullptr);
  // A fresh token's settings start as {10, 0, 0}.
  EXPECT_EQ(token.Settings, (std::array<int, 3>{10, 0, 0}));
  for (int i = 0; i < TInterruptable::CounterCount; ++i) {
    EXPECT_EQ(GetCounter(&token, i), 0) << i;
    EXPECT_EQ(token.OtherCounters[static_cast<size_t>(i)], 0) << i;
  }
}

TEST(Interruptable, GetCounterReadsCountersAndAnswersZeroWithoutAToken) {
  TInterruptable token;
  for (int i = 0; i < TInterruptable::CounterCount; ++i) {
    token.Counters[static_cast<size_t>(i)] = 100 + i;
    // OtherCounters is set to -1, so the check below proves GetCounter reads Counters and not
    // OtherCounters.
    token.OtherCounters[static_cast<size_t>(i)] = -1;
  }
  for (int i = 0; i < TInterruptable::CounterCount; ++i) {
    EXPECT_EQ(GetCounter(&token, i), 100 + i) << i;
    // A null token reads as 0 at every valid index.
    EXPECT_EQ(GetCounter(nullptr, i), 0) << i;
  }
}

TEST(Interruptable, CounterIndexesOutsideTheArrayAreRefused) {
  TInterruptable token;
  // -1 and 6 lie just outside [0..5], and 1000 lies far outside. Each one must throw, and the
  // message must name the range and echo the index.
  for (const int index : {-1, 6, 1000}) {
    try {
      GetCounter(&token, index);
      ADD_FAILURE() << "no exception for " << index;
    } catch (const EAssertionFailed& e) {
      EXPECT_NE(e.Message().find("TInterruptable.GetCounter: Index in [0..5] (" +
                                 std::to_string(index) + ") ("),
                std::string::npos)
          << e.Message();
    }
  }
}

TEST(Interruptable, SetInterruptedChangesTheFlagAndDrivesTheEvent) {
  std::vector<std::string> log;
  {
    TInterruptable token;
    SetInterrupted(&token, true);  // no event yet: only the flag
    EXPECT_TRUE(token.Interrupted());
    token.AttachEvent(std::make_unique<LoggedEvent>(log));
    // With an event attached, clearing the flag resets the event; this is the "reset" in the log.
    SetInterrupted(&token, false);
    EXPECT_FALSE(token.Interrupted());
    EXPECT_FALSE(token.Event()->IsSet());
    SetInterrupted(&token, true);
    EXPECT_TRUE(token.Interrupted());
    EXPECT_TRUE(token.Event()->IsSet());
    SetInterrupted(nullptr, true);  // no token: nothing happens
    log.push_back("destroying");
  }
  // "reset" comes from clearing the flag and the first "set" from setting it, and the null-token
  // call adds nothing. After "destroying", destroying the token sets the event once more and then
  // frees it.
  EXPECT_EQ(log, (std::vector<std::string>{"reset", "set", "destroying", "set", "freed"}));
}

TEST(Interruptable, AnOperationPollingOnOneThreadSeesTheFlagSetOnAnother) {
  TInterruptable token;
  std::thread operation([&token] {
    while (!token.Interrupted()) std::this_thread::yield();  // must not read a stale flag
  });
  SetInterrupted(&token, true);
  operation.join();
  EXPECT_TRUE(token.Interrupted());
}

}  // namespace
}  // namespace translator
