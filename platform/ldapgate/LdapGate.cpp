// The server LdapGate: class factory and AuthenticationClasss, which looks the user up in
// the directory configured for the domain and binds as the entry it finds.
#include <dlfcn.h>
#include <ldap.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/adsi/ActiveDs.h"
#include "platform/adsi/LdapSession.h"
#include "platform/com/ComObj.h"
#include "platform/com/ComServ.h"
#include "platform/ldapgate/LdapGate_TLB.h"
#include "platform/rtl/PrintableText.h"
#include "platform/rtl/SettingsFile.h"

namespace platform::ldapgate {

using namespace com;

namespace {

std::atomic<int> LiveObjects{0};

struct TDomainConfig {
  std::string Uri;
  std::string Base;
  std::string Attribute = "uid";
  std::string BindDn;
  std::string BindPassword;
  adsi::TLdapTransport Transport = adsi::TLdapTransport::StartTls;
  std::string CaCert;
  std::string Problem;  // why the section cannot be used; "" when it can
};

std::string ConfigPath() {
  Dl_info Info{};
  std::string Library;
  if (dladdr(reinterpret_cast<void*>(&ConfigPath), &Info) && Info.dli_fname)
    Library = Info.dli_fname;
  return rtl::SettingsFilePath(LdapGateConfigVariable, "ldapgate.conf", Library);
}

// Why an answer is no, for the administrator: on standard error, never with a password.
void Report(const std::string& Text) { std::fprintf(stderr, "LdapGate: %s\n", Text.c_str()); }

// An attribute description only: it goes into the filter unescaped.
bool ValidAttribute(const std::string& Name) {
  if (Name.empty()) return false;
  for (const char C : Name)
    if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '-' || C == ';' || C == '.'))
      return false;
  return true;
}

// The section of Domain in the settings file; false (and the reason reported) when the
// file cannot be read or has no such section. Mistaken lines of no section are reported
// too: they may be meant for any domain.
bool ReadDomainConfig(const std::string& Domain, TDomainConfig& Config) {
  const std::string Path = ConfigPath();
  rtl::TSettingsFile File;
  try {
    File = rtl::TSettingsFile::Read(Path);
  } catch (const rtl::ESettingsFileError& E) {
    Report(E.Message());
    return false;
  }
  const std::string NoSection;
  for (const std::string& Problem : File.Problems(&NoSection))
    Report("settings file '" + Path + "' " + Problem);
  // The lines of no section (above the first header) answer for no domain.
  if (Domain.empty()) {
    Report("an empty domain names no section of settings file '" + Path + "'");
    return false;
  }
  const std::string Shown = rtl::PrintableName(Domain);
  if (!File.HasSection(Domain)) {
    Report("no section [" + Shown + "] in settings file '" + Path + "'");
    return false;
  }
  // A misspelt key or a mistaken line would be ignored or misread, and a section without
  // uri or base fails every password with nothing said: the section cannot serve, and each
  // mistake is told with its line.
  static const rtl::TSettingsKeys kKeys{
      {"uri", "base", "attribute", "bind_dn", "bind_password", "tls", "cacert"},
      {"uri", "base"},
      true};
  const std::vector<std::string> KeyProblems = File.KeyProblems(kKeys, &Domain);
  for (const std::string& Problem : KeyProblems) Report("settings file '" + Path + "' " + Problem);
  if (!KeyProblems.empty()) {
    Config.Problem = KeyProblems.front();
    return true;
  }
  std::string Tls = "starttls";
  for (const rtl::TSettingsItem& Item : File.Items()) {
    if (!rtl::SameText(Item.Section, Domain)) continue;
    const std::string Key = rtl::LowerCase(Item.Name);
    const std::string& Value = Item.Value;
    if (Key == "uri") {
      Config.Uri = Value;
    } else if (Key == "base") {
      Config.Base = Value;
    } else if (Key == "attribute") {
      Config.Attribute = Value;
    } else if (Key == "bind_dn") {
      Config.BindDn = Value;
    } else if (Key == "bind_password") {
      Config.BindPassword = Value;
    } else if (Key == "cacert") {
      Config.CaCert = Value;
    } else if (Key == "tls") {
      Tls = Value;
      const std::string Mode = rtl::LowerCase(Value);
      if (Mode == "starttls")
        Config.Transport = adsi::TLdapTransport::StartTls;
      else if (Mode == "ldaps")
        Config.Transport = adsi::TLdapTransport::Ldaps;
      else if (Mode == "none")
        Config.Transport = adsi::TLdapTransport::Plain;
      else
        Config.Problem =
            "tls is '" + rtl::PrintableName(Value) + "'; it must be starttls, ldaps or none";
    }
  }
  if (Config.Uri.empty()) Config.Problem = "uri is empty";
  if (Config.Base.empty()) Config.Problem = "base is empty";
  if (!ValidAttribute(Config.Attribute)) Config.Problem = "attribute is not an attribute name";
  // A service name without its password would search anonymously under that name.
  if (!Config.BindDn.empty() && Config.BindPassword.empty())
    Config.Problem = "bind_dn without bind_password";
  // libldap takes TLS from the scheme alone: an ldap:// address under "tls = ldaps" would
  // carry the passwords in the clear.
  if (Config.Transport == adsi::TLdapTransport::Ldaps && !Config.Uri.empty() &&
      !adsi::IsLdapsOnly(Config.Uri))
    Config.Problem = "tls is '" + rtl::PrintableName(Tls) + "', but uri '" +
                     rtl::PrintableName(Config.Uri) + "' is not ldaps:// throughout";
  if (!Config.CaCert.empty())
    if (const std::string Why = adsi::WhyCaFileUnreadable(Config.CaCert); !Why.empty())
      Config.Problem = "cacert '" + rtl::PrintableName(Config.CaCert) + "' cannot be read: " + Why;
  if (!Config.Problem.empty())
    Report("section [" + Shown + "] of settings file '" + Path + "': " + Config.Problem);
  return true;
}

