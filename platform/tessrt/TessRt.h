// The maker's run-time library stand-in: engine, connection string and language come from
// its own configuration file; passwords are scrambled with a keyed one-way hash.
//
// Configuration file: named by TESSRT_CONFIG, else "tessrt.conf" beside the executable.
// One "Key=Value" per line (the value is everything after the first "=", kept as written);
// lines starting with "#" and lines without "=" are ignored; a later line wins.
//   Engine=SQL                      "SQL" or "ORACLE"
//   ConnectionString=Data Source=/path/app.db
//   Language=Esp                    "Esp", "Ing" or "Por"
//   HashKey=...                     key of the password hash; kDefaultHashKey when absent
// A missing file gives empty texts and the default key. Every call looks at the file anew:
// a change takes effect on the next call (an unchanged file is not parsed again).
#pragma once

#include <string>

namespace platform::tessrt {

// The key used when the configuration names none. Installations should set their own.
inline constexpr const char* kDefaultHashKey = "velmora-tessrt-default-key";

struct TTessRtConfig {
  std::string Engine;
  std::string ConnectionString;
  std::string Language;
  std::string HashKey = kDefaultHashKey;
};

// The path of the configuration file in use.
std::string ConfigPath();
// Reads the configuration file now.
TTessRtConfig LoadConfig();
// Lower-case hex of HMAC-SHA256(Key, Password): the only form in which the application
// database keeps a password.
std::string HashPassword(const std::string& Key, const std::string& Password);

}  // namespace platform::tessrt

// The four exports. A text is a 256-byte buffer: byte 0 the length, then the bytes. Every
// output is cut to MaxLen (at most 255) and always gets its length byte.
extern "C" {
void _LoadEngine(unsigned char* Buffer, int MaxLen);
void _LoadDirectConnection(unsigned char* Buffer, int MaxLen);
void _LoadIdioma(unsigned char* Buffer, int MaxLen);
void _EncryptDB(const unsigned char* Input, unsigned char* Output, int MaxLen);
}
