// The window's two login commands, end to end: the form offscreen, its database on the
// test servers, the directory on the test slapd and the COM server registered as it would
// be on a desktop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "auth/Commands.h"
#include "auth/DBManagerClass.h"
#include "auth/ULoginVelmora.h"
#include "auth/Unit1.h"
#include "platform/com/ActiveX.h"
#include "platform/com/ComObj.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiTestApplication.h"
#include "platform/ldapgate/LdapGate_TLB.h"
#include "support/AppDatabase.h"
#include "support/DirectoryUsers.h"
#include "support/LdapGateRegistration.h"

using namespace auth;
using testsupport::TAppDatabase;
using testsupport::TBackend;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

namespace {

constexpr const char* kOk = "autenticado con exito";
constexpr const char* kFailed = "autenticacion fallida";
constexpr int kSettingsId = 2;

// The window as the application creates it, on a fresh database, COM initialised on the
// thread as start-up does, and every message box collected.
class CommandsTest : public ::testing::TestWithParam<TBackend> {
 protected:
  void SetUp() override {
    Db = TAppDatabase::Create(GetParam());
    if (!Db) GTEST_SKIP() << TAppDatabase::SkipReason();
    OpenWindow("SQL");
  }
  void TearDown() override {
    Form.reset();
    if (ComInitialized) platform::com::CoUninitialize();
    FinalizeULoginVelmora();
    TDBManager::ResetInstance();
  }

  // Opens the window on Engine; StartUpMessage is the one message start-up shows ("" for
  // none), with "<conf>" standing for the run-time library's settings file.
  void OpenWindow(const std::string& Engine, std::string StartUpMessage = "") {
    Form.reset();
    Log.Clear();
    const std::string Conf = Db->WriteTessRtConfig(Engine, Db->SqlConnectionString(), "Esp");
    TDBManager::ResetInstance();
    InitializeULoginVelmora();
    if (!ComInitialized) platform::com::CoInitialize(nullptr);
    ComInitialized = true;
    Form.reset(platform::gui::CreateForm<TFRMPortero>(nullptr));
    Texts Expected;
    if (!StartUpMessage.empty())
      Expected.push_back(StartUpMessage.replace(StartUpMessage.find("<conf>"), 6, Conf));
    EXPECT_EQ(Log.Texts(), Expected) << "the window opens with this message only";
  }

  // Types into the window and clicks as the user does; answers the boxes shown.
  Texts Click(platform::gui::TButton* Button, const std::string& Name, const std::string& Password,
              const std::string& Domain = "") {
    Log.Clear();
    Form->EditName->SetText(Name);
    Form->EditPassword->SetText(Password);
    Form->EditDomain->SetText(Domain);
    Button->SimulateClick();
    for (const auto& Text : Log.Texts())
      if (!Password.empty()) {
        EXPECT_EQ(Text.find(Password), std::string::npos) << Text;
      }
    return Log.Texts();
  }
  Texts LoginClick(const std::string& Name, const std::string& Password) {
    return Click(Form->Button1, Name, Password);
  }

  std::unique_ptr<TAppDatabase> Db;
  std::unique_ptr<TFRMPortero> Form;
  platform::gui::TMessageLog Log;
  bool ComInitialized = false;
};

TEST_P(CommandsTest, DatabaseLoginShowsTheResult) {
  Db->RemoveDirectorySettings(kSettingsId);
  struct Case {
    const char* Name;
    const char* Password;
    const char* Message;
  };
  const Case kCases[] = {
      {testsupport::kJuan.UserName, testsupport::kJuan.Password, kOk},
      {testsupport::kJuan.UserName, "clave123", kFailed},
      {testsupport::kJuan.UserName, "", kFailed},
      {"nadie", testsupport::kJuan.Password, kFailed},
      // Authenticated but inactive (code 2) still reads as success.
      {testsupport::kInactive.UserName, testsupport::kInactive.Password, kOk},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(LoginClick(C.Name, C.Password), Texts{C.Message}) << C.Name << " " << C.Password;
}

TEST_P(CommandsTest, DatabaseErrorsReachTheDefaultHandlerInsteadOfAResult) {
  // An engine name the manager does not know: start-up says so, the window opens without
  // a connection, and the command fails in the data access layer.
  OpenWindow("sql", "setting 'Engine' in settings file '<conf>' is 'sql'; it must be SQL or ORACLE");
  const Texts Shown = LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password);
  EXPECT_EQ(Shown, Texts{"Parameter 'i_operation' not found"});
  // The window goes on: with the connection back the same command answers.
  OpenWindow("SQL");
  Db->RemoveDirectorySettings(kSettingsId);
  EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password), Texts{kOk});
}

// The directory road: the database knows alice and ines (inactive); bob is in the
// directory only.
class DirectoryCommandsTest : public testsupport::TDirectoryRoadTest<CommandsTest, kSettingsId> {};

TEST_P(DirectoryCommandsTest, KnownUsersAreCheckedByTheDirectory) {
  struct Case {
    const char* Name;
    std::optional<int> Security;
    const char* User;
    const char* Password;
    const char* Message;
  };
  const Case kCases[] = {
      {"right password", 1, "alice", ldaptest::kAlicePassword, kOk},
      {"wrong password", 1, "alice", "alice-pw-0", kFailed},
      {"database password", 1, "alice", "db-password", kFailed},
      {"empty password", 0, "alice", "", kFailed},
      {"null security binds fast", std::nullopt, "alice", ldaptest::kAlicePassword, kOk},
      {"inactive", 1, "ines", ldaptest::kInesPassword, kOk},
  };
  for (const auto& C : kCases) {
    Configure(S.HostPort, C.Security);
    EXPECT_EQ(LoginClick(C.User, C.Password), Texts{C.Message}) << C.Name;
  }
  Configure(S.HostPort, 1, "uid=bob,ou=people," + S.Base);
  EXPECT_EQ(LoginClick("alice", ldaptest::kBobPassword), Texts{kOk}) << "user string as it stands";
}

