// COM helpers of the class library: GUID texts, the system messages of result codes, the
// exception that carries a failed result, and the text conversions to and from the wide
// strings that cross COM interfaces.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ActiveX.h"
#include "platform/rtl/SysUtils.h"

namespace platform::com {

// The braced 38-character form, upper-case hex: "{00020400-0000-0000-C000-000000000046}".
using platform::rtl::GUIDToString;
// Reads the braced form (hex digits of either case); false for anything else.
bool TryStringToGUID(std::string_view Text, GUID& Guid);
// As TryStringToGUID; raises EOleSysError "Invalid class string" on a malformed text.
GUID StringToGUID(std::string_view Text);

// The system's message for a result code; empty for a code it has no text for.
std::string SysErrorMessage(HRESULT Code);

class EOleError : public rtl::Exception {
 public:
  using Exception::Exception;
};

// A failed result code with its system message, or "OLE error %.8X" when it has none;
// a Detail (the file at fault, say) follows in parentheses.
class EOleSysError : public EOleError {
 public:
  explicit EOleSysError(HRESULT Code, const std::string& Detail = "");
  HRESULT ErrorCode() const { return FErrorCode; }

 private:
  HRESULT FErrorCode;
};

// Raises EOleSysError for a failed result; returns a success result unchanged.
HRESULT OleCheck(HRESULT Result);

// Wide strings are UTF-16. 8-bit texts are read as UTF-8; a byte that does not start a
// valid sequence stands for the Latin-1 character of its value, so no text is refused.
using WideString = std::u16string;
WideString StringToWide(std::string_view Text);
// Unpaired surrogates become U+FFFD. A null pointer reads as the empty string, as a null
// wide string does in COM.
std::string WideToString(std::u16string_view Text);
std::string WideToString(const char16_t* Text);

}  // namespace platform::com
