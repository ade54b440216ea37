// The window's two login commands, end to end: the form offscreen, its database on the
// test servers, the directory on the test slapd and the COM server registered as it would
// be on a desktop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "auth/Commands.h"
#include "auth/DBManagerClass.h"
#include "auth/TessRt.h"
#include "auth/ULoginVelmora.h"
#include "auth/Unit1.h"
#include "platform/com/ActiveX.h"
#include "platform/com/ComObj.h"
#include "platform/dac/MSAccess.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiTestApplication.h"
#include "platform/ldapgate/LdapGate_TLB.h"
#include "support/AppDatabase.h"
#include "support/DirectoryUsers.h"
#include "support/LdapGateRegistration.h"
#include "support/PrivatePostgres.h"

using namespace auth;
using testsupport::TAppDatabase;
using testsupport::TBackend;
namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

namespace {

// The two answers a finished login shows in a message box; most cases below expect exactly one of
// them as the click's only text.
constexpr const char* kOk = "autenticado con exito";
constexpr const char* kFailed = "autenticacion fallida";
// Id of the directory-settings record the tests remove, which keeps a login on the database road,
// or set, which sends a known user to a directory.
constexpr int kSettingsId = 2;

// The window as the application creates it, on a fresh database, COM initialised on the
// thread as start-up does, and every message box collected.
class CommandsTest : public ::testing::TestWithParam<TBackend> {
 protected:
  // Create gives null when the backend cannot be had; the test is then skipped with the reason
  // rather than failed.
  void SetUp() override {
    // Each test gets its own fresh database, so users and settings changed by one case list never
    // reach another test.
    Db = TAppDatabase::Create(GetParam());
    if (!Db) GTEST_SKIP() << TAppDatabase::SkipReason();
    // Opening on "SQL" with no message expected checks that a correct settings file starts up
    // silently.
    OpenWindow("SQL");
  }
  // The window is destroyed first, while COM and the login unit are still set up; then COM is
  // undone only if this test initialised it, and the manager singleton is dropped so the next test
  // builds its own.
  void TearDown() override {
    Form.reset();
    if (ComInitialized) platform::com::CoUninitialize();
    FinalizeULoginVelmora();
    TDBManager::ResetInstance();
  }

  // Opens the window on Engine; StartUpMessage is the one message start-up shows ("" for
  // none), with "<conf>", where it is, standing for the run-time library's settings file.
  // The connection string is the database's own for the engine unless one is given.
  void OpenWindow(const std::string& Engine, std::string StartUpMessage = "",
                  std::string ConnectionString = "") {
    // The old window goes before its settings are rewritten, and the log is cleared so the
    // comparison below sees only this start-up's messages.
    Form.reset();
    Log.Clear();
    if (ConnectionString.empty())
      ConnectionString =
          Engine == "ORACLE" ? Db->OracleConnectionString() : Db->SqlConnectionString();
    // Returns the path of the settings file it wrote; that path replaces "<conf>" in the expected
    // message.
    const std::string Conf = Db->WriteTessRtConfig(Engine, ConnectionString, "Esp");
    // Dropping the manager makes the new form's start-up begin from the file just written, not
    // from a manager made for an earlier one.
    TDBManager::ResetInstance();
    InitializeULoginVelmora();
    // COM is initialised once per test however often the window is reopened; the flag tells
    // TearDown to undo it exactly once.
    if (!ComInitialized) platform::com::CoInitialize(nullptr);
    ComInitialized = true;
    Form.reset(platform::gui::CreateForm<TFRMPortero>(nullptr));
    Texts Expected;
    // Only the first "<conf>" is replaced; 6 is its length.
    if (const size_t At = StartUpMessage.find("<conf>"); At != std::string::npos)
      StartUpMessage.replace(At, 6, Conf);
    if (!StartUpMessage.empty()) Expected.push_back(StartUpMessage);
    // EXPECT rather than ASSERT: a wrong start-up message is reported but the test goes on to its
    // clicks.
    EXPECT_EQ(Log.Texts(), Expected) << "the window opens with this message only";
  }

  // Types into the window and clicks as the user does; answers the boxes shown.
  Texts Click(platform::gui::TButton* Button, const std::string& Name, const std::string& Password,
              const std::string& Domain = "") {
    // Clearing first means the returned texts are this click's messages only.
    Log.Clear();
    Form->EditName->SetText(Name);
    Form->EditPassword->SetText(Password);
    // The domain box is always set, to "" for the database button, so a value left from an earlier
    // click never leaks into this one.
    Form->EditDomain->SetText(Domain);
    Button->SimulateClick();
    // No shown text may contain the typed password. The check is skipped for an empty password
    // because find("") returns 0 on every string and would fail each time.
    for (const auto& Text : Log.Texts())
      if (!Password.empty()) {
        EXPECT_EQ(Text.find(Password), std::string::npos) << Text;
      }
    return Log.Texts();
  }
  // The database road: Button1, with the domain box left empty.
  Texts LoginClick(const std::string& Name, const std::string& Password) {
    return Click(Form->Button1, Name, Password);
  }

