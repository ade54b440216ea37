// Property paths and the class-level routines of the translator: a path leads from a
// component through its published properties to one string ("Caption", "Lines[2]",
// "Font.Name", "Columns[1].Caption"); these routines split and strip paths, list the paths a
// class offers, and read and write one step of a path through the type information.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/ActnList.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/TypInfo.h"

namespace translator {

using platform::rtl::TClassInfo;

// The deepest nesting level that scanning, applying and listing follow: a component's own
// property is level 0, so a path goes through at most four object or collection steps.
inline constexpr int MaxPropertyDepth = 4;

// What the first step of a path names.
enum TPropertyPathKind {
  pkPlain,       // Name: a string property
  pkStringList,  // Name[i]: line i of a string-list property
  pkObject,      // Name.Rest: Rest inside the object property Name
  pkCollection,  // Name[i].Rest: Rest inside item i of the collection property Name
};

// The path with the text between each pair of brackets removed: Items[3].Caption becomes
// Items[].Caption; an unclosed bracket drops the rest (Lines[2 becomes Lines[]).
std::string StripIndices(std::string_view Path);
// Splits Path at its first step: Head is the property name, Rest what follows the step
// (the index is not returned).
TPropertyPathKind SplitPropertyPath(std::string_view Path, std::string& Head, std::string& Rest);

// Root itself when its name is exactly Name; else the component Root owns under that name
// (ignoring case). Nil and false when neither.
bool FindFormComponent(platform::rtl::TComponent* Root, std::string_view Name,
                       platform::rtl::TComponent*& Component);
// Whether Instance's class publishes a property Name (any kind).
bool HasProperty(const platform::rtl::TObject* Instance, std::string_view Name);
// The string value of Instance's property Name, read from Instance's action when the
// property takes its text from it; false with an empty text when there is no such property.
bool GetPropertyText(platform::rtl::TObject* Instance, std::string_view Name, std::string& Text);
// Writes Text into Instance's property Name; false when there is no such property or it is
// read-only (nothing is attempted then).
bool SetPropertyText(platform::rtl::TObject* Instance, std::string_view Name,
                     const std::string& Text);
// Whether Instance's simple property Name (no "." or "[") takes its text from the TAction in
// its published "Action" property, which must publish Name too; Action is that action.
bool IsActionLinked(platform::rtl::TObject* Instance, std::string_view Name,
                    platform::rtl::TAction*& Action);
// The object in Instance's class-kind property Name when it is a MinClass (or descendant).
bool GetObjectProperty(const TClassInfo& MinClass, platform::rtl::TObject* Instance,
                       std::string_view Name, platform::rtl::TObject*& Obj);
// AClass is Base or descends from it; false for a nil AClass.
bool ClassInheritsFrom(const TClassInfo* AClass, const TClassInfo& Base);

// What WalkPropertyPath meets at the end of a path: a plain property Head of Instance, or the
// string list that Instance's property Head holds. Prefix is the path walked before Head.
using TPlainStep = std::function<void(const std::string& Prefix, platform::rtl::TObject* Instance,
                                      const std::string& Head)>;
using TLinesStep = std::function<void(const std::string& Prefix, platform::rtl::TStrings& Lines,
                                      const std::string& Head)>;
// Follows Path from Instance as scanning and applying do: through object steps ("Name.") and
// every item of collection steps ("Name[i]."), one level deeper each, never past
// MaxPropertyDepth; a missing or nil property ends the walk there.
void WalkPropertyPath(platform::rtl::TObject* Instance, const std::string& Path,
                      const TPlainStep& Plain, const TLinesStep& Lines,
                      const std::string& Prefix = "", int Level = 0);

// Adds to Results the translatable paths of AClass (string properties, string lists with
// "[]", the paths inside persistent non-component objects, and inside collection items when
// Instance holds the collection), each after Prefix, sorted by name per level; "Name" is
// skipped at every level. Objects are followed at most MaxPropertyDepth levels deep, so a
// class that holds its own class stops there.
void EnumClassProperties(const TClassInfo* AClass, platform::rtl::TObject* Instance,
                         platform::rtl::TStrings& Results, const std::string& Prefix);

}  // namespace translator
