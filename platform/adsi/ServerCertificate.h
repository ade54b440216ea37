// Why a directory's TLS certificate was refused. libldap says no more than "Connect error"
// (its TLS library's words for a refused certificate are "(unknown error code)"): a second
// handshake that verifies nothing shows the certificate, which is then checked the way
// libldap checks it, the chain against the trusted CAs and the host name against the
// certificate's names, each on its own. Nothing but the handshake goes over that connection.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform::adsi {

struct TServerCertificate {
  bool Seen = false;     // the handshake completed and showed a certificate
  bool Trusted = false;  // a trusted CA signed it (or its chain)
  // The chain's problem other than an unknown CA, in OpenSSL's words ("certificate has
  // expired"); "" when none.
  std::string Problem;
  bool ForHost = false;            // its names hold the host
  std::vector<std::string> Names;  // the host names and addresses it is for
};

// Connects to Address (where libldap connected for Host), asks for StartTLS first when
// StartTls, completes a TLS handshake that verifies nothing and checks the certificate
// against CaFile and the certificates in CaDir (both empty: the system's trusted
// certificates) and against Host. Gives up at Deadline (Seen false).
TServerCertificate CheckServerCertificate(const sockaddr* Address, socklen_t AddressLength,
                                          bool StartTls, const std::string& Host,
                                          const std::string& CaFile, const std::string& CaDir,
                                          std::chrono::steady_clock::time_point Deadline);

// Why the readable file Path is no list of PEM certificates ("it holds no certificate in
// PEM form", or a damaged one); "" when it is.
std::string WhyNotPemCertificates(const std::string& Path);

}  // namespace platform::adsi