TEST_P(DirectoryCommandsTest, UnknownUsersAndEmptyPasswordsNeverReachTheDirectory) {
  ldaptest::TProbeListener Probe;
  Configure(Probe.HostPort(), 1);
  EXPECT_EQ(LoginClick("bob", ldaptest::kBobPassword), Texts{kFailed});
  EXPECT_EQ(LoginClick("alice", ""), Texts{kFailed});
  EXPECT_EQ(Probe.Connections(), 0);
}

TEST_P(DirectoryCommandsTest, UnreachableDirectoriesAndBadPathsFailQuietly) {
  const std::string Closed = "127.0.0.1:" + std::to_string(ldaptest::ClosedPort());
  Configure(Closed, 1);
  EXPECT_EQ(LoginClick("alice", ldaptest::kAlicePassword), Texts{kFailed});
  Db->SetDirectorySettings(kSettingsId, "LDAP:/nowhere", "uid={0}", 1);
  EXPECT_EQ(LoginClick("alice", ldaptest::kAlicePassword), Texts{kFailed});
}

// The COM command: LdapGate registered with the project's script and configured for the
// test directory under the domain VELMORA.
class ComCommandTest : public CommandsTest {
 protected:
  void SetUp() override {
    REQUIRE_LDAP_SERVER(S);
    CommandsTest::SetUp();
    if (IsSkipped()) return;
    const char* Binary = std::getenv("VELMORA_BINARY_DIR");
    ASSERT_NE(Binary, nullptr);
    const std::string Library = std::string(Binary) + "/platform/ldapgate/libldapgate.so";
    ASSERT_TRUE(fs::exists(Library)) << "build the target platform_ldapgate";
    ASSERT_TRUE(Gate.Start(Library));
    const std::string Service = std::string("bind_dn = ") + ldaptest::kGateDnRdn + "," + S.Base +
                                "\nbind_password = " + ldaptest::kGatePassword + "\n";
    std::ofstream(Gate.ConfigPath())
        << "[VELMORA]\nuri = " << S.Uri << "\nbase = " << S.Base << "\ncacert = " << S.CaCert
        << "\n"
        << Service << "[DOWN]\nuri = ldap://127.0.0.1:" << ldaptest::ClosedPort()
        << "\nbase = " << S.Base << "\n"
        << Service;
  }
  Texts ComClick(const std::string& Domain, const std::string& Name, const std::string& Password) {
    Texts Shown = Click(Form->Button2, Name, Password, Domain);
    EXPECT_EQ(Gate.LiveObjects(), 0) << "the object is released when the command ends";
    return Shown;
  }

  ldaptest::TLdapTestServer S;
  testsupport::TLdapGateRegistration Gate;
};

TEST_P(ComCommandTest, ShowsTheServersAnswer) {
  struct Case {
    const char* Domain;
    const char* Name;
    const char* Password;
    const char* Message;
  };
  const Case kCases[] = {
      {"VELMORA", "alice", ldaptest::kAlicePassword, kOk},
      {"velmora", "bob", ldaptest::kBobPassword, kOk},
      {"VELMORA", "alice", ldaptest::kBobPassword, kFailed},
      {"VELMORA", "alice", "", kFailed},
      {"", "", "", kFailed},
      {"VELMORA", "ali*", ldaptest::kAlicePassword, kFailed},
      {"VELMORA", "*)(uid=alice", ldaptest::kAlicePassword, kFailed},
      {"OTRO", "alice", ldaptest::kAlicePassword, kFailed},
  };
  for (const auto& C : kCases)
    EXPECT_EQ(ComClick(C.Domain, C.Name, C.Password), Texts{C.Message})
        << C.Domain << " " << C.Name;
}

TEST_P(ComCommandTest, EachClickCreatesAndReleasesItsOwnObject) {
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{kOk});
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{kOk});
}

TEST_P(ComCommandTest, CreationAndCallFailuresGoToTheDefaultHandler) {
  EXPECT_EQ(ComClick("DOWN", "alice", ldaptest::kAlicePassword),
            Texts{"The server is not operational."});

  std::ofstream(Gate.Registry()) << "# nothing registered\n";
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{"Class not registered"});

  // A registered file that is no server.
  std::ofstream(Gate.Registry()) << platform::com::GUIDToString(
                                        platform::ldapgate::CLASS_AuthenticationClasss)
                                 << "=" << Gate.Registry() << "\n";
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{"Error in the DLL"});

  // A server registered for the class that lacks the interface.
  const std::string Impostor =
      std::string(std::getenv("VELMORA_BINARY_DIR")) + "/tests/platform/com/libcom_test_server.so";
  if (fs::exists(Impostor)) {
    std::ofstream(Gate.Registry())
        << platform::com::GUIDToString(platform::ldapgate::CLASS_AuthenticationClasss) << "="
        << Impostor << "\n";
    EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword),
              Texts{"No such interface supported"});
  }

  ASSERT_TRUE(Gate.Register());
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{kOk});
}

TEST_P(ComCommandTest, ReliesOnStartUpHavingInitialisedCom) {
  platform::com::CoUninitialize();
  ComInitialized = false;
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword),
            Texts{"CoInitialize has not been called."});
}

INSTANTIATE_TEST_SUITE_P(Backends, CommandsTest,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL));
INSTANTIATE_TEST_SUITE_P(Backends, DirectoryCommandsTest,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL));
INSTANTIATE_TEST_SUITE_P(SQLite, ComCommandTest, ::testing::Values(TBackend::SQLite));

}  // namespace
