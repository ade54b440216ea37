// What the directory tests share: where the throwaway slapd runs, its fixture entries,
// a listener that only counts who connects, to prove that nothing was sent, a server that
// answers a few requests and then goes silent, and the success answers such servers give.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

// A socket listening on a free loopback port; Port gets the port.
inline int ListenOnLoopback(int& Port) {
  const int Fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in A{};
  A.sin_family = AF_INET;
  A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A);
  listen(Fd, 16);
  socklen_t L = sizeof A;
  getsockname(Fd, reinterpret_cast<sockaddr*>(&A), &L);
  Port = ntohs(A.sin_port);
  return Fd;
}

// A loopback port that accepts connections and never answers; Connections() counts them.
class TProbeListener {
 public:
  TProbeListener() {
    FFd = ListenOnLoopback(FPort);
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

// A loopback port served by a thread of its own: Run waits on the listening socket and on
// the stop pipe. A derived server calls Start at the end of its constructor and Stop at the
// start of its destructor, so that the thread never sees it half made or half gone.
class TLoopbackServer {
 public:
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;
  int Port() const { return FPort; }
  std::string HostPort() const { return "127.0.0.1:" + std::to_string(FPort); }

 protected:
  TLoopbackServer() {
    FListen = ListenOnLoopback(FPort);
    if (pipe(FStop) != 0) FStop[0] = FStop[1] = -1;
  }
  virtual ~TLoopbackServer() {
    close(FStop[0]);
    close(FStop[1]);
    close(FListen);
  }
  void Start() {
    FThread = std::thread([this] { Run(); });
  }
  void Stop() {
    [[maybe_unused]] const ssize_t Woken = write(FStop[1], "x", 1);
    FThread.join();
  }
  virtual void Run() = 0;
  // Accepts clients and hands each read to OnData until the server stops; a client whose
  // connection ends, or for whom OnData answers false, is told to OnClosed and closed.
  void ServeClients(const std::function<bool(int Fd, std::string_view Data)>& OnData,
                    const std::function<void(int Fd)>& OnClosed) {
    std::vector<pollfd> Fds = {{FListen, POLLIN, 0}, {FStop[0], POLLIN, 0}};
    while (poll(Fds.data(), Fds.size(), -1) >= 0 && !(Fds[1].revents & POLLIN)) {
      if (Fds[0].revents & POLLIN) {
        const int C = accept(FListen, nullptr, nullptr);
        if (C >= 0) Fds.push_back({C, POLLIN, 0});
      }
      for (size_t I = 2; I < Fds.size(); ++I) {
        if (Fds[I].fd < 0 || !Fds[I].revents) continue;
        char Data[4096];
        const ssize_t N = read(Fds[I].fd, Data, sizeof Data);
        if (N > 0 && OnData(Fds[I].fd, std::string_view(Data, static_cast<size_t>(N)))) continue;
        OnClosed(Fds[I].fd);
        close(Fds[I].fd);
        Fds[I].fd = -1;
      }
    }
    for (size_t I = 2; I < Fds.size(); ++I)
      if (Fds[I].fd >= 0) close(Fds[I].fd);
  }

  int FListen = -1;
  int FStop[2] = {-1, -1};

 private:
  int FPort = 0;
  std::thread FThread;
};

// A loopback port that keeps every byte sent to it and closes each connection after the
// first read, as a server that speaks no LDAP or TLS does: what a client sends it in the
// clear can be read back.
class TRecordingListener : public TLoopbackServer {
 public:
  TRecordingListener() { Start(); }
  ~TRecordingListener() override { Stop(); }

  int Connections() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FConnections;
  }
  std::string Received() {
    std::lock_guard<std::mutex> Guard(FLock);
    return FReceived;
  }

 private:
  void Run() override {
    pollfd Fds[2] = {{FListen, POLLIN, 0}, {FStop[0], POLLIN, 0}};
    while (poll(Fds, 2, -1) >= 0 && !(Fds[1].revents & POLLIN)) {
      const int C = accept(FListen, nullptr, nullptr);
      if (C < 0) continue;
      pollfd In{C, POLLIN, 0};
      char Data[4096];
      const ssize_t N = poll(&In, 1, 5000) > 0 ? read(C, Data, sizeof Data) : 0;
      close(C);
      std::lock_guard<std::mutex> Guard(FLock);
      ++FConnections;
      if (N > 0) FReceived.append(Data, static_cast<size_t>(N));
    }
  }

  std::mutex FLock;
  int FConnections = 0;
  std::string FReceived;
};

// One whole BER message taken from the front of Buffer, if it holds one.
inline std::optional<std::string> TakeMessage(std::string& Buffer) {
  if (Buffer.size() < 2) return std::nullopt;
  size_t Header = 2, Length = static_cast<unsigned char>(Buffer[1]);
  if (Length & 0x80) {
    const size_t Bytes = Length & 0x7F;
    if (Buffer.size() < 2 + Bytes) return std::nullopt;
    Length = 0;
    for (size_t I = 0; I < Bytes; ++I)
      Length = Length << 8 | static_cast<unsigned char>(Buffer[2 + I]);
    Header += Bytes;
  }
  if (Buffer.size() < Header + Length) return std::nullopt;
  std::string Message = Buffer.substr(0, Header + Length);
  Buffer.erase(0, Header + Length);
  return Message;
}

inline std::string WithLength(unsigned char Tag, const std::string& Content) {
  return std::string(1, static_cast<char>(Tag)) + static_cast<char>(Content.size()) + Content;
}

// The success answer to Request (a whole LDAPMessage: a bind, a search, which then finds
// nothing, or a StartTLS request), or "" for one that gets none.
inline std::string SuccessAnswer(const std::string& Request) {
  size_t At = 1;
  const unsigned char First = static_cast<unsigned char>(Request[At]);
  At += (First & 0x80) ? 1 + (First & 0x7F) : 1;
  if (At + 2 > Request.size() || Request[At] != 0x02) return "";
  const size_t IdLength = static_cast<unsigned char>(Request[At + 1]);
  const std::string Id = Request.substr(At, 2 + IdLength);
  if (At + 2 + IdLength >= Request.size()) return "";
  const unsigned char Op = static_cast<unsigned char>(Request[At + 2 + IdLength]);
  const std::string Success("\x0a\x01\x00\x04\x00\x04\x00", 7);
  switch (Op) {
    case 0x60:  // bind
      return WithLength(0x30, Id + WithLength(0x61, Success));
    case 0x63:  // search: done, nothing found
      return WithLength(0x30, Id + WithLength(0x65, Success));
    case 0x77:  // extended (StartTLS)
      return WithLength(
          0x30, Id + WithLength(0x78, Success + WithLength(0x8A, "1.3.6.1.4.1.1466.20037")));
    default:
      return "";
  }
}

// A loopback LDAP server that answers the first Answers requests with success (a bind, a
// StartTLS request, a search that finds nothing) and then reads everything and never
// answers again, as a server that hangs does. With 1 it accepts StartTLS and then stalls
// the TLS handshake; with 0 it stalls the first request.
class TStallingServer : public TLoopbackServer {
 public:
  explicit TStallingServer(int Answers) : FAnswers(Answers) { Start(); }
  ~TStallingServer() override { Stop(); }

 private:
  void Run() override {
    std::map<int, std::string> Buffers;
    int Answered = 0;
    ServeClients(
        [&](int Fd, std::string_view Data) {
          std::string& Buffer = Buffers[Fd];
          Buffer.append(Data);
          // Past its answers the server only swallows what comes (TLS records included).
          while (Answered < FAnswers) {
            std::optional<std::string> Request = TakeMessage(Buffer);
            if (!Request) break;
            const std::string Reply = SuccessAnswer(*Request);
            if (Reply.empty()) continue;
            if (send(Fd, Reply.data(), Reply.size(), MSG_NOSIGNAL) < 0) break;
            ++Answered;
          }
          if (Answered >= FAnswers) Buffer.clear();
          return true;
        },
        [&](int Fd) { Buffers.erase(Fd); });
  }

  int FAnswers;
};

// A loopback port on which nothing listens.
inline int ClosedPort() {
  TProbeListener L;
  return L.Port();
}

}  // namespace ldaptest
