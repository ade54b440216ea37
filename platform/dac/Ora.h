// The Oracle components' session and stored procedure, on PostgreSQL. In direct mode the
// server "host:port:service" gives host, port and database; otherwise the server text is a
// PostgreSQL service name (pg_service.conf).
#pragma once

#include "platform/dac/DBAccess.h"

namespace platform::dac {

struct TOraSessionOptions {
  bool Direct = false;
};

class TOraSession : public TCustomDAConnection {
 public:
  TOraSessionOptions Options;
  bool AutoCommit() const { return FAutoCommit; }
  void SetAutoCommit(bool Value) { FAutoCommit = Value; }

 protected:
  std::unique_ptr<IBackend> Connect() override;

 private:
  bool FAutoCommit = true;
};

class TOraStoredProc : public TCustomDADataSet {
 public:
  TOraSession* Session() const;
  void SetSession(TOraSession* Value) { SetDAConnection(Value); }

 protected:
  TCustomDAConnection& DAConnection() const override;  // "Session is not defined"
};

}  // namespace platform::dac
