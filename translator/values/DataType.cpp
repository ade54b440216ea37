/*
 * Implements the shared behaviour of data types, the registry of live type instances and the
 * factory of type classes. Each type enters AllDataTypes under TypesLock when made and leaves it
 * when freed; the factory is made lazily under the same lock and keeps its classes sorted
 * case-insensitively under its own lock. The default readings chain through the public GetAs
 * operations, so a reading a class does not define is derived from one it does.
 * FinalizeDataTypeRegistry frees both the list and the factory; a later call of DataTypeFactory
 * makes a fresh one.
 */
#include "translator/values/DataType.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/rtl/Locale.h"
#include "translator/core/TranslatorInterfaces.h"

namespace translator {

using platform::rtl::Exception;
using platform::rtl::Format;

// ---- Unit state --------------------------------------------------------------------------

platform::rtl::TList* AllDataTypes = nullptr;
namespace {
TDataTypeFactory* Factory = nullptr;
// Types are made and freed on any thread: AllDataTypes and the making of the factory are
// changed under this lock.
std::mutex TypesLock;
}  // namespace

// ---- TDataType ---------------------------------------------------------------------------

TDataType::TDataType(bool AComplex) : FComplex(AComplex) {
  const std::lock_guard<std::mutex> Guard(TypesLock);
  // Types made before the unit's start-up still get a list to enter.
  if (!AllDataTypes) AllDataTypes = new platform::rtl::TList;
  // The IndexOf check keeps one entry per instance.
  if (AllDataTypes->IndexOf(this) < 0) AllDataTypes->Add(this);
}

TDataType::~TDataType() {
  const std::lock_guard<std::mutex> Guard(TypesLock);
  // Removes every entry of this instance, looping until Remove finds none; the list may already
  // have been freed by FinalizeDataTypeRegistry.
  if (AllDataTypes)
    while (AllDataTypes->Remove(this) >= 0) {
    }
}

void TDataType::RegisterClass(const char* ClassName, TDataTypeFromParams FromParams) {
  DataTypeFactory()->RegisterClass({ClassName, FromParams});
}

bool TDataType::ReadBoolean(const TValue& Value) const {
  return StandardTextToBoolean(GetAsString(Value));
}

TDateTime TDataType::ReadDate(const TValue& Value) const {
  // Drops the time of day: 45000.75 becomes 45000.
  return std::trunc(GetAsDateTime(Value));
}

TDateTime TDataType::ReadTime(const TValue& Value) const { return GetAsDateTime(Value); }

platform::rtl::TObject* TDataType::ReadObject(const TValue& Value) const {
  return static_cast<platform::rtl::TObject*>(GetAsPointer(Value));
}

int32_t TDataType::ReadInteger(const TValue& Value) const {
  return DoubleToInteger(GetAsDouble(Value), Value);
}

// Example: 2.5 gives 3 and -2.5 gives -3; 4294967301.0, which is 2^32 + 5, gives 5 after wrapping.
int32_t TDataType::DoubleToInteger(double D, const TValue& Value) {
  // NaN, infinities and numbers without a 64-bit whole part are refused, never cast.
  if (!(std::fabs(D) < 9223372036854775807.0)) CannotConvertValue(Value, "Integer");
  // Integer wrap-around: the low 32 bits of the rounded number.
  return static_cast<int32_t>(static_cast<uint32_t>(RoundCheckedHalfAway(D)));
}

// Currency counts ten-thousandths: 1.5 gives the count 15000; a NaN or out-of-range double raises.
Currency TDataType::ReadCurrency(const TValue& Value) const {
  return FloatToCount(GetAsDouble(Value), Value);
}

double TDataType::ReadPercent(const TValue& Value) const { return GetAsDouble(Value); }

std::string TDataType::ConversionName() const {
  std::string Name = ClassName();
  // Examples: "TDoubleType" gives "Double"; "TType" loses only its "T" and gives "Type", since the
  // suffix is stripped only when something remains before it.
  if (Name.size() > 1 && Name[0] == 'T') Name.erase(0, 1);
  if (Name.size() > 4 && Name.compare(Name.size() - 4, 4, "Type") == 0)
    Name.resize(Name.size() - 4);
  return Name;
}

void TDataType::CannotConvertValue(const TValue& Value, const char* Kind) {
  CannotConvert(TypeOf(Value).ConversionName().c_str(), Kind);
}

bool TDataType::IsEqual(const TValue& A, const TValue& B) const { return SameValue(A, B); }

TValue TDataType::Conjunction(const TValue&, const TValue&) const { return GetDefaultValue(); }

TValue TDataType::Disjunction(const TValue&, const TValue&) const { return GetDefaultValue(); }

TValue TDataType::ReadFromBuffer(const void* Buffer, int, const TReadLongTextEvent&) const {
  TValue Value;
  Value.DataType = this;
  // A type wider than a value's data never reads past it.
  size_t Size = static_cast<size_t>(std::clamp(GetDataSize(), 0, 8));
  // Bytes past the type's size stay zero, so a one-byte type reads into Data[0] only.
  std::memcpy(Value.Data, Buffer, Size);
  return Value;
}

std::string TDataType::GetInvalidValueText(const std::string& Text) const {
  return TranslateMessageFmt("E_ValueInvalidType", {Text});
}

bool TDataType::SameValue(const TValue& A, const TValue& B) const {
  try {
    // Any exception from Compare, such as a refused conversion, makes the values unequal rather
    // than propagating.
    return Compare(A, B) == 0;
  } catch (...) {
    return false;
  }
}

TValue TDataType::MaxValue(const TValue& A, const TValue& B) const {
  return Compare(A, B) >= 0 ? A : B;
}

TValue TDataType::MinValue(const TValue& A, const TValue& B) const {
  return Compare(A, B) >= 0 ? B : A;
}

TValue TDataType::ConvertValue(const TDataType* DataType, const TValue& Value) {
  return DataType ? DataType->ConvertValue(Value) : Value;
}

void TDataType::NotSupported(const char* ClassName, const char* Operation) {
  throw Exception(Format("%s.%s: Operation not supported!", ClassName, Operation));
}

void TDataType::CannotConvert(const char* TypeName, const char* Kind) {
  throw platform::rtl::ETypeConversionError(Format("Cannot convert %s to %s!", TypeName, Kind));
}

void TDataType::RaiseNoSuchType() { throw Exception(TranslateMessage("E_NoSuchType")); }

// ---- TDataTypeFactory --------------------------------------------------------------------

namespace {
bool ClassNameLess(const std::unique_ptr<const TDataTypeClass>& Entry, std::string_view Name) {
  return platform::rtl::CompareText(Entry->ClassName, Name) < 0;
}
}  // namespace

void TDataTypeFactory::RegisterClass(const TDataTypeClass& AClass) {
  const std::lock_guard<std::mutex> Guard(FLock);
  // A binary search in case-insensitive order keeps FClasses sorted; a name already present in any
  // letter case leaves the first entry and its FromParams in place.
  auto It = std::lower_bound(FClasses.begin(), FClasses.end(), AClass.ClassName, ClassNameLess);
  if (It != FClasses.end() && platform::rtl::SameText((*It)->ClassName, AClass.ClassName)) return;
  FClasses.insert(It, std::make_unique<const TDataTypeClass>(AClass));
}

int TDataTypeFactory::Count() const {
  const std::lock_guard<std::mutex> Guard(FLock);
  return static_cast<int>(FClasses.size());
}

const TDataTypeClass& TDataTypeFactory::Classes(int Index) const {
  const std::lock_guard<std::mutex> Guard(FLock);
  if (Index < 0 || static_cast<size_t>(Index) >= FClasses.size())
    throw platform::rtl::EListError(Format(platform::rtl::SListIndexError, Index));
  // The returned reference outlives the lock: each entry is a separate allocation, so later
  // insertions move only the pointers, never the entry.
  return *FClasses[static_cast<size_t>(Index)];
}

const TDataTypeClass* TDataTypeFactory::Find(std::string_view ClassName) const {
  const std::lock_guard<std::mutex> Guard(FLock);
  auto It = std::lower_bound(FClasses.begin(), FClasses.end(), ClassName, ClassNameLess);
  if (It != FClasses.end() && platform::rtl::SameText((*It)->ClassName, ClassName))
    return It->get();
  return nullptr;
}

TDataTypeFactory* DataTypeFactory() {
  const std::lock_guard<std::mutex> Guard(TypesLock);
  if (!Factory) Factory = new TDataTypeFactory;
  return Factory;
}

void FinalizeDataTypeRegistry() {
  const std::lock_guard<std::mutex> Guard(TypesLock);
  // Deleted under TypesLock so that no type constructor or destructor runs against a half-freed
  // list.
  delete AllDataTypes;
  AllDataTypes = nullptr;
  delete Factory;
  Factory = nullptr;
}

// ---- Text helpers -----------------------------------------------------------

std::string PadString(const std::string& S, char Ch, int Width, bool AtLeft) {
  // Example: PadString("7", '0', 3, true) gives "007"; a text already at or beyond Width comes
  // back unchanged.
  if (Width <= 0 || S.size() >= static_cast<size_t>(Width)) return S;
  std::string Fill(static_cast<size_t>(Width) - S.size(), Ch);
  return AtLeft ? Fill + S : S + Fill;
}

std::string QuotedSQLText(std::string_view Text) {
  std::string Result = "'";
  for (char Ch : Text) {
    // Example: it's becomes 'it''s'.
    if (Ch == '\'') Result += '\'';
    Result += Ch;
  }
  return Result + "'";
}

std::string DeleteAll(const std::string& S, const std::string& Sub) {
  std::string Result = S;
  if (Sub.empty()) return Result;
  // Deleting a character can join a new occurrence that starts just before it.
  for (size_t At = Result.find(Sub); At != std::string::npos;
       At = Result.find(Sub, At >= Sub.size() ? At - Sub.size() + 1 : 0))
    Result.erase(At, 1);
  return Result;
}

std::string StripNumberText(const std::string& S) {
  // Blanks go first, then the separator: with ',' as separator, "1 234,567" gives "1234567".
  return DeleteAll(DeleteAll(S, " "),
                   std::string(1, platform::rtl::FormatSettings().ThousandSeparator));
}

}  // namespace translator
