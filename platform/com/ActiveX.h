// The part of COM the tool and its in-process servers use: result codes, GUIDs, the
// IUnknown / IDispatch / IClassFactory shapes, per-thread initialisation and the creation
// of objects served by shared libraries listed in a registry file.
#pragma once

#include <cstdint>
#include <string>

#include "platform/rtl/Guid.h"
#include "platform/rtl/Interfaces.h"

namespace platform::com {

// The result codes and their generic values are the run-time library's; COM adds its own.
using platform::rtl::E_FAIL;
using platform::rtl::E_NOINTERFACE;
using platform::rtl::E_NOTIMPL;
using platform::rtl::E_POINTER;
using platform::rtl::E_UNEXPECTED;
using platform::rtl::Failed;
using platform::rtl::HRESULT;
using platform::rtl::MakeHResult;
using platform::rtl::S_FALSE;
using platform::rtl::S_OK;
using platform::rtl::Succeeded;

using VARIANT_BOOL = int16_t;  // COM Boolean: 0 is no, anything else yes
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT HResultFromWin32(uint32_t Error) {
  return Error == 0 ? 0 : MakeHResult((Error & 0xFFFF) | 0x80070000u);
}

inline constexpr HRESULT E_ACCESSDENIED = MakeHResult(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHResult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
inline constexpr HRESULT CO_E_NOTINITIALIZED = MakeHResult(0x800401F0);
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x800401F8);

// Class contexts of CoCreateInstance.
inline constexpr uint32_t CLSCTX_INPROC_SERVER = 1;
inline constexpr uint32_t CLSCTX_INPROC_HANDLER = 2;
inline constexpr uint32_t CLSCTX_LOCAL_SERVER = 4;

using GUID = platform::rtl::TGUID;
using IID = GUID;
using CLSID = GUID;

// The interface shapes, identified by GUID records (the run-time library's IInterface, which
// the framework's interfaces build on, is identified by text): only virtual functions, in
// COM's order, so that the table of functions is what a caller that indexes it expects.
// Objects free themselves on their last Release, never through delete by a caller.
class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& Iid, void** Object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(uint32_t* Count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t Index, uint32_t LocaleId, void** TypeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const IID& Iid, const char16_t** Names, uint32_t Count,
                                uint32_t LocaleId, int32_t* DispIds) = 0;
  virtual HRESULT Invoke(int32_t DispId, const IID& Iid, uint32_t LocaleId, uint16_t Flags,
                         void* Params, void* Result, void* ExcepInfo, uint32_t* ArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* Outer, const IID& Iid, void** Object) = 0;
  virtual HRESULT LockServer(int32_t Lock) = 0;

 protected:
  ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown{
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDispatch{
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory{
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The entry point every in-process server exports; looked up by this name.
using TDllGetClassObject = HRESULT (*)(const CLSID* Clsid, const IID* Iid, void** Object);
inline constexpr const char* DllGetClassObjectName = "DllGetClassObject";

// Counted per thread: S_OK when this call initialised the thread, S_FALSE when it was
// already initialised. Every call needs its CoUninitialize.
HRESULT CoInitialize(void* Reserved = nullptr);
void CoUninitialize();
// How many CoInitialize calls on this thread are not yet matched.
int CoInitializeCount();

// Creates an object of an in-process server listed in the registry file. The thread must
// have initialised COM. Object is set to nullptr on every failure.
HRESULT CoCreateInstance(const CLSID& Clsid, IUnknown* Outer, uint32_t Context, const IID& Iid,
                         void** Object);
// Why the last CoCreateInstance of this thread failed, naming the registry file or the
// server library at fault (an unreadable registry, a mistaken line of it, a class it does
// not list, a library that is missing or no server, with the registry that names it); ""
// after a success or a refusal of the server itself.
std::string CoCreateInstanceProblem();

// The registry file: lines "{CLSID}=path of the shared library" (a relative path is taken
// from the file's folder; "#" starts a comment), read with the platform's settings-file
// rules (platform/rtl/SettingsFile.h): a line without "=", a class given twice or a path in
// double quotes leaves every class unregistered. Named by VELMORA_COM_REGISTRY, otherwise
// "com-registry" beside the executable.
inline constexpr const char* ComRegistryVariable = "VELMORA_COM_REGISTRY";
std::string ComRegistryPath();

}  // namespace platform::com
