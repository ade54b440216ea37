// Costs of the data types against the plain C++ operation on the same data, in one run:
// compare the "Type" and "Plain" rows of each pair for the ratio. Every benchmark also reports
// the heap allocations per iteration; comparing two own values must make none.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "translator/values/DataType.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace {
using namespace translator;

// Counts the allocations of the timed loop and reports them per iteration.
class AllocationCounter {
 public:
  explicit AllocationCounter(benchmark::State& State, bool MustNotAllocate = false)
      : FState(State), FStart(AllocationCount()), FMustNotAllocate(MustNotAllocate) {}
  ~AllocationCounter() {
    const long Count = AllocationCount() - FStart;
    FState.counters["allocs/iter"] =
        FState.iterations() ? double(Count) / double(FState.iterations()) : 0.0;
    if (FMustNotAllocate && Count > 0) FState.SkipWithError("comparing own values allocated");
  }

 private:
  benchmark::State& FState;
  long FStart;
  bool FMustNotAllocate;
};

const std::string kTextA = "The quick brown fox jumps over the lazy dog, twice";
const std::string kTextB = "The quick brown fox jumps over the lazy dog, twice!";

// ---- Compare -------------------------------------------------------------------------------

// Own values of one type; the comparison must not allocate.
void TypeCompare(benchmark::State& State, const TDataType* Type, const TValue& A, const TValue& B) {
  AllocationCounter Counter(State, true);
  for (auto _ : State) benchmark::DoNotOptimize(Type->Compare(A, B));
}

template <class Plain>
void PlainCompare(benchmark::State& State, Plain First, Plain Second) {
  // volatile keeps the compiler from folding the comparison away
  volatile Plain A = First, B = Second;
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(A < B ? -1 : (A > B ? 1 : 0));
}

void TypeCompareInteger(benchmark::State& State) {
  TypeCompare(State, IntegerType, IntegerValue(123456), IntegerValue(123457));
}
void PlainCompareInteger(benchmark::State& State) { PlainCompare<int32_t>(State, 123456, 123457); }
void TypeCompareDouble(benchmark::State& State) {
  TypeCompare(State, DoubleType, DoubleValue(1.25), DoubleValue(1.5));
}
void PlainCompareDouble(benchmark::State& State) { PlainCompare<double>(State, 1.25, 1.5); }
void TypeCompareCurrency(benchmark::State& State) {
  TypeCompare(State, CurrencyType, CurrencyValue(125000), CurrencyValue(125001));
}
void PlainCompareCurrency(benchmark::State& State) { PlainCompare<int64_t>(State, 125000, 125001); }

void TypeCompareString(benchmark::State& State) {
  const TStringType* Type = GetStringType(64, State.range(0) != 0);
  TypeCompare(State, Type, Type->MakeValue(kTextA), Type->MakeValue(kTextB));
}
void PlainCompareString(benchmark::State& State) {
  const std::string A = kTextA, B = kTextB;
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(A.compare(B));
}

// ---- ConvertValue --------------------------------------------------------------------------

// Converts a value of another type; allocations are reported, not forbidden.
void TypeConvert(benchmark::State& State, const TDataType* Type, const TValue& A) {
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(Type->ConvertValue(A));
}

void TypeConvertIntegerToDouble(benchmark::State& State) {
  TypeConvert(State, DoubleType, IntegerValue(123456));
}
void PlainConvertIntegerToDouble(benchmark::State& State) {
  volatile int32_t A = 123456;
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(static_cast<double>(A));
}

void TypeConvertDoubleToCurrency(benchmark::State& State) {
  TypeConvert(State, CurrencyType, DoubleValue(1234.5678));
}
void PlainConvertDoubleToCurrency(benchmark::State& State) {
  volatile double A = 1234.5678;
  AllocationCounter Counter(State);
  for (auto _ : State)
    benchmark::DoNotOptimize(static_cast<int64_t>(__builtin_nearbyint(A * 10000.0)));
}

void TypeConvertCurrencyToInteger(benchmark::State& State) {
  TypeConvert(State, IntegerType, CurrencyValue(12345678));
}
void PlainConvertCurrencyToInteger(benchmark::State& State) {
  volatile int64_t A = 12345678;
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(static_cast<int32_t>((A + 5000) / 10000));
}

void TypeConvertStringToInteger(benchmark::State& State) {
  TypeConvert(State, IntegerType, StringValue("123456"));
}
void PlainConvertStringToInteger(benchmark::State& State) {
  const std::string A = "123456";
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(std::strtol(A.c_str(), nullptr, 10));
}

