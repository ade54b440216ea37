// The SQL Server components' connection and stored procedure. The "Data Source" naming a
// file (a path with "/", or an existing file) opens that SQLite database; otherwise it names
// a PostgreSQL server "host" or "host,port" and Database is the database there.
#pragma once

#include "platform/dac/DBAccess.h"

namespace platform::dac {

class TMSConnection : public TCustomDAConnection {
 public:
  // Whether a server text names a database file.
  static bool NamesFile(const std::string& Server);

 protected:
  std::unique_ptr<IBackend> Connect() override;
};

class TMSStoredProc : public TCustomDADataSet {
 public:
  TMSConnection* Connection() const;
  void SetConnection(TMSConnection* Value) { SetDAConnection(Value); }
  // SQL Server names parameters with a leading "@"; both spellings find the parameter.
  TParam* ParamByName(const std::string& Name) const;
};

}  // namespace platform::dac
