// Costs of the data types against their peers on the same data, in one run: a std::variant of
// the same kinds, QVariant (Qt Core) and the plain C++ operation; divide the "Type" row by a
// peer's row for the ratio. Every side hides its operands from the optimiser on every pass, and
// every side first checks its answer against ours (a benchmark whose answers differ stops with
// an error). Texts are 8-bit on every side and compared by the same byte rule (a-z folded when
// case-insensitive). Every benchmark also reports the heap allocations per iteration;
// comparing two own values must make none.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QVariant>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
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
  // The start count is taken here, so the counter must be built after the answer check and just
  // before the timed loop. That way the check's own allocations stay out of the figure.
  explicit AllocationCounter(benchmark::State& State, bool MustNotAllocate = false)
      : FState(State), FStart(AllocationCount()), FMustNotAllocate(MustNotAllocate) {}
  // The destructor runs when the benchmark function returns and takes the difference since
  // construction. For example, 3000 allocations over 1000 iterations report 3.0. A run with no
  // iterations reports 0 instead of dividing by zero.
  ~AllocationCounter() {
    const long Count = AllocationCount() - FStart;
    FState.counters["allocs/iter"] =
        FState.iterations() ? double(Count) / double(FState.iterations()) : 0.0;
    // This rule sees every allocation between construction and destruction, not only those of the
    // measured call. Anything else the loop allocates also fails the benchmark.
    if (FMustNotAllocate && Count > 0) FState.SkipWithError("comparing own values allocated");
  }

 private:
  benchmark::State& FState;
  // The process-wide count at construction. The counter is one global atomic, so allocations by
  // other threads during the run are counted too.
  long FStart;
  bool FMustNotAllocate;
};

// The two texts share their first 50 bytes, and B only adds a trailing '!'. A byte comparison
// therefore has to scan all of A before it reaches any difference. Both texts fit the 64-character
// string type used below.
const std::string kTextA = "The quick brown fox jumps over the lazy dog, twice";
const std::string kTextB = "The quick brown fox jumps over the lazy dog, twice!";

// Reduces any int to -1, 0 or 1, so answers of different magnitude can be checked with ==. For
// example, -7 gives 0 - 1 = -1.
int Sign(int X) { return (X > 0) - (X < 0); }

// Stops the benchmark unless a side's answer equals ours; true when it may run.
template <class X>
bool SameAnswer(benchmark::State& State, const X& Ours, const X& Theirs) {
  // Exact equality, also for doubles, so a peer whose result differs in the last bit fails the
  // check.
  if (Ours == Theirs) return true;
  // Returns false so the caller leaves before building its AllocationCounter and entering the
  // timed loop.
  State.SkipWithError("the answer differs from ours");
  return false;
}

// What our types answer, the reference every peer is checked against.
int OurCompare(const TDataType* Type, const TValue& A, const TValue& B) {
  // Our answer is normalised with Sign like every peer's, because Compare may return any negative
  // or positive value.
  return Sign(Type->Compare(A, B));
}

// ---- Compare -------------------------------------------------------------------------------

// Own values of one type; the comparison must not allocate.
void TypeCompare(benchmark::State& State, const TDataType* Type, TValue A, TValue B) {
  // True: comparing two own values must make no allocation, or the benchmark is marked as failed.
  AllocationCounter Counter(State, true);
  for (auto _ : State) {
    // Hiding both operands and the result on every pass stops the compiler from folding the
    // constant comparison or hoisting it out of the loop.
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(Type->Compare(A, B));
  }
}

template <class Plain>
void PlainCompare(benchmark::State& State, Plain A, Plain B, int Ours) {
  // For 123456 against 123457 this gives -1. That value must equal our Sign-normalised answer
  // before anything is timed.
  if (!SameAnswer(State, Ours, A < B ? -1 : (A > B ? 1 : 0))) return;
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(A < B ? -1 : (A > B ? 1 : 0));
  }
}

