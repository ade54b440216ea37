#include "auth/TessRt.h"

#include <algorithm>
#include <cstring>

#include "platform/tessrt/TessRt.h"

namespace auth {

namespace {

constexpr int kMaxLen = 255;
using TShortString = unsigned char[256];

std::string FromShortString(const TShortString& Buffer) {
  return std::string(reinterpret_cast<const char*>(Buffer + 1), Buffer[0]);
}

}  // namespace

std::string LoadEngine() {
  TShortString buffer;
  _LoadEngine(buffer, kMaxLen);
  return FromShortString(buffer);
}

std::string LoadDirectConnection() {
  TShortString buffer;
  _LoadDirectConnection(buffer, kMaxLen);
  return FromShortString(buffer);
}

std::string LoadIdioma() {
  TShortString buffer;
  _LoadIdioma(buffer, kMaxLen);
  return FromShortString(buffer);
}

std::string EncryptDB(const std::string& Password) {
  TShortString input;
  TShortString output;
  size_t n = std::min(Password.size(), static_cast<size_t>(kMaxLen));
  input[0] = static_cast<unsigned char>(n);
  std::memcpy(input + 1, Password.data(), n);
  _EncryptDB(input, output, kMaxLen);
  return FromShortString(output);
}

}  // namespace auth
