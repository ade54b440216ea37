#include "auth/MyOracleStoredProc.h"

namespace auth {

using platform::dac::TOraSession;
using platform::dac::TOraStoredProc;
using platform::dac::TParam;

TMyOracleStoredProc::TMyOracleStoredProc(const std::string& Name, TCustomDAConnection* Connection)
    : TMyOracleStoredProc(Name, Connection, false) {}

TMyOracleStoredProc::TMyOracleStoredProc(const std::string& Name, TCustomDAConnection* Connection,
                                         bool Debug)
    : oraStoredProc(std::make_unique<TOraStoredProc>()), stlParams(std::make_unique<TParams>()) {
  if (Debug) oraStoredProc->SetDebug(true);
  oraStoredProc->SetSession(dynamic_cast<TOraSession*>(Connection));
  oraStoredProc->SetStoredProcName(Name);
  oraStoredProc->SetFetchAll(true);
  LoadAllParams();
}

std::unique_ptr<TMyOracleStoredProc> TMyOracleStoredProc::CreateDebug(
    const std::string& Name, TCustomDAConnection* Connection) {
  return std::unique_ptr<TMyOracleStoredProc>(new TMyOracleStoredProc(Name, Connection, true));
}

TMyOracleStoredProc::~TMyOracleStoredProc() {
  oraStoredProc->UnPrepare();
  oraStoredProc->Close();
  stlParams.reset();
  oraStoredProc.reset();
}

void TMyOracleStoredProc::PrepareQuietly() {
  // Without a session, or for a procedure the database does not know, the list stays empty
  // and the error comes back when the procedure is run. Any other failure (a server that
  // cannot be reached, closes the session or gives no answer) is said at once: the caller
  // would only hear of a parameter it cannot find.
  if (oraStoredProc->Session() == nullptr) return;
  try {
    oraStoredProc->Prepare();
  } catch (const platform::dac::EDAUnknownProcedureError&) {
  }
}

void TMyOracleStoredProc::LoadAllParams() {
  PrepareQuietly();
  LoadParamsReturn();
}

void TMyOracleStoredProc::LoadParamsReturn() { CopyParams(oraStoredProc->Params(), *stlParams); }

void TMyOracleStoredProc::setParams(TParams* Params) {
  PrepareQuietly();
  for (int i = 0; i < Params->Count(); ++i) {
    const std::string& name = Params->Items(i)->Name();
    TParam* source = Params->ParamByName(name);
    TParam* target = oraStoredProc->ParamByName(name);
    // A character large object keeps its type; its text goes in as the value.
    if (target->DataType() != platform::dac::ftOraClob) target->SetDataType(source->DataType());
    if (source->IsNull())
      target->Clear();
    else
      target->SetValue(source->Value());
  }
}

void TMyOracleStoredProc::executeProc() {
  setParams(stlParams.get());
  oraStoredProc->Execute();
  LoadParamsReturn();
}

TCustomDADataSet* TMyOracleStoredProc::OpenProc() {
  setParams(stlParams.get());
  oraStoredProc->Open();
  oraStoredProc->SetLocalUpdate(true);
  LoadParamsReturn();
  return oraStoredProc.get();
}

TCustomDADataSet* TMyOracleStoredProc::OpenProcWidthOutClone() {
  setParams(stlParams.get());
  oraStoredProc->Open();
  LoadParamsReturn();
  return oraStoredProc.get();
}

void TMyOracleStoredProc::retrieveParams() { oraStoredProc->Open(); }

std::string TMyOracleStoredProc::getParamValue(const std::string& Name) {
  return oraStoredProc->ParamByName(Name)->AsString();
}

TCustomDADataSet* TMyOracleStoredProc::LoadWithOutPrepare(const std::string& Name,
                                                          TCustomDAConnection* Connection) {
  // The new procedure takes the old one's place before it is prepared: after a failed
  // preparation the wrapper names the new procedure and never runs the old one again.
  oraStoredProc = std::make_unique<TOraStoredProc>();
  oraStoredProc->SetSession(dynamic_cast<TOraSession*>(Connection));
  oraStoredProc->SetStoredProcName(Name);
  oraStoredProc->Prepare();
  return oraStoredProc.get();
}

void TMyOracleStoredProc::Close() {
  oraStoredProc->Close();
  oraStoredProc->UnPrepare();
}

}  // namespace auth