void TypeCompareInteger(benchmark::State& State) {
  // The operands differ by one, so our expected answer is -1.
  TypeCompare(State, IntegerType, IntegerValue(123456), IntegerValue(123457));
}
void PlainCompareInteger(benchmark::State& State) {
  PlainCompare<int32_t>(State, 123456, 123457,
                        OurCompare(IntegerType, IntegerValue(123456), IntegerValue(123457)));
}
void TypeCompareDouble(benchmark::State& State) {
  TypeCompare(State, DoubleType, DoubleValue(1.25), DoubleValue(1.5));
}
void PlainCompareDouble(benchmark::State& State) {
  PlainCompare<double>(State, 1.25, 1.5,
                       OurCompare(DoubleType, DoubleValue(1.25), DoubleValue(1.5)));
}
void TypeCompareCurrency(benchmark::State& State) {
  // The values are raw ten-thousandths, so this compares 12.5000 with 12.5001: a one-unit
  // difference.
  TypeCompare(State, CurrencyType, CurrencyValue(125000), CurrencyValue(125001));
}
void PlainCompareCurrency(benchmark::State& State) {
  PlainCompare<int64_t>(State, 125000, 125001,
                        OurCompare(CurrencyType, CurrencyValue(125000), CurrencyValue(125001)));
}

void TypeCompareString(benchmark::State& State) {
  // range(0) is the registered argument: 1 selects case-sensitive and 0 case-insensitive, in the
  // order registered below.
  const TStringType* Type = GetStringType(64, State.range(0) != 0);
  TypeCompare(State, Type, Type->MakeValue(kTextA), Type->MakeValue(kTextB));
}
// Builds the reference in the same string type as TypeCompareString, so each peer can be checked
// under either case rule.
int OurStringCompare(bool CaseSensitive) {
  const TStringType* Type = GetStringType(64, CaseSensitive);
  return OurCompare(Type, Type->MakeValue(kTextA), Type->MakeValue(kTextB));
}
// The byte rule itself on two plain strings, case-sensitive.
void PlainCompareString(benchmark::State& State) {
  // Copied into locals so that DoNotOptimize gets non-const objects to hide on each pass.
  std::string A = kTextA, B = kTextB;
  // Checked only against the case-sensitive answer, which is why this row is registered without
  // arguments.
  if (!SameAnswer(State, OurStringCompare(true), Sign(platform::rtl::CompareStr(A, B)))) return;
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(platform::rtl::CompareStr(A, B));
  }
}

// ---- ConvertValue --------------------------------------------------------------------------

// Converts a value of another type; allocations are reported, not forbidden.
void TypeConvert(benchmark::State& State, const TDataType* Type, TValue A) {
  // No MustNotAllocate here: a conversion may build a new value, for example a text, so
  // allocations are only reported.
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(Type->ConvertValue(A));
  }
}

// A plain conversion of A in the loop, checked first against ours.
template <class Value, class Answer, class Convert>
void PlainConvertLoop(benchmark::State& State, Value A, const Answer& Ours, Convert To) {
  // Answer(To(A)) brings the peer's result to our answer's type before the exact comparison.
  if (!SameAnswer(State, Ours, Answer(To(A)))) return;
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(To(A));
  }
}

// Our answers, read back as plain numbers and texts.
double OurIntegerToDouble() {
  // Reads the converted value back as a plain double. 123456 becomes 123456.0 exactly, so exact
  // equality can hold.
  return ValueAsDouble(DoubleType->ConvertValue(IntegerValue(123456)));
}
int64_t OurDoubleToCurrency() {
  return ValueAsCurrency(CurrencyType->ConvertValue(DoubleValue(1234.5678)));
}
int32_t OurCurrencyToInteger() {
  return ValueAsInteger(IntegerType->ConvertValue(CurrencyValue(12345678)));
}
int32_t OurStringToInteger() {
  return ValueAsInteger(IntegerType->ConvertValue(StringValue("123456")));
}
std::string OurIntegerToString() {
  // The Memo type is the text target. Its result is read back as a std::string for comparison with
  // std::to_string's output.
  return ValueAsString(MemoType->ConvertValue(IntegerValue(123456)));
}

void TypeConvertIntegerToDouble(benchmark::State& State) {
  TypeConvert(State, DoubleType, IntegerValue(123456));
}
void PlainConvertIntegerToDouble(benchmark::State& State) {
  PlainConvertLoop(State, int32_t{123456}, OurIntegerToDouble(),
                   [](int32_t A) { return static_cast<double>(A); });
}

