/*
 * Converts the text-form TVariant values to and from strings, integers, floats and date-times, and
 * implements the parameter list and the in-memory dataset. A TDataSet subclass supplies
 * OpenCursor; Open hands its TResultSet to SetResult, which builds one TField per column. Each
 * field reads its value back through CurrentValue at the dataset's current record. Fields hold a
 * pointer to their column name inside the stored result, so the result must outlive the fields,
 * and SetResult and Close keep that order. Parameters keep their value as text, written by
 * FloatText and DateTimeText and read back with the Variant readers.
 */
#include "platform/dac/DB.h"

#include <charconv>
#include <cmath>

#include "platform/rtl/DateUtils.h"

namespace platform::dac {

using platform::rtl::EConvertError;
using platform::rtl::Format;

namespace {

// Accepts the whole trimmed text or nothing: std::from_chars takes no leading '+', so one is
// skipped, and any trailing character fails the end check; " +1.5 " gives 1.5, "1.5x" gives false.
bool ParseDouble(const std::string& Text, double& Value) {
  std::string t = platform::rtl::Trim(Text);
  if (t.empty()) return false;
  const char* b = t.data();
  if (*b == '+') ++b;
  auto [end, ec] = std::from_chars(b, t.data() + t.size(), Value);
  return ec == std::errc() && end == t.data() + t.size();
}

// Reads exactly Count digits at Text[At].
bool Digits(const std::string& Text, size_t At, size_t Count, int& Value) {
  // Checked before any character is read, so a text too short fails instead of being read past its
  // end.
  if (At + Count > Text.size()) return false;
  Value = 0;
  for (size_t i = At; i < At + Count; ++i) {
    if (Text[i] < '0' || Text[i] > '9') return false;
    Value = Value * 10 + (Text[i] - '0');
  }
  return true;
}

// "YYYY-MM-DD", optionally followed by " " or "T" and "HH:MM[:SS[.fff]]"; a zone suffix
// is ignored (the value is the wall-clock time the server wrote).
bool ParseDateTime(const std::string& Text, double& Value) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  // The date part is fixed-width: a four-digit year, then two-digit month and day at positions 5
  // and 8; TryEncodeDate then refuses a month or day that does not exist.
  if (!Digits(Text, 0, 4, y) || Text.size() < 10 || Text[4] != '-' || !Digits(Text, 5, 2, mo) ||
      Text[7] != '-' || !Digits(Text, 8, 2, d))
    return false;
  double date = 0;
  if (!platform::rtl::TryEncodeDate(y, mo, d, date)) return false;
  double seconds = 0;
  // Anything after the date must be ' ' or 'T' and HH:MM; past that, any character other than ':'
  // at position 16 starts the ignored zone suffix.
  if (Text.size() > 10) {
    if ((Text[10] != ' ' && Text[10] != 'T') || !Digits(Text, 11, 2, h) || Text.size() < 16 ||
        Text[13] != ':' || !Digits(Text, 14, 2, mi))
      return false;
    if (Text.size() > 16 && Text[16] == ':') {
      size_t end = 17;
      // Seconds take digits and dots up to the zone suffix, so ":15.5+02" reads 15.5; values from
      // 60 up to, but not including, 61 pass the check below.
      while (end < Text.size() && ((Text[end] >= '0' && Text[end] <= '9') || Text[end] == '.'))
        ++end;
      if (!ParseDouble(Text.substr(17, end - 17), seconds)) return false;
    }
    if (h > 23 || mi > 59 || seconds < 0 || seconds >= 61) return false;
  }
  // Example: 06:00:00 gives 21600 / 86400 = 0.25, so day 2 becomes 2.25 and day -2 becomes -2.25.
  double time = (h * 3600.0 + mi * 60.0 + seconds) / 86400.0;
  // Days before 1899-12-30 keep the platform's form: the time counts away from zero.
  Value = date < 0 ? date - time : date + time;
  return true;
}

}  // namespace

std::string VariantAsString(const TVariant& Value) { return Value ? *Value : std::string(); }

int32_t VariantAsInteger(const TVariant& Value) {
  if (!Value) return 0;
  int32_t result = 0;
  // Plain integer text is tried first; only otherwise is the text parsed as a float and rounded
  // with std::nearbyint in the current rounding mode, so "2.5" gives 2 by default and "1e3" gives
  // 1000.
  if (platform::rtl::TryStrToInt(*Value, result)) return result;
  double d = 0;
  // Range-checked after rounding: 2147483647.6 rounds out of range.
  if (ParseDouble(*Value, d) && std::isfinite(d)) {
    const double rounded = std::nearbyint(d);
    if (rounded >= -2147483648.0 && rounded <= 2147483647.0) return static_cast<int32_t>(rounded);
  }
  throw EConvertError(Format(platform::rtl::SInvalidInteger, Value->c_str()));
}

double VariantAsFloat(const TVariant& Value) {
  if (!Value) return 0;
  double d = 0;
  if (ParseDouble(*Value, d)) return d;
  throw EConvertError(Format(platform::rtl::SInvalidFloat, Value->c_str()));
}

double VariantAsDateTime(const TVariant& Value) {
  // An empty text counts as null here, though VariantAsFloat would refuse it; the date-time form
  // is tried before a plain day number such as "45000.5".
  if (!Value || Value->empty()) return 0;
  double d = 0;
  if (ParseDateTime(*Value, d) || ParseDouble(*Value, d)) return d;
  throw EConvertError(Format("'%s' is not a valid date and time", Value->c_str()));
}

