// Typed values and the data type interface: the value record, the base of every data type
// with its default behaviour, the functions that read any value through its own type, and
// the text helpers. The standard instances, constant values and value makers are declared in
// StandardTypes.h (included here, so one include still gives the whole interface).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "translator/core/NumberRules.h"
#include "translator/values/StandardTypes.h"

namespace translator {

using platform::rtl::TDateTime;

class TDataType;
struct TDisplayFormat;  // the display-format record, see translator/values/DisplayFormat.h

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

  // ---- Reading a value as a basic kind. Only a value of this very instance is read by this
  // type's rule (the protected Read operations below); any other value is read by its own
  // type. A reading the class leaves to the TDataType default applies the default to what
  // the value's own type answers instead.
  std::string GetAsString(const TValue& Value) const {
    return ReaderOf(Value, rdString).ReadString(Value);
  }
  bool GetAsBoolean(const TValue& Value) const {
    return ReaderOf(Value, rdBoolean).ReadBoolean(Value);
  }
  TDateTime GetAsDateTime(const TValue& Value) const {
    return ReaderOf(Value, rdDateTime).ReadDateTime(Value);
  }
  TDateTime GetAsDate(const TValue& Value) const { return ReaderOf(Value, rdDate).ReadDate(Value); }
  TDateTime GetAsTime(const TValue& Value) const { return ReaderOf(Value, rdTime).ReadTime(Value); }
  void* GetAsPointer(const TValue& Value) const {
    return ReaderOf(Value, rdPointer).ReadPointer(Value);
  }
  platform::rtl::TObject* GetAsObject(const TValue& Value) const {
    return ReaderOf(Value, rdObject).ReadObject(Value);
  }
  double GetAsDouble(const TValue& Value) const {
    return ReaderOf(Value, rdDouble).ReadDouble(Value);
  }
  int32_t GetAsInteger(const TValue& Value) const {
    return ReaderOf(Value, rdInteger).ReadInteger(Value);
  }
  Currency GetAsCurrency(const TValue& Value) const {
    return ReaderOf(Value, rdCurrency).ReadCurrency(Value);
  }
  double GetAsPercent(const TValue& Value) const {
    return ReaderOf(Value, rdPercent).ReadPercent(Value);
  }
  // A value of this type made from Value (a copy when Value is already this type's).
  // The standard number types convert in place, without calling the type (ConvertToNumber).
  TValue Convert(const TValue& Value) const;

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
  TValue ConvertValue(const TValue& Value) const { return Convert(Value); }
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
  static Currency FloatToCount(long double X, const TValue& Value) {
    Currency Count;
    if (!TryRoundToCount(X * 10000.0L, Count)) CannotConvertValue(Value, "Currency");
    return Count;
  }
  // The type of Value, raising when it has none.
  static const TDataType& TypeOf(const TValue& Value) { return Existing(Value.DataType); }
  // The instance Type points at, raising as TypeOf does when there is none (a standard
  // instance before start-up).
  template <class T>
  static const T& Existing(const T* Type) {
    if (!Type) RaiseNoSuchType();
    return *Type;
  }
  [[noreturn]] static void RaiseNoSuchType();

  // How an own value's bytes hold a plain number, for the types whose double and currency
  // readings are exactly the plain rules of that number (the standard integer, double and
  // currency types): ValueAsDouble and ValueAsCurrency read such bytes in place instead of
  // calling the type.
  enum TNumberBytes : uint8_t { nbNone, nbInt32, nbDouble, nbCount };
  TNumberBytes NumberBytes() const { return FNumberBytes; }

 protected:
  // The default integer reading of D, Value's double: rounded half away and wrapped to 32
  // bits; a double without a 64-bit whole part is refused as a conversion of Value.
  static int32_t DoubleToInteger(double D, const TValue& Value);
  // The readings, as bits of the set a class reads by its own rule.
  enum TReading : uint16_t {
    rdString = 1 << 0,
    rdBoolean = 1 << 1,
    rdDateTime = 1 << 2,
    rdDate = 1 << 3,
    rdTime = 1 << 4,
    rdPointer = 1 << 5,
    rdObject = 1 << 6,
    rdDouble = 1 << 7,
    rdInteger = 1 << 8,
    rdCurrency = 1 << 9,
    rdPercent = 1 << 10,
  };

  // Whether Value belongs to this very instance (and so is read by this type's own rules).
  bool IsOwn(const TValue& Value) const { return Value.DataType == this; }
  // Enters a class in the data type factory; concrete constructors call it for their class.
  static void RegisterClass(const char* ClassName, TDataTypeFromParams FromParams);
  // Declares the readings whose Read operation a class overrides with a rule of its own; the
  // string, date-time, pointer and double readings are always the class's own.
  void DefineReadings(unsigned Readings) { FOwnReadings |= Readings; }
  // Declares the plain number an own value's bytes hold (see NumberBytes).
  void DefineNumberBytes(TNumberBytes Bytes) { FNumberBytes = Bytes; }
  // The conversion of a type with number bytes: Value read as its number (ValueAsInteger,
  // ValueAsDouble or ValueAsCurrency) and made a value of this type.
  TValue ConvertToNumber(const TValue& Value) const;

