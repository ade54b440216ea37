#include "auth/Commands.h"

#include "auth/ULoginVelmora.h"
#include "auth/Unit1.h"
#include "platform/com/ActiveX.h"
#include "platform/com/ComObj.h"
#include "platform/gui/Dialogs.h"
#include "platform/ldapgate/LdapGate_TLB.h"

namespace auth {

namespace {

constexpr const char* kAuthenticated = "autenticado con exito";
constexpr const char* kFailed = "autenticacion fallida";

// Holds the one reference the command gets and gives it back when the command ends, on
// every path.
class TInterfaceReference {
 public:
  ~TInterfaceReference() {
    if (FObject) FObject->Release();
  }
  platform::ldapgate::IAuthenticationClasss* operator->() const { return FObject; }
  void** Out() { return reinterpret_cast<void**>(&FObject); }

 private:
  platform::ldapgate::IAuthenticationClasss* FObject = nullptr;
};

}  // namespace

void Button1Click(TFRMPortero& Form) {
  int Code = 0;
  // The three integers are the callers' and not read by Login; 2 names the settings row.
  std::unique_ptr<TUser> User =
      Login(Form.EditName->Text(), Form.EditPassword->Text(), 0, 13, 1, Code, 2);
  platform::gui::ShowMessage(User ? kAuthenticated : kFailed);
}

void Button2Click(TFRMPortero& Form) {
  using namespace platform::com;
  // The interface's wide strings end at a NUL: a text holding one would reach the server
  // cut short, and a cut password could be a right one. It never authenticates.
  for (const TEdit* Edit : {Form.EditDomain, Form.EditName, Form.EditPassword}) {
    if (Edit->Text().find('\0') != std::string::npos) {
      platform::gui::ShowMessage(kFailed);
      return;
    }
  }
  TInterfaceReference Gate;
  const HRESULT Created =
      CoCreateInstance(platform::ldapgate::CLASS_AuthenticationClasss, nullptr,
                       CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                       platform::ldapgate::IID_IAuthenticationClasss, Gate.Out());
  // The system's message, and the registry file or library at fault.
  if (Failed(Created)) throw EOleSysError(Created, CoCreateInstanceProblem());
  const WideString Domain = StringToWide(Form.EditDomain->Text());
  const WideString Name = StringToWide(Form.EditName->Text());
  const WideString Password = StringToWide(Form.EditPassword->Text());
  VARIANT_BOOL Result = VARIANT_FALSE;
  OleCheck(Gate->Authenticate(Domain.c_str(), Name.c_str(), Password.c_str(), &Result));
  platform::gui::ShowMessage(Result != VARIANT_FALSE ? kAuthenticated : kFailed);
}

}  // namespace auth
