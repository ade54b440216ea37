// Actions: commands with a caption, hint and state that several controls share. A control
// that publishes an "Action" property keeps a TActionLink; through it the action supplies the
// control's published Caption, Hint, Enabled, Checked and Visible, found by name in the type
// information, so any registered class can be a client without knowing this unit.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Component.h"

namespace platform::rtl {

class TActionLink;

// A command that clients run through Execute; it tells its clients when it goes away.
class TBasicAction : public TComponent {
  RTL_CLASS_INFO(TBasicAction, TComponent, "ActnList")

 public:
  explicit TBasicAction(TComponent* AOwner);
  // Clears the action of every client link first.
  ~TBasicAction() override;

  // Runs OnExecute; false when there is none.
  virtual bool Execute();
  int ClientCount() const { return static_cast<int>(FClients.size()); }

  TNotifyEvent OnExecute;

 protected:
  // A client link joined the action; descendants hand it their state.
  virtual void ClientLinked(TActionLink& /*Link*/) {}
  const std::vector<TActionLink*>& Clients() const { return FClients; }

 private:
  friend class TActionLink;
  std::vector<TActionLink*> FClients;
};

// The action with the texts and states a control shows.
class TAction : public TBasicAction {
  RTL_CLASS_INFO(TAction, TBasicAction, "ActnList")

 public:
  explicit TAction(TComponent* AOwner);

  // Changing a text changes it in every client that still shows the action's former text;
  // a client whose text was set to something else keeps it.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  const std::string& Hint() const { return FHint; }
  void SetHint(const std::string& Value);
  // Changing a state changes it in every client.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

 protected:
  // A new client takes all texts and states of the action.
  void ClientLinked(TActionLink& Link) override;

 private:
  void ChangeText(const char* Property, std::string& Field, const std::string& Value);
  void ChangeState(const char* Property, bool& Field, bool Value);

  std::string FCaption;
  std::string FHint;
  bool FEnabled = true;
  bool FChecked = false;
  bool FVisible = true;
};

// The tie between a client component and its action. The client owns it (usually as a
// member) and publishes "Action" through Action and SetAction.
class TActionLink : public TObject {
 public:
  explicit TActionLink(TComponent* AClient);
  // Leaves the action.
  ~TActionLink() override;
  TActionLink(const TActionLink&) = delete;
  TActionLink& operator=(const TActionLink&) = delete;

  TComponent* Client() const { return FClient; }
  TBasicAction* Action() const { return FAction; }
  // Leaves the former action and joins Value, which then hands the client its state.
  void SetAction(TBasicAction* Value);

  // Writes the client's published property of that name when it has a writable one of the
  // kind; a text only while the client still shows Former (nullptr: whatever it shows).
  void SetClientText(const char* Property, const std::string& Value,
                     const std::string* Former = nullptr);
  void SetClientState(const char* Property, bool Value);

 private:
  friend class TBasicAction;
  TComponent* const FClient;
  TBasicAction* FAction = nullptr;
};

// Registers TBasicAction and TAction (Caption, Checked, Enabled, Hint, Visible); after
// RegisterComponentClasses.
void RegisterActionClasses();

}  // namespace platform::rtl
