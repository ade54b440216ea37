// The vendors' common connection and dataset classes, on two real backends: SQLite (a
// stored procedure is a named, parameterised statement kept in the database's own catalogue
// tables "dac_procedures" and "dac_procedure_params") and PostgreSQL through libpq (a stored
// procedure is a SQL function; its parameters come from the server's catalogue). A
// connection describes and prepares each procedure once and keeps that for its life, so a
// procedure redefined while the tool runs is seen after reconnecting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dac/DB.h"

namespace platform::dac {

// A procedure parameter as the backend's catalogue declares it.
struct TProcParamDesc {
  std::string Name;
  TFieldType DataType = ftString;
  TParamType ParamType = ptInput;
  unsigned TypeOid = 0;  // the PostgreSQL type, 0 on SQLite
};

// One open database session of a backend. Errors raise EDAError with the backend's message;
// a session that fails under a command (closed by the server, or silent) EDASessionError.
class IBackend {
 public:
  virtual ~IBackend() = default;
  // The declared parameters of a procedure; raises EDAUnknownProcedureError when there is no
  // such procedure. Shared with the backend's own description, so preparing a dataset copies
  // nothing.
  virtual std::shared_ptr<const std::vector<TProcParamDesc>> DescribeProc(
      const std::string& Name) = 0;
  // Whether the session is lost (the server closed it, as a restart does, or went away):
  // the connection then opens a new one before its next command runs. Looks at the
  // session without waiting.
  virtual bool Lost() { return false; }
  // Runs the procedure with one value per declared parameter (outputs pass null).
  virtual TResultSet ExecProc(const std::string& Name, const std::vector<TProcParamDesc>& Params,
                              const std::vector<TVariant>& Values) = 0;
  // One statement with "$1", "$2"... bound to Params (no text is ever spliced in).
  virtual TResultSet ExecSQL(const std::string& Sql, const std::vector<TVariant>& Params) = 0;
  // A script of statements without parameters (schema set-up).
  virtual void ExecScript(const std::string& Script) = 0;
};

// A connection: server, user, password and database, opened on demand by its datasets.
class TCustomDAConnection : public TObject {
 public:
  ~TCustomDAConnection() override;

  const std::string& Server() const { return FServer; }
  void SetServer(const std::string& Value) { FServer = Value; }
  const std::string& Username() const { return FUsername; }
  void SetUsername(const std::string& Value) { FUsername = Value; }
  const std::string& Password() const { return FPassword; }
  void SetPassword(const std::string& Value) { FPassword = Value; }
  const std::string& Database() const { return FDatabase; }
  void SetDatabase(const std::string& Value) { FDatabase = Value; }
  // No login dialog exists here; the flag is kept for callers that set it.
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }

  // Raises EDAConnectionError with the backend's message; the settings stay for a later
  // try.
  void Open();
  void Close();
  bool Connected() const { return FBackend != nullptr; }

  // Opens the connection when needed, or again when its session was lost (a server
  // restarted since the last command), and returns its backend.
  IBackend& Backend();
  TResultSet ExecSQL(const std::string& Sql, const std::vector<TVariant>& Params = {});
  void ExecScript(const std::string& Script);

 protected:
  virtual std::unique_ptr<IBackend> Connect() = 0;
  // The backend's message with the password, should it appear, masked.
  std::string Scrub(const std::string& Message) const;

 private:
  std::string FServer, FUsername, FPassword, FDatabase;
  bool FLoginPrompt = true;
  std::unique_ptr<IBackend> FBackend;
};

// Dataset base of the vendors' components: a parameter list and, for the stored-procedure
// classes, the procedure it runs on a connection. Fetches every record when opened.
class TCustomDADataSet : public TDataSet {
 public:
  TParams& Params() { return FParams; }
  TParam* ParamByName(const std::string& Name) const { return FParams.ParamByName(Name); }
  TParam* FindParam(const std::string& Name) const { return FParams.FindParam(Name); }

  const std::string& StoredProcName() const { return FStoredProcName; }
  void SetStoredProcName(const std::string& Value);

  // Describes the procedure's parameters into Params (opening the connection if needed).
  virtual void Prepare();
  void UnPrepare() { FDescs.reset(); }
  bool Prepared() const { return FDescs != nullptr; }
  // Runs the procedure without keeping a result set; output parameters are filled.
  virtual void Execute();

  bool FetchAll() const { return FFetchAll; }
  void SetFetchAll(bool Value) { FFetchAll = Value; }
  bool Debug() const { return FDebug; }
  void SetDebug(bool Value) { FDebug = Value; }
  bool LocalUpdate() const { return FLocalUpdate; }
  void SetLocalUpdate(bool Value) { FLocalUpdate = Value; }

 protected:
  TResultSet OpenCursor() override;
  // The connection to run on; raises when there is none.
  virtual TCustomDAConnection& DAConnection() const;
  void SetDAConnection(TCustomDAConnection* Value);
  TCustomDAConnection* DAConnectionOrNull() const { return FConnection; }

 private:
  TResultSet Run();

  TCustomDAConnection* FConnection = nullptr;
  std::string FStoredProcName;
  TParams FParams;
  // The procedure's parameters as last described; none while the dataset is not prepared.
  std::shared_ptr<const std::vector<TProcParamDesc>> FDescs;
  bool FFetchAll = false;
  bool FDebug = false;
  bool FLocalUpdate = false;
};

}  // namespace platform::dac
