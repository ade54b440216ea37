// The design-time state of components and the designer of their root.
#include <gtest/gtest.h>

#include "platform/rtl/Component.h"

using namespace platform::rtl;

namespace {

// Counts calls to Modified; the tests below only compare designer pointers.
class TCountingDesigner : public IDesignerNotify {
 public:
  void Modified() override { ++Count; }
  int Count = 0;
};

// True when csDesigning is in the component's state set.
bool Designing(const TComponent& C) { return C.ComponentState().Contains(csDesigning); }

TEST(ComponentDesign, DesigningReachesEveryOwnedComponent) {
  TComponent form(nullptr);
  auto* panel = new TComponent(&form);
  auto* button = new TComponent(panel);
  EXPECT_FALSE(Designing(form));
  // With one argument the flag reaches every owned component at any depth: panel and button both.
  form.SetDesigning(true);
  EXPECT_TRUE(Designing(form));
  EXPECT_TRUE(Designing(*panel));
  EXPECT_TRUE(Designing(*button));
  // With a second argument of false only panel changes, so button keeps designing.
  panel->SetDesigning(false, false);
  EXPECT_FALSE(Designing(*panel));
  EXPECT_TRUE(Designing(*button));
  form.SetDesigning(false);
  EXPECT_FALSE(Designing(*button));
}

TEST(ComponentDesign, AComponentInsertedIntoADesignedOneIsDesigned) {
  TComponent form(nullptr);
  form.SetDesigning(true);
  auto* created = new TComponent(&form);
  // A component created under a designing owner is marked designing, as is one inserted later.
  EXPECT_TRUE(Designing(*created));
  auto* moved = new TComponent(nullptr);
  form.InsertComponent(moved);
  EXPECT_TRUE(Designing(*moved));
  TComponent running(nullptr);
  EXPECT_FALSE(Designing(running));
}

TEST(ComponentDesign, TheRootsDesignerIsFoundFromAnyOwnedComponent) {
  TCountingDesigner designer;
  TComponent form(nullptr);
  auto* panel = new TComponent(&form);
  auto* button = new TComponent(panel);
  EXPECT_EQ(button->FindRootDesigner(), nullptr);
  form.SetDesigner(&designer);
  EXPECT_EQ(button->FindRootDesigner(), &designer);
  EXPECT_EQ(form.FindRootDesigner(), &designer);
  // Only the root's designer counts.
  TCountingDesigner inner;
  // The search walks up to the root owner, so panel's own designer is passed over.
  panel->SetDesigner(&inner);
  EXPECT_EQ(button->FindRootDesigner(), &designer);
}

TEST(ComponentDesign, DestroyingIsSeenByTheOwnerWhileTold) {
  class TWatcher : public TComponent {
   public:
    using TComponent::TComponent;
    bool SawDestroying = false;

   protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
      // Records whether the component being removed already has csDestroying set when its owner is
      // told.
      if (Operation == opRemove)
        SawDestroying = AComponent->ComponentState().Contains(csDestroying);
    }
  };
  TWatcher owner(nullptr);
  auto* child = new TComponent(&owner);
  EXPECT_FALSE(child->ComponentState().Contains(csDestroying));
  delete child;
  EXPECT_TRUE(owner.SawDestroying);
}

}  // namespace
