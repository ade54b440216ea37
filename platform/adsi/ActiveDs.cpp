#include "platform/adsi/ActiveDs.h"

#include <ldap.h>

#include <cctype>
#include <memory>

#include "platform/adsi/LdapSession.h"
#include "platform/com/ComObj.h"
#include "platform/com/ComServ.h"

namespace platform::adsi {

using namespace com;

namespace {

// Per thread, so concurrent opens on different threads never overwrite each other's last error.
thread_local int LastError = 0;
thread_local std::string LastDescription;

// Records the code and text, then hands back Hr, so each exit of ADsOpenObject is one return
// statement. A success records 0 and an empty text.
HRESULT Answer(HRESULT Hr, int Error, std::string Description) {
  LastError = Error;
  LastDescription = std::move(Description);
  return Hr;
}

// Host names and addresses only: the host goes into a URI, so nothing that could change it.
bool ValidHost(const std::string& Host) {
  if (Host.empty()) return false;
  // A bracketed IPv6 literal needs at least one character inside the brackets and may hold only
  // hex digits, ':' and '.'. For example, "[::1]" passes.
  if (Host.front() == '[') {
    if (Host.size() < 3 || Host.back() != ']') return false;
    for (size_t I = 1; I + 1 < Host.size(); ++I) {
      const char C = Host[I];
      if (!(std::isxdigit(static_cast<unsigned char>(C)) || C == ':' || C == '.')) return false;
    }
    return true;
  }
  // A plain host allows letters, digits, '.', '-' and '_' only. No '/', ':', '@' or '?' can slip
  // through to change the URI built from it.
  for (const char C : Host)
    if (!(std::isalnum(static_cast<unsigned char>(C)) || C == '.' || C == '-' || C == '_'))
      return false;
  return true;
}

HRESULT FromLdap(int Rc, const TLdapSession& Session) {
  // A TLS failure takes precedence over whatever result code the operation returned.
  if (Session.TlsFailed()) return TlsFailureResult(Session);
  switch (Rc) {
    case LDAP_SUCCESS:
      return S_OK;
    case LDAP_INVALID_CREDENTIALS:
    case LDAP_INAPPROPRIATE_AUTH:
      return ADS_LOGON_FAILURE;
    case LDAP_UNWILLING_TO_PERFORM:
      return ADS_UNWILLING_TO_PERFORM;
    case LDAP_NO_SUCH_OBJECT:
      return ADS_NO_SUCH_OBJECT;
    case LDAP_STRONG_AUTH_REQUIRED:
    case LDAP_CONFIDENTIALITY_REQUIRED:
      return ADS_STRONG_AUTH_REQUIRED;
    case LDAP_SERVER_DOWN:
    case LDAP_CONNECT_ERROR:
    case LDAP_TIMEOUT:
      return ADS_SERVER_DOWN;
    default:
      return E_FAIL;
  }
}

class TADsObject final : public TDispatchObject<IADs, IID_IADs> {
 public:
  TADsObject(std::unique_ptr<TLdapSession> Session, std::string Path, std::string Dn)
      : FSession(std::move(Session)), FPath(std::move(Path)), FDn(std::move(Dn)) {}

  HRESULT get_Name(std::u16string* Value) override {
    if (!Value) return E_POINTER;
    *Value = StringToWide(FDn.substr(0, FDn.find(',')));
    return S_OK;
  }
  HRESULT get_Class(std::u16string*) override { return E_NOTIMPL; }
  HRESULT get_GUID(std::u16string*) override { return E_NOTIMPL; }
  HRESULT get_ADsPath(std::u16string* Value) override {
    if (!Value) return E_POINTER;
    *Value = StringToWide(FPath);
    return S_OK;
  }
  HRESULT get_Parent(std::u16string*) override { return E_NOTIMPL; }
  HRESULT get_Schema(std::u16string*) override { return E_NOTIMPL; }

