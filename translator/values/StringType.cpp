/*
 * Implements the text data types: TStringType keeps texts up to FSize characters and lays each
 * into a row buffer as a count (one byte up to size 255, two little-endian bytes above) followed
 * by the characters. Its numeric, date and time readings hand the text to the shared type of that
 * kind to parse. TMemoType reuses it with an almost unlimited size: texts up to 254 characters sit
 * inline, and longer ones pass through the long-text callbacks with a zero marker byte. TextOf
 * lets most methods read a value of their own type without copying its text.
 */
#include "translator/values/StringType.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "translator/core/TranslatorInterfaces.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"

namespace translator {

using platform::rtl::Exception;
using platform::rtl::Format;

// ---- TStringType -------------------------------------------------------------------------

TStringType::TStringType(int Size, bool CaseSensitive) : TStringType(Size, CaseSensitive, false) {
  // Only this public constructor registers the class name with FromParams; the protected one used
  // by TMemoType does not.
  RegisterClass("TStringType", &TStringType::FromParams);
}

TStringType::TStringType(int Size, bool CaseSensitive, bool AComplex)
    : TDataType(AComplex), FSize(Size), FCaseSensitive(CaseSensitive) {
  DefineReadings(rdDate | rdTime | rdInteger | rdCurrency | rdPercent);
  // The readings are already defined when a negative size raises, but the object is never
  // completed.
  if (Size < 0) throw platform::rtl::EListError(Format(platform::rtl::SListIndexError, Size));
}

std::string_view TStringType::TextOf(const TValue& Value, std::string& Buffer) const {
  // The view points into Value itself; for a foreign value it points into Buffer, so the caller's
  // Buffer must outlive the result.
  if (IsOwn(Value)) return Value.Str;
  Buffer = ValueAsString(Value);
  return Buffer;
}

std::string TStringType::ReadString(const TValue& Value) const { return Value.Str; }

TDateTime TStringType::ReadDateTime(const TValue& Value) const {
  return Existing(DateTimeType).TextToDateTime(Value.Str);
}

TDateTime TStringType::ReadDate(const TValue& Value) const {
  return Existing(DateType).TextToDateTime(Value.Str);
}

TDateTime TStringType::ReadTime(const TValue& Value) const {
  return Existing(TimeType).TextToDateTime(Value.Str);
}

void* TStringType::ReadPointer(const TValue&) const { return nullptr; }

double TStringType::ReadDouble(const TValue& Value) const {
  return Existing(DoubleType).TextToDouble(Value.Str);
}

int32_t TStringType::ReadInteger(const TValue& Value) const {
  return Existing(IntegerType).TextToInteger(Value.Str);
}

Currency TStringType::ReadCurrency(const TValue& Value) const {
  return Existing(CurrencyType).TextToCurrency(Value.Str);
}

double TStringType::ReadPercent(const TValue& Value) const {
  return Existing(PercentType).TextToPercent(Value.Str);
}

TValue TStringType::ConvertForeign(const TValue& Value) const {
  return MakeValue(ValueAsString(Value));
}

std::string TStringType::GetSQLType() const { return Format("char(%d)", FSize); }

int TStringType::GetDataSize() const {
  // The count before the characters holds at most 65535; a larger type would lose text.
  if (FSize > GetMaxSize())
    throw Exception(Format("%s.GetDataSize: Size %d does not fit in a row buffer!",
                           ClassName().c_str(), FSize));
  // Size 10 gives 11 bytes, Size 255 gives 256, and Size 300 gives 302.
  return FSize <= 255 ? FSize + 1 : FSize + 2;
}

std::string TStringType::GetTypeName() const {
  // The case rule picks the name, so "Text(20)" is the case-insensitive form of "String(20)".
  return Format(FCaseSensitive ? "String(%d)" : "Text(%d)", FSize);
}

void TStringType::GetParams(platform::rtl::TStrings& Params) const {
  Params.Add(Format("SIZE=%d", FSize));
  Params.Add(FCaseSensitive ? "CS=T" : "CS=F");
}

TDataType* TStringType::FromParams(const platform::rtl::TStrings& Params) {
  int32_t Size = -1;
  std::string SizeText = Params.Values("SIZE");
  // A missing, non-numeric or zero size ends up below 1, so "SIZE=0" or "SIZE=abc" yields a memo
  // type.
  if (!SizeText.empty() && !platform::rtl::TryStrToInt(SizeText, Size)) Size = -1;
  if (Size < 1) return TMemoType::FromParams(Params);
  bool CaseSensitive = true;
  std::string CaseText = Params.Values("CS");
  // Without a "CS" line the type is case-sensitive.
  if (!CaseText.empty()) CaseSensitive = TBooleanType::IsTrueText(CaseText);
  return GetStringType(Size, CaseSensitive);
}

bool TStringType::IsComplex(const TValue& Value) const {
  std::string Buffer;
  // Values of other types are converted to text first.
  return TextOf(Value, Buffer).find('\'') != std::string_view::npos;
}

int TStringType::Compare(const TValue& A, const TValue& B) const {
  // Values of this type are compared straight from their stored text, with no conversion buffers.
  if (IsOwn(A) && IsOwn(B)) return platform::rtl::CompareBytes(A.Str, B.Str, !FCaseSensitive);
  std::string BufferA, BufferB;
  return platform::rtl::CompareBytes(TextOf(A, BufferA), TextOf(B, BufferB), !FCaseSensitive);
}

bool TStringType::IsEqual(const TValue& A, const TValue& B) const {
  try {
    std::string BufferA, BufferB;
    // IsEqual compares bytes exactly, whatever FCaseSensitive says.
    return TextOf(A, BufferA) == TextOf(B, BufferB);
  } catch (...) {
    // A value that cannot be read as text counts as unequal rather than raising.
    return false;
  }
}

TValue TStringType::Sum(const TValue& A, const TValue& B) const {
  // The result is cut by MakeValue, so with Size 5 "abc" + "def" gives "abcde".
  return MakeValue(ValueAsString(A) + ValueAsString(B));
}

TValue TStringType::Difference(const TValue&, const TValue&) const {
  NotSupported("TStringType", "Difference");
}

TValue TStringType::Product(const TValue&, const TValue&) const {
  NotSupported("TStringType", "Product");
}

TValue TStringType::Quota(const TValue&, const TValue&) const {
  NotSupported("TStringType", "Quota");
}

// Text has no sign, so the value comes back unchanged.
TValue TStringType::Negation(const TValue& A) const { return A; }

bool TStringType::IsNull(const TValue& Value) const {
  try {
    std::string Buffer;
    // The empty text is the null value; a value that fails to convert is reported as not null.
    return TextOf(Value, Buffer).empty();
  } catch (...) {
    return false;
  }
}

TValue TStringType::GetDefaultValue() const { return MakeValue(std::string()); }

std::string TStringType::GetSQLValue(const TValue& Value) const {
  const std::string Text = ValueAsString(Value);
  // The text is cut before quoting, so with Size 3 "abcd" becomes the quoted "abc".
  return QuotedSQLText(std::string_view(Text).substr(0, static_cast<size_t>(FSize)));
}

TValue TStringType::FormatValue(const TValue& Value, const TDisplayFormat&) const {
  // Leading and trailing blanks are dropped for display.
  return StringValue(platform::rtl::Trim(ValueAsString(Value)));
}

bool TStringType::ParseText(const std::string& Text, TValue& Value, const TDisplayFormat&) const {
  Value = MakeValue(Text);
  return true;
}

void TStringType::WriteToBuffer(void* Buffer, const TValue& Value, int,
                                const TWriteLongTextEvent&) const {
  // The result is unused; the call is made only so that an oversized type raises before any byte
  // is written.
  GetDataSize();  // refuses a size the count cannot hold
  std::string Buffered;
  const std::string_view S = TextOf(Value, Buffered);
  // With Size 300 and a 1000-character text, Count is 300 and is written as bytes 0x2C and 0x01.
  const size_t Count = std::min(S.size(), static_cast<size_t>(FSize));
  auto* Bytes = static_cast<uint8_t*>(Buffer);
  if (FSize <= 255) {
    Bytes[0] = static_cast<uint8_t>(Count);
    std::memcpy(Bytes + 1, S.data(), Count);
  } else {
    Bytes[0] = static_cast<uint8_t>(Count & 0xFF);
    Bytes[1] = static_cast<uint8_t>(Count >> 8);
    std::memcpy(Bytes + 2, S.data(), Count);
  }
}

TValue TStringType::ReadFromBuffer(const void* Buffer, int, const TReadLongTextEvent&) const {
  GetDataSize();
  const auto* Bytes = static_cast<const uint8_t*>(Buffer);
  size_t Count;
  const uint8_t* Text;
  if (FSize <= 255) {
    Count = Bytes[0];
    Text = Bytes + 1;
  } else {
    // The low byte comes first, matching WriteToBuffer.
    Count = Bytes[0] | static_cast<size_t>(Bytes[1]) << 8;
    Text = Bytes + 2;
  }
  // A damaged count never reads past the field.
  Count = std::min(Count, static_cast<size_t>(FSize));
  TValue Value;
  Value.DataType = this;
  Value.Str.assign(reinterpret_cast<const char*>(Text), Count);
  return Value;
}

TValue TStringType::MakeValue(const std::string& S) const {
  TValue Value;
  Value.DataType = this;
  // Size 0 keeps the whole text; with Size 4, "hello" is stored as "hell".
  if (FSize > 0 && S.size() > static_cast<size_t>(FSize))
    Value.Str = S.substr(0, static_cast<size_t>(FSize));
  else
    Value.Str = S;
  return Value;
}

// ---- TMemoType ---------------------------------------------------------------------------

TMemoType::TMemoType(bool CaseSensitive) : TStringType(2147483647, CaseSensitive, true) {
  RegisterClass("TMemoType", &TMemoType::FromParams);
}

void TMemoType::GetParams(platform::rtl::TStrings& Params) const {
  TStringType::GetParams(Params);
  Params.Add("DYNSIZE=T");
}

TDataType* TMemoType::FromParams(const platform::rtl::TStrings& Params) {
  bool CaseSensitive = true;
  std::string CaseText = Params.Values("CS");
  if (!CaseText.empty()) CaseSensitive = TBooleanType::IsTrueText(CaseText);
  // Any "SIZE" line is ignored, and only the two shared memo types are handed out.
  return CaseSensitive ? static_cast<TDataType*>(CaseSensitiveMemoType) : MemoType;
}

TValue TMemoType::Quota(const TValue&, const TValue&) const { NotSupported("TMemoType", "Quota"); }

void TMemoType::WriteToBuffer(void* Buffer, const TValue& Value, int Context,
                              const TWriteLongTextEvent& OnLongText) const {
  std::string Buffered;
  const std::string_view S = TextOf(Value, Buffered);
  auto* Bytes = static_cast<uint8_t*>(Buffer);
  // A 254-character text stores 255 and an empty text stores 1, so 0 is left free to mark a long
  // text.
  if (S.size() <= 254) {
    Bytes[0] = static_cast<uint8_t>(S.size() + 1);
    std::memcpy(Bytes + 1, S.data(), S.size());
  } else {
    Bytes[0] = 0;
    // A value of this type is passed from its own storage; any other value passes its converted
    // copy.
    if (OnLongText) OnLongText(Context, IsOwn(Value) ? Value.Str : Buffered);
  }
}

TValue TMemoType::ReadFromBuffer(const void* Buffer, int Context,
                                 const TReadLongTextEvent& OnLongText) const {
  const auto* Bytes = static_cast<const uint8_t*>(Buffer);
  TValue Value;
  Value.DataType = this;
  // A zero marker means the text was written through the callback; without a callback the value
  // stays empty.
  if (Bytes[0] > 0)
    Value.Str.assign(reinterpret_cast<const char*>(Bytes + 1), Bytes[0] - 1u);
  else if (OnLongText)
    OnLongText(Context, Value.Str);
  return Value;
}

TValue TMemoType::MakeValue(const std::string& S) const {
  TValue Value;
  Value.DataType = this;
  // Nothing is cut, whatever the length.
  Value.Str = S;
  return Value;
}

}  // namespace translator
