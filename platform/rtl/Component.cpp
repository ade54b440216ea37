/*
 * Implements ownership and free notification for components. An owner keeps the components it owns
 * in insertion order and deletes them from the end when it is destroyed. Each component also keeps
 * a list of the components linked to it by FreeNotification, and every link is stored on both
 * sides. Destruction runs in a fixed order: mark csDestroying, tell the linked components, free
 * the owned ones, then tell the owner and leave it.
 */
#include "platform/rtl/Component.h"

#include <algorithm>
#include <mutex>

#include "platform/rtl/TypInfo.h"

namespace platform::rtl {

namespace {
// A plain pointer read and set without any lock, unlike the notification lists below; it is not
// owned here.
TComponent* TheApplication = nullptr;
// Guards every component's list of free notifications. Components on several threads may ask
// about one shared component at once (storages watching the fields of one table), and each
// request changes both sides' lists: one lock for all of them, never held while a component
// is told.
std::mutex NotifyLock;
}  // namespace

TComponent* ApplicationComponent() { return TheApplication; }
void SetApplicationComponent(TComponent* Value) { TheApplication = Value; }

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Set first, so the components told below and the owned ones being freed can see that this one
  // is going away.
  FComponentState.Include(csDestroying);
  SendFreeNotifications();
  DestroyComponents();
  if (FOwner != nullptr) {
    // Skipped when the owner is the one freeing this component. DestroyComponents clears FOwner
    // before the delete, so the owner is neither told nor asked to remove an entry it has already
    // popped.
    FOwner->Notification(this, opRemove);
    FOwner->RemoveComponent(this);
  }
}

void TComponent::SetName(const std::string& NewName) { FName = NewName; }

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

IDesignerNotify* TComponent::FindRootDesigner() const {
  const TComponent* root = this;
  while (root->FOwner != nullptr) root = root->FOwner;
  return root->FDesigner;
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) throw EListError(Format(SListIndexError, Index));
  return FComponents[static_cast<size_t>(Index)];
}

TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty()) return nullptr;
  // When names repeat, the first match in insertion order wins.
  for (TComponent* c : FComponents)
    if (SameText(c->Name(), AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  // Inserting into the present owner leaves its place in the list unchanged.
  if (AComponent->FOwner == this) return;
  // The previous owner is not sent a Notification for the move.
  if (AComponent->FOwner != nullptr) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  // This only turns designing on; a component inserted into one not being designed keeps its own
  // state.
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it == FComponents.end()) return;
  FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

void TComponent::SendFreeNotifications() {
  for (;;) {
    TComponent* other = nullptr;
    {
      const std::lock_guard<std::mutex> guard(NotifyLock);
      // The list is re-read under the lock on each pass, so a link dropped during an earlier
      // Notification is not reported.
      if (FFreeNotifies.empty()) return;
      other = FFreeNotifies.back();
      FFreeNotifies.pop_back();
      // The link is removed from both sides before telling, so the other component will not later
      // notify this one when it is destroyed.
      auto it = std::find(other->FFreeNotifies.begin(), other->FFreeNotifies.end(), this);
      if (it != other->FFreeNotifies.end()) other->FFreeNotifies.erase(it);
    }
    // Called with the lock released, so Notification can call FreeNotification or
    // RemoveFreeNotification without deadlocking on NotifyLock.
    other->Notification(this, opRemove);
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  // A null component, or a link to itself, is ignored.
  if (AComponent == nullptr || AComponent == this) return;
  const std::lock_guard<std::mutex> guard(NotifyLock);
  // Each side is checked separately, so a link present on one side only is completed rather than
  // doubled.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
      AComponent->FFreeNotifies.end())
    AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (AComponent == nullptr) return;
  const std::lock_guard<std::mutex> guard(NotifyLock);
  auto mine = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (mine != FFreeNotifies.end()) FFreeNotifies.erase(mine);
  auto theirs = std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this);
  // Either side may already lack the link; each entry is removed only if present.
  if (theirs != AComponent->FFreeNotifies.end()) AComponent->FFreeNotifies.erase(theirs);
}

void TComponent::DestroyComponents() {
  // A component freed here may free others of this owner in its own destructor, so take
  // one at a time from the end instead of walking a snapshot.
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    FComponents.pop_back();
    // Clearing FOwner first keeps the child's destructor from notifying this owner or searching
    // its list.
    last->FOwner = nullptr;
    delete last;
  }
}

void RegisterComponentClasses() {
  // Name and Tag are published as string and integer properties through their getters and setters.
  RegisterClass(TComponent::StaticClassInfo(),
                {StringProperty<TComponent>("Name", &TComponent::Name, &TComponent::SetName),
                 IntegerProperty<TComponent>("Tag", &TComponent::Tag, &TComponent::SetTag)});
}

}  // namespace platform::rtl