  std::unique_ptr<TAppDatabase> Db;
  std::unique_ptr<TFRMPortero> Form;
  platform::gui::TMessageLog Log;
  // Set by OpenWindow after CoInitialize; a test that uninitialises COM itself must clear it so
  // TearDown does not do it twice.
  bool ComInitialized = false;
};

// With the directory settings removed every login is decided by the database alone, including the
// inactive user, who is still shown success.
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
  // Each case expects exactly one message; the name and password are printed to tell a failing
  // case apart.
  for (const auto& C : kCases)
    EXPECT_EQ(LoginClick(C.Name, C.Password), Texts{C.Message}) << C.Name << " " << C.Password;
}

// "sql" is refused because the engine name is compared with case counting; the window still opens,
// with that one start-up message.
TEST_P(CommandsTest, DatabaseErrorsReachTheDefaultHandlerInsteadOfAResult) {
  // An engine name the manager does not know: start-up says so, the window opens without
  // a connection, and the command fails in the data access layer.
  OpenWindow("sql",
             "setting 'Engine' in settings file '<conf>' is 'sql'; it must be SQL or ORACLE");
  // The command repeats the start-up problem instead of failing on a missing parameter.
  const Texts Shown = LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password);
  // The click's text is the start-up problem behind a fixed prefix, naming the settings file by
  // the path TESSRT_CONFIG holds.
  EXPECT_EQ(Shown, Texts{"no database connection: setting 'Engine' in settings file '" +
                         std::string(std::getenv("TESSRT_CONFIG")) +
                         "' is 'sql'; it must be SQL or ORACLE"});
  // The window goes on: with the connection back the same command answers.
  OpenWindow("SQL");
  // With a working engine again, the directory settings are taken away so the click is answered by
  // the database road.
  Db->RemoveDirectorySettings(kSettingsId);
  EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password), Texts{kOk});
}

// A database that cannot be opened is said at start-up, and every click says it again
// after the one prefix of a missing connection, whatever is at fault.
TEST_P(CommandsTest, ADatabaseThatCannotBeOpenedIsToldOnEveryClickAfterOnePrefix) {
  // The settings file's folder serves three cases: as a path that is a folder, and as the place of
  // a non-database file and of a file that is never made.
  const std::string Folder = fs::path(std::getenv("TESSRT_CONFIG")).parent_path().string();
  const std::string NoDb = Folder + "/no-database.db";
  // The file is written with more than a few bytes so that opening it gets as far as reading a
  // header and fails on its content.
  std::ofstream(NoDb) << "not a database, but long enough to be read as one's header\n";
  const std::string Missing = Folder + "/missing.db";
  // A local port nobody listens on, so the connection is refused at once.
  const int Closed = ldaptest::ClosedPort();
  struct Case {
    const char* What;
    std::string ConnectionString;
    std::string StartUp;
  };
  std::vector<Case> Cases = {
      {"a folder", "Data Source=" + Folder,
       "unable to open database file '" + Folder + "': not a regular file"},
      {"a file that is no database", "Data Source=" + NoDb,
       "unable to open database file '" + NoDb + "': file is not a database"},
      {"a missing file", "Data Source=" + Missing, "no such database file '" + Missing + "'"},
      {"a port nobody listens on",
       "User ID=velmora;Data Source=127.0.0.1," + std::to_string(Closed) + ";Initial Catalog=app",
       "connection to server at \"127.0.0.1\", port " + std::to_string(Closed) +
           " failed: Connection refused\nIs the server running on that host and accepting "
           "TCP/IP connections?"},
  };
  // Only the PostgreSQL backend has a real server at hand; its host, port and user come from the
  // environment the test servers set.
  if (GetParam() == TBackend::PostgreSQL) {
    const std::string Host = std::getenv("VELMORA_TEST_PGHOST");
    const std::string Port = std::getenv("VELMORA_TEST_PGPORT");
    Cases.push_back({"a missing database",
                     "User ID=" + std::string(std::getenv("VELMORA_TEST_PGUSER")) +
                         ";Data Source=" + Host + "," + Port + ";Initial Catalog=velmora_nope",
                     "connection to server at \"" + Host + "\", port " + Port +
                         " failed: FATAL:  database \"velmora_nope\" does not exist"});
  }
  // Each case reopens the window with its connection string and expects that one start-up message;
  // two clicks show the problem is repeated on every click, not only on the first.
  for (const Case& C : Cases) {
    OpenWindow("SQL", C.StartUp, C.ConnectionString);
    for (int Click = 0; Click < 2; ++Click)
      EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password),
                Texts{"no database connection: " + C.StartUp})
          << C.What;
  }
}

