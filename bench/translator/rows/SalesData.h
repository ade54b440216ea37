// The data every side of the storage benchmarks works on: sales keyed by region (a string of
// up to ten characters, 20 values), product (an integer, 1,000 values) and day (an integer,
// 60 values), with an amount (a double) and a quantity (an integer) that the totals add up.
// The same rows, in the same shuffled order, go to every side.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bench/support/PairedRun.h"

namespace salesbench {

constexpr int kRegions = 20, kProducts = 1000, kDays = 60;

// Row counts and repetitions; the environment can make them small for a quick run:
// STORAGE_BENCH_ROWS (default 1,000,000, at most the 1,200,000 keys), STORAGE_BENCH_WRITES
// (10,000), STORAGE_BENCH_LOOKUPS (100,000) and STORAGE_BENCH_REPS (timed passes, 5).
struct Config {
  long Rows, Writes, Lookups;
  int Repetitions;
};
const Config& Settings();

struct Sale {
  std::string Region;
  int Product;
  int Day;
  // A multiple of 1/8 below 10,000: every sum of up to 2^36 of them is exact, so a total is
  // the same bit for bit whatever order a side adds the rows in, and sides can be compared.
  double Amount;
  int Qty;
};

std::string RegionName(int Region);

// Settings().Rows distinct keys of the 1.2 million, in shuffled order.
const std::vector<Sale>& Sales();
// The first Count of the same shuffled keys (at most the 1.2 million): a smaller set of the
// same kind, Sales() itself for Settings().Rows.
const std::vector<Sale>& Sales(long Count);
// The same rows in key order, as rows read with an ORDER BY arrive.
const std::vector<Sale>& SalesInKeyOrder();
// Which rows the writes and the look-ups touch: Count positions below Rows, drawn at random
// (a row may come twice).
std::vector<size_t> Picks(long Count, unsigned Seed, size_t Rows);

// The non-key walk's criteria, amounts from..to (both included): about 1 row in 100.
constexpr double kFromAmount = 1000, kToAmount = 1100;
// The two-key criteria: regions 5 to 9 and products 100 to 299, both bounds included.
constexpr int kFromRegion = 5, kToRegion = 9, kFromProduct = 100, kToProduct = 299;

// The checksum of every total of a storage: the root's, then the regions' in key order, then
// the (region, product) totals in key order; each level is checksummed apart, so sides may
// read the levels in any order.
class TotalsChecksum {
 public:
  // Level 0 the root, 1 a region, 2 a product of a region.
  void Add(int Level, double Amount, long long Qty) { FLevels[Level].Real(Amount).Integer(Qty); }
  uint64_t Value() const;

 private:
  benchsupport::Checksum FLevels[3];
};

// A row as an element of a set: its five values.
benchsupport::Checksum RowChecksum(std::string_view Region, long long Product, long long Day,
                                   double Amount, long long Qty);
inline benchsupport::Checksum RowChecksum(const Sale& S) {
  return RowChecksum(S.Region, S.Product, S.Day, S.Amount, S.Qty);
}

}  // namespace salesbench
