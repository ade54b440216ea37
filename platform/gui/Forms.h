// Forms and the application object: the message loop, the main form and the default
// exception handler that shows an exception's message and lets the program go on.
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "platform/gui/Controls.h"

namespace platform::gui {

// A top-level window. Construct forms through CreateForm, which runs OnCreate once the
// object is complete.
class TForm : public TWinControl {
  RTL_CLASS_INFO(TForm, TWinControl, "Forms")

 public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  // The window title.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);

  // Hides the form; closing the main form ends the application's message loop.
  void Close();

  // Second phase of construction: tells the controls the form is complete (Loaded), then
  // runs OnCreate. An exception there goes to the application's default handler and the
  // form stays, as created so far.
  void AfterConstruction();

  TNotifyEvent OnCreate;

 protected:
  void ApplyBounds() override;

 private:
  friend class TFormWidget;

  std::string FCaption;
  TColor FColor = clBtnFace;
};

// Builds a form of class F owned by AOwner (nullptr: by the caller) and runs its OnCreate.
template <class F>
F* CreateForm(TComponent* AOwner) {
  F* form = new F(AOwner);
  form->AfterConstruction();
  return form;
}

// The application object. One lives at a time, created by main before any form; its
// arguments must outlive it. It owns the forms made by its CreateForm.
class TApplication : public TComponent {
 public:
  TApplication(int& Argc, char** Argv);
  ~TApplication() override;

  void Initialize();

  // Creates a form owned by the application and sets Reference before OnCreate runs; the
  // first form created becomes the main form.
  template <class F>
  void CreateForm(F*& Reference) {
    F* form = nullptr;
    try {
      form = new F(this);
    } catch (...) {
      Reference = nullptr;
      throw;
    }
    Reference = form;
    form->AfterConstruction();
    if (FMainForm == nullptr) FMainForm = form;
  }
  TForm* MainForm() const { return FMainForm; }

  // Shows the main form and runs the message loop until the main form is closed or
  // Terminate is called. Without a main form it returns at once.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles the toolkit's pending events and returns.
  void ProcessMessages();

  // The default exception handler: called inside a catch block, shows the message of the
  // exception being handled in a message box. It never raises.
  void HandleException(TObject* Sender);
  void ShowException(const std::exception& E);

  // Caption of the application's message boxes; the program's name by default.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value) { FTitle = Value; }

 private:
  friend class TFormWidget;
  friend class TForm;
  void FormClosed(TForm* Form);

  struct TToolkit;
  std::unique_ptr<TToolkit> FToolkit;
  TForm* FMainForm = nullptr;
  bool FTerminated = false;
  std::string FTitle;
};

// The application object of the process; nullptr while none exists.
TApplication* Application();

// Handles the exception being caught: through the application's default handler, or with
// the same message box when no application object exists.
void HandleException(TObject* Sender);

// Registers the form with its published Caption; after RegisterControlsClasses.
void RegisterFormsClasses();

// Registers the class library's classes and then every control class of this layer, so that
// code reading properties by name works on its windows. Calling it again changes nothing.
void RegisterGuiClasses();

}  // namespace platform::gui
