// The interface of the tests' in-process server: one counter object per creation.
#pragma once

#include "platform/com/ActiveX.h"

namespace comtest {

using namespace platform::com;

// {5A0C1E2B-7D3F-4C61-9B2A-0E4F6A7B8C9D}
inline constexpr CLSID CLASS_Doubler{
    0x5A0C1E2B, 0x7D3F, 0x4C61, {0x9B, 0x2A, 0x0E, 0x4F, 0x6A, 0x7B, 0x8C, 0x9D}};
// {5A0C1E2B-7D3F-4C61-9B2A-0E4F6A7B8C9E}
inline constexpr IID IID_IDoubler{
    0x5A0C1E2B, 0x7D3F, 0x4C61, {0x9B, 0x2A, 0x0E, 0x4F, 0x6A, 0x7B, 0x8C, 0x9E}};

class IDoubler : public IDispatch {
 public:
  virtual HRESULT Twice(int32_t Value, int32_t* Result) = 0;

 protected:
  ~IDoubler() = default;
};

// Exported by the server: objects created and not yet freed.
using TLiveObjects = int (*)();

}  // namespace comtest