// The directory road: the database knows alice and ines (inactive); bob is in the
// directory only.
class DirectoryCommandsTest : public testsupport::TDirectoryRoadTest<CommandsTest, kSettingsId> {};

// Security comes from the optional; nullopt leaves it null, which the case's name says still
// binds.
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
    // Every case rewrites the directory settings before its click, so a case never depends on the
    // one before it.
    Configure(S.HostPort, C.Security);
    EXPECT_EQ(LoginClick(C.User, C.Password), Texts{C.Message}) << C.Name;
  }
  // A user string with no "{0}" is used as it stands: whatever name is typed, the bind is as bob,
  // so bob's password logs in under alice's name.
  Configure(S.HostPort, 1, "uid=bob,ou=people," + S.Base);
  EXPECT_EQ(LoginClick("alice", ldaptest::kBobPassword), Texts{kOk}) << "user string as it stands";
}

// The probe only counts connections: zero after both clicks shows that a user the database does
// not know, and an empty password, are refused without contacting the directory.
TEST_P(DirectoryCommandsTest, UnknownUsersAndEmptyPasswordsNeverReachTheDirectory) {
  ldaptest::TProbeListener Probe;
  Configure(Probe.HostPort(), 1);
  EXPECT_EQ(LoginClick("bob", ldaptest::kBobPassword), Texts{kFailed});
  EXPECT_EQ(LoginClick("alice", ""), Texts{kFailed});
  EXPECT_EQ(Probe.Connections(), 0);
}

// Neither a closed port nor a path without "//" shows more than the plain failure.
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
    // Skips or fails before the database is made when no test LDAP server is available.
    REQUIRE_LDAP_SERVER(S);
    CommandsTest::SetUp();
    // The base SetUp may have skipped for a missing backend; nothing below must run then.
    if (IsSkipped()) return;
    const char* Binary = std::getenv("VELMORA_BINARY_DIR");
    ASSERT_NE(Binary, nullptr);
    const std::string Library = std::string(Binary) + "/platform/ldapgate/libldapgate.so";
    // The COM server is the built ldapgate library; the message says which target to build when it
    // is absent.
    ASSERT_TRUE(fs::exists(Library)) << "build the target platform_ldapgate";
    ASSERT_TRUE(Gate.Start(Library));
    // The service account lines are shared by both domain sections written below.
    const std::string Service = std::string("bind_dn = ") + ldaptest::kGateDnRdn + "," + S.Base +
                                "\nbind_password = " + ldaptest::kGatePassword + "\n";
    // Two domains: VELMORA reaches the test server with its CA certificate; DOWN points at a
    // closed port with the same account, to give a server that cannot be asked.
    std::ofstream(Gate.ConfigPath())
        << "[VELMORA]\nuri = " << S.Uri << "\nbase = " << S.Base << "\ncacert = " << S.CaCert
        << "\n"
        << Service << "[DOWN]\nuri = ldap://127.0.0.1:" << ldaptest::ClosedPort()
        << "\nbase = " << S.Base << "\n"
        << Service;
  }
  // The COM road: Button2 with a domain. After every click no COM object may still be alive.
  Texts ComClick(const std::string& Domain, const std::string& Name, const std::string& Password) {
    Texts Shown = Click(Form->Button2, Name, Password, Domain);
    EXPECT_EQ(Gate.LiveObjects(), 0) << "the object is released when the command ends";
    return Shown;
  }

  ldaptest::TLdapTestServer S;
  testsupport::TLdapGateRegistration Gate;
};

// The domain is matched without case ("velmora" works for bob); a name holding filter specials
// such as "*" or ")(" fails instead of matching other entries; an unknown domain fails.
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

// Two clicks in a row both succeed, and ComClick checks after each that its object was released.
TEST_P(ComCommandTest, EachClickCreatesAndReleasesItsOwnObject) {
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{kOk});
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{kOk});
}

