#include "platform/tessrt/TessRt.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/rtl/PrintableText.h"
#include "platform/rtl/SettingsFile.h"

namespace platform::tessrt {

namespace {

// Hands Text out whole, or as length 0 when it does not fit: a cut secret or path would
// silently be a different one.
void WriteShortString(unsigned char* Buffer, int MaxLen, const std::string& Text) {
  if (Buffer == nullptr) return;
  const size_t limit = static_cast<size_t>(std::clamp(MaxLen, 0, static_cast<int>(kMaxTextLength)));
  const size_t n = Text.size() <= limit ? Text.size() : 0;
  Buffer[0] = static_cast<unsigned char>(n);
  if (n > 0) std::memcpy(Buffer + 1, Text.data(), n);
}

// The settings file's path; the executable's place is asked once, as it does not change.
std::string ConfigPathText() {
  static const std::string exe = rtl::ExecutablePath();
  return rtl::SettingsFilePath("TESSRT_CONFIG", "tessrt.conf", exe);
}

}  // namespace

std::string ConfigPath() { return ConfigPathText(); }

namespace {

TTessRtConfig ReadConfig(const std::string& Path) {
  TTessRtConfig config;
  config.Path = Path;
  rtl::TSettingsFile file;
  try {
    file = rtl::TSettingsFile::Read(Path);
  } catch (const rtl::ESettingsFileError& e) {
    config.FileError = e.Message();
    return config;
  }
  config.Empty = file.Empty();
  // A misspelt key, or a line read other than meant, would leave its setting at the default
  // (HashKy= keeps the default key, and every database login fails): the first such mistake
  // is the file's problem.
  static const rtl::TSettingsKeys kKeys{
      {"Engine", "ConnectionString", "Language", "HashKey"}, {}, false};
  if (const auto problems = file.KeyProblems(kKeys); !problems.empty())
    config.KeyProblem = "settings file '" + Path + "' " + problems.front();
  for (const rtl::TSettingsItem& item : file.Items()) {
    if (item.Name == "Engine") {
      config.Engine = item.Value;
      config.HasEngine = true;
    } else if (item.Name == "ConnectionString") {
      config.ConnectionString = item.Value;
      config.HasConnectionString = true;
    } else if (item.Name == "Language") {
      config.Language = item.Value;
    } else if (item.Name == "HashKey") {
      config.HashKey = item.Value;
    }
  }
  return config;
}

// Why C's HashKey cannot serve; "" when it can. Blanks around a value are already gone: a
// blank key is an empty one.
std::string HashKeyProblem(const TTessRtConfig& C) {
  return C.HashKey.empty() ? "setting 'HashKey' is empty in settings file '" + C.Path + "'" : "";
}

bool SameTime(const timespec& A, const timespec& B) {
  return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
}

// What the file looked like when it was last read.
struct TFileStamp {
  std::string Path;
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  timespec Modified{}, Changed{};

