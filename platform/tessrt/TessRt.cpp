#include "platform/tessrt/TessRt.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>

namespace platform::tessrt {

namespace {

void TrimRightEol(std::string& S) {
  while (!S.empty() && (S.back() == '\r' || S.back() == '\n')) S.pop_back();
}

std::string TrimBlanks(const std::string& S) {
  size_t b = S.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = S.find_last_not_of(" \t");
  return S.substr(b, e - b + 1);
}

void WriteShortString(unsigned char* Buffer, int MaxLen, const std::string& Text) {
  if (Buffer == nullptr) return;
  int limit = std::clamp(MaxLen, 0, 255);
  size_t n = std::min(Text.size(), static_cast<size_t>(limit));
  Buffer[0] = static_cast<unsigned char>(n);
  if (n > 0) std::memcpy(Buffer + 1, Text.data(), n);
}

}  // namespace

namespace {

// The configuration file's path, without copying it.
const char* ConfigPathText() {
  if (const char* env = std::getenv("TESSRT_CONFIG"); env != nullptr && *env != '\0') return env;
  // The executable's place is asked once: it does not change while the process runs.
  static const std::string beside = [] {
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return std::string("tessrt.conf");
    std::string path(exe, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "tessrt.conf";
  }();
  return beside.c_str();
}

}  // namespace

std::string ConfigPath() { return ConfigPathText(); }

namespace {

TTessRtConfig ReadConfig(const std::string& Path) {
  TTessRtConfig config;
  std::ifstream in(Path);
  std::string line;
  while (std::getline(in, line)) {
    TrimRightEol(line);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = TrimBlanks(line.substr(0, eq));
    std::string value = line.substr(eq + 1);
    if (key == "Engine")
      config.Engine = value;
    else if (key == "ConnectionString")
      config.ConnectionString = value;
    else if (key == "Language")
      config.Language = value;
    else if (key == "HashKey")
      config.HashKey = value;
  }
  return config;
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
  const char* path = ConfigPathText();
  struct stat st;
  if (stat(path, &st) != 0) return Read(TTessRtConfig());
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
    cache.Trusted = S_ISREG(st.st_mode) &&
                    Ns(now) - std::max(Ns(stamp.Modified), Ns(stamp.Changed)) > kStampTickNs;
    cache.Stamp = std::move(stamp);
  }
  return Read(cache.Config);
}

}  // namespace

TTessRtConfig LoadConfig() {
  return WithConfig([](const TTessRtConfig& Config) { return Config; });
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
  WriteShortString(Output, MaxLen, platform::tessrt::HashPassword(key, password));
}
}