void TypeConvertDoubleToCurrency(benchmark::State& State) {
  TypeConvert(State, CurrencyType, DoubleValue(1234.5678));
}
void PlainConvertDoubleToCurrency(benchmark::State& State) {
  // The product 1234.5678 * 10000 need not be exactly 12345678 in binary floating point. Rounding
  // to the nearest integer recovers 12345678, where a truncating cast could land one below.
  PlainConvertLoop(State, 1234.5678, OurDoubleToCurrency(),
                   [](double A) { return static_cast<int64_t>(__builtin_nearbyint(A * 10000.0)); });
}

void TypeConvertCurrencyToInteger(benchmark::State& State) {
  TypeConvert(State, IntegerType, CurrencyValue(12345678));
}
void PlainConvertCurrencyToInteger(benchmark::State& State) {
  // Adding half a unit before the integer division rounds this positive count half up. For
  // example, (12345678 + 5000) / 10000 = 1235, which must equal our integer.
  PlainConvertLoop(State, int64_t{12345678}, OurCurrencyToInteger(),
                   [](int64_t A) { return static_cast<int32_t>((A + 5000) / 10000); });
}

void TypeConvertStringToInteger(benchmark::State& State) {
  TypeConvert(State, IntegerType, StringValue("123456"));
}
void PlainConvertStringToInteger(benchmark::State& State) {
  PlainConvertLoop(State, std::string("123456"), OurStringToInteger(), [](const std::string& A) {
    // Base-10 strtol with no end check. "123456" is read in full and gives 123456.
    return static_cast<int32_t>(std::strtol(A.c_str(), nullptr, 10));
  });
}

void TypeConvertIntegerToString(benchmark::State& State) {
  TypeConvert(State, MemoType, IntegerValue(123456));
}
void PlainConvertIntegerToString(benchmark::State& State) {
  PlainConvertLoop(State, int32_t{123456}, OurIntegerToString(),
                   [](int32_t A) { return std::to_string(A); });
}

// Converts a value to its own type through the value's own DataType. The plain peer is a
// std::string copy.
void TypeConvertOwnString(benchmark::State& State) {
  TValue A = GetStringType(64, true)->MakeValue(kTextA);
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(A.DataType->ConvertValue(A));
  }
}
void PlainCopyString(benchmark::State& State) {
  // The reference is kTextA read back from our value. The lambda's copy is what PlainCopyString
  // times.
  PlainConvertLoop(State, kTextA, ValueAsString(GetStringType(64, true)->MakeValue(kTextA)),
                   [](const std::string& A) { return std::string(A); });
}

// ---- Peers: std::variant and QVariant doing the same work -------------------------------------

// A tagged value as a program without the framework would hold one: the four kinds benchmarked.
struct TCount {
  // A struct, so Currency gets its own alternative in the variant. Comparison and the conversion
  // overloads pick it out by type rather than mixing it with int32_t.
  int64_t C;  // ten-thousandths, as Currency
};
using TVariant = std::variant<int32_t, double, TCount, std::string>;

// Merges the call operators of several lambdas into one overload set for std::visit.
template <class... F>
struct TOverloaded : F... {
  using F::operator()...;
};
// Deduction guide that lets TOverloaded{...} take its bases from the lambdas passed to it.
template <class... F>
TOverloaded(F...) -> TOverloaded<F...>;

template <class X>
int ThreeWay(const X& A, const X& B) {
  // Uses only operator<, testing B < A second. The same template therefore serves numbers, counts
  // and alternative indices.
  return A < B ? -1 : (B < A ? 1 : 0);
}

// The same kinds compared by value; texts by our byte rule, folding a-z unless case-sensitive.
int VariantCompare(const TVariant& A, const TVariant& B, bool CaseSensitive = true) {
  // Visiting both operands instantiates all 16 pairings of the four kinds. Values of different
  // kinds are ordered by alternative index: int32_t, double, TCount, string. For example, an
  // int32_t against a string gives -1.
  return std::visit(
      [&](const auto& X, const auto& Y) -> int {
        using TX = std::decay_t<decltype(X)>;
        using TY = std::decay_t<decltype(Y)>;
        if constexpr (!std::is_same_v<TX, TY>) {
          return ThreeWay(A.index(), B.index());
        } else if constexpr (std::is_same_v<TX, TCount>) {
          return ThreeWay(X.C, Y.C);
        } else if constexpr (std::is_same_v<TX, std::string>) {
          // The flag is inverted because CompareBytes takes "fold case", while this function takes
          // "case-sensitive".
          return platform::rtl::CompareBytes(X, Y, !CaseSensitive);
        } else {
          return ThreeWay(X, Y);
        }
      },
      A, B);
}

