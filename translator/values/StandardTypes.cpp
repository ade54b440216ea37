#include "translator/values/StandardTypes.h"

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

std::vector<TStringType*>* StringTypesCS = nullptr;
std::vector<TStringType*>* StringTypesCI = nullptr;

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

const TValue* EmptyStringValue = nullptr;
const TValue* TrueValue = nullptr;
const TValue* FalseValue = nullptr;
const TValue* ZeroValue = nullptr;
const TValue* OneValue = nullptr;
const TValue* NilValue = nullptr;

using platform::rtl::FreeAndNil;

namespace {
void FreeStringTypes(std::vector<TStringType*>*& List) {
  if (!List) return;
  for (TStringType* Type : *List) delete Type;
  FreeAndNil(List);
}

const TValue* NewConstant(TValue Value) { return new TValue(std::move(Value)); }
}  // namespace

// ---- String-type cache -------------------------------------------------------------------

namespace {
constexpr int DirectSizes = 1025;  // sizes 0 to 1024 by index
}  // namespace

TStringType* GetStringType(int Size, bool CaseSensitive) {
  if (!StringTypesCS) InitDataTypes();
  std::vector<TStringType*>& List = CaseSensitive ? *StringTypesCS : *StringTypesCI;
  if (Size < 0) throw platform::rtl::EListError(Format(platform::rtl::SListIndexError, Size));
  const size_t Index = static_cast<size_t>(Size);
  if (Size < DirectSizes) {
    if (List.size() <= Index) List.resize(Index + 1, nullptr);
    if (!List[Index]) List[Index] = new TStringType(Size, CaseSensitive);
    return List[Index];
  }
  for (size_t i = DirectSizes; i < List.size(); ++i)
    if (List[i] && List[i]->Size() == Size) return List[i];
  if (List.size() < DirectSizes) List.resize(DirectSizes, nullptr);
  // Reserve first so that a failed append cannot leak the new type.
  List.reserve(List.size() + 1);
  List.push_back(new TStringType(Size, CaseSensitive));
  return List.back();
}

// ---- Start-up and shut-down --------------------------------------------------------------

void InitDataTypes() {
  if (StringTypesCS) return;
  StringTypesCS = new std::vector<TStringType*>;
  StringTypesCI = new std::vector<TStringType*>;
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
  AnyStringType = MemoType;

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
  AnyStringType = nullptr;
  FreeStringTypes(StringTypesCS);
  FreeStringTypes(StringTypesCI);
  FinalizeDataTypeRegistry();
  FreeAndNil(NilValue);
  FreeAndNil(ZeroValue);
  FreeAndNil(OneValue);
  FreeAndNil(FalseValue);
  FreeAndNil(TrueValue);
  FreeAndNil(EmptyStringValue);
}

// ---- Making values -----------------------------------------------------------------------

TValue StringValue(const std::string& S) {
  if (S.size() > static_cast<size_t>(INT32_MAX))
    throw Exception(TranslateMessage("E_InvalidParameter"));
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
  return BooleanType ? BooleanType->TextToBoolean(Text) : TBooleanType::IsTrueText(Text);
}

}  // namespace translator
