// One connection to an LDAP server on OpenLDAP's libldap, shared by the directory bind and
// the directory-authentication server: transport security, simple binds that never send
// an empty password, searches, and the escaping of filter values.
#pragma once

#include <memory>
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
  TLdapSession();
  ~TLdapSession();
  TLdapSession(const TLdapSession&) = delete;
  TLdapSession& operator=(const TLdapSession&) = delete;

  // Prepares a connection to Uri ("ldap://host:port" or "ldaps://host:port") and, for
  // StartTls, upgrades it at once (for Ldaps the first request makes the handshake). The
  // server certificate is always verified, against CaCertFile (or the file named by
  // VELMORA_LDAP_CACERT, or libldap's own setting); a CA file that cannot be read or holds
  // no PEM certificate fails here, naming it. Ldaps needs every address of Uri to be
  // ldaps:// (libldap takes TLS from the scheme alone): anything else fails before a byte is
  // sent. A certificate that fails says what failed: the chain against the trusted
  // certificates, or the host name against the certificate's names. Returns an LDAP result
  // code.
  //
  // Every operation of the session (this one, each bind and search, the closing unbind)
  // ends within TimeoutSeconds however the server stalls: connecting, the TLS handshake,
  // every read and write on the socket and the wait for each answer are bounded; a stalled
  // one fails with LDAP_TIMEOUT or LDAP_SERVER_DOWN. A server that closes the connection
  // fails the operation with LDAP_SERVER_DOWN and a text that says so; writing to it never
  // raises SIGPIPE.
  int Open(const std::string& Uri, TLdapTransport Transport, const std::string& CaCertFile = "",
           int TimeoutSeconds = 10);
  // A simple bind. An empty name or password is refused here without contacting the
  // server (LDAP_INAPPROPRIATE_AUTH): servers take either as an anonymous bind.
  int SimpleBind(const std::string& Dn, const std::string& Password);
  // The DNs of the entries under Base that match Filter, at most SizeLimit of them.
  int Search(const std::string& Base, int Scope, const std::string& Filter,
             std::vector<std::string>& Dns, int SizeLimit = 0);
  // Whether the entry named Dn exists and is readable.
  int EntryExists(const std::string& Dn);
  void Close();

  // Text of the last failure: the library's message and the server's diagnostic.
  const std::string& ErrorText() const { return FErrorText; }
  // Whether the last failure happened while setting up TLS: the server's certificate or
  // the TLS library refused (a server that went silent during the handshake is a timeout,
  // and one that hangs up after it a lost connection, not TLS failures).
  bool TlsFailed() const { return FTlsFailed; }
  // Whether that TLS failure was the host name alone: the certificate verified against the
  // trusted certificates but names another host.
  bool TlsWrongHost() const { return FTlsWrongHost; }
  // Whether the current operation's time is up.
  bool TimedOut() const;

 private:
  struct TDeadline;
  int Fail(int Code, std::string_view Where);
  // A TLS set-up that failed at Where: says what failed when it was the server's
  // certificate (the chain against the trusted CAs, the host name libldap checks against
  // its names), or else, when libldap gives no reason, what was tried (TriedText).
  int TlsFail(int Code, std::string_view Where);
  // "StartTLS to HOST, port PORT, trusting CA file '...'" (or "ldaps to ...").
  std::string TriedText() const;
  // On ldaps, connects (and so makes the TLS handshake) before the first request.
  int Connect(std::string_view Where);
  // Starts the time an operation has: TimeoutSeconds from now.
  void StartOperation();
  LDAP* FLd = nullptr;
  std::unique_ptr<TDeadline> FDeadline;
  std::string FErrorText;
  bool FTlsFailed = false;
  bool FTlsWrongHost = false;
  TLdapTransport FTransport = TLdapTransport::Plain;
  // The trusted certificates: the CA file given, or libldap's own file and folder.
  std::string FCaFile, FCaDir;
  bool FHandshaken = false;  // TLS (if any) stands
};

// A value made safe for an LDAP search filter (RFC 4515): "*", "(", ")", "\" and NUL as
// "\2a", "\28", "\29", "\5c", "\00".
std::string EscapeFilterValue(std::string_view Value);
// A value made one attribute value of a DN (RFC 4514) that a DN parser reads back byte for
// byte: ",", "+", "\"", "\", "<", ">", ";" and "=", a leading "#" or blank and a trailing
// blank get a "\" before them; control characters (NUL, TAB, CR, LF and the rest, DEL
// included) become hex pairs ("\09"); everything else (UTF-8 included) stays as it is.
std::string EscapeDnValue(std::string_view Value);

// The name libldap checks a server's certificate against when it connects to Host: for
// "localhost" (any case) this machine's own name (the one gethostname gives, made
// canonical), else Host itself.
std::string CertificateHostName(const std::string& Host);

// Whether every address of Uri (libldap's list: blanks or commas between addresses) is an
// ldaps:// one; false for a list libldap cannot read.
bool IsLdapsOnly(const std::string& Uri);
// Why the CA file Path cannot be read (the system's words, or "not a regular file") or
// holds no list of PEM certificates ("it holds no certificate in PEM form", "it holds a
// damaged certificate (...)"); "" when it can be used.
std::string WhyCaFileUnreadable(const std::string& Path);

}  // namespace platform::adsi