// Each conversion reads any kind and gives a new value of the target kind, checking what the
// framework's conversion checks (range, NaN) so that the work is the same.
TVariant VariantToDouble(const TVariant& V) {
  // A count is divided back into units, for example 125000 to 12.5. A text goes through std::stod,
  // which throws on input that is not a number.
  return std::visit(TOverloaded{[](int32_t X) { return TVariant(static_cast<double>(X)); },
                                [](double X) { return TVariant(X); },
                                [](TCount X) { return TVariant(static_cast<double>(X.C) / 1e4); },
                                [](const std::string& X) { return TVariant(std::stod(X)); }},
                    V);
}

TVariant VariantToCount(const TVariant& V) {
  return std::visit(
      TOverloaded{[](int32_t X) { return TVariant(TCount{int64_t{X} * 10000}); },
                  [](double X) {
                    // Rounds the scaled value to an integer in the current rounding mode. For
                    // example, 1234.5678 becomes 12345678.
                    const double Count = std::rint(X * 10000.0);
                    // Written as a negated < so that NaN, for which every comparison is false,
                    // also throws along with the infinities. 9.2e18 lies just under the int64_t
                    // limit, so the cast that follows stays in range.
                    if (!(std::fabs(Count) < 9.2e18)) throw std::range_error("Currency");
                    return TVariant(TCount{static_cast<int64_t>(Count)});
                  },
                  [](TCount X) { return TVariant(X); },
                  [](const std::string& X) { return TVariant(TCount{std::stoll(X) * 10000}); }},
      V);
}

// Reads each kind as a rounded int32_t. Double and text inputs are checked first and throw when
// rejected.
TVariant VariantToInteger(const TVariant& V) {
  return std::visit(TOverloaded{[](int32_t X) { return TVariant(X); },
                                [](double X) {
                                  // The same negated test rejects NaN and infinities before
                                  // std::llround.
                                  if (!(std::fabs(X) < 9.2e18)) throw std::range_error("Integer");
                                  return TVariant(static_cast<int32_t>(std::llround(X)));
                                },
                                [](TCount X) {
                                  // std::llround rounds halves away from zero. For example,
                                  // 12345678 / 1e4 = 1234.5678 gives 1235, the same as our
                                  // conversion.
                                  return TVariant(static_cast<int32_t>(
                                      std::llround(static_cast<double>(X.C) / 1e4)));
                                },
                                [](const std::string& X) {
                                  int32_t Result = 0;
                                  // The text is trimmed first, so surrounding blanks are accepted.
                                  // std::from_chars itself accepts no leading '+' or blanks.
                                  const std::string Text = platform::rtl::Trim(X);
                                  const auto End = Text.data() + Text.size();
                                  // The parse must reach the end of the trimmed text. "12a" stops
                                  // at 'a', so it throws.
                                  if (std::from_chars(Text.data(), End, Result).ptr != End)
                                    throw std::invalid_argument(X);
                                  return TVariant(Result);
                                }},
                    V);
}

TVariant VariantToString(const TVariant& V) {
  // A count is printed as its raw ten-thousandths, for example 125000 as "125000". Only the
  // int32_t case is checked against our answer below.
  return std::visit(TOverloaded{[](int32_t X) { return TVariant(std::to_string(X)); },
                                [](double X) { return TVariant(platform::rtl::FloatToStr(X)); },
                                [](TCount X) { return TVariant(std::to_string(X.C)); },
                                [](const std::string& X) { return TVariant(X); }},
                    V);
}

void VariantCompareLoop(benchmark::State& State, int Ours, TVariant A, TVariant B,
                        bool CaseSensitive = true) {
  if (!SameAnswer(State, Ours, Sign(VariantCompare(A, B, CaseSensitive)))) return;
  // Comparing held values, texts included, must not allocate either: the same rule our own values
  // follow.
  AllocationCounter Counter(State, true);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(VariantCompare(A, B, CaseSensitive));
  }
}

