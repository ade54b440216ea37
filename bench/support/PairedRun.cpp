/*
 * Runs the sides of one benchmark line pass by pass, checks that they agree and reports medians of
 * their time ratios. The caller registers sides and ratios, then calls Run once: pass 0 only
 * checks, and every later pass also stores each side's timed parts. Each side's Work gets a fresh
 * Lap, whose Time calls add seconds to named parts. Before any counter is set, each pass checks
 * every ratio's sides and parts, so MedianOf later pairs one stored map of Ours with one of Peer
 * by pass index.
 */
#include "bench/support/PairedRun.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "bench/support/ThreadClock.h"

namespace benchsupport {

namespace {
// The finaliser of splitmix64: every input bit reaches every output bit.
uint64_t Mix(uint64_t X) {
  X ^= X >> 30;
  X *= 0xbf58476d1ce4e5b9ull;
  X ^= X >> 27;
  X *= 0x94d049bb133111ebull;
  return X ^ (X >> 31);
}
}  // namespace

Checksum& Checksum::Integer(int64_t X) {
  // Adding before mixing makes the result depend on order: folding 1 then 2 differs from folding 2
  // then 1.
  FOrdered = Mix(FOrdered + static_cast<uint64_t>(X));
  return *this;
}

// Bit for bit, so 0.0 and -0.0 give different checksums.
Checksum& Checksum::Real(double X) { return Integer(std::bit_cast<int64_t>(X)); }

Checksum& Checksum::Text(std::string_view S) {
  uint64_t Hash = 0xcbf29ce484222325ull;  // FNV-1a over the bytes
  for (unsigned char C : S) Hash = (Hash ^ C) * 0x100000001b3ull;
  return Integer(static_cast<int64_t>(Hash ^ S.size()));
}

Checksum& Checksum::Element(const Checksum& Row) {
  // Rows are mixed and then summed, and addition commutes, so arrival order does not matter; a
  // duplicate row still adds twice.
  FSet += Mix(Row.Value());
  ++FElements;
  return *this;
}

uint64_t Checksum::Value() const {
  // The element count is mixed in with the set sum, so an empty set and a set whose mixed rows sum
  // to zero still differ.
  return Mix(FOrdered ^ Mix(FSet + static_cast<uint64_t>(FElements)));
}

void PairedRun::Lap::Time(const std::function<void()>& Work, const std::string& Part) {
  // Repeated calls with the same Part accumulate; std::map's operator[] starts a new part at zero.
  FParts[Part] += Seconds(Work);
}

void PairedRun::Side(const std::string& Name, Work SideWork) {
  FSides.push_back({Name, std::move(SideWork), {}});
}

void PairedRun::Ratio(const std::string& Name, const Term& Ours, const Term& Peer, double Scale) {
  FRatios.push_back({Name, Ours, Peer, Scale});
}

void PairedRun::Scaled(const std::string& Name, const Term& Time, double Scale) {
  FRatios.push_back({Name, Time, {}, Scale});
}

const PairedRun::SideEntry& PairedRun::Find(const std::string& Name) const {
  for (const SideEntry& Entry : FSides)
    if (Entry.Name == Name) return Entry;
  throw std::logic_error(FLine + ": no side " + Name);
}

// Names' parts are known to be in Parts (Run checks every pass before it counts).
double PairedRun::TimeOf(const std::map<std::string, double>& Parts, const std::string& Names) {
  double Sum = 0;
  if (Names.empty()) {
    for (const auto& [Name, Seconds] : Parts) Sum += Seconds;
    return Sum;
  }
  // "build+totals" splits at the '+' into build and totals; at throws for a name that is not in
  // Parts.
  for (size_t Start = 0; Start <= Names.size();) {
    size_t End = Names.find('+', Start);
    if (End == std::string::npos) End = Names.size();
    Sum += Parts.at(Names.substr(Start, End - Start));
    Start = End + 1;
  }
  return Sum;
}

std::string PairedRun::Untimed(const std::map<std::string, double>& Parts,
                               const std::string& Names) {
  // Empty Names means all parts, which fails only when none was timed.
  if (Names.empty()) return Parts.empty() ? std::string("any part") : std::string();
  for (size_t Start = 0; Start <= Names.size();) {
    size_t End = Names.find('+', Start);
    if (End == std::string::npos) End = Names.size();
    const std::string Name = Names.substr(Start, End - Start);
    if (!Parts.count(Name)) return "part \"" + Name + "\"";
    Start = End + 1;
  }
  return {};
}

double PairedRun::MedianOf(const RatioEntry& Entry, std::vector<double>& Values) const {
  const SideEntry& Ours = Find(Entry.Ours.Side);
  const SideEntry* Peer = Entry.Peer.Side.empty() ? nullptr : &Find(Entry.Peer.Side);
  Values.clear();
  for (size_t p = 0; p < Ours.Passes.size(); ++p) {
    // Scale multiplies before the division, e.g. 2 s over 4 s with Scale 1 gives 0.5.
    double Value = TimeOf(Ours.Passes[p], Entry.Ours.Parts) * Entry.Scale;
    if (Peer) Value /= TimeOf(Peer->Passes[p], Entry.Peer.Parts);
    Values.push_back(Value);
  }
  return Median(Values);
}

bool PairedRun::Run(benchmark::State& State, int Repetitions) {
  // The <= gives the check pass 0 and then Repetitions timed passes.
  for (int Pass = 0; Pass <= Repetitions; ++Pass) {
    // Turns at going first: the side that runs after another meets the heap and caches it
    // left behind.
    const size_t Count = FSides.size();
    uint64_t Expected = 0;
    std::string First;
    std::map<std::string, std::map<std::string, double>> Timed;  // this pass's parts by side
    for (size_t k = 0; k < Count; ++k) {
      // With three sides, pass 1 runs sides 1, 2, 0 and pass 2 runs sides 2, 0, 1.
      SideEntry& Entry = FSides[(k + static_cast<size_t>(Pass)) % Count];
      Lap Clock;
      Clock.FPass = Pass;
      const uint64_t Sum = Entry.Fn(Clock);
      if (k == 0) {
        Expected = Sum;
        First = Entry.Name;
      } else if (Sum != Expected) {
        const std::string Message = FLine + ": " + Entry.Name + " computed another result than " +
                                    First + " (pass " + std::to_string(Pass) + ")";
        State.SkipWithError(Message.c_str());
        return false;
      }
      // Timed also holds the check pass's parts, so a misnamed part stops the line before any
      // timed pass.
      Timed[Entry.Name] = Clock.FParts;
      if (Pass > 0) Entry.Passes.push_back(std::move(Clock.FParts));
    }
    // A ratio over a part that was never timed would read it as no time at all: a misnamed
    // part must stop the line, already in the check pass.
    for (const RatioEntry& R : FRatios)
      for (const Term* T : {&R.Ours, &R.Peer}) {
        // A Scaled entry has no peer side and is skipped.
        if (T->Side.empty()) continue;
        Find(T->Side);  // an unknown side is an error of its own
        const std::string Missing = Untimed(Timed[T->Side], T->Parts);
        if (Missing.empty()) continue;
        const std::string Message = FLine + ": " + R.Name + " counts " + Missing + " of " +
                                    T->Side + ", which it did not time (pass " +
                                    std::to_string(Pass) + ")";
        State.SkipWithError(Message.c_str());
        return false;
      }
  }
  std::vector<double> Values;
  for (const RatioEntry& R : FRatios) {
    // MedianOf refills Values with this ratio's per-pass values in pass order before they are
    // printed.
    State.counters[R.Name] = MedianOf(R, Values);
    // Every pass's value on the error stream, to show the spread behind the median.
    std::string Line = FLine + "  " + R.Name + ":";
    for (double Value : Values) {
      char Text[32];
      std::snprintf(Text, sizeof Text, " %.3g", Value);
      Line += Text;
    }
    std::fprintf(stderr, "%s\n", Line.c_str());
  }
  return true;
}

double Median(std::vector<double> Values) {
  if (Values.empty()) return 0;
  std::sort(Values.begin(), Values.end());
  const size_t Half = Values.size() / 2;
  // {1,3,5,7} gives Half 2 and the mean of 3 and 5, 4; {1,3,5} gives 3.
  return Values.size() % 2 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

long EnvCount(const char* Name, long Default) {
  const char* Text = std::getenv(Name);
  if (!Text || !*Text) return Default;
  char* End = nullptr;
  const long Value = std::strtol(Text, &End, 10);
  // Trailing text such as "10x", zero and negative values all fall back to Default.
  return End && *End == '\0' && Value > 0 ? Value : Default;
}

}  // namespace benchsupport
