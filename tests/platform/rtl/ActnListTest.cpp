/*
 * Tests how a TAction hands its caption, hint and states to the clients linked to it, whether
 * through the published Action property or a hand-made TActionLink. The tests also cover
 * relinking, clearing, freeing either side, clients lacking the action's properties, running the
 * OnExecute handler, and refusal of objects that are not actions. In the fixture the form owns one
 * action and two buttons; each test links only what it needs.
 */
#include <gtest/gtest.h>

#include "TestClasses.h"
#include "platform/rtl/ActnList.h"

using namespace platform::rtl;
using namespace test_classes;

namespace {

class ActionLink : public ::testing::Test {
 protected:
  // The test classes are registered before any object is made. Only Plain gets a caption of its
  // own, so it shows whether action texts reach unlinked buttons.
  void SetUp() override {
    RegisterTestClasses();
    Save = new TAction(&Form);
    Save->SetName("ActionSave");
    Save->SetCaption("&Guardar");
    Save->SetHint("Guarda los cambios");
    Linked = new TTestButton(&Form);
    Linked->SetName("ButtonSave");
    Plain = new TTestButton(&Form);
    Plain->SetName("ButtonCancel");
    Plain->SetCaption("Cancelar");
  }

  TTestForm Form{nullptr};
  TAction* Save = nullptr;
  TTestButton* Linked = nullptr;
  TTestButton* Plain = nullptr;
};

TEST_F(ActionLink, AssigningTheActionHandsTheClientItsTextsAndStates) {
  Save->SetEnabled(false);
  // Setting the property links the button and copies the caption, hint and disabled state at once.
  SetObjectProp(Linked, "Action", Save);
  EXPECT_EQ(Linked->Action(), Save);
  EXPECT_EQ(Save->ClientCount(), 1);
  EXPECT_EQ(Linked->Caption(), "&Guardar");
  EXPECT_EQ(Linked->Hint(), "Guarda los cambios");
  EXPECT_FALSE(Linked->Enabled());
  EXPECT_EQ(GetObjectProp(Linked, "Action", &TAction::StaticClassInfo()), Save);
  EXPECT_EQ(GetObjectProp(Plain, "Action"), nullptr);
}

TEST_F(ActionLink, TheActionsCaptionReachesItsClientsOnly) {
  Linked->SetAction(Save);
  SetStrProp(Save, "Caption", "&Save");
  EXPECT_EQ(Linked->Caption(), "&Save");
  EXPECT_EQ(Plain->Caption(), "Cancelar");
  Save->SetHint("Saves the changes");
  EXPECT_EQ(Linked->Hint(), "Saves the changes");
  Save->SetVisible(false);
  EXPECT_FALSE(Linked->Visible());
  EXPECT_TRUE(Plain->Visible());
}

TEST_F(ActionLink, AClientGivenItsOwnCaptionKeepsIt) {
  Linked->SetAction(Save);
  Linked->SetCaption("Mine");
  Save->SetCaption("&Save");
  EXPECT_EQ(Linked->Caption(), "Mine");
  // States follow whatever the client was set to.
  Linked->SetEnabled(false);
  Save->SetEnabled(false);
  Save->SetEnabled(true);
  EXPECT_TRUE(Linked->Enabled());
}

TEST_F(ActionLink, ClientsWithoutTheActionsPropertiesAreLeftAlone) {
  // A memo publishes Hint and the states but neither Caption nor Checked: linked by hand it
  // takes what it has and nothing else.
  TTestMemo memo(nullptr);
  // The memo and its link live on the stack and are destroyed at the end of the test. The memo
  // takes the hint and the visibility but gets no caption.
  TActionLink link(&memo);
  link.SetAction(Save);
  Save->SetCaption("Other");
  Save->SetChecked(true);
  Save->SetVisible(false);
  EXPECT_EQ(memo.Hint(), "Guarda los cambios");
  EXPECT_FALSE(memo.Visible());
  EXPECT_FALSE(IsPublishedProp(&memo, "Caption"));
  EXPECT_EQ(Save->ClientCount(), 1);
}

TEST_F(ActionLink, ChangingOrClearingTheActionLeavesTheFormerOne) {
  TAction* other = new TAction(&Form);
  other->SetCaption("Otra");
  Linked->SetAction(Save);
  Linked->SetAction(other);
  EXPECT_EQ(Save->ClientCount(), 0);
  EXPECT_EQ(other->ClientCount(), 1);
  EXPECT_EQ(Linked->Caption(), "Otra");
  Save->SetCaption("Otra");  // no longer a client: nothing happens to it
  Save->SetCaption("Cambiada");
  EXPECT_EQ(Linked->Caption(), "Otra");
  // Clearing the link through the property with nullptr unlinks the button, and it keeps the last
  // caption it was given.
  SetObjectProp(Linked, "Action", nullptr);
  EXPECT_EQ(other->ClientCount(), 0);
  EXPECT_EQ(Linked->Caption(), "Otra");
}

TEST_F(ActionLink, AFreedActionLeavesItsClientsWithoutAction) {
  Linked->SetAction(Save);
  // Freeing the action clears the client's Action, and the client keeps the caption last copied to
  // it.
  delete Save;
  EXPECT_EQ(Linked->Action(), nullptr);
  EXPECT_EQ(Linked->Caption(), "&Guardar");
}

TEST_F(ActionLink, AFreedClientLeavesTheAction) {
  Linked->SetAction(Save);
  Plain->SetAction(Save);
  // The freed client drops out of the action's clients, while Plain still receives updates.
  delete Linked;
  EXPECT_EQ(Save->ClientCount(), 1);
  Save->SetCaption("&Save");
  EXPECT_EQ(Plain->Caption(), "&Save");
}

TEST_F(ActionLink, ExecuteRunsTheHandler) {
  // Without a handler Execute reports false. With one, it reports true and passes the action as
  // the sender.
  EXPECT_FALSE(Save->Execute());
  TObject* sender = nullptr;
  Save->OnExecute = [&](TObject* Sender) { sender = Sender; };
  EXPECT_TRUE(Save->Execute());
  EXPECT_EQ(sender, Save);
}

TEST_F(ActionLink, TheActionPropertyRefusesObjectsThatAreNoAction) {
  TTestLabel label(nullptr);
  // A label is not a TAction, so the property throws and the button stays unlinked.
  EXPECT_THROW(SetObjectProp(Linked, "Action", &label), EPropertyError);
  EXPECT_EQ(Linked->Action(), nullptr);
}

}  // namespace