// The system's message, then the file at fault.
TEST_P(ComCommandTest, CreationAndCallFailuresGoToTheDefaultHandler) {
  // A domain whose server cannot be contacted shows the system's text and nothing else.
  EXPECT_EQ(ComClick("DOWN", "alice", ldaptest::kAlicePassword),
            Texts{"The server is not operational."});

  const std::string Registry = Gate.Registry();
  const std::string Clsid =
      platform::com::GUIDToString(platform::ldapgate::CLASS_AuthenticationClasss);
  const std::string Missing = Registry + ".missing.so";
  // The cases run in order and each spoils the registry file anew, so every one starts from what
  // the one before left.
  const struct {
    const char* What;
    std::function<void()> Spoil;
    std::string Shown;
  } Cases[] = {
      {"no registry file", [&] { fs::remove(Registry); },
       "Class not registered (cannot read settings file '" + Registry +
           "': No such file or directory)"},
      {"a registry without the class", [&] { std::ofstream(Registry) << "# nothing registered\n"; },
       "Class not registered (COM registry '" + Registry + "' lists no class " + Clsid + ")"},
      {"a registry in an editor's UTF-8, the library gone",
       [&] { std::ofstream(Registry) << "\xEF\xBB\xBF" << Clsid << " = " << Missing << "\n"; },
       "The specified module could not be found. (library '" + Missing + "', registered for " +
           Clsid + " in '" + Registry + "')"},
      // A registered file that is no server.
      {"a library that is no library",
       [&] { std::ofstream(Registry) << Clsid << "=" << Registry << "\n"; },
       "Error in the DLL (library '" + Registry + "', registered for " + Clsid + " in '" +
           Registry + "': invalid ELF header)"},
  };
  for (const auto& C : Cases) {
    C.Spoil();
    EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{C.Shown}) << C.What;
  }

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

  // Registering again restores the real server, and the login then works: none of the failures
  // above left anything behind.
  ASSERT_TRUE(Gate.Register());
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{kOk});
}

TEST_P(ComCommandTest, ReliesOnStartUpHavingInitialisedCom) {
  // COM is undone inside the test; clearing the flag stops TearDown from undoing it a second time.
  platform::com::CoUninitialize();
  ComInitialized = false;
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword),
            Texts{"CoInitialize has not been called."});
}

// Hostile and broken input through the window against the real servers: each case with
// the exact answer and what standard error tells the administrator ("" for nothing).
class HostileInputTest : public ComCommandTest {
 protected:
  // ComCommandTest's SetUp returns early on a skip or on a failed ASSERT, so the directory users
  // are only started on a complete set-up.
  void SetUp() override {
    ComCommandTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Directory.Start(S, *Db);
  }
  struct TOutcome {
    Texts Shown;
    std::string Stderr;
    std::chrono::steady_clock::duration Took;
  };
  // Captures standard error around the command only and times it; the texts, the time taken and
  // the captured output are returned together.
  TOutcome Outcome(const std::function<Texts()>& Command) {
    ::testing::internal::CaptureStderr();
    const auto Start = std::chrono::steady_clock::now();
    TOutcome O;
    O.Shown = Command();
    O.Took = std::chrono::steady_clock::now() - Start;
    O.Stderr = ::testing::internal::GetCapturedStderr();
    return O;
  }
  std::string DirectoryPath(const std::string& HostPort) const {
    return "LDAP://" + HostPort + "/" + S.Base;
  }
  bool IsPostgreSQL() const { return GetParam() == TBackend::PostgreSQL; }

  testsupport::TDirectoryUsers Directory;
};

// The 10-second directory timeout and a margin for a slow machine.
constexpr auto kStallBound = std::chrono::seconds(10 + 5);

TEST_P(HostileInputTest, DatabaseRoadTakesEveryByteOrRefusesTheValue) {
  Db->RemoveDirectorySettings(kSettingsId);
  // 255 bytes fill a text buffer exactly; the 256-byte case shows that one byte more is refused
  // rather than cut to a password that would log in.
  const std::string Fits(255, 'p');
  Db->AddUser("largo", Fits, true);
  const std::string AdminPassword = testsupport::kAdmin.Password;
  // A one-byte string holding NUL; a plain "\0" literal would give an empty string.
  const std::string Nul("\0", 1);
  const struct {
    const char* What;
    std::string Name, Password;
    Texts Shown;
  } Cases[] = {
      {"a 255-byte password", "largo", Fits, {kOk}},
      // Cut to its first 255 bytes it would log in.
      {"a 256-byte password", "largo", Fits + "x", {kPasswordTooLong}},
      {"a NUL and more after the right password", "admin", AdminPassword + Nul + "x", {kFailed}},
      {"a NUL and more after the right name",
       "admin" + Nul + "x",
       AdminPassword,
       {IsPostgreSQL() ? "the value of i_user holds a NUL byte, which PostgreSQL cannot take"
                       : kFailed}},
      {"the right name and password", "admin", AdminPassword, {kOk}},
  };
  for (const auto& C : Cases) {
    const TOutcome O = Outcome([&] { return LoginClick(C.Name, C.Password); });
    EXPECT_EQ(O.Shown, C.Shown) << C.What;
    // None of these cases writes anything to standard error.
    EXPECT_EQ(O.Stderr, "") << C.What;
  }
}

