/*
 * Checks how the authentication database manager reads connection strings and opens connections.
 * The free functions SplitSqlConnectionString, SplitItems and LanguageCodeToId are tested first,
 * straight from tables of inputs and the results they should give. The singleton TDBManager is
 * then reset before and after each fixture test, so no engine or connection carries over between
 * tests. Connect is driven through ConnectError, which turns a raised exception into its message.
 * Tests needing a live PostgreSQL server skip when none is available; the SQLite one asserts that
 * its database can be created.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "auth/DBManagerClass.h"
#include "auth/MyOracleStoredProc.h"
#include "auth/MySqlStoredProc.h"
#include "platform/dac/MSAccess.h"
#include "platform/dac/Ora.h"
#include "support/AppDatabase.h"
#include "support/TessRtConfigDir.h"

using namespace auth;
using platform::dac::EDAError;
using platform::dac::EDatabaseError;
using platform::dac::TMSConnection;
using platform::dac::TOraSession;

namespace {

// One row of the split table: the input text and the four values SplitSqlConnectionString should
// give it, with "" for any key left unset.
struct SplitCase {
  const char* text;
  const char* user;
  const char* password;
  const char* source;
  const char* catalog;
};

// Items are split on ";" and the value runs from the first "=" to the end of the item. A later key
// replaces an earlier one only when its value is not empty, so "User ID=a;User ID=" keeps "a".
// Values keep their spaces (" APP"), while a key padded with spaces is still recognised. A name
// that holds two keys, such as "User ID Password", sets both of them.
const SplitCase kSplitCases[] = {
    {"User ID=sa;Data Source=HOST\\INST;Initial Catalog=APP;Password=pw", "sa", "pw", "HOST\\INST",
     "APP"},
    {"Initial Catalog=APP;Password=pw;Data Source=srv;User ID=sa", "sa", "pw", "srv", "APP"},
    // Only the first "=" divides: a password or a path keeps its own "=" whole.
    {"Password=ab=cd", "", "ab=cd", "", ""},
    {"Password=*ab=cd*", "", "*ab=cd*", "", ""},
    {"Password=*a=b*=c", "", "*a=b*=c", "", ""},
    {"Password==pw", "", "=pw", "", ""},
    {"Data Source=/srv/a=b/app.db", "", "", "/srv/a=b/app.db", ""},
    // The key is looked for in the name, not in the value.
    {"Data Source=/srv/Password/User ID.db", "", "", "/srv/Password/User ID.db", ""},
    {";;User ID=sa;;", "sa", "", "", ""},
    {"User ID=a;User ID=b", "b", "", "", ""},
    {"User ID=a;User ID=", "a", "", "", ""},
    {"Data Source=srv; Initial Catalog = APP", "", "", "srv", " APP"},
    {"User ID Password=x", "x", "x", "", ""},
    {"", "", "", "", ""},
};

TEST(SqlConnectionString, SplitsKeysAsTheManagerReadsThem) {
  for (const auto& c : kSplitCases) {
    // Each case starts from a fresh split, so no values carry over from one row to the next.
    TSqlConnectionSettings s = SplitSqlConnectionString(c.text);
    EXPECT_EQ(s.UserID, c.user) << c.text;
    EXPECT_EQ(s.Password, c.password) << c.text;
    EXPECT_EQ(s.DataSource, c.source) << c.text;
    EXPECT_EQ(s.InitialCatalog, c.catalog) << c.text;
  }
}

// Each item must name a key: a misspelt key or a bare path would otherwise leave the server
// empty, which is the default server of the machine. The message names the key, never a
// value (an item without "=" may be a piece of a password that held ";").
TEST(SqlConnectionString, ItemsThatNameNoKeyAreRefusedWithoutTheirValues) {
  // Every refusal message ends with this list of accepted keys, so each expected message below is
  // compared with the suffix added.
  const std::string Keys = "; its keys are User ID, Password, Data Source and Initial Catalog";
  // Items are numbered from 1 and empty ones still count. In "User ID=sa;Password=Hid;den2;..."
  // the stray "den2" is therefore item 3. The NUL case is built with an explicit length of 10 so
  // that both NUL bytes stay in the string.
  const std::pair<std::string, std::string> kCases[] = {
      {"DataSource=/srv/app.db", "the SQL connection string names an unknown key 'DataSource'"},
      {"/srv/app.db", "item 1 of the SQL connection string is no key=value pair"},
      {"User ID=sa;Pwd=Hidden1;Data Source=/x.db",
       "the SQL connection string names an unknown key 'Pwd'"},
      {"User ID=sa;Password=Hid;den2;Data Source=/x.db",
       "item 3 of the SQL connection string is no key=value pair"},
      {"=Hidden3", "the SQL connection string names an unknown key ''"},
      // Control bytes of a name are shown as escapes: a NUL would cut the message short.
      {std::string("Passw\0\0'=x", 10),
       "the SQL connection string names an unknown key 'Passw\\x00\\x00''"},
      {"Data\x1b[2JSource=x",
       "the SQL connection string names an unknown key 'Data\\x1b[2JSource'"},
  };
  for (const auto& [Text, Message] : kCases) {
    std::string Raised;
    try {
      SplitSqlConnectionString(Text);
    } catch (const EConnectionStringError& E) {
      // Only EConnectionStringError is caught; an exception of any other type escapes and fails
      // the test, and a text that raises nothing leaves Raised empty, so the comparison fails.
      Raised = E.Message();
    }
    EXPECT_EQ(Raised, Message + Keys) << Message;
  }
  // Blank items say nothing, as empty ones do.
  EXPECT_EQ(SplitSqlConnectionString("User ID=sa; ;Data Source=/x.db;  ").DataSource, "/x.db");
}

TEST(SplitItems, SkipsEmptyItemsBetweenAndAroundSeparators) {
  // Each character of the second argument is a separator, so "/" and "@" both split. The empty
  // items between "//", before the first "/" and after the last one are dropped.
  EXPECT_EQ(SplitItems("/a//b@c/", "/@"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(SplitItems(";;;", ";").empty());
}

TEST(LanguageCodeToId, MapsTheThreeCodesExactlyAndDefaultsToSpanish) {
  // Matching is exact and case-sensitive: "ING" is not "Ing", so it falls back to 1, like an empty
  // or unknown code.
  const std::pair<const char*, int> cases[] = {{"Esp", 1}, {"Ing", 2}, {"Por", 3}, {"esp", 1},
                                               {"ING", 1}, {"", 1},    {"Fra", 1}};
  for (const auto& [code, id] : cases) EXPECT_EQ(LanguageCodeToId(code), id) << code;
}

// A manager fresh for each test, with a run-time configuration that gives the language.
class DBManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager is a process-wide singleton, so it is reset here to stop the Engine and
    // Connection of an earlier test from leaking in.
    TDBManager::ResetInstance();
    // GetLanguage is expected to return this value for every engine, including engines that open
    // nothing.
    Config.Write("Language=Ing\n");
  }
  void TearDown() override { TDBManager::ResetInstance(); }

  // The message of the exception Connect raises, or "" when it raises nothing.
  std::string ConnectError(const std::string& ConnectionString, const std::string& Engine) {
    // Only platform::rtl::Exception and its subclasses are turned into a message; anything else
    // propagates out of the test.
    try {
      TDBManager::GetInstance()->Connect(ConnectionString, Engine);
    } catch (const platform::rtl::Exception& e) {
      return e.Message();
    }
    return "";
  }

  // Its Dir() is also where the PostgreSQL service file is written in the alias test.
  testsupport::TTessRtConfigDir Config;
};

TEST_F(DBManagerTest, GetInstanceReturnsOneManager) {
  EXPECT_EQ(TDBManager::GetInstance(), TDBManager::GetInstance());
  // No connection object exists until Connect is called.
  EXPECT_EQ(TDBManager::GetInstance()->Connection, nullptr);
}

TEST_F(DBManagerTest, OtherEnginesOpenNothingAndRaiseNothing) {
  // Engine names are matched case-sensitively, so "sql", "Oracle" and "MYSQL" count as other
  // engines here, just like "".
  for (const char* engine : {"sql", "Oracle", "", "MYSQL"}) {
    TDBManager::ResetInstance();
    TDBManager* m = TDBManager::GetInstance();
    EXPECT_EQ(ConnectError("Data Source=/no/such.db", engine), "") << engine;
    EXPECT_EQ(m->Engine, engine);
    EXPECT_EQ(m->GetLanguage(), "Ing");
    EXPECT_EQ(m->Connection, nullptr);
    // Wrappers are then the Oracle kind, without a session.
    auto proc = m->CreateStoredProc("PRC_USERS");
    // With no engine matched, CreateStoredProc falls back to the Oracle wrapper. OpenProc then
    // raises EDatabaseError because no session exists.
    EXPECT_NE(dynamic_cast<TMyOracleStoredProc*>(proc.get()), nullptr) << engine;
    try {
      proc->OpenProc();
      ADD_FAILURE() << "opened without a session";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "Session is not defined");
    }
  }
}

TEST_F(DBManagerTest, ConnectionStringsThatDoNotSplitAreRefusedBeforeAnyConnectionIsMade) {
  const std::string Oracle =
      "the ORACLE connection string does not split into user, password and server "
      "(user/password@server)";
  const struct {
    const char* Text;
    const char* Engine;
    std::string Message;
  } Cases[] = {
      {"scott/tiger", "ORACLE", Oracle},
      {"scott", "ORACLE", Oracle},
      {"", "ORACLE", Oracle},
      {"User ID=sa;DataSource=/x.db", "SQL",
       "the SQL connection string names an unknown key 'DataSource'; its keys are User ID, "
       "Password, Data Source and Initial Catalog"},
  };
  // The manager is reset per case so that Connection can be checked as null for each text on its
  // own.
  for (const auto& C : Cases) {
    TDBManager::ResetInstance();
    EXPECT_EQ(ConnectError(C.Text, C.Engine), C.Message) << C.Text;
    // A string that does not split leaves Connection null, unlike an open that fails after
    // splitting, where the object is kept.
    EXPECT_EQ(TDBManager::GetInstance()->Connection, nullptr) << C.Text;
  }
}

// A value holding a NUL would reach the database cut there and name another file, server or
// database: refused, naming the key as the connection string spells it, never the value.
TEST_F(DBManagerTest, AValueHoldingANulIsRefusedByItsKeyBeforeAnyConnectionIsMade) {
  // Built with an explicit length of 1; a plain "\0" literal would give an empty string and the
  // cases would contain no NUL at all.
  const std::string Nul("\0", 1);
  const struct {
    std::string Text;
    const char* Engine;
    std::string Message;
  } Cases[] = {
      {"Data Source=127.0.0.1,5432;Initial Catalog=app" + Nul + "x", "SQL",
       "the SQL connection string's Initial Catalog holds a NUL byte"},
      {"Data Source=/srv/app.db" + Nul + ".bak", "SQL",
       "the SQL connection string's Data Source holds a NUL byte"},
      {"User ID=sa;Password=p" + Nul + "w;Data Source=/x.db", "SQL",
       "the SQL connection string's Password holds a NUL byte"},
      {"User ID=s" + Nul + "a;Data Source=/x.db", "SQL",
       "the SQL connection string's User ID holds a NUL byte"},
      {"scott/tiger@127.0.0.1:5432:app" + Nul, "ORACLE",
       "the ORACLE connection string's server holds a NUL byte"},
      {"sc" + Nul + "ott/tiger@db", "ORACLE",
       "the ORACLE connection string's user holds a NUL byte"},
      {"scott/ti" + Nul + "ger@db", "ORACLE",
       "the ORACLE connection string's password holds a NUL byte"},
  };
  for (const auto& C : Cases) {
    TDBManager::ResetInstance();
    EXPECT_EQ(ConnectError(C.Text, C.Engine), C.Message) << C.Message;
    EXPECT_EQ(TDBManager::GetInstance()->Connection, nullptr) << C.Message;
  }
}

TEST_F(DBManagerTest, OracleStringGivesUserPasswordAndServerAndDirectModeFollowsTheServer) {
  struct Case {
    const char* text;
    const char* user;
    const char* password;
    const char* server;
    bool direct;
  };
  const Case cases[] = {
      {"u/p@127.0.0.1:1:db", "u", "p", "127.0.0.1:1:db", true},
      {"u/p@host:port:svc:extra", "u", "p", "host:port:svc:extra", true},
      {"u/p@alias_velmora_missing", "u", "p", "alias_velmora_missing", false},
      {"u/p@host:1521", "u", "p", "host:1521", false},
      // Either separator anywhere; empty items are skipped and items past the third ignored.
      {"@scott//tiger/alias_velmora_missing@more", "scott", "tiger", "alias_velmora_missing",
       false},
      {"scott@ti ger@127.0.0.1:1:db", "scott", "ti ger", "127.0.0.1:1:db", true},
  };
  for (const auto& c : cases) {
    TDBManager::ResetInstance();
    // Opening fails, yet the session object stays on the manager with the parts parsed from the
    // string, so they can be inspected below.
    EXPECT_NE(ConnectError(c.text, "ORACLE"), "") << c.text;  // nothing listens there
    auto* session = dynamic_cast<TOraSession*>(TDBManager::GetInstance()->Connection.get());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->Username(), c.user) << c.text;
    EXPECT_EQ(session->Password(), c.password) << c.text;
    EXPECT_EQ(session->Server(), c.server) << c.text;
    EXPECT_EQ(session->Options.Direct, c.direct) << c.text;
    EXPECT_TRUE(session->AutoCommit());
    EXPECT_FALSE(session->LoginPrompt());
  }
}

TEST_F(DBManagerTest, SqlStringSetsTheConnectionAndKeepsItWhenOpeningFails) {
  std::string message = ConnectError(
      "User ID=sa;Password=Pa=ss;Data Source=/no/such/dir/app.db;Initial Catalog=APP", "SQL");
  // The path from Data Source is named in the message when the file is missing.
  EXPECT_EQ(message, "no such database file '/no/such/dir/app.db'");
  auto* c = dynamic_cast<TMSConnection*>(TDBManager::GetInstance()->Connection.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->Server(), "/no/such/dir/app.db");
  EXPECT_EQ(c->Username(), "sa");
  EXPECT_EQ(c->Password(), "Pa=ss");  // whole, and never scrambled
  EXPECT_EQ(c->Database(), "APP");
  EXPECT_FALSE(c->LoginPrompt());
  EXPECT_FALSE(c->Connected());
}

TEST_F(DBManagerTest, ServerErrorsReachTheCallerWithoutThePassword) {
  const char* kPassword = "Sup3r-Secret";
  struct Case {
    const char* server;
    const char* fragment;  // a part of the backend's own message
  };
  const Case cases[] = {
      {"127.0.0.1,1", "Connection refused"},
      {"no-such-host.invalid", "no-such-host.invalid"},
  };
  for (const auto& c : cases) {
    TDBManager::ResetInstance();
    std::string message = ConnectError(std::string("User ID=sa;Password=") + kPassword +
                                           ";Data Source=" + c.server + ";Initial Catalog=app",
                                       "SQL");
    EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    EXPECT_EQ(message.find(kPassword), std::string::npos) << message;
  }
}

TEST_F(DBManagerTest, RefusedLoginReachesTheCallerWithoutThePassword) {
  auto db = testsupport::TAppDatabase::Create(testsupport::TBackend::PostgreSQL);
  if (!db) GTEST_SKIP() << testsupport::TAppDatabase::SkipReason();
  std::string cs = db->SqlConnectionString();
  // The replaced length is that of the user name taken from the environment, so the connection
  // string must carry exactly that name after "User ID=".
  cs.replace(cs.find("User ID=") + 8, std::string(std::getenv("VELMORA_TEST_PGUSER")).size(),
             "no_such_role_x");
  std::string message = ConnectError(cs + ";Password=Hidden#Pw1", "SQL");
  EXPECT_NE(message.find("no_such_role_x"), std::string::npos) << message;
  EXPECT_EQ(message.find("Hidden#Pw1"), std::string::npos) << message;
}

TEST_F(DBManagerTest, OracleAliasIsAPostgreSQLServiceName) {
  auto db = testsupport::TAppDatabase::Create(testsupport::TBackend::PostgreSQL);
  if (!db) GTEST_SKIP() << testsupport::TAppDatabase::SkipReason();
  // "user/unused@host:port:database" gives the parts of the service entry.
  std::string direct = db->OracleConnectionString();
  std::string server = direct.substr(direct.find('@') + 1);
  std::string host = server.substr(0, server.find(':'));
  std::string rest = server.substr(server.find(':') + 1);
  std::ofstream(Config.Dir() + "/pg_service.conf")
      << "[velmora_app]\nhost=" << host << "\nport=" << rest.substr(0, rest.find(':'))
      << "\ndbname=" << rest.substr(rest.find(':') + 1) << "\n";
  // PGSERVICEFILE is the libpq variable naming the service file. An alias with no colons is then
  // looked up there as a service name.
  setenv("PGSERVICEFILE", (Config.Dir() + "/pg_service.conf").c_str(), 1);
  std::string user = direct.substr(0, direct.find('/'));
  // EXPECT, not ASSERT, keeps the test running, so the variable is cleared even when Connect
  // fails.
  EXPECT_EQ(ConnectError(user + "/unused@velmora_app", "ORACLE"), "");
  unsetenv("PGSERVICEFILE");
  auto* session = dynamic_cast<TOraSession*>(TDBManager::GetInstance()->Connection.get());
  ASSERT_NE(session, nullptr);
  EXPECT_FALSE(session->Options.Direct);
  EXPECT_TRUE(session->Connected());
}

TEST_F(DBManagerTest, SqlEngineMakesSqlWrappersOnTheOpenConnection) {
  auto db = testsupport::TAppDatabase::Create(testsupport::TBackend::SQLite);
  // Unlike the PostgreSQL tests, this one does not skip: a SQLite database must always be
  // creatable.
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(ConnectError(db->SqlConnectionString(), "SQL"), "");
  TDBManager* m = TDBManager::GetInstance();
  ASSERT_NE(m->Connection, nullptr);
  EXPECT_TRUE(m->Connection->Connected());
  auto proc = m->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  // With the SQL engine, wrappers are the MySql kind, built on the connection that was just
  // opened.
  EXPECT_NE(dynamic_cast<TMySqlStoredProc*>(proc.get()), nullptr);
}

}  // namespace
