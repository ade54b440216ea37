// Free notification of the component model: components that refer to others without owning
// them are told when those go away.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/rtl/Component.h"

namespace {

using platform::rtl::opRemove;
using platform::rtl::TComponent;
using platform::rtl::TOperation;

class Listener : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<TComponent*> Removed;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove) Removed.push_back(AComponent);
  }
};

TEST(ComponentNotification, BothSidesAreToldOfTheOthersDestruction) {
  Listener A(nullptr);
  auto* B = new Listener(nullptr);
  A.FreeNotification(B);
  A.FreeNotification(B);  // once only
  const auto Address = reinterpret_cast<std::uintptr_t>(B);
  delete B;
  ASSERT_EQ(A.Removed.size(), 1u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(A.Removed[0]), Address);

  auto* C = new Listener(nullptr);
  C->FreeNotification(&A);
  {
    Listener D(nullptr);
    D.FreeNotification(C);
  }
  EXPECT_EQ(C->Removed.size(), 1u);
  delete C;
  EXPECT_EQ(A.Removed.size(), 2u);
}

TEST(ComponentNotification, RemovedRequestsAreNotTold) {
  Listener A(nullptr);
  auto* B = new Listener(nullptr);
  A.FreeNotification(B);
  A.RemoveFreeNotification(B);
  delete B;
  EXPECT_TRUE(A.Removed.empty());
}

TEST(ComponentNotification, OwnerIsToldWhenAnOwnedComponentGoes) {
  Listener Owner(nullptr);
  auto* Owned = new TComponent(&Owner);
  delete Owned;
  ASSERT_EQ(Owner.Removed.size(), 1u);
  EXPECT_EQ(Owner.ComponentCount(), 0);
}

TEST(ComponentNotification, ComponentsThatAskedAboutEachOtherFreeInEitherOrder) {
  for (int First = 0; First < 2; ++First) {
    auto* A = new Listener(nullptr);
    auto* B = new Listener(nullptr);
    A->FreeNotification(B);
    B->FreeNotification(A);
    delete (First == 0 ? A : B);
    Listener* Left = First == 0 ? B : A;
    EXPECT_EQ(Left->Removed.size(), 1u);
    delete Left;
  }
}

}  // namespace
