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

// One reader for the three settings exports, which differ only in the export called.
std::string Load(void (*Export)(unsigned char* Buffer, int MaxLen)) {
  TShortString buffer;
  Export(buffer, kMaxLen);
  return FromShortString(buffer);
}

}  // namespace

std::string LoadEngine() { return Load(_LoadEngine); }

std::string LoadDirectConnection() { return Load(_LoadDirectConnection); }

std::string LoadIdioma() { return Load(_LoadIdioma); }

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
