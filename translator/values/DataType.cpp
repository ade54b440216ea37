#include "translator/values/DataType.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Locale.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
#include "translator/values/PointerType.h"
#include "translator/values/StringType.h"
#include "translator/core/TranslatorInterfaces.h"

namespace translator {

using platform::rtl::Exception;
using platform::rtl::Format;

// ---- Unit state --------------------------------------------------------------------------

platform::rtl::TList* AllDataTypes = nullptr;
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

namespace {
TDataTypeFactory* Factory = nullptr;

template <class T>
void FreeAndNil(T*& Object) {
  delete Object;
  Object = nullptr;
}

void FreeStringTypes(std::vector<TStringType*>*& List) {
  if (!List) return;
  for (TStringType* Type : *List) delete Type;
  FreeAndNil(List);
}

const TValue* NewConstant(TValue Value) { return new TValue(std::move(Value)); }
}  // namespace

// ---- TDataType ---------------------------------------------------------------------------

TDataType::TDataType(bool AComplex) : FComplex(AComplex) {
  // Types made before the unit's start-up still get a list to enter.
  if (!AllDataTypes) AllDataTypes = new platform::rtl::TList;
  if (AllDataTypes->IndexOf(this) < 0) AllDataTypes->Add(this);
}

TDataType::~TDataType() {
  if (AllDataTypes)
    while (AllDataTypes->Remove(this) >= 0) {
    }
}

void TDataType::RegisterClass(const char* ClassName, TDataTypeFromParams FromParams) {
  DataTypeFactory()->RegisterClass({ClassName, FromParams});
}

bool TDataType::GetAsBoolean(const TValue& Value) const {
  std::string Text = GetAsString(Value);
  return BooleanType ? BooleanType->TextToBoolean(Text) : TBooleanType::IsTrueText(Text);
}

TDateTime TDataType::GetAsDate(const TValue& Value) const {
  return std::trunc(GetAsDateTime(Value));
}

TDateTime TDataType::GetAsTime(const TValue& Value) const { return GetAsDateTime(Value); }

platform::rtl::TObject* TDataType::GetAsObject(const TValue& Value) const {
  return static_cast<platform::rtl::TObject*>(GetAsPointer(Value));
}

int32_t TDataType::GetAsInteger(const TValue& Value) const {
  const double D = GetAsDouble(Value);
  // NaN, infinities and numbers without a 64-bit whole part are refused, never cast.
  if (!(std::fabs(D) < 9223372036854775807.0)) CannotConvertValue(Value, "Integer");
  // Integer wrap-around: the low 32 bits of the rounded number.
  return static_cast<int32_t>(static_cast<uint32_t>(RoundHalfAway(D)));
}

Currency TDataType::GetAsCurrency(const TValue& Value) const {
  return FloatToCount(GetAsDouble(Value), Value);
}

Currency TDataType::FloatToCount(long double X, const TValue& Value) {
  const long double Count = std::nearbyintl(X * 10000.0L);
  // NaN fails both comparisons.
  if (!(Count >= -9223372036854775808.0L && Count < 9223372036854775808.0L))
    CannotConvertValue(Value, "Currency");
  return static_cast<Currency>(Count);
}

void TDataType::CannotConvertValue(const TValue& Value, const char* Kind) {
  const TDataType& Type = TypeOf(Value);
  // The date and time types share the conversions of the date-time type and its messages.
  if (dynamic_cast<const TDateTimeType*>(&Type)) CannotConvert("DateTime", Kind);
  // Other messages name a type as its class does, without the "T" and the "Type".
  std::string Name = Type.ClassName();
  if (Name.size() > 1 && Name[0] == 'T') Name.erase(0, 1);
  if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, "Type") == 0)
    Name.resize(Name.size() - 4);
  CannotConvert(Name.c_str(), Kind);
}

double TDataType::GetAsPercent(const TValue& Value) const { return GetAsDouble(Value); }

bool TDataType::IsEqual(const TValue& A, const TValue& B) const { return SameValue(A, B); }

TValue TDataType::Conjunction(const TValue&, const TValue&) const { return GetDefaultValue(); }

TValue TDataType::Disjunction(const TValue&, const TValue&) const { return GetDefaultValue(); }

TValue TDataType::ReadFromBuffer(const void* Buffer, int, const TReadLongTextEvent&) const {
  TValue Value;
  Value.DataType = this;
  // A type wider than a value's data never reads past it.
  size_t Size = static_cast<size_t>(std::clamp(GetDataSize(), 0, 8));
  std::memcpy(Value.Data, Buffer, Size);
  return Value;
}

std::string TDataType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidType", {Text});
}

bool TDataType::SameValue(const TValue& A, const TValue& B) const {
  try {
    return Compare(A, B) == 0;
  } catch (...) {
    return false;
  }
}

TValue TDataType::MaxValue(const TValue& A, const TValue& B) const {
  return Compare(A, B) >= 0 ? A : B;
}

TValue TDataType::MinValue(const TValue& A, const TValue& B) const {
  return Compare(A, B) >= 0 ? B : A;
}

TValue TDataType::ConvertValue(const TValue& Value) const {
  return IsOwn(Value) ? Value : Convert(Value);
}

TValue TDataType::ConvertValue(const TDataType* DataType, const TValue& Value) {
  return DataType ? DataType->ConvertValue(Value) : Value;
}