 private:
  // The destructor is private, so only the reference count's final Release ends the object. The
  // object owns the bound session for its whole life.
  ~TADsObject() override = default;
  std::unique_ptr<TLdapSession> FSession;
  std::string FPath;
  std::string FDn;
};

}  // namespace

HRESULT TlsFailureResult(const TLdapSession& Session) {
  return Session.TlsWrongHost() ? SEC_E_WRONG_PRINCIPAL : ADS_UNTRUSTED_ROOT;
}

bool ParseADsPath(const std::string& Path, TADsPath& Parts) {
  // A URI's scheme is read in any case ("ldap://", as ldapgate.conf writes it).
  static constexpr std::string_view kPrefix = "LDAP://";
  // The prefix is compared case-insensitively. A path shorter than the prefix yields a shorter
  // text that cannot match.
  if (!rtl::SameText(std::string_view(Path).substr(0, kPrefix.size()), kPrefix)) return false;
  const std::string Rest = Path.substr(kPrefix.size());
  const size_t Slash = Rest.find('/');
  std::string HostPort = Rest.substr(0, Slash);
  TADsPath P;
  // The DN is everything after the first '/'. A path with no '/' gives an empty DN, and then no
  // existence check is made.
  P.Dn = Slash == std::string::npos ? std::string() : Rest.substr(Slash + 1);
  const size_t Colon = HostPort.rfind(':');
  // The last ':' counts as a port separator only if no ']' follows it. So "[::1]" keeps its
  // colons, while "[::1]:636" and "host:389" split off the port.
  if (Colon != std::string::npos && HostPort.find(']', Colon) == std::string::npos) {
    int32_t Port = 0;
    const std::string PortText = HostPort.substr(Colon + 1);
    // The port must be digits only and lie between 1 and 65535. "host:" and "host:0" both fail.
    if (PortText.empty() || PortText.find_first_not_of("0123456789") != std::string::npos ||
        !rtl::TryStrToInt(PortText, Port) || Port < 1 || Port > 65535)
      return false;
    P.Port = Port;
    HostPort.resize(Colon);
  }
  if (!ValidHost(HostPort)) return false;
  P.Host = HostPort;
  // Parts is written only on success, so a failed parse leaves the caller's value untouched.
  Parts = P;
  return true;
}

HRESULT ADsOpenObject(const char16_t* Path, const char16_t* User, const char16_t* Password,
                      uint32_t Flags, const IID& Iid, void** Object) {
  try {
    if (!Object) return Answer(E_POINTER, 0, "no place for the object");
    *Object = nullptr;
    const std::string PathText = WideToString(Path);
    TADsPath Parts;
    if (!ParseADsPath(PathText, Parts))
      return Answer(E_ADS_BAD_PATHNAME, 0, "not an LDAP://host[:port]/DN path: " + PathText);
    // The interface is checked before any network contact, so an unsupported request costs no
    // connection.
    if (!(Iid == IID_IUnknown || Iid == IID_IDispatch || Iid == IID_IADs))
      return Answer(E_NOINTERFACE, 0, "interface not offered");
    const std::string UserText = WideToString(User);
    // A bind with an empty name is an anonymous bind, which many servers accept with any
    // password.
    if (UserText.empty())
      return Answer(ADS_LOGON_FAILURE, LDAP_INAPPROPRIATE_AUTH,
                    "empty user name refused without contacting the server");
    const std::string Pass = WideToString(Password);
    if (Pass.empty())
      return Answer(ADS_LOGON_FAILURE, LDAP_INAPPROPRIATE_AUTH,
                    "empty password refused without contacting the server");

    // ADS_USE_SSL wins if both flags are set.
    TLdapTransport Transport = TLdapTransport::Plain;
    if (Flags & ADS_USE_SSL)
      Transport = TLdapTransport::Ldaps;
    else if (Flags & ADS_SECURE_AUTHENTICATION)
      Transport = TLdapTransport::StartTls;
    const bool Ldaps = Transport == TLdapTransport::Ldaps;
    // A port of 0 means none was given: 636 is used for LDAPS, 389 for plain and StartTLS.
    const int Port = Parts.Port ? Parts.Port : (Ldaps ? 636 : 389);
    const std::string Uri =
        std::string(Ldaps ? "ldaps://" : "ldap://") + Parts.Host + ":" + std::to_string(Port);

    auto Session = std::make_unique<TLdapSession>();
    int Rc = Session->Open(Uri, Transport);
    // Each later step runs only while Rc is still LDAP_SUCCESS, so Rc holds the first failure.
    if (Rc == LDAP_SUCCESS) Rc = Session->SimpleBind(UserText, Pass);
    // A fast bind takes the object on trust, as ADSI does when it skips reading objectClass.
    if (Rc == LDAP_SUCCESS && !Parts.Dn.empty() && !(Flags & ADS_FAST_BIND))
      Rc = Session->EntryExists(Parts.Dn);
    if (Rc != LDAP_SUCCESS) return Answer(FromLdap(Rc, *Session), Rc, Session->ErrorText());

    auto* Obj = new TADsObject(std::move(Session), PathText, Parts.Dn);
    // The AddRef and Release pair brackets QueryInterface, so the caller is left holding what
    // QueryInterface handed out.
    Obj->AddRef();
    const HRESULT Hr = Obj->QueryInterface(Iid, Object);
    Obj->Release();
    return Answer(Hr, 0, "");
  } catch (const std::exception& E) {
    return Answer(E_FAIL, 0, E.what());
  } catch (...) {
    return Answer(E_FAIL, 0, "unexpected error");
  }
}

// Reads the last answer recorded on the calling thread only.
void ADsGetLastError(int& Error, std::string& Description) {
  Error = LastError;
  Description = LastDescription;
}

}  // namespace platform::adsi
