// The number types: integers, floating numbers, currency amounts and percentages, with their
// display texts and typed input through the number masks of DisplayFormat.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "translator/values/DataType.h"

namespace translator {

// Common base: numbers are right-aligned, aggregable and true when not zero.
class TNumericType : public TDataType {
 public:
  explicit TNumericType(bool AComplex);

  bool IsNumeric() const override { return true; }
  // Below the type's zero; a failing comparison is not negative.
  bool IsNegative(const TValue& Value) const override;
  bool IsAggregable() const override { return true; }
  TAlignment GetAlignment() const override { return taRightJustify; }
  std::string GetInvalidValueText(const std::string& Text) const override;

 protected:
  bool ReadBoolean(const TValue& Value) const override;
};

// Signed 32-bit integers that wrap around like the processor's.
class TIntegerType final : public TNumericType {
 public:
  TIntegerType();

  std::string GetSQLType() const override { return "int"; }
  int GetDataSize() const override { return 4; }
  int GetDisplayWidth() const override { return 12; }
  std::string GetTypeName() const override { return "Integer"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);

  int Compare(const TValue& A, const TValue& B) const override;
  TValue Sum(const TValue& A, const TValue& B) const override;
  TValue Difference(const TValue& A, const TValue& B) const override;
  TValue Product(const TValue& A, const TValue& B) const override;
  // Truncated toward zero; a zero divisor raises EDivByZero.
  TValue Quota(const TValue& A, const TValue& B) const override;
  TValue Negation(const TValue& A) const override;
  TValue GetDefaultValue() const override;

  std::string GetSQLValue(const TValue& Value) const override;
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;
  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;
  std::string GetInvalidValueText(const std::string& Text) const override;

  // The parser of string values read as integers: trimmed, empty is 0, else strict.
  virtual int32_t TextToInteger(const std::string& S) const;

  TValue MakeValue(int32_t X) const { return MadeValue(this, X); }
  void MakeValue(int32_t X, TValue& Value) const { Value = MakeValue(X); }

 protected:
  std::string ReadString(const TValue& Value) const override;
  bool ReadBoolean(const TValue& Value) const override;
  TDateTime ReadDateTime(const TValue& Value) const override;
  void* ReadPointer(const TValue& Value) const override;
  double ReadDouble(const TValue& Value) const override;
  int32_t ReadInteger(const TValue& Value) const override;
  Currency ReadCurrency(const TValue& Value) const override;
  double ReadPercent(const TValue& Value) const override;
  TValue ConvertForeign(const TValue& Value) const override;

 private:
  // The class reader of any value; an own value is read in place, without a call.
  int32_t IntegerOf(const TValue& Value) const {
    return IsOwn(Value) ? ReadData<int32_t>(Value) : ValueAsInteger(Value);
  }
};

// IEEE doubles.
class TDoubleType final : public TNumericType {
 public:
  TDoubleType();

  std::string GetSQLType() const override { return "float"; }
  int GetDataSize() const override { return 8; }
  int GetDisplayWidth() const override { return 16; }
  int GetDecimals() const override { return 1; }
  std::string GetTypeName() const override { return "Float"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);

  int Compare(const TValue& A, const TValue& B) const override;
  TValue Sum(const TValue& A, const TValue& B) const override;
  TValue Difference(const TValue& A, const TValue& B) const override;
  TValue Product(const TValue& A, const TValue& B) const override;
  // A zero divisor, or any failure of the division, gives 0.0.
  TValue Quota(const TValue& A, const TValue& B) const override;
  TValue Negation(const TValue& A) const override;
  TValue GetDefaultValue() const override;

  std::string GetSQLValue(const TValue& Value) const override;
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;
  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;

  // The parser of string values read as floating numbers.
  virtual double TextToDouble(const std::string& S) const;

  TValue MakeValue(double X) const { return MadeValue(this, X); }
  void MakeValue(double X, TValue& Value) const { Value = MakeValue(X); }

 protected:
  std::string ReadString(const TValue& Value) const override;
  TDateTime ReadDateTime(const TValue& Value) const override;
  void* ReadPointer(const TValue& Value) const override;
  double ReadDouble(const TValue& Value) const override;
  // The TDataType defaults, with an own value's double read in place.
  int32_t ReadInteger(const TValue& Value) const override;
  Currency ReadCurrency(const TValue& Value) const override;
  TValue ConvertForeign(const TValue& Value) const override;