  // The same file, unchanged (the path aside).
  bool SameFile(const TFileStamp& Other) const {
    return Device == Other.Device && Inode == Other.Inode && Size == Other.Size &&
           SameTime(Modified, Other.Modified) && SameTime(Changed, Other.Changed);
  }
};

// File systems stamp times with a coarse clock (a few milliseconds), so a file rewritten
// within one tick of being read may keep its stamp; such a read is not trusted.
constexpr long long kStampTickNs = 100'000'000;

long long Ns(const timespec& T) { return T.tv_sec * 1'000'000'000LL + T.tv_nsec; }

struct TConfigCache {
  std::mutex Lock;
  bool Trusted = false;
  TFileStamp Stamp;
  TTessRtConfig Config;
};

// Calls Read with the current configuration. Every call still looks at the file: a changed,
// replaced or removed file takes effect on the next call; only an unchanged one is not
// parsed again.
template <class TRead>
auto WithConfig(TRead Read) {
  static TConfigCache cache;
  const std::string path = ConfigPathText();
  struct stat st;
  // Nothing to keep: the reader says what is wrong with the path.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Read(ReadConfig(path));
  TFileStamp stamp;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = st.st_size;
  stamp.Modified = st.st_mtim;
  stamp.Changed = st.st_ctim;
  std::lock_guard<std::mutex> guard(cache.Lock);
  if (!cache.Trusted || cache.Stamp.Path != path || !cache.Stamp.SameFile(stamp)) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    stamp.Path = path;
    cache.Config = ReadConfig(stamp.Path);
    cache.Trusted = Ns(now) - std::max(Ns(stamp.Modified), Ns(stamp.Changed)) > kStampTickNs;
    cache.Stamp = std::move(stamp);
  }
  return Read(cache.Config);
}

}  // namespace

TTessRtConfig LoadConfig() {
  return WithConfig([](const TTessRtConfig& Config) { return Config; });
}

std::string SettingProblem(const std::string& Setting) {
  return WithConfig([&](const TTessRtConfig& C) -> std::string {
    const std::string where = "in settings file '" + C.Path + "'";
    if (!C.KeyProblem.empty()) return C.KeyProblem;
    // A missing file leaves the default language and key; it is no place for the others.
    if (Setting == "HashKey") return HashKeyProblem(C);
    const bool needed = Setting != "Language";
    if (needed && !C.FileError.empty()) return C.FileError;
    if (needed && C.Empty) return "settings file '" + C.Path + "' is empty";
    const std::string* value = nullptr;
    bool named = true;
    if (Setting == "Engine") {
      value = &C.Engine;
      named = C.HasEngine;
    } else if (Setting == "ConnectionString") {
      value = &C.ConnectionString;
      named = C.HasConnectionString;
    } else if (Setting == "Language") {
      value = &C.Language;
    } else {
      return "no setting '" + Setting + "' exists";
    }
    if (!named) return "setting '" + Setting + "' is missing from settings file '" + C.Path + "'";
    if (needed && value->empty()) return "setting '" + Setting + "' is empty " + where;
    if (value->size() > kMaxTextLength)
      return "setting '" + Setting + "' " + where + " is " + std::to_string(value->size()) +
             " bytes long; at most " + std::to_string(kMaxTextLength) + " fit";
    if (Setting == "Engine" && *value != "SQL" && *value != "ORACLE")
      return "setting 'Engine' " + where + " is '" + rtl::PrintableName(*value) +
             "'; it must be SQL or ORACLE";
    // The settings start-up asks for carry the key's problem, so that start-up names it.
    if (needed) return HashKeyProblem(C);
    return "";
  });
}

std::string HashPassword(const std::string& Key, const std::string& Password) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), Key.data(), static_cast<int>(Key.size()),
       reinterpret_cast<const unsigned char*>(Password.data()), Password.size(), digest, &length);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0x0F]);
  }
  return hex;
}

}  // namespace platform::tessrt

using platform::tessrt::TTessRtConfig;
using platform::tessrt::WithConfig;
using platform::tessrt::WriteShortString;

extern "C" {

void _LoadEngine(unsigned char* Buffer, int MaxLen) {
  WithConfig([&](const TTessRtConfig& C) { WriteShortString(Buffer, MaxLen, C.Engine); });
}

void _LoadDirectConnection(unsigned char* Buffer, int MaxLen) {
  WithConfig([&](const TTessRtConfig& C) { WriteShortString(Buffer, MaxLen, C.ConnectionString); });
}

void _LoadIdioma(unsigned char* Buffer, int MaxLen) {
  WithConfig([&](const TTessRtConfig& C) { WriteShortString(Buffer, MaxLen, C.Language); });
}

void _EncryptDB(const unsigned char* Input, unsigned char* Output, int MaxLen) {
  std::string password;
  if (Input != nullptr) password.assign(reinterpret_cast<const char*>(Input + 1), Input[0]);
  std::string key = WithConfig([](const TTessRtConfig& C) { return C.HashKey; });
  // Hashed without a key, a password would be kept in a form anyone can recompute.
  WriteShortString(Output, MaxLen,
                   key.empty() ? "" : platform::tessrt::HashPassword(key, password));
}
}
