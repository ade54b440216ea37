// The two backends behind the connections (internal to the data access layer).
#pragma once

#include <memory>
#include <string>

#include "platform/dac/DBAccess.h"

namespace platform::dac {

// Opens an existing SQLite database file (never creates one). A missing file raises
// "no such database file '<path>'"; one that cannot be opened "unable to open database
// file '<path>': <reason>".
std::unique_ptr<IBackend> OpenSQLite(const std::string& Path);

struct TPgSettings {
  std::string Host, Port, Database, User, Password, Service;
};
// Connects to PostgreSQL; the settings travel as separate keywords, never as one text, so
// no value can add options of its own. An unreachable host gives up after 10 seconds.
std::unique_ptr<IBackend> OpenPostgres(const TPgSettings& Settings);

}  // namespace platform::dac
