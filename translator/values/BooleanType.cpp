/*
 * Implements the one-byte yes/no type, with 1 for true and 0 for false in its own values. The
 * constructor declares the boolean reading as its own and enters the class in the factory, so
 * foreign values are read through ValueAsBoolean, that is through their own types, whenever they
 * are compared, combined or converted. Text comes in through the string type and goes out as "T"
 * or "F".
 */
#include "translator/values/BooleanType.h"

#include "translator/values/StringType.h"

namespace translator {

TBooleanType::TBooleanType() : TDataType(true) {
  DefineReadings(rdBoolean);
  RegisterClass("TBooleanType", &TBooleanType::FromParams);
}

std::string TBooleanType::ReadString(const TValue& Value) const {
  return Value.Data[0] == 1 ? "T" : "F";
}

bool TBooleanType::ReadBoolean(const TValue& Value) const { return Value.Data[0] != 0; }

TDateTime TBooleanType::ReadDateTime(const TValue&) const { CannotConvert("Boolean", "DateTime"); }

void* TBooleanType::ReadPointer(const TValue&) const { CannotConvert("Boolean", "Pointer"); }

double TBooleanType::ReadDouble(const TValue& Value) const {
  return Value.Data[0] != 0 ? 1.0 : 0.0;
}

TValue TBooleanType::ConvertForeign(const TValue& Value) const {
  return MakeValue(ValueAsBoolean(Value));
}

// Parameters are ignored: every description gives the one shared BooleanType instance.
TDataType* TBooleanType::FromParams(const platform::rtl::TStrings&) { return BooleanType; }

int TBooleanType::Compare(const TValue& A, const TValue& B) const {
  const bool a = ValueAsBoolean(A);
  const bool b = ValueAsBoolean(B);
  // False sorts first: Compare(false, true) is -1 and Compare(true, false) is 1.
  if (a == b) return 0;
  return a ? 1 : -1;
}

TValue TBooleanType::Sum(const TValue&, const TValue&) const {
  NotSupported("TBooleanType", "Sum");
}

TValue TBooleanType::Difference(const TValue& A, const TValue& B) const {
  // Exclusive or: T and F give T, while T and T give F; a comparison that raises counts as
  // different.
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
  // The text becomes a string value, which Convert reads as a boolean through the string type;
  // this never reports a failed parse.
  Value = Convert(AnyStringType->MakeValue(Text));
  return true;
}

void TBooleanType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                 const TWriteLongTextEvent&) const {
  // An own value's byte is copied as it is; a foreign value is written as 1 or 0 from its boolean
  // reading.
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