TEST_P(HostileInputTest, DirectoryRoadNeverSendsACutOrEmptyCredentialAndSaysWhyOnStandardError) {
  const std::string Path = DirectoryPath(S.HostPort);
  // Refused before the directory is asked, or by the directory with security 1, which asks
  // for TLS: then the reason names the setting.
  const auto Refused = [](const std::string& At) {
    // Prefix of a bind refused before the directory is asked; Failed below is the prefix when the
    // directory itself, asked with TLS, fails.
    return "directory bind to " + At + " failed: ";
  };
  const auto Failed = [](const std::string& At) {
    return "directory bind to " + At + " with SECURITY 1 (TLS) failed: ";
  };
  const std::string Nul("\0", 1);
  const std::string Closed = "127.0.0.1:" + std::to_string(ldaptest::ClosedPort());
  const struct {
    const char* What;
    std::optional<std::string> Path, UserString;
    std::string Password;
    const char* Shown;
    std::string Stderr;
  } Cases[] = {
      {"the right password", Path, std::nullopt, ldaptest::kAlicePassword, kOk, ""},
      {"a wrong password is the user's business", Path, std::nullopt, "alice-pw-0", kFailed, ""},
      {"a NUL and more after the right password", Path, std::nullopt,
       ldaptest::kAlicePassword + Nul + "anything", kFailed,
       Refused(Path) + "the path, user name or password holds a NUL byte; not sent\n"},
      {"an empty bind name", Path, "", ldaptest::kAlicePassword, kFailed,
       Refused(Path) + "empty user name refused without contacting the server\n"},
      {"a malformed path", "LDAP:/nowhere", std::nullopt, ldaptest::kAlicePassword, kFailed,
       Refused("LDAP:/nowhere") + "not an LDAP://host[:port]/DN path: LDAP:/nowhere\n"},
      {"an empty path", "", std::nullopt, ldaptest::kAlicePassword, kFailed,
       "directory bind failed: the directory settings give no PATH; nothing sent\n"},
      {"an unreachable server", DirectoryPath(Closed), std::nullopt, ldaptest::kAlicePassword,
       kFailed, Failed(DirectoryPath(Closed)) + "StartTLS: Can't contact LDAP server\n"},
  };
  for (const auto& C : Cases) {
    // Without a user string of its own a case binds as "uid={0}" under the people DN; security is
    // 1 in every case.
    Db->SetDirectorySettings(kSettingsId, C.Path,
                             C.UserString ? *C.UserString : "uid={0}," + ldaptest::PeopleDn(S), 1);
    const TOutcome O = Outcome([&] { return LoginClick("alice", C.Password); });
    EXPECT_EQ(O.Shown, Texts{C.Shown}) << C.What;
    EXPECT_EQ(O.Stderr, C.Stderr) << C.What;
  }
}

// A NUL in the password, the name or the domain fails; the last, clean click succeeds, so the
// refusals left no state behind.
TEST_P(HostileInputTest, ComCommandNeverPassesACutPassword) {
  const std::string Nul("\0", 1);
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword + Nul + "anything"),
            Texts{kFailed});
  EXPECT_EQ(ComClick("VELMORA", "alice" + Nul + "x", ldaptest::kAlicePassword), Texts{kFailed});
  EXPECT_EQ(ComClick("VELMORA" + Nul, "alice", ldaptest::kAlicePassword), Texts{kFailed});
  EXPECT_EQ(ComClick("VELMORA", "alice", ldaptest::kAlicePassword), Texts{kOk});
}