 private:
  // The class reader of any value; an own value is read in place, without a call.
  double DoubleOf(const TValue& Value) const {
    return IsOwn(Value) ? ReadData<double>(Value) : ValueAsDouble(Value);
  }
};

// Amounts as a signed 64-bit count of ten-thousandths.
class TCurrencyType final : public TNumericType {
 public:
  TCurrencyType();

  std::string GetSQLType() const override { return "money"; }
  int GetDataSize() const override { return 8; }
  int GetDisplayWidth() const override { return 16; }
  int GetDecimals() const override { return 2; }
  std::string GetTypeName() const override { return "Currency"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);

  int Compare(const TValue& A, const TValue& B) const override;
  // Exact on the counts; a result outside the count's range raises EIntOverflow.
  TValue Sum(const TValue& A, const TValue& B) const override;
  TValue Difference(const TValue& A, const TValue& B) const override;
  TValue Product(const TValue& A, const TValue& B) const override;
  // A zero divisor, or any failure of the division, gives 0.00.
  TValue Quota(const TValue& A, const TValue& B) const override;
  TValue Negation(const TValue& A) const override;
  TValue GetDefaultValue() const override;

  std::string GetSQLValue(const TValue& Value) const override;
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;
  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;
  std::string GetInvalidValueText(const std::string& Text) const override;

  // The parser of string values read as amounts.
  virtual Currency TextToCurrency(const std::string& S) const;

  TValue MakeValue(Currency X) const { return MadeValue(this, X); }
  void MakeValue(Currency X, TValue& Value) const { Value = MakeValue(X); }

 protected:
  std::string ReadString(const TValue& Value) const override;
  TDateTime ReadDateTime(const TValue& Value) const override;
  void* ReadPointer(const TValue& Value) const override;
  double ReadDouble(const TValue& Value) const override;
  Currency ReadCurrency(const TValue& Value) const override;
  double ReadPercent(const TValue& Value) const override;
  TValue ConvertForeign(const TValue& Value) const override;

 private:
  // The class reader of any value; an own value is read in place, without a call.
  Currency CurrencyOf(const TValue& Value) const {
    return IsOwn(Value) ? ReadData<Currency>(Value) : ValueAsCurrency(Value);
  }
};

// Fractions kept as the number itself (0.5 is shown as 50 %).
class TPercentType final : public TNumericType {
 public:
  TPercentType();

  std::string GetSQLType() const override { return "float"; }
  int GetDataSize() const override { return 8; }
  int GetDisplayWidth() const override { return 10; }
  int GetDecimals() const override { return 1; }
  bool IsAggregable() const override { return false; }
  std::string GetTypeName() const override { return "Percent"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);

  int Compare(const TValue& A, const TValue& B) const override;
  TValue Sum(const TValue& A, const TValue& B) const override;
  TValue Difference(const TValue& A, const TValue& B) const override;
  TValue Product(const TValue& A, const TValue& B) const override;
  // Unchecked: a zero divisor raises EZeroDivide, 0 / 0 EInvalidOp.
  TValue Quota(const TValue& A, const TValue& B) const override;
  TValue Negation(const TValue& A) const override;
  TValue GetDefaultValue() const override;

  std::string GetSQLValue(const TValue& Value) const override;
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;
  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;
  std::string GetInvalidValueText(const std::string& Text) const override;

  // One percent sign as the very last character is dropped, then parsed as a float.
  virtual double TextToPercent(const std::string& S) const;

  TValue MakeValue(double X) const { return MadeValue(this, X); }
  void MakeValue(double X, TValue& Value) const { Value = MakeValue(X); }

 protected:
  std::string ReadString(const TValue& Value) const override;
  bool ReadBoolean(const TValue& Value) const override;
  TDateTime ReadDateTime(const TValue& Value) const override;
  void* ReadPointer(const TValue& Value) const override;
  double ReadDouble(const TValue& Value) const override;
  int32_t ReadInteger(const TValue& Value) const override;
  Currency ReadCurrency(const TValue& Value) const override;
  double ReadPercent(const TValue& Value) const override;
  TValue ConvertForeign(const TValue& Value) const override;

 private:
  // The class reader of any value; an own value is read in place, without a call.
  double PercentOf(const TValue& Value) const {
    return IsOwn(Value) ? ReadData<double>(Value) : ValueAsPercent(Value);
  }
};

// A number text read exactly as a long double; text that is no number, or a number no double
// can hold, raises EConvertError: such a number is no floating number for the types here.
long double DoubleText(const std::string& S);

}  // namespace translator
