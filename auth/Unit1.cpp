/*
 * Builds the login tool's window in code: each control is made, named, parented and placed, and
 * its click event is bound to a member method. OnCreate connects the database manager and records
 * any start-up failure on it. The two login buttons only forward the form to free functions of the
 * same name, while Autenticar does its own check.
 */
#include "auth/Unit1.h"

#include "auth/Commands.h"
#include "auth/DBManagerClass.h"
#include "auth/TessRt.h"
#include "platform/rtl/SysUtils.h"

namespace auth {

// Filled by the application when it creates the form; main clears it once the application, which
// frees the form, is gone.
TFRMPortero* FRMPortero = nullptr;

namespace {

// Form is both owner and parent: it frees the control and shows it. Bounds are left, top, width,
// height.
template <class C>
C* Place(TFRMPortero* Form, const char* Name, int Left, int Top, int Width, int Height) {
  C* control = new C(Form);
  control->SetName(Name);
  control->SetParent(Form);
  control->SetBounds(Left, Top, Width, Height);
  return control;
}

}  // namespace

TFRMPortero::TFRMPortero(TComponent* AOwner) : TForm(AOwner) {
  SetName("FRMPortero");
  SetCaption("FRMPortero");
  SetBounds(496, 249, 342, 254);
  SetColor(platform::gui::clBtnFace);
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);

  Autenticar = Place<TButton>(this, "Autenticar", 248, 112, 75, 25);
  Autenticar->SetCaption("Autenticar");
  Autenticar->SetTabOrder(0);
  Autenticar->OnClick = [this](TObject* Sender) { AutenticarClick(Sender); };

  EditName = Place<TEdit>(this, "EditName", 80, 40, 241, 21);
  EditName->SetTabOrder(1);
  EditDomain = Place<TEdit>(this, "EditDomain", 80, 64, 241, 21);
  EditDomain->SetTabOrder(2);
  EditPassword = Place<TEdit>(this, "EditPassword", 80, 88, 241, 21);
  EditPassword->SetPasswordChar('*');
  EditPassword->SetTabOrder(3);

  Label1 = Place<TLabel>(this, "Label1", 24, 48, 37, 13);
  Label1->SetCaption("Nombre");
  Label2 = Place<TLabel>(this, "Label2", 24, 72, 38, 13);
  Label2->SetCaption("Dominio");
  Label3 = Place<TLabel>(this, "Label3", 24, 96, 27, 13);
  Label3->SetCaption("Clave");

  Button1 = Place<TButton>(this, "Button1", 248, 144, 75, 25);
  Button1->SetCaption("Autenticar DB");
  Button1->SetTabOrder(4);
  Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };

  Label4 = Place<TLabel>(this, "Label4", 24, 144, 48, 13);
  Label4->SetCaption("Seguridad");

  CheckBoxSSL = Place<TCheckBox>(this, "CheckBoxSSL", 24, 120, 97, 17);
  CheckBoxSSL->SetCaption("SSL");
  CheckBoxSSL->SetChecked(false);
  CheckBoxSSL->SetTabOrder(5);

  EditSecurity = Place<TEdit>(this, "EditSecurity", 80, 144, 161, 21);
  EditSecurity->SetTabOrder(6);

  Button2 = Place<TButton>(this, "Button2", 232, 176, 75, 25);
  Button2->SetCaption("Button2");
  Button2->SetTabOrder(7);
  Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };

  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
}

void TFRMPortero::FormCreate(TObject*) {
  TDBManager* manager = TDBManager::GetInstance();
  try {
    // The run-time library is asked for the engine before the connection string.
    const std::string engine = LoadEngine();
    const std::string connectionString = LoadDirectConnection();
    manager->Connect(connectionString, engine);
  } catch (const EConnectionStringError& e) {
    // The string's mistakes are told with the setting and the file that hold it.
    manager->StartUpProblem = ConnectionStringOrigin() + ": " + e.Message();
    // Rethrown as a new error carrying the prefixed text, so the message shown matches
    // StartUpProblem: the origin, a colon, then the original message.
    throw EConnectionStringError(manager->StartUpProblem);
  } catch (const platform::rtl::Exception& e) {
    // Kept so that a command without a connection can say why; shown as ever.
    manager->StartUpProblem = e.Message();
    // A bare throw keeps the original exception's type for the application's handler.
    throw;
  }
}

// Example: "1" converts and the click has no further effect; "abc" raises at the conversion.
void TFRMPortero::AutenticarClick(TObject*) {
  // Only the conversion matters: its error is the command's whole visible effect.
  [[maybe_unused]] const int security = platform::rtl::StrToInt(EditSecurity->Text());
  [[maybe_unused]] const bool ssl = CheckBoxSSL->Checked();
}

// Both buttons hand the whole form to the free function of the same name in auth.
void TFRMPortero::Button1Click(TObject*) { auth::Button1Click(*this); }

void TFRMPortero::Button2Click(TObject*) { auth::Button2Click(*this); }

}  // namespace auth