void TypeConvertIntegerToString(benchmark::State& State) {
  TypeConvert(State, MemoType, IntegerValue(123456));
}
void PlainConvertIntegerToString(benchmark::State& State) {
  volatile int32_t A = 123456;
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(std::to_string(A));
}

void TypeConvertOwnString(benchmark::State& State) {
  const TValue A = GetStringType(64, true)->MakeValue(kTextA);
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(A.DataType->ConvertValue(A));
}
void PlainCopyString(benchmark::State& State) {
  const std::string A = kTextA;
  AllocationCounter Counter(State);
  for (auto _ : State) benchmark::DoNotOptimize(std::string(A));
}

// ---- Row buffers ---------------------------------------------------------------------------

template <class Plain>
void PlainRoundTrip(benchmark::State& State, Plain X) {
  uint8_t Buffer[16];
  AllocationCounter Counter(State);
  for (auto _ : State) {
    std::memcpy(Buffer, &X, sizeof X);
    Plain Y;
    std::memcpy(&Y, Buffer, sizeof Y);
    benchmark::DoNotOptimize(Y);
  }
}

void TypeBufferRoundTrip(benchmark::State& State, const TDataType* Type, const TValue& Value) {
  std::vector<uint8_t> Buffer(static_cast<size_t>(Type->GetDataSize()));
  AllocationCounter Counter(State);
  for (auto _ : State) {
    Type->WriteToBuffer(Buffer.data(), Value, 0, nullptr);
    benchmark::DoNotOptimize(Type->ReadFromBuffer(Buffer.data(), 0, nullptr));
  }
}

void TypeBufferInteger(benchmark::State& State) {
  TypeBufferRoundTrip(State, IntegerType, IntegerValue(42));
}
void PlainBufferInteger(benchmark::State& State) { PlainRoundTrip<int32_t>(State, 42); }
void TypeBufferDouble(benchmark::State& State) {
  TypeBufferRoundTrip(State, DoubleType, DoubleValue(4.2));
}
void PlainBufferDouble(benchmark::State& State) { PlainRoundTrip<double>(State, 4.2); }
void TypeBufferCurrency(benchmark::State& State) {
  TypeBufferRoundTrip(State, CurrencyType, CurrencyValue(42000));
}
void PlainBufferCurrency(benchmark::State& State) { PlainRoundTrip<int64_t>(State, 42000); }

void TypeBufferString(benchmark::State& State) {
  const TStringType* Type = GetStringType(64, true);
  TypeBufferRoundTrip(State, Type, Type->MakeValue(kTextA));
}
void PlainBufferString(benchmark::State& State) {
  const std::string A = kTextA;
  uint8_t Buffer[65];
  AllocationCounter Counter(State);
  for (auto _ : State) {
    Buffer[0] = static_cast<uint8_t>(A.size());
    std::memcpy(Buffer + 1, A.data(), A.size());
    benchmark::DoNotOptimize(std::string(reinterpret_cast<char*>(Buffer + 1), Buffer[0]));
  }
}

BENCHMARK(TypeCompareInteger);
BENCHMARK(PlainCompareInteger);
BENCHMARK(TypeCompareDouble);
BENCHMARK(PlainCompareDouble);
BENCHMARK(TypeCompareCurrency);
BENCHMARK(PlainCompareCurrency);
BENCHMARK(TypeCompareString)->Arg(1)->Arg(0);  // case-sensitive, case-insensitive
BENCHMARK(PlainCompareString);
BENCHMARK(TypeConvertIntegerToDouble);
BENCHMARK(PlainConvertIntegerToDouble);
BENCHMARK(TypeConvertDoubleToCurrency);
BENCHMARK(PlainConvertDoubleToCurrency);
BENCHMARK(TypeConvertCurrencyToInteger);
BENCHMARK(PlainConvertCurrencyToInteger);
BENCHMARK(TypeConvertStringToInteger);
BENCHMARK(PlainConvertStringToInteger);
BENCHMARK(TypeConvertIntegerToString);
BENCHMARK(PlainConvertIntegerToString);
BENCHMARK(TypeConvertOwnString);
BENCHMARK(PlainCopyString);
BENCHMARK(TypeBufferInteger);
BENCHMARK(PlainBufferInteger);
BENCHMARK(TypeBufferDouble);
BENCHMARK(PlainBufferDouble);
BENCHMARK(TypeBufferCurrency);
BENCHMARK(PlainBufferCurrency);
BENCHMARK(TypeBufferString);
BENCHMARK(PlainBufferString);

}  // namespace
