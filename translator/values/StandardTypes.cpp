/*
 * Holds the standard type instances, the constant values and the per-case-rule string-type caches.
 * InitDataTypes builds the caches, then the instances, then the constants, because the value
 * makers use the instances and StringValue uses the caches. GetStringType runs InitDataTypes
 * itself when the caches are missing. It reads sizes up to 1024 from an atomic slot, and for all
 * other sizes it takes the list's lock in Obtain. FinalizeDataTypes frees the instances, the
 * caches and the registry before the constants.
 */
#include "translator/values/StandardTypes.h"

#include <algorithm>

#include "translator/core/TranslatorInterfaces.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"

namespace translator {

using platform::rtl::Exception;
using platform::rtl::Format;

// ---- Unit state --------------------------------------------------------------------------

TStringTypeList* StringTypesCS = nullptr;
// Two separate caches, so the same size has one type per case rule.
TStringTypeList* StringTypesCI = nullptr;

TObjectType* ObjectType = nullptr;
TIntegerType* IntegerType = nullptr;
TBooleanType* BooleanType = nullptr;
TDateTimeType* DateTimeType = nullptr;
TDateType* DateType = nullptr;
TTimeType* TimeType = nullptr;
TPointerType* PointerType = nullptr;
TDoubleType* DoubleType = nullptr;
TCurrencyType* CurrencyType = nullptr;
TPercentType* PercentType = nullptr;
TMemoType* MemoType = nullptr;
TMemoType* CaseSensitiveMemoType = nullptr;
TMemoType* AnyStringType = nullptr;

// The constants live on the heap so that shut-down can free them and reset the pointers to null.
const TValue* EmptyStringValue = nullptr;
const TValue* TrueValue = nullptr;
const TValue* FalseValue = nullptr;
const TValue* ZeroValue = nullptr;
const TValue* OneValue = nullptr;
const TValue* NilValue = nullptr;

using platform::rtl::FreeAndNil;

namespace {
// The value is moved onto the heap, and the pointer is owned until FinalizeDataTypes frees it.
const TValue* NewConstant(TValue Value) { return new TValue(std::move(Value)); }
}  // namespace

// ---- String-type cache -------------------------------------------------------------------

TStringTypeList::~TStringTypeList() {
  // Slots never filled hold null, and deleting null does nothing.
  for (std::atomic<TStringType*>& Slot : FDirect) delete Slot.load(std::memory_order_relaxed);
  for (TStringType* Type : FLarger) delete Type;
}

int TStringTypeList::Count() const {
  const std::lock_guard<std::mutex> Guard(FLock);
  return FCount;
}

TStringType* TStringTypeList::operator[](int Index) const {
  const std::lock_guard<std::mutex> Guard(FLock);
  // The count bounds the index: with FCount 5, index 5 raises EListError.
  if (Index < 0 || Index >= FCount)
    throw platform::rtl::EListError(Format(platform::rtl::SListIndexError, Index));
  // A direct index may return null for a size not made yet.
  if (Index < DirectSizes) return Direct(Index);
  // Larger sizes follow the direct places: index 1025 is FLarger[0].
  return FLarger[static_cast<size_t>(Index - DirectSizes)];
}

TStringType* TStringTypeList::Obtain(int Size, bool CaseSensitive) {
  const std::lock_guard<std::mutex> Guard(FLock);
  if (Size < DirectSizes) {
    std::atomic<TStringType*>& Slot = FDirect[static_cast<size_t>(Size)];
    // Another thread may have made it since the caller looked.
    TStringType* Type = Slot.load(std::memory_order_relaxed);
    // The slot is checked again under the lock, so two threads asking at once make only one type.
    if (!Type) {
      Type = new TStringType(Size, CaseSensitive);
      // The release store pairs with the acquire load in Direct, so a reader that sees the pointer
      // also sees the finished type.
      Slot.store(Type, std::memory_order_release);
      // The max keeps a higher count: making size 10 then size 3 leaves 11, and a count past the
      // larger sizes is kept as well.
      FCount = std::max(FCount, Size + 1);
    }
    return Type;
  }
  // Larger sizes are found by a linear search in the order they were first asked for.
  for (TStringType* Type : FLarger)
    if (Type->Size() == Size) return Type;
  // Reserve first so that a failed append cannot leak the new type.
  FLarger.reserve(FLarger.size() + 1);
  FLarger.push_back(new TStringType(Size, CaseSensitive));
  // The larger sizes follow the 1025 direct places, which count as made.
  FCount = DirectSizes + static_cast<int>(FLarger.size());
  return FLarger.back();
}

TStringType* GetStringType(int Size, bool CaseSensitive) {
  // A first call before start-up builds everything lazily.
  if (!StringTypesCS) InitDataTypes();
  // Negative sizes are rejected here, before they could index the slot array.
  if (Size < 0) throw platform::rtl::EListError(Format(platform::rtl::SListIndexError, Size));
  TStringTypeList& List = CaseSensitive ? *StringTypesCS : *StringTypesCI;
  // Fast path without the lock; a null slot falls through to Obtain.
  if (Size < TStringTypeList::DirectSizes)
    if (TStringType* Type = List.Direct(Size)) [[likely]]
      return Type;
  return List.Obtain(Size, CaseSensitive);
}

// ---- Start-up and shut-down --------------------------------------------------------------

void InitDataTypes() {
  // Only the case-sensitive cache is tested, so a second call does nothing.
  if (StringTypesCS) return;
  StringTypesCS = new TStringTypeList;
  StringTypesCI = new TStringTypeList;
  // A registry that already exists is kept.
  if (!AllDataTypes) AllDataTypes = new platform::rtl::TList;

  ObjectType = new TObjectType;
  IntegerType = new TIntegerType;
  BooleanType = new TBooleanType;
  DateTimeType = new TDateTimeType;
  DateType = new TDateType;
  TimeType = new TTimeType;
  PointerType = new TPointerType;
  DoubleType = new TDoubleType;
  CurrencyType = new TCurrencyType;
  PercentType = new TPercentType;
  MemoType = new TMemoType(false);
  CaseSensitiveMemoType = new TMemoType(true);
  // An alias, not a separate type, so shut-down only clears it.
  AnyStringType = MemoType;

  // Made last, because each maker looks up an instance or cache built above.
  EmptyStringValue = NewConstant(StringValue(""));
  TrueValue = NewConstant(BooleanValue(true));
  FalseValue = NewConstant(BooleanValue(false));
  ZeroValue = NewConstant(IntegerValue(0));
  OneValue = NewConstant(IntegerValue(1));
  NilValue = NewConstant(PointerValue(nullptr));
}

void FinalizeDataTypes() {
  FreeAndNil(BooleanType);
  FreeAndNil(DateTimeType);
  FreeAndNil(DateType);
  FreeAndNil(TimeType);
  FreeAndNil(PointerType);
  FreeAndNil(ObjectType);
  FreeAndNil(IntegerType);
  FreeAndNil(DoubleType);
  FreeAndNil(CurrencyType);
  FreeAndNil(PercentType);
  FreeAndNil(CaseSensitiveMemoType);
  FreeAndNil(MemoType);
  // Cleared, not freed, since MemoType was freed just before.
  AnyStringType = nullptr;
  FreeAndNil(StringTypesCS);
  FreeAndNil(StringTypesCI);
  FinalizeDataTypeRegistry();
  // The constants are freed only after the types and the registry.
  FreeAndNil(NilValue);
  FreeAndNil(ZeroValue);
  FreeAndNil(OneValue);
  FreeAndNil(FalseValue);
  FreeAndNil(TrueValue);
  FreeAndNil(EmptyStringValue);
}

// ---- Making values -----------------------------------------------------------------------

TValue StringValue(const std::string& S) {
  // Sizes are int, so a string longer than INT32_MAX cannot have a type.
  if (S.size() > static_cast<size_t>(INT32_MAX))
    throw Exception(TranslateMessage("E_InvalidParameter"));
  // "abc" gets the case-sensitive type of size 3, read from slot 3 of StringTypesCS.
  return GetStringType(static_cast<int>(S.size()), true)->MakeValue(S);
}
TValue BooleanValue(bool B) { return TDataType::Existing(BooleanType).MakeValue(B); }
TValue PointerValue(void* P) { return TDataType::Existing(PointerType).MakeValue(P); }
TValue ObjectValue(platform::rtl::TObject* O) {
  return TDataType::Existing(ObjectType).MakeValue(O);
}
TValue DateValue(TDateTime D) { return TDataType::Existing(DateType).MakeValue(D); }
TValue DoubleValue(double D) { return TDataType::Existing(DoubleType).MakeValue(D); }
TValue IntegerValue(int32_t I) { return TDataType::Existing(IntegerType).MakeValue(I); }
TValue CurrencyValue(Currency C) { return TDataType::Existing(CurrencyType).MakeValue(C); }
TValue PercentValue(double P) { return TDataType::Existing(PercentType).MakeValue(P); }

bool StandardTextToBoolean(const std::string& Text) {
  // Before start-up BooleanType is null, so the static word test is used instead.
  return BooleanType ? BooleanType->TextToBoolean(Text) : TBooleanType::IsTrueText(Text);
}

}  // namespace translator
