// The standard data type instances, the string-type cache, the constant values and the
// makers of standard values: made by the unit's start-up, freed by its shut-down. Only
// declarations of the type classes are needed here; their units define them.
#pragma once

#include <cstdint>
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

// Index n (0 to 1024) holds the type of size n or nullptr; larger sizes follow from 1025 on.
extern std::vector<TStringType*>* StringTypesCS;
extern std::vector<TStringType*>* StringTypesCI;

// The shared string type of this size and case rule. A negative size raises EListError.
TStringType* GetStringType(int Size, bool CaseSensitive);

// The data type unit's start-up (does nothing when the caches exist) and shut-down.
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
