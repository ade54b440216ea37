// One benchmark line run beside its peers in one program: each side does the same work and
// answers a checksum of what it computed; the sides must agree before any time counts, and
// the line reports ratios (ours / peer) as medians over repetitions. The machine is shared
// and noisy: the sides take turns at going first, and only the calling thread's processor
// time is counted.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace benchsupport {

// Values folded into one 64-bit number. Ordered values (Integer, Real, Text) depend on their
// order; elements (Element) form a set, so rows that arrive in another order give the same
// checksum.
class Checksum {
 public:
  Checksum& Integer(int64_t X);
  // By its bits: two sides that computed the same double computed it bit for bit.
  Checksum& Real(double X);
  Checksum& Text(std::string_view S);
  Checksum& Element(const Checksum& Row);
  uint64_t Value() const;
  long long Elements() const { return FElements; }

 private:
  uint64_t FOrdered = 0x9e3779b97f4a7c15ull;
  uint64_t FSet = 0;
  long long FElements = 0;
};

class PairedRun {
 public:
  // What one side's work sees: the pass it runs in and the clock of its timed parts.
  class Lap {
   public:
    // 0 is the check pass; the timed passes count from 1.
    int Pass() const { return FPass; }
    // Runs Work and adds its processor time to Part (the side's time is the sum of its parts).
    void Time(const std::function<void()>& Work, const std::string& Part = "work");

   private:
    friend class PairedRun;
    int FPass = 0;
    std::map<std::string, double> FParts;
  };
  // A side's work for one pass: answers the checksum of what it computed. Whatever it does
  // outside Lap::Time (making and freeing its structures) is not counted.
  using Work = std::function<uint64_t(Lap&)>;

  explicit PairedRun(std::string Line) : FLine(std::move(Line)) {}

  void Side(const std::string& Name, Work SideWork);
  // Some of a side's time: its parts named in Parts, joined by "+" ("build+totals"), or all of
  // its parts when Parts is empty.
  struct Term {
    std::string Side;
    std::string Parts;
  };
  // Counter Name: the median over the timed passes of Ours' time over Peer's, times Scale.
  void Ratio(const std::string& Name, const Term& Ours, const Term& Peer, double Scale = 1);
  // Counter Name: the median over the timed passes of a time in seconds, times Scale (1e9 / n:
  // nanoseconds for each of n items).
  void Scaled(const std::string& Name, const Term& Time, double Scale);
  // The check pass, then Repetitions timed passes. Sets the ratio counters on State; on a
  // checksum that differs, or a ratio over a part its side did not time in a pass, reports it
  // through State.SkipWithError and answers false.
  bool Run(benchmark::State& State, int Repetitions);

 private:
  struct SideEntry {
    std::string Name;
    Work Fn;
    std::vector<std::map<std::string, double>> Passes;  // the timed passes' parts
  };
  struct RatioEntry {
    std::string Name;
    Term Ours, Peer;  // Peer.Side empty: Ours' time alone
    double Scale;
  };
  const SideEntry& Find(const std::string& Name) const;
  // The median over the timed passes of Entry's quotient.
  double MedianOf(const RatioEntry& Entry, std::vector<double>& Values) const;
  static double TimeOf(const std::map<std::string, double>& Parts, const std::string& Names);
  // Which of Names' parts Parts lacks, as a phrase ("part \"totals\""); empty when every one
  // was timed. Empty Names (all parts) need at least one.
  static std::string Untimed(const std::map<std::string, double>& Parts, const std::string& Names);

  std::string FLine;
  std::vector<SideEntry> FSides;
  std::vector<RatioEntry> FRatios;
};

// The median of Values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> Values);

// A whole number from the environment variable Name, or Default when it is unset or no
// positive number: row counts and repetitions can be made small for a quick run.
long EnvCount(const char* Name, long Default);

}  // namespace benchsupport
