#include "platform/adsi/LdapSession.h"

#include <ldap.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/adsi/ServerCertificate.h"
#include "platform/rtl/SysUtils.h"

namespace platform::adsi {

using TClock = std::chrono::steady_clock;

namespace {

// What the I/O layer of a session's connections (below) knows: the current operation's
// deadline, whether the server has ended the connection during it, and where the last
// connection went.
struct TConnectionWatch {
  TClock::time_point Deadline;
  bool PeerClosed = false;
  std::string Host;
  sockaddr_storage Address{};
  socklen_t AddressLength = 0;
};

}  // namespace

// libldap bounds connecting and the wait for each answer, but not the TLS handshake nor a
// read or write the socket blocks in: a server that accepts StartTLS, or an ldaps
// connection, and then goes silent would hold the caller for ever. A layer of the
// connection's I/O stack, between the socket and TLS, waits for the socket only until the
// operation's deadline and then fails the read or write with ETIMEDOUT.
struct TLdapSession::TDeadline {
  TConnectionWatch Watch;
  int TimeoutSeconds = 10;
  ldap_conncb Hook{};
};

namespace {

TConnectionWatch& WatchOf(Sockbuf_IO_Desc* Iod) {
  return *static_cast<TConnectionWatch*>(Iod->sbiod_pvt);
}

ber_socket_t SocketOf(Sockbuf_IO_Desc* Iod) {
  ber_socket_t Fd = -1;
  ber_sockbuf_ctrl(Iod->sbiod_sb, LBER_SB_OPT_GET_FD, &Fd);
  return Fd;
}

bool WaitForSocket(Sockbuf_IO_Desc* Iod, short Events) {
  const TClock::time_point Deadline = WatchOf(Iod).Deadline;
  const ber_socket_t Fd = SocketOf(Iod);
  for (;;) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    pollfd P{Fd, Events, 0};
    const int Rc = poll(&P, 1, Left > 0 ? static_cast<int>(Left) : 0);
    if (Rc > 0) return true;
    if (Rc == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

bool Gone(int Error) { return Error == EPIPE || Error == ECONNRESET; }

int DeadlineSetup(Sockbuf_IO_Desc* Iod, void* Arg) {
  Iod->sbiod_pvt = Arg;
  return 0;
}

int DeadlineRemove(Sockbuf_IO_Desc* Iod) {
  Iod->sbiod_pvt = nullptr;
  return 0;
}

int DeadlineCtrl(Sockbuf_IO_Desc* Iod, int Option, void* Arg) {
  return LBER_SBIOD_CTRL_NEXT(Iod, Option, Arg);
}

ber_slen_t DeadlineRead(Sockbuf_IO_Desc* Iod, void* Buffer, ber_len_t Length) {
  if (!WaitForSocket(Iod, POLLIN)) return -1;
  const ber_slen_t N = LBER_SBIOD_READ_NEXT(Iod, Buffer, Length);
  if (N == 0 || (N < 0 && Gone(errno))) WatchOf(Iod).PeerClosed = true;
  return N;
}

// Every byte the connection sends passes here, TLS records included (libldap gives the
// TLS library a transport that writes through this stack), and is sent here rather than
// by the plain write of the layer below: a server that has closed the connection then fails
// the write with EPIPE instead of raising SIGPIPE, which would end the whole process.
ber_slen_t DeadlineWrite(Sockbuf_IO_Desc* Iod, void* Buffer, ber_len_t Length) {
  if (!WaitForSocket(Iod, POLLOUT)) return -1;
  const ssize_t N = send(SocketOf(Iod), Buffer, Length, MSG_NOSIGNAL);
  if (N < 0 && Gone(errno)) WatchOf(Iod).PeerClosed = true;
  return N;
}

Sockbuf_IO DeadlineIo = {DeadlineSetup, DeadlineRemove, DeadlineCtrl,
                         DeadlineRead,  DeadlineWrite,  nullptr};

// Above the socket (provider level), below TLS (transport level).
constexpr int kDeadlineLevel = LBER_SBIOD_LEVEL_PROVIDER + 5;

// Called by libldap on every new connection, once the socket is connected.
int AddDeadline(LDAP*, Sockbuf* Sb, LDAPURLDesc* Server, sockaddr* Address, ldap_conncb* Hook) {
  auto& Watch = *static_cast<TConnectionWatch*>(Hook->lc_arg);
  Watch.Host = Server && Server->lud_host ? Server->lud_host : "";
  Watch.AddressLength = 0;
  if (Address && (Address->sa_family == AF_INET || Address->sa_family == AF_INET6)) {
    Watch.AddressLength =
        Address->sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    std::memcpy(&Watch.Address, Address, Watch.AddressLength);
  }
  return ber_sockbuf_add_io(Sb, &DeadlineIo, kDeadlineLevel, Hook->lc_arg);
}

void DeleteDeadline(LDAP*, Sockbuf*, ldap_conncb*) {}

// The trusted certificates libldap verifies with, as a text: "CA file '...'".
std::string TrustText(const std::string& CaFile, const std::string& CaDir) {
  if (!CaFile.empty()) return "CA file '" + CaFile + "'";
  if (!CaDir.empty()) return "the certificates in CA folder '" + CaDir + "'";
  return "the system's trusted certificates";
}

std::string NamesText(const std::vector<std::string>& Names) {
  if (Names.empty()) return "no host name";
  std::string Text;
  for (size_t I = 0; I < Names.size(); ++I)
    Text += (I == 0 ? "" : I + 1 == Names.size() ? " and " : ", ") + ("'" + Names[I] + "'");
  return Text;
}

// The port of a connected address.
int PortOf(const sockaddr_storage& Address) {
  if (Address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(Address).sin_port);
  if (Address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(Address).sin6_port);
  return 0;
}

// libldap's diagnostic of the last failure; "" when it gives none (its TLS library's words
// for a refused certificate, "(unknown error code)", say nothing either).
std::string DiagnosticOf(LDAP* Ld) {
  char* Diagnostic = nullptr;
  std::string Text;
  if (Ld && ldap_get_option(Ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &Diagnostic) == LDAP_OPT_SUCCESS &&
      Diagnostic) {
    Text = Diagnostic;
    ldap_memfree(Diagnostic);
  }
  return Text == "(unknown error code)" ? "" : Text;
}

std::string OptionText(LDAP* Ld, int Option) {
  char* Value = nullptr;
  std::string Text;
  if (ldap_get_option(Ld, Option, &Value) == LDAP_OPT_SUCCESS && Value) Text = Value;
  ldap_memfree(Value);
  return Text;
}

}  // namespace

TLdapSession::TLdapSession() = default;

TLdapSession::~TLdapSession() { Close(); }

void TLdapSession::StartOperation() {
  if (!FDeadline) return;
  FDeadline->Watch.Deadline = TClock::now() + std::chrono::seconds(FDeadline->TimeoutSeconds);
  FDeadline->Watch.PeerClosed = false;
}

bool TLdapSession::TimedOut() const {
  return FDeadline && TClock::now() >= FDeadline->Watch.Deadline;
}

void TLdapSession::Close() {
  StartOperation();
  if (FLd) ldap_unbind_ext_s(FLd, nullptr, nullptr);
  FLd = nullptr;
}

int TLdapSession::Fail(int Code, std::string_view Where) {
  FErrorText = std::string(Where) + ": " + ldap_err2string(Code);
  if (TimedOut())
    FErrorText += " (no answer within " + std::to_string(FDeadline->TimeoutSeconds) + " seconds)";
  else if (Code == LDAP_SERVER_DOWN && FDeadline && FDeadline->Watch.PeerClosed)
    FErrorText += FHandshaken ? " (the server closed the connection after the TLS handshake)"
                              : " (the server closed the connection)";
  char* Diagnostic = nullptr;
  if (FLd && ldap_get_option(FLd, LDAP_OPT_DIAGNOSTIC_MESSAGE, &Diagnostic) == LDAP_OPT_SUCCESS &&
      Diagnostic) {
    if (*Diagnostic) FErrorText += std::string(" (") + Diagnostic + ")";
    ldap_memfree(Diagnostic);
  }
  return Code;
}

std::string TLdapSession::TriedText() const {
  const TConnectionWatch& Watch = FDeadline->Watch;
  return std::string(FTransport == TLdapTransport::Ldaps ? "ldaps" : "StartTLS") + " to " +
         Watch.Host + ", port " + std::to_string(PortOf(Watch.Address)) + ", trusting " +
         TrustText(FCaFile, FCaDir);
}

int TLdapSession::TlsFail(int Code, std::string_view Where) {
  const bool TimedOutNow = TimedOut();
  FTlsWrongHost = false;
  Fail(Code, Where);
  if (TimedOutNow || (Code != LDAP_CONNECT_ERROR && Code != LDAP_SERVER_DOWN)) return Code;
  // A server that answered but whose certificate failed reports a connect error.
  if (Code == LDAP_CONNECT_ERROR) FTlsFailed = true;
  const TConnectionWatch& Watch = FDeadline->Watch;
  if (Watch.AddressLength == 0) return Code;  // no connection was made
  const bool NoReason = !Watch.PeerClosed && DiagnosticOf(FLd).empty();
  const std::string Checked = CertificateHostName(Watch.Host);
  const TServerCertificate Cert = CheckServerCertificate(
      reinterpret_cast<const sockaddr*>(&Watch.Address), Watch.AddressLength,
      FTransport == TLdapTransport::StartTls, Checked, FCaFile, FCaDir, Watch.Deadline);
  // A handshake that fails without verifying anything is not the certificate's doing; when
  // libldap gives no reason either, what was tried is all there is to tell.
  if (!Cert.Seen || (Cert.Trusted && Cert.Problem.empty() && Cert.ForHost)) {
    if (NoReason)
      FErrorText = std::string(Where) + ": " + ldap_err2string(Code) +
                   ", and libldap gives no reason; tried " + TriedText();
    return Code;
  }
  FTlsFailed = true;
  FTlsWrongHost = Cert.Trusted && Cert.Problem.empty();
  std::string Why;
  if (!Cert.Trusted) Why = "does not verify against " + TrustText(FCaFile, FCaDir);
  if (!Cert.Problem.empty()) Why = "does not verify (" + Cert.Problem + ")";
  if (!Cert.ForHost) {
    Why += (Why.empty() ? "is for " : ", and is for ") + NamesText(Cert.Names) + ", not for '" +
           Checked + "'";
    if (Checked != Watch.Host)
      Why += " (libldap checks a certificate of '" + Watch.Host + "' against this machine's name)";
  }
  FErrorText = std::string(Where) + ": the server's certificate " + Why;
  return Code;
}

int TLdapSession::Open(const std::string& Uri, TLdapTransport Transport,
                       const std::string& CaCertFile, int TimeoutSeconds) {
  Close();
  FErrorText.clear();
  FTlsFailed = false;
  FTlsWrongHost = false;
  FHandshaken = false;
  FTransport = Transport;
  FCaFile = CaCertFile;
  FCaDir.clear();
  if (FCaFile.empty())
    if (const char* Env = std::getenv(LdapCaCertVariable)) FCaFile = Env;
  if (!FDeadline) FDeadline = std::make_unique<TDeadline>();
  FDeadline->TimeoutSeconds = TimeoutSeconds;
  FDeadline->Hook.lc_add = AddDeadline;
  FDeadline->Hook.lc_del = DeleteDeadline;
  FDeadline->Hook.lc_arg = &FDeadline->Watch;
  FDeadline->Watch.AddressLength = 0;
  StartOperation();
  if (int Rc = ldap_initialize(&FLd, Uri.c_str()); Rc != LDAP_SUCCESS) {
    FLd = nullptr;
    return Fail(Rc, "connect");
  }
  const int Version = LDAP_VERSION3;
  ldap_set_option(FLd, LDAP_OPT_PROTOCOL_VERSION, &Version);
  // A referral would carry the credentials to a server nobody configured.
  ldap_set_option(FLd, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  timeval Timeout{TimeoutSeconds, 0};
  ldap_set_option(FLd, LDAP_OPT_NETWORK_TIMEOUT, &Timeout);
  ldap_set_option(FLd, LDAP_OPT_TIMEOUT, &Timeout);
  if (ldap_set_option(FLd, LDAP_OPT_CONNECT_CB, &FDeadline->Hook) != LDAP_OPT_SUCCESS)
    return Fail(LDAP_LOCAL_ERROR, "connect");
  if (Transport == TLdapTransport::Plain) return LDAP_SUCCESS;
  // libldap speaks TLS from the first byte only to an ldaps:// address: to any other it
  // would send the binds in the clear.
  if (Transport == TLdapTransport::Ldaps && !IsLdapsOnly(Uri)) {
    FErrorText = "connect: TLS from the first byte needs ldaps:// addresses, and '" + Uri +
                 "' holds another; nothing sent";
    return LDAP_PARAM_ERROR;
  }

  const int Demand = LDAP_OPT_X_TLS_DEMAND;
  ldap_set_option(FLd, LDAP_OPT_X_TLS_REQUIRE_CERT, &Demand);
  if (!FCaFile.empty()) {
    // libldap would only say "Local error" for a file it cannot read or use.
    if (const std::string Why = WhyCaFileUnreadable(FCaFile); !Why.empty()) {
      FErrorText = "TLS set-up: cannot read CA file '" + FCaFile + "': " + Why;
      return LDAP_LOCAL_ERROR;
    }
    ldap_set_option(FLd, LDAP_OPT_X_TLS_CACERTFILE, FCaFile.c_str());
  } else {
    // libldap's own settings (ldap.conf), for telling which certificates were trusted.
    FCaFile = OptionText(FLd, LDAP_OPT_X_TLS_CACERTFILE);
    FCaDir = OptionText(FLd, LDAP_OPT_X_TLS_CACERTDIR);
  }
  const int IsServer = 0;
  if (int Rc = ldap_set_option(FLd, LDAP_OPT_X_TLS_NEWCTX, &IsServer); Rc != LDAP_OPT_SUCCESS) {
    FTlsFailed = true;
    return Fail(LDAP_LOCAL_ERROR, "TLS set-up");
  }
  if (Transport == TLdapTransport::StartTls) {
    if (int Rc = ldap_start_tls_s(FLd, nullptr, nullptr); Rc != LDAP_SUCCESS)
      return TlsFail(Rc, "StartTLS");
    FHandshaken = true;
  }
  return LDAP_SUCCESS;
}

int TLdapSession::Connect(std::string_view Where) {
  // libldap connects, and on ldaps makes the TLS handshake, with the first request; done
  // first on its own, a failed handshake is told from a request the server did not answer.
  if (FTransport != TLdapTransport::Ldaps || FHandshaken) return LDAP_SUCCESS;
  if (ldap_connect(FLd) == LDAP_SUCCESS) {
    FHandshaken = true;
    return LDAP_SUCCESS;
  }
  int Rc = LDAP_SERVER_DOWN;
  ldap_get_option(FLd, LDAP_OPT_RESULT_CODE, &Rc);
  return TlsFail(Rc == LDAP_SUCCESS ? LDAP_SERVER_DOWN : Rc, Where);
}

int TLdapSession::SimpleBind(const std::string& Dn, const std::string& Password) {
  if (!FLd) return Fail(LDAP_PARAM_ERROR, "bind");
  if (Dn.empty()) {
    FErrorText = "bind: empty name refused";
    return LDAP_INAPPROPRIATE_AUTH;
  }
  if (Password.empty()) {
    FErrorText = "bind: empty password refused";
    return LDAP_INAPPROPRIATE_AUTH;
  }
  StartOperation();
  if (const int Rc = Connect("bind"); Rc != LDAP_SUCCESS) return Rc;
  berval Cred{static_cast<ber_len_t>(Password.size()), const_cast<char*>(Password.data())};
  const int Rc =
      ldap_sasl_bind_s(FLd, Dn.c_str(), LDAP_SASL_SIMPLE, &Cred, nullptr, nullptr, nullptr);
  if (Rc != LDAP_SUCCESS) return Fail(Rc, "bind");
  return LDAP_SUCCESS;
}

int TLdapSession::Search(const std::string& Base, int Scope, const std::string& Filter,
                         std::vector<std::string>& Dns, int SizeLimit) {
  Dns.clear();
  if (!FLd) return Fail(LDAP_PARAM_ERROR, "search");
  StartOperation();
  if (const int Rc = Connect("search"); Rc != LDAP_SUCCESS) return Rc;
  char NoAttrs[] = LDAP_NO_ATTRS;
  char* Attrs[] = {NoAttrs, nullptr};
  LDAPMessage* Result = nullptr;
  const int Rc = ldap_search_ext_s(FLd, Base.c_str(), Scope, Filter.c_str(), Attrs, 0, nullptr,
                                   nullptr, nullptr, SizeLimit, &Result);
  if (Result) {
    for (LDAPMessage* E = ldap_first_entry(FLd, Result); E; E = ldap_next_entry(FLd, E)) {
      if (char* Dn = ldap_get_dn(FLd, E)) {
        Dns.emplace_back(Dn);
        ldap_memfree(Dn);
      }
    }
    ldap_msgfree(Result);
  }
  if (Rc != LDAP_SUCCESS) return Fail(Rc, "search");
  return LDAP_SUCCESS;
}

int TLdapSession::EntryExists(const std::string& Dn) {
  std::vector<std::string> Dns;
  const int Rc = Search(Dn, LDAP_SCOPE_BASE, "(objectClass=*)", Dns, 1);
  if (Rc == LDAP_SUCCESS && Dns.empty()) return Fail(LDAP_NO_SUCH_OBJECT, "open");
  return Rc;
}

std::string EscapeFilterValue(std::string_view Value) {
  std::string Out;
  Out.reserve(Value.size());
  for (const char C : Value) {
    switch (C) {
      case '*':
        Out += "\\2a";
        break;
      case '(':
        Out += "\\28";
        break;
      case ')':
        Out += "\\29";
        break;
      case '\\':
        Out += "\\5c";
        break;
      case '\0':
        Out += "\\00";
        break;
      default:
        Out += C;
    }
  }
  return Out;
}

std::string EscapeDnValue(std::string_view Value) {
  static constexpr std::string_view kSpecials = ",+\"\\<>;=";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string Out;
  Out.reserve(Value.size());
  for (size_t I = 0; I < Value.size(); ++I) {
    const char C = Value[I];
    // Control characters as hex pairs: parsers strip TAB, CR and LF at either end as blanks.
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7F) {
      Out += '\\';
      Out += kHex[(C >> 4) & 0xF];
      Out += kHex[C & 0xF];
      continue;
    }
    const bool Leading = I == 0 && (C == '#' || C == ' ');
    const bool Trailing = I + 1 == Value.size() && C == ' ';
    if (Leading || Trailing || kSpecials.find(C) != std::string_view::npos) Out += '\\';
    Out += C;
  }
  return Out;
}

bool IsLdapsOnly(const std::string& Uri) {
  bool Any = false;
  size_t At = 0;
  while ((At = Uri.find_first_not_of(" ,", At)) != std::string::npos) {
    const size_t End = std::min(Uri.find_first_of(" ,", At), Uri.size());
    if (!ldap_is_ldaps_url(Uri.substr(At, End - At).c_str())) return false;
    Any = true;
    At = End;
  }
  return Any;
}

std::string WhyCaFileUnreadable(const std::string& Path) {
  struct stat St;
  if (stat(Path.c_str(), &St) != 0) return std::strerror(errno);
  if (!S_ISREG(St.st_mode)) return "not a regular file";
  if (access(Path.c_str(), R_OK) != 0) return std::strerror(errno);
  return WhyNotPemCertificates(Path);
}

std::string CertificateHostName(const std::string& Host) {
  if (!rtl::SameText(Host, "localhost")) return Host;
  char Name[256] = {};
  if (gethostname(Name, sizeof Name - 1) != 0 || Name[0] == '\0') return Host;
  std::string Canonical = Name;
  addrinfo Hints{};
  Hints.ai_flags = AI_CANONNAME;
  addrinfo* Found = nullptr;
  if (getaddrinfo(Name, nullptr, &Hints, &Found) == 0) {
    if (Found && Found->ai_canonname) Canonical = Found->ai_canonname;
    freeaddrinfo(Found);
  }
  return Canonical;
}

}  // namespace platform::adsi
