// Free notification of the component model: components that refer to others without owning
// them are told when those go away.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Component.h"
#include "support/ThreadsTogether.h"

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

// Components on several threads ask to be told about one shared component, and stop asking,
// at once (as storages on several threads watch the fields of one table): the shared one,
// freed at the end, tells exactly the ones still asking, once each.
TEST(ComponentNotification, ThreadsAskAboutOneComponentAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kWatchers = 50;
  // Told of every watcher that goes away, on that watcher's thread: a plain component, which
  // keeps nothing of what it is told.
  auto* Shared = new TComponent(nullptr);
  std::array<std::vector<std::unique_ptr<Listener>>, kThreads> Watchers;
  testsupport::RunTogether(kThreads, [&](int t) {
    std::vector<std::unique_ptr<Listener>>& Own = Watchers[static_cast<size_t>(t)];
    for (int n = 0; n < kWatchers; ++n) Own.push_back(std::make_unique<Listener>(nullptr));
    for (int Round = 0; Round < 200; ++Round) {
      for (auto& W : Own) W->FreeNotification(Shared);
      for (size_t n = 0; n < Own.size(); n += 2) Own[n]->RemoveFreeNotification(Shared);
      // A watcher that goes away unasks by its destruction.
      Own[1] = std::make_unique<Listener>(nullptr);
    }
  });
  delete Shared;
  for (const auto& Own : Watchers)
    for (size_t n = 0; n < Own.size(); ++n)
      EXPECT_EQ(Own[n]->Removed.size(), n % 2 == 1 && n != 1 ? 1u : 0u) << n;
}

}  // namespace
