/*
 * Tests the data-access layer: reading variants as dates, integers and floats, parameter lookup,
 * how a server name is taken as a database file, and the SQLite-backed connection with stored
 * procedures read from catalogue tables. Most tests check how failures of a file or a server are
 * reported: the exception class, the exact message and how long the wait was. The PostgreSQL tests
 * need a live server named by environment variables and skip without one, or fail when servers are
 * required. The fake and silent-server tests run against local listeners instead. They run their
 * cases concurrently through std::async, so the cases that stall until the 10-second timeout share
 * one wait, each bounded by kBound.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/adsi/LdapTestServer.h"
#include "platform/dac/FakePostgres.h"
#include "platform/dac/MSAccess.h"
#include "platform/dac/Ora.h"
#include "platform/rtl/DateUtils.h"

using namespace platform::dac;
using platform::rtl::EConvertError;
using platform::rtl::EncodeDate;

namespace {

struct DateCase {
  const char* text;
  double expected;
};

// Dates read as days from 1899-12-30 with the time of day as the fraction; an empty text reads as
// 0 and a number's text as that number.
TEST(Variant, ReadsDateTimeTextsAndNumbers) {
  // 18:00 with the +01 suffix still reads as 0.75 of the day, so the zone suffix does not shift
  // the time.
  const DateCase cases[] = {
      {"2020-01-31", EncodeDate(2020, 1, 31)},
      {"2020-01-31 12:00:00", EncodeDate(2020, 1, 31) + 0.5},
      {"2020-01-31T06:00", EncodeDate(2020, 1, 31) + 0.25},
      {"2020-01-31 18:00:00.000+01", EncodeDate(2020, 1, 31) + 0.75},
      {"1899-12-30", 0.0},
      {"", 0.0},
      {"43861.5", 43861.5},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(VariantAsDateTime(c.text), c.expected) << c.text;
  // A null variant reads as 0.
  EXPECT_EQ(VariantAsDateTime(TVariant()), 0.0);
}

TEST(Variant, RefusesTextsOfTheWrongKindWithThePlatformsTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "'abc' is not a valid integer value"},
      {"2020-13-01", "'2020-13-01' is not a valid date and time"},
      {"1,5", "'1,5' is not a valid floating point value"},
  };
  // Returns the EConvertError text, or empty when nothing threw; an exception of another type
  // propagates and fails the test.
  auto message = [](auto Read) -> std::string {
    try {
      Read();
    } catch (const EConvertError& e) {
      return e.Message();
    }
    return "";
  };
  EXPECT_EQ(message([&] { VariantAsInteger(std::string(cases[0].first)); }), cases[0].second);
  EXPECT_EQ(message([&] { VariantAsDateTime(std::string(cases[1].first)); }), cases[1].second);
  // "1,5" fails because a comma is not read as a decimal separator.
  EXPECT_EQ(message([&] { VariantAsFloat(std::string(cases[2].first)); }), cases[2].second);
}

// Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2; a fraction is accepted when
// the rounded value fits in int32.
TEST(Variant, ReadsNumbersAsIntegersRoundedToEvenWithinRange) {
  const std::pair<const char*, int32_t> cases[] = {
      {"2147483647", 2147483647},
      {"2147483647.4", 2147483647},
      {"-2147483648.4", INT32_MIN},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"1e3", 1000},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(VariantAsInteger(std::string(text)), expected) << text;
  // 2147483647.6 rounds to 2147483648, past INT32_MAX, so it throws, as do 1e10, infinity and NaN.
  for (const char* text : {"2147483647.6", "-2147483648.6", "2147483648", "1e10", "inf", "nan"})
    EXPECT_THROW(VariantAsInteger(std::string(text)), EConvertError) << text;
}

TEST(Variant, NullReadsAsZeroOrEmpty) {
  EXPECT_EQ(VariantAsString(TVariant()), "");
  EXPECT_EQ(VariantAsInteger(TVariant()), 0);
  EXPECT_EQ(VariantAsFloat(TVariant()), 0.0);
  EXPECT_EQ(VariantAsInteger(std::string("-12")), -12);
  // FloatText writes 0.1 as "0.1", not as a longer binary expansion.
  EXPECT_EQ(FloatText(0.1), "0.1");
}

TEST(Params, LookUpByNameIgnoringCaseAndTheFirstOfTwoCounts) {
  TParams params;
  // The second param's name differs only in case, so lookup ignoring case finds this first one.
  TParam* first = params.CreateParam(ftString, "i_user", ptInput);
  params.CreateParam(ftInteger, "I_USER", ptInput);
  EXPECT_EQ(params.ParamByName("I_User"), first);
  EXPECT_EQ(params.FindParam("i_nope"), nullptr);
  try {
    params.ParamByName("i_nope");
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Parameter 'i_nope' not found");
  }
  // Setting an integer changes the param's data type from ftString to ftInteger.
  first->SetAsInteger(7);
  EXPECT_EQ(first->DataType(), ftInteger);
  EXPECT_EQ(first->AsString(), "7");
  first->Clear();
  EXPECT_TRUE(first->IsNull());
  // Index 2 is past the two params and raises EListError.
  EXPECT_THROW(params.Items(2), platform::rtl::EListError);
}

// A name holding '/', or one that exists relative to the working directory, is a file; a host,
// host,port, host\instance and the empty name are not.
TEST(MSConnection, DataSourceNamesAFileWhenItHasASlashOrExists) {
  char dir[] = "/tmp/velmora-dac.XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string existing = std::string(dir) + "/app.db";
  std::ofstream(existing).close();
  // A relative name is looked up from the working directory; the test's is put back after.
  const std::filesystem::path previous = std::filesystem::current_path();
  // Makes "app.db" exist relative to the working directory, so the relative case counts as a file.
  ASSERT_EQ(chdir(dir), 0);
  const std::pair<std::string, bool> cases[] = {
      {existing, true},       {"/no/such.db", true}, {"app.db", true}, {"dbhost", false},
      {"dbhost,5433", false}, {"HOST\\INST", false}, {"", false}};
  for (const auto& [server, file] : cases)
    EXPECT_EQ(TMSConnection::NamesFile(server), file) << server;
  // Restored before the directory is removed, so later tests do not run from a deleted directory.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}

// Each test gets a new database file in its own temp directory, holding the catalogue tables that
// stored procedures are read from, a table t of two rows, and PRC_T selecting rows of t by name.
class SQLiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/velmora-dac.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    Dir = dir;
    // The file is created empty first because opening a missing file is refused rather than
    // creating it.
    std::ofstream(Dir + "/t.db").close();
    // The connection is not opened here; ExecScript below is its first command.
    Connection.SetServer(Dir + "/t.db");
    Connection.ExecScript(
        "CREATE TABLE dac_procedures (name TEXT PRIMARY KEY COLLATE NOCASE, body TEXT);"
        "CREATE TABLE dac_procedure_params (procedure_name TEXT COLLATE NOCASE, position "
        "INTEGER, name TEXT, data_type TEXT, direction TEXT DEFAULT 'IN');"
        "CREATE TABLE t (id INTEGER, name TEXT);"
        "INSERT INTO t VALUES (1, 'uno'), (2, 'dos');"
        "INSERT INTO dac_procedures VALUES ('PRC_T', 'SELECT id, name FROM t WHERE name = "
        "@i_name');"
        "INSERT INTO dac_procedure_params VALUES ('PRC_T', 1, 'i_name', 'TEXT', 'IN');");
  }
  void TearDown() override {
    // Closed before the directory is removed, so its database file is no longer in use when
    // deleted.
    Connection.Close();
    std::filesystem::remove_all(Dir);
  }
  std::string Dir;
  TMSConnection Connection;
};

TEST_F(SQLiteTest, ValuesAreBoundNeverSpliced) {
  // The quote-laden text is bound as one value, matches no name, and returns no rows.
  TResultSet r = Connection.ExecSQL("SELECT name FROM t WHERE name = $1", {"uno' OR '1'='1"});
  EXPECT_TRUE(r.Rows.empty());
  // $n binds by number rather than by order of appearance: "$2 || $1" with a, b gives "ba".
  r = Connection.ExecSQL("SELECT $2 || $1", {"a", "b"});
  EXPECT_EQ(*r.Rows.at(0).at(0), "ba");
}

TEST_F(SQLiteTest, StoredProcRunsTheCataloguedStatement) {
  TMSStoredProc proc;
  proc.SetConnection(&Connection);
  proc.SetStoredProcName("prc_t");  // names ignore case, as on SQL Server
  // Prepare reads the procedure's parameters from dac_procedure_params, one for PRC_T.
  proc.Prepare();
  ASSERT_EQ(proc.Params().Count(), 1);
  proc.ParamByName("@i_name")->SetAsString("dos");  // the "@" spelling finds it too
  proc.Open();
  EXPECT_EQ(proc.RecordCount(), 1);
  // Field lookup ignores case, as "ID" and "id" both find the column.
  EXPECT_EQ(proc.FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(proc.FieldByName("id")->DataType(), ftInteger);
  proc.Next();
  EXPECT_TRUE(proc.Eof());
  EXPECT_TRUE(proc.FieldByName("name")->IsNull());  // past the last record
  proc.Close();
  // After Close, a new value and Open run the procedure again without another Prepare.
  proc.ParamByName("i_name")->SetAsString("tres");
  proc.Open();
  EXPECT_TRUE(proc.IsEmpty());
  EXPECT_TRUE(proc.FieldByName("name")->IsNull());  // the columns exist without rows
}

TEST_F(SQLiteTest, EachCallOnTheKeptStatementSeesOnlyItsOwnValues) {
  Connection.ExecScript(
      "INSERT INTO dac_procedures VALUES ('PRC_ECHO', 'SELECT :a AS a, :b AS b');"
      "INSERT INTO dac_procedures VALUES ('PRC_ECHX', 'SELECT :a AS a, :other AS b');"
      "INSERT INTO dac_procedure_params VALUES ('PRC_ECHO', 1, 'a', 'TEXT', 'IN');"
      "INSERT INTO dac_procedure_params VALUES ('PRC_ECHO', 2, 'b', 'INTEGER', 'IN');"
      "INSERT INTO dac_procedure_params VALUES ('PRC_ECHX', 1, 'a', 'TEXT', 'IN');");
  // One call's procedure name, its values and what the columns must read back.
  struct TCall {
    const char* Proc;  // spelt as a caller might
    TVariant A, B;     // B only where the procedure declares it
    TVariant WantA, WantB;
  };
  // A default TVariant is null.
  const TVariant null;
  const TCall calls[] = {
      {"PRC_ECHO", "x", "7", "x", "7"},
      {"prc_echo", null, "8", null, "8"},  // a value of the last call does not linger
      {"Prc_Echo", "y", null, "y", null},
      {"PRC_ECHX", "z", null, "z", null},  // a place no parameter names stays null
      {"PRC_ECHO", "w", "9", "w", "9"},    // same length, other procedure: its own statement
      {"prc_echx", null, null, null, null},
  };
  // Each call uses a new TMSStoredProc, so a value from an earlier call could only come from a
  // statement the connection keeps.
  for (const auto& c : calls) {
    SCOPED_TRACE(std::string(c.Proc) + " " + c.A.value_or("null"));
    TMSStoredProc proc;
    proc.SetConnection(&Connection);
    proc.SetStoredProcName(c.Proc);
    proc.Prepare();
    proc.ParamByName("a")->SetValue(c.A);
    // PRC_ECHX declares no b, so FindParam gives nullptr and :other is never set, reading back as
    // null.
    if (TParam* b = proc.FindParam("b")) b->SetValue(c.B);
    proc.Open();
    ASSERT_EQ(proc.RecordCount(), 1);
    EXPECT_EQ(proc.FieldByName("a")->Value(), c.WantA);
    EXPECT_EQ(proc.FieldByName("b")->Value(), c.WantB);
  }
}

TEST_F(SQLiteTest, BackendErrorsCarryTheBackendsMessage) {
  // The inner catch checks the backend's text and rethrows, so EXPECT_THROW also checks the class.
  EXPECT_THROW(
      {
        try {
          Connection.ExecSQL("SELECT * FROM no_table");
        } catch (const EDAError& e) {
          EXPECT_STREQ(e.what(), "no such table: no_table");
          throw;
        }
      },
      EDAError);
  EXPECT_FALSE(std::filesystem::exists(Dir + "/missing.db"));  // never created
}

TEST_F(SQLiteTest, DatabaseFilesThatCannotBeOpenedAreNamedWithTheReason) {
  std::ofstream(Dir + "/plain").close();
  std::ofstream(Dir + "/notes.txt") << std::string(4096, 'x');
  // A directory and a FIFO are both refused as not regular files.
  mkfifo((Dir + "/fifo.db").c_str(), 0600);
  std::filesystem::create_directory(Dir + "/a=b");
  std::ofstream(Dir + "/a=b/app.db").close();
  // A one-character string holding NUL; a plain "\0" literal converted to std::string would be
  // empty.
  const std::string Nul("\0", 1);
  const std::pair<std::string, std::string> refused[] = {
      // Cut at its NUL, the name would open the file before it.
      {Dir + "/a=b/app.db" + Nul + ".other",
       "the connection's database file name holds a NUL byte"},
      {Dir + "/missing.db", "no such database file '" + Dir + "/missing.db'"},
      {"/no/such/dir/app.db", "no such database file '/no/such/dir/app.db'"},
      {"no/such.db", "no such database file 'no/such.db'"},  // a "/" always names a file
      {Dir, "unable to open database file '" + Dir + "': not a regular file"},
      {Dir + "/fifo.db", "unable to open database file '" + Dir + "/fifo.db': not a regular file"},
      {Dir + "/plain/x.db",
       "unable to open database file '" + Dir + "/plain/x.db': Not a directory"},
      // Said when it is opened, not by the first procedure with SQLite's own words alone.
      {Dir + "/notes.txt",
       "unable to open database file '" + Dir + "/notes.txt': file is not a database"},
  };
  // A new connection per path, so one refusal cannot affect the next; each refusal is an
  // EDAConnectionError and leaves the connection closed.
  for (const auto& [path, message] : refused) {
    TMSConnection connection;
    connection.SetServer(path);
    try {
      connection.Open();
      ADD_FAILURE() << path << " opened";
    } catch (const EDAConnectionError& e) {
      EXPECT_EQ(e.Message(), message);
    }
    EXPECT_FALSE(connection.Connected()) << path;
  }
  // None of the refused opens created the missing file.
  EXPECT_FALSE(std::filesystem::exists(Dir + "/missing.db"));  // never created
  // An "=" in a path is part of the path.
  TMSConnection withEquals;
  withEquals.SetServer(Dir + "/a=b/app.db");
  withEquals.Open();
  EXPECT_TRUE(withEquals.Connected());
}

// A database another program holds locked (or whose file fails under a command) is named,
// as it is when the failure comes at opening; a statement's own mistake needs no file.
TEST_F(SQLiteTest, FailuresOfTheDatabaseFileUnderACommandNameTheFile) {
  Connection.ExecSQL("SELECT 1");  // open before the lock is taken
  TMSConnection Holder;
  Holder.SetServer(Dir + "/t.db");
  // BEGIN EXCLUSIVE holds the lock until the ROLLBACK below, which also discards the insert.
  Holder.ExecScript("BEGIN EXCLUSIVE; INSERT INTO t VALUES (3, 'tres');");
  TMSStoredProc Proc;
  Proc.SetConnection(&Connection);
  Proc.SetStoredProcName("PRC_T");
  try {
    Proc.Open();
    ADD_FAILURE() << "read past an exclusive lock";
  } catch (const EDAError& E) {
    // The lock failure names the database file, as a failure at opening does.
    EXPECT_EQ(E.Message(), "database file '" + Dir + "/t.db': database is locked");
  }
  Holder.ExecScript("ROLLBACK");
  // Prepared again after the failed Open; with the insert rolled back, "uno" gives one row.
  Proc.Prepare();
  Proc.ParamByName("i_name")->SetAsString("uno");
  Proc.Open();
  EXPECT_EQ(Proc.RecordCount(), 1);
}

TEST(OraSession, UnknownServiceNameReachesTheCaller) {
  TOraSession session;
  // A service name no server knows; the message must name it and leave out the password.
  session.SetServer("velmora_no_such_service");
  session.SetUsername("u");
  session.SetPassword("Secreto.99");
  try {
    session.Open();
    FAIL();
  } catch (const EDAError& e) {
    EXPECT_NE(std::string(e.what()).find("velmora_no_such_service"), std::string::npos);
    EXPECT_EQ(std::string(e.what()).find("Secreto.99"), std::string::npos);
  }
  EXPECT_FALSE(session.Connected());
}

// The test server of the variables VELMORA_TEST_PG*; skipped without one.
class PostgresTest : public ::testing::Test {
 protected:
  // All three variables must be set; ServersRequired turns a missing one into a failure instead of
  // a skip.
  void SetUp() override {
    for (const char* Name : {"VELMORA_TEST_PGHOST", "VELMORA_TEST_PGPORT", "VELMORA_TEST_PGUSER"})
      if (std::getenv(Name) == nullptr) {
        if (ldaptest::ServersRequired()) FAIL() << "no " << Name;
        GTEST_SKIP() << "no PostgreSQL test server (" << Name << ")";
      }
    Host = std::getenv("VELMORA_TEST_PGHOST");
    Port = std::getenv("VELMORA_TEST_PGPORT");
  }
  // "host,port" has no '/' and is not an existing file, so the connection takes it as a server.
  std::unique_ptr<TMSConnection> Connect() const {
    auto C = std::make_unique<TMSConnection>();
    C->SetServer(Host + "," + Port);
    C->SetUsername(std::getenv("VELMORA_TEST_PGUSER"));
    C->SetDatabase("postgres");
    C->Open();
    return C;
  }
  // The backend pid identifies the session, so a changed pid shows a new session.
  static std::string Pid(TCustomDAConnection& C) {
    return VariantAsString(C.ExecSQL("SELECT pg_backend_pid()").Rows.at(0).at(0));
  }
  std::string Host, Port;
};

// The directory's 10 seconds and a margin for a slow machine.
constexpr auto kBound = std::chrono::seconds(10 + 5);

TEST_F(PostgresTest, ASessionTheServerEndedIsReplacedBeforeTheNextCommandRuns) {
  auto Tool = Connect();
  auto Admin = Connect();
  const std::string Before = Pid(*Tool);
  // As a restart or an administrator ends it: the server says why and closes the socket.
  Admin->ExecSQL("SELECT pg_terminate_backend($1::int)", {Before});
  // Waits up to 100 × 50 ms = 5 s for the ended session to leave pg_stat_activity, so the next
  // command meets a closed socket.
  for (int Tries = 0; Tries < 100; ++Tries) {
    if (Admin->ExecSQL("SELECT 1 FROM pg_stat_activity WHERE pid = $1::int", {Before}).Rows.empty())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::testing::internal::CaptureStderr();
  std::string After;
  // Stderr is captured around the command, so anything printed about the ended session fails the
  // test.
  EXPECT_NO_THROW(After = Pid(*Tool));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the server's farewell is not news";
  EXPECT_NE(After, Before);
  EXPECT_NE(After, "");
}

TEST_F(PostgresTest, ACommandTheServerDoesNotAnswerEndsWithinTheTimeoutAndTheNextStartsAfresh) {
  auto Tool = Connect();
  auto Holder = Connect();
  // The key falls between 900000 and 999999 by pid, so concurrent test processes seldom share a
  // lock.
  const std::string Key = std::to_string(900000 + getpid() % 100000);
  Holder->ExecSQL("SELECT pg_advisory_lock($1::int)", {Key});
  const std::string Before = Pid(*Tool);
  const auto Start = std::chrono::steady_clock::now();
  try {
    // Blocks on the lock Holder has; the client gives up at its 10-second timeout.
    Tool->ExecSQL("SELECT pg_advisory_lock($1::int)", {Key});
    ADD_FAILURE() << "the lock was had";
  } catch (const EDAError& E) {
    EXPECT_EQ(E.Message(), "the database server at " + Host + ", port " + Port +
                               " gave no answer within 10 seconds");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - Start, kBound);
  // Released before the next command, which must run on a new session.
  Holder->ExecSQL("SELECT pg_advisory_unlock($1::int)", {Key});
  EXPECT_NE(Pid(*Tool), Before) << "a session in an unknown state is not used again";
}

TEST_F(PostgresTest, ASessionTheServerEndsUnderACommandIsToldWithTheServerAndNotTheStatement) {
  auto Tool = Connect();
  auto Holder = Connect();
  // 800000 to 899999, apart from the keys of the timeout test.
  const std::string Key = std::to_string(800000 + getpid() % 100000);
  Holder->ExecSQL("SELECT pg_advisory_lock($1::int)", {Key});
  const std::string Before = Pid(*Tool);
  // Ended as a restart ends it, while the command waits for the lock.
  auto Ender = std::async(std::launch::async, [&] {
    auto Admin = Connect();
    // Polls up to 200 × 25 ms = 5 s until Tool's backend waits on the lock, so the termination
    // comes under the command.
    for (int Tries = 0; Tries < 200; ++Tries) {
      if (!Admin
               ->ExecSQL("SELECT 1 FROM pg_stat_activity WHERE pid = $1::int AND "
                         "wait_event_type = 'Lock'",
                         {Before})
               .Rows.empty())
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    Admin->ExecSQL("SELECT pg_terminate_backend($1::int)", {Before});
  });
  const std::string Statement = "SELECT pg_advisory_lock($1::int) AS the_statement";
  try {
    Tool->ExecSQL(Statement, {Key});
    ADD_FAILURE() << "the lock was had";
  } catch (const EDASessionError& E) {
    EXPECT_EQ(E.Message(),
              "the database server at " + Host + ", port " + Port + " closed the connection");
  }
  // get() waits for the ender and rethrows its failure before the lock is released.
  Ender.get();
  Holder->ExecSQL("SELECT pg_advisory_unlock($1::int)", {Key});
  EXPECT_NE(Pid(*Tool), Before) << "the next command runs on a new session";
}

// A server that lets the client in and then hangs, or closes the connection, under the first
// command, behind either connection class: the command is told as the server's failure,
// naming it, whether it describes a procedure or runs a statement.
TEST(PostgresFake, ACommandTheServerClosesOrNeverAnswersNamesTheServer) {
  // One case's name, the message it got and the one expected, and how long it took.
  struct TRun {
    std::string Case, Message, Expected;
    std::chrono::steady_clock::duration Took;
  };
  std::vector<std::future<TRun>> Runs;
  std::vector<std::unique_ptr<pgtest::TFakePostgres>> Fakes;
  // Each server failure is run for both connection classes and both kinds of command, four cases
  // each, each against its own fake server.
  for (const auto& S : pgtest::kServerFailures)
    for (const bool Oracle : {false, true})
      for (const bool Describe : {false, true}) {
        Fakes.push_back(std::make_unique<pgtest::TFakePostgres>(S.Behaviour));
        // Each fake server listens on its own port, so concurrent cases do not meet.
        const std::string Port = std::to_string(Fakes.back()->Port());
        // Every case at once: the stalled ones share one wait.
        Runs.push_back(std::async(std::launch::async, [=] {
          // The lambda captured by value, so each task keeps its own Port, S, Oracle and Describe
          // after the loops move on.
          std::unique_ptr<TCustomDAConnection> C;
          if (Oracle) {
            auto Session = std::make_unique<TOraSession>();
            Session->SetServer("127.0.0.1:" + Port + ":app");
            Session->Options.Direct = true;
            C = std::move(Session);
          } else {
            C = std::make_unique<TMSConnection>();
            C->SetServer("127.0.0.1," + Port);
          }
          C->SetUsername("velmora");
          TRun Run{
              std::string(Oracle ? "ORACLE " : "SQL ") + (Describe ? "describe " : "run ") + S.Said,
              "no error",
              "the database server at 127.0.0.1, port " + Port + " " + S.Said,
              {}};
          const auto Start = std::chrono::steady_clock::now();
          try {
            if (Describe) {
              TOraStoredProc OraProc;
              TMSStoredProc SqlProc;
              // Both procs are built, but only the one of the case's class is given the connection
              // and prepared, through their common base.
              TCustomDADataSet& Proc = Oracle ? static_cast<TCustomDADataSet&>(OraProc) : SqlProc;
              if (Oracle)
                OraProc.SetSession(static_cast<TOraSession*>(C.get()));
              else
                SqlProc.SetConnection(static_cast<TMSConnection*>(C.get()));
              Proc.SetStoredProcName("PRC_X");
              Proc.Prepare();
            } else {
              C->ExecSQL("SELECT 1");
            }
          } catch (const EDASessionError& E) {
            Run.Message = E.Message();
          } catch (const platform::rtl::Exception& E) {
            // Any other platform exception is kept with a prefix, so the comparison below shows
            // the wrong class.
            Run.Message = "not a session error: " + E.Message();
          }
          Run.Took = std::chrono::steady_clock::now() - Start;
          return Run;
        }));
      }
  // Results are gathered only after every task has started, so the timeouts overlap.
  for (auto& Future : Runs) {
    const TRun Run = Future.get();
    EXPECT_EQ(Run.Message, Run.Expected) << Run.Case;
    EXPECT_LT(Run.Took, kBound) << Run.Case;
  }
}

// A port that takes connections and never answers, behind either connection class.
TEST(PostgresSilent, AServerThatNeverAnswersIsGivenUpWithinTheTimeout) {
  // Accepts connections and sends nothing.
  ldaptest::TProbeListener Silent;
  const std::string Port = std::to_string(Silent.Port());
  TMSConnection Sql;
  Sql.SetServer("127.0.0.1," + Port);
  Sql.SetUsername("velmora");
  TOraSession Oracle;
  Oracle.SetServer("127.0.0.1:" + Port + ":app");
  Oracle.Options.Direct = true;
  // Both at once: each waits out the timeout.
  std::vector<std::future<std::pair<std::string, std::chrono::steady_clock::duration>>> Runs;
  // Both connections are opened at once against the same port.
  for (TCustomDAConnection* C :
       {static_cast<TCustomDAConnection*>(&Sql), static_cast<TCustomDAConnection*>(&Oracle)})
    Runs.push_back(std::async(std::launch::async, [C] {
      const auto Start = std::chrono::steady_clock::now();
      std::string Message = "opened";
      try {
        C->Open();
      } catch (const EDAConnectionError& E) {
        Message = E.Message();
      }
      return std::make_pair(Message, std::chrono::steady_clock::now() - Start);
    }));
  for (auto& Run : Runs) {
    const auto [Message, Took] = Run.get();
    EXPECT_EQ(Message, "could not connect to the database server at 127.0.0.1, port " + Port +
                           ": no answer within 10 seconds");
    // Each gives up within the 10-second timeout plus margin.
    EXPECT_LT(Took, kBound);
  }
}

// A procedure with no session is refused at Prepare with a database error.
TEST(OraStoredProc, WithoutSessionRaisesOnPrepare) {
  TOraStoredProc proc;
  proc.SetStoredProcName("PRC_X");
  try {
    proc.Prepare();
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Session is not defined");
  }
}

}  // namespace