  // ---- The type's own readings; the public GetAs operations call them with own values only,
  // and with foreign values too where the class keeps a TDataType default (which reads
  // through the public operations and so through the value's own type).
  virtual std::string ReadString(const TValue& Value) const = 0;
  virtual bool ReadBoolean(const TValue& Value) const;  // the text through the word list
  virtual TDateTime ReadDateTime(const TValue& Value) const = 0;
  virtual TDateTime ReadDate(const TValue& Value) const;  // the date-time truncated
  virtual TDateTime ReadTime(const TValue& Value) const;  // the date-time
  virtual void* ReadPointer(const TValue& Value) const = 0;
  virtual platform::rtl::TObject* ReadObject(const TValue& Value) const;  // the pointer
  virtual double ReadDouble(const TValue& Value) const = 0;
  // The double rounded half away, wrapped to 32 bits; no 64-bit whole part raises.
  virtual int32_t ReadInteger(const TValue& Value) const;
  virtual Currency ReadCurrency(const TValue& Value) const;  // FloatToCount of the double
  virtual double ReadPercent(const TValue& Value) const;     // the double
  // A value of this type made from a value of another instance.
  virtual TValue ConvertForeign(const TValue& Value) const = 0;
  // The type's name in conversion messages: the class name without the "T" and the "Type".
  virtual std::string ConversionName() const;

 private:
  // The type that reads Value for Reading: this one for its own values and for readings it
  // leaves to a default, else the value's own type.
  const TDataType& ReaderOf(const TValue& Value, TReading Reading) const {
    if (Value.DataType == this || !(FOwnReadings & Reading)) return *this;
    return TypeOf(Value);
  }

  bool FComplex;
  TNumberBytes FNumberBytes = nbNone;
  unsigned FOwnReadings = rdString | rdDateTime | rdPointer | rdDouble;
};

// ---- Registry of data type classes by class name (bookkeeping only).
struct TDataTypeClass {
  std::string ClassName;
  TDataTypeFromParams FromParams = nullptr;
};

// Safe from any thread: types register their classes when they are made. An entry, once in,
// stays where it is until the factory is freed.
class TDataTypeFactory : public platform::rtl::TObject {
 public:
  // Adds a class under its name; a second registration of a name keeps the first.
  void RegisterClass(const TDataTypeClass& AClass);
  int Count() const;
  const TDataTypeClass& Classes(int Index) const;  // sorted by class name
  const TDataTypeClass* Find(std::string_view ClassName) const;

 private:
  mutable std::mutex FLock;
  std::vector<std::unique_ptr<const TDataTypeClass>> FClasses;
};

TDataTypeFactory* DataTypeFactory();  // made on first use
// Frees AllDataTypes and then the factory; the data type unit's shut-down calls it.
void FinalizeDataTypeRegistry();

// Every data type instance alive (entered on construction, removed on destruction, under a
// lock, since types are made and freed on any thread). Read it while no thread makes or frees
// types.
extern platform::rtl::TList* AllDataTypes;

// ---- Reading any value through its own type.
inline std::string ValueAsString(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsString(Value);
}
inline std::string ValueAsText(const TValue& Value) { return ValueAsString(Value); }
inline bool ValueAsBoolean(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsBoolean(Value);
}
inline TDateTime ValueAsDateTime(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsDateTime(Value);
}
inline TDateTime ValueAsDate(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsDate(Value);
}
inline TDateTime ValueAsTime(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsTime(Value);
}
inline void* ValueAsPointer(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsPointer(Value);
}
inline platform::rtl::TObject* ValueAsObject(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsObject(Value);
}
inline double ValueAsDouble(const TValue& Value);  // below, after the byte readers
inline int32_t ValueAsInteger(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsInteger(Value);
}
inline Currency ValueAsCurrency(const TValue& Value);  // below, after the byte readers
inline double ValueAsPercent(const TValue& Value) {
  return TDataType::TypeOf(Value).GetAsPercent(Value);
}

// ---- Text helpers.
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
// A value of Type holding X's bytes.
template <class T>
TValue MadeValue(const TDataType* Type, T X) {
  TValue Value;
  Value.DataType = Type;
  WriteData(Value, X);
  return Value;
}

// The plain numbers read in place give what the types' own readings give: an integer as
// itself, a count as its amount (count / 10000) and as itself, a double as itself and as the
// nearest count of its ten-thousandths.
inline double ValueAsDouble(const TValue& Value) {
  const TDataType& Type = TDataType::TypeOf(Value);
  switch (Type.NumberBytes()) {
    case TDataType::nbInt32:
      return ReadData<int32_t>(Value);
    case TDataType::nbDouble:
      return ReadData<double>(Value);
    case TDataType::nbCount:
      return CurrencyToDouble(ReadData<Currency>(Value));
    case TDataType::nbNone:
      break;
  }
  return Type.GetAsDouble(Value);
}
inline Currency ValueAsCurrency(const TValue& Value) {
  const TDataType& Type = TDataType::TypeOf(Value);
  switch (Type.NumberBytes()) {
    case TDataType::nbInt32:
      return IntegerToCurrency(ReadData<int32_t>(Value));
    case TDataType::nbDouble:
      return TDataType::FloatToCount(ReadData<double>(Value), Value);
    case TDataType::nbCount:
      return ReadData<Currency>(Value);
    case TDataType::nbNone:
      break;
  }
  return Type.GetAsCurrency(Value);
}

inline TValue TDataType::ConvertToNumber(const TValue& Value) const {
  switch (FNumberBytes) {
    case nbInt32:
      return MadeValue(this, ValueAsInteger(Value));
    case nbDouble:
      return MadeValue(this, ValueAsDouble(Value));
    case nbCount:
      return MadeValue(this, ValueAsCurrency(Value));
    case nbNone:
      break;
  }
  return ConvertForeign(Value);
}

inline TValue TDataType::Convert(const TValue& Value) const {
  if (IsOwn(Value)) return Value;
  return FNumberBytes != nbNone ? ConvertToNumber(Value) : ConvertForeign(Value);
}

}  // namespace translator
