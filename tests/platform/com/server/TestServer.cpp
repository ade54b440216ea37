#include "TestServer.h"

#include <atomic>

namespace {

using namespace comtest;

std::atomic<int> Live{0};

class TDoubler final : public IDoubler {
 public:
  TDoubler() { ++Live; }
  HRESULT QueryInterface(const IID& Iid, void** Object) override {
    if (Iid == IID_IUnknown || Iid == IID_IDispatch || Iid == IID_IDoubler) {
      *Object = static_cast<IDoubler*>(this);
      AddRef();
      return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return ++FRefs; }
  uint32_t Release() override {
    const uint32_t N = --FRefs;
    if (N == 0) delete this;
    return N;
  }
  HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const char16_t**, uint32_t, uint32_t, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT Invoke(int32_t, const IID&, uint32_t, uint16_t, void*, void*, void*, uint32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT Twice(int32_t Value, int32_t* Result) override {
    *Result = Value * 2;
    return S_OK;
  }

 private:
  ~TDoubler() { --Live; }
  uint32_t FRefs = 0;
};

class TFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& Iid, void** Object) override {
    if (Iid == IID_IUnknown || Iid == IID_IClassFactory) {
      *Object = this;
      return S_OK;
    }
    *Object = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* Outer, const IID& Iid, void** Object) override {
    if (Outer) return CLASS_E_NOAGGREGATION;
    auto* Obj = new TDoubler;
    Obj->AddRef();
    const HRESULT Hr = Obj->QueryInterface(Iid, Object);
    Obj->Release();
    return Hr;
  }
  HRESULT LockServer(int32_t) override { return S_OK; }
};

TFactory Factory;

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
