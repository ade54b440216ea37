// A loopback directory that misbehaves over TLS, for the failures a real server cannot be
// made to show on demand: it completes the TLS handshake (ldaps, or StartTLS after
// answering the request) and hangs up at once. The certificate it presents is made in memory
// for the names the test gives and signed by a CA of its own, whose PEM file the test hands
// to the client; giving another host's name makes a server with a certificate for another
// name.
//
//   testsupport::TTlsFakeServer Server(testsupport::TTlsEntry::Ldaps,
//                                      {.Names = {"DNS:other.test"}});
//   ASSERT_TRUE(Server.Made());
//   setenv(platform::adsi::LdapCaCertVariable, Server.CaPath().c_str(), 1);
//   ... "ldaps://" + Server.HostPort() ...
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/adsi/LdapTestServer.h"
#include "support/TempDir.h"

namespace testsupport {

enum class TTlsEntry {
  Ldaps,     // TLS from the first byte
  StartTls,  // the StartTLS request answered with success, then TLS
};

struct TFakeCertificate {
  // The subjectAltName entries of the server's certificate ("DNS:host", "IP:addr"); the
  // first one's value is also its common name.
  std::vector<std::string> Names = {"IP:127.0.0.1"};
  bool Expired = false;  // valid until yesterday
  // Serves the first connection only and closes every later one at once, as a server that
  // went away after the first handshake: a client's second look at the certificate fails.
  bool Once = false;
};

class TTlsFakeServer : public ldaptest::TLoopbackServer {
 public:
  explicit TTlsFakeServer(TTlsEntry Entry, const TFakeCertificate& Certificate = {});
  ~TTlsFakeServer() override;

  // Whether the certificates were made and the CA's file written.
  bool Made() const { return FMade; }
  // The PEM file of the CA that signed the server's certificate.
  std::string CaPath() const { return FDir.Path() + "/ca.crt"; }
  // How many TLS handshakes the server completed.
  int Handshakes() const { return FHandshakes; }

 private:
  struct TTls;
  void Run() override;
  void Serve(int Connection);

  TTlsEntry FEntry;
  bool FOnce = false;
  int FServed = 0;  // connections taken, by the server's thread
  TTempDir FDir{"velmora-tls-fake"};
  std::unique_ptr<TTls> FTls;
  bool FMade = false;
  std::atomic<int> FHandshakes{0};
};

}  // namespace testsupport