std::string FloatText(double Value) {
  char buffer[64];
  // Without a precision, std::to_chars writes the shortest text that reads back as the same
  // double, always with '.'; if it fails, the text is "0".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Value);
  return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

std::string DateTimeText(double Value) {
  // The milliseconds keep three digits, so the text fits the form ParseDateTime reads back.
  int y, mo, d, h, mi, s, ms;
  platform::rtl::DecodeDate(Value, y, mo, d);
  platform::rtl::DecodeTime(Value, h, mi, s, ms);
  return Format("%04d-%02d-%02d %02d:%02d:%02d.%03d", y, mo, d, h, mi, s, ms);
}

TParam::TParam(std::string Name, TFieldType DataType, TParamType ParamType)
    : FName(std::move(Name)), FDataType(DataType), FParamType(ParamType) {}

void TParam::SetAsString(const std::string& Value) {
  // Each typed setter stores the type along with the value's text form.
  FDataType = ftString;
  FValue = Value;
}

void TParam::SetAsInteger(int32_t Value) {
  FDataType = ftInteger;
  FValue = std::to_string(Value);
}

void TParam::SetAsFloat(double Value) {
  FDataType = ftFloat;
  FValue = FloatText(Value);
}

void TParam::SetAsDateTime(double Value) {
  FDataType = ftDateTime;
  FValue = DateTimeText(Value);
}

TParam* TParams::Items(int Index) const {
  if (Index < 0 || Index >= Count())
    throw platform::rtl::EListError(Format(platform::rtl::SListIndexError, Index));
  return FItems[static_cast<size_t>(Index)].get();
}

TParam* TParams::CreateParam(TFieldType DataType, const std::string& Name, TParamType ParamType) {
  // Procedures take a handful of parameters: one allocation instead of growing step by step.
  if (FItems.capacity() == 0) FItems.reserve(8);
  FItems.push_back(std::make_unique<TParam>(Name, DataType, ParamType));
  return FItems.back().get();
}

TParam* TParams::FindParam(const std::string& Name) const {
  // The first SameText match wins, so a later parameter of the same name is never found by name.
  for (const auto& p : FItems)
    if (platform::rtl::SameText(p->Name(), Name)) return p.get();
  return nullptr;
}

TParam* TParams::ParamByName(const std::string& Name) const {
  TParam* p = FindParam(Name);
  if (p == nullptr) throw EDatabaseError(Format("Parameter '%s' not found", Name.c_str()));
  return p;
}

TField::TField(TDataSet* DataSet, int Index, const std::string& FieldName, TFieldType DataType)
    : FDataSet(DataSet), FIndex(Index), FFieldName(&FieldName), FDataType(DataType) {}

const TVariant& TField::Value() const { return FDataSet->CurrentValue(FIndex); }

void TDataSet::Open() {
  if (FActive) return;
  SetResult(OpenCursor());
}

void TDataSet::SetResult(TResultSet Result) {
  // The result is stored before the fields are built, because each field points at a name inside
  // FResult.
  FResult = std::move(Result);
  FFields.clear();
  // Reserved once, so the fields' addresses stay put while the dataset is open.
  FFields.reserve(FResult.ColumnCount());
  for (size_t i = 0; i < FResult.ColumnCount(); ++i) {
    // A column whose type is missing reads as ftString.
    TFieldType type = i < FResult.Types.size() ? FResult.Types[i] : ftString;
    // The field refers to its name in FResult, which lives as long as the field.
    FFields.emplace_back(this, static_cast<int>(i), FResult.Name(i), type);
  }
  // The cursor and FindField's starting point are reset for the new columns.
  FRecNo = 0;
  FLastFound = 0;
  FActive = true;
}

void TDataSet::Close() {
  // The fields go before the result they point into. FLastFound is left as it is; SetResult resets
  // it on the next open.
  FActive = false;
  FFields.clear();
  FResult = TResultSet();
  FRecNo = 0;
}

void TDataSet::Next() {
  // Next stops at RecordCount, so Eof stays true after the last record.
  if (FRecNo < RecordCount()) ++FRecNo;
}

TField* TDataSet::Fields(int Index) const {
  if (Index < 0 || Index >= FieldCount())
    throw platform::rtl::EListError(Format(platform::rtl::SListIndexError, Index));
  return &FFields[static_cast<size_t>(Index)];
}

TField* TDataSet::FindField(std::string_view FieldName) const {
  // Callers nearly always spell the name as the backend does and read the columns in order:
  // look for the exact name from the last hit on before folding case.
  const size_t n = FFields.size();
  // Example: with columns ID, NAME, QTY read in order, once ID is found the search starts at NAME
  // and matches on its first comparison.
  size_t i = FLastFound + 1 < n ? FLastFound + 1 : 0;
  for (size_t k = 0; k < n; ++k) {
    if (FFields[i].FieldName() == FieldName) {
      FLastFound = i;
      return &FFields[i];
    }
    if (++i == n) i = 0;
  }
  // The case-folded pass does not move FLastFound.
  for (auto& f : FFields)
    if (platform::rtl::SameText(f.FieldName(), FieldName)) return &f;
  return nullptr;
}

TField* TDataSet::FieldByName(std::string_view FieldName) const {
  TField* f = FindField(FieldName);
  if (f == nullptr)
    throw EDatabaseError(Format("Field '%s' not found", std::string(FieldName).c_str()));
  return f;
}

const TVariant& TDataSet::CurrentValue(int Index) const {
  static const TVariant kNull;
  // Past the last record, or for an index the row lacks, the shared static null is returned, so
  // the reference stays valid.
  if (FRecNo >= RecordCount()) return kNull;
  const auto& row = FResult.Rows[static_cast<size_t>(FRecNo)];
  return static_cast<size_t>(Index) < row.size() ? row[static_cast<size_t>(Index)] : kNull;
}

}  // namespace platform::dac
