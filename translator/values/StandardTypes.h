// The standard data type instances, the string-type cache, the constant values and the
// makers of standard values: made by the unit's start-up, freed by its shut-down. Only
// declarations of the type classes are needed here; their units define them.
//
// Threads: the instances and constants are read-only; the string-type cache and the makers of
// values are safe from any thread (a type is made once and never freed before the shut-down).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/rtl/DateUtils.h"
#include "translator/core/NumberRules.h"

namespace platform::rtl {
class TObject;
}

namespace translator {

struct TValue;
class TStringType;
class TMemoType;
class TBooleanType;
class TPointerType;
class TObjectType;
class TIntegerType;
class TDoubleType;
class TCurrencyType;
class TPercentType;
class TDateTimeType;
class TDateType;
class TTimeType;

// ---- Standard instances.
extern TObjectType* ObjectType;
extern TIntegerType* IntegerType;
extern TBooleanType* BooleanType;
extern TDateTimeType* DateTimeType;
extern TDateType* DateType;
extern TTimeType* TimeType;
extern TPointerType* PointerType;
extern TDoubleType* DoubleType;
extern TCurrencyType* CurrencyType;
extern TPercentType* PercentType;
extern TMemoType* MemoType;               // case-insensitive
extern TMemoType* CaseSensitiveMemoType;  // case-sensitive
extern TMemoType* AnyStringType;          // MemoType: text of any length

// The shared string types of one case rule, as a list: index n (0 to 1024) holds the type of
// size n or nil (not made yet); larger sizes follow from 1025 on, in the order first asked
// for. The list owns its types. A size up to 1024 that was made is read with one atomic load,
// so that readers never wait and never see the list change under them; making a type and the
// larger sizes take the list's lock.
class TStringTypeList {
 public:
  static constexpr int DirectSizes = 1025;  // sizes 0 to 1024 by index

  TStringTypeList() = default;
  ~TStringTypeList();
  TStringTypeList(const TStringTypeList&) = delete;
  TStringTypeList& operator=(const TStringTypeList&) = delete;

  // One past the largest size up to 1024 made, or, once a larger size was made, past the
  // last larger one.
  int Count() const;
  // The entry at Index: nil for a size up to 1024 not made yet. EListError outside the count.
  TStringType* operator[](int Index) const;
  // The type of a size up to 1024, or nil when it was not made yet.
  TStringType* Direct(int Size) const {
    return FDirect[static_cast<size_t>(Size)].load(std::memory_order_acquire);
  }
  // The type of Size (0 or more) with the case rule, made and entered when missing.
  TStringType* Obtain(int Size, bool CaseSensitive);

 private:
  std::array<std::atomic<TStringType*>, DirectSizes> FDirect{};
  mutable std::mutex FLock;  // guards what follows, and the making of types
  std::vector<TStringType*> FLarger;
  int FCount = 0;
};

extern TStringTypeList* StringTypesCS;
extern TStringTypeList* StringTypesCI;

// The shared string type of this size and case rule. A negative size raises EListError.
TStringType* GetStringType(int Size, bool CaseSensitive);

// The data type unit's start-up (does nothing when the caches exist) and shut-down, which run
// while no other thread uses the framework.
void InitDataTypes();
void FinalizeDataTypes();

// ---- Constant values, built after the instances (null pointers until then).
extern const TValue* EmptyStringValue;
extern const TValue* TrueValue;
extern const TValue* FalseValue;
extern const TValue* ZeroValue;
extern const TValue* OneValue;
extern const TValue* NilValue;

// ---- Making values of the standard types.
TValue StringValue(const std::string& S);  // a case-sensitive string type exactly as long as S
TValue BooleanValue(bool B);
TValue DateValue(platform::rtl::TDateTime D);
TValue PointerValue(void* P);
TValue ObjectValue(platform::rtl::TObject* O);
TValue DoubleValue(double D);
TValue IntegerValue(int32_t I);
TValue CurrencyValue(Currency C);
TValue PercentValue(double P);

// Text read as a truth value by the standard Boolean type (its word list before start-up).
bool StandardTextToBoolean(const std::string& Text);

}  // namespace translator
