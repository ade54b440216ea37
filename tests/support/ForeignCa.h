// A CA certificate that signed nothing the test servers present, for the cases of a server
// whose certificate does not verify. Made with the openssl command (which scripts/deps
// installs) in a temporary folder that goes with the object.
//
//   testsupport::TForeignCa Foreign;
//   ASSERT_TRUE(Foreign.Made());
//   setenv(platform::adsi::LdapCaCertVariable, Foreign.Path().c_str(), 1);
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

class TForeignCa {
 public:
  TForeignCa() {
    if (!FDir.Made()) return;
    const std::string Command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
        "-subj '/CN=Velmora foreign test CA' -keyout " +
        FDir.Path() + "/ca.key -out " + Path() + " >/dev/null 2>&1";
    FMade = std::system(Command.c_str()) == 0 && std::filesystem::exists(Path());
  }
  TForeignCa(const TForeignCa&) = delete;
  TForeignCa& operator=(const TForeignCa&) = delete;

  bool Made() const { return FMade; }
  // The certificate in PEM form.
  std::string Path() const { return FDir.Path() + "/ca.crt"; }

 private:
  TTempDir FDir{"velmora-foreign-ca"};
  bool FMade = false;
};

}  // namespace testsupport
