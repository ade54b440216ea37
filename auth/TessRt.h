// Wrappers of the run-time library's four exports: each call goes to the library anew and
// turns its length-prefixed buffer into an ordinary string.
#pragma once

#include <string>

#include "platform/rtl/SysUtils.h"

namespace auth {

// A setting the run-time library cannot hand out, or a password its buffer cannot hold.
// The message names the file and the setting (never a password).
class ERunTimeLibraryError : public platform::rtl::Exception {
 public:
  using Exception::Exception;
};

// The texts are handed out whole or not at all: a missing, unreadable or empty settings
// file, a missing or unknown engine, a missing connection string, or a value longer than
// the library's 255-byte buffer raises ERunTimeLibraryError instead of answering.
std::string LoadEngine();            // "SQL" or "ORACLE"
std::string LoadDirectConnection();  // the connection string TDBManager::Connect splits
std::string LoadIdioma();            // "Esp", "Ing" or "Por"; "" when not set
// The scrambled form of Password as the application database keeps it. A password longer
// than the library's buffer (255 bytes) raises ERunTimeLibraryError: cut to its first 255
// bytes it would be a different password that could log in. So does an empty HashKey.
std::string EncryptDB(const std::string& Password);

// Where the connection string comes from, for messages about it: "setting
// 'ConnectionString' in settings file '<path>'".
std::string ConnectionStringOrigin();

// The message of a password that does not fit the library's buffer.
inline constexpr const char* kPasswordTooLong =
    "the password is longer than 255 bytes, more than the run-time library takes";

}  // namespace auth
