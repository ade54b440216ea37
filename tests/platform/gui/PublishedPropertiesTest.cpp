// The controls of a real window read and written by property name, as code that knows
// nothing of the toolkit does.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include <string>

#include "GuiTestApplication.h"
#include "platform/gui/Forms.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/TypInfo.h"

using namespace platform::gui;
using platform::rtl::GetPropInfo;
using platform::rtl::GetPropList;
using platform::rtl::GetStrProp;
using platform::rtl::SetStrProp;
using platform::rtl::TPropInfo;

namespace {

class PublishedProperties : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGuiClasses();
    Form.reset(CreateForm<TForm>(nullptr));
    // The form's name and caption are the same string, so cases can address the form by that name
    // through Find.
    Form->SetName("FRMPortero");
    Form->SetCaption("FRMPortero");
    auto add = [this](TControl* Control, const char* Name) {
      Control->SetName(Name);
      Control->SetParent(Form.get());
    };
    add(new TLabel(Form.get()), "Label1");
    add(new TEdit(Form.get()), "EditName");
    add(new TButton(Form.get()), "Button1");
    add(new TCheckBox(Form.get()), "CheckBoxSSL");
    Form->Show();
  }

  // The form by its own name, or one of its controls.
  TControl* Find(const std::string& Name) {
    // The form's own name is matched exactly. Any other name goes to the components the form owns,
    // which gives null when there is none.
    if (Name == Form->Name()) return Form.get();
    return static_cast<TControl*>(Form->FindComponent(Name));
  }

  // The text the toolkit shows for a control.
  std::string Shown(const std::string& Name) {
    QWidget* w = WidgetOf(*Find(Name));
    // Labels, edits and buttons (including the check box) show their own text. Anything else, here
    // the form, shows its window title.
    if (auto* label = qobject_cast<QLabel*>(w)) return FromQString(label->text());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return FromQString(edit->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return FromQString(button->text());
    return FromQString(w->windowTitle());
  }

  std::unique_ptr<TForm> Form;
};

TEST_F(PublishedProperties, TextsOfAWindowAreWrittenAndReadByName) {
  struct Case {
    const char* component;
    const char* property;
    const char* value;
  };
  // The lowercase "label1" and "caption" show that names match regardless of case. The UTF-8 value
  // must round-trip, and the last case clears the edit again.
  const Case cases[] = {
      {"FRMPortero", "Caption", "Portero"},
      {"Label1", "Caption", "Nombre"},
      {"label1", "caption", "Usuario"},
      {"EditName", "Text", "jos\xC3\xA9"},
      {"Button1", "Caption", "Autenticar DB"},
      {"CheckBoxSSL", "Caption", "SSL"},
      {"EditName", "Text", ""},
  };
  for (const Case& c : cases) {
    TControl* target = Find(c.component);
    ASSERT_NE(target, nullptr) << c.component;
    SetStrProp(target, c.property, c.value);
    // Looks the control up by its stored name rather than the case's spelling, because Find
    // compares the form's name exactly.
    EXPECT_EQ(Shown(target->Name()), c.value) << c.component;
    EXPECT_EQ(GetStrProp(target, c.property), c.value) << c.component;
  }
}

TEST_F(PublishedProperties, EachControlPublishesItsTextsAndItsName) {
  struct Case {
    const char* component;
    const char* unit;
    const char* texts;
  };
  // Each list is written in name order, the order the join below must produce.
  const Case cases[] = {
      {"FRMPortero", "Forms", "Caption,Name"},     {"Label1", "StdCtrls", "Caption,Name"},
      {"EditName", "StdCtrls", "Name,Text"},       {"Button1", "StdCtrls", "Caption,Name"},
      {"CheckBoxSSL", "StdCtrls", "Caption,Name"},
  };
  for (const Case& c : cases) {
    TControl* target = Find(c.component);
    ASSERT_NE(target, nullptr) << c.component;
    EXPECT_STREQ(target->ClassInfo().UnitName, c.unit) << c.component;
    std::string names;
    // Only string-kind properties are joined, separated by commas.
    for (const TPropInfo* p : GetPropList(target->ClassInfo(), platform::rtl::tkStrings)) {
      if (!names.empty()) names += ',';
      names += p->Name;
    }
    EXPECT_EQ(names, c.texts) << c.component;
  }
  // The name written through the type information is the toolkit's object name too.
  SetStrProp(Form->FindComponent("Button1"), "Name", "ButtonOK");
  EXPECT_EQ(FromQString(WidgetOf(*Find("ButtonOK"))->objectName()), "ButtonOK");
  // The form publishes no Text, so the lookup gives null.
  EXPECT_EQ(GetPropInfo(Form.get(), "Text"), nullptr);
}

TEST_F(PublishedProperties, TheApplicationObjectIsKnownBelowTheGui) {
  ASSERT_NE(Application(), nullptr);
  // The runtime layer reaches the same application object as the GUI layer.
  EXPECT_EQ(platform::rtl::ApplicationComponent(), Application());
}

}  // namespace
