#include "auth/ULoginVelmora.h"

#include <cstdio>
#include <functional>

#include "auth/DBManagerClass.h"
#include "auth/TessRt.h"
#include "auth/UCatalogueUsers.h"
#include "platform/adsi/ActiveDs.h"
#include "platform/adsi/LdapSession.h"
#include "platform/com/ActiveX.h"
#include "platform/com/ComObj.h"
#include "platform/rtl/PrintableText.h"

namespace auth {

namespace {

constexpr const char* kAuthenticationProc = "PRC_QDR_AUTHENTICATION";

TLoginState*& StatePointer() {
  static TLoginState* State = nullptr;
  return State;
}

// Runs the authentication procedure with option Option; the parameters the caller sets in
// Fill. The result stays in the unit state until the next call or the end of Login.
TCustomDADataSet* RunAuthentication(const char* Option, const std::function<void(TParams&)>& Fill) {
  TLoginState& State = LoginState();
  std::unique_ptr<TMyStoredProc> Proc =
      TDBManager::GetInstance()->CreateStoredProc(kAuthenticationProc);
  TParams& Params = *Proc->GetParams();
  Params.ParamByName("i_operation")->SetAsString("S");
  Params.ParamByName("i_option")->SetAsString(Option);
  Fill(Params);
  TCustomDADataSet* Result = Proc->OpenProc();
  State.ResultSet = nullptr;
  State.ResultProc = std::move(Proc);
  State.ResultSet = Result;
  return Result;
}

// Security 1 asks for TLS: a failure met at the directory names the setting.
void ReportBindFailure(const std::string& Path, const std::string& Reason, bool Tls = false) {
  std::fprintf(stderr, "directory bind to %s%s failed: %s\n", Path.c_str(),
               Tls ? " with SECURITY 1 (TLS)" : "", Reason.c_str());
}

void ReleaseResultSet() {
  TLoginState& State = LoginState();
  State.ResultSet = nullptr;
  State.ResultProc.reset();
}

}  // namespace

TLoginState& LoginState() {
  TLoginState*& State = StatePointer();
  if (!State) State = new TLoginState;
  return *State;
}

void InitializeULoginVelmora() { LoginState() = TLoginState(); }

void FinalizeULoginVelmora() {
  delete StatePointer();
  StatePointer() = nullptr;
}

std::string ReplaceUserPlaceholder(const std::string& Text, const std::string& Value) {
  static constexpr std::string_view kPlaceholder = "{0}";
  std::string Out;
  size_t From = 0;
  for (size_t At; (At = Text.find(kPlaceholder, From)) != std::string::npos;
       From = At + kPlaceholder.size())
    Out.append(Text, From, At - From).append(Value);
  return Out.append(Text, From, std::string::npos);
}

std::unique_ptr<TUser> Login(const std::string& UserName, const std::string& Password, int, int,
                             int, int& Code, int SettingsId) {
  TLoginState& State = LoginState();
  // The last result goes with the login, also when an error ends it.
  struct TRelease {
    ~TRelease() { ReleaseResultSet(); }
  } Release;

  State.DirectoryUser = UserName;
  ReadDirectorySettings(State.DirectoryUser, State.DirectoryPath, State.DirectorySecurity,
                        SettingsId);
  if (State.DirectoryUser.empty() && State.DirectoryPath.empty() && State.DirectorySecurity == -1)
    LoginDataBase(UserName, Password, Code);
  else
    LoginDirectory(UserName, Password, State.DirectoryPath, Code);

  std::unique_ptr<TUser> User;
  if (Code == LoginAuthenticated) {
    User = TUsersCatalogue::GetInstance()->GetUser(State.UserCode);
    // Authenticated but without a record: nothing to answer and nothing to read Active
    // from; the login fails as for an unknown user.
    if (!User)
      Code = LoginFailed;
    else if (User->GetActive() == 0)
      Code = LoginInactive;
  }
  return User;
}

void ReadDirectorySettings(std::string& User, std::string& Path, int& Security, int SettingsId) {
  // A failed read is the caller's error: taken as settings, it would send the typed name
  // to the previous login's directory (or to none).
  TCustomDADataSet* Result = RunAuthentication(
      "E", [&](TParams& Params) { Params.ParamByName("i_id")->SetAsInteger(SettingsId); });
  const platform::dac::TField* PathField = Result->FieldByName("PATH");
  const platform::dac::TField* UserField = Result->FieldByName("USER_STRING");
  const platform::dac::TField* SecurityField = Result->FieldByName("SECURITY");
  std::string NewUser, NewPath;
  int NewSecurity = -1;
  if (!(PathField->IsNull() && UserField->IsNull() && SecurityField->IsNull())) {
    // One attribute value: the typed name can neither name another entry nor break the
    // bind name's syntax.
    NewUser = ReplaceUserPlaceholder(UserField->AsString(), platform::adsi::EscapeDnValue(User));
    NewPath = PathField->AsString();
    try {
      NewSecurity = SecurityField->AsInteger();
    } catch (const platform::rtl::EConvertError&) {
      // The conversion's own words are those of the window's "Seguridad" check: the row
      // and the column at fault are the administrator's to mend.
      throw platform::rtl::EConvertError(
          "DIRECTORY_SETTINGS row " + std::to_string(SettingsId) + ": SECURITY '" +
          platform::rtl::PrintableName(SecurityField->AsString()) + "' is not an integer");
    }
  }
  User = std::move(NewUser);
  Path = std::move(NewPath);
  Security = NewSecurity;
}

void LoginDataBase(const std::string& UserName, const std::string& Password, int& Code) {
  const std::string Scrambled = EncryptDB(Password);
  TCustomDADataSet* Result = RunAuthentication("B", [&](TParams& Params) {
    Params.ParamByName("i_user")->SetAsString(UserName);
    Params.ParamByName("i_password")->SetAsString(Scrambled);
  });
  if (Result->IsEmpty()) {
    Code = LoginFailed;
    return;
  }
  Code = LoginAuthenticated;
  LoginState().UserCode = Result->FieldByName("CodUsuario")->AsInteger();
}

void LoginDirectory(const std::string& UserName, const std::string& Password,
                    const std::string& Path, int& Code) {
  TCustomDADataSet* Result = RunAuthentication(
      "C", [&](TParams& Params) { Params.ParamByName("i_user")->SetAsString(UserName); });
  if (Result->IsEmpty()) {
    Code = LoginFailed;
    return;
  }
  TLoginState& State = LoginState();
  State.UserCode = Result->FieldByName("CodUsuario")->AsInteger();
  Code = BindDirectory(State.DirectoryUser, Password, Path, State.DirectorySecurity)
             ? LoginAuthenticated
             : LoginFailed;
}

bool BindDirectory(const std::string& UserString, const std::string& Password,
                   const std::string& Path, int Security) noexcept {
  using namespace platform;
  if (Path.empty()) {
    std::fprintf(stderr,
                 "directory bind failed: the directory settings give no PATH; nothing sent\n");
    return false;
  }
  const auto HasNul = [](const std::string& Text) { return Text.find('\0') != std::string::npos; };
  if (HasNul(Path) || HasNul(UserString) || HasNul(Password)) {
    ReportBindFailure(Path, "the path, user name or password holds a NUL byte; not sent");
    return false;
  }
  bool Bound = false;
  com::CoInitialize(nullptr);
  try {
    adsi::IADs* Object = nullptr;
    const com::HRESULT Hr =
        adsi::ADsOpenObject(com::StringToWide(Path).c_str(), com::StringToWide(UserString).c_str(),
                            com::StringToWide(Password).c_str(),
                            Security == 1 ? adsi::ADS_SECURE_AUTHENTICATION : adsi::ADS_FAST_BIND,
                            adsi::IID_IADs, reinterpret_cast<void**>(&Object));
    Bound = com::Succeeded(Hr);
    if (Object) Object->Release();
    // Wrong credentials are the user's business; anything else is the administrator's.
    if (!Bound && (Hr != adsi::ADS_LOGON_FAILURE || UserString.empty())) {
      int Error = 0;
      std::string Description;
      adsi::ADsGetLastError(Error, Description);
      const bool AtTheDirectory = Hr != adsi::ADS_LOGON_FAILURE && Hr != adsi::E_ADS_BAD_PATHNAME;
      ReportBindFailure(Path, Description, Security == 1 && AtTheDirectory);
    }
  } catch (...) {
    Bound = false;
  }
  com::CoUninitialize();
  return Bound;
}

}  // namespace auth
