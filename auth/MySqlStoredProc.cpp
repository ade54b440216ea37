/*
 * Wraps a SQL Server stored procedure behind TMyStoredProc. The constructor prepares the inner
 * procedure and copies its parameters into stlParams, the list callers fill by name. executeProc,
 * OpenProc and OpenProcWidthOutClone all follow the same order: setParams pushes the list into the
 * inner procedure, the procedure runs, then LoadParamsReturn copies the values back. Preparation
 * errors are not caught here, so they reach the caller.
 */
#include "auth/MySqlStoredProc.h"

namespace auth {

using platform::dac::TMSConnection;
using platform::dac::TMSStoredProc;
using platform::dac::TParam;

TMySqlStoredProc::TMySqlStoredProc(const std::string& Name, TCustomDAConnection* Connection)
    : TMySqlStoredProc(Name, Connection, false) {}

TMySqlStoredProc::TMySqlStoredProc(const std::string& Name, TCustomDAConnection* Connection,
                                   bool Debug)
    : msStoredProc(std::make_unique<TMSStoredProc>()), stlParams(std::make_unique<TParams>()) {
  if (Debug) msStoredProc->SetDebug(true);
  // dynamic_cast yields null for a connection of another engine's class, leaving the procedure
  // without a connection.
  msStoredProc->SetConnection(dynamic_cast<TMSConnection*>(Connection));
  msStoredProc->SetStoredProcName(Name);
  msStoredProc->SetFetchAll(true);
  // LoadAllParams calls Prepare uncaught, so a wrong procedure name or a missing connection makes
  // the constructor itself throw.
  LoadAllParams();
}

std::unique_ptr<TMySqlStoredProc> TMySqlStoredProc::CreateDebug(const std::string& Name,
                                                                TCustomDAConnection* Connection) {
  return std::unique_ptr<TMySqlStoredProc>(new TMySqlStoredProc(Name, Connection, true));
}

TMySqlStoredProc::~TMySqlStoredProc() {
  stlParams.reset();
  msStoredProc->Close();
  msStoredProc.reset();
}

void TMySqlStoredProc::LoadAllParams() {
  msStoredProc->Prepare();
  LoadParamsReturn();
}

void TMySqlStoredProc::LoadParamsReturn() {
  TParams& inner = msStoredProc->Params();
  // Usually the list already holds these parameters, in this order: refresh them in place
  // rather than building the same list again.
  bool same = stlParams->Count() == inner.Count();
  for (int i = 0; same && i < inner.Count(); ++i)
    same = stlParams->Items(i)->Name() == inner.Items(i)->Name();
  if (same) {
    for (int i = 0; i < inner.Count(); ++i) {
      TParam* p = inner.Items(i);
      TParam* q = stlParams->Items(i);
      q->SetDataType(p->DataType());
      // The direction is cleared just as CopyParams does, so both paths leave the list in the same
      // shape.
      q->SetParamType(platform::dac::ptUnknown);
      q->SetValue(p->Value());
    }
    return;
  }
  CopyParams(inner, *stlParams);
}

void TMySqlStoredProc::setParams(TParams* Params) {
  // Prepare runs again on every call, so values go into a prepared procedure even after Close.
  msStoredProc->Prepare();
  for (int i = 0; i < Params->Count(); ++i) {
    const std::string& name = Params->Items(i)->Name();
    TParam* source = Params->ParamByName(name);
    TParam* target = msStoredProc->ParamByName(name);
    // A null source clears the target instead of copying an empty value into it.
    if (source->IsNull())
      target->Clear();
    else
      target->SetValue(source->Value());
  }
}

void TMySqlStoredProc::executeProc() {
  setParams(stlParams.get());
  msStoredProc->Execute();
  LoadParamsReturn();
}

TCustomDADataSet* TMySqlStoredProc::OpenProc() {
  setParams(stlParams.get());
  msStoredProc->Open();
  msStoredProc->SetLocalUpdate(true);
  LoadParamsReturn();
  return msStoredProc.get();
}

TCustomDADataSet* TMySqlStoredProc::OpenProcWidthOutClone() {
  setParams(stlParams.get());
  msStoredProc->Open();
  LoadParamsReturn();
  return msStoredProc.get();
}

std::string TMySqlStoredProc::getParamValue(const std::string& Name) {
  // Callers give the name without its "@": "x" is looked up as "@x" in the inner procedure.
  return msStoredProc->ParamByName("@" + Name)->AsString();
}

// Only closes the procedure; unlike the Oracle wrapper it does not unprepare.
void TMySqlStoredProc::Close() { msStoredProc->Close(); }

}  // namespace auth
