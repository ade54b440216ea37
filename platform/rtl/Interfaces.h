// Result codes and the base interface that both the COM layer and the framework's interfaces
// build on.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::rtl {

// A result code: negative values are failures.
using HRESULT = int32_t;

constexpr HRESULT MakeHResult(uint32_t Code) { return static_cast<HRESULT>(Code); }
constexpr bool Succeeded(HRESULT Hr) { return Hr >= 0; }
constexpr bool Failed(HRESULT Hr) { return Hr < 0; }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
inline constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
inline constexpr HRESULT E_FAIL = MakeHResult(0x80004005);

// The base interface of the framework's interfaces: a query by interface identifier (the
// braced GUID text) and reference counting. Objects that do not count references answer -1.
class IInterface {
 public:
  static constexpr const char* IID = "{00000000-0000-0000-C000-000000000046}";
  virtual HRESULT QueryInterface(std::string_view IID, void** Obj) = 0;
  virtual int32_t _AddRef() = 0;
  virtual int32_t _Release() = 0;

 protected:
  virtual ~IInterface() = default;
};

}  // namespace platform::rtl