// A directory that cannot be asked: reported with the reason, answered as a failure.
HRESULT DirectoryFailure(const TDomainConfig& Config, const adsi::TLdapSession& Session) {
  Report("directory " + Config.Uri + " cannot be asked: " + Session.ErrorText());
  return Session.TlsFailed() ? adsi::TlsFailureResult(Session) : adsi::ADS_SERVER_DOWN;
}

bool Unreachable(int Rc) {
  return Rc == LDAP_SERVER_DOWN || Rc == LDAP_CONNECT_ERROR || Rc == LDAP_TIMEOUT;
}

HRESULT Check(const std::string& Domain, const std::string& User, const std::string& Password,
              bool& Accepted) {
  Accepted = false;
  // An empty password would be an unauthenticated bind, which servers accept.
  if (User.empty() || Password.empty()) return S_OK;
  TDomainConfig Config;
  if (!ReadDomainConfig(Domain, Config)) return S_OK;
  if (!Config.Problem.empty()) return E_INVALIDARG;

  adsi::TLdapSession Session;
  int Rc = Session.Open(Config.Uri, Config.Transport, Config.CaCert);
  if (Rc != LDAP_SUCCESS) return DirectoryFailure(Config, Session);
  if (!Config.BindDn.empty()) {
    Rc = Session.SimpleBind(Config.BindDn, Config.BindPassword);
    if (Unreachable(Rc)) return DirectoryFailure(Config, Session);
    if (Rc != LDAP_SUCCESS) {
      Report("service account '" + Config.BindDn + "' refused by " + Config.Uri + ": " +
             Session.ErrorText());
      return E_ACCESSDENIED;
    }
  }
  std::vector<std::string> Dns;
  const std::string Filter = "(" + Config.Attribute + "=" + adsi::EscapeFilterValue(User) + ")";
  Rc = Session.Search(Config.Base, LDAP_SCOPE_SUBTREE, Filter, Dns, 2);
  if (Unreachable(Rc)) return DirectoryFailure(Config, Session);
  // Nobody, or a name that does not tell one entry from another.
  if (Rc == LDAP_SIZELIMIT_EXCEEDED || Rc == LDAP_NO_SUCH_OBJECT) return S_OK;
  // Any other refused search is a directory that cannot be asked, not a wrong password.
  if (Rc != LDAP_SUCCESS) {
    Report("search under '" + Config.Base + "' on " + Config.Uri +
           " refused: " + Session.ErrorText());
    return E_FAIL;
  }
  if (Dns.size() != 1) return S_OK;

  Rc = Session.SimpleBind(Dns.front(), Password);
  if (Unreachable(Rc)) return DirectoryFailure(Config, Session);
  Accepted = Rc == LDAP_SUCCESS;
  return S_OK;
}

class TAuthenticationClasss final
    : public TDispatchObject<IAuthenticationClasss, IID_IAuthenticationClasss> {
 public:
  TAuthenticationClasss() { ++LiveObjects; }

  HRESULT Unused1() override { return E_NOTIMPL; }
  HRESULT Unused2() override { return E_NOTIMPL; }
  HRESULT Authenticate(const char16_t* Domain, const char16_t* User, const char16_t* Password,
                       VARIANT_BOOL* Result) override {
    if (!Result) return E_POINTER;
    *Result = VARIANT_FALSE;
    try {
      bool Accepted = false;
      const HRESULT Hr =
          Check(WideToString(Domain), WideToString(User), WideToString(Password), Accepted);
      if (Succeeded(Hr) && Accepted) *Result = VARIANT_TRUE;
      return Hr;
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  ~TAuthenticationClasss() override { --LiveObjects; }
};

TClassFactoryOf<TAuthenticationClasss> Factory;

}  // namespace

}  // namespace platform::ldapgate

using namespace platform::ldapgate;

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(
    const platform::com::CLSID* Clsid, const platform::com::IID* Iid, void** Object) {
  if (!Object || !Clsid || !Iid) return platform::com::E_POINTER;
  *Object = nullptr;
  if (!(*Clsid == CLASS_AuthenticationClasss)) return platform::com::CLASS_E_CLASSNOTAVAILABLE;
  return Factory.QueryInterface(*Iid, Object);
}

extern "C" __attribute__((visibility("default"))) int LdapGateLiveObjects() { return LiveObjects; }
