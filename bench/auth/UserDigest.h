// What the tool's side and a bare client's side of a user benchmark must agree on before
// either is timed: the user's code, names, profile, e-mail, active flag, superior and
// department, as one text, read from the tool's user or from a record of the users procedure.
// Also the bare PostgreSQL client's connection to the database the tool uses.
#pragma once

#include <libpq-fe.h>

#include <string>
#include <vector>

#include "auth/UClassUsers.h"

namespace userbench {

// A record of the users procedure as the bare clients read it: the first row's texts by
// column (a null reads as empty, as the tool reads it).
struct TRecord {
  std::vector<std::string> Columns;
  std::vector<std::string> Values;
  // The value of Column, or an empty text for a column the record lacks.
  const std::string& operator[](const std::string& Column) const;
};

std::string Digest(const auth::TUser& User);
std::string Digest(const TRecord& Row);

// A bare libpq connection to the database a "SQL" connection string names
// ("User ID=u;Data Source=host,port;Initial Catalog=db"); throws when it cannot connect.
PGconn* ConnectBare(const std::string& SqlConnectionString);

}  // namespace userbench