TEST_P(HostileInputTest, StalledDirectoriesFailWithinTheTimeout) {
  // Run once only: the stall happens on the directory road, whichever backend holds the users.
  if (IsPostgreSQL()) GTEST_SKIP() << "the directory road does not depend on the backend";
  ldaptest::TStallingServer AfterStartTls(1);
  // "Autenticar DB" with secure authentication: the TLS handshake stalls.
  Directory.Configure(kSettingsId, AfterStartTls.HostPort(), 1);
  const TOutcome Login = Outcome([&] { return LoginClick("alice", ldaptest::kAlicePassword); });
  EXPECT_EQ(Login.Shown, Texts{kFailed});
  EXPECT_EQ(Login.Stderr, "directory bind to " + DirectoryPath(AfterStartTls.HostPort()) +
                              " with SECURITY 1 (TLS) failed: StartTLS: Connect error (no answer "
                              "within 10 seconds) (Error in the pull function.)\n");
  // Both roads must give up within the directory's timeout plus a margin.
  EXPECT_LT(Login.Took, kStallBound);

  // "Button2" through LdapGate, StartTLS being its default.
  ldaptest::TStallingServer GateAfterStartTls(1);
  // Appended as a new section, without the service account, so the other domains stay as written.
  std::ofstream(Gate.ConfigPath(), std::ios::app)
      << "[STALL]\nuri = ldap://" << GateAfterStartTls.HostPort() << "\nbase = " << S.Base << "\n";
  const TOutcome Com =
      Outcome([&] { return ComClick("STALL", "alice", ldaptest::kAlicePassword); });
  EXPECT_EQ(Com.Shown, Texts{"The server is not operational."});
  EXPECT_EQ(Com.Stderr, "LdapGate: directory ldap://" + GateAfterStartTls.HostPort() +
                            " cannot be asked: StartTLS: Connect error (no answer within 10 "
                            "seconds) (Error in the pull function.)\n");
  EXPECT_LT(Com.Took, kStallBound);
}

TEST_P(HostileInputTest, ALostDatabaseSessionIsOpenedAgainByTheNextCommand) {
  if (!IsPostgreSQL()) GTEST_SKIP() << "an embedded database has no session to lose";
  Db->RemoveDirectorySettings(kSettingsId);
  EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password), Texts{kOk});
  // The server ends the tool's session, as a restart does.
  const std::string Pid = platform::dac::VariantAsString(
      TDBManager::GetInstance()->Connection->ExecSQL("SELECT pg_backend_pid()").Rows.at(0).at(0));
  Db->Exec("SELECT pg_terminate_backend($1::int)", {Pid});
  // Waits up to 100 × 50 ms = 5 seconds for the session to vanish from pg_stat_activity, so the
  // next click cannot find it still alive.
  for (int Tries = 0; Tries < 100; ++Tries) {
    if (Db->Exec("SELECT 1 FROM pg_stat_activity WHERE pid = $1::int", {Pid}).Rows.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The loss is noticed before the next click's first procedure, which runs on a new
  // session: the right password logs in, and nothing is said about it.
  const TOutcome First =
      Outcome([&] { return LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password); });
  EXPECT_EQ(First.Shown, Texts{kOk});
  EXPECT_EQ(First.Stderr, "");
  // A wrong password on the new session still fails: the session answers properly, not always with
  // success.
  EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, "clave123"), Texts{kFailed});
}

// The typed name is one attribute value of the bind name, whatever it holds: it can neither
// name another entry nor break the name's syntax.
TEST_P(HostileInputTest, TheTypedNameIsOneValueOfTheBindNameWhateverItHolds) {
  // The odd names are added as database users so that their logins are sent on to the directory
  // instead of being refused as unknown.
  const std::string Base = S.Base;
  const std::string People = ldaptest::PeopleDn(S);
  for (const char* Name :
       {"alice,ou=people", "alice+sn=Arce", "#alice", "alice\\,ou=people", ldaptest::kOBrienUid})
    Db->AddUser(Name, "db-password", true);
  const struct {
    const char* What;
    std::string UserString, Name, Password;
    const char* Shown;
  } Cases[] = {
      {"a name that holds the rest of alice's entry", "uid={0}," + Base, "alice,ou=people",
       ldaptest::kAlicePassword, kFailed},
      {"an escaped separator", "uid={0}," + Base, "alice\\,ou=people", ldaptest::kAlicePassword,
       kFailed},
      {"a second attribute in the name", "uid={0}," + People, "alice+sn=Arce",
       ldaptest::kAlicePassword, kFailed},
      {"a leading #", "uid={0}," + People, "#alice", ldaptest::kAlicePassword, kFailed},
      {"a real user whose name is full of specials", "uid={0}," + People, ldaptest::kOBrienUid,
       ldaptest::kOBrienPassword, kOk},
      {"the same user, a wrong password", "uid={0}," + People, ldaptest::kOBrienUid,
       ldaptest::kAlicePassword, kFailed},
      {"alice herself", "uid={0}," + People, "alice", ldaptest::kAlicePassword, kOk},
  };
  for (const auto& C : Cases) {
    Db->SetDirectorySettings(kSettingsId, DirectoryPath(S.HostPort), C.UserString, 1);
    const TOutcome O = Outcome([&] { return LoginClick(C.Name, C.Password); });
    EXPECT_EQ(O.Shown, Texts{C.Shown}) << C.What;
    // Each of these names is refused by the directory or logs in; none causes a message on
    // standard error.
    EXPECT_EQ(O.Stderr, "") << C.What;  // a refused name, never a malformed one
  }
}

