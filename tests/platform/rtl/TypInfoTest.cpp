/*
 * Exercises the runtime type information. The class registry is checked for case-insensitive
 * lookup and for refusing taken names and unregistered parents. Property lists are checked
 * filtered by kind, sorted by name or in declaration order. Properties are read and written by
 * name as strings, ordinals and objects, along with the errors each raises. The fixture registers
 * the test classes before every test, and repeating a registration keeps one entry per class. A
 * last test registers classes on one thread while other threads look up classes and properties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "TestClasses.h"
#include "platform/rtl/TypInfo.h"
#include "support/ThreadsTogether.h"

using namespace platform::rtl;
using namespace test_classes;

namespace {

class TypInfo : public ::testing::Test {
 protected:
  // Registration runs before every test; since a class already present keeps its first entry,
  // later runs add nothing.
  void SetUp() override { RegisterTestClasses(); }
};

// The names joined by commas, for one-line comparisons.
std::string Join(const std::vector<std::string>& Names) {
  // A comma goes before every name but the first, and an empty list gives an empty string.
  std::string result;
  for (const std::string& n : Names) {
    if (!result.empty()) result += ',';
    result += n;
  }
  return result;
}
// The names of property records, joined, for example "Name,Tag".
std::string Names(const std::vector<const TPropInfo*>& Props) {
  std::vector<std::string> names;
  for (const TPropInfo* p : Props) names.push_back(p->Name);
  return Join(names);
}
std::string Names(const std::vector<const TClassInfo*>& Classes) {
  std::vector<std::string> names;
  for (const TClassInfo* c : Classes) names.emplace_back(c->Name);
  return Join(names);
}

// The message of the E that Action raises.
template <class E>
std::string RaisedText(const std::function<void()>& Action) {
  // Exceptions of any other type propagate and fail the test. When nothing is raised, a marker is
  // returned that no expected message equals.
  try {
    Action();
  } catch (const E& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

// ---- Registry ---------------------------------------------------------------------------

TEST_F(TypInfo, RegisteredClassesAreFoundByNameIgnoringCase) {
  struct Case {
    const char* name;
    const TClassInfo* expected;
  };
  const Case cases[] = {
      {"TTestButton", &TTestButton::StaticClassInfo()},
      {"ttestbutton", &TTestButton::StaticClassInfo()},
      {"TCOMPONENT", &TComponent::StaticClassInfo()},
      {"TStringList", &TStringList::StaticClassInfo()},
      {"TAction", &TAction::StaticClassInfo()},
      {"TPicture", &TPicture::StaticClassInfo()},
      {"TTestNothing", nullptr},
      {"", nullptr},
  };
  // Lookup ignores case; an unknown name and the empty name both give null.
  for (const Case& c : cases) EXPECT_EQ(GetClass(c.name), c.expected) << c.name;
  // FindClass returns a reference and raises EClassNotFound where GetClass would give null.
  EXPECT_EQ(&FindClass("tcollectionitem"), &TCollectionItem::StaticClassInfo());
  EXPECT_EQ(RaisedText<EClassNotFound>([] { FindClass("TTestNothing"); }),
            "Class TTestNothing not found");
}

TEST_F(TypInfo, ClassRecordsCarryNameUnitAndParent) {
  struct Case {
    const TClassInfo* cls;
    const char* name;
    const char* unit;
    const TClassInfo* parent;
  };
  const Case cases[] = {
      {&TPersistent::StaticClassInfo(), "TPersistent", "Classes", &TObject::StaticClassInfo()},
      {&TComponent::StaticClassInfo(), "TComponent", "Classes", &TPersistent::StaticClassInfo()},
      {&TCollection::StaticClassInfo(), "TCollection", "Classes", &TPersistent::StaticClassInfo()},
      {&TAction::StaticClassInfo(), "TAction", "ActnList", &TBasicAction::StaticClassInfo()},
      {&TTestForm::StaticClassInfo(), "TTestForm", "TestForms", &TComponent::StaticClassInfo()},
      {&TTestFixedLabel::StaticClassInfo(), "TTestFixedLabel", "TestControls",
       &TTestLabel::StaticClassInfo()},
  };
  // Unit names come from each RTL_CLASS_INFO declaration: library classes report their library
  // unit, test classes their own.
  for (const Case& c : cases) {
    EXPECT_STREQ(c.cls->Name, c.name);
    EXPECT_STREQ(c.cls->UnitName, c.unit) << c.name;
    EXPECT_EQ(c.cls->Parent, c.parent) << c.name;
  }
  // ClassName and ClassInfo come from the record the class declares, even for a class several
  // levels deep.
  TTestFixedLabel label(nullptr);
  EXPECT_EQ(label.ClassName(), "TTestFixedLabel");
  EXPECT_EQ(&label.ClassInfo(), &TTestFixedLabel::StaticClassInfo());
}

TEST_F(TypInfo, RegisteringAgainKeepsOneEntry) {
  // A snapshot of the registry, to compare with after everything is registered again.
  const auto before = RegisteredClasses();
  RegisterTestClasses();
  // Registering again without a property list neither adds an entry nor replaces the first
  // registration's properties.
  RegisterClass(TTestButton::StaticClassInfo());
  EXPECT_EQ(RegisteredClasses(), before);
  EXPECT_EQ(std::count(before.begin(), before.end(), &TTestButton::StaticClassInfo()), 1);
  // The first registration's properties stay.
  EXPECT_NE(GetPropInfo(TTestButton::StaticClassInfo(), "Action"), nullptr);
}

namespace other {
// A second class under a name the test classes already use.
class TTestLabel : public TComponent {
  // It has the same name as test_classes::TTestLabel but a different record, so its registration
  // must fail on the name.
  RTL_CLASS_INFO(TTestLabel, TComponent, "OtherUnit")
};
class TOrphanParent : public TComponent {
  RTL_CLASS_INFO(TOrphanParent, TComponent, "OtherUnit")
};
// Its parent is never registered, so registering it must fail.
class TOrphanChild : public TOrphanParent {
  RTL_CLASS_INFO(TOrphanChild, TOrphanParent, "OtherUnit")
};
}  // namespace other

TEST_F(TypInfo, RegistrationRefusesATakenNameAndAMissingParent) {
  EXPECT_EQ(
      RaisedText<EInvalidOperation>([] { RegisterClass(other::TTestLabel::StaticClassInfo()); }),
      "A class named TTestLabel already exists");
  EXPECT_EQ(
      RaisedText<EInvalidOperation>([] { RegisterClass(other::TOrphanChild::StaticClassInfo()); }),
      "Class TOrphanChild is registered before its parent TOrphanParent");
  // A refused registration leaves no entry, and the name TTestLabel still maps to the first class.
  EXPECT_EQ(GetClass("TOrphanChild"), nullptr);
  EXPECT_EQ(GetClass("TTestLabel"), &TTestLabel::StaticClassInfo());
}

TEST_F(TypInfo, DescendantClassesInRegistrationOrder) {
  struct Case {
    const TClassInfo* ancestor;
    const char* expected;
  };
  // Descendants come in registration order and include grandchildren, such as TTestFixedLabel
  // under TTestControl; a leaf class has none.
  const Case cases[] = {
      {&TTestControl::StaticClassInfo(),
       "TTestLabel,TTestFixedLabel,TTestButton,TTestMemo,TTestListView"},
      {&TTestLabel::StaticClassInfo(), "TTestFixedLabel"},
      {&TTestFixedLabel::StaticClassInfo(), ""},
      {&TBasicAction::StaticClassInfo(), "TAction"},
      {&TCollectionItem::StaticClassInfo(), "TTestListColumn"},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(GetDescendantClasses(*c.ancestor)), c.expected);
  // The ancestor itself is never in its own list, while a class several levels down, such as
  // TTestForm, appears exactly once.
  const auto persistent = GetDescendantClasses(TPersistent::StaticClassInfo());
  EXPECT_EQ(std::count(persistent.begin(), persistent.end(), &TPersistent::StaticClassInfo()), 0);
  EXPECT_EQ(std::count(persistent.begin(), persistent.end(), &TTestForm::StaticClassInfo()), 1);
}

// ---- Property lists ---------------------------------------------------------------------

TEST_F(TypInfo, PropertiesListByKindSortedByName) {
  // A filter is a set of type kinds; a property is listed when its kind is in the set.
  const TTypeKinds textsAndObjects{tkString, tkLString, tkWString, tkClass};
  struct Case {
    const TClassInfo* cls;
    TTypeKinds kinds;
    const char* expected;
  };
  // Results are sorted by name. Visible and Enabled are Booleans of kind tkEnumeration, so they
  // list with Alignment, and TStringList and TObject publish nothing.
  const Case cases[] = {
      {&TComponent::StaticClassInfo(), tkAny, "Name,Tag"},
      {&TTestButton::StaticClassInfo(), textsAndObjects, "Action,Caption,Font,Hint,Name"},
      {&TTestButton::StaticClassInfo(), tkOrdinals, "Enabled,Tag,Visible"},
      {&TTestButton::StaticClassInfo(), {tkClass}, "Action,Font"},
      {&TTestMemo::StaticClassInfo(), textsAndObjects, "Font,Hint,Lines,Name"},
      {&TTestMemo::StaticClassInfo(), {tkEnumeration}, "Alignment,Enabled,Visible"},
      {&TTestListView::StaticClassInfo(), {tkClass}, "Columns,Font"},
      {&TTestListColumn::StaticClassInfo(), tkAny, "Caption,Width"},
      {&TAction::StaticClassInfo(), tkStrings, "Caption,Hint,Name"},
      {&TTestFont::StaticClassInfo(), tkAny, "Name,Size"},
      {&TStringList::StaticClassInfo(), tkAny, ""},
      {&TObject::StaticClassInfo(), tkAny, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Names(GetPropList(*c.cls, c.kinds)), c.expected) << c.cls->Name;
}

TEST_F(TypInfo, InheritedPropertiesComeFirstInDeclarationOrder) {
  // Unsorted lists start with the root class's properties and then give each descendant's own in
  // registration order.
  EXPECT_EQ(Names(GetPropInfos(TTestButton::StaticClassInfo())),
            "Name,Tag,Hint,Font,Visible,Enabled,Caption,Action");
  EXPECT_EQ(Names(GetPropList(TTestButton::StaticClassInfo(), tkAny, false)),
            "Name,Tag,Hint,Font,Visible,Enabled,Caption,Action");
  // Published again, Caption keeps its place and takes the descendant's record.
  EXPECT_EQ(Names(GetPropInfos(TTestFixedLabel::StaticClassInfo())),
            "Name,Tag,Hint,Font,Visible,Enabled,Caption");
  // Declarer is the class whose registration supplied the record: the republished Caption points
  // at TTestFixedLabel, the inherited Hint at TTestControl.
  const TPropInfo* caption = GetPropInfo(TTestFixedLabel::StaticClassInfo(), "Caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Declarer, &TTestFixedLabel::StaticClassInfo());
  EXPECT_EQ(GetPropInfo(TTestLabel::StaticClassInfo(), "Caption")->Declarer,
            &TTestLabel::StaticClassInfo());
  EXPECT_EQ(GetPropInfo(TTestButton::StaticClassInfo(), "Hint")->Declarer,
            &TTestControl::StaticClassInfo());
}

TEST_F(TypInfo, PropertiesAreLookedUpByNameIgnoringCase) {
  TTestButton button(nullptr);
  struct Case {
    const char* name;
    const char* found;  // nullptr: none
    TTypeKind kind;
  };
  // A dotted path is not resolved, Lines is no button property, and the empty name matches
  // nothing. String properties report tkLString and Booleans tkEnumeration.
  const Case cases[] = {
      {"Caption", "Caption", tkLString}, {"caption", "Caption", tkLString},
      {"ACTION", "Action", tkClass},     {"Visible", "Visible", tkEnumeration},
      {"tag", "Tag", tkInteger},         {"Font.Name", nullptr, tkClass},
      {"Lines", nullptr, tkClass},       {"", nullptr, tkClass},
  };
  for (const Case& c : cases) {
    const TPropInfo* p = GetPropInfo(&button, c.name);
    if (c.found == nullptr) {
      EXPECT_EQ(p, nullptr) << c.name;
      EXPECT_FALSE(IsPublishedProp(&button, c.name)) << c.name;
      continue;
    }
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(p->Name, c.found);
    EXPECT_EQ(p->PropType.Kind, c.kind) << c.name;
  }
  // A null instance gives no record.
  EXPECT_EQ(GetPropInfo(nullptr, "Caption"), nullptr);
  EXPECT_EQ(GetPropInfo(&button, "Visible")->PropType.Name, "Boolean");
  // GetObjectPropClass gives the declared class of an object property and null for any other
  // property.
  EXPECT_EQ(GetObjectPropClass(GetPropInfo(&button, "Action")), &TBasicAction::StaticClassInfo());
  EXPECT_EQ(GetObjectPropClass(GetPropInfo(&button, "Caption")), nullptr);
}

TEST_F(TypInfo, ASubclassWithoutItsOwnRecordPublishesItsParentsProperties) {
  // TLocalButton declares no class record, yet its properties are reached through TTestButton's
  // and ClassName still reports the local name.
  class TLocalButton : public TTestButton {
   public:
    using TTestButton::TTestButton;
  };
  TLocalButton button(nullptr);
  SetStrProp(&button, "Caption", "OK");
  EXPECT_EQ(button.Caption(), "OK");
  EXPECT_EQ(button.ClassName(), "TLocalButton");
}

// ---- Reading and writing ----------------------------------------------------------------

TEST_F(TypInfo, StringPropertiesReadAndWriteThroughTheClass) {
  // The label and button are created with the form as owner and are not deleted here; the column
  // gets no owner, so a unique_ptr frees it.
  TTestForm form(nullptr);
  auto* label = new TTestLabel(&form);
  auto* button = new TTestButton(&form);
  auto* column = new TTestListColumn(nullptr);
  std::unique_ptr<TTestListColumn> columnOwner(column);
  struct Case {
    TObject* instance;
    const char* name;
    const char* value;
    std::function<std::string()> direct;
  };
  // Names match ignoring case, as with "caption", and the empty string can be written. Writing
  // Name through the property renames the component, which FindComponent then finds ignoring case.
  const Case cases[] = {
      {&form, "Caption", "Mantenimiento", [&] { return form.Caption(); }},
      {label, "Caption", "&Nombre:", [&] { return label->Caption(); }},
      {label, "Hint", "Escriba el nombre", [&] { return label->Hint(); }},
      {button, "caption", "Aceptar", [&] { return button->Caption(); }},
      {button, "Name", "ButtonOK", [&] { return button->Name(); }},
      {column, "Caption", "Apellidos", [&] { return column->Caption(); }},
      {label, "Caption", "", [&] { return label->Caption(); }},
  };
  for (const Case& c : cases) {
    // Each value is checked both through the class's own getter and through GetStrProp.
    SetStrProp(c.instance, c.name, c.value);
    EXPECT_EQ(c.direct(), c.value) << c.name;
    EXPECT_EQ(GetStrProp(c.instance, c.name), c.value) << c.name;
  }
  EXPECT_EQ(form.FindComponent("buttonok"), button);
}

TEST_F(TypInfo, ReadOnlyPropertiesAreReadButNeverWritten) {
  TTestForm form(nullptr);
  form.SetName("Main");
  TTestFixedLabel fixed(nullptr);
  fixed.SetCaption("Fixed");
  EXPECT_EQ(GetStrProp(&form, "FormId"), "F-Main");
  EXPECT_FALSE(GetPropInfo(&form, "FormId")->IsWritable());
  // Writing a property registered without a setter raises EPropertyError and leaves the value as
  // it was.
  EXPECT_EQ(RaisedText<EPropertyError>([&] { SetStrProp(&form, "FormId", "X"); }),
            "Property FormId is read-only");
  EXPECT_EQ(RaisedText<EPropertyError>([&] { SetStrProp(&fixed, "Caption", "Moved"); }),
            "Property Caption is read-only");
  EXPECT_EQ(fixed.Caption(), "Fixed");
  // The parent class still publishes its Caption writable.
  TTestLabel label(nullptr);
  SetStrProp(&label, "Caption", "Moved");
  EXPECT_EQ(label.Caption(), "Moved");
}

TEST_F(TypInfo, AccessRefusesMissingPropertiesAndOtherKinds) {
  TTestButton button(nullptr);
  TTestLabel label(nullptr);
  struct Case {
    std::function<void()> action;
    const char* message;
  };
  // A null instance, an unknown name and a record taken from another class all report a missing
  // property. A kind mismatch names the kind the accessor expects.
  const Case cases[] = {
      {[&] { GetStrProp(&button, "Lines"); }, "Property Lines does not exist"},
      {[&] { SetStrProp(&button, "Font.Name", "Arial"); }, "Property Font.Name does not exist"},
      {[&] { GetStrProp(nullptr, "Caption"); }, "Property Caption does not exist"},
      {[&] { GetStrProp(&button, "Tag"); }, "Property Tag is not of kind String"},
      {[&] { SetStrProp(&button, "Font", "Arial"); }, "Property Font is not of kind String"},
      {[&] { GetOrdProp(&button, "Caption"); }, "Property Caption is not of kind Integer"},
      {[&] { GetObjectProp(&button, "Visible"); }, "Property Visible is not of kind Class"},
      // A record of one class used on an object of another.
      {[&] { GetStrProp(&label, GetPropInfo(&button, "Caption")); },
       "Property Caption does not exist"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RaisedText<EPropertyError>(c.action), c.message) << c.message;
}

TEST_F(TypInfo, OrdinalPropertiesReadAndWriteIntegersBooleansAndEnumerations) {
  TTestMemo memo(nullptr);
  // Ordinal accessors carry integers, Booleans and enumerations alike: false is 0, true is 1, and
  // an enumeration stores its ordinal.
  SetOrdProp(&memo, "Tag", -42);
  EXPECT_EQ(memo.Tag(), -42);
  SetOrdProp(&memo, "Visible", 0);
  EXPECT_FALSE(memo.Visible());
  EXPECT_EQ(GetOrdProp(&memo, "Visible"), 0);
  EXPECT_EQ(GetOrdProp(&memo, "Enabled"), 1);
  SetOrdProp(&memo, "Alignment", taCenter);
  EXPECT_EQ(memo.Alignment(), taCenter);

  const TTypeInfo& alignment = GetPropInfo(&memo, "Alignment")->PropType;
  EXPECT_EQ(alignment.Name, "TTestAlignment");
  // GetEnumName gives an empty string past the last value; GetEnumValue matches names ignoring
  // case and gives -1 for an unknown one.
  EXPECT_EQ(GetEnumName(alignment, GetOrdProp(&memo, "Alignment")), "taCenter");
  EXPECT_EQ(GetEnumValue(alignment, "TARIGHTJUSTIFY"), taRightJustify);
  EXPECT_EQ(GetEnumValue(alignment, "taNone"), -1);
  EXPECT_EQ(GetEnumName(alignment, 3), "");
  // The Boolean type carries names too, so 1 reads as True.
  EXPECT_EQ(GetEnumName(GetPropInfo(&memo, "Visible")->PropType, 1), "True");
}

TEST_F(TypInfo, ObjectPropertiesAreReadWithAndWithoutAMinimumClass) {
  TTestMemo memo(nullptr);
  TTestListView list(nullptr);
  struct Case {
    TObject* instance;
    const char* name;
    const TClassInfo* minClass;
    TObject* expected;
  };
  // With a minimum class, null comes back when the held object is not of that class or a
  // descendant. The font is a TPersistent but not a TStrings, and the columns are a TCollection
  // but not a TComponent.
  const Case cases[] = {
      {&memo, "Font", nullptr, memo.Font()},
      {&memo, "Font", &TPersistent::StaticClassInfo(), memo.Font()},
      {&memo, "Font", &TStrings::StaticClassInfo(), nullptr},
      {&memo, "Lines", &TStrings::StaticClassInfo(), memo.Lines()},
      {&memo, "Lines", &TCollection::StaticClassInfo(), nullptr},
      {&list, "Columns", &TCollection::StaticClassInfo(), list.Columns()},
      {&list, "Columns", &TComponent::StaticClassInfo(), nullptr},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetObjectProp(c.instance, c.name, c.minClass), c.expected) << c.name;

  // The object's own properties are reached through it, as a path Font.Name does.
  auto* font = GetObjectProp(&memo, "Font");
  SetStrProp(font, "Name", "Arial");
  EXPECT_EQ(memo.Font()->Name(), "Arial");
}

TEST_F(TypInfo, ObjectPropertiesAreWrittenOnlyWithObjectsOfTheirClass) {
  TTestMemo memo(nullptr);
  TTestFont font;
  font.SetName("Courier");
  font.SetSize(10);
  SetObjectProp(&memo, "Font", &font);
  EXPECT_EQ(memo.Font()->Name(), "Courier");  // the memo's setter copies the font
  EXPECT_EQ(memo.Font()->Size(), 10);
  EXPECT_NE(memo.Font(), &font);

  TStringList notAFont;
  // An object not of the property's class is refused, and the memo's font keeps its values.
  EXPECT_EQ(RaisedText<EPropertyError>([&] { SetObjectProp(&memo, "Font", &notAFont); }),
            "Invalid value for property Font");
  EXPECT_EQ(memo.Font()->Name(), "Courier");
}

TEST_F(TypInfo, StringListPropertiesHoldLinesAndCopyOnWrite) {
  TTestMemo memo(nullptr);
  memo.Lines()->SetText("uno\ndos\ntres");
  // The memo's own list comes back, so a change made through it shows in the memo.
  auto* lines = static_cast<TStrings*>(GetObjectProp(&memo, "Lines", &TStrings::StaticClassInfo()));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->Count(), 3);
  lines->Put(1, "two");
  EXPECT_EQ(memo.Lines()->Get(1), "two");

  TStringList replacement;
  replacement.Add("one");
  SetObjectProp(&memo, "Lines", &replacement);
  // Writing Lines copies the replacement's lines; Text ends each line with CR LF.
  EXPECT_EQ(memo.Lines()->Text(), "one\r\n");
  EXPECT_NE(memo.Lines(), &replacement);
}

TEST_F(TypInfo, CollectionPropertiesLeadToTheirItemsProperties) {
  TTestListView list(nullptr);
  list.Columns()->Add();
  list.Columns()->Add();
  auto* columns =
      static_cast<TCollection*>(GetObjectProp(&list, "Columns", &TCollection::StaticClassInfo()));
  ASSERT_NE(columns, nullptr);
  // ItemClass is the record through which each item's published properties are listed.
  EXPECT_EQ(columns->ItemClass().Name, std::string("TTestListColumn"));
  EXPECT_EQ(Names(GetPropList(columns->ItemClass(), tkStrings)), "Caption");
  // Columns[1].Caption
  SetStrProp(columns->Items(1), "Caption", "Importe");
  EXPECT_EQ(list.Column(1)->Caption(), "Importe");
  EXPECT_EQ(GetStrProp(columns->Items(0), "Caption"), "");
  SetOrdProp(columns->Items(0), "Width", 120);
  EXPECT_EQ(list.Column(0)->Width(), 120);
}

// ---- Threads ----------------------------------------------------------------------------

// A class record made at run time, with one integer property of its own.
struct TLateClass {
  // Info points into Name's buffer, which works because Name is declared, and so initialized,
  // before Info.
  explicit TLateClass(int N)
      : Name("TLateClass" + std::to_string(N)),
        Info{Name.c_str(), &TObject::StaticClassInfo(), "LateUnit"} {}
  std::string Name;
  TClassInfo Info;
};

// Classes registered on one thread while others look classes and properties up: every answer
// is the registered record or, for a class not registered yet, none; a class found already
// publishes its property.
TEST_F(TypInfo, ClassesRegisteredWhileOtherThreadsLookUp) {
  constexpr int kThreads = 4;
  constexpr int kLate = 300;
  static std::vector<std::unique_ptr<TLateClass>> Late;  // registered records live for the run
  // First marks where this run's records start, so running the test again in one process makes
  // fresh names.
  const size_t First = Late.size();
  for (int n = 0; n < kLate; ++n)
    Late.push_back(std::make_unique<TLateClass>(static_cast<int>(First) + n));
  // Each thread keeps its own error count, so no two threads write the same counter.
  std::array<int, kThreads> Wrong{};
  testsupport::RunTogether(kThreads, [&](int t) {
    int& W = Wrong[static_cast<size_t>(t)];
    for (int n = 0; n < kLate; ++n) {
      const TLateClass& C = *Late[First + static_cast<size_t>(n)];
      // Thread 0 registers the late classes one by one while the other threads only look up.
      if (t == 0) {
        TPropInfo Tag;
        Tag.Name = "Tag";
        Tag.PropType = IntegerTypeInfo();
        // Each late class publishes a Tag property whose getter returns 7.
        Tag.GetOrdinal = [](TObject&) { return int64_t{7}; };
        std::vector<TPropInfo> Properties;
        Properties.push_back(std::move(Tag));
        RegisterClass(C.Info, std::move(Properties));
        continue;
      }
      for (int k = 0; k < 20; ++k) {
        if (GetClass("TTestButton") != &TTestButton::StaticClassInfo()) ++W;
        if (GetPropInfo(TTestButton::StaticClassInfo(), "Caption") == nullptr) ++W;
        // (n * 7 + k) % kLate spreads picks over the whole set, registered or not yet; for
        // example, n = 10 and k = 3 picks class 73.
        const TLateClass& Other = *Late[First + static_cast<size_t>((n * 7 + k) % kLate)];
        const TClassInfo* Found = GetClass(Other.Name);
        // A class not found yet is allowed, but a found one must be exactly its record and already
        // publish Tag, so a class may not become visible before its properties.
        if (Found != nullptr && (Found != &Other.Info || GetPropInfo(*Found, "Tag") == nullptr))
          ++W;
      }
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(Wrong[static_cast<size_t>(t)], 0) << t;
  // Once all threads have run, every late class is registered under its own name.
  for (int n = 0; n < kLate; ++n)
    EXPECT_EQ(GetClass(Late[First + static_cast<size_t>(n)]->Name),
              &Late[First + static_cast<size_t>(n)]->Info);
}

}  // namespace
