// Names read from files, connection strings or typed by the user, made fit for messages.
#pragma once

#include <string>
#include <string_view>

namespace platform::rtl {

// Name with each control byte (below the blank, and DEL) written as a "\xHH" escape
// (lower-case hex) and every other byte as it is. A NUL would end the message where it
// travels NUL-terminated, and an escape byte would act on the terminal that shows standard
// error.
std::string PrintableName(std::string_view Name);

}  // namespace platform::rtl
