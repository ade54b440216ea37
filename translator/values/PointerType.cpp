/*
 * Implements the two reference types, whose values hold an address in their data bytes. As text an
 * address shows as a tag and sixteen hexadecimal digits, and as an integer it gives its low 32
 * bits. Comparison orders addresses, while the other arithmetic is refused, except negation.
 * Parsed text is first made a value of the any-string type and then converted. TObjectType reuses
 * the pointer machinery with its own tag, reading a value through the object reader.
 */
#include "translator/values/PointerType.h"

#include "translator/values/StringType.h"

namespace translator {

namespace {
// Widening to 64 bits gives formatting and comparison the same width whatever the pointer size of
// the build.
uint64_t AddressOf(const void* P) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(P)); }

std::string HexAddress(const char* Tag, const void* P) {
  // The %016llX mask pads to sixteen upper-case digits: tag "Pointer" and address 0x1A2B give
  // "Pointer($0000000000001A2B)".
  return platform::rtl::Format("%s($%016llX)", Tag, static_cast<unsigned long long>(AddressOf(P)));
}
}  // namespace

// ---- TPointerType ------------------------------------------------------------------------

TPointerType::TPointerType() : TDataType(true) {
  DefineReadings(rdBoolean | rdInteger);
  RegisterClass("TPointerType", &TPointerType::FromParams);
}

std::string TPointerType::ReadString(const TValue& Value) const {
  return HexAddress("Pointer", ReadData<void*>(Value));
}

bool TPointerType::ReadBoolean(const TValue&) const { CannotConvert("Pointer", "Boolean"); }

TDateTime TPointerType::ReadDateTime(const TValue&) const { CannotConvert("Pointer", "DateTime"); }

void* TPointerType::ReadPointer(const TValue& Value) const { return ReadData<void*>(Value); }

double TPointerType::ReadDouble(const TValue&) const { CannotConvert("Pointer", "Double"); }

int32_t TPointerType::ReadInteger(const TValue& Value) const {
  // Only the low 32 bits survive: address 0x00007FFF12345678 gives 0x12345678 (305419896), and low
  // bits 0xFFFFFFFF wrap to -1.
  return static_cast<int32_t>(static_cast<uint32_t>(AddressOf(ReadData<void*>(Value))));
}

TValue TPointerType::ConvertForeign(const TValue& Value) const {
  return MakeValue(ValueAsPointer(Value));
}

TDataType* TPointerType::FromParams(const platform::rtl::TStrings&) { return PointerType; }

int TPointerType::Compare(const TValue& A, const TValue& B) const {
  // As signed 64-bit numbers, an address with its top bit set sorts below every address without
  // it.
  const auto a = static_cast<int64_t>(AddressOf(ValueAsPointer(A)));
  const auto b = static_cast<int64_t>(AddressOf(ValueAsPointer(B)));
  return a < b ? -1 : (a > b ? 1 : 0);
}

TValue TPointerType::Sum(const TValue&, const TValue&) const {
  NotSupported("TPointerType", "Sum");
}

TValue TPointerType::Difference(const TValue&, const TValue&) const {
  NotSupported("TPointerType", "Difference");
}

TValue TPointerType::Product(const TValue&, const TValue&) const {
  NotSupported("TPointerType", "Product");
}

TValue TPointerType::Quota(const TValue&, const TValue&) const {
  NotSupported("TPointerType", "Quota");
}

// Negation hands the value back unchanged, unlike the other four operations, which are refused.
TValue TPointerType::Negation(const TValue& A) const { return A; }

bool TPointerType::IsNull(const TValue& Value) const {
  // Any exception while reading the address makes the value count as not null instead of escaping.
  try {
    return ValueAsPointer(Value) == nullptr;
  } catch (...) {
    return false;
  }
}

TValue TPointerType::GetDefaultValue() const { return MakeValue(nullptr); }

// The address is never written to SQL; every value becomes the empty quoted string.
std::string TPointerType::GetSQLValue(const TValue&) const { return "''"; }

// The display format is ignored; a value is shown as it is.
TValue TPointerType::FormatValue(const TValue& Value, const TDisplayFormat&) const { return Value; }

bool TPointerType::ParseText(const std::string& Text, TValue& Value, const TDisplayFormat&) const {
  // The text is wrapped as an any-string value and converted, so parsing rests on the conversion
  // from strings; only an exception from it stops the true result.
  Value = Convert(AnyStringType->MakeValue(Text));
  return true;
}

void TPointerType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                 const TWriteLongTextEvent&) const {
  // An own value is copied straight from its data bytes; a foreign one is converted first.
  void* Address = IsOwn(Value) ? ReadData<void*>(Value) : ValueAsPointer(Value);
  std::memcpy(Buffer, &Address, sizeof Address);
}

TValue TPointerType::MakeValue(const void* P) const {
  // The data type is set before the address is written into the data bytes.
  TValue Value;
  Value.DataType = this;
  WriteData(Value, P);
  return Value;
}

// ---- TObjectType -------------------------------------------------------------------------

TObjectType::TObjectType() { RegisterClass("TObjectType", &TObjectType::FromParams); }

std::string TObjectType::ReadString(const TValue& Value) const {
  // Goes through the object reader, not a direct data read, and uses the "TObject" tag.
  return HexAddress("TObject", ValueAsObject(Value));
}

void* TObjectType::ReadPointer(const TValue& Value) const { return ReadData<void*>(Value); }

TDataType* TObjectType::FromParams(const platform::rtl::TStrings&) { return ObjectType; }

TValue TObjectType::FormatValue(const TValue& Value, const TDisplayFormat&) const { return Value; }

bool TObjectType::ParseText(const std::string& Text, TValue& Value, const TDisplayFormat&) const {
  Value = Convert(AnyStringType->MakeValue(Text));
  return true;
}

}  // namespace translator
