/*
 * Folds a tool's user and a bare client's record of the users procedure into one "|"-joined text
 * each, so the two sides can be compared, and opens a bare libpq connection from a "SQL"
 * connection string. Both Digest overloads must list the same eight fields in the same order.
 */
#include "bench/auth/UserDigest.h"

#include <stdexcept>

#include "auth/DBManagerClass.h"

namespace userbench {

const std::string& TRecord::operator[](const std::string& Column) const {
  // Shared by every miss so that a reference can be returned; nothing writes to it.
  static const std::string None;
  for (size_t I = 0; I < Columns.size() && I < Values.size(); ++I)
    if (Columns[I] == Column) return Values[I];
  return None;
}

std::string Digest(const auth::TUser& User) {
  return std::to_string(User.Id) + "|" + User.UserName + "|" + User.Name + "|" +
         (User.Profile ? User.Profile->Description : "") + "|" + User.EMail + "|" +
         std::to_string(User.Active) + "|" + (User.Boss ? User.Boss->Name : "") + "|" +
         (User.Department ? User.Department->Description : "");
}

std::string Digest(const TRecord& Row) {
  // Integers through the same formatting as the tool's side.
  const auto Int = [&](const char* Column) { return std::to_string(std::stoi(Row[Column])); };
  // Int throws std::invalid_argument from std::stoi when the column is empty or not a number, so a
  // record lacking CodUsuario or USER_ACTIVE throws instead of giving a digest.
  return Int("CodUsuario") + "|" + Row["UserName"] + "|" + Row["UName"] + "|" + Row["DES_PERFIL"] +
         "|" + Row["EMail"] + "|" + Int("USER_ACTIVE") + "|" + Row["DES_JEFEINMEDATO"] + "|" +
         Row["DES_DEPARTAMENTO"];
}

PGconn* ConnectBare(const std::string& SqlConnectionString) {
  const auto Settings = auth::SplitSqlConnectionString(SqlConnectionString);
  // Data Source is read as host,port, e.g. "db,5432" gives host db and port 5432.
  const size_t Comma = Settings.DataSource.find(',');
  const std::string Host = Settings.DataSource.substr(0, Comma);
  const std::string Port = Settings.DataSource.substr(Comma + 1);
  const char* Keys[] = {"host", "port", "dbname", "user", nullptr};
  const char* Values[] = {Host.c_str(), Port.c_str(), Settings.InitialCatalog.c_str(),
                          Settings.UserID.c_str(), nullptr};
  PGconn* Conn = PQconnectdbParams(Keys, Values, 0);
  if (PQstatus(Conn) != CONNECTION_OK) {
    // The message is copied first because PQfinish frees the connection that owns it, and
    // finishing before the throw keeps a failed attempt from leaking the connection.
    const std::string Error = PQerrorMessage(Conn);
    PQfinish(Conn);
    throw std::runtime_error(Error);
  }
  return Conn;
}

}  // namespace userbench
