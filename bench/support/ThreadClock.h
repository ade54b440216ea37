// Timing for benchmarks that measure ours and a peer by hand inside one run.
#pragma once

#include <time.h>

#include <functional>

namespace benchsupport {

// The calling thread's processor time of Work: both sides run on this one thread, and on a
// shared machine the wall clock also counts the time other processes took from it.
inline double Seconds(const std::function<void()>& Work) {
  auto Now = [] {
    timespec T;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
  };
  const double Start = Now();
  Work();
  return Now() - Start;
}

}  // namespace benchsupport
