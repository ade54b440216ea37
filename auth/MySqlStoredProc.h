// The SQL Server wrapper: errors of the preparation (a wrong procedure name, no
// connection) raise at once, already when the wrapper is created.
#pragma once

#include <memory>

#include "auth/MyStoredProc.h"
#include "platform/dac/MSAccess.h"

namespace auth {

class TMySqlStoredProc : public TMyStoredProc {
 public:
  // Connection may be of another engine's class or null: the wrapper then has none.
  TMySqlStoredProc(const std::string& Name, TCustomDAConnection* Connection);
  static std::unique_ptr<TMySqlStoredProc> CreateDebug(const std::string& Name,
                                                       TCustomDAConnection* Connection);
  ~TMySqlStoredProc() override;

  void retrieveParams() override {}
  void executeProc() override;
  void setParams(TParams* Params) override;
  std::string getParamValue(const std::string& Name) override;
  void LoadAllParams() override;
  TParams* GetParams() override { return stlParams.get(); }
  TCustomDADataSet* OpenProc() override;
  TCustomDADataSet* OpenProcWidthOutClone() override;
  void Close() override;

  // Copies the inner parameters back into the list without preparing.
  void LoadParamsReturn();

  std::unique_ptr<platform::dac::TMSStoredProc> msStoredProc;
  std::unique_ptr<TParams> stlParams;

 private:
  TMySqlStoredProc(const std::string& Name, TCustomDAConnection* Connection, bool Debug);
};

}  // namespace auth
