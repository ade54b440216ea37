#include "TestServer.h"

#include <atomic>

#include "platform/com/ComServ.h"

namespace {

using namespace comtest;

std::atomic<int> Live{0};

class TDoubler final : public TDispatchObject<IDoubler, IID_IDoubler> {
 public:
  TDoubler() { ++Live; }
  HRESULT Twice(int32_t Value, int32_t* Result) override {
    *Result = Value * 2;
    return S_OK;
  }

 private:
  ~TDoubler() override { --Live; }
};

TClassFactoryOf<TDoubler> Factory;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* Clsid,
                                                                            const IID* Iid,
                                                                            void** Object) {
  // Serves its doubler for any class it is registered under, so that tests can register
  // it in place of a server whose interface it lacks.
  (void)Clsid;
  return Factory.QueryInterface(*Iid, Object);
}

extern "C" __attribute__((visibility("default"))) int LiveObjects() { return Live; }
