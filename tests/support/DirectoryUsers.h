// The directory road as the login and command tests set it up: the test directory, whose CA
// is trusted for secure binds while the object lives; the database users alice and ines
// (inactive), whom the directory knows by the same names (bob is in the directory only);
// and the settings row that points the login at a directory.
//
//   ldaptest::TLdapTestServer S;
//   REQUIRE_LDAP_SERVER(S);
//   Directory.Start(S, *Db);
//   Directory.Configure(2, S.HostPort, 1);  // LDAP://host:port/base, uid={0},ou=people,base
//
// TDirectoryRoadTest puts the same on top of a database fixture:
//
//   class DirectoryLoginTest : public testsupport::TDirectoryRoadTest<LoginTest, 2> {};
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/adsi/LdapSession.h"
#include "platform/adsi/LdapTestServer.h"
#include "support/AppDatabase.h"

namespace testsupport {

class TDirectoryUsers {
 public:
  TDirectoryUsers() = default;
  TDirectoryUsers(const TDirectoryUsers&) = delete;
  TDirectoryUsers& operator=(const TDirectoryUsers&) = delete;
  ~TDirectoryUsers() {
    if (FServer) unsetenv(platform::adsi::LdapCaCertVariable);
  }

  void Start(const ldaptest::TLdapTestServer& Server, TAppDatabase& Db) {
    FServer = &Server;
    FDb = &Db;
    setenv(platform::adsi::LdapCaCertVariable, Server.CaCert.c_str(), 1);
    AliceId = Db.AddUser("alice", "db-password", true);
    InesId = Db.AddUser("ines", "db-password", false);
  }

  // The settings row SettingsId: the directory at HostPort under the test base, the bind
  // name UserString (empty: the people entry of the typed user name).
  void Configure(int SettingsId, const std::string& HostPort, std::optional<int> Security,
                 const std::string& UserString = "") {
    FDb->SetDirectorySettings(
        SettingsId, "LDAP://" + HostPort + "/" + FServer->Base,
        UserString.empty() ? "uid={0}," + ldaptest::PeopleDn(*FServer) : UserString, Security);
  }

  int AliceId = 0;
  int InesId = 0;

 private:
  const ldaptest::TLdapTestServer* FServer = nullptr;
  TAppDatabase* FDb = nullptr;
};

// A database fixture Base (one with Db and a SetUp that may skip) with the directory road
// added: skipped without a test directory, and Configure writes the settings row SettingsId.
template <class Base, int SettingsId>
class TDirectoryRoadTest : public Base {
 protected:
  void SetUp() override {
    REQUIRE_LDAP_SERVER(S);
    Base::SetUp();
    if (this->IsSkipped()) return;
    Directory.Start(S, *this->Db);
  }
  void Configure(const std::string& HostPort, std::optional<int> Security,
                 const std::string& UserString = "") {
    Directory.Configure(SettingsId, HostPort, Security, UserString);
  }
  ldaptest::TLdapTestServer S;
  TDirectoryUsers Directory;
};

}  // namespace testsupport
