/*
 * Splits property paths into steps and strips their indices, and follows a path from an object
 * through published properties with type information. WalkPropertyPath hands the last step to a
 * plain-property or string-list callback. It descends through object and collection steps, one
 * level per step, up to MaxPropertyDepth. EnumLevel goes the other way: it walks a class's
 * published string and class properties and lists the paths a walk could take. GetPropertyText,
 * SetPropertyText and IsActionLinked read or write one string property, and reading may be
 * redirected to a linked action.
 */
#include "translator/forms/PropertyPaths.h"

#include "platform/rtl/Collection.h"

namespace translator {

using platform::rtl::TAction;
using platform::rtl::TCollection;
using platform::rtl::TComponent;
using platform::rtl::TObject;
using platform::rtl::TPersistent;
using platform::rtl::TPropInfo;
using platform::rtl::TStrings;

// Trace: "Items[3].Caption" first copies "Items[", appends "]", skips to after the "]" at 7, then
// copies ".Caption", giving "Items[].Caption".
std::string StripIndices(std::string_view Path) {
  std::string Result;
  std::string_view S = Path;
  for (;;) {
    const size_t Open = S.find('[');
    if (Open == std::string_view::npos) {
      Result.append(S);
      return Result;
    }
    // The text up to and including the "[" is copied and the bracket is closed at once, so
    // whatever index stood inside is never copied.
    Result.append(S.substr(0, Open + 1));
    Result.push_back(']');
    // The closing bracket that matches this one: a "]" before the "[" belongs to the text
    // already copied and must not send the walk back over it.
    const size_t Close = S.find(']', Open + 1);
    if (Close == std::string_view::npos) return Result;
    S = S.substr(Close + 1);
  }
}

// Examples: "Font.Name" gives pkObject, Head "Font", Rest "Name". "Columns[1].Caption" gives
// pkCollection, Head "Columns", Rest "Caption". "Lines[2]" gives pkStringList with an empty Rest.
TPropertyPathKind SplitPropertyPath(std::string_view Path, std::string& Head, std::string& Rest) {
  const size_t Bracket = Path.find('[');
  const size_t Dot = Path.find('.');
  constexpr size_t None = std::string_view::npos;
  if (Bracket == None && Dot == None) {
    Head = Path;
    Rest.clear();
    return pkPlain;
  }
  // A dot wins only when it comes before any bracket. "Font.Items[0]" is therefore an object step
  // with Rest "Items[0]".
  if (Dot != None && (Bracket == None || Bracket > Dot)) {
    Head = Path.substr(0, Dot);
    Rest = Path.substr(Dot + 1);
    return pkObject;
  }
  Head = Path.substr(0, Bracket);
  const std::string_view R = Path.substr(Bracket + 1);
  const size_t Close = R.find(']');
  const size_t CloseDot = R.find("].");
  // A collection step needs the first "]" to be followed directly by a "."; otherwise the path is
  // a string list and Rest is whatever follows the first "]".
  if (CloseDot == Close) {
    // Also when R holds no "]": then the first character after the "[" is dropped.
    Rest = CloseDot == None ? R.substr(R.empty() ? 0 : 1) : R.substr(CloseDot + 2);
    return pkCollection;
  }
  Rest = R.substr(Close + 1);
  return pkStringList;
}

bool FindFormComponent(TComponent* Root, std::string_view Name, TComponent*& Component) {
  Component = nullptr;
  if (Root == nullptr) return false;
  // Root's own name is checked before the components it owns, so a match on Root itself hides an
  // owned component of the same name.
  if (Root->Name() == Name)
    Component = Root;
  else
    Component = Root->FindComponent(Name);
  return Component != nullptr;
}

bool HasProperty(const TObject* Instance, std::string_view Name) {
  return platform::rtl::GetPropInfo(Instance, Name) != nullptr;
}

bool GetPropertyText(TObject* Instance, std::string_view Name, std::string& Text) {
  TAction* Action = nullptr;
  // Reading follows the linked action, whereas SetPropertyText writes to Instance itself only.
  TObject* Source = IsActionLinked(Instance, Name, Action) ? Action : Instance;
  // Text is emptied after the source is chosen, so every false return leaves it empty.
  Text.clear();
  const TPropInfo* Prop = platform::rtl::GetPropInfo(Source, Name);
  if (Prop == nullptr) return false;
  Text = platform::rtl::GetStrProp(Source, Prop);
  return true;
}

bool SetPropertyText(TObject* Instance, std::string_view Name, const std::string& Text) {
  const TPropInfo* Prop = platform::rtl::GetPropInfo(Instance, Name);
  // A read-only property cannot take a translation: refused before any write is tried.
  if (Prop == nullptr || !Prop->IsWritable()) return false;
  platform::rtl::SetStrProp(Instance, Prop, Text);
  return true;
}

bool IsActionLinked(TObject* Instance, std::string_view Name, TAction*& Action) {
  Action = nullptr;
  // Only a single-step name can be action-linked; any path with a "." or "[" is read from Instance
  // itself.
  if (Name.find_first_of(".[") != std::string_view::npos) return false;
  const TPropInfo* Prop = platform::rtl::GetPropInfo(Instance, "Action");
  if (Prop == nullptr || Prop->PropType.Kind != platform::rtl::tkClass) return false;
  // A non-class "Action" property is refused above; dynamic_cast then turns any object that is not
  // a TAction into null.
  auto* Linked = dynamic_cast<TAction*>(platform::rtl::GetObjectProp(Instance, Prop));
  if (Linked == nullptr || !HasProperty(Linked, Name)) return false;
  Action = Linked;
  return true;
}

bool GetObjectProperty(const TClassInfo& MinClass, TObject* Instance, std::string_view Name,
                       TObject*& Obj) {
  Obj = nullptr;
  const TPropInfo* Prop = platform::rtl::GetPropInfo(Instance, Name);
  // Obj stays null when the property is missing or is not class-kind.
  if (Prop == nullptr || Prop->PropType.Kind != platform::rtl::tkClass) return false;
  Obj = platform::rtl::GetObjectProp(Instance, Prop, &MinClass);
  return Obj != nullptr;
}

bool ClassInheritsFrom(const TClassInfo* AClass, const TClassInfo& Base) {
  return AClass != nullptr && AClass->InheritsFrom(Base);
}

void WalkPropertyPath(TObject* Instance, const std::string& Path, const TPlainStep& Plain,
                      const TLinesStep& Lines, const std::string& Prefix, int Level) {
  // Level starts at 0 and is checked before splitting, so levels 0 to 4 are handled and a call at
  // level 5 does nothing.
  if (Level > MaxPropertyDepth) return;
  std::string Head, Rest;
  TObject* Obj = nullptr;
  switch (SplitPropertyPath(Path, Head, Rest)) {
    case pkPlain:
      Plain(Prefix, Instance, Head);
      break;
    case pkStringList:
      if (GetObjectProperty(TStrings::StaticClassInfo(), Instance, Head, Obj))
        Lines(Prefix, *static_cast<TStrings*>(Obj), Head);
      break;
    case pkObject:
      if (GetObjectProperty(TPersistent::StaticClassInfo(), Instance, Head, Obj))
        WalkPropertyPath(Obj, Rest, Plain, Lines, Prefix + Head + ".", Level + 1);
      break;
    case pkCollection:
      if (GetObjectProperty(TCollection::StaticClassInfo(), Instance, Head, Obj)) {
        auto* Items = static_cast<TCollection*>(Obj);
        // The index in Path is ignored: every item gets the same Rest. With three items,
        // "Columns[1].Caption" visits "Columns[0].", "Columns[1]." and "Columns[2]." with
        // "Caption" each.
        for (int i = 0; i < Items->Count(); ++i)
          WalkPropertyPath(Items->Items(i), Rest, Plain, Lines,
                           Prefix + Head + "[" + std::to_string(i) + "].", Level + 1);
      }
      break;
  }
}

namespace {

void EnumLevel(const TClassInfo* AClass, TObject* Instance, TStrings& Results,
               const std::string& Prefix, int Level) {
  // Instance may be null; then only class information is listed and collections are not expanded.
  if (AClass == nullptr || Level > MaxPropertyDepth) return;
  using namespace platform::rtl;
  const TTypeKinds Kinds{tkString, tkLString, tkWString, tkClass};
  for (const TPropInfo* P : platform::rtl::GetPropList(*AClass, Kinds)) {
    if (P->Name == "Name") continue;
    if (P->PropType.Kind != platform::rtl::tkClass) {
      Results.Add(Prefix + P->Name);
      continue;
    }
    const TClassInfo* PClass = P->PropType.ClassType;
    // String lists are tested first and listed as "Name[]" without descending into them.
    if (ClassInheritsFrom(PClass, TStrings::StaticClassInfo())) {
      Results.Add(Prefix + P->Name + "[]");
    } else if (ClassInheritsFrom(PClass, TPersistent::StaticClassInfo()) &&
               !PClass->InheritsFrom(TComponent::StaticClassInfo())) {
      TObject* Current = Instance != nullptr ? platform::rtl::GetObjectProp(Instance, P) : nullptr;
      EnumLevel(PClass, Current, Results, Prefix + P->Name + ".", Level + 1);
      // A live collection adds a second set of paths, "Name[].", listed from its item class. It is
      // passed no instance, so collections inside the items are not expanded.
      if (Instance != nullptr && PClass->InheritsFrom(TCollection::StaticClassInfo()))
        if (auto* Collection = dynamic_cast<TCollection*>(Current))
          EnumLevel(&Collection->ItemClass(), nullptr, Results, Prefix + P->Name + "[].",
                    Level + 1);
    }
  }
}

}  // namespace

void EnumClassProperties(const TClassInfo* AClass, TObject* Instance, TStrings& Results,
                         const std::string& Prefix) {
  // Listing starts at level 0, the same depth a component's own property has in WalkPropertyPath.
  EnumLevel(AClass, Instance, Results, Prefix, 0);
}

}  // namespace translator
