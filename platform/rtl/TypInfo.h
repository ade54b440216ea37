// Run-time type information of published properties and the registry of classes by name.
// Each unit registers its persistent classes by hand in a register function that start-up
// calls in order, a class after its parent; nothing is registered by static initialisation.
// A class publishes its parent's properties and its own; one that registers nothing of its
// own (or is never registered) publishes what its nearest registered ancestor does. The
// registry is process-wide and safe from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

RTL_EXCEPTION(EPropertyError, Exception)  // a property missing, read-only or of another kind
RTL_EXCEPTION(EClassNotFound, Exception)  // FindClass of a name nobody registered

inline constexpr const char* SUnknownProperty = "Property %s does not exist";
inline constexpr const char* SReadOnlyProperty = "Property %s is read-only";
inline constexpr const char* SInvalidPropertyType = "Property %s is not of kind %s";
inline constexpr const char* SInvalidPropertyValue = "Invalid value for property %s";
inline constexpr const char* SClassNotFound = "Class %s not found";
inline constexpr const char* SDuplicateClass = "A class named %s already exists";
inline constexpr const char* SParentNotRegistered = "Class %s is registered before its parent %s";

// Kinds of property types: strings come as short, long and wide strings, Boolean is an
// enumeration, objects are of class kind whatever their class (string lists and
// collections are class-kind properties whose class descends from TStrings or TCollection).
enum TTypeKind { tkInteger, tkEnumeration, tkString, tkClass, tkLString, tkWString };

using TTypeKinds = TEnumSet<TTypeKind>;

inline constexpr TTypeKinds tkStrings{tkString, tkLString, tkWString};
inline constexpr TTypeKinds tkOrdinals{tkInteger, tkEnumeration};
inline constexpr TTypeKinds tkAny{tkInteger, tkEnumeration, tkString,
                                  tkClass,   tkLString,     tkWString};

// The type of a property: its kind and name ("string", "Integer", "Boolean", the name of an
// enumeration or class), the declared class of a class-kind property, the value names of
// an enumeration in order.
struct TTypeInfo {
  TTypeKind Kind;
  std::string Name;
  const TClassInfo* ClassType = nullptr;
  std::vector<std::string> EnumNames;
};

// One published property. Exactly the accessors of its kind are set (strings, ordinals or
// objects); a read-only property has no setter. Read and write through the routines below.
struct TPropInfo {
  std::string Name;
  TTypeInfo PropType;
  const TClassInfo* Declarer = nullptr;  // the class that publishes it, set by registration

  std::function<std::string(TObject&)> GetString;
  std::function<void(TObject&, const std::string&)> SetString;
  std::function<int64_t(TObject&)> GetOrdinal;
  std::function<void(TObject&, int64_t)> SetOrdinal;
  std::function<TObject*(TObject&)> GetObject;
  std::function<void(TObject&, TObject*)> SetObject;

  bool IsWritable() const { return SetString || SetOrdinal || SetObject; }
};

// The published properties a class registers, and with its ancestors' in the order they
// were declared, ancestors first; a name published again takes its ancestor's place.
struct TClassTypeData {
  std::vector<TPropInfo> Own;
  std::vector<const TPropInfo*> All;
};

// ---- Registry of classes ----------------------------------------------------------------

// Registers Class with the properties it publishes itself, in declaration order. Its parent
// must be registered already (EInvalidOperation otherwise), except the root class.
// Registering the same class again changes nothing; another class of a registered name
// raises EInvalidOperation "A class named %s already exists".
void RegisterClass(const TClassInfo& Class, std::vector<TPropInfo> Properties = {});
// The registered class of that name (a-z case ignored), or nullptr.
const TClassInfo* GetClass(std::string_view ClassName);
// As GetClass; EClassNotFound "Class %s not found" when none is registered.
const TClassInfo& FindClass(std::string_view ClassName);
// The registered classes in registration order.
std::vector<const TClassInfo*> RegisteredClasses();
// The registered classes that descend from Ancestor (not Ancestor itself), in registration
// order.
std::vector<const TClassInfo*> GetDescendantClasses(const TClassInfo& Ancestor);

// ---- Property information ---------------------------------------------------------------

// The published property Name (a-z case ignored) of Class or Instance; nullptr when there
// is none or no instance.
const TPropInfo* GetPropInfo(const TClassInfo& Class, std::string_view Name);
const TPropInfo* GetPropInfo(const TObject* Instance, std::string_view Name);
bool IsPublishedProp(const TObject* Instance, std::string_view Name);
// Every published property of Class in declaration order, ancestors' first.
const std::vector<const TPropInfo*>& GetPropInfos(const TClassInfo& Class);
// The published properties of Class whose kind is in Kinds, sorted by name (a-z case
// ignored) unless asked for in declaration order.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& Class, TTypeKinds Kinds,
                                          bool SortList = true);

// ---- Reading and writing ----------------------------------------------------------------
// Every routine raises EPropertyError: "Property %s does not exist" for a name the
// instance's class does not publish, "Property %s is not of kind %s" for a property of
// another kind, "Property %s is read-only" for a write to a property without setter.
// Errors of the class's own getters and setters pass to the caller.

std::string GetStrProp(TObject* Instance, const TPropInfo* Prop);
std::string GetStrProp(TObject* Instance, std::string_view Name);
void SetStrProp(TObject* Instance, const TPropInfo* Prop, const std::string& Value);
void SetStrProp(TObject* Instance, std::string_view Name, const std::string& Value);

