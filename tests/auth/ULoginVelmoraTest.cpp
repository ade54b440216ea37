/*
 * Tests the login unit: placeholder replacement, the directory-settings read, and Login, which
 * checks a user against the database or binds to a directory depending on that read. Each login
 * test gets a fresh connected database for each backend. The directory tests add a test directory,
 * and the last group runs with no connection at all. InitializeULoginVelmora and
 * FinalizeULoginVelmora bracket every test that touches the unit's shared state, which
 * LoginState() exposes so a test can check what a login left behind. The cases pin the returned
 * codes: 1 with a user, 2 with the inactive user, and 3 with no user.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "auth/DBManagerClass.h"
#include "auth/ULoginVelmora.h"
#include "platform/com/ActiveX.h"
#include "support/AppDatabase.h"
#include "support/ConnectedDatabase.h"
#include "support/DirectoryUsers.h"
#include "support/MessageOf.h"

using namespace auth;
using testsupport::TAppDatabase;
using testsupport::TBackend;

namespace {

// The DIRECTORY_SETTINGS row every test writes and every login reads; the conversion error below
// names it as row 2.
constexpr int kSettingsId = 2;

// Only the exact text {0} is replaced, at each place it occurs, and the inserted value is not
// scanned again. So {0} with value {0} stays {0}, {0}@{0} with x gives x@x, and an empty value
// just removes the placeholder.
TEST(ReplaceUserPlaceholder, ReplacesEveryExactPlaceholderOnce) {
  struct Case {
    const char* Text;
    const char* Value;
    const char* Expected;
  };
  const Case kCases[] = {
      {"uid={0},ou=people", "ana", "uid=ana,ou=people"},
      {"{0}@{0}", "x", "x@x"},
      {"CORP\\{0}", "ana", "CORP\\ana"},
      {"uid=fixed", "ana", "uid=fixed"},
      {"{ 0}{0 }{1}", "ana", "{ 0}{0 }{1}"},
      {"{0}", "{0}", "{0}"},
      {"", "ana", ""},
      {"{0}", "", ""},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(ReplaceUserPlaceholder(C.Text, C.Value), C.Expected) << C.Text << " / " << C.Value;
}

TEST(LoginState, StartsEmptyWithSecurityZero) {
  // Before any login the security is 0, which tells it apart from the -1 that a read without
  // settings leaves.
  InitializeULoginVelmora();
  const TLoginState& State = LoginState();
  EXPECT_EQ(State.UserCode, 0);
  EXPECT_EQ(State.ResultSet, nullptr);
  EXPECT_EQ(State.DirectoryUser, "");
  EXPECT_EQ(State.DirectoryPath, "");
  EXPECT_EQ(State.DirectorySecurity, 0);
  FinalizeULoginVelmora();
}

// A fresh application database per test, the manager connected to it, the unit state as
// before the first login.
class LoginTest : public testsupport::TConnectedDatabaseTest {
 protected:
  void SetUp() override {
    TConnectedDatabaseTest::SetUp();
    if (IsSkipped()) return;
    // Runs after the connection is made, so the unit starts as before the first login.
    InitializeULoginVelmora();
  }
  void TearDown() override {
    FinalizeULoginVelmora();
    TConnectedDatabaseTest::TearDown();
  }

  // Code is reset so that a login that sets nothing shows 0. The result set and procedure must be
  // released after every login, whatever its outcome.
  std::unique_ptr<TUser> DoLogin(const std::string& User, const std::string& Password, int& Code) {
    Code = 0;
    auto Result = Login(User, Password, 0, 13, 1, Code, kSettingsId);
    EXPECT_EQ(LoginState().ResultSet, nullptr) << "the last result is released";
    EXPECT_EQ(LoginState().ResultProc, nullptr);
    return Result;
  }
};

TEST_P(LoginTest, DatabaseRoadWithoutDirectorySettings) {
  // With no settings row, every login takes the database road: security becomes -1 and no
  // directory user is set. A wrong, empty or injected password gives 3, and the inactive user
  // gives 2 but is still returned.
  Db->RemoveDirectorySettings(kSettingsId);
  struct Case {
    const char* User;
    const char* Password;
    int Code;
    int Id;
  };
  const Case kCases[] = {
      {testsupport::kJuan.UserName, testsupport::kJuan.Password, 1, testsupport::kJuan.Id},
      {testsupport::kAdmin.UserName, testsupport::kAdmin.Password, 1, testsupport::kAdmin.Id},
      {testsupport::kInactive.UserName, testsupport::kInactive.Password, 2,
       testsupport::kInactive.Id},
      {testsupport::kJuan.UserName, testsupport::kAdmin.Password, 3, 0},
      {testsupport::kJuan.UserName, "", 3, 0},
      {"nadie", "x", 3, 0},
      {"jperez' OR '1'='1", "x' OR '1'='1", 3, 0},
  };
  for (const auto& C : kCases) {
    int Code;
    auto User = DoLogin(C.User, C.Password, Code);
    EXPECT_EQ(Code, C.Code) << C.User;
    // Code 3 is the only outcome with no user object.
    if (C.Code == 3) {
      EXPECT_EQ(User, nullptr) << C.User;
    } else {
      ASSERT_NE(User, nullptr) << C.User;
      EXPECT_EQ(User->Id, C.Id);
    }
    EXPECT_EQ(LoginState().DirectorySecurity, -1);
    EXPECT_EQ(LoginState().DirectoryUser, "");
  }
}

TEST_P(LoginTest, AllNullSettingsRowAndEmptyPasswordStillGoThroughTheDatabase) {
  // A row whose three columns are all null reads like a missing row (security -1), so the database
  // decides.
  Db->SetDirectorySettings(kSettingsId, std::nullopt, std::nullopt, std::nullopt);
  // The stored form of an empty password is its scrambled form, so only a scrambled empty
  // password matches.
  const int Id = Db->AddUser("vacio", "", true);
  int Code;
  auto User = DoLogin("vacio", "", Code);
  EXPECT_EQ(Code, 1);
  ASSERT_NE(User, nullptr);
  EXPECT_EQ(User->Id, Id);
}

TEST_P(LoginTest, ReadsTheDirectorySettings) {
  struct Case {
    const char* Name;
    std::optional<std::string> Path, UserString;
    std::optional<int> Security;
    const char* User;
    const char* Path_;
    int Security_;
  };
  // Example "full row": the typed name ana goes into uid={0},dc=x to give uid=ana,dc=x. A null
  // security next to a path reads as 0. Only when path, user string and security are all null, or
  // the row is missing, do the strings come back empty with security -1.
  const Case kCases[] = {
      {"full row", "LDAP://dir:389/dc=x", "uid={0},dc=x", 1, "uid=ana,dc=x", "LDAP://dir:389/dc=x",
       1},
      {"no placeholder", "LDAP://dir/dc=x", "cn=service,dc=x", 0, "cn=service,dc=x",
       "LDAP://dir/dc=x", 0},
      {"null security", "LDAP://dir/dc=x", "{0}", std::nullopt, "ana", "LDAP://dir/dc=x", 0},
      {"only security", std::nullopt, std::nullopt, 5, "", "", 5},
      {"all null", std::nullopt, std::nullopt, std::nullopt, "", "", -1},
  };
  for (const auto& C : kCases) {
    Db->SetDirectorySettings(kSettingsId, C.Path, C.UserString, C.Security);
    // These starting values show that a successful read replaces all three outputs rather than
    // keeping them.
    std::string User = "ana", Path = "old";
    int Security = 7;
    ReadDirectorySettings(User, Path, Security, kSettingsId);
    EXPECT_EQ(User, C.User) << C.Name;
    EXPECT_EQ(Path, C.Path_) << C.Name;
    EXPECT_EQ(Security, C.Security_) << C.Name;
  }
  Db->RemoveDirectorySettings(kSettingsId);
  std::string User = "ana", Path = "old";
  int Security = 7;
  ReadDirectorySettings(User, Path, Security, kSettingsId);
  EXPECT_EQ(User, "");
  EXPECT_EQ(Path, "");
  EXPECT_EQ(Security, -1);
}

TEST_P(LoginTest, AuthenticatedUserWithoutRecordFailsInsteadOfReadingIt) {
  if (Db->Backend() != TBackend::SQLite) GTEST_SKIP() << "the catalogue is rewritten on SQLite";
  Db->RemoveDirectorySettings(kSettingsId);
  // Appending AND 0 = 1 stops PRC_USERS from returning a row. The lookup still sets UserCode to
  // the user's id, yet Login gives 3 and no user instead of reading a record that is not there.
  Db->Exec("UPDATE dac_procedures SET body = body || ' AND 0 = 1' WHERE name = 'PRC_USERS'");
  int Code;
  auto User = DoLogin(testsupport::kJuan.UserName, testsupport::kJuan.Password, Code);
  EXPECT_EQ(User, nullptr);
  EXPECT_EQ(Code, 3);
  EXPECT_EQ(LoginState().UserCode, testsupport::kJuan.Id);
}

TEST_P(LoginTest, AFailedSettingsReadIsAnErrorAndNoRoadIsTaken) {
  if (Db->Backend() != TBackend::SQLite) GTEST_SKIP() << "only SQLite stores a text there";
  Db->SetDirectorySettings(kSettingsId, std::nullopt, std::nullopt, std::nullopt);
  int Code;
  // The all-null row first proves the database road works, with security -1.
  EXPECT_NE(DoLogin(testsupport::kJuan.UserName, testsupport::kJuan.Password, Code), nullptr);
  EXPECT_EQ(LoginState().DirectorySecurity, -1);
  // Cleared so the final check can tell whether any lookup ran after the failing read.
  LoginState().UserCode = 0;
  // A security value that reads as no integer fails the read. Taken as settings, the
  // failure would send the typed name to a directory with the previous path (or none).
  Db->Exec("UPDATE DIRECTORY_SETTINGS SET SECURITY = 'alto' WHERE ID = $1",
           {std::to_string(kSettingsId)});
  Code = 0;
  EXPECT_EQ(testsupport::MessageOf<platform::rtl::EConvertError>([&] {
              Login(testsupport::kJuan.UserName, testsupport::kJuan.Password, 0, 13, 1, Code,
                    kSettingsId);
            }),
            "DIRECTORY_SETTINGS row 2: SECURITY 'alto' is not an integer");
  // The conversion error propagates out of Login before any road is chosen: Code stays 0 and the
  // directory fields stay empty with -1.
  EXPECT_EQ(Code, 0);
  EXPECT_EQ(LoginState().ResultSet, nullptr) << "the last result is released";
  EXPECT_EQ(LoginState().DirectoryPath, "");
  EXPECT_EQ(LoginState().DirectorySecurity, -1);
  EXPECT_EQ(LoginState().UserCode, 0) << "no lookup ran";
}

TEST_P(LoginTest, TheTypedNameGoesIntoTheUserStringAsOneDnValue) {
  // The typed name is escaped as a single DN value. Commas, equals and plus signs, a leading blank
  // or #, a trailing blank and backslashes get a backslash, while parentheses and * stay as they
  // are. So ana,ou=admins cannot add an ou of its own.
  Db->SetDirectorySettings(kSettingsId, "LDAP://dir/dc=x", "uid={0},ou=people,dc=x", 1);
  const std::pair<const char*, const char*> kCases[] = {
      {"ana", "uid=ana,ou=people,dc=x"},
      {"ana,ou=admins", "uid=ana\\,ou\\=admins,ou=people,dc=x"},
      {" #ana+b ", "uid=\\ #ana\\+b\\ ,ou=people,dc=x"},
      {"o,brien (x)*\\", "uid=o\\,brien (x)*\\\\,ou=people,dc=x"},
  };
  for (const auto& [Typed, Bind] : kCases) {
    std::string User = Typed, Path;
    int Security = 0;
    ReadDirectorySettings(User, Path, Security, kSettingsId);
    EXPECT_EQ(User, Bind) << Typed;
  }
}

// Runs LoginTest once per engine that BackendEngines yields.
INSTANTIATE_TEST_SUITE_P(Backends, LoginTest, testsupport::BackendEngines(),
                         testsupport::BackendEngineName);

// The directory road against the test directory, whose people the database knows by the
// same names (ines inactive). bob is in the directory only.
class DirectoryLoginTest : public testsupport::TDirectoryRoadTest<LoginTest, kSettingsId> {};

TEST_P(DirectoryLoginTest, TheDirectoryDecidesForUsersTheDatabaseKnows) {
  struct Case {
    const char* Name;
    std::optional<int> Security;
    const char* User;
    const char* Password;
    int Code;
  };
  const Case kCases[] = {
      {"secure, right password", 1, "alice", ldaptest::kAlicePassword, 1},
      {"fast bind, right password", 0, "alice", ldaptest::kAlicePassword, 1},
      {"null security binds fast", std::nullopt, "alice", ldaptest::kAlicePassword, 1},
      {"other security value binds fast", 5, "alice", ldaptest::kAlicePassword, 1},
      {"inactive", 1, "ines", ldaptest::kInesPassword, 2},
      {"wrong password", 1, "alice", "alice-pw-9", 3},
      {"the database password is not the directory's", 1, "alice", "db-password", 3},
      {"empty password", 0, "alice", "", 3},
      {"known to the directory only", 1, "bob", ldaptest::kBobPassword, 3},
  };
  for (const auto& C : kCases) {
    // Configure writes the directory path with the user string uid={0},ou=people,<base>. The
    // security values 1, 0, null and 5 all bind with the right password.
    Configure(S.HostPort, C.Security);
    int Code;
    auto User = DoLogin(C.User, C.Password, Code);
    EXPECT_EQ(Code, C.Code) << C.Name;
    EXPECT_EQ(User != nullptr, C.Code != 3) << C.Name;
    // The bind name built from the typed name is recorded even when the login fails.
    EXPECT_EQ(LoginState().DirectoryUser, std::string("uid=") + C.User + ",ou=people," + S.Base);
  }
}

TEST_P(DirectoryLoginTest, UserStringWithoutPlaceholderIsTheBindNameAsItStands) {
  // With no placeholder, every typed name binds as bob. The database record still comes from the
  // typed name, alice, so only bob's password succeeds.
  Configure(S.HostPort, 1, "uid=bob,ou=people," + S.Base);
  int Code;
  auto User = DoLogin("alice", ldaptest::kBobPassword, Code);
  EXPECT_EQ(Code, 1);
  ASSERT_NE(User, nullptr);
  EXPECT_EQ(User->Id, Directory.AliceId);
  EXPECT_EQ(LoginState().DirectoryUser, "uid=bob,ou=people," + S.Base);
  DoLogin("alice", ldaptest::kAlicePassword, Code);
  EXPECT_EQ(Code, 3);
}

TEST_P(DirectoryLoginTest, NoBindForUnknownUsersOrEmptyPasswords) {
  ldaptest::TProbeListener Probe;
  // The probe only counts connections. An unknown user and an empty password both fail before any
  // connection is made, although the database lookup still ran for alice.
  Configure(Probe.HostPort(), 0);
  int Code;
  EXPECT_EQ(DoLogin("bob", ldaptest::kBobPassword, Code), nullptr);
  EXPECT_EQ(Code, 3);
  EXPECT_EQ(DoLogin("alice", "", Code), nullptr);
  EXPECT_EQ(Code, 3);
  EXPECT_EQ(Probe.Connections(), 0);
  EXPECT_EQ(LoginState().UserCode, Directory.AliceId) << "the lookup itself ran";
}

TEST_P(DirectoryLoginTest, UnreachableOrMalformedDirectoriesFailWithoutRaising) {
  const std::string Closed = "127.0.0.1:" + std::to_string(ldaptest::ClosedPort());
  // A closed port, a malformed scheme, a base with no entries and an empty path must each give 3
  // and no user without raising.
  const std::string kPaths[] = {
      "LDAP://" + Closed + "/" + S.Base,
      "LDAP:/" + S.HostPort,
      "LDAP://" + S.HostPort + "/ou=nowhere," + S.Base,
      "",
  };
  for (const auto& Path : kPaths) {
    Db->SetDirectorySettings(kSettingsId, Path, "uid={0},ou=people," + S.Base, 1);
    int Code = 0;
    EXPECT_NO_THROW(EXPECT_EQ(DoLogin("alice", ldaptest::kAlicePassword, Code), nullptr)) << Path;
    EXPECT_EQ(Code, 3) << Path;
  }
  // A direct bind to the good path still succeeds after those failures.
  EXPECT_TRUE(BindDirectory("uid=alice,ou=people," + S.Base, ldaptest::kAlicePassword,
                            "LDAP://" + S.HostPort + "/" + S.Base, 1));
  // Each bind must balance its COM initialisation, leaving the count at 0.
  EXPECT_EQ(platform::com::CoInitializeCount(), 0) << "COM released after every bind";
}

// The directory road runs only on SQLite and PostgreSQL, both reached through the SQL engine.
INSTANTIATE_TEST_SUITE_P(Backends, DirectoryLoginTest,
                         ::testing::Values(testsupport::TBackendEngine(TBackend::SQLite, "SQL"),
                                           testsupport::TBackendEngine(TBackend::PostgreSQL,
                                                                       "SQL")),
                         testsupport::BackendEngineName);

// Without a connection every procedure call fails in the data access layer.
class UnconnectedLoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the manager reset and never connected, every procedure call raises.
    TDBManager::ResetInstance();
    InitializeULoginVelmora();
  }
  void TearDown() override {
    FinalizeULoginVelmora();
    TDBManager::ResetInstance();
  }
};

TEST_F(UnconnectedLoginTest, AFailedSettingsReadRaisesAndKeepsTheValues) {
  std::string User = "ana", Path = "LDAP://old/dc=x";
  int Security = 1;
  // A read that raises leaves the three outputs exactly as they were passed in.
  EXPECT_THROW(ReadDirectorySettings(User, Path, Security, kSettingsId), platform::rtl::Exception);
  EXPECT_EQ(User, "ana");
  EXPECT_EQ(Path, "LDAP://old/dc=x");
  EXPECT_EQ(Security, 1);
}

TEST_F(UnconnectedLoginTest, DatabaseErrorsPassThroughLoginAndTheResultIsReleased) {
  int Code = 0;
  EXPECT_THROW(Login("ana", "secreta", 0, 13, 1, Code, kSettingsId), platform::rtl::Exception);
  // The settings read raised: no road was taken.
  EXPECT_EQ(Code, 0);
  // The typed name is stored before the settings read that raised, and the security keeps its
  // initial 0.
  EXPECT_EQ(LoginState().DirectoryUser, "ana");
  EXPECT_EQ(LoginState().DirectorySecurity, 0);
  EXPECT_EQ(LoginState().ResultSet, nullptr);
  // LoginDataBase called on its own raises the same way.
  EXPECT_THROW(LoginDataBase("ana", "secreta", Code), platform::rtl::Exception);
}

}  // namespace

// TAB, CR and LF at either end of a DN value are dropped by the directory's parser unless
// escaped: a database user "alice" + CR would bind as alice. (Blanks at either end, like
// letter case, are the directory's own matching rule for uid: " alice" is alice there.)
TEST_P(DirectoryLoginTest, ANameThatDiffersFromAnotherOnlyByControlCharactersIsNotThatUser) {
  const char* kNames[] = {"alice\r", "\talice", "alice\n", "\r\nalice", "alice\t\r\n"};
  // Each variant is an active database user with a database password, so only a directory bind
  // that treats it as alice could let it in.
  for (const char* Name : kNames) Db->AddUser(Name, "db-password", true);
  Configure(S.HostPort, 1);
  for (const char* Name : kNames) {
    int Code = 0;
    EXPECT_EQ(DoLogin(Name, ldaptest::kAlicePassword, Code), nullptr)
        << testing::PrintToString(Name);
    EXPECT_EQ(Code, 3) << testing::PrintToString(Name);
  }
  int Code = 0;
  // Plain alice still succeeds, which shows the directory itself was reachable for the failed
  // variants.
  EXPECT_NE(DoLogin("alice", ldaptest::kAlicePassword, Code), nullptr);
  EXPECT_EQ(Code, 1);
}

#include "support/TlsFakeServer.h"

// A directory that completes the TLS handshake and hangs up: the login fails, says why on
// standard error, and the process goes on (writing to the closed connection must not end it).
TEST_P(DirectoryLoginTest, ADirectoryThatHangsUpAfterTheTlsHandshakeFailsTheLoginAndSaysWhy) {
  testsupport::TTlsFakeServer Fake(testsupport::TTlsEntry::StartTls);
  ASSERT_TRUE(Fake.Made());
  // Pointing the LDAP library at the fake server's CA lets the TLS handshake complete before the
  // server hangs up.
  setenv(platform::adsi::LdapCaCertVariable, Fake.CaPath().c_str(), 1);
  Configure(Fake.HostPort(), 1);
  int Code = 0;
  // Standard error is captured so the test can check the one line the failed bind writes.
  testing::internal::CaptureStderr();
  EXPECT_EQ(DoLogin("alice", ldaptest::kAlicePassword, Code), nullptr);
  const std::string Stderr = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Code, 3);
  // The line names the path, the SECURITY value with (TLS) for 1, and the reason the library gave.
  EXPECT_EQ(Stderr, "directory bind to LDAP://" + Fake.HostPort() + "/" + S.Base +
                        " with SECURITY 1 (TLS) failed: bind: Can't contact LDAP server (the "
                        "server closed the connection after the TLS handshake)\n");
  // Exactly one handshake shows the login made a single attempt.
  EXPECT_EQ(Fake.Handshakes(), 1);
}
