// The framework's one error routine with its hook and the assertions its units share, the
// process-wide name registries of fields, tables and table types, the pointer hash and the
// current language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/SysUtils.h"
#include "translator/values/ValueList.h"

namespace translator {

// Told of every framework error (level 1) and warning (level 2) before HandleDataError acts.
// A plain pair of a function and its context, so that the global needs no start-up work.
using TDataErrorProc = void (*)(void* Data, uint8_t Level, const std::string& Category,
                                const std::string& Message);
struct TDataErrorHook {
  TDataErrorProc Code = nullptr;
  void* Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
};

// The application's hook; nothing in the framework sets it.
extern TDataErrorHook DataErrorHook;

// The language every description array reports; 0 from start-up on.
extern int CurrentLanguage;

// Raised by nothing in the framework: a row's value write lets it through to the caller and
// turns every other exception into a result.
class TypeException : public platform::rtl::Exception {
 public:
  using Exception::Exception;
};

// Level 1 tells the hook and raises Exception(Message); any other level only tells the hook.
void HandleDataError(uint8_t Level, const std::string& Category, const std::string& Message);
// HandleDataError's level 1, which never returns.
[[noreturn]] void RaiseDataError(const std::string& Category, const std::string& Message);

// ---- Assertions (an exception with the text, the caller's source path and line).
// Fails the index assertion: Text (ending in "idx: ") followed by Index and After.
[[noreturn]] void IndexAssertion(std::string_view Text, int Index, std::string_view After,
                                 const char* File, int Line);
// P, asserted to be given (Text, such as "TClass.Create: Param <> nil", otherwise).
template <class T>
T* AssertAssigned(T* P, std::string_view Text, const char* File, int Line) {
  if (P == nullptr) platform::rtl::AssertFailed(Text, File, Line);
  return P;
}

}  // namespace translator

// The index assertion unless 0 <= Index < Count.
#define INDEX_ASSERT(Index, Count, Text)                                            \
  do {                                                                              \
    const int IndexAsserted_ = (Index);                                             \
    if (IndexAsserted_ < 0 || IndexAsserted_ >= (Count))                            \
      ::translator::IndexAssertion((Text), IndexAsserted_, {}, __FILE__, __LINE__); \
  } while (0)
// P, asserted to be given: lets a constructor check an argument before it reaches the base
// class.
#define ASSIGNED_ASSERT(P, Text) ::translator::AssertAssigned((P), (Text), __FILE__, __LINE__)

namespace translator {

// ---- Name registries: entry text and value = the name, entry object = the named object.
// Process-wide and safe from any thread through the routines below, which hold the registries'
// lock; read a list directly only while no thread names or frees fields or tables.
extern TValueList* FieldRegistry;      // sorted, a duplicate name refused
extern TValueList* TableRegistry;      // sorted, a duplicate name refused
extern TValueList* TableTypeRegistry;  // unsorted, duplicates accepted

// Creates List when it is nil: typed with the case-sensitive 255-character string type,
// sorted as asked and, when sorted, refusing duplicates. An existing list stays as it is.
void EnsureRegistry(TValueList*& List, bool Sorted);
// Frees List and sets it to nil.
void FreeRegistry(TValueList*& List);

// The registry rules that fields and tables share.
// Enters (Name, Object) unless Name is empty; a name already present leaves the object out
// and is reported as HandleDataError(2, "Duplicates", DuplicateText + Name).
void RegistryAdd(TValueList& List, const std::string& Name, platform::rtl::TObject* Object,
                 const char* DuplicateText);
// Deletes Object's entry: the one under Name when it holds Object, else the one that holds it.
void RegistryRemove(TValueList& List, const std::string& Name,
                    const platform::rtl::TObject* Object);
// Deletes the entry that holds Object, if any (searched by object).
void RegistryRemoveObject(TValueList& List, const platform::rtl::TObject* Object);
// The object registered under Name (case-sensitive) in a sorted registry, or nil.
platform::rtl::TObject* RegistryFind(const TValueList& List, const std::string& Name);

// An object's bucket in a 101-entry hash: its serial number modulo 101 (unsigned, and the same
// from run to run). No table indexes its fields by it any longer: a table's field index has a
// hash of its own that grows with the table.
uint32_t PointerHash(const platform::rtl::TObject* P);

}  // namespace translator