// A server that takes the connection or a command and never answers: the window waits the
// directory's 10 seconds at most, says so, and the next command starts afresh.
TEST_P(HostileInputTest, ASilentDatabaseServerGetsABoundedWaitAndTheMessageSaysSo) {
  if (!IsPostgreSQL()) GTEST_SKIP() << "an embedded database has no server to wait for";
  Db->RemoveDirectorySettings(kSettingsId);
  const std::string Server = std::string("the database server at ") +
                             std::getenv("VELMORA_TEST_PGHOST") + ", port " +
                             std::getenv("VELMORA_TEST_PGPORT");
  // Another session holds the table the first procedure reads.
  Db->Exec("BEGIN");
  Db->Exec("LOCK TABLE \"DIRECTORY_SETTINGS\" IN ACCESS EXCLUSIVE MODE");
  const TOutcome Held =
      Outcome([&] { return LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password); });
  Db->Exec("ROLLBACK");
  // The click gives up on the locked read and names the server, within the bound.
  EXPECT_EQ(Held.Shown, Texts{Server + " gave no answer within 10 seconds"});
  EXPECT_LT(Held.Took, kStallBound);
  // Once the lock is gone the same login answers normally, on the same window.
  EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password), Texts{kOk});

  // A port that takes connections and never answers.
  ldaptest::TProbeListener Silent;
  const auto Start = std::chrono::steady_clock::now();
  OpenWindow("SQL",
             "could not connect to the database server at 127.0.0.1, port " +
                 std::to_string(Silent.Port()) + ": no answer within 10 seconds",
             "User ID=velmora;Data Source=" + Silent.HostPort().replace(9, 1, ",") +
                 ";Initial Catalog=app");
  EXPECT_LT(std::chrono::steady_clock::now() - Start, kStallBound);
}

TEST_P(HostileInputTest, OracleWithTheServerDownSaysSoAtStartAndOnEveryClick) {
  if (!IsPostgreSQL()) GTEST_SKIP() << "engine ORACLE runs on PostgreSQL";
  // The window is rebuilt by hand: first destroyed, then made on an ORACLE settings file whose
  // server port is closed.
  Form.reset();
  const int Port = ldaptest::ClosedPort();
  Db->WriteTessRtConfig("ORACLE", "velmora/x@127.0.0.1:" + std::to_string(Port) + ":app", "Esp");
  TDBManager::ResetInstance();
  Log.Clear();
  Form.reset(platform::gui::CreateForm<TFRMPortero>(nullptr));
  // The server's text on clean lines, without libpq's tab.
  const std::string Refused = "connection to server at \"127.0.0.1\", port " +
                              std::to_string(Port) +
                              " failed: Connection refused\nIs the server running on that host "
                              "and accepting TCP/IP connections?";
  // Start-up shows the server's refusal; each later click repeats it behind the missing-connection
  // prefix.
  EXPECT_EQ(Log.Texts(), Texts{Refused});
  EXPECT_EQ(LoginClick("alice", "x"), Texts{"no database connection: " + Refused});
  EXPECT_EQ(LoginClick("alice", "x"), Texts{"no database connection: " + Refused});
}

// A real server restart between two logins, on a server of the test's own, on both engines:
// the first login after it answers as the one before.
class ServerRestartTest : public ::testing::TestWithParam<const char*> {
 protected:
  // One private server for the whole suite; if it cannot start, Problem keeps why and every test
  // deals with it in SetUp.
  static void SetUpTestSuite() {
    Server = new testsupport::TPrivatePostgres;
    if (!Server->Start()) Problem = Server->Problem();
  }
  static void TearDownTestSuite() {
    delete Server;
    Server = nullptr;
  }
  void SetUp() override {
    if (!Problem.empty()) {
      // Where servers are required a server that will not start is a failure, not a skip.
      if (ldaptest::ServersRequired()) FAIL() << Problem;
      GTEST_SKIP() << Problem;
    }
    Db = TAppDatabase::CreateOn(Server->Settings());
    Db->RemoveDirectorySettings(kSettingsId);
    const std::string Engine = GetParam();
    Db->WriteTessRtConfig(
        Engine, Engine == "SQL" ? Db->SqlConnectionString() : Db->OracleConnectionString(), "Esp");
    TDBManager::ResetInstance();
    InitializeULoginVelmora();
    Form.reset(platform::gui::CreateForm<TFRMPortero>(nullptr));
    // The window opens silently on a working server; no COM is set up in this suite.
    EXPECT_EQ(Log.Texts(), Texts{});
  }
  void TearDown() override {
    Form.reset();
    FinalizeULoginVelmora();
    TDBManager::ResetInstance();
    Db.reset();
  }
  // Like CommandsTest's LoginClick, without the domain or the check that the password is never
  // shown.
  Texts LoginClick(const std::string& Name, const std::string& Password) {
    Log.Clear();
    Form->EditName->SetText(Name);
    Form->EditPassword->SetText(Password);
    Form->Button1->SimulateClick();
    return Log.Texts();
  }

