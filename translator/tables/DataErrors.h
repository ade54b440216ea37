// The framework's one error routine with its hook, the process-wide name registries of fields,
// tables and table types, the hash of the tables' field index and the current language.
#pragma once

#include <cstdint>
#include <string>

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

// ---- Name registries: entry text and value = the name, entry object = the named object.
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

// The bucket of an object in a 101-entry hash: its serial number modulo 101. Unsigned, and
// independent of the address, so that it never goes negative and is the same from run to run.
uint32_t PointerHash(const platform::rtl::TObject* P);

}  // namespace translator
