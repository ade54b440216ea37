// A loopback PostgreSQL that misbehaves on demand: it speaks just enough of the protocol to
// let a client in (no TLS, no password) and say it is ready, and then, on the client's first
// command, either never answers (as a server that hangs does) or closes the connection (as
// a restart does). Each connection is served alike.
//
//   pgtest::TFakePostgres Server(pgtest::TFakePostgres::CloseOnCommand);
//   connection.SetServer("127.0.0.1," + std::to_string(Server.Port()));
#pragma once

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/adsi/LdapTestServer.h"

namespace pgtest {

class TFakePostgres : public ldaptest::TLoopbackServer {
 public:
  enum TBehaviour { StallOnCommand, CloseOnCommand };
  explicit TFakePostgres(TBehaviour Behaviour) : FBehaviour(Behaviour) { Start(); }
  ~TFakePostgres() override { Stop(); }

 private:
  // One connection's bytes not yet read as messages, and whether it is past start-up.
  struct TClient {
    std::string Buffer;
    bool Ready = false;
  };

  static std::string Int32(uint32_t Value) {
    const uint32_t Net = htonl(Value);
    return std::string(reinterpret_cast<const char*>(&Net), 4);
  }
  static uint32_t ReadInt32(const std::string& Buffer, size_t At) {
    uint32_t Net = 0;
    Buffer.copy(reinterpret_cast<char*>(&Net), 4, At);
    return ntohl(Net);
  }
  static std::string Message(char Type, const std::string& Body) {
    return std::string(1, Type) + Int32(static_cast<uint32_t>(Body.size() + 4)) + Body;
  }

  // Answers what start-up sent so far; false when the connection is to be closed.
  bool StartUp(int Fd, TClient& Client) {
    while (!Client.Ready && Client.Buffer.size() >= 8) {
      const uint32_t Length = ReadInt32(Client.Buffer, 0);
      if (Length < 8 || Client.Buffer.size() < Length) return true;
      const uint32_t Code = ReadInt32(Client.Buffer, 4);
      Client.Buffer.erase(0, Length);
      std::string Reply;
      if (Code == 80877103 || Code == 80877104) {  // TLS or GSS encryption asked: no
        Reply = "N";
      } else {  // the start-up packet: in at once, and ready
        Reply = Message('R', Int32(0)) + Message('K', Int32(4242) + Int32(1)) + Message('Z', "I");
        Client.Ready = true;
      }
      if (send(Fd, Reply.data(), Reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(Reply.size()))
        return false;
    }
    return true;
  }

  void Run() override {
    std::map<int, TClient> Clients;
    ServeClients(
        [&](int Fd, std::string_view Data) {
          TClient& Client = Clients[Fd];
          if (Client.Ready) return FBehaviour == StallOnCommand;  // a command: swallowed whole
          Client.Buffer.append(Data);
          return StartUp(Fd, Client);
        },
        [&](int Fd) { Clients.erase(Fd); });
  }

  TBehaviour FBehaviour;
};

// Each misbehaviour with the words the client's message says of it.
struct TServerFailure {
  TFakePostgres::TBehaviour Behaviour;
  const char* Said;
};
inline constexpr TServerFailure kServerFailures[] = {
    {TFakePostgres::CloseOnCommand, "closed the connection"},
    {TFakePostgres::StallOnCommand, "gave no answer within 10 seconds"},
};

}  // namespace pgtest