// The 8-bit text a QVariant holds, read without a copy; any other kind is refused, as our
// types refuse what they cannot read.
std::string_view BytesOf(const QVariant& V) {
  // Only a QVariant holding a QByteArray is read. A QString or a number throws here instead of
  // being converted.
  if (V.metaType() != QMetaType::fromType<QByteArray>()) throw std::invalid_argument("no text");
  const auto* Bytes = static_cast<const QByteArray*>(V.constData());
  // The view points into the QVariant's own QByteArray. It is valid only while that QVariant
  // lives, which here is the loop's local copy.
  return std::string_view(Bytes->constData(), static_cast<size_t>(Bytes->size()));
}

// Numbers through QVariant's own comparison; texts read out and compared by our byte rule.
int QVariantCompare(const QVariant& A, const QVariant& B, bool CaseSensitive, bool Text) {
  if (Text) return platform::rtl::CompareBytes(BytesOf(A), BytesOf(B), !CaseSensitive);
  // QPartialOrdering also has Unordered, which maps to 0 here, the same as Equivalent.
  const QPartialOrdering Order = QVariant::compare(A, B);
  return Order == QPartialOrdering::Less ? -1 : (Order == QPartialOrdering::Greater ? 1 : 0);
}

void QVariantCompareLoop(benchmark::State& State, int Ours, QVariant A, QVariant B,
                         bool CaseSensitive = true, bool Text = false) {
  if (!SameAnswer(State, Ours, Sign(QVariantCompare(A, B, CaseSensitive, Text)))) return;
  // Unlike our own values and the std::variant peer, the QVariant side is not required to be
  // allocation-free. Its allocations are reported only.
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(QVariantCompare(A, B, CaseSensitive, Text));
  }
}

// A peer's conversion of A in the loop, first checked against ours (Read takes the peer's
// result back to a plain number or text); A is opaque to the optimiser on every pass.
template <class Value, class Answer, class Convert, class Read>
void PeerConvertLoop(benchmark::State& State, Value A, const Answer& Ours, Convert To, Read Back) {
  // Back takes the peer's result to a plain number or text, for example Held<double>. Only then is
  // it compared exactly with ours.
  if (!SameAnswer(State, Ours, Answer(Back(To(A))))) return;
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    benchmark::DoNotOptimize(To(A));
  }
}

const QByteArray kQTextA = QByteArray::fromStdString(kTextA);
const QByteArray kQTextB = QByteArray::fromStdString(kTextB);

int OurIntegerCompare() {
  return OurCompare(IntegerType, IntegerValue(123456), IntegerValue(123457));
}
int OurDoubleCompare() { return OurCompare(DoubleType, DoubleValue(1.25), DoubleValue(1.5)); }
int OurCurrencyCompare() {
  return OurCompare(CurrencyType, CurrencyValue(125000), CurrencyValue(125001));
}

void VariantCompareInteger(benchmark::State& State) {
  // The int32_t braces pick the variant's int32_t alternative. A bare 123456 would also select it,
  // but the braces make the choice explicit.
  VariantCompareLoop(State, OurIntegerCompare(), int32_t{123456}, int32_t{123457});
}
void QVariantCompareInteger(benchmark::State& State) {
  QVariantCompareLoop(State, OurIntegerCompare(), QVariant(123456), QVariant(123457));
}
void VariantCompareDouble(benchmark::State& State) {
  VariantCompareLoop(State, OurDoubleCompare(), 1.25, 1.5);
}
void QVariantCompareDouble(benchmark::State& State) {
  QVariantCompareLoop(State, OurDoubleCompare(), QVariant(1.25), QVariant(1.5));
}
void VariantCompareCurrency(benchmark::State& State) {
  VariantCompareLoop(State, OurCurrencyCompare(), TCount{125000}, TCount{125001});
}
void QVariantCompareCurrency(benchmark::State& State) {
  // Held as qlonglong so that QVariant compares the same 64-bit count that Currency stores.
  QVariantCompareLoop(State, OurCurrencyCompare(), QVariant(qlonglong{125000}),
                      QVariant(qlonglong{125001}));
}
void VariantCompareString(benchmark::State& State) {
  const bool CaseSensitive = State.range(0) != 0;
  VariantCompareLoop(State, OurStringCompare(CaseSensitive), kTextA, kTextB, CaseSensitive);
}
void QVariantCompareString(benchmark::State& State) {
  const bool CaseSensitive = State.range(0) != 0;
  QVariantCompareLoop(State, OurStringCompare(CaseSensitive), QVariant(kQTextA), QVariant(kQTextB),
                      CaseSensitive, true);
}

