// The run-time core shared by every folder: the root object, the platform's exceptions,
// assertions and the text conversions the framework and the tool call on.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform::rtl {

struct TClassTypeData;

// Class information of the root object class. Classes that publish properties or need
// their parent and declaring unit declare one with RTL_CLASS_INFO; registering the class
// at start-up (TypInfo.h) attaches its published properties.
struct TClassInfo {
  const char* Name;
  const TClassInfo* Parent;
  const char* UnitName;
  // Set once by the class's registration; nullptr for a class never registered. Atomic, since
  // classes may be registered while other threads read properties.
  mutable std::atomic<const TClassTypeData*> TypeData{nullptr};

  // Whether this class is Base or descends from it.
  bool InheritsFrom(const TClassInfo& Base) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->Parent)
      if (c == &Base) return true;
    return false;
  }
};

// Root of every platform and framework class.
class TObject {
 public:
  TObject();
  TObject(const TObject&);
  TObject& operator=(const TObject&) { return *this; }  // the serial number stays the object's own
  virtual ~TObject() = default;

  // The class name as the original reports it: the most derived C++ class name without
  // namespaces, so a user's subclass reports its own.
  virtual std::string ClassName() const;
  // The class record; the root's own unless a class declares one.
  virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
  static const TClassInfo& StaticClassInfo();
  // Whether the declared class record of this object is Info or descends from it.
  bool InheritsFrom(const TClassInfo& Info) const;

  // A number given at construction, unique in the process and stable from run to run for
  // the same sequence of constructions; hash containers key on it instead of the address.
  uint64_t SerialNumber() const { return FSerial; }

 private:
  uint64_t FSerial;
};

// Declares the class record of a class inside its body.
#define RTL_CLASS_INFO(Cls, ParentCls, Unit)                                                  \
 public:                                                                                      \
  static const ::platform::rtl::TClassInfo& StaticClassInfo() {                               \
    static const ::platform::rtl::TClassInfo info{#Cls, &ParentCls::StaticClassInfo(), Unit}; \
    return info;                                                                              \
  }                                                                                           \
  const ::platform::rtl::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

// A set of up to 32 values of an enumeration, as the platform's set types.
template <class E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> Values) {
    for (E v : Values) Include(v);
  }
  constexpr bool Contains(E Value) const { return (FBits >> static_cast<unsigned>(Value)) & 1u; }
  constexpr void Include(E Value) { FBits |= 1u << static_cast<unsigned>(Value); }
  constexpr void Exclude(E Value) { FBits &= ~(1u << static_cast<unsigned>(Value)); }
  constexpr bool Empty() const { return FBits == 0; }
  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

 private:
  uint32_t FBits = 0;
};

// The C++ class name of an object without namespaces (demangled).
std::string DemangledClassName(const std::type_info& Type);

// Frees the object a unit-level pointer holds and clears the pointer.
template <class T>
void FreeAndNil(T*& Object) {
  T* Freed = Object;
  Object = nullptr;
  delete Freed;
}

// ---- Exceptions -------------------------------------------------------------------------

// Base of every exception the system raises; carries the message shown to the user.
class Exception : public TObject, public std::exception {
 public:
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string Message) { FMessage = std::move(Message); }
  const char* what() const noexcept override { return FMessage.c_str(); }

 private:
  std::string FMessage;
};

#define RTL_EXCEPTION(Name, Base) \
  class Name : public Base {      \
   public:                        \
    using Base::Base;             \
  };

RTL_EXCEPTION(EConvertError, Exception)         // a text that is not of the asked form
RTL_EXCEPTION(ETypeConversionError, Exception)  // a data type that cannot read a value as a kind
RTL_EXCEPTION(EListError, Exception)            // the class library's list errors
RTL_EXCEPTION(EStringListError, EListError)
RTL_EXCEPTION(EAssertionFailed, Exception)
RTL_EXCEPTION(EAbstractError, Exception)  // an operation left abstract
RTL_EXCEPTION(EInvalidOperation, Exception)
RTL_EXCEPTION(EIntError, Exception)
RTL_EXCEPTION(EDivByZero, EIntError)    // "Division by zero"
RTL_EXCEPTION(EIntOverflow, EIntError)  // "Integer overflow"
RTL_EXCEPTION(EMathError, Exception)
RTL_EXCEPTION(EZeroDivide, EMathError)  // "Floating point division by zero"
RTL_EXCEPTION(EInvalidOp, EMathError)   // "Invalid floating point operation"
RTL_EXCEPTION(EOverflow, EMathError)    // "Floating point overflow"

