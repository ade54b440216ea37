/*
 * Default bodies of the engine-neutral wrapper: every operation calls Abstract and raises
 * EAbstractError, so an operation a wrapper does not override fails when it is called. CopyParams
 * is the one shared helper.
 */
#include "auth/MyStoredProc.h"

namespace auth {

void TMyStoredProc::Abstract() {
  throw platform::rtl::EAbstractError(platform::rtl::SAbstractError);
}

void TMyStoredProc::CopyParams(TParams& Inner, TParams& List) {
  // Clearing first means no parameter from an earlier procedure stays behind in List.
  List.Clear();
  for (int i = 0; i < Inner.Count(); ++i) {
    platform::dac::TParam* p = Inner.Items(i);
    List.CreateParam(p->DataType(), p->Name(), platform::dac::ptUnknown)->SetValue(p->Value());
  }
}

void TMyStoredProc::retrieveParams() { Abstract(); }
void TMyStoredProc::executeProc() { Abstract(); }
void TMyStoredProc::setParams(TParams*) { Abstract(); }
// Abstract is [[noreturn]], so these bodies need no return value.
std::string TMyStoredProc::getParamValue(const std::string&) { Abstract(); }
void TMyStoredProc::LoadAllParams() { Abstract(); }
TParams* TMyStoredProc::GetParams() { Abstract(); }
TCustomDADataSet* TMyStoredProc::OpenProc() { Abstract(); }
TCustomDADataSet* TMyStoredProc::OpenProcWidthOutClone() { Abstract(); }
void TMyStoredProc::Clone() { Abstract(); }
TCustomDADataSet* TMyStoredProc::LoadWithOutPrepare(const std::string&, TCustomDAConnection*) {
  Abstract();
}
void TMyStoredProc::Close() { Abstract(); }

}  // namespace auth
