/*
 * Keeps a process-wide registry of classes with their published property records, and reads and
 * writes the properties of instances through the accessors those records hold. RegisterClass
 * builds a class's record by copying its nearest registered ancestor's property list, then
 * replacing or appending its own entries, and publishes it through the class record's atomic
 * TypeData pointer. Lookups in Published walk the parent chain to the first published record
 * without taking the lock. The Get and Set routines find a property by name through Require, check
 * it through Checked, and then call the accessor of its kind.
 */
#include "platform/rtl/TypInfo.h"

#include <algorithm>
#include <memory>

#include "platform/rtl/SyncObjs.h"

namespace platform::rtl {

namespace {

// The registered classes in registration order, owning their property records. Made on the
// first registration; class records point into it for the rest of the run. Classes may be
// registered on any thread: the lists are read and changed under the lock, and a class's
// property record is published through its atomic pointer once it is complete.
struct TClassRegistry {
  // Data owns the records that class records' TypeData points at, and entries are never removed,
  // so those pointers stay valid for the run.
  std::vector<const TClassInfo*> Classes;
  std::vector<std::unique_ptr<TClassTypeData>> Data;
};

// A function-local static is built on first use, so a register function called during start-up
// never finds it unmade.
TGuarded<TClassRegistry>& Registry() {
  static TGuarded<TClassRegistry> registry;
  return registry;
}

// Returned by reference when no class in the chain is registered, so it must be an object that
// outlives every caller.
const std::vector<const TPropInfo*> NoProperties;

// The properties Class publishes: its own registration's, else its nearest registered
// ancestor's.
const std::vector<const TPropInfo*>& Published(const TClassInfo& Class) {
  // For example, if C is registered and its child D is not, D's TypeData is nullptr, so D
  // publishes C's list. The acquire load pairs with the release store in RegisterIn, so Own and
  // All are complete once the pointer is seen.
  for (const TClassInfo* c = &Class; c != nullptr; c = c->Parent)
    if (const TClassTypeData* data = c->TypeData.load(std::memory_order_acquire)) return data->All;
  return NoProperties;
}

const char* KindName(TTypeKind Kind) {
  switch (Kind) {
    case tkInteger:
      return "Integer";
    case tkEnumeration:
      return "Enumeration";
    case tkString:
    case tkLString:
    case tkWString:
      return "String";
    case tkClass:
      return "Class";
  }
  // Reached only for a value outside the declared enumerators.
  return "?";
}

// The property Name of Instance, or the error that it has none.
const TPropInfo& Require(TObject* Instance, std::string_view Name) {
  // A nullptr Instance also yields nullptr here, so a missing instance is reported as an unknown
  // property.
  const TPropInfo* prop = GetPropInfo(Instance, Name);
  if (prop == nullptr) throw EPropertyError(Format(SUnknownProperty, std::string(Name).c_str()));
  return *prop;
}

// Prop, checked to be a property of Instance's class and of one of the Kinds.
const TPropInfo& Checked(TObject* Instance, const TPropInfo* Prop, TTypeKinds Kinds,
                         TTypeKind Wanted) {
  // A nil Prop is a caller error, so it is asserted instead of being reported as EPropertyError.
  RTL_ASSERT(Prop != nullptr, "TypInfo: Prop <> nil");
  // The instance's class must be the declaring class or descend from it, so a record taken from an
  // unrelated class never reaches its accessor.
  if (Instance == nullptr || !Instance->ClassInfo().InheritsFrom(*Prop->Declarer))
    throw EPropertyError(Format(SUnknownProperty, Prop->Name.c_str()));
  // Wanted only names the kind in the message: GetOrdProp on a string property reports "not of
  // kind Integer" even where an enumeration would also do.
  if (!Kinds.Contains(Prop->PropType.Kind))
    throw EPropertyError(Format(SInvalidPropertyType, Prop->Name.c_str(), KindName(Wanted)));
  return *Prop;
}

[[noreturn]] void ReadOnly(const TPropInfo& Prop) {
  throw EPropertyError(Format(SReadOnlyProperty, Prop.Name.c_str()));
}

}  // namespace

namespace typinfo_detail {
// The accessors are left empty, and the property makers fill in those of the kind.
TPropInfo MakeProp(std::string Name, TTypeKind Kind, std::string TypeName) {
  TPropInfo p;
  p.Name = std::move(Name);
  p.PropType.Kind = Kind;
  p.PropType.Name = std::move(TypeName);
  return p;
}
}  // namespace typinfo_detail

TTypeInfo IntegerTypeInfo() { return {tkInteger, "Integer", nullptr, {}}; }
TTypeInfo BooleanTypeInfo() { return {tkEnumeration, "Boolean", nullptr, {"False", "True"}}; }
TTypeInfo EnumTypeInfo(std::string Name, std::vector<std::string> ValueNames) {
  return {tkEnumeration, std::move(Name), nullptr, std::move(ValueNames)};
}

// ---- Registry of classes ----------------------------------------------------------------

namespace {
const TClassInfo* GetClassIn(const TClassRegistry& registry, std::string_view ClassName) {
  for (const TClassInfo* c : registry.Classes)
    if (SameText(c->Name, ClassName)) return c;
  return nullptr;
}

void RegisterIn(TClassRegistry& registry, const TClassInfo& Class,
                std::vector<TPropInfo> Properties) {
  // Relaxed is enough because every store happens under the same lock this call holds. A class
  // already registered is left as it is, and the new Properties are dropped.
  if (Class.TypeData.load(std::memory_order_relaxed) != nullptr) return;
  // Names are compared with SameText, so "TFoo" and "tfoo" count as the same name.
  if (const TClassInfo* same = GetClassIn(registry, Class.Name); same != nullptr && same != &Class)
    throw EInvalidOperation(Format(SDuplicateClass, Class.Name));
  const TClassInfo* parent = Class.Parent;
  // A parent without a parent of its own is the root, which need not be registered.
  if (parent != nullptr && parent->Parent != nullptr &&
      parent->TypeData.load(std::memory_order_relaxed) == nullptr)
    throw EInvalidOperation(Format(SParentNotRegistered, Class.Name, parent->Name));

  auto data = std::make_unique<TClassTypeData>();
  data->Own = std::move(Properties);
  data->All = parent != nullptr ? Published(*parent) : NoProperties;
  // Own is not resized after this point, so &prop stays valid. For example, parent All [A, B] and
  // Own [b, C] give [A, b, C]: b takes B's place and C is appended.
  for (TPropInfo& prop : data->Own) {
    prop.Declarer = &Class;
    auto same = std::find_if(data->All.begin(), data->All.end(),
                             [&](const TPropInfo* p) { return SameText(p->Name, prop.Name); });
    if (same != data->All.end())
      *same = &prop;
    else
      data->All.push_back(&prop);
  }
  // With room reserved, the push_backs below cannot throw once TypeData is published, so a
  // published record is always owned by Data.
  registry.Data.reserve(registry.Data.size() + 1);
  registry.Classes.reserve(registry.Classes.size() + 1);
  Class.TypeData.store(data.get(), std::memory_order_release);
  registry.Data.push_back(std::move(data));
  registry.Classes.push_back(&Class);
}
}  // namespace

void RegisterClass(const TClassInfo& Class, std::vector<TPropInfo> Properties) {
  Registry().With(
      [&](TClassRegistry& registry) { RegisterIn(registry, Class, std::move(Properties)); });
}

// The pointer stays usable after the lock is released, because class records and their entries
// last for the run.
const TClassInfo* GetClass(std::string_view ClassName) {
  return Registry().With(
      [&](const TClassRegistry& registry) { return GetClassIn(registry, ClassName); });
}

const TClassInfo& FindClass(std::string_view ClassName) {
  const TClassInfo* c = GetClass(ClassName);
  if (c == nullptr) throw EClassNotFound(Format(SClassNotFound, std::string(ClassName).c_str()));
  return *c;
}

std::vector<const TClassInfo*> RegisteredClasses() {
  // The copy is taken under the lock, so callers iterate over it without holding the lock.
  return Registry().With([](const TClassRegistry& registry) { return registry.Classes; });
}

std::vector<const TClassInfo*> GetDescendantClasses(const TClassInfo& Ancestor) {
  const std::vector<const TClassInfo*> classes = RegisteredClasses();
  std::vector<const TClassInfo*> result;
  for (const TClassInfo* c : classes)
    if (c != &Ancestor && c->InheritsFrom(Ancestor)) result.push_back(c);
  return result;
}

// ---- Property information ---------------------------------------------------------------

const TPropInfo* GetPropInfo(const TClassInfo& Class, std::string_view Name) {
  // An override already took its ancestor's place in All, so the first match is the most derived
  // declaration.
  for (const TPropInfo* p : Published(Class))
    if (SameText(p->Name, Name)) return p;
  return nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, std::string_view Name) {
  return Instance == nullptr ? nullptr : GetPropInfo(Instance->ClassInfo(), Name);
}

bool IsPublishedProp(const TObject* Instance, std::string_view Name) {
  return GetPropInfo(Instance, Name) != nullptr;
}

const std::vector<const TPropInfo*>& GetPropInfos(const TClassInfo& Class) {
  return Published(Class);
}

std::vector<const TPropInfo*> GetPropList(const TClassInfo& Class, TTypeKinds Kinds,
                                          bool SortList) {
  std::vector<const TPropInfo*> result;
  for (const TPropInfo* p : Published(Class))
    if (Kinds.Contains(p->PropType.Kind)) result.push_back(p);
  if (SortList)
    std::stable_sort(result.begin(), result.end(), [](const TPropInfo* a, const TPropInfo* b) {
      return CompareText(a->Name, b->Name) < 0;
    });
  return result;
}

// ---- Reading and writing ----------------------------------------------------------------

std::string GetStrProp(TObject* Instance, const TPropInfo* Prop) {
  // tkLString only names the expected kind in an error message.
  return Checked(Instance, Prop, tkStrings, tkLString).GetString(*Instance);
}

std::string GetStrProp(TObject* Instance, std::string_view Name) {
  return GetStrProp(Instance, &Require(Instance, Name));
}

void SetStrProp(TObject* Instance, const TPropInfo* Prop, const std::string& Value) {
  const TPropInfo& p = Checked(Instance, Prop, tkStrings, tkLString);
  // The kind is checked before the setter, so a write of the wrong kind reports a kind error even
  // on a read-only property.
  if (!p.SetString) ReadOnly(p);
  p.SetString(*Instance, Value);
}

void SetStrProp(TObject* Instance, std::string_view Name, const std::string& Value) {
  SetStrProp(Instance, &Require(Instance, Name), Value);
}

int64_t GetOrdProp(TObject* Instance, const TPropInfo* Prop) {
  return Checked(Instance, Prop, tkOrdinals, tkInteger).GetOrdinal(*Instance);
}

int64_t GetOrdProp(TObject* Instance, std::string_view Name) {
  return GetOrdProp(Instance, &Require(Instance, Name));
}

void SetOrdProp(TObject* Instance, const TPropInfo* Prop, int64_t Value) {
  const TPropInfo& p = Checked(Instance, Prop, tkOrdinals, tkInteger);
  if (!p.SetOrdinal) ReadOnly(p);
  p.SetOrdinal(*Instance, Value);
}

void SetOrdProp(TObject* Instance, std::string_view Name, int64_t Value) {
  SetOrdProp(Instance, &Require(Instance, Name), Value);
}

std::string GetEnumName(const TTypeInfo& Type, int64_t Value) {
  // For Boolean, 1 gives "True", while 2 or -1 give "".
  if (Value < 0 || Value >= static_cast<int64_t>(Type.EnumNames.size())) return std::string();
  return Type.EnumNames[static_cast<size_t>(Value)];
}

int64_t GetEnumValue(const TTypeInfo& Type, std::string_view Name) {
  for (size_t i = 0; i < Type.EnumNames.size(); ++i)
    if (SameText(Type.EnumNames[i], Name)) return static_cast<int64_t>(i);
  return -1;
}

TObject* GetObjectProp(TObject* Instance, const TPropInfo* Prop, const TClassInfo* MinClass) {
  TObject* value = Checked(Instance, Prop, {tkClass}, tkClass).GetObject(*Instance);
  // An object of another class gives nullptr here instead of an error.
  if (value != nullptr && MinClass != nullptr && !value->InheritsFrom(*MinClass)) return nullptr;
  return value;
}

TObject* GetObjectProp(TObject* Instance, std::string_view Name, const TClassInfo* MinClass) {
  return GetObjectProp(Instance, &Require(Instance, Name), MinClass);
}

void SetObjectProp(TObject* Instance, const TPropInfo* Prop, TObject* Value) {
  const TPropInfo& p = Checked(Instance, Prop, {tkClass}, tkClass);
  if (!p.SetObject) ReadOnly(p);
  // Checked against the class record here; the setter made by ObjectProperty checks again with
  // dynamic_cast before it calls the class.
  if (Value != nullptr && !Value->InheritsFrom(*p.PropType.ClassType))
    throw EPropertyError(Format(SInvalidPropertyValue, p.Name.c_str()));
  p.SetObject(*Instance, Value);
}

void SetObjectProp(TObject* Instance, std::string_view Name, TObject* Value) {
  SetObjectProp(Instance, &Require(Instance, Name), Value);
}

const TClassInfo* GetObjectPropClass(const TPropInfo* Prop) {
  // Unlike Checked, a nil Prop yields nullptr here instead of failing an assertion.
  return Prop != nullptr && Prop->PropType.Kind == tkClass ? Prop->PropType.ClassType : nullptr;
}

}  // namespace platform::rtl
