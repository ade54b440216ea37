// One connection to an LDAP server on OpenLDAP's libldap, shared by the directory bind and
// the directory-authentication server: transport security, simple binds that never send
// an empty password, searches, and the escaping of filter values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

typedef struct ldap LDAP;

namespace platform::adsi {

enum class TLdapTransport {
  Plain,     // the password crosses the network in the clear
  StartTls,  // ldap:// upgraded with StartTLS before anything else is sent
  Ldaps,     // TLS from the first byte
};

// Names the file of trusted certificates for TLS when a caller gives none.
inline constexpr const char* LdapCaCertVariable = "VELMORA_LDAP_CACERT";

class TLdapSession {
 public:
  TLdapSession() = default;
  ~TLdapSession();
  TLdapSession(const TLdapSession&) = delete;
  TLdapSession& operator=(const TLdapSession&) = delete;

  // Prepares a connection to Uri ("ldap://host:port" or "ldaps://host:port") and, for
  // StartTls, upgrades it at once. The server certificate is always verified, against
  // CaCertFile (or the file named by VELMORA_LDAP_CACERT, or libldap's own setting).
  // Returns an LDAP result code.
  int Open(const std::string& Uri, TLdapTransport Transport, const std::string& CaCertFile = "",
           int TimeoutSeconds = 10);
  // A simple bind. An empty password is refused here without contacting the server
  // (LDAP_INAPPROPRIATE_AUTH): servers take a name without password as anonymous.
  int SimpleBind(const std::string& Dn, const std::string& Password);
  // The DNs of the entries under Base that match Filter, at most SizeLimit of them.
  int Search(const std::string& Base, int Scope, const std::string& Filter,
             std::vector<std::string>& Dns, int SizeLimit = 0);
  // Whether the entry named Dn exists and is readable.
  int EntryExists(const std::string& Dn);
  void Close();

  // Text of the last failure: the library's message and the server's diagnostic.
  const std::string& ErrorText() const { return FErrorText; }
  // Whether the last failure happened while setting up TLS.
  bool TlsFailed() const { return FTlsFailed; }

 private:
  int Fail(int Code, std::string_view Where);
  LDAP* FLd = nullptr;
  std::string FErrorText;
  bool FTlsFailed = false;
};

// A value made safe for an LDAP search filter (RFC 4515): "*", "(", ")", "\" and NUL as
// "\2a", "\28", "\29", "\5c", "\00".
std::string EscapeFilterValue(std::string_view Value);

}  // namespace platform::adsi
