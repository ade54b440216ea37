// The class library's component: an object with a name that owns the components created
// with it as their owner and frees them when it is freed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"

namespace platform::rtl {

enum TOperation { opInsert, opRemove };

// States of a component: being designed (shown in a form designer rather than running) and
// being destroyed.
enum TComponentStateItem { csDesigning, csDestroying };
using TComponentState = TEnumSet<TComponentStateItem>;

// What a form designer offers the components it shows: it is told that the form changed.
class IDesignerNotify {
 public:
  virtual void Modified() = 0;

 protected:
  ~IDesignerNotify() = default;
};

class TComponent : public TPersistent {
  RTL_CLASS_INFO(TComponent, TPersistent, "Classes")

 public:
  // Owner, when given, takes ownership at once: it frees this component when it is freed.
  explicit TComponent(TComponent* AOwner);
  // Frees the owned components, the last created first, then leaves the owner.
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return FOwner; }
  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& NewName);
  // A number kept for the program's own use.
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  TComponentState ComponentState() const { return FComponentState; }
  // Marks this component, and with SetChildren every component it owns at any depth, as
  // being designed or not. A component inserted into one being designed is designed too.
  void SetDesigning(bool Value, bool SetChildren = true);

  // The designer of the root owner (the owner that has no owner), or nullptr outside a
  // designer. The root's designer is set by whoever designs it and is not owned.
  IDesignerNotify* FindRootDesigner() const;
  IDesignerNotify* Designer() const { return FDesigner; }
  void SetDesigner(IDesignerNotify* Value) { FDesigner = Value; }

  // The owned components in the order they were inserted.
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;  // EListError "List index out of bounds (%d)"
  // The owned component of that name (a-z case ignored); none for an empty name.
  TComponent* FindComponent(std::string_view AName) const;

  // Takes ownership of AComponent, taking it from its previous owner.
  void InsertComponent(TComponent* AComponent);
  // Gives up ownership; the component then belongs to whoever holds it.
  void RemoveComponent(TComponent* AComponent);

  // ---- Free notification: components that keep a reference to another without owning it
  // ask to be told when it goes away, so that they can drop the reference in time.
  // Both sides are told of each other's destruction; asking twice registers once. Safe from
  // any thread: components used on several threads may ask about one shared component.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

 protected:
  // Told (opRemove) when a component this one asked about, or owns, is being destroyed.
  virtual void Notification(TComponent* /*AComponent*/, TOperation /*Operation*/) {}
  // Tells every component that asked that this one is going away. The destructor does it at
  // the latest; a descendant whose references others compare calls it first in its own
  // destructor, while the whole object still stands.
  void SendFreeNotifications();
  // Frees every owned component now; descendants whose parts must go before their own
  // state call it first in their destructor.
  void DestroyComponents();

 private:
  TComponent* FOwner = nullptr;
  std::string FName;
  int FTag = 0;
  TComponentState FComponentState;
  IDesignerNotify* FDesigner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
};

// The program's application object while one exists (set by the GUI layer), so that code
// below the GUI can tell it from the forms it owns; nullptr otherwise.
TComponent* ApplicationComponent();
void SetApplicationComponent(TComponent* Value);

// Registers the component class with its published Name and Tag; after
// RegisterPersistentClasses.
void RegisterComponentClasses();

}  // namespace platform::rtl
