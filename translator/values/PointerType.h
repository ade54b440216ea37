// Reference types: untyped addresses and object references. Values are not storable, show as
// a tagged hexadecimal address and refuse arithmetic. An address takes all eight data bytes
// and eight bytes in a row buffer.
#pragma once

#include "translator/values/DataType.h"

namespace translator {

// The untyped address type: values can be compared, negated, tested for null and written to row
// buffers, but not stored or used in sums.
class TPointerType : public TDataType {
 public:
  TPointerType();

  // The SQL type name exists even though IsStorable reports false.
  std::string GetSQLType() const override { return "pointer"; }
  int GetDataSize() const override { return 8; }
  // A display width of zero gives addresses no default column width.
  int GetDisplayWidth() const override { return 0; }
  bool IsStorable() const override { return false; }
  std::string GetTypeName() const override { return "Pointer"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);

  int Compare(const TValue& A, const TValue& B) const override;  // addresses as signed 64-bit
  TValue Sum(const TValue& A, const TValue& B) const override;
  TValue Difference(const TValue& A, const TValue& B) const override;
  TValue Product(const TValue& A, const TValue& B) const override;
  TValue Quota(const TValue& A, const TValue& B) const override;
  // Returns its argument unchanged.
  TValue Negation(const TValue& A) const override;
  // Null when the value reads as a nil address; a value that cannot be read as an address is not
  // null.
  bool IsNull(const TValue& Value) const override;
  TValue GetDefaultValue() const override;

  std::string GetSQLValue(const TValue& Value) const override;
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;

  void WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                     const TWriteLongTextEvent& OnLongText) const override;

  // Wraps the address as a value of this type; the one-argument form is what PointerValue and
  // NilValue build on.
  TValue MakeValue(const void* P) const;
  void MakeValue(const void* P, TValue& Value) const { Value = MakeValue(P); }

 protected:
  std::string ReadString(const TValue& Value) const override;  // "Pointer($<16 hex digits>)"
  bool ReadBoolean(const TValue& Value) const override;
  TDateTime ReadDateTime(const TValue& Value) const override;
  void* ReadPointer(const TValue& Value) const override;
  double ReadDouble(const TValue& Value) const override;
  int32_t ReadInteger(const TValue& Value) const override;  // the address's low 32 bits
  TValue ConvertForeign(const TValue& Value) const override;
};

// Object references: the pointer type with its own name, a centred alignment and a "TObject" tag
// in its text.
class TObjectType : public TPointerType {
 public:
  TObjectType();

  int GetDataSize() const override { return 8; }
  int GetDisplayWidth() const override { return 0; }
  // Centred, where numbers are right-aligned.
  TAlignment GetAlignment() const override { return taCenter; }
  std::string GetTypeName() const override { return "Object"; }
  static TDataType* FromParams(const platform::rtl::TStrings& Params);
  TValue FormatValue(const TValue& Value, const TDisplayFormat& Format) const override;
  bool ParseText(const std::string& Text, TValue& Value,
                 const TDisplayFormat& Format) const override;

 protected:
  std::string ReadString(const TValue& Value) const override;  // "TObject($<16 hex digits>)"
  void* ReadPointer(const TValue& Value) const override;
};

}  // namespace translator
