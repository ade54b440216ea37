#include "platform/adsi/ServerCertificate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <lber.h>
#include <ldap.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

namespace platform::adsi {

namespace {

using TClock = std::chrono::steady_clock;

template <class T, void (*Free)(T*)>
struct TFree {
  void operator()(T* P) const { Free(P); }
};
template <class T, void (*Free)(T*)>
using TOwned = std::unique_ptr<T, TFree<T, Free>>;

int MillisecondsLeft(TClock::time_point Deadline) {
  const auto Left =
      std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
  return static_cast<int>(std::clamp<long long>(Left, 0, INT_MAX));
}

// A connection whose every byte this code moves itself, until a deadline; a write to a
// server that has gone fails instead of raising SIGPIPE.
class TProbeSocket {
 public:
  TProbeSocket(const sockaddr* Address, socklen_t Length, TClock::time_point Deadline)
      : FDeadline(Deadline) {
    FFd = socket(Address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (FFd < 0) return;
    if (connect(FFd, Address, Length) == 0) {
      FConnected = true;
    } else if (errno == EINPROGRESS && Wait(POLLOUT)) {
      int Error = 0;
      socklen_t Size = sizeof Error;
      FConnected = getsockopt(FFd, SOL_SOCKET, SO_ERROR, &Error, &Size) == 0 && Error == 0;
    }
  }
  ~TProbeSocket() {
    if (FFd >= 0) close(FFd);
  }
  TProbeSocket(const TProbeSocket&) = delete;
  TProbeSocket& operator=(const TProbeSocket&) = delete;

  bool Connected() const { return FConnected; }
  bool Send(const char* Data, size_t Length) {
    while (Length > 0) {
      if (!Wait(POLLOUT)) return false;
      const ssize_t N = send(FFd, Data, Length, MSG_NOSIGNAL);
      if (N < 0 && errno != EINTR && errno != EAGAIN) return false;
      if (N > 0) Data += N, Length -= static_cast<size_t>(N);
    }
    return true;
  }
  // Appends what has come; false at the end of the connection, on an error or at the
  // deadline.
  bool Receive(std::string& Into) {
    for (;;) {
      if (!Wait(POLLIN)) return false;
      char Data[4096];
      const ssize_t N = recv(FFd, Data, sizeof Data, 0);
      if (N > 0) {
        Into.append(Data, static_cast<size_t>(N));
        return true;
      }
      if (N == 0 || (errno != EINTR && errno != EAGAIN)) return false;
    }
  }

 private:
  bool Wait(short Events) {
    for (;;) {
      pollfd P{FFd, Events, 0};
      const int Rc = poll(&P, 1, MillisecondsLeft(FDeadline));
      if (Rc > 0) return true;
      if (Rc == 0 || errno != EINTR) return false;
    }
  }
  int FFd = -1;
  bool FConnected = false;
  TClock::time_point FDeadline;
};

// The length of the whole BER element at the front of Data, once Data holds it.
std::optional<size_t> WholeElement(const std::string& Data) {
  if (Data.size() < 2) return std::nullopt;
  size_t Header = 2, Length = static_cast<unsigned char>(Data[1]);
  if (Length & 0x80) {
    const size_t Bytes = Length & 0x7F;
    if (Bytes > sizeof(size_t) - 1 || Data.size() < 2 + Bytes) return std::nullopt;
    Length = 0;
    for (size_t I = 0; I < Bytes; ++I)
      Length = Length << 8 | static_cast<unsigned char>(Data[2 + I]);
    Header += Bytes;
  }
  if (Data.size() - Header < Length) return std::nullopt;
  return Header + Length;
}

// Asks for StartTLS as libldap does; true when the server agrees. What came after the
// answer is left in Rest.
bool StartTls(TProbeSocket& Socket, std::string& Rest) {
  // LDAPMessage { messageID 1, extendedReq [APPLICATION 23] { requestName [0] the OID } }
  const std::string Oid = LDAP_EXOP_START_TLS;
  std::string Request = "\x02\x01\x01";
  Request += '\x77';
  Request += static_cast<char>(Oid.size() + 2);
  Request += '\x80';
  Request += static_cast<char>(Oid.size());
  Request += Oid;
  Request = std::string("\x30", 1) + static_cast<char>(Request.size()) + Request;
  if (!Socket.Send(Request.data(), Request.size())) return false;
  std::optional<size_t> Length;
  while (!(Length = WholeElement(Rest)))
    if (!Socket.Receive(Rest)) return false;
  berval Answer{static_cast<ber_len_t>(*Length), Rest.data()};
  BerElement* Ber = ber_init(&Answer);
  if (!Ber) return false;
  ber_int_t Id = 0, Result = -1;
  const ber_tag_t Tag = ber_scanf(Ber, "{i{e", &Id, &Result);
  ber_free(Ber, 1);
  Rest.erase(0, *Length);
  return Tag != LBER_ERROR && Result == LDAP_SUCCESS;
}

bool IsAddress(const std::string& Host) {
  unsigned char Bytes[sizeof(in6_addr)];
  return inet_pton(AF_INET, Host.c_str(), Bytes) == 1 ||
         inet_pton(AF_INET6, Host.c_str(), Bytes) == 1;
}

std::string Utf8Of(const ASN1_STRING* Text) {
  unsigned char* Out = nullptr;
  const int Length = ASN1_STRING_to_UTF8(&Out, Text);
  std::string Value = Length >= 0 ? std::string(reinterpret_cast<char*>(Out), Length) : "";
  OPENSSL_free(Out);
  return Value;
}

// The host names and addresses Cert is for: its alternative names, or its common names
// when it has none.
std::vector<std::string> NamesOf(X509* Cert) {
  std::vector<std::string> Names;
  auto* Alt =
      static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(Cert, NID_subject_alt_name, nullptr, nullptr));
  for (int I = 0; Alt && I < sk_GENERAL_NAME_num(Alt); ++I) {
    const GENERAL_NAME* Name = sk_GENERAL_NAME_value(Alt, I);
    if (Name->type == GEN_DNS) {
      Names.push_back(Utf8Of(Name->d.dNSName));
    } else if (Name->type == GEN_IPADD) {
      const ASN1_OCTET_STRING* Ip = Name->d.iPAddress;
      char Text[INET6_ADDRSTRLEN] = "";
      const int Family = ASN1_STRING_length(Ip) == 4 ? AF_INET : AF_INET6;
      if (ASN1_STRING_length(Ip) == 4 || ASN1_STRING_length(Ip) == 16)
        inet_ntop(Family, ASN1_STRING_get0_data(Ip), Text, sizeof Text);
      if (*Text) Names.emplace_back(Text);
    }
  }
  GENERAL_NAMES_free(Alt);
  if (!Names.empty()) return Names;
  const X509_NAME* Subject = X509_get_subject_name(Cert);
  for (int I = -1; (I = X509_NAME_get_index_by_NID(Subject, NID_commonName, I)) >= 0;)
    Names.push_back(Utf8Of(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(Subject, I))));
  return Names;
}

// As libldap matches: an alternative name (a "*." one standing for one label) or the
// common name.
bool IsFor(X509* Cert, const std::string& Host) {
  // libldap checks the machine's own name for "localhost", not "localhost".
  if (strcasecmp(Host.c_str(), "localhost") == 0) return true;
  return X509_check_host(Cert, Host.data(), Host.size(), X509_CHECK_FLAG_ALWAYS_CHECK_SUBJECT,
                         nullptr) == 1 ||
         X509_check_ip_asc(Cert, Host.c_str(), 0) == 1;
}

// The trusted certificates: as libldap takes them, every certificate of every file in
// CaDir (not only those under hashed names) and of CaFile, or the system's.
TOwned<X509_STORE, X509_STORE_free> TrustedCertificates(const std::string& CaFile,
                                                        const std::string& CaDir) {
  TOwned<X509_STORE, X509_STORE_free> Store(X509_STORE_new());
  if (!Store) return Store;
  if (CaFile.empty() && CaDir.empty()) X509_STORE_set_default_paths(Store.get());
  if (!CaFile.empty()) X509_STORE_load_file(Store.get(), CaFile.c_str());
  std::error_code Ignored;
  if (!CaDir.empty())
    for (const auto& Entry : std::filesystem::directory_iterator(CaDir, Ignored))
      if (Entry.is_regular_file(Ignored)) X509_STORE_load_file(Store.get(), Entry.path().c_str());
  ERR_clear_error();
  // Any certificate of the list is trusted, a CA's below the root included.
  X509_STORE_set_flags(Store.get(), X509_V_FLAG_PARTIAL_CHAIN);
  return Store;
}

bool IsUnknownIssuer(int Error) {
  switch (Error) {
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_CERT_UNTRUSTED:
      return true;
    default:
      return false;
  }
}

}  // namespace

