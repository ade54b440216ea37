// Server-side helpers for in-process objects: the IUnknown and IDispatch half that every
// object here shares, and a class factory for one class.
#pragma once

#include <atomic>
#include <new>

#include "platform/com/ActiveX.h"

namespace platform::com {

// Reference counting and interface look-up for an object that offers Interface (an
// IDispatch descendant identified by InterfaceId). Callers reach the object through its
// function table only, so the four IDispatch slots answer E_NOTIMPL.
template <class Interface, const IID& InterfaceId>
class TDispatchObject : public Interface {
 public:
  HRESULT QueryInterface(const IID& Iid, void** Object) override {
    if (!Object) return E_POINTER;
    if (Iid == IID_IUnknown || Iid == IID_IDispatch || Iid == InterfaceId) {
      *Object = static_cast<Interface*>(this);
      this->AddRef();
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
  HRESULT GetTypeInfoCount(uint32_t* Count) override {
    if (Count) *Count = 0;
    return E_NOTIMPL;
  }
  HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const char16_t**, uint32_t, uint32_t, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT Invoke(int32_t, const IID&, uint32_t, uint16_t, void*, void*, void*, uint32_t*) override {
    return E_NOTIMPL;
  }

 protected:
  // Objects free themselves on their last Release; the virtual destructor comes after the
  // interface's slots, so the function table callers index is unchanged.
  virtual ~TDispatchObject() = default;

 private:
  std::atomic<uint32_t> FRefs{0};
};

// The class factory of an in-process server for the class Object; one static instance
// lives as long as the library, so reference counting is a no-op.
template <class Object>
class TClassFactoryOf final : public IClassFactory {
 public:
  HRESULT QueryInterface(const IID& Iid, void** Result) override {
    if (!Result) return E_POINTER;
    if (Iid == IID_IUnknown || Iid == IID_IClassFactory) {
      *Result = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *Result = nullptr;
    return E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* Outer, const IID& Iid, void** Result) override {
    if (!Result) return E_POINTER;
    *Result = nullptr;
    if (Outer) return CLASS_E_NOAGGREGATION;
    auto* Obj = new (std::nothrow) Object;
    if (!Obj) return E_OUTOFMEMORY;
    // The reference held here keeps the object alive through a refused look-up, which
    // then frees it.
    Obj->AddRef();
    const HRESULT Hr = Obj->QueryInterface(Iid, Result);
    Obj->Release();
    return Hr;
  }
  HRESULT LockServer(int32_t) override { return S_OK; }
};

}  // namespace platform::com
