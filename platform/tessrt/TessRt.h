// The maker's run-time library stand-in: engine, connection string and language come from
// its own settings file; passwords are scrambled with a keyed one-way hash.
//
// Settings file: named by TESSRT_CONFIG, else "tessrt.conf" beside the executable, read
// with the platform's settings-file rules (platform/rtl/SettingsFile.h: "Name = Value"
// lines, blanks around both ignored, only the first "=" divides, "#" comments, regular
// files only; a line without "=", a name given twice and a value in double quotes are
// mistakes). The names are these four, spelt so (case counts): any other name, like any
// mistaken line, is a set-up mistake that SettingProblem tells with its line.
//   Engine = SQL                      "SQL" or "ORACLE"
//   ConnectionString = Data Source=/path/app.db
//   Language = Esp                    "Esp", "Ing" or "Por"
//   HashKey = ...                     key of the password hash; kDefaultHashKey when absent,
//                                     and never empty (an empty one hashes nothing)
// Every call looks at the file anew: a change takes effect on the next call (an unchanged
// file is not parsed again).
//
// A text is handed out whole or not at all: a value longer than the caller's buffer is
// never cut; the buffer gets length 0 and SettingProblem says why.
#pragma once

#include <string>

#define TESSRT_API __attribute__((visibility("default")))

namespace platform::tessrt {

// The key used when the settings name none. Installations should set their own.
inline constexpr const char* kDefaultHashKey = "velmora-tessrt-default-key";
// The longest text a buffer of the exports holds.
inline constexpr size_t kMaxTextLength = 255;

struct TTessRtConfig {
  std::string Engine;
  std::string ConnectionString;
  std::string Language;
  std::string HashKey = kDefaultHashKey;
  std::string Path;        // the settings file
  std::string FileError;   // why it could not be read; "" when it was
  std::string KeyProblem;  // its first mistaken line (an unknown key...); "" when none
  bool Empty = false;      // it was read and holds no settings at all
  bool HasEngine = false, HasConnectionString = false;
};

// The path of the settings file in use.
TESSRT_API std::string ConfigPath();
// Reads the settings file now.
TESSRT_API TTessRtConfig LoadConfig();
// Why the library cannot hand out Setting ("Engine", "ConnectionString", "Language" or
// "HashKey") as the tool needs it; "" when it can. The text names the file and the setting;
// for a mistaken line (an unknown name, a line without "=", a name given twice, a value in
// double quotes; said for every setting), the file, the line and the name, never a value.
// Engine and ConnectionString need a readable file that names them, and Engine must be
// "SQL" or "ORACLE"; every setting must fit in a buffer. A missing Language is no problem:
// the tool has a default language; nor is a missing HashKey (the default key), but an
// empty one is, and Engine and ConnectionString report it too, so that start-up names it.
TESSRT_API std::string SettingProblem(const std::string& Setting);
// Lower-case hex of HMAC-SHA256(Key, Password): the only form in which the application
// database keeps a password.
TESSRT_API std::string HashPassword(const std::string& Key, const std::string& Password);

}  // namespace platform::tessrt

// The four exports. A text is a 256-byte buffer: byte 0 the length, then the bytes. Every
// output always gets its length byte; a text longer than MaxLen (at most 255) gets length 0,
// and so does _EncryptDB's under an empty HashKey.
extern "C" {
TESSRT_API void _LoadEngine(unsigned char* Buffer, int MaxLen);
TESSRT_API void _LoadDirectConnection(unsigned char* Buffer, int MaxLen);
TESSRT_API void _LoadIdioma(unsigned char* Buffer, int MaxLen);
TESSRT_API void _EncryptDB(const unsigned char* Input, unsigned char* Output, int MaxLen);
}
