/*
 * Refuses a text that holds a NUL byte by raising EDAError; the message is the What pieces, then
 * "holds a NUL byte", then Why appended unchanged.
 */
#include "platform/dac/Backends.h"

namespace platform::dac {

void RefuseNul(std::string_view Text, std::initializer_list<std::string_view> What,
               std::string_view Why) {
  if (Text.find('\0') == std::string_view::npos) return;
  std::string Message;
  for (std::string_view Piece : What) Message += Piece;
  Message.append(" holds a NUL byte").append(Why);
  throw EDAError(Message);
}

}  // namespace platform::dac