// Peer results read back as plain numbers and texts for the check against ours.
template <class X>
X Held(const TVariant& V) {
  // std::get throws std::bad_variant_access if the peer produced a different kind from the one
  // expected.
  return std::get<X>(V);
}
int64_t HeldCount(const TVariant& V) { return std::get<TCount>(V).C; }

void VariantConvertIntegerToDouble(benchmark::State& State) {
  // The explicit TVariant fixes Value, so the int32_t argument is wrapped in the variant before
  // the loop. The other template arguments are deduced.
  PeerConvertLoop<TVariant>(State, int32_t{123456}, OurIntegerToDouble(), VariantToDouble,
                            Held<double>);
}
void QVariantConvertIntegerToDouble(benchmark::State& State) {
  PeerConvertLoop<QVariant>(
      State, QVariant(123456), OurIntegerToDouble(),
      [](const QVariant& V) { return QVariant(V.toDouble()); },
      [](const QVariant& R) { return R.toDouble(); });
}
void VariantConvertDoubleToCurrency(benchmark::State& State) {
  PeerConvertLoop<TVariant>(State, 1234.5678, OurDoubleToCurrency(), VariantToCount, HeldCount);
}
void QVariantConvertDoubleToCurrency(benchmark::State& State) {
  PeerConvertLoop<QVariant>(
      State, QVariant(1234.5678), OurDoubleToCurrency(),
      [](const QVariant& V) {
        const double Count = std::rint(V.toDouble() * 10000.0);
        if (!(std::fabs(Count) < 9.2e18)) throw std::range_error("Currency");
        return QVariant(static_cast<qlonglong>(Count));
      },
      [](const QVariant& R) { return static_cast<int64_t>(R.toLongLong()); });
}
void VariantConvertCurrencyToInteger(benchmark::State& State) {
  PeerConvertLoop<TVariant>(State, TCount{12345678}, OurCurrencyToInteger(), VariantToInteger,
                            Held<int32_t>);
}
void QVariantConvertCurrencyToInteger(benchmark::State& State) {
  PeerConvertLoop<QVariant>(
      State, QVariant(qlonglong{12345678}), OurCurrencyToInteger(),
      [](const QVariant& V) {
        // Mirrors VariantToInteger's Currency case: scale down by 1e4, then round half away from
        // zero.
        return QVariant(static_cast<int>(std::llround(static_cast<double>(V.toLongLong()) / 1e4)));
      },
      [](const QVariant& R) { return static_cast<int32_t>(R.toInt()); });
}
void VariantConvertStringToInteger(benchmark::State& State) {
  PeerConvertLoop<TVariant>(State, std::string("123456"), OurStringToInteger(), VariantToInteger,
                            Held<int32_t>);
}
void QVariantConvertStringToInteger(benchmark::State& State) {
  PeerConvertLoop<QVariant>(
      State, QVariant(QByteArray("123456")), OurStringToInteger(),
      [](const QVariant& V) {
        // std::QVariant::convert changes the value in place, so each pass converts a fresh copy
        // and A stays a QByteArray.
        QVariant R = V;
        // A failed conversion throws, as our types do when they cannot read the text.
        if (!R.convert(QMetaType::fromType<int>())) throw std::invalid_argument("Integer");
        return R;
      },
      [](const QVariant& R) { return static_cast<int32_t>(R.toInt()); });
}
void VariantConvertIntegerToString(benchmark::State& State) {
  PeerConvertLoop<TVariant>(State, int32_t{123456}, OurIntegerToString(), VariantToString,
                            Held<std::string>);
}
void QVariantConvertIntegerToString(benchmark::State& State) {
  PeerConvertLoop<QVariant>(
      State, QVariant(123456), OurIntegerToString(),
      [](const QVariant& V) {
        QVariant R = V;
        // The result of convert is not checked here. The read-back below must still yield "123456"
        // to match ours.
        R.convert(QMetaType::fromType<QByteArray>());
        return R;
      },
      [](const QVariant& R) { return R.toByteArray().toStdString(); });
}