void TDataType::NotSupported(const char* ClassName, const char* Operation) {
  throw Exception(Format("%s.%s: Operation not supported!", ClassName, Operation));
}

void TDataType::CannotConvert(const char* TypeName, const char* Kind) {
  throw platform::rtl::ETypeConversionError(Format("Cannot convert %s to %s!", TypeName, Kind));
}

const TDataType& TDataType::TypeOf(const TValue& Value) { return Existing(Value.DataType); }

void TDataType::RaiseNoSuchType() { throw Exception(TranslateMessage("E_NoSuchType")); }

// ---- TDataTypeFactory --------------------------------------------------------------------

namespace {
bool ClassNameLess(const TDataTypeClass& Entry, std::string_view Name) {
  return platform::rtl::CompareText(Entry.ClassName, Name) < 0;
}
}  // namespace

void TDataTypeFactory::RegisterClass(const TDataTypeClass& AClass) {
  auto It = std::lower_bound(FClasses.begin(), FClasses.end(), AClass.ClassName, ClassNameLess);
  if (It != FClasses.end() && platform::rtl::SameText(It->ClassName, AClass.ClassName)) return;
  FClasses.insert(It, AClass);
}

const TDataTypeClass& TDataTypeFactory::Classes(int Index) const {
  if (Index < 0 || Index >= Count())
    throw platform::rtl::EListError(Format(platform::rtl::SListIndexError, Index));
  return FClasses[static_cast<size_t>(Index)];
}

const TDataTypeClass* TDataTypeFactory::Find(std::string_view ClassName) const {
  auto It = std::lower_bound(FClasses.begin(), FClasses.end(), ClassName, ClassNameLess);
  if (It != FClasses.end() && platform::rtl::SameText(It->ClassName, ClassName)) return &*It;
  return nullptr;
}

TDataTypeFactory* DataTypeFactory() {
  if (!Factory) Factory = new TDataTypeFactory;
  return Factory;
}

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
  FreeAndNil(AllDataTypes);
  FreeAndNil(Factory);
  FreeAndNil(NilValue);
  FreeAndNil(ZeroValue);
  FreeAndNil(OneValue);
  FreeAndNil(FalseValue);
  FreeAndNil(TrueValue);
  FreeAndNil(EmptyStringValue);
}

// ---- Reading values ----------------------------------------------------------------------

std::string ValueAsString(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsString(Value);
}
std::string ValueAsText(const TValue& Value) { return ValueAsString(Value); }
bool ValueAsBoolean(const TValue& Value) { return TDataType::TypeOf(Value).GetAsBoolean(Value); }
TDateTime ValueAsDateTime(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsDateTime(Value);
}
TDateTime ValueAsDate(const TValue& Value) { return TDataType::TypeOf(Value).GetAsDate(Value); }
TDateTime ValueAsTime(const TValue& Value) { return TDataType::TypeOf(Value).GetAsTime(Value); }
void* ValueAsPointer(const TValue& Value) { return TDataType::TypeOf(Value).GetAsPointer(Value); }
platform::rtl::TObject* ValueAsObject(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsObject(Value);
}
double ValueAsDouble(const TValue& Value) { return TDataType::TypeOf(Value).GetAsDouble(Value); }
int32_t ValueAsInteger(const TValue& Value) { return TDataType::TypeOf(Value).GetAsInteger(Value); }
Currency ValueAsCurrency(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsCurrency(Value);
}
double ValueAsPercent(const TValue& Value) { return TDataType::TypeOf(Value).GetAsPercent(Value); }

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

// ---- Rounding and text helpers -----------------------------------------------------------

int64_t RoundHalfAway(long double X) {
  long double Rounded = X >= 0 ? std::truncl(X + 0.5L) : std::truncl(X - 0.5L);
  // NaN fails both comparisons.
  if (!(Rounded >= -9223372036854775808.0L && Rounded < 9223372036854775808.0L))
    throw platform::rtl::EInvalidOp(platform::rtl::SInvalidOp);
  return static_cast<int64_t>(Rounded);
}

long double RoundToFactor(int Factor, long double X) {
  if (Factor < 1) return X;
  return static_cast<long double>(RoundHalfAway(X * Factor)) / Factor;
}

std::string PadString(const std::string& S, char Ch, int Width, bool AtLeft) {
  if (Width <= 0 || S.size() >= static_cast<size_t>(Width)) return S;
  std::string Fill(static_cast<size_t>(Width) - S.size(), Ch);
  return AtLeft ? Fill + S : S + Fill;
}

std::string QuotedSQLText(std::string_view Text) {
  std::string Result = "'";
  for (char Ch : Text) {
    if (Ch == '\'') Result += '\'';
    Result += Ch;
  }
  return Result + "'";
}

std::string DeleteAll(const std::string& S, const std::string& Sub) {
  std::string Result = S;
  if (Sub.empty()) return Result;
  // Deleting a character can join a new occurrence that starts just before it.
  for (size_t At = Result.find(Sub); At != std::string::npos;
       At = Result.find(Sub, At >= Sub.size() ? At - Sub.size() + 1 : 0))
    Result.erase(At, 1);
  return Result;
}

std::string StripNumberText(const std::string& S) {
  return DeleteAll(DeleteAll(S, " "),
                   std::string(1, platform::rtl::FormatSettings().ThousandSeparator));
}

}  // namespace translator
