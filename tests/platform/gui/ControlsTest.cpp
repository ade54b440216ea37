/*
 * Tests the control layer over the widget toolkit: each test builds controls on a fresh hidden
 * form through the fixture, then checks both the control's own properties and, through WidgetOf,
 * what the underlying widget shows. Bounds, visibility, tab order against the toolkit's focus
 * chain, enabled state, freeing by owner or parent, font inheritance and the point-size to
 * pixel-height conversion are covered.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "GuiTestApplication.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/StdCtrls.h"

using namespace platform::gui;

namespace {

struct FormFixture : ::testing::Test {
  // The fixture frees the form when each test ends, and with it every control that Add gave the
  // form to own.
  std::unique_ptr<TForm> Form{CreateForm<TForm>(nullptr)};

  template <class C>
  C* Add(const std::string& Name) {
    // The form owns the control, so FindComponent finds it by name; SetParent then places it on
    // the form and in its tab list.
    auto* control = new C(Form.get());
    control->SetName(Name);
    control->SetParent(Form.get());
    return control;
  }
};

using Controls = FormFixture;

TEST_F(Controls, BoundsReachTheWidgetInPixels) {
  TEdit* edit = Add<TEdit>("Edit");
  edit->SetBounds(80, 40, 241, 21);
  EXPECT_EQ(WidgetOf(*edit)->geometry(), QRect(80, 40, 241, 21));
  // Changing one side keeps the others: after Left 10 and Height 30 the rectangle is (10, 40, 241,
  // 30).
  edit->SetLeft(10);
  edit->SetHeight(30);
  EXPECT_EQ(WidgetOf(*edit)->geometry(), QRect(10, 40, 241, 30));
  EXPECT_EQ(edit->Left(), 10);
  EXPECT_EQ(edit->Height(), 30);
}

TEST_F(Controls, ChildrenShowWithTheirForm) {
  TLabel* label = Add<TLabel>("Label");
  TButton* hidden = Add<TButton>("Hidden");
  hidden->Hide();
  EXPECT_FALSE(Form->Visible());
  EXPECT_FALSE(WidgetOf(*Form)->isVisible());
  Form->Show();
  EXPECT_TRUE(WidgetOf(*label)->isVisible());
  EXPECT_FALSE(WidgetOf(*hidden)->isVisible());
  EXPECT_EQ(WidgetOf(*label)->parentWidget(), WidgetOf(*Form));
}

// The toolkit's focus chain from the first control, keeping the widgets that take Tab.
std::vector<std::string> FocusChain(TWinControl& Parent) {
  std::vector<std::string> names;
  // Precondition: Parent has at least one tab control, since front() of an empty list is
  // undefined. The chain is circular, so the walk stops on returning to the first widget.
  QWidget* first = WidgetOf(*Parent.TabList().front());
  QWidget* w = first;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == WidgetOf(Parent))
      names.push_back(w->objectName().toStdString());
    w = w->nextInFocusChain();
  } while (w != first);
  return names;
}

std::vector<std::string> TabNames(TWinControl& Parent) {
  std::vector<std::string> names;
  for (TWinControl* c : Parent.TabList()) names.push_back(c->Name());
  return names;
}

TEST_F(Controls, TabOrderMovesTheControlAndTheToolkitFollows) {
  struct Case {
    const char* control;
    int order;
    std::vector<std::string> expected;
  };
  // The label takes no tab stop, so the starting tab list is A, B, C, D.
  Add<TButton>("A");
  Add<TEdit>("B");
  Add<TLabel>("NoFocus");
  Add<TCheckBox>("C");
  Add<TEdit>("D");
  // Cases run in sequence, each starting from the previous result. For example, A at 3 goes from
  // D, A, B, C to D, B, C, A. Orders outside the range are clamped to the first or last place.
  const Case cases[] = {
      {"D", 0, {"D", "A", "B", "C"}},  {"A", 3, {"D", "B", "C", "A"}},
      {"B", 99, {"D", "C", "A", "B"}},  // past the end: last
      {"C", -5, {"C", "D", "A", "B"}},  // before the start: first
      {"A", 1, {"C", "A", "D", "B"}},
  };
  EXPECT_EQ(TabNames(*Form), (std::vector<std::string>{"A", "B", "C", "D"}));
  for (const Case& c : cases) {
    auto* control = static_cast<TWinControl*>(Form->FindComponent(c.control));
    control->SetTabOrder(c.order);
    EXPECT_EQ(TabNames(*Form), c.expected) << c.control << " -> " << c.order;
    EXPECT_EQ(FocusChain(*Form), c.expected) << c.control << " -> " << c.order;
    // After every move the orders are exactly 0 to n-1 with no gaps.
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(static_cast<TWinControl*>(Form->FindComponent(c.expected[i]))->TabOrder(),
                static_cast<int>(i));
  }
}

TEST_F(Controls, EnabledIsTheControlsOwnSetting) {
  TEdit* edit = Add<TEdit>("Edit");
  Form->SetEnabled(false);
  EXPECT_TRUE(edit->Enabled());
  EXPECT_FALSE(WidgetOf(*edit)->isEnabled());  // greyed out with its form
  Form->SetEnabled(true);
  edit->SetEnabled(false);
  EXPECT_FALSE(edit->Enabled());
}

TEST_F(Controls, FreedControlLeavesParentAndTabOrder) {
  TEdit* a = Add<TEdit>("A");
  TEdit* b = Add<TEdit>("B");
  Add<TEdit>("C");
  // Deleting a control removes it from its parent's controls, the tab list and the owner's names.
  // With two left, index 2 is out of range.
  delete b;
  EXPECT_EQ(TabNames(*Form), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(Form->ControlCount(), 2);
  EXPECT_EQ(Form->FindComponent("B"), nullptr);
  EXPECT_EQ(Form->Controls(0), a);
  EXPECT_THROW(Form->Controls(2), platform::rtl::EListError);
}

TEST_F(Controls, ParentFreesChildrenItDoesNotOwn) {
  // Owned by nobody, shown by the form: the form frees it (the sanitizer build checks).
  auto* orphan = new TEdit(nullptr);
  orphan->SetParent(Form.get());
  EXPECT_EQ(Form->ControlCount(), 1);
  // Resetting the form frees the orphan, which has no owner to free it.
  Form.reset();
}

TEST_F(Controls, ChildFontFollowsTheParentUntilSetItself) {
  TLabel* follower = Add<TLabel>("Follower");
  TLabel* own = Add<TLabel>("Own");
  own->Font().SetName("DejaVu Serif");
  EXPECT_FALSE(own->ParentFont());

  Form->Font().SetName("DejaVu Sans");
  Form->Font().SetSize(10);
  EXPECT_TRUE(follower->ParentFont());
  // Size 10 gives 10 × 96 / 72 = 13.33, rounded to 13 and stored negative. The own-font label
  // keeps the default -11 because only its name was set.
  EXPECT_EQ(follower->Font().Name(), "DejaVu Sans");
  EXPECT_EQ(follower->Font().Height(), -13);
  EXPECT_EQ(WidgetOf(*follower)->font().pixelSize(), 13);
  EXPECT_EQ(own->Font().Name(), "DejaVu Serif");
  EXPECT_EQ(own->Font().Height(), -11);

  // Turning ParentFont back on drops the label's own name for the form's font.
  own->SetParentFont(true);
  EXPECT_EQ(own->Font().Name(), "DejaVu Sans");
}

TEST(Font, SizeAndHeightConvertAt96PixelsPerInch) {
  struct Case {
    int size;
    int height;
  };
  // Height is minus size × 96 / 72 rounded: 8 gives 10.67, so -11; 12 gives 16; 1 gives 1.33, so
  // -1. Size reads back unchanged.
  const Case cases[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {1, -1}};
  for (const Case& c : cases) {
    TFont font;
    font.SetSize(c.size);
    EXPECT_EQ(font.Height(), c.height) << c.size;
    EXPECT_EQ(font.Size(), c.size) << c.size;
  }
  TFont font;
  EXPECT_EQ(font.Name(), "MS Sans Serif");
  EXPECT_EQ(font.Height(), -11);
}

}  // namespace
