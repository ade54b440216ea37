// The two backends behind the connections (internal to the data access layer).
#pragma once

#include <memory>
#include <string>

#include "platform/dac/DBAccess.h"

namespace platform::dac {

// Opens an existing SQLite database file (never creates one). A missing file raises
// "no such database file '<path>'"; one that cannot be opened, or is no database, "unable
// to open database file '<path>': <reason>".
std::unique_ptr<IBackend> OpenSQLite(const std::string& Path);

struct TPgSettings {
  std::string Host, Port, Database, User, Password, Service;
};
// Connects to PostgreSQL; the settings travel as separate keywords, never as one text, so
// no value can add options of its own. Connecting, and each command after it, get
// kPgTimeoutSeconds however the server stalls: "could not connect to the database server
// at H, port P: no answer within 10 seconds", "the database server at H, port P gave no
// answer within 10 seconds" (the session is then closed: its state is unknown, and the
// next command opens a new one).
inline constexpr int kPgTimeoutSeconds = 10;
std::unique_ptr<IBackend> OpenPostgres(const TPgSettings& Settings);

}  // namespace platform::dac
