// Typed values and the data type interface: the value record, the base of every data type
// with its default behaviour, the standard instances and constant values, the string-type
// cache, the functions that read and make values, and the rounding and text helpers.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace translator {

using platform::rtl::TDateTime;

class TDataType;
struct TDisplayFormat;  // the display-format record, see translator/DisplayFormat.h

// A signed count of ten-thousandths (12.5 is 125000).
using Currency = int64_t;

// A value and the type that interprets it. Data holds the bytes as the type lays them out
// (little-endian; a pointer takes all eight); Str holds the text of string and memo values.
struct TValue {
  const TDataType* DataType = nullptr;
  uint8_t Data[8] = {};
  std::string Str;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Long texts of a memo that do not fit its row-buffer slot go to and come from the row.
using TWriteLongTextEvent = std::function<void(int Context, const std::string& Text)>;
using TReadLongTextEvent = std::function<void(int Context, std::string& Text)>;

// Makes the shared instance that a parameter list describes (a class's FromParams).
using TDataTypeFromParams = TDataType* (*)(const platform::rtl::TStrings& Params);

// Base of the shared, stateless data types. Every operation that reads a value requires it
// to have a type; a value without one raises instead of crashing.
class TDataType : public platform::rtl::TPersistent {
 public:
  explicit TDataType(bool AComplex);
  ~TDataType() override;
  TDataType(const TDataType&) = delete;
  TDataType& operator=(const TDataType&) = delete;

  // ---- Reading a value as a basic kind; a foreign value is passed to its own type.
  virtual std::string GetAsString(const TValue& Value) const = 0;
  virtual bool GetAsBoolean(const TValue& Value) const;
  virtual TDateTime GetAsDateTime(const TValue& Value) const = 0;
  virtual TDateTime GetAsDate(const TValue& Value) const;
  virtual TDateTime GetAsTime(const TValue& Value) const;
  virtual void* GetAsPointer(const TValue& Value) const = 0;
  virtual platform::rtl::TObject* GetAsObject(const TValue& Value) const;
  virtual double GetAsDouble(const TValue& Value) const = 0;
  virtual int32_t GetAsInteger(const TValue& Value) const;
  virtual Currency GetAsCurrency(const TValue& Value) const;
  virtual double GetAsPercent(const TValue& Value) const;
  // A value of this type made from Value (a copy when Value is already this type's).
  virtual TValue Convert(const TValue& Value) const = 0;

  // ---- Description.
  virtual std::string GetSQLType() const = 0;
  virtual int GetDataSize() const = 0;  // bytes in a row buffer
  virtual int GetDisplayWidth() const = 0;
  virtual bool IsStorable() const { return true; }
  virtual bool IsNumeric() const { return false; }
  virtual bool IsNegative(const TValue& /*Value*/) const { return false; }
  virtual int GetDecimals() const { return 0; }
  virtual bool IsAggregable() const { return false; }
  virtual TAlignment GetAlignment() const { return taLeftJustify; }
  virtual std::string GetTypeName() const = 0;
  virtual bool IsDynamicSize() const { return false; }
  // Appends the construction parameters as "NAME=value" lines.
  virtual void GetParams(platform::rtl::TStrings& /*Params*/) const {}
  // Each concrete class has the class operation
  //   static TDataType* FromParams(const platform::rtl::TStrings& Params);
  // giving the shared instance that the lines describe.
  virtual bool IsComplex(const TValue& /*Value*/) const { return FComplex; }

  // ---- Comparison and arithmetic.
  virtual int Compare(const TValue& A, const TValue& B) const = 0;
  virtual bool IsEqual(const TValue& A, const TValue& B) const;
  virtual TValue Sum(const TValue& A, const TValue& B) const = 0;
  virtual TValue Difference(const TValue& A, const TValue& B) const = 0;
  virtual TValue Product(const TValue& A, const TValue& B) const = 0;
  virtual TValue Quota(const TValue& A, const TValue& B) const = 0;  // A / B
  virtual TValue Conjunction(const TValue& A, const TValue& B) const;
  virtual TValue Disjunction(const TValue& A, const TValue& B) const;
  virtual TValue Negation(const TValue& A) const = 0;
  virtual bool IsNull(const TValue& /*Value*/) const { return false; }
  virtual TValue GetDefaultValue() const = 0;

  // ---- Texts.
  virtual std::string GetSQLValue(const TValue& Value) const = 0;
  // The display text as a string value.
  virtual TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const = 0;
  // The value a display text stands for; false when the text does not parse.
  virtual bool ParseText(const std::string& Text, TValue& Value,
                         const TDisplayFormat& Format) const = 0;

  // ---- Row buffers: GetDataSize bytes at Buffer.
  virtual void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                             const TWriteLongTextEvent& OnLongText) const = 0;
  virtual TValue ReadFromBuffer(const void* Buffer, int Context,
                                const TReadLongTextEvent& OnLongText) const;

  // The user's message for a text that did not parse.
  virtual std::string GetInvalidValueText(const std::string& Text) const;