// ---- Row buffers ---------------------------------------------------------------------------

template <class Plain>
void PlainRoundTrip(benchmark::State& State, Plain X) {
  // 16 bytes hold the largest plain value used (8 bytes). The write and read through memcpy mirror
  // a row buffer's store and load.
  uint8_t Buffer[16];
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(X);
    std::memcpy(Buffer, &X, sizeof X);
    Plain Y;
    std::memcpy(&Y, Buffer, sizeof Y);
    benchmark::DoNotOptimize(Y);
  }
}

void TypeBufferRoundTrip(benchmark::State& State, const TDataType* Type, TValue Value) {
  // Sized from the type's own data size, so our write never needs a larger area than the type
  // reports.
  std::vector<uint8_t> Buffer(static_cast<size_t>(Type->GetDataSize()));
  Type->WriteToBuffer(Buffer.data(), Value, 0, nullptr);
  // One write and read before timing. A value that does not come back unchanged stops the
  // benchmark, so a broken round trip is never measured.
  if (!Type->IsEqual(Type->ReadFromBuffer(Buffer.data(), 0, nullptr), Value)) {
    State.SkipWithError("the value did not come back");
    return;
  }
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(Value);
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
  std::string A = kTextA;
  // 65 = one length byte + 64 characters, matching the string type's length of 64. For kTextA,
  // Buffer[0] holds 50.
  uint8_t Buffer[65];
  AllocationCounter Counter(State);
  for (auto _ : State) {
    benchmark::DoNotOptimize(A);
    Buffer[0] = static_cast<uint8_t>(A.size());
    std::memcpy(Buffer + 1, A.data(), A.size());
    // Builds a new std::string from the stored length and bytes on each pass, as a read from the
    // buffer would.
    benchmark::DoNotOptimize(std::string(reinterpret_cast<char*>(Buffer + 1), Buffer[0]));
  }
}

// Each operation: ours ("Type"), then std::variant, QVariant and the plain C++ operation.
BENCHMARK(TypeCompareInteger);
// Rows are registered per operation in a fixed order: ours, std::variant, QVariant, plain. Each
// group's rows therefore sit together for the ratios.
BENCHMARK(VariantCompareInteger);
BENCHMARK(QVariantCompareInteger);
BENCHMARK(PlainCompareInteger);
BENCHMARK(TypeCompareDouble);
BENCHMARK(VariantCompareDouble);
BENCHMARK(QVariantCompareDouble);
BENCHMARK(PlainCompareDouble);
BENCHMARK(TypeCompareCurrency);
BENCHMARK(VariantCompareCurrency);
BENCHMARK(QVariantCompareCurrency);
BENCHMARK(PlainCompareCurrency);
BENCHMARK(TypeCompareString)->Arg(1)->Arg(0);  // case-sensitive, case-insensitive
BENCHMARK(VariantCompareString)->Arg(1)->Arg(0);
BENCHMARK(QVariantCompareString)->Arg(1)->Arg(0);
BENCHMARK(PlainCompareString);
BENCHMARK(TypeConvertIntegerToDouble);
BENCHMARK(VariantConvertIntegerToDouble);
BENCHMARK(QVariantConvertIntegerToDouble);
BENCHMARK(PlainConvertIntegerToDouble);
BENCHMARK(TypeConvertDoubleToCurrency);
BENCHMARK(VariantConvertDoubleToCurrency);
BENCHMARK(QVariantConvertDoubleToCurrency);
BENCHMARK(PlainConvertDoubleToCurrency);
BENCHMARK(TypeConvertCurrencyToInteger);
BENCHMARK(VariantConvertCurrencyToInteger);
BENCHMARK(QVariantConvertCurrencyToInteger);
BENCHMARK(PlainConvertCurrencyToInteger);
BENCHMARK(TypeConvertStringToInteger);
BENCHMARK(VariantConvertStringToInteger);
BENCHMARK(QVariantConvertStringToInteger);
BENCHMARK(PlainConvertStringToInteger);
BENCHMARK(TypeConvertIntegerToString);
BENCHMARK(VariantConvertIntegerToString);
BENCHMARK(QVariantConvertIntegerToString);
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
