// The yes/no type: values print as "T" and "F", take one byte and support the logical
// operations; every text read as a truth value goes through its word list.
#pragma once

#include "translator/values/DataType.h"

namespace translator {

class TBooleanType final : public TDataType {
 public:
  TBooleanType();

  std::string GetSQLType() const override { return "char(1)"; }
  int GetDataSize() const override { return 1; }
  int GetDisplayWidth() const override { return 5; }
  std::string GetTypeName() const override { return "Boolean"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);

  int Compare(const TValue& A, const TValue& B) const override;  // False sorts first
  TValue Sum(const TValue& A, const TValue& B) const override;
  TValue Difference(const TValue& A, const TValue& B) const override;  // exclusive or
  TValue Product(const TValue& A, const TValue& B) const override;
  TValue Quota(const TValue& A, const TValue& B) const override;
  TValue Conjunction(const TValue& A, const TValue& B) const override;
  TValue Disjunction(const TValue& A, const TValue& B) const override;
  TValue Negation(const TValue& A) const override;
  TValue GetDefaultValue() const override;

  std::string GetSQLValue(const TValue& Value) const override;
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;

  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;

  virtual TValue MakeValue(bool B) const;
  void MakeValue(bool B, TValue& Value) const { Value = MakeValue(B); }
  // True exactly for "T", "t", "true", "TRUE", "True", "X" and "x".
  virtual bool TextToBoolean(const std::string& S) const;
  // The same word list without an instance.
  static bool IsTrueText(std::string_view S);

 protected:
  std::string ReadString(const TValue& Value) const override;
  bool ReadBoolean(const TValue& Value) const override;
  TDateTime ReadDateTime(const TValue& Value) const override;
  void* ReadPointer(const TValue& Value) const override;
  double ReadDouble(const TValue& Value) const override;
  TValue ConvertForeign(const TValue& Value) const override;
};

}  // namespace translator
