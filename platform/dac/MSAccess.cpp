/*
 * Chooses the backend for the SQL Server connection from its server text, and lets
 * stored-procedure parameters be named with or without "@".
 */
#include "platform/dac/MSAccess.h"

#include <sys/stat.h>

#include "platform/dac/Backends.h"

namespace platform::dac {

bool TMSConnection::NamesFile(const std::string& Server) {
  if (Server.find('/') != std::string::npos) return true;
  struct stat st;
  return !Server.empty() && stat(Server.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<IBackend> TMSConnection::Connect() {
  if (NamesFile(Server())) return OpenSQLite(Server());
  TPgSettings pg;
  // Example: "db1,5433" gives host db1 and port 5433; without a comma the whole text is the host.
  size_t comma = Server().find(',');
  pg.Host = Server().substr(0, comma);
  if (comma != std::string::npos) pg.Port = Server().substr(comma + 1);
  pg.Database = Database();
  pg.User = Username();
  pg.Password = Password();
  return OpenPostgres(pg);
}

TMSConnection* TMSStoredProc::Connection() const {
  return static_cast<TMSConnection*>(DAConnectionOrNull());
}

TParam* TMSStoredProc::ParamByName(const std::string& Name) const {
  // The "@" is stripped only when no parameter carries it literally.
  if (!Name.empty() && Name[0] == '@' && FindParam(Name) == nullptr)
    return TCustomDADataSet::ParamByName(Name.substr(1));
  return TCustomDADataSet::ParamByName(Name);
}

}  // namespace platform::dac
