/*
 * Provides three derived data types as shared instances. InitDerivedDataTypes creates them, and
 * FinalizeDerivedDataTypes deletes them. TPictureType carries pictures as object values and checks
 * their class when read back. TStringDateTimeType writes its date-time in the fixed 19-character
 * layout. It parses that layout back by character position through ExtractDate and ExtractTime,
 * which both reject any other length.
 */
#include "translator/values/DerivedDataType.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Locale.h"

namespace translator {

using platform::rtl::Exception;
using platform::rtl::Format;
using platform::rtl::StrToInt;

// Each pointer is null until InitDerivedDataTypes runs and again after FinalizeDerivedDataTypes.
TIntegerStringType* IntegerStringType = nullptr;
TPictureType* PictureType = nullptr;
TStringDateTimeType* StringDateTimeType = nullptr;

namespace {
constexpr const char* kLayout = "yyyy-mm-dd hh/nn/ss";
// Must equal the length of kLayout. The digits sit at positions 1–4, 6–7, 9–10, 12–13, 15–16 and
// 18–19.
constexpr size_t kLayoutLength = 19;

void CheckLayoutLength(const char* Operation, const std::string& S) {
  // Only the length is checked; the separator characters are never inspected.
  if (S.size() != kLayoutLength)
    throw Exception(std::string(Operation) + ": The length of the length of the date/time value '" +
                    S + "' doesn't equal the length of the format string '" + kLayout + "'!");
}

// The decimal number at the 1-based character positions From to To.
int Digits(const std::string& S, size_t From, size_t To) {
  // For "2024-03-05 14/30/00", Digits(S, 6, 7) takes substr(5, 2), which is "03", and gives 3.
  return StrToInt(std::string_view(S).substr(From - 1, To - From + 1));
}
}  // namespace

// ---- TIntegerStringType -----------------------------------------------------------------

// 2147483647 has 10 digits.
TIntegerStringType::TIntegerStringType() : TStringType(10, false) {
  // Registers the string type's FromParams rather than a factory of its own.
  RegisterClass("TIntegerStringType", &TStringType::FromParams);
}

// ---- TPictureType -----------------------------------------------------------------------

TPictureType::TPictureType() { RegisterClass("TPictureType", &TObjectType::FromParams); }

TPicture* TPictureType::GetAsPicture(const TValue& Value) const {
  platform::rtl::TObject* object = ValueAsObject(Value);
  // A null object gives a null picture; any non-picture object raises an exception that names the
  // class.
  if (object == nullptr) return nullptr;
  auto* picture = dynamic_cast<TPicture*>(object);
  if (picture == nullptr)
    throw Exception(ClassName() + ".GetAsPicture: You can not get Pictures from this DataType!");
  return picture;
}

TValue TPictureType::MakeValue(TPicture* Pic) const {
  // Through the root class, so the value holds the same address an object value would.
  return TPointerType::MakeValue(static_cast<const platform::rtl::TObject*>(Pic));
}

// PictureType is dereferenced here, so InitDerivedDataTypes must have run first.
TValue PictureValue(TPicture* Pic) { return PictureType->MakeValue(Pic); }

// ---- TStringDateTimeType ----------------------------------------------------------------

TStringDateTimeType::TStringDateTimeType() {
  // By-name creation yields the shared DateTimeType instance.
  RegisterClass("TStringDateTimeType", &TDateTimeType::FromParams);
}

std::string TStringDateTimeType::ReadString(const TValue& Value) const {
  const TDateTime dateTime = ReadData<double>(Value);
  int year, month, day, hour, minute, second, msec;
  platform::rtl::DecodeDate(dateTime, year, month, day);
  // Milliseconds are decoded but not printed. 14:30:05 with separator '/' gives "14/30/05", and
  // parsing reads only the digits back.
  platform::rtl::DecodeTime(dateTime, hour, minute, second, msec);
  const char separator = platform::rtl::FormatSettings().DateSeparator;
  return Format("%04d-%02d-%02d %02d%c%02d%c%02d", year, month, day, hour, separator, minute,
                separator, second);
}

TDateTime TStringDateTimeType::TextToDateTime(const std::string& S) const {
  // Only an exactly empty text is 0. Whitespace is not trimmed, so a blank text fails the length
  // check.
  if (S.empty()) return 0;
  // Composed rather than added: before the origin a plain sum would count the time backwards.
  const TDateTime date = ExtractDate(S);  // first, so a bad length is reported by ExtractDate
  return platform::rtl::ComposeDateTime(date, ExtractTime(S));
}

std::string TStringDateTimeType::GetSQLType() const {
  // Takes the SQL type of a 19-character string type.
  return GetStringType(19, false)->GetSQLType();
}

TDateTime ExtractDate(const std::string& S) {
  CheckLayoutLength("ExtractDate", S);
  return platform::rtl::EncodeDate(Digits(S, 1, 4), Digits(S, 6, 7), Digits(S, 9, 10));
}

TDateTime ExtractTime(const std::string& S) {
  CheckLayoutLength("ExtractTime", S);
  // Milliseconds are encoded as 0, so this round trip with ReadString keeps whole seconds.
  return platform::rtl::EncodeTime(Digits(S, 12, 13), Digits(S, 15, 16), Digits(S, 18, 19), 0);
}

// ---- Start-up and shut-down -------------------------------------------------------------

void InitDerivedDataTypes() {
  // Repeated calls do nothing once the instances exist.
  if (IntegerStringType) return;
  IntegerStringType = new TIntegerStringType();
  PictureType = new TPictureType();
  StringDateTimeType = new TStringDateTimeType();
}

// Freed in the order they were made.
void FinalizeDerivedDataTypes() {
  // Deleting a null pointer has no effect, so calling this before initialisation or twice is
  // harmless.
  delete IntegerStringType;
  IntegerStringType = nullptr;
  delete PictureType;
  PictureType = nullptr;
  delete StringDateTimeType;
  StringDateTimeType = nullptr;
}

}  // namespace translator
