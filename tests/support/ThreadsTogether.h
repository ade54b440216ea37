// Runs a piece of work on a few threads that start together, for the tests that check what
// distinct threads may do at once. A thread's exception becomes a test failure on the calling
// thread, so that a wrong answer reads as one instead of ending the program.
#pragma once

#include <gtest/gtest.h>

#include <barrier>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Calls Body(Thread) for Thread 0 to Count - 1, each on its own thread; the threads wait for
// each other before they begin, so that their work overlaps. Returns when all have ended.
inline void RunTogether(int Count, const std::function<void(int Thread)>& Body) {
  std::barrier Start(Count);
  std::mutex Lock;
  std::vector<std::string> Failures;
  std::vector<std::thread> Threads;
  for (int t = 0; t < Count; ++t)
    Threads.emplace_back([&, t] {
      Start.arrive_and_wait();
      try {
        Body(t);
      } catch (const std::exception& E) {
        const std::lock_guard<std::mutex> Guard(Lock);
        Failures.push_back("thread " + std::to_string(t) + ": " + E.what());
      }
    });
  for (std::thread& T : Threads) T.join();
  for (const std::string& F : Failures) ADD_FAILURE() << F;
}

}  // namespace testsupport
