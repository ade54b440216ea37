/*
 * Actions and their links, driven by property names. TActionLink::SetAction records the link in
 * the action's client list and calls ClientLinked, so a TAction writes all its texts and states
 * into the client. Later setters push each change to every linked client through SetClientText or
 * SetClientState. Those look up the client's published property by name and skip clients that lack
 * a writable property of the right kind. The two sides clear each other: an action's destructor
 * empties its links' action pointers, and a link's destructor leaves its action.
 */
#include "platform/rtl/ActnList.h"

#include <algorithm>

#include "platform/rtl/TypInfo.h"

namespace platform::rtl {

// ---- TBasicAction -----------------------------------------------------------------------

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
  // Emptying each link's pointer lets a link destroyed later find no action, so SetAction(nullptr)
  // returns early instead of erasing from a freed action's list.
  for (TActionLink* link : FClients) link->FAction = nullptr;
}

bool TBasicAction::Execute() {
  if (!OnExecute) return false;
  OnExecute(this);
  return true;
}

// ---- TAction ----------------------------------------------------------------------------

TAction::TAction(TComponent* AOwner) : TBasicAction(AOwner) {}

// Clients are told before Field changes, because SetClientText compares each client's current text
// with the former text still in Field. For example, after the caption changes from "Open" to "Open
// file", a client showing "Open" gets "Open file" and one showing "Close" keeps it.
void TAction::ChangeText(const char* Property, std::string& Field, const std::string& Value) {
  if (Value == Field) return;
  for (TActionLink* link : Clients()) link->SetClientText(Property, Value, &Field);
  Field = Value;
}

// States have no former-value check: the field is set, then every client is written regardless of
// what it shows.
void TAction::ChangeState(const char* Property, bool& Field, bool Value) {
  if (Value == Field) return;
  Field = Value;
  for (TActionLink* link : Clients()) link->SetClientState(Property, Value);
}

void TAction::SetCaption(const std::string& Value) { ChangeText("Caption", FCaption, Value); }
void TAction::SetHint(const std::string& Value) { ChangeText("Hint", FHint, Value); }
void TAction::SetEnabled(bool Value) { ChangeState("Enabled", FEnabled, Value); }
void TAction::SetChecked(bool Value) { ChangeState("Checked", FChecked, Value); }
void TAction::SetVisible(bool Value) { ChangeState("Visible", FVisible, Value); }

// No Former is passed, so a newly linked client's texts are overwritten whatever it showed.
void TAction::ClientLinked(TActionLink& Link) {
  Link.SetClientText("Caption", FCaption);
  Link.SetClientText("Hint", FHint);
  Link.SetClientState("Enabled", FEnabled);
  Link.SetClientState("Checked", FChecked);
  Link.SetClientState("Visible", FVisible);
}

// ---- TActionLink ------------------------------------------------------------------------

TActionLink::TActionLink(TComponent* AClient) : FClient(AClient) {}

TActionLink::~TActionLink() { SetAction(nullptr); }

void TActionLink::SetAction(TBasicAction* Value) {
  // The early return keeps a link from being pushed twice into the same action's list and from
  // having its state rewritten.
  if (Value == FAction) return;
  if (FAction != nullptr) std::erase(FAction->FClients, this);
  FAction = Value;
  if (FAction != nullptr) {
    FAction->FClients.push_back(this);
    FAction->ClientLinked(*this);
  }
}

void TActionLink::SetClientText(const char* Property, const std::string& Value,
                                const std::string* Former) {
  const TPropInfo* prop = GetPropInfo(FClient, Property);
  // A client without the property, with one that is not a string kind, or with a read-only one is
  // skipped silently.
  if (prop == nullptr || !tkStrings.Contains(prop->PropType.Kind) || !prop->SetString) return;
  if (Former != nullptr && GetStrProp(FClient, prop) != *Former) return;
  SetStrProp(FClient, prop, Value);
}

void TActionLink::SetClientState(const char* Property, bool Value) {
  const TPropInfo* prop = GetPropInfo(FClient, Property);
  // Only a property whose type is named "Boolean" qualifies; the state is written as ordinal 1 or
  // 0.
  if (prop == nullptr || prop->PropType.Name != "Boolean" || !prop->SetOrdinal) return;
  SetOrdProp(FClient, prop, Value ? 1 : 0);
}

void RegisterActionClasses() {
  RegisterClass(TBasicAction::StaticClassInfo());
  RegisterClass(TAction::StaticClassInfo(),
                {StringProperty<TAction>("Caption", &TAction::Caption, &TAction::SetCaption),
                 BooleanProperty<TAction>("Checked", &TAction::Checked, &TAction::SetChecked),
                 BooleanProperty<TAction>("Enabled", &TAction::Enabled, &TAction::SetEnabled),
                 StringProperty<TAction>("Hint", &TAction::Hint, &TAction::SetHint),
                 BooleanProperty<TAction>("Visible", &TAction::Visible, &TAction::SetVisible)});
}

}  // namespace platform::rtl