// The class library's texts.
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
inline constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
inline constexpr const char* SListCountError = "List count out of bounds (%d)";
inline constexpr const char* SDuplicateString = "String list does not allow duplicates";
inline constexpr const char* SSortedListError = "Operation not allowed on sorted list";
inline constexpr const char* SInvalidInteger = "'%s' is not a valid integer value";
inline constexpr const char* SInvalidFloat = "'%s' is not a valid floating point value";
inline constexpr const char* SDivByZero = "Division by zero";
inline constexpr const char* SIntOverflow = "Integer overflow";
inline constexpr const char* SZeroDivide = "Floating point division by zero";
inline constexpr const char* SInvalidOp = "Invalid floating point operation";
inline constexpr const char* SOverflow = "Floating point overflow";
inline constexpr const char* SAbstractError = "Abstract Error";

// ---- Assertions -------------------------------------------------------------------------

// Raises EAssertionFailed with "%s (%s, line %d)".
[[noreturn]] void AssertFailed(std::string_view Text, std::string_view File, int Line);
// The message of a failed assertion, for callers that build their own.
std::string AssertionMessage(std::string_view Text, std::string_view File, int Line);

// RTL_ASSERT(condition, "TClass.Operation: condition") raises when the condition is false.
#define RTL_ASSERT(Cond, Text)                                              \
  do {                                                                      \
    if (!(Cond)) ::platform::rtl::AssertFailed((Text), __FILE__, __LINE__); \
  } while (0)

// ---- Formatting and text ----------------------------------------------------------------

// printf-style formatting into a std::string ("%d", "%s" with .c_str(), ...).
std::string Format(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));

std::string IntToStr(int64_t Value);
// Decimal integer text with the accepted syntax of StrToInt below.
int32_t StrToInt(std::string_view Text);
bool TryStrToInt(std::string_view Text, int32_t& Value);
int64_t StrToInt64(std::string_view Text);
bool TryStrToInt64(std::string_view Text, int64_t& Value);

// Trimming removes every byte at or below the blank (control characters included).
std::string Trim(std::string_view S);
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);

// 1-based position of Sub in S from Offset on; 0 when absent (or Sub empty, or Offset out of S).
size_t Pos(std::string_view Sub, std::string_view S, size_t Offset = 1);

// Case rules of the platform: folding of a-z only.
inline char UpCase(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C; }
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);
// Byte order of unsigned characters, folding a-z when FoldCase: the difference of the first
// differing bytes, or of the lengths (kept within an int that can be negated) when one text
// begins the other. Equal stretches are skipped eight bytes at a time, since texts compared
// often share long prefixes.
int CompareBytes(std::string_view A, std::string_view B, bool FoldCase);
// Comparisons read bytes as unsigned; <0, 0, >0.
inline int CompareStr(std::string_view A, std::string_view B) { return CompareBytes(A, B, false); }
inline int CompareText(std::string_view A, std::string_view B) {  // folds a-z
  return CompareBytes(A, B, true);
}
// CompareText's equality. Inline: names are looked up by it on every parameter and field read.
inline bool SameText(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (A[i] != B[i] && UpCase(A[i]) != UpCase(B[i])) return false;
  return true;
}

// The decimal digits of a float's magnitude: |Value| = 0.Digits * 10^Exponent, rounded to
// Precision significant digits (ties as the exact binary value falls), without leading or
// trailing zeros; empty for zero. Value must be finite.
struct TFloatDigits {
  std::string Digits;
  int Exponent = 0;
  bool Negative = false;
};
TFloatDigits FloatToDigits(long double Value, int Precision);

// The general float text: 15 significant digits, trailing zeros dropped, fixed notation
// from 1E-4 up to below 1E15, else the exponent form ("1E15", "1.5E-7"); "NAN", "INF", "-INF".
// Uses the locale record's decimal separator unless one is given.
std::string FloatToStr(long double Value);
std::string FloatToStr(long double Value, char DecimalSeparator);

// Float text: blanks around it, an optional sign, digits with an optional decimal separator
// (the locale record's unless given) and an optional exponent "E[+-]digits"; no thousand
// separators. A value outside the long double range is no number.
bool TryStrToFloat(std::string_view Text, long double& Value);
bool TryStrToFloat(std::string_view Text, long double& Value, char DecimalSeparator);
long double StrToFloat(
    std::string_view Text);  // EConvertError "'%s' is not a valid floating point value"

}  // namespace platform::rtl