// Integers and enumerations (Boolean: 0 False, 1 True) by ordinal value.
int64_t GetOrdProp(TObject* Instance, const TPropInfo* Prop);
int64_t GetOrdProp(TObject* Instance, std::string_view Name);
void SetOrdProp(TObject* Instance, const TPropInfo* Prop, int64_t Value);
void SetOrdProp(TObject* Instance, std::string_view Name, int64_t Value);
// The name of an enumeration's value; "" out of range. The value of a name (a-z case
// ignored); -1 when unknown.
std::string GetEnumName(const TTypeInfo& Type, int64_t Value);
int64_t GetEnumValue(const TTypeInfo& Type, std::string_view Name);

// The object a class-kind property holds; with MinClass, nullptr unless the object is one
// of MinClass or a descendant.
TObject* GetObjectProp(TObject* Instance, const TPropInfo* Prop,
                       const TClassInfo* MinClass = nullptr);
TObject* GetObjectProp(TObject* Instance, std::string_view Name,
                       const TClassInfo* MinClass = nullptr);
// Writes an object or nullptr; an object not of the property's class raises EPropertyError
// "Invalid value for property %s".
void SetObjectProp(TObject* Instance, const TPropInfo* Prop, TObject* Value);
void SetObjectProp(TObject* Instance, std::string_view Name, TObject* Value);
// The declared class of a class-kind property; nullptr for other kinds.
const TClassInfo* GetObjectPropClass(const TPropInfo* Prop);

// ---- Publishing properties --------------------------------------------------------------
// Makers of property records for RegisterClass. C is the publishing class; Get and Set are
// its member functions (or any callables taking a C&), the getter without argument, the
// setter with the new value. Leaving out the setter makes the property read-only.

namespace typinfo_detail {
// The instance as the publishing class; an instance of another class is refused, so a
// property record can never reach into an object of the wrong type.
template <class C>
C& As(TObject& Instance, const std::string& Name) {
  if (auto* typed = dynamic_cast<C*>(&Instance)) return *typed;
  throw EPropertyError(Format(SUnknownProperty, Name.c_str()));
}
TPropInfo MakeProp(std::string Name, TTypeKind Kind, std::string TypeName);
}  // namespace typinfo_detail

template <class C, class G>
TPropInfo StringProperty(std::string Name, G Get) {
  TPropInfo p = typinfo_detail::MakeProp(std::move(Name), tkLString, "string");
  p.GetString = [Get, n = p.Name](TObject& o) -> std::string {
    return std::invoke(Get, typinfo_detail::As<C>(o, n));
  };
  return p;
}
template <class C, class G, class S>
TPropInfo StringProperty(std::string Name, G Get, S Set) {
  TPropInfo p = StringProperty<C>(std::move(Name), Get);
  p.SetString = [Set, n = p.Name](TObject& o, const std::string& v) {
    std::invoke(Set, typinfo_detail::As<C>(o, n), v);
  };
  return p;
}

template <class C, class G>
TPropInfo OrdinalProperty(std::string Name, TTypeInfo Type, G Get) {
  TPropInfo p = typinfo_detail::MakeProp(std::move(Name), Type.Kind, std::move(Type.Name));
  p.PropType.EnumNames = std::move(Type.EnumNames);
  p.GetOrdinal = [Get, n = p.Name](TObject& o) -> int64_t {
    return static_cast<int64_t>(std::invoke(Get, typinfo_detail::As<C>(o, n)));
  };
  return p;
}
template <class C, class G, class S>
TPropInfo OrdinalProperty(std::string Name, TTypeInfo Type, G Get, S Set) {
  TPropInfo p = OrdinalProperty<C>(std::move(Name), std::move(Type), Get);
  p.SetOrdinal = [Set, n = p.Name](TObject& o, int64_t v) {
    using TValue = std::invoke_result_t<G, C&>;
    std::invoke(Set, typinfo_detail::As<C>(o, n), static_cast<std::decay_t<TValue>>(v));
  };
  return p;
}

// The types of the ordinal kinds the class library publishes.
TTypeInfo IntegerTypeInfo();
TTypeInfo BooleanTypeInfo();
TTypeInfo EnumTypeInfo(std::string Name, std::vector<std::string> ValueNames);

template <class C, class... A>
TPropInfo IntegerProperty(std::string Name, A... Accessors) {
  return OrdinalProperty<C>(std::move(Name), IntegerTypeInfo(), Accessors...);
}
template <class C, class... A>
TPropInfo BooleanProperty(std::string Name, A... Accessors) {
  return OrdinalProperty<C>(std::move(Name), BooleanTypeInfo(), Accessors...);
}

// A class-kind property whose declared class is T (T declares its class record).
template <class C, class T, class G>
TPropInfo ObjectProperty(std::string Name, G Get) {
  const TClassInfo& type = T::StaticClassInfo();
  TPropInfo p = typinfo_detail::MakeProp(std::move(Name), tkClass, type.Name);
  p.PropType.ClassType = &type;
  p.GetObject = [Get, n = p.Name](TObject& o) -> TObject* {
    T* value = std::invoke(Get, typinfo_detail::As<C>(o, n));
    return value;
  };
  return p;
}
template <class C, class T, class G, class S>
TPropInfo ObjectProperty(std::string Name, G Get, S Set) {
  TPropInfo p = ObjectProperty<C, T>(std::move(Name), Get);
  p.SetObject = [Set, n = p.Name](TObject& o, TObject* v) {
    T* typed = dynamic_cast<T*>(v);
    if (v != nullptr && typed == nullptr)
      throw EPropertyError(Format(SInvalidPropertyValue, n.c_str()));
    std::invoke(Set, typinfo_detail::As<C>(o, n), typed);
  };
  return p;
}

}  // namespace platform::rtl