  // ---- Non-virtual helpers.
  bool SameValue(const TValue& A, const TValue& B) const;   // Compare is 0; an exception is false
  TValue MaxValue(const TValue& A, const TValue& B) const;  // A unless B sorts after it
  TValue MinValue(const TValue& A, const TValue& B) const;  // equal values give B
  TValue ConvertValue(const TValue& Value) const;
  // ConvertValue on a possibly missing type: without one, a copy of Value.
  static TValue ConvertValue(const TDataType* DataType, const TValue& Value);

  // Raises "<Class>.<Operation>: Operation not supported!"; Class names the implementing class.
  [[noreturn]] static void NotSupported(const char* ClassName, const char* Operation);
  // Raises ETypeConversionError "Cannot convert <Type> to <Kind>!".
  [[noreturn]] static void CannotConvert(const char* TypeName, const char* Kind);
  // Raises ETypeConversionError naming the class of Value's own type ("Double" for TDoubleType).
  [[noreturn]] static void CannotConvertValue(const TValue& Value, const char* Kind);
  // A float amount as a currency count, ties to even; a count past the 64-bit range (or NaN)
  // is refused as a conversion of Value to "Currency".
  static Currency FloatToCount(long double X, const TValue& Value);
  // The type of Value, raising when it has none.
  static const TDataType& TypeOf(const TValue& Value);
  // The instance Type points at, raising as TypeOf does when there is none (a standard
  // instance before start-up).
  template <class T>
  static const T& Existing(const T* Type) {
    if (!Type) RaiseNoSuchType();
    return *Type;
  }
  [[noreturn]] static void RaiseNoSuchType();

 protected:
  // Whether Value belongs to this very instance (and so is read by this type's own rules).
  bool IsOwn(const TValue& Value) const { return Value.DataType == this; }
  // Enters a class in the data type factory; concrete constructors call it for their class.
  static void RegisterClass(const char* ClassName, TDataTypeFromParams FromParams);

 private:
  bool FComplex;
};

// ---- Registry of data type classes by class name (bookkeeping only).
struct TDataTypeClass {
  std::string ClassName;
  TDataTypeFromParams FromParams = nullptr;
};

class TDataTypeFactory : public platform::rtl::TObject {
 public:
  // Adds a class under its name; a second registration of a name keeps the first.
  void RegisterClass(const TDataTypeClass& AClass);
  int Count() const { return static_cast<int>(FClasses.size()); }
  const TDataTypeClass& Classes(int Index) const;  // sorted by class name
  const TDataTypeClass* Find(std::string_view ClassName) const;

 private:
  std::vector<TDataTypeClass> FClasses;
};

TDataTypeFactory* DataTypeFactory();  // made on first use

// Every data type instance alive (entered on construction, removed on destruction).
extern platform::rtl::TList* AllDataTypes;

// ---- Standard instances and the string-type cache.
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

// ---- Reading any value through its own type.
std::string ValueAsString(const TValue& Value);
std::string ValueAsText(const TValue& Value);
bool ValueAsBoolean(const TValue& Value);
TDateTime ValueAsDateTime(const TValue& Value);
TDateTime ValueAsDate(const TValue& Value);
TDateTime ValueAsTime(const TValue& Value);
void* ValueAsPointer(const TValue& Value);
platform::rtl::TObject* ValueAsObject(const TValue& Value);
double ValueAsDouble(const TValue& Value);
int32_t ValueAsInteger(const TValue& Value);
Currency ValueAsCurrency(const TValue& Value);
double ValueAsPercent(const TValue& Value);

// ---- Making values of the standard types.
TValue StringValue(const std::string& S);  // a case-sensitive string type exactly as long as S
TValue BooleanValue(bool B);
TValue DateValue(TDateTime D);
TValue PointerValue(void* P);
TValue ObjectValue(platform::rtl::TObject* O);
TValue DoubleValue(double D);
TValue IntegerValue(int32_t I);
TValue CurrencyValue(Currency C);
TValue PercentValue(double P);

// ---- Rounding and text helpers.
// Half away from zero: 2.5 gives 3, -2.5 gives -3. Raises EInvalidOp for NaN and values
// outside the 64-bit range.
int64_t RoundHalfAway(long double X);
// X rounded half away to a multiple of 1 / Factor; X unchanged when Factor < 1.
long double RoundToFactor(int Factor, long double X);
// S filled with Ch up to Width characters, before S when AtLeft.
std::string PadString(const std::string& S, char Ch, int Width, bool AtLeft);
// Text as an SQL string literal: in single quotes, each embedded single quote doubled.
std::string QuotedSQLText(std::string_view Text);
// S without blanks and the locale's thousand separator.
std::string StripNumberText(const std::string& S);
// Deletes the first character of each occurrence of Sub until none is left.
std::string DeleteAll(const std::string& S, const std::string& Sub);

// Value bytes: little-endian copies into and out of TValue::Data.
template <class T>
T ReadData(const TValue& Value) {
  static_assert(sizeof(T) <= sizeof(Value.Data));
  T Result;
  std::memcpy(&Result, Value.Data, sizeof(T));
  return Result;
}
template <class T>
void WriteData(TValue& Value, T X) {
  static_assert(sizeof(T) <= sizeof(Value.Data));
  std::memcpy(Value.Data, &X, sizeof(T));
}

}  // namespace translator
