// The login unit: decides from the directory settings in the application database whether
// a user is checked by the database or by a bind to the directory, then loads the user's
// record. Its state lives for the whole run and carries over from one login to the next.
#pragma once

#include <memory>
#include <string>

#include "auth/MyStoredProc.h"
#include "auth/UClassUsers.h"

namespace auth {

// Login result codes.
inline constexpr int LoginAuthenticated = 1;  // authenticated, the record is active
inline constexpr int LoginInactive = 2;       // authenticated, the record's Active is 0
inline constexpr int LoginFailed = 3;         // unknown user, wrong password, refused bind

// The unit-level state. Before the first login the strings are empty and
// DirectorySecurity is 0.
struct TLoginState {
  int UserCode = 0;  // CodUsuario of the last database or directory lookup
  // The result of the last procedure call: the inner procedure of ResultProc.
  std::unique_ptr<TMyStoredProc> ResultProc;
  TCustomDADataSet* ResultSet = nullptr;
  std::string DirectoryUser;  // the bind name: the settings' user string, user name put in
  std::string DirectoryPath;  // the LDAP path of the settings
  int DirectorySecurity = 0;  // 1 secure authentication; -1 when no directory is configured
};
TLoginState& LoginState();
// Unit start-up and shut-down: the state as before the first login, the last result freed.
void InitializeULoginVelmora();
void FinalizeULoginVelmora();

// Checks UserName and Password on the road the settings SettingsId choose and answers the
// user's record (owned by the caller) with Code 1 or 2, or nothing with Code 3. The three
// unnamed integers are passed by the callers and not read. Errors of the database pass,
// those of reading the settings included: no road is taken then.
std::unique_ptr<TUser> Login(const std::string& UserName, const std::string& Password, int, int,
                             int, int& Code, int SettingsId);

// The directory settings SettingsId: User gets the settings' user string with every "{0}"
// replaced by User's value on entry, escaped as one attribute value of a DN. No settings:
// User and Path empty, Security -1. An error of the read passes to the caller; the three
// then keep their values on entry. A SECURITY that is no integer raises EConvertError
// "DIRECTORY_SETTINGS row N: SECURITY '...' is not an integer".
void ReadDirectorySettings(std::string& User, std::string& Path, int& Security, int SettingsId);

// The database checks the user name and the scrambled password.
void LoginDataBase(const std::string& UserName, const std::string& Password, int& Code);

// The database must know the user; then the directory at Path must accept DirectoryUser
// with the password as typed. An unknown user never reaches the directory.
void LoginDirectory(const std::string& UserName, const std::string& Password,
                    const std::string& Path, int& Code);

// Whether the directory at Path accepts UserString with Password; secure authentication
// when Security is 1, fast bind otherwise. Initialises COM around the bind. Never raises.
// An empty path, and a path, name or password holding a NUL byte (the wide strings of the
// directory interface end at a NUL, so the server would see it cut short), are never sent:
// false. A failure for another reason than wrong credentials (server unreachable or silent,
// TLS or certificate failure, malformed path, empty bind name) writes its reason to
// standard error, never the password; one met at the directory with Security 1 names the
// setting.
bool BindDirectory(const std::string& UserString, const std::string& Password,
                   const std::string& Path, int Security) noexcept;

// Text with every occurrence of "{0}" replaced by Value; replaced text is not searched again.
std::string ReplaceUserPlaceholder(const std::string& Text, const std::string& Value);

}  // namespace auth
