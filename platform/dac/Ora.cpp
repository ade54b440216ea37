/*
 * Turns the Oracle session's settings into PostgreSQL connection settings, and gives its stored
 * procedure its own message when no session is set.
 */
#include "platform/dac/Ora.h"

#include "platform/dac/Backends.h"

namespace platform::dac {

std::unique_ptr<IBackend> TOraSession::Connect() {
  TPgSettings pg;
  pg.User = Username();
  pg.Password = Password();
  if (Options.Direct) {
    const std::string& s = Server();
    // Example: "h:5432:sales" gives host h, port 5432 and database sales; "h:5432" leaves the
    // database unset.
    size_t first = s.find(':');
    size_t second = first == std::string::npos ? first : s.find(':', first + 1);
    pg.Host = s.substr(0, first);
    if (first != std::string::npos) pg.Port = s.substr(first + 1, second - first - 1);
    if (second != std::string::npos) pg.Database = s.substr(second + 1);
  } else {
    pg.Service = Server();
  }
  return OpenPostgres(pg);
}

TOraSession* TOraStoredProc::Session() const {
  return static_cast<TOraSession*>(DAConnectionOrNull());
}

TCustomDAConnection& TOraStoredProc::DAConnection() const {
  if (DAConnectionOrNull() == nullptr) throw EDatabaseError("Session is not defined");
  return *DAConnectionOrNull();
}

}  // namespace platform::dac
