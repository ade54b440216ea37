// The directory-authentication server as a desktop would have it: registered with the
// project's script in a COM registry of a temporary folder, and configured by an
// "ldapgate.conf" in that folder. Both variables point there while the object lives; the
// variables and the folder go with the object.
//
//   testsupport::TLdapGateRegistration Gate;
//   ASSERT_TRUE(Gate.Start(LibraryPath));
//   std::ofstream(Gate.ConfigPath()) << "[VELMORA]\nuri = ...\nbase = ...\n";
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "platform/com/ActiveX.h"
#include "platform/ldapgate/LdapGate_TLB.h"
#include "support/TempDir.h"

namespace testsupport {

class TLdapGateRegistration {
 public:
  TLdapGateRegistration() = default;
  TLdapGateRegistration(const TLdapGateRegistration&) = delete;
  TLdapGateRegistration& operator=(const TLdapGateRegistration&) = delete;
  ~TLdapGateRegistration() {
    if (FLibrary.empty()) return;
    unsetenv(platform::com::ComRegistryVariable);
    unsetenv(platform::ldapgate::LdapGateConfigVariable);
  }

  // Registers Library in a fresh folder; false when the folder or the script fails.
  bool Start(const std::string& Library) {
    if (!FDir.Made()) return false;
    FLibrary = Library;
    setenv(platform::com::ComRegistryVariable, Registry().c_str(), 1);
    setenv(platform::ldapgate::LdapGateConfigVariable, ConfigPath().c_str(), 1);
    return Register();
  }

  // Writes the class's line anew, as after a test spoiled the registry.
  bool Register() const {
    const char* Source = std::getenv("VELMORA_SOURCE_DIR");
    if (Source == nullptr) return false;
    const std::string Command =
        std::string(Source) + "/scripts/register-ldapgate " + FLibrary + " " + Registry();
    return std::system(Command.c_str()) == 0;
  }

  const std::string& Library() const { return FLibrary; }
  std::string Registry() const { return FDir.Path() + "/com-registry"; }
  std::string ConfigPath() const { return FDir.Path() + "/ldapgate.conf"; }

  // Server objects created and not yet freed; 0 while the library is not loaded.
  int LiveObjects() const {
    void* Lib = dlopen(FLibrary.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!Lib) return 0;
    auto Fn = reinterpret_cast<platform::ldapgate::TLdapGateLiveObjects>(
        dlsym(Lib, platform::ldapgate::LdapGateLiveObjectsName));
    dlclose(Lib);
    return Fn ? Fn() : -1;
  }

 private:
  TTempDir FDir{"velmora-ldapgate"};
  std::string FLibrary;
};

}  // namespace testsupport
