/*
 * Makes, in memory, a self-signed P-256 CA and a leaf certificate it signs for the test's names.
 * It loads the leaf and its key into a TLS server context, writes the CA's PEM file, then calls
 * Start. The server's thread (Run) waits on the listening socket and the stop pipe together and
 * serves one connection at a time through Serve. Serve may answer one StartTLS request, then
 * completes a handshake and hangs up. If any setup step fails, FMade stays false and Serve closes
 * every connection unanswered.
 */
#include "support/TlsFakeServer.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

namespace testsupport {

namespace {

struct TKeyFree {
  void operator()(EVP_PKEY* Key) const { EVP_PKEY_free(Key); }
};
struct TCertFree {
  void operator()(X509* Cert) const { X509_free(Cert); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;
using TCert = std::unique_ptr<X509, TCertFree>;

bool AddExtension(X509* Cert, X509* Issuer, int Nid, const std::string& Value) {
  X509V3_CTX Ctx;
  X509V3_set_ctx_nodb(&Ctx);
  X509V3_set_ctx(&Ctx, Issuer, Cert, nullptr, nullptr, 0);
  // Value has the text form of a configuration file entry; Issuer and Cert in the context let
  // "hash" and "keyid:always" be worked out. The extension is freed whether or not it was added.
  X509_EXTENSION* Extension = X509V3_EXT_conf_nid(nullptr, &Ctx, Nid, Value.c_str());
  if (!Extension) return false;
  const bool Added = X509_add_ext(Cert, Extension, -1) == 1;
  X509_EXTENSION_free(Extension);
  return Added;
}

// A certificate for Key, valid from an hour ago for two days (or until yesterday), signed by
// IssuerKey; a CA certificate signs itself (Issuer nullptr).
TCert MakeCertificate(const std::string& CommonName, EVP_PKEY* Key, X509* Issuer,
                      EVP_PKEY* IssuerKey,
                      const std::vector<std::pair<int, std::string>>& Extensions,
                      bool Expired = false) {
  TCert Cert(X509_new());
  if (!Cert) return nullptr;
  X509* C = Cert.get();
  // One generator serves every certificate, so the CA and the leaf draw different serials; the
  // shift keeps each serial below 2^63.
  static std::mt19937_64 Serials{std::random_device{}()};
  // Zero-based, so 2 means X.509 v3, the version that carries extensions.
  X509_set_version(C, 2);
  ASN1_INTEGER_set_uint64(X509_get_serialNumber(C), Serials() >> 1);
  // Expired: valid from three days ago (-259200 s) to one day ago (-86400 s); otherwise from an
  // hour ago to two days ahead.
  X509_gmtime_adj(X509_getm_notBefore(C), Expired ? -3 * 86400 : -3600);
  X509_gmtime_adj(X509_getm_notAfter(C), Expired ? -86400 : 2 * 86400);
  X509_set_pubkey(C, Key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(C), "CN", MBSTRING_UTF8,
                             reinterpret_cast<const unsigned char*>(CommonName.c_str()), -1, -1, 0);
  // Self-signed: the issuer name becomes the subject name, and the extension context points at the
  // certificate itself.
  if (!Issuer) Issuer = C;
  X509_set_issuer_name(C, X509_get_subject_name(Issuer));
  for (const auto& [Nid, Value] : Extensions)
    if (!AddExtension(C, Issuer, Nid, Value)) return nullptr;
  if (X509_sign(C, IssuerKey, EVP_sha256()) <= 0) return nullptr;
  return Cert;
}

}  // namespace

struct TTlsFakeServer::TTls {
  ~TTls() { SSL_CTX_free(Ctx); }
  SSL_CTX* Ctx = nullptr;
};

TTlsFakeServer::TTlsFakeServer(TTlsEntry Entry, const TFakeCertificate& Certificate)
    : FEntry(Entry), FOnce(Certificate.Once), FTls(std::make_unique<TTls>()) {
  TKey CaKey(EVP_EC_gen("P-256")), Key(EVP_EC_gen("P-256"));
  std::string AltNames, CommonName;
  for (const std::string& Name : Certificate.Names) {
    AltNames += (AltNames.empty() ? "" : ",") + Name;
    // The common name comes from the first name: "DNS:other.test" gives "other.test". A name
    // without a colon gives npos + 1 = 0, so the whole string is used.
    if (CommonName.empty()) CommonName = Name.substr(Name.find(':') + 1);
  }
  if (CommonName.empty()) CommonName = "no name";
  TCert Ca, Leaf;
  // A null key or CA here leaves Leaf null, so the check below fails and FMade stays false.
  if (CaKey && Key) {
    Ca = MakeCertificate("Velmora TLS fake CA", CaKey.get(), nullptr, CaKey.get(),
                         {{NID_basic_constraints, "critical,CA:TRUE"},
                          {NID_key_usage, "critical,keyCertSign,cRLSign"},
                          {NID_subject_key_identifier, "hash"}});
  }
  if (Ca) {
    // "keyid:always" takes the CA's subject key identifier, which the "hash" entry above put
    // there.
    std::vector<std::pair<int, std::string>> Extensions = {
        {NID_basic_constraints, "critical,CA:FALSE"},
        {NID_key_usage, "critical,digitalSignature"},
        {NID_ext_key_usage, "serverAuth"},
        {NID_authority_key_identifier, "keyid:always"}};
    if (!AltNames.empty()) Extensions.emplace_back(NID_subject_alt_name, AltNames);
    Leaf = MakeCertificate(CommonName, Key.get(), Ca.get(), CaKey.get(), Extensions,
                           Certificate.Expired);
  }
  FTls->Ctx = SSL_CTX_new(TLS_server_method());
  if (Leaf && FTls->Ctx && FDir.Made() && SSL_CTX_use_certificate(FTls->Ctx, Leaf.get()) == 1 &&
      SSL_CTX_use_PrivateKey(FTls->Ctx, Key.get()) == 1) {
    // The CA file is written only once the context holds both the leaf and its key. FMade needs
    // both the write and the close to succeed.
    if (FILE* File = std::fopen(CaPath().c_str(), "w")) {
      FMade = PEM_write_X509(File, Ca.get()) == 1;
      FMade = std::fclose(File) == 0 && FMade;
    }
  }
  // Called even when FMade is false, so the port listens and connections are closed at once.
  Start();
}

TTlsFakeServer::~TTlsFakeServer() { Stop(); }

void TTlsFakeServer::Run() {
  // A client that gives up writes nothing more; the server's own writes to it must not end
  // the test. The signal is the writing thread's own, so blocking it here is enough.
  sigset_t Pipe;
  sigemptyset(&Pipe);
  sigaddset(&Pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &Pipe, nullptr);
  pollfd Fds[2] = {{FListen, POLLIN, 0}, {FStop[0], POLLIN, 0}};
  for (;;) {
    // An interrupted poll is retried; any other poll error ends the thread.
    if (poll(Fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The stop pipe is checked before accept, so a pending stop wins over a waiting client.
    if (Fds[1].revents & POLLIN) break;
    const int Connection = accept(FListen, nullptr, nullptr);
    if (Connection >= 0) Serve(Connection);
  }
}

void TTlsFakeServer::Serve(int Connection) {
  // Bounded, so that a client that stalls cannot hold the server.
  const timeval Timeout{10, 0};
  setsockopt(Connection, SOL_SOCKET, SO_RCVTIMEO, &Timeout, sizeof Timeout);
  setsockopt(Connection, SOL_SOCKET, SO_SNDTIMEO, &Timeout, sizeof Timeout);
  // With Once, the first connection is served and every later one is closed unanswered. FServed
  // counts every connection, including refused ones.
  bool Ready = FMade && !(FOnce && FServed > 0);
  ++FServed;
  if (Ready && FEntry == TTlsEntry::StartTls) {
    std::string Buffer;
    std::optional<std::string> Request;
    // Reads until TakeMessage gets a whole request out of Buffer. A close, error or 10-second
    // timeout leaves Request empty, and no TLS follows.
    while (!(Request = ldaptest::TakeMessage(Buffer))) {
      char Data[4096];
      const ssize_t N = recv(Connection, Data, sizeof Data, 0);
      if (N <= 0) break;
      Buffer.append(Data, static_cast<size_t>(N));
    }
    const std::string Reply = Request ? ldaptest::SuccessAnswer(*Request) : "";
    // A short send counts as failure, so the handshake is skipped.
    Ready = !Reply.empty() && send(Connection, Reply.data(), Reply.size(), MSG_NOSIGNAL) ==
                                  static_cast<ssize_t>(Reply.size());
  }
  if (Ready) {
    SSL* Ssl = SSL_new(FTls->Ctx);
    // Only a fully completed accept counts as a handshake.
    if (Ssl && SSL_set_fd(Ssl, Connection) == 1 && SSL_accept(Ssl) == 1) ++FHandshakes;
    // Hangs up without a closing alert, as a server that dies or drops the connection does.
    SSL_free(Ssl);
  }
  close(Connection);
}

}  // namespace testsupport
