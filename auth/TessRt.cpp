#include "auth/TessRt.h"

#include <cstring>

#include "platform/tessrt/TessRt.h"

namespace auth {

namespace {

constexpr int kMaxLen = 255;
using TShortString = unsigned char[256];

std::string FromShortString(const TShortString& Buffer) {
  return std::string(reinterpret_cast<const char*>(Buffer + 1), Buffer[0]);
}

// One reader for the three settings exports, which differ only in the export called. The
// library answers an empty text for a setting it cannot hand out; it says why apart.
std::string Load(void (*Export)(unsigned char* Buffer, int MaxLen), const char* Setting) {
  TShortString buffer;
  Export(buffer, kMaxLen);
  if (std::string problem = platform::tessrt::SettingProblem(Setting); !problem.empty())
    throw ERunTimeLibraryError(problem);
  return FromShortString(buffer);
}

}  // namespace

std::string LoadEngine() { return Load(_LoadEngine, "Engine"); }

std::string LoadDirectConnection() { return Load(_LoadDirectConnection, "ConnectionString"); }

std::string LoadIdioma() { return Load(_LoadIdioma, "Language"); }

std::string ConnectionStringOrigin() {
  return "setting 'ConnectionString' in settings file '" + platform::tessrt::ConfigPath() + "'";
}

std::string EncryptDB(const std::string& Password) {
  if (Password.size() > static_cast<size_t>(kMaxLen)) throw ERunTimeLibraryError(kPasswordTooLong);
  if (std::string problem = platform::tessrt::SettingProblem("HashKey"); !problem.empty())
    throw ERunTimeLibraryError(problem);
  TShortString input;
  TShortString output;
  input[0] = static_cast<unsigned char>(Password.size());
  std::memcpy(input + 1, Password.data(), Password.size());
  _EncryptDB(input, output, kMaxLen);
  return FromShortString(output);
}

}  // namespace auth
