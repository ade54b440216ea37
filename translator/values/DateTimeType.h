// The calendar types: a date with a time of day, whole days, and a time of day that also
// counts as a number. Their values are date-time numbers (days since 30 December 1899).
#pragma once

#include <string>

#include "translator/values/DataType.h"

namespace translator {

class TDateTimeType : public TDataType {
 public:
  TDateTimeType();

  // The short date, a blank and the long time; midnight shows the date alone.

  std::string GetSQLType() const override { return "datetime"; }
  int GetDataSize() const override { return 8; }
  int GetDisplayWidth() const override { return 20; }
  TAlignment GetAlignment() const override { return taRightJustify; }
  std::string GetTypeName() const override { return "DateTime"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);

  int Compare(const TValue& A, const TValue& B) const override;
  TValue Sum(const TValue& A, const TValue& B) const override;
  TValue Difference(const TValue& A, const TValue& B) const override;
  TValue Product(const TValue& A, const TValue& B) const override;  // not supported
  TValue Quota(const TValue& A, const TValue& B) const override;    // not supported
  TValue Negation(const TValue& A) const override;
  // Exactly the date-time number 0; a failure is not null.
  bool IsNull(const TValue& Value) const override;
  TValue GetDefaultValue() const override;  // now

  // Quoted "yyyy-mm-dd hh:nn:ss.zzz"; the quoted value text when that fails.
  std::string GetSQLValue(const TValue& Value) const override;
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;
  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;
  std::string GetInvalidValueText(const std::string& Text) const override;

  // Stores D as a value of this instance (the date type keeps whole days).
  virtual void MakeValue(TDateTime D, TValue& Value) const;
  TValue MakeValue(TDateTime D) const;
  // The parser of string values read as date-times: trimmed, empty is 0, else the locale's
  // date optionally followed by a time.
  virtual TDateTime TextToDateTime(const std::string& S) const;

 protected:
  std::string ReadString(const TValue& Value) const override;
  bool ReadBoolean(const TValue& Value) const override;
  TDateTime ReadDateTime(const TValue& Value) const override;
  void* ReadPointer(const TValue& Value) const override;
  double ReadDouble(const TValue& Value) const override;
  TValue ConvertForeign(const TValue& Value) const override;
  // The date and time types share the conversions of the date-time type and its messages.
  std::string ConversionName() const override { return "DateTime"; }
  // How Convert and WriteToBuffer read a foreign value: as a date-time, a date or a time.
  virtual TDateTime ReadForeign(const TValue& Value) const { return ValueAsDateTime(Value); }
};

// Whole days.
class TDateType final : public TDateTimeType {
 public:
  TDateType();
  using TDateTimeType::MakeValue;

  int GetDisplayWidth() const override { return 10; }
  std::string GetTypeName() const override { return "Date"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);
  // Quoted "yyyy-mm-dd"; the quoted value text when that fails.
  std::string GetSQLValue(const TValue& Value) const override;

  // Truncates D toward zero to a whole day.
  void MakeValue(TDateTime D, TValue& Value) const override;
  // The locale's date; the empty text is no date.
  TDateTime TextToDateTime(const std::string& S) const override;

 protected:
  std::string ReadString(const TValue& Value) const override;  // the short date
  TDateTime ReadForeign(const TValue& Value) const override { return ValueAsDate(Value); }
};

// A time of day; the value keeps any date part it was given.
class TTimeType final : public TDateTimeType {
 public:
  TTimeType();
  std::string GetSQLType() const override { return "float"; }
  int GetDisplayWidth() const override { return 10; }
  bool IsNumeric() const override { return true; }
  bool IsAggregable() const override { return true; }
  std::string GetTypeName() const override { return "Time"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);
  TValue GetDefaultValue() const override;  // 0
  // The unquoted float text with "." as decimal point.
  std::string GetSQLValue(const TValue& Value) const override;
  std::string GetInvalidValueText(const std::string& Text) const override;

  // The locale's time; the empty text is 0.
  TDateTime TextToDateTime(const std::string& S) const override;

 protected:
  std::string ReadString(const TValue& Value) const override;  // the long time
  TDateTime ReadForeign(const TValue& Value) const override { return ValueAsTime(Value); }
};

}  // namespace translator
