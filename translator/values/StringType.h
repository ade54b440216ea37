// Text types: string types of a maximum length and a case rule, shared per size through
// GetStringType, and memo types without a practical length limit whose long texts leave the
// row buffer through a callback.
#pragma once

#include "translator/values/DataType.h"

namespace translator {

class TStringType : public TDataType {
 public:
  // Size 0 keeps texts of any length in MakeValue. A negative size is refused (EListError).
  TStringType(int Size, bool CaseSensitive);

  int Size() const { return FSize; }
  bool CaseSensitive() const { return FCaseSensitive; }

  std::string GetSQLType() const override;
  // Size + 1 (one-byte count) or Size + 2 above 255; a size beyond GetMaxSize cannot be laid
  // out in a row buffer and raises.
  int GetDataSize() const override;
  int GetDisplayWidth() const override { return FSize; }
  std::string GetTypeName() const override;
  void GetParams(platform::rtl::TStrings& Params) const override;
  // A string type of the "SIZE" line's size (1 or more) and the "CS" rule, else a memo type.
  static TDataType* FromParams(const platform::rtl::TStrings& Params);
  bool IsComplex(const TValue& Value) const override;  // the text holds an apostrophe

  // Byte order, folding a-z unless case-sensitive.
  int Compare(const TValue& A, const TValue& B) const override;
  bool IsEqual(const TValue& A, const TValue& B) const override;  // byte-identical texts
  TValue Sum(const TValue& A, const TValue& B) const override;    // concatenation
  TValue Difference(const TValue& A, const TValue& B) const override;
  TValue Product(const TValue& A, const TValue& B) const override;
  TValue Quota(const TValue& A, const TValue& B) const override;
  TValue Negation(const TValue& A) const override;
  bool IsNull(const TValue& Value) const override;
  TValue GetDefaultValue() const override;

  std::string GetSQLValue(const TValue& Value) const override;
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;

  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;
  TValue ReadFromBuffer(const void* Buffer, int Context,
                        const TReadLongTextEvent& OnLongText) const override;

  // The largest size a row buffer can hold for this class.
  virtual int GetMaxSize() const { return 65535; }
  // A value of this type with text S, cut to Size characters when Size > 0.
  virtual TValue MakeValue(const std::string& S) const;
  void MakeValue(const std::string& S, TValue& Value) const { Value = MakeValue(S); }

 protected:
  std::string ReadString(const TValue& Value) const override;
  TDateTime ReadDateTime(const TValue& Value) const override;
  TDateTime ReadDate(const TValue& Value) const override;
  TDateTime ReadTime(const TValue& Value) const override;
  void* ReadPointer(const TValue& Value) const override;
  double ReadDouble(const TValue& Value) const override;
  int32_t ReadInteger(const TValue& Value) const override;
  Currency ReadCurrency(const TValue& Value) const override;
  double ReadPercent(const TValue& Value) const override;
  TValue ConvertForeign(const TValue& Value) const override;
  // For the memo type, whose size is its maximum and which is complex.
  TStringType(int Size, bool CaseSensitive, bool AComplex);
  // The text of Value read through its own type; an own value's text is not copied.
  std::string_view TextOf(const TValue& Value, std::string& Buffer) const;

 private:
  int FSize;
  bool FCaseSensitive;
};

class TMemoType final : public TStringType {
 public:
  explicit TMemoType(bool CaseSensitive);

  std::string GetSQLType() const override { return "text"; }
  int GetDataSize() const override { return 255; }
  int GetDisplayWidth() const override { return 80; }
  std::string GetTypeName() const override { return "Memo"; }
  bool IsDynamicSize() const override { return true; }
  void GetParams(platform::rtl::TStrings& Params) const override;
  // CaseSensitiveMemoType unless the "CS" line reads false, then MemoType.
  static TDataType* FromParams(const platform::rtl::TStrings& Params);
  bool IsComplex(const TValue& /*Value*/) const override { return true; }
  TValue Quota(const TValue& A, const TValue& B) const override;

  // Texts up to 254 characters inline (byte 0 = length + 1); longer ones go to OnLongText.
  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;
  TValue ReadFromBuffer(const void* Buffer, int Context,
                        const TReadLongTextEvent& OnLongText) const override;

  int GetMaxSize() const override { return 2147483647; }
  TValue MakeValue(const std::string& S) const override;  // never cuts
  using TStringType::MakeValue;
};

}  // namespace translator
