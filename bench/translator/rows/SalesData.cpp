/*
 * Builds the benchmark's sales once per process and hands out views of them: every key of region,
 * product and day, with amounts and quantities drawn from a fixed seed and then shuffled, so every
 * side and every run sees the same rows in the same order. Sales(Count) caches each requested
 * prefix, SalesInKeyOrder keeps a sorted copy, and the checksum helpers fold totals and rows into
 * values the sides compare.
 */
#include "bench/translator/rows/SalesData.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <tuple>

namespace salesbench {

const Config& Settings() {
  static const Config Values = [] {
    Config C;
    // The row count is capped at the 1,200,000 distinct keys; e.g. STORAGE_BENCH_ROWS=2000000
    // gives 1,200,000.
    C.Rows = std::min<long>(benchsupport::EnvCount("STORAGE_BENCH_ROWS", 1000000),
                            long{kRegions} * kProducts * kDays);
    C.Writes = benchsupport::EnvCount("STORAGE_BENCH_WRITES", 10000);
    C.Lookups = benchsupport::EnvCount("STORAGE_BENCH_LOOKUPS", 100000);
    C.Repetitions = static_cast<int>(benchsupport::EnvCount("STORAGE_BENCH_REPS", 5));
    return C;
  }();
  return Values;
}

std::string RegionName(int Region) {
  char Text[16];
  // Two digits, zero-padded: region 5 gives Region-05, so text order matches number order for the
  // 20 regions.
  std::snprintf(Text, sizeof Text, "Region-%02d", Region);
  return Text;
}

namespace {
// Every key of the 1.2 million, shuffled once.
const std::vector<Sale>& AllSales() {
  static const std::vector<Sale> Data = [] {
    std::vector<Sale> All;
    All.reserve(static_cast<size_t>(kRegions) * kProducts * kDays);
    std::mt19937 Random(42);
    for (int r = 0; r < kRegions; ++r)
      for (int p = 0; p < kProducts; ++p)
        for (int d = 0; d < kDays; ++d)
          All.push_back(
              {RegionName(r), p, d + 1, double(Random() % 80000) / 8, int(Random() % 50)});
    std::shuffle(All.begin(), All.end(), Random);
    return All;
  }();
  return Data;
}
}  // namespace

const std::vector<Sale>& Sales() { return Sales(Settings().Rows); }

const std::vector<Sale>& Sales(long Count) {
  // std::map never moves its values, so references returned earlier stay valid when later counts
  // are added.
  static std::map<long, std::vector<Sale>> Made;
  auto It = Made.find(Count);
  if (It == Made.end()) {
    const std::vector<Sale>& All = AllSales();
    const auto End = All.begin() + std::min<std::ptrdiff_t>(Count, std::ssize(All));
    It = Made.emplace(Count, std::vector<Sale>(All.begin(), End)).first;
  }
  return It->second;
}

const std::vector<Sale>& SalesInKeyOrder() {
  static const std::vector<Sale> Data = [] {
    std::vector<Sale> All = Sales();
    std::sort(All.begin(), All.end(), [](const Sale& A, const Sale& B) {
      return std::tie(A.Region, A.Product, A.Day) < std::tie(B.Region, B.Product, B.Day);
    });
    return All;
  }();
  return Data;
}

std::vector<size_t> Picks(long Count, unsigned Seed, size_t Rows) {
  std::mt19937 Random(Seed);
  std::vector<size_t> Picked(static_cast<size_t>(Count));
  for (size_t& Row : Picked) Row = Random() % Rows;
  return Picked;
}

uint64_t TotalsChecksum::Value() const {
  benchsupport::Checksum All;
  for (const auto& Level : FLevels) All.Integer(static_cast<int64_t>(Level.Value()));
  return All.Value();
}

benchsupport::Checksum RowChecksum(std::string_view Region, long long Product, long long Day,
                                   double Amount, long long Qty) {
  benchsupport::Checksum Row;
  Row.Text(Region).Integer(Product).Integer(Day).Real(Amount).Integer(Qty);
  return Row;
}

}  // namespace salesbench
