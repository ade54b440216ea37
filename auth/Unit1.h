// The tool's one window: the credential fields, the "SSL" box and the three commands.
#pragma once

#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

namespace auth {

using platform::gui::TButton;
using platform::gui::TCheckBox;
using platform::gui::TEdit;
using platform::gui::TLabel;
using platform::rtl::TComponent;
using platform::rtl::TObject;

class TFRMPortero : public platform::gui::TForm {
 public:
  explicit TFRMPortero(TComponent* AOwner);

  // The controls, in the order the form declares them; the form owns them.
  TButton* Autenticar;
  TEdit* EditName;
  TEdit* EditDomain;
  TEdit* EditPassword;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* Label3;
  TButton* Button1;
  TLabel* Label4;
  TCheckBox* CheckBoxSSL;
  TEdit* EditSecurity;
  TButton* Button2;

  // OnCreate: opens the run's one database connection with the run-time library's engine
  // and connection string. Errors go to the application's handler; the window stays, and
  // the manager keeps the error's message as its StartUpProblem. A connection string that
  // does not split is told with the setting and the settings file that hold it.
  void FormCreate(TObject* Sender);
  // "Autenticar": checks that the security value is an integer; a text that is not raises
  // the conversion error.
  void AutenticarClick(TObject* Sender);
  // "Autenticar DB": database or directory login of the typed user.
  void Button1Click(TObject* Sender);
  // "Button2": authentication through the directory COM server.
  void Button2Click(TObject* Sender);
};

// The main window once the application has created it.
extern TFRMPortero* FRMPortero;

}  // namespace auth