TServerCertificate CheckServerCertificate(const sockaddr* Address, socklen_t AddressLength,
                                          bool AskStartTls, const std::string& Host,
                                          const std::string& CaFile, const std::string& CaDir,
                                          TClock::time_point Deadline) {
  TServerCertificate Result;
  TProbeSocket Socket(Address, AddressLength, Deadline);
  std::string Received;
  if (!Socket.Connected() || (AskStartTls && !StartTls(Socket, Received))) return Result;

  TOwned<SSL_CTX, SSL_CTX_free> Ctx(SSL_CTX_new(TLS_client_method()));
  if (!Ctx) return Result;
  SSL_CTX_set_verify(Ctx.get(), SSL_VERIFY_NONE, nullptr);
  TOwned<SSL, SSL_free> Ssl(SSL_new(Ctx.get()));
  BIO* In = BIO_new(BIO_s_mem());
  BIO* Out = BIO_new(BIO_s_mem());
  if (!Ssl || !In || !Out) {
    BIO_free(In);
    BIO_free(Out);
    return Result;
  }
  SSL_set_bio(Ssl.get(), In, Out);
  // The server may choose its certificate by the name asked for, as libldap asks.
  if (!IsAddress(Host)) SSL_set_tlsext_host_name(Ssl.get(), Host.c_str());
  SSL_set_connect_state(Ssl.get());
  BIO_write(In, Received.data(), static_cast<int>(Received.size()));
  for (;;) {
    const int Rc = SSL_do_handshake(Ssl.get());
    char Data[4096];
    for (int N; (N = BIO_read(Out, Data, sizeof Data)) > 0;)
      if (!Socket.Send(Data, static_cast<size_t>(N))) return Result;
    if (Rc == 1) break;
    std::string More;
    if (SSL_get_error(Ssl.get(), Rc) != SSL_ERROR_WANT_READ || !Socket.Receive(More)) {
      ERR_clear_error();
      return Result;
    }
    BIO_write(In, More.data(), static_cast<int>(More.size()));
  }
  TOwned<X509, X509_free> Cert(SSL_get1_peer_certificate(Ssl.get()));
  if (!Cert) return Result;
  Result.Seen = true;
  Result.Names = NamesOf(Cert.get());
  Result.ForHost = IsFor(Cert.get(), Host);

  // The chain the server sent (the certificate itself first) stands between it and a CA.
  TOwned<X509_STORE, X509_STORE_free> Store = TrustedCertificates(CaFile, CaDir);
  TOwned<X509_STORE_CTX, X509_STORE_CTX_free> Check(X509_STORE_CTX_new());
  if (!Store || !Check ||
      X509_STORE_CTX_init(Check.get(), Store.get(), Cert.get(),
                          SSL_get_peer_cert_chain(Ssl.get())) != 1)
    return Result;
  const bool Verified = X509_verify_cert(Check.get()) == 1;
  const int Error = X509_STORE_CTX_get_error(Check.get());
  Result.Trusted = Verified || !IsUnknownIssuer(Error);
  if (!Verified && !IsUnknownIssuer(Error)) Result.Problem = X509_verify_cert_error_string(Error);
  ERR_clear_error();
  return Result;
}

std::string WhyNotPemCertificates(const std::string& Path) {
  TOwned<BIO, BIO_free_all> File(BIO_new_file(Path.c_str(), "r"));
  if (!File) {
    ERR_clear_error();
    return std::strerror(errno);
  }
  int Count = 0;
  while (X509* Cert = PEM_read_bio_X509(File.get(), nullptr, nullptr, nullptr)) {
    X509_free(Cert);
    ++Count;
  }
  // Reading ends where no further PEM block begins; any other error is a damaged one.
  const unsigned long Error = ERR_peek_last_error();
  ERR_clear_error();
  if (!(ERR_GET_LIB(Error) == ERR_LIB_PEM && ERR_GET_REASON(Error) == PEM_R_NO_START_LINE)) {
    const char* Reason = ERR_reason_error_string(Error);
    return std::string("it holds a damaged certificate (") + (Reason ? Reason : "unreadable") + ")";
  }
  if (Count == 0) return "it holds no certificate in PEM form";
  return "";
}

}  // namespace platform::adsi
