// The type library of the directory-authentication server LdapGate: the identifiers of its
// class AuthenticationClasss and the shape of the interface its callers index.
#pragma once

#include "platform/com/ActiveX.h"

namespace platform::ldapgate {

using com::HRESULT;
using com::VARIANT_BOOL;

// {846DEACA-ADDA-45A2-A696-91DE7C543567}
inline constexpr com::CLSID CLASS_AuthenticationClasss{
    0x846DEACA, 0xADDA, 0x45A2, {0xA6, 0x96, 0x91, 0xDE, 0x7C, 0x54, 0x35, 0x67}};
// {5D93E1E6-D422-44F0-B7D3-FA353595BBFD}
inline constexpr com::IID IID_IAuthenticationClasss{
    0x5D93E1E6, 0xD422, 0x44F0, {0xB7, 0xD3, 0xFA, 0x35, 0x35, 0x95, 0xBB, 0xFD}};

class IAuthenticationClasss : public com::IDispatch {
 public:
  // Two slots the tool never calls; they answer E_NOTIMPL.
  virtual HRESULT Unused1() = 0;
  virtual HRESULT Unused2() = 0;
  // Whether Password is the directory password of User in the directory configured for
  // Domain. Wide strings are null-terminated UTF-16; a null pointer is the empty string.
  // A wrong password, an unknown user or domain and an empty password answer S_OK with
  // VARIANT_FALSE; a directory that cannot be asked (unreachable, or silent for 10 seconds
  // at any step) answers a failed result. When the no is not about the user's own
  // credentials (settings, domain, service account, directory), the reason goes to
  // standard error, never with the password.
  virtual HRESULT Authenticate(const char16_t* Domain, const char16_t* User,
                               const char16_t* Password, VARIANT_BOOL* Result) = 0;

 protected:
  ~IAuthenticationClasss() = default;
};

// The server's configuration file: named by VELMORA_LDAPGATE_CONFIG, otherwise
// "ldapgate.conf" beside the server's library, read with the platform's settings-file rules
// (platform/rtl/SettingsFile.h: blanks around names and values ignored, regular files
// only). One section per domain (the name matched with a-z case folded), keys
// "name = value":
//   [VELMORA]
//   uri = ldap://dir.example.com:389   (or ldaps://...)
//   base = ou=people,dc=example,dc=com (where users are searched, whole subtree)
//   attribute = uid                    (the attribute holding the user name; default uid)
//   bind_dn = ...                      (optional service account for the search,
//   bind_password = ...                 else the search is anonymous)
//   tls = starttls                     (starttls, the default; ldaps, which needs every
//                                       address of uri to be ldaps://; or none)
//   cacert = /path/ca.pem              (trusted certificates, a readable file; else
//                                       VELMORA_LDAP_CACERT)
// uri and base are required; names are a-z folded. A name that is none of these keys, a
// required key the section lacks, or a line of the section the settings-file rules call a
// mistake (no "=", a key given twice, a value in double quotes) is told on standard error
// with the file, the line and the name (never a value). A section that cannot serve (such a
// mistake, an empty uri or base, tls and uri at odds, an unreadable cacert...) answers
// E_INVALIDARG before anything is sent. The lines above the first header, and those under a
// header that names no section ("[]", reported), answer for no domain, and their mistakes
// are told whatever the domain; an empty domain is unknown.
inline constexpr const char* LdapGateConfigVariable = "VELMORA_LDAPGATE_CONFIG";

// Exported beside DllGetClassObject for diagnostics: objects created and not yet freed.
inline constexpr const char* LdapGateLiveObjectsName = "LdapGateLiveObjects";
using TLdapGateLiveObjects = int (*)();

}  // namespace platform::ldapgate
