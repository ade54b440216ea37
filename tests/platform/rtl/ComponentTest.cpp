/*
 * Tests ownership in the component model: an owner frees what it owns, a freed component leaves
 * its owner, InsertComponent and RemoveComponent move ownership, and FindComponent finds a
 * component by name. TTracked appends its tag to a shared log from its destructor, so the log
 * shows the order of destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Component.h"

using platform::rtl::EListError;
using platform::rtl::TComponent;

namespace {

// Records the order in which components are freed.
class TTracked : public TComponent {
 public:
  // Log is held by reference, so it must outlive the component.
  TTracked(TComponent* AOwner, std::string Tag, std::vector<std::string>& Log)
      : TComponent(AOwner), FTag(std::move(Tag)), FLog(Log) {}
  ~TTracked() override { FLog.push_back(FTag); }

 private:
  std::string FTag;
  std::vector<std::string>& FLog;
};

TEST(Component, OwnerFreesOwnedComponentsLastCreatedFirst) {
  std::vector<std::string> log;
  {
    TTracked owner(nullptr, "owner", log);
    new TTracked(&owner, "a", log);
    auto* b = new TTracked(&owner, "b", log);
    new TTracked(b, "b1", log);
    new TTracked(&owner, "c", log);
    EXPECT_EQ(owner.ComponentCount(), 3);
  }
  // Each destructor logs before its TComponent base frees what it owns, so owner precedes c and b
  // precedes b1; owned components go last-created first.
  EXPECT_EQ(log, (std::vector<std::string>{"owner", "c", "b", "b1", "a"}));
}

TEST(Component, FreedComponentLeavesItsOwner) {
  TComponent owner(nullptr);
  auto* first = new TComponent(&owner);
  auto* second = new TComponent(&owner);
  delete first;
  ASSERT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), second);
}

TEST(Component, InsertMovesOwnershipAndRemoveGivesItUp) {
  TComponent a(nullptr), b(nullptr);
  auto* c = new TComponent(&a);
  b.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &b);
  EXPECT_EQ(a.ComponentCount(), 0);
  // RemoveComponent clears the owner without freeing c, so the test then takes c into a
  // unique_ptr.
  b.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_EQ(b.ComponentCount(), 0);
  std::unique_ptr<TComponent> held(c);  // now the holder's
}

TEST(Component, FindComponentFoldsAsciiCaseAndIgnoresEmptyNames) {
  TComponent owner(nullptr);
  auto* unnamed = new TComponent(&owner);
  auto* edit = new TComponent(&owner);
  edit->SetName("EditName");
  EXPECT_EQ(owner.FindComponent("editname"), edit);
  EXPECT_EQ(owner.FindComponent("EDITNAME"), edit);
  EXPECT_EQ(owner.FindComponent("EditNames"), nullptr);
  // An empty name finds nothing, even though unnamed has an empty name.
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(unnamed->Name(), "");
}

TEST(Component, ComponentsOutOfRangeRaisesTheListIndexError) {
  TComponent owner(nullptr);
  new TComponent(&owner);
  for (int index : {-1, 1}) {
    try {
      owner.Components(index);
      ADD_FAILURE() << index;
    } catch (const EListError& e) {
      // Components reports a bad index with the same list error text as TList.
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

}  // namespace
