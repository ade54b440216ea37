#include "translator/values/BooleanType.h"

#include "translator/values/StringType.h"

namespace translator {

TBooleanType::TBooleanType() : TDataType(true) {
  RegisterClass("TBooleanType", &TBooleanType::FromParams);
}

std::string TBooleanType::GetAsString(const TValue& Value) const {
  if (!IsOwn(Value)) return TypeOf(Value).GetAsString(Value);
  return Value.Data[0] == 1 ? "T" : "F";
}

bool TBooleanType::GetAsBoolean(const TValue& Value) const {
  if (!IsOwn(Value)) return TypeOf(Value).GetAsBoolean(Value);
  return Value.Data[0] != 0;
}

TDateTime TBooleanType::GetAsDateTime(const TValue& Value) const {
  if (!IsOwn(Value)) return TypeOf(Value).GetAsDateTime(Value);
  CannotConvert("Boolean", "DateTime");
}

void* TBooleanType::GetAsPointer(const TValue& Value) const {
  if (!IsOwn(Value)) return TypeOf(Value).GetAsPointer(Value);
  CannotConvert("Boolean", "Pointer");
}

double TBooleanType::GetAsDouble(const TValue& Value) const {
  if (!IsOwn(Value)) return TypeOf(Value).GetAsDouble(Value);
  return Value.Data[0] != 0 ? 1.0 : 0.0;
}

TValue TBooleanType::Convert(const TValue& Value) const {
  if (IsOwn(Value)) return Value;
  return MakeValue(ValueAsBoolean(Value));
}

TDataType* TBooleanType::FromParams(const platform::rtl::TStrings&) { return BooleanType; }

int TBooleanType::Compare(const TValue& A, const TValue& B) const {
  const bool a = ValueAsBoolean(A);
  const bool b = ValueAsBoolean(B);
  if (a == b) return 0;
  return a ? 1 : -1;
}

TValue TBooleanType::Sum(const TValue&, const TValue&) const {
  NotSupported("TBooleanType", "Sum");
}

TValue TBooleanType::Difference(const TValue& A, const TValue& B) const {
  return MakeValue(!SameValue(A, B));
}

TValue TBooleanType::Product(const TValue&, const TValue&) const {
  NotSupported("TBooleanType", "Product");
}

TValue TBooleanType::Quota(const TValue&, const TValue&) const {
  NotSupported("TBooleanType", "Quota");
}

TValue TBooleanType::Conjunction(const TValue& A, const TValue& B) const {
  return MakeValue(ValueAsBoolean(A) && ValueAsBoolean(B));
}

TValue TBooleanType::Disjunction(const TValue& A, const TValue& B) const {
  return MakeValue(ValueAsBoolean(A) || ValueAsBoolean(B));
}

TValue TBooleanType::Negation(const TValue& A) const { return MakeValue(!ValueAsBoolean(A)); }

TValue TBooleanType::GetDefaultValue() const { return MakeValue(false); }

std::string TBooleanType::GetSQLValue(const TValue& Value) const {
  // A foreign value's text may hold quotes: they are doubled so the literal stays one literal.
  return QuotedSQLText(ValueAsString(Value));
}

TValue TBooleanType::FormatValue(const TValue& Value, const TDisplayFormat&) const {
  return AnyStringType->Convert(Value);
}

bool TBooleanType::ParseText(const std::string& Text, TValue& Value, const TDisplayFormat&) const {
  Value = Convert(AnyStringType->MakeValue(Text));
  return true;
}

void TBooleanType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                 const TWriteLongTextEvent&) const {
  const uint8_t Byte = IsOwn(Value) ? Value.Data[0] : (ValueAsBoolean(Value) ? 1 : 0);
  *static_cast<uint8_t*>(Buffer) = Byte;
}

TValue TBooleanType::MakeValue(bool B) const {
  TValue Value;
  Value.DataType = this;
  Value.Data[0] = B ? 1 : 0;
  return Value;
}

bool TBooleanType::TextToBoolean(const std::string& S) const { return IsTrueText(S); }

bool TBooleanType::IsTrueText(std::string_view S) {
  return S == "T" || S == "t" || S == "true" || S == "TRUE" || S == "True" || S == "X" || S == "x";
}

}  // namespace translator