  static testsupport::TPrivatePostgres* Server;
  static std::string Problem;
  std::unique_ptr<TAppDatabase> Db;
  std::unique_ptr<TFRMPortero> Form;
  platform::gui::TMessageLog Log;
};
// Definitions of the suite's static members.
testsupport::TPrivatePostgres* ServerRestartTest::Server = nullptr;
std::string ServerRestartTest::Problem;

TEST_P(ServerRestartTest, TheFirstLoginAfterARestartAnswersAsBefore) {
  const struct {
    const char* Password;
    const char* Shown;
  } Cases[] = {
      {testsupport::kJuan.Password, kOk},
      {"clave123", kFailed},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, C.Password), Texts{C.Shown});
    // The restart comes between two logins with the same password; the second must answer as the
    // first did and write nothing to standard error.
    ASSERT_TRUE(Server->Restart());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, C.Password), Texts{C.Shown})
        << "after the restart";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  }
}

// A restart that lands while the login's last procedure runs ends the login with an error
// that names the server; the statement stays out of it. The next login answers as ever.
TEST_P(ServerRestartTest, ARestartDuringALoginNamesTheServerAndNotTheStatement) {
  // A first login opens the tool's session, whose pid the restarter waits on.
  EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password), Texts{kOk});
  const std::string Pid = platform::dac::VariantAsString(
      TDBManager::GetInstance()->Connection->ExecSQL("SELECT pg_backend_pid()").Rows.at(0).at(0));
  // Only the user's record reads the profiles: the login waits there, past the password.
  Db->Exec("BEGIN");
  // With the profiles locked, the login blocks on the user's record after its password has been
  // checked.
  Db->Exec("LOCK TABLE \"PROFILES\" IN ACCESS EXCLUSIVE MODE");
  const testsupport::TPgServer& At = Server->Settings();
  // A separate admin connection polls, up to 400 × 25 ms = 10 seconds, until the tool's session is
  // seen waiting on a lock, then restarts the server in any case.
  auto Restarter = std::async(std::launch::async, [&] {
    platform::dac::TMSConnection Admin;
    Admin.SetServer(At.Host + "," + At.Port);
    Admin.SetUsername(At.User);
    Admin.SetDatabase("postgres");
    for (int Tries = 0; Tries < 400; ++Tries) {
      if (!Admin
               .ExecSQL("SELECT 1 FROM pg_stat_activity WHERE pid = $1::int AND "
                        "wait_event_type = 'Lock'",
                        {Pid})
               .Rows.empty())
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return Server->Restart();
  });
  // The blocked login ends when the restart closes its connection; the message names the server
  // and leaves out the statement that was running.
  EXPECT_EQ(
      LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password),
      Texts{"the database server at " + At.Host + ", port " + At.Port + " closed the connection"});
  // Waits for the restarter and requires that the restart itself succeeded.
  ASSERT_TRUE(Restarter.get());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LoginClick(testsupport::kJuan.UserName, testsupport::kJuan.Password), Texts{kOk});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// Each restart test runs once on each engine.
INSTANTIATE_TEST_SUITE_P(Engines, ServerRestartTest, ::testing::Values("SQL", "ORACLE"));

INSTANTIATE_TEST_SUITE_P(Backends, HostileInputTest,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL));
INSTANTIATE_TEST_SUITE_P(Backends, CommandsTest,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL));
INSTANTIATE_TEST_SUITE_P(Backends, DirectoryCommandsTest,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL));
// The COM tests run on SQLite only; HostileInputTest, built on them, is instantiated for both
// backends.
INSTANTIATE_TEST_SUITE_P(SQLite, ComCommandTest, ::testing::Values(TBackend::SQLite));

}  // namespace
