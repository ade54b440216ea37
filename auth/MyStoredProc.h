// The engine-neutral stored-procedure wrapper: callers fill its parameter list by name,
// open or execute it, and read the result's fields by name.
//
//   auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
//   proc->GetParams()->ParamByName("i_operation")->SetAsString("S");
//   TCustomDADataSet* result = proc->OpenProc();
//   if (!result->FieldByName("CodUsuario")->IsNull()) ...
//
// The dataset OpenProc returns is the wrapper's own inner procedure: it stays valid until
// the wrapper is closed or destroyed, and the caller never frees it.
#pragma once

#include <string>

#include "platform/dac/DBAccess.h"

namespace auth {

using platform::dac::TCustomDAConnection;
using platform::dac::TCustomDADataSet;
using platform::dac::TParams;

// Derives from the components' dataset class only for the shape of the original; the
// wrapper itself is never opened as a dataset. Every operation here is abstract.
class TMyStoredProc : public TCustomDADataSet {
 public:
  ~TMyStoredProc() override = default;

  // Opens the inner procedure (Oracle); nothing on SQL Server.
  virtual void retrieveParams();
  // Runs the procedure without a result set; output parameters come back into the list.
  virtual void executeProc();
  // Copies the values of Params into the inner procedure by name.
  virtual void setParams(TParams* Params);
  // The inner procedure's parameter value as text.
  virtual std::string getParamValue(const std::string& Name);
  // Prepares the inner procedure and copies its parameters into the list. The wrappers'
  // own LoadAllParams fills this slot: C++ cannot hide a virtual of the same signature,
  // so a call through the base reaches the wrapper's copy instead of an abstract error.
  virtual void LoadAllParams();
  // The list that callers fill by name.
  virtual TParams* GetParams();
  // Runs the procedure and returns its result (the inner procedure, edits kept local).
  virtual TCustomDADataSet* OpenProc();
  virtual TCustomDADataSet* OpenProcWidthOutClone();
  virtual void Clone();
  // Replaces the inner procedure with a freshly prepared one (Oracle only).
  virtual TCustomDADataSet* LoadWithOutPrepare(const std::string& Name,
                                               TCustomDAConnection* Connection);
  // Closes the inner procedure.
  void Close() override;

 protected:
  TMyStoredProc() = default;
  [[noreturn]] static void Abstract();
  // Builds List anew from the inner procedure's parameters: names, types and values, with
  // no direction, as both wrappers hand them back to callers.
  static void CopyParams(TParams& Inner, TParams& List);
};

}  // namespace auth
