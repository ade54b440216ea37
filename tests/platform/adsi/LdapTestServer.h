// What the directory tests share: where the throwaway slapd runs, its fixture entries,
// and a listener that only counts who connects, to prove that nothing was sent.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace ldaptest {

struct TLdapTestServer {
  std::string Uri;       // ldap://127.0.0.1:PORT
  std::string HostPort;  // 127.0.0.1:PORT
  std::string Base;
  std::string CaCert;
};

inline bool ServersRequired() {
  const char* V = std::getenv("VELMORA_REQUIRE_SERVERS");
  return V && std::string(V) == "1";
}

inline bool ReadLdapTestServer(TLdapTestServer& S) {
  const char* Uri = std::getenv("VELMORA_TEST_LDAP_URI");
  const char* HostPort = std::getenv("VELMORA_TEST_LDAP_HOSTPORT");
  const char* Base = std::getenv("VELMORA_TEST_LDAP_BASE");
  const char* Ca = std::getenv("VELMORA_TEST_LDAP_CACERT");
  if (!Uri || !HostPort || !Base || !Ca) return false;
  S = {Uri, HostPort, Base, Ca};
  return true;
}

// Skips the test (or fails it when servers are required) without a directory.
#define REQUIRE_LDAP_SERVER(S)                                                 \
  do {                                                                         \
    if (!::ldaptest::ReadLdapTestServer(S)) {                                  \
      if (::ldaptest::ServersRequired()) FAIL() << "no VELMORA_TEST_LDAP_URI"; \
      GTEST_SKIP() << "no directory server (VELMORA_TEST_LDAP_URI)";           \
    }                                                                          \
  } while (0)

// The fixture entries (tests/fixtures/ldap).
inline std::string PeopleDn(const TLdapTestServer& S) { return "ou=people," + S.Base; }
inline std::string UserDn(const TLdapTestServer& S, const std::string& Uid) {
  return "uid=" + Uid + ",ou=people," + S.Base;
}
inline constexpr const char* kAlicePassword = "alice-pw-1";
inline constexpr const char* kBobPassword = "bob-pw-2";
inline constexpr const char* kOBrienUid = "o,brien (x)*\\";
inline constexpr const char* kOBrienRdn = "uid=o\\2Cbrien (x)*\\5C";
inline constexpr const char* kOBrienPassword = "obrien-pw-3";
inline constexpr const char* kInesPassword = "ines-pw-4";
inline constexpr const char* kGateDnRdn = "uid=gate,ou=services";
inline constexpr const char* kGatePassword = "gate-search-pw";

// A loopback port that accepts connections and never answers; Connections() counts them.
class TProbeListener {
 public:
  TProbeListener() {
    FFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FFd, reinterpret_cast<sockaddr*>(&A), sizeof A);
    listen(FFd, 16);
    socklen_t L = sizeof A;
    getsockname(FFd, reinterpret_cast<sockaddr*>(&A), &L);
    FPort = ntohs(A.sin_port);
    fcntl(FFd, F_SETFL, O_NONBLOCK);
  }
  ~TProbeListener() { close(FFd); }
  TProbeListener(const TProbeListener&) = delete;
  TProbeListener& operator=(const TProbeListener&) = delete;
  int Port() const { return FPort; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(FPort); }
  int Connections() {
    int N = 0;
    for (int C; (C = accept(FFd, nullptr, nullptr)) >= 0; ++N) close(C);
    return N;
  }

 private:
  int FFd = -1;
  int FPort = 0;
};

// A loopback port on which nothing listens.
inline int ClosedPort() {
  TProbeListener L;
  return L.Port();
}

}  // namespace ldaptest
