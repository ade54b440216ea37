// The directory bind of ADSI: ADsOpenObject on an "LDAP://host[:port]/DN" path, answering
// an IADs object that holds the bound connection until its last Release.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/ActiveX.h"

namespace platform::adsi {

using com::HRESULT;

// Flags of ADsOpenObject.
inline constexpr uint32_t ADS_SECURE_AUTHENTICATION = 1;  // the password never in the clear
inline constexpr uint32_t ADS_USE_ENCRYPTION = 2;         // TLS from the first byte (ldaps)
inline constexpr uint32_t ADS_USE_SSL = 2;
inline constexpr uint32_t ADS_FAST_BIND = 32;  // a plain simple bind; the object is not read

// {FD8256D0-FD15-11CE-ABC4-02608C9E7553}
inline constexpr com::IID IID_IADs{
    0xFD8256D0, 0xFD15, 0x11CE, {0xAB, 0xC4, 0x02, 0x60, 0x8C, 0x9E, 0x75, 0x53}};

// The results ADsOpenObject answers besides those of COM.
inline constexpr HRESULT E_ADS_BAD_PATHNAME = com::MakeHResult(0x80005000);
inline constexpr HRESULT ADS_LOGON_FAILURE = com::HResultFromWin32(1326);
inline constexpr HRESULT ADS_SERVER_DOWN = com::HResultFromWin32(8250);
inline constexpr HRESULT ADS_NO_SUCH_OBJECT = com::HResultFromWin32(8240);
inline constexpr HRESULT ADS_UNWILLING_TO_PERFORM = com::HResultFromWin32(8245);
inline constexpr HRESULT ADS_STRONG_AUTH_REQUIRED = com::HResultFromWin32(8231);
inline constexpr HRESULT ADS_UNTRUSTED_ROOT = com::MakeHResult(0x80090325);
inline constexpr HRESULT SEC_E_WRONG_PRINCIPAL = com::MakeHResult(0x80090322);

class TLdapSession;
// What a session's TLS failure answers: SEC_E_WRONG_PRINCIPAL when the certificate verified
// but names another host, ADS_UNTRUSTED_ROOT for any other refusal.
HRESULT TlsFailureResult(const TLdapSession& Session);

// The leading properties of a directory object, in IADs order.
class IADs : public com::IDispatch {
 public:
  virtual HRESULT get_Name(std::u16string* Value) = 0;
  virtual HRESULT get_Class(std::u16string* Value) = 0;
  virtual HRESULT get_GUID(std::u16string* Value) = 0;
  virtual HRESULT get_ADsPath(std::u16string* Value) = 0;
  virtual HRESULT get_Parent(std::u16string* Value) = 0;
  virtual HRESULT get_Schema(std::u16string* Value) = 0;

 protected:
  ~IADs() = default;
};

// Binds to the object of Path as User with Password and answers it as the interface Iid.
// Secure authentication upgrades the connection with StartTLS, verified against the CA
// file named by VELMORA_LDAP_CACERT (or libldap's own setting), before the password is
// sent; ADS_USE_SSL connects with ldaps instead. An empty user name or password fails the
// bind without contacting the server. Every step ends within 10 seconds however the server
// stalls (ADS_SERVER_DOWN). A server certificate that fails by its chain answers
// ADS_UNTRUSTED_ROOT, one for another host SEC_E_WRONG_PRINCIPAL; a server that hangs up
// ADS_SERVER_DOWN (ADsGetLastError says which). Object is nullptr on every failure. Never raises.
HRESULT ADsOpenObject(const char16_t* Path, const char16_t* User, const char16_t* Password,
                      uint32_t Flags, const com::IID& Iid, void** Object);

// The LDAP result code and the text of the last failure of ADsOpenObject on this thread;
// the text never holds the password.
void ADsGetLastError(int& Error, std::string& Description);

// The parts of an "LDAP://host[:port]/DN" path (the scheme in any case); false when Path is
// not of that form.
struct TADsPath {
  std::string Host;
  int Port = 0;  // 0: the default port of the transport
  std::string Dn;
};
bool ParseADsPath(const std::string& Path, TADsPath& Parts);

}  // namespace platform::adsi
