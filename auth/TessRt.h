// Wrappers of the run-time library's four exports: each call goes to the library anew and
// turns its length-prefixed buffer into an ordinary string.
#pragma once

#include <string>

namespace auth {

std::string LoadEngine();            // "SQL" or "ORACLE"
std::string LoadDirectConnection();  // the connection string TDBManager::Connect splits
std::string LoadIdioma();            // "Esp", "Ing" or "Por"
// The scrambled form of Password as the application database keeps it; the library sees
// at most the first 255 bytes.
std::string EncryptDB(const std::string& Password);

}  // namespace auth
