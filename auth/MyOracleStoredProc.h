// The Oracle wrapper: a wrong procedure name or a missing session is not told by the
// preparation, and surfaces only when the procedure is opened or executed. Every other error
// of the preparation (a server that cannot be reached, closes the session or gives no answer)
// is raised at once, as it is.
#pragma once

#include <memory>

#include "auth/MyStoredProc.h"
#include "platform/dac/Ora.h"

namespace auth {

class TMyOracleStoredProc : public TMyStoredProc {
 public:
  // Connection may be of another engine's class or null: the wrapper then has no session.
  TMyOracleStoredProc(const std::string& Name, TCustomDAConnection* Connection);
  static std::unique_ptr<TMyOracleStoredProc> CreateDebug(const std::string& Name,
                                                          TCustomDAConnection* Connection);
  ~TMyOracleStoredProc() override;

  void retrieveParams() override;
  void executeProc() override;
  void setParams(TParams* Params) override;
  std::string getParamValue(const std::string& Name) override;
  void LoadAllParams() override;
  TParams* GetParams() override { return stlParams.get(); }
  TCustomDADataSet* OpenProc() override;
  TCustomDADataSet* OpenProcWidthOutClone() override;
  TCustomDADataSet* LoadWithOutPrepare(const std::string& Name,
                                       TCustomDAConnection* Connection) override;
  void Close() override;

  void LoadParamsReturn();
  // The dataset itself: every dataset here is sequenced, so no in-memory copy is needed.
  TCustomDADataSet* Clone(TCustomDADataSet* DataSet) { return DataSet; }

  std::unique_ptr<platform::dac::TOraStoredProc> oraStoredProc;
  std::unique_ptr<TParams> stlParams;

 private:
  TMyOracleStoredProc(const std::string& Name, TCustomDAConnection* Connection, bool Debug);
  void PrepareQuietly();
};

}  // namespace auth
