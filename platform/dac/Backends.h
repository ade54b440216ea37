// The two backends behind the connections (internal to the data access layer).
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dac/DBAccess.h"

namespace platform::dac {

// SQLite, libpq and the file system take texts NUL-terminated: a text holding a NUL would
// reach them cut short and name another file or server, or be another value. Such a text is
// refused with EDAError: the pieces of What, joined, then " holds a NUL byte" and Why. (What
// comes in pieces so that a text without a NUL, the usual case, costs no string.)
void RefuseNul(std::string_view Text, std::initializer_list<std::string_view> What,
               std::string_view Why = {});

// Opens an existing SQLite database file (never creates one). A missing file raises
// "no such database file '<path>'"; one that cannot be opened, or is no database, "unable
// to open database file '<path>': <reason>"; a path holding a NUL, "the connection's
// database file name holds a NUL byte". Later, an error of the file under a command (held
// locked by another program, unreadable, damaged, full) names it: "database file '<path>':
// database is locked"; a statement's own mistake keeps SQLite's words alone.
std::unique_ptr<IBackend> OpenSQLite(const std::string& Path);

struct TPgSettings {
  std::string Host, Port, Database, User, Password, Service;
};
// Connects to PostgreSQL; the settings travel as separate keywords, never as one text, so
// no value can add options of its own. Connecting, and each command after it, get
// kPgTimeoutSeconds however the server stalls: "could not connect to the database server
// at H, port P: no answer within 10 seconds". A command whose session fails raises
// EDASessionError: "the database server at H, port P gave no answer within 10 seconds" (the
// session is then closed: its state is unknown, and the next command opens a new one), or
// "the database server at H, port P closed the connection" (a restart, an administrator).
inline constexpr int kPgTimeoutSeconds = 10;
std::unique_ptr<IBackend> OpenPostgres(const TPgSettings& Settings);

}  // namespace platform::dac
