/*
 * Exercises the stored-procedure wrappers that TDBManager::CreateStoredProc hands out,
 * TMySqlStoredProc or TMyOracleStoredProc, against SQLite and PostgreSQL test databases. A caller
 * creates a wrapper, fills its parameter list by name through GetParams, then runs it with
 * OpenProc, OpenProcWidthOutClone or executeProc. The wrapper copies that list into its inner
 * dataset and, after a run, copies output values back. The tests pin down where each engine
 * raises: the SQL wrapper describes its procedure when created, while the Oracle wrapper leaves an
 * unknown procedure for the run to report. Further cases cover fake failing servers, a null
 * connection and the bare abstract base.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "auth/DBManagerClass.h"
#include "auth/MyOracleStoredProc.h"
#include "auth/MySqlStoredProc.h"
#include "auth/MyStoredProc.h"
#include "auth/TessRt.h"
#include "platform/dac/FakePostgres.h"
#include "platform/dac/MSAccess.h"
#include "platform/dac/Ora.h"
#include "support/AppDatabase.h"
#include "support/ConnectedDatabase.h"
#include "support/MessageOf.h"

using namespace auth;
using platform::dac::EDAError;
using platform::dac::EDatabaseError;
using testsupport::TAppDatabase;
using testsupport::TBackend;

namespace {

class StoredProcTest : public testsupport::TConnectedDatabaseTest {
 protected:
  std::string MissingProcMessage() const {
    // The whole text each backend gives for an unknown procedure; messages are compared whole, so
    // any change of wording on either backend fails these tests.
    return IsSqlite() ? "no such procedure: PRC_NOPE" : "function \"PRC_NOPE\" does not exist";
  }

  // A procedure with no parameters and one with an output parameter, in the backend's form.
  void AddHelperProcedures() {
    // On SQLite a procedure is a row of dac_procedures holding its statement, with its parameters
    // listed in dac_procedure_params by position, type and direction; on PostgreSQL it is a real
    // function.
    if (IsSqlite()) {
      Db->Exec("INSERT INTO dac_procedures VALUES ('PRC_ANSWER', 'SELECT 42 AS answer')");
      Db->Exec(
          "INSERT INTO dac_procedures VALUES ('PRC_TWICE', 'SELECT :i_value * 2 AS o_double')");
      Db->Exec(
          "INSERT INTO dac_procedure_params VALUES ('PRC_TWICE', 1, 'i_value', 'INTEGER', 'IN'), "
          "('PRC_TWICE', 2, 'o_double', 'INTEGER', 'OUT')");
    } else {
      Db->Exec(
          "CREATE FUNCTION \"PRC_ANSWER\"() RETURNS TABLE(answer integer) LANGUAGE sql AS "
          "'SELECT 42'");
      // OUT o_double makes the function return that column, which the wrapper must then copy back
      // into the caller's list.
      Db->Exec(
          "CREATE FUNCTION \"PRC_TWICE\"(i_value integer, OUT o_double integer) LANGUAGE sql AS "
          "'SELECT i_value * 2'");
    }
  }
};

// One call of "PRC_QDR_AUTHENTICATION" and what must come back.
struct AuthCase {
  const char* name;
  const char* operation;
  const char* option;
  std::optional<int> id;
  const char* user;
  const char* password;  // plain; the case scrambles it as the login does
  // Whether the procedure must return a row at all; the optionals below are empty where the column
  // must come back null.
  bool row;
  std::optional<int> code;  // CodUsuario
  std::optional<std::string> path;
  std::optional<std::string> userString;
  std::optional<int> security;
};

// Options E read the directory settings of i_id (2 full, 3 all null, 7 without a row), B matches
// name and scrambled password, and C looks a name up. The quoted texts of InjectedUser are bound
// as parameter values, so they must not widen the match. JPEREZ shows the name match is
// case-sensitive, and operation U answers nothing.
const AuthCase kAuthCases[] = {
    {"SettingsOn",
     "S",
     "E",
     2,
     nullptr,
     nullptr,
     true,
     {},
     "LDAP://127.0.0.1:389/dc=velmora",
     "uid={0},dc=velmora",
     {}},
    {"SettingsOff", "S", "E", 3, nullptr, nullptr, true, {}, {}, {}, {}},
    {"NoSettingsRow", "S", "E", 7, nullptr, nullptr, false, {}, {}, {}, {}},
    {"RightPassword", "S", "B", {}, "admin", "Admin.2024", true, 1, {}, {}, {}},
    {"InactiveRightPassword", "S", "B", {}, "inactivo", "Inact1", true, 3, {}, {}, {}},
    {"WrongPassword", "S", "B", {}, "admin", "admin.2024", false, {}, {}, {}, {}},
    {"EmptyPassword", "S", "B", {}, "admin", "", false, {}, {}, {}, {}},
    {"UnknownUser", "S", "B", {}, "nadie", "Admin.2024", false, {}, {}, {}, {}},
    {"InjectedUser", "S", "B", {}, "admin' OR '1'='1", "x' OR '1'='1", false, {}, {}, {}, {}},
    {"UserLookup", "S", "C", {}, "jperez", nullptr, true, 2, {}, {}, {}},
    {"UserNameIsExact", "S", "C", {}, "JPEREZ", nullptr, false, {}, {}, {}, {}},
    {"UnknownLookup", "S", "C", {}, "nadie", nullptr, false, {}, {}, {}, {}},
    {"OtherOperation", "U", "C", {}, "jperez", nullptr, false, {}, {}, {}, {}},
};

TEST_P(StoredProcTest, AuthenticationProcedureAnswersEveryOption) {
  // Id 2 gets a full settings row and id 3 a row of nulls, as the SettingsOn and SettingsOff cases
  // expect.
  Db->SetDirectorySettings(2, "LDAP://127.0.0.1:389/dc=velmora", "uid={0},dc=velmora", {});
  Db->SetDirectorySettings(3, {}, {}, {});
  for (const auto& c : kAuthCases) {
    // A fresh wrapper for each case, so a parameter set by one case cannot carry over into the
    // next.
    auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
    TParams* p = proc->GetParams();
    p->ParamByName("i_operation")->SetAsString(c.operation);
    p->ParamByName("i_option")->SetAsString(c.option);
    if (c.id) p->ParamByName("i_id")->SetAsInteger(*c.id);
    if (c.user) p->ParamByName("i_user")->SetAsString(c.user);
    if (c.password) p->ParamByName("i_password")->SetAsString(EncryptDB(c.password));
    TCustomDADataSet* r = proc->OpenProc();
    // Every case runs inside one test, so each expectation is tagged with its case name.
    EXPECT_EQ(!r->IsEmpty(), c.row) << c.name;
    // Columns are read even when no row came back; the expectations require every column then to
    // read as null or empty text.
    auto field = [&](const char* Name) { return r->FieldByName(Name); };
    EXPECT_EQ(field("CodUsuario")->IsNull(), !c.code) << c.name;
    if (c.code) {
      EXPECT_EQ(field("CodUsuario")->AsInteger(), *c.code) << c.name;
    }
    EXPECT_EQ(field("PATH")->IsNull(), !c.path) << c.name;
    // An absent path compares as empty text, so the test also expects AsString of a null to give
    // an empty string.
    EXPECT_EQ(field("PATH")->AsString(), c.path.value_or("")) << c.name;
    // USER_STRING is checked only by its text, so a null and an empty value are not told apart
    // here.
    EXPECT_EQ(field("USER_STRING")->AsString(), c.userString.value_or("")) << c.name;
    EXPECT_EQ(field("SECURITY")->IsNull(), !c.security) << c.name;
  }
}

TEST_P(StoredProcTest, ParameterListMirrorsTheProcedure) {
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  TParams* p = proc->GetParams();
  // The list comes from describing the procedure when the wrapper is created, in declaration
  // order, before any value is set.
  ASSERT_EQ(p->Count(), 5);
  const char* names[] = {"i_operation", "i_option", "i_id", "i_user", "i_password"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p->Items(i)->Name(), names[i]);
  EXPECT_EQ(p->ParamByName("i_id")->DataType(), platform::dac::ftInteger);
  EXPECT_EQ(p->ParamByName("i_user")->DataType(), platform::dac::ftString);
  // Lookup by name ignores case: I_USER finds i_user, still null because nothing set it; an
  // unknown name raises instead, as the next test shows.
  EXPECT_TRUE(p->ParamByName("I_USER")->IsNull());
}

TEST_P(StoredProcTest, UnknownParameterNameRaisesBeforeAnythingRuns) {
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  try {
    // The lookup itself raises, so a misspelt name fails before anything reaches the server.
    proc->GetParams()->ParamByName("i_usuario");
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Parameter 'i_usuario' not found");
  }
}

TEST_P(StoredProcTest, MissingProcedureRaisesOnCreateForSqlAndOnOpenForOracle) {
  // The SQL wrapper describes its procedure in its constructor, so an unknown name raises out of
  // CreateStoredProc with the backend's own message.
  if (IsSqlEngine()) {
    try {
      TDBManager::GetInstance()->CreateStoredProc("PRC_NOPE");
      FAIL() << "no error";
    } catch (const EDAError& e) {
      EXPECT_EQ(e.Message(), MissingProcMessage());
    }
    return;
  }
  // The Oracle wrapper lets creation pass with an empty list and keeps the error for later.
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_NOPE");
  EXPECT_EQ(proc->GetParams()->Count(), 0);
  // Every run prepares again and meets the error it ignored before.
  for (auto run : {&TMyStoredProc::OpenProc, &TMyStoredProc::OpenProcWidthOutClone})
    EXPECT_EQ(testsupport::MessageOf<EDAError>([&] { (proc.get()->*run)(); }),
              MissingProcMessage());
  // executeProc prepares again too and meets the same message as both open calls.
  EXPECT_EQ(testsupport::MessageOf<EDAError>([&] { proc->executeProc(); }), MissingProcMessage());
}

// Only a procedure the server does not know is left for the run to tell: any other failure
// to describe one is raised at once, on both engines, with the server's words. Kept for the
// run, it would only be heard of as a parameter the caller cannot find.
TEST_P(StoredProcTest, AFailedDescriptionOtherThanAnUnknownProcedureIsRaisedAtOnce) {
  if (IsSqlite()) GTEST_SKIP() << "a SQLite procedure is a statement of the catalogue";
  // A procedure of the other kind: it exists, but a query cannot call it.
  Db->Exec("CREATE PROCEDURE \"PRC_PLAIN\"(i_operation text) LANGUAGE sql AS 'SELECT 1'");
  // Describing fails because PRC_PLAIN is a procedure, not a function; the server's text must
  // reach the caller rather than the later complaint that i_operation is missing from an empty
  // list.
  EXPECT_EQ(testsupport::MessageOf<EDatabaseError>([] {
              auto Proc = TDBManager::GetInstance()->CreateStoredProc("PRC_PLAIN");
              Proc->GetParams()->ParamByName("i_operation")->SetAsString("S");
              Proc->OpenProc();
            }),
            "PRC_PLAIN(text) is a procedure");
}

TEST_P(StoredProcTest, ProcedureWithoutParametersStillOpens) {
  AddHelperProcedures();
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_ANSWER");
  // An empty list is a valid description, not a failure.
  EXPECT_EQ(proc->GetParams()->Count(), 0);
  EXPECT_EQ(proc->OpenProc()->FieldByName("answer")->AsInteger(), 42);
}

TEST_P(StoredProcTest, OutputParametersComeBackIntoTheList) {
  AddHelperProcedures();
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_TWICE");
  proc->GetParams()->ParamByName("i_value")->SetAsInteger(21);
  proc->OpenProc();
  // After the run, 21 doubled comes back as 42 into the caller's list; getParamValue gives the
  // same value as text.
  EXPECT_EQ(proc->GetParams()->ParamByName("o_double")->AsInteger(), 42);
  EXPECT_EQ(proc->getParamValue("o_double"), "42");
  proc->GetParams()->ParamByName("i_value")->SetAsInteger(5);
  // Closed before the second run; executeProc returns no dataset but still refreshes the output, 5
  // giving 10.
  proc->Close();
  proc->executeProc();
  EXPECT_EQ(proc->GetParams()->ParamByName("o_double")->AsInteger(), 10);
}

TEST_P(StoredProcTest, SqlWrapperListTakesBackTheProceduresTypesAfterEveryRun) {
  if (!IsSqlEngine()) GTEST_SKIP() << "SQL Server wrapper only";
  AddHelperProcedures();
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_TWICE");
  TParams* p = proc->GetParams();
  for (const char* value : {"21", "5"}) {  // the second run refreshes the list it left
    SCOPED_TRACE(value);
    p->ParamByName("i_value")->SetAsString(value);  // a text, typed as one by the caller
    // Set by hand to input; the run replaces the list with the procedure's own description, so
    // neither this type nor this direction survives.
    p->ParamByName("i_value")->SetParamType(platform::dac::ptInput);
    proc->OpenProc();
    ASSERT_EQ(p->Count(), 2);
    EXPECT_EQ(p->Items(0)->Name(), "i_value");
    // The caller's text type gives way to the procedure's integer, and the direction reads
    // ptUnknown, while the value keeps its text: 21 reads back as "21" and o_double as 42, then 5
    // and 10.
    EXPECT_EQ(p->Items(0)->DataType(), platform::dac::ftInteger);
    EXPECT_EQ(p->Items(0)->ParamType(), platform::dac::ptUnknown);
    EXPECT_EQ(p->Items(0)->AsString(), value);
    EXPECT_EQ(p->Items(1)->AsInteger(), 2 * std::stoi(value));
    proc->Close();
  }
}

TEST_P(StoredProcTest, ResultIsTheWrappersOwnDatasetUntilClosed) {
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_USERS");
  proc->GetParams()->ParamByName("i_operation")->SetAsString("S");
  proc->GetParams()->ParamByName("i_option")->SetAsString("C");
  proc->GetParams()->ParamByName("i_codusuario")->SetAsInteger(1);
  proc->GetParams()->ParamByName("i_language")->SetAsInteger(1);
  TCustomDADataSet* r = proc->OpenProc();
  // The dataset handed back belongs to the wrapper, open for local update; closing the wrapper
  // closes it too.
  EXPECT_TRUE(r->LocalUpdate());
  EXPECT_EQ(r->FieldByName("UserName")->AsString(), "admin");
  // PRC_USERS option C returns 50 columns for one user.
  EXPECT_EQ(r->FieldCount(), 50);
  try {
    r->FieldByName("NoSuchColumn");
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'NoSuchColumn' not found");
  }
  proc->Close();
  EXPECT_FALSE(r->Active());
  // A null value clears the parameter on the next run.
  proc->GetParams()->ParamByName("i_codusuario")->Clear();
  // With i_codusuario cleared, the procedure receives null and finds nothing, so the earlier value
  // 1 is not reused.
  EXPECT_TRUE(proc->OpenProcWidthOutClone()->IsEmpty());
}

TEST_P(StoredProcTest, OracleWrapperReloadsItsProcedureWithoutPreparingTheList) {
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  if (IsSqlEngine()) {
    // The SQL Server wrapper leaves the slot abstract.
    EXPECT_THROW(proc->LoadWithOutPrepare("PRC_USERS", TDBManager::GetInstance()->Connection.get()),
                 platform::rtl::EAbstractError);
    return;
  }
  TCustomDADataSet* inner =
      proc->LoadWithOutPrepare("PRC_USERS", TDBManager::GetInstance()->Connection.get());
  // The inner dataset now holds the four parameters of PRC_USERS, while the wrapper's list keeps
  // the five of PRC_QDR_AUTHENTICATION; the two disagree until the list is rebuilt.
  EXPECT_EQ(inner->Params().Count(), 4);
  EXPECT_EQ(proc->GetParams()->Count(), 5);  // the list is left as it was
  // Reloading an unknown procedure raises at once, unlike creation of the Oracle wrapper.
  EXPECT_EQ(testsupport::MessageOf<EDAError>([&] {
              proc->LoadWithOutPrepare("PRC_NOPE", TDBManager::GetInstance()->Connection.get());
            }),
            MissingProcMessage());
  // The failed reload still replaced the procedure: the list names parameters it lacks,
  // and without them running it meets the same error.
  EXPECT_EQ(dynamic_cast<TMyOracleStoredProc&>(*proc).oraStoredProc->StoredProcName(), "PRC_NOPE");
  // Copying the list comes first in a run, so i_operation, which PRC_NOPE lacks, fails before the
  // server is asked.
  EXPECT_EQ(testsupport::MessageOf<EDatabaseError>([&] { proc->OpenProc(); }),
            "Parameter 'i_operation' not found");
  // With the list empty nothing is copied, and the run reaches the unknown-procedure error.
  proc->GetParams()->Clear();
  EXPECT_EQ(testsupport::MessageOf<EDAError>([&] { proc->OpenProc(); }), MissingProcMessage());
}

// What differs between the two wrappers beyond the preparation errors.
TEST_P(StoredProcTest, WrappersDifferInReopeningClosingAndParameterTypes) {
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  TCustomDADataSet* inner = nullptr;
  // The inner dataset is reached through each wrapper's public member to see state the base
  // interface does not show.
  if (auto* sql = dynamic_cast<TMySqlStoredProc*>(proc.get()))
    inner = sql->msStoredProc.get();
  else
    inner = dynamic_cast<TMyOracleStoredProc&>(*proc).oraStoredProc.get();
  const bool oracle = !IsSqlEngine();

  // Oracle opens its procedure again as it stands; SQL Server does nothing.
  proc->retrieveParams();
  EXPECT_EQ(inner->Active(), oracle);
  // Closing: Oracle also drops the preparation; SQL Server keeps it.
  proc->Close();
  EXPECT_FALSE(inner->Active());
  // After Close, Prepared reads false on Oracle and stays true on SQL Server.
  EXPECT_EQ(inner->Prepared(), !oracle);

  // A text given for an integer parameter: Oracle takes the list's type, SQL Server keeps
  // the procedure's.
  proc->GetParams()->ParamByName("i_id")->SetAsString("2");
  // setParams copies the given list into the inner dataset; the wrapper's own list is passed in
  // here.
  proc->setParams(proc->GetParams());
  EXPECT_EQ(inner->ParamByName("i_id")->DataType(),
            oracle ? platform::dac::ftString : platform::dac::ftInteger);
  EXPECT_EQ(inner->ParamByName("i_id")->AsString(), "2");
}

TEST_P(StoredProcTest, ListParameterOfOneNameTwiceCountsOnceAsTheFirst) {
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  TParams* p = proc->GetParams();
  p->ParamByName("i_operation")->SetAsString("S");
  p->ParamByName("i_option")->SetAsString("C");
  p->ParamByName("i_user")->SetAsString(testsupport::kJuan.UserName);
  // CreateParam appends a second i_option holding B; only the first entry of a name is used, so
  // option C runs and the lookup returns the user's code.
  p->CreateParam(platform::dac::ftString, "i_option", platform::dac::ptInput)->SetAsString("B");
  EXPECT_EQ(proc->OpenProc()->FieldByName("CodUsuario")->AsInteger(), testsupport::kJuan.Id);
  EXPECT_EQ(proc->getParamValue("i_option"), "C");
}

TEST_P(StoredProcTest, ListParameterTheProcedureLacksFailsTheRun) {
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  proc->GetParams()->CreateParam(platform::dac::ftString, "i_extra", platform::dac::ptInput);
  // Each way of running copies the list first, and each raises on a name the procedure lacks.
  const std::function<void()> kRuns[] = {[&] { proc->OpenProc(); },
                                         [&] { proc->OpenProcWidthOutClone(); },
                                         [&] { proc->executeProc(); }};
  for (const auto& run : kRuns)
    EXPECT_EQ(testsupport::MessageOf<EDatabaseError>(run), "Parameter 'i_extra' not found");
}

TEST_P(StoredProcTest, OracleCharacterLargeObjectKeepsItsTypeAndTakesTheText) {
  if (IsSqlEngine()) GTEST_SKIP() << "Oracle only";
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  // The inner parameter is forced to a character large object to check that copying text from the
  // list keeps that type.
  auto& inner = *dynamic_cast<TMyOracleStoredProc&>(*proc).oraStoredProc;
  inner.ParamByName("i_user")->SetDataType(platform::dac::ftOraClob);
  TParams* p = proc->GetParams();
  p->ParamByName("i_operation")->SetAsString("S");
  p->ParamByName("i_option")->SetAsString("C");
  p->ParamByName("i_user")->SetAsString(testsupport::kJuan.UserName);
  EXPECT_EQ(proc->OpenProc()->FieldByName("CodUsuario")->AsInteger(), testsupport::kJuan.Id);
  EXPECT_EQ(inner.ParamByName("i_user")->DataType(), platform::dac::ftOraClob);
  EXPECT_EQ(inner.ParamByName("i_user")->AsString(), testsupport::kJuan.UserName);
  // A null list value clears the object's value as any other.
  proc->Close();
  p->ParamByName("i_user")->Clear();
  // Clearing i_user in the list sends null, so no user is found and the inner parameter does not
  // keep the earlier name.
  EXPECT_TRUE(proc->OpenProc()->IsEmpty());
  EXPECT_TRUE(inner.ParamByName("i_user")->IsNull());
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredProcTest, testsupport::BackendEngines(),
                         testsupport::BackendEngineName);

TEST(StoredProcWithoutConnection, SqlWrapperRaisesAtOnceOracleWrapperOnOpen) {
  try {
    // The SQL wrapper refuses a null connection in its constructor.
    TMySqlStoredProc proc("PRC_USERS", nullptr);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Connection is not defined");
  }
  // CreateDebug sets the inner dataset's debug flag; with no connection the Oracle wrapper raises
  // only once run.
  auto proc = TMyOracleStoredProc::CreateDebug("PRC_USERS", nullptr);
  EXPECT_TRUE(proc->oraStoredProc->Debug());
  EXPECT_THROW(proc->executeProc(), EDatabaseError);
}

TEST(StoredProcWithoutConnection, SlotsTheWrappersLeaveAbstractRaiseThroughTheBase) {
  std::unique_ptr<TMyStoredProc> oracle = std::make_unique<TMyOracleStoredProc>("PRC_X", nullptr);
  // The Oracle wrapper's Clone takes a dataset and hides the slot rather than filling it.
  EXPECT_THROW(oracle->Clone(), platform::rtl::EAbstractError);
}

// A server that lets the tool in and then hangs, or closes the connection as a restart does,
// while a wrapper describes its procedure: both engines tell the server's failure, naming
// the server, instead of a parameter the procedure would lack.
TEST(StoredProcOnAFailingServer, BothEnginesTellTheServersFailureWhileDescribing) {
  // Case labels the run, Message is the text it raised, and Expected is built from the fake
  // server's port and its stated failure.
  struct TRun {
    std::string Case, Message, Expected;
  };
  // The fakes live in the outer vector so each server outlives the thread that talks to it.
  std::vector<std::unique_ptr<pgtest::TFakePostgres>> Fakes;
  std::vector<std::future<TRun>> Runs;
  for (const auto& S : pgtest::kServerFailures)
    for (const bool Oracle : {false, true}) {
      Fakes.push_back(std::make_unique<pgtest::TFakePostgres>(S.Behaviour));
      const std::string Port = std::to_string(Fakes.back()->Port());
      // Every case at once: the stalled ones share one wait.
      Runs.push_back(std::async(std::launch::async, [=] {
        TRun Run{std::string(Oracle ? "ORACLE " : "SQL ") + S.Said, "",
                 "the database server at 127.0.0.1, port " + Port + " " + S.Said};
        std::unique_ptr<platform::dac::TCustomDAConnection> Connection;
        if (Oracle) {
          auto Session = std::make_unique<platform::dac::TOraSession>();
          // Oracle names host:port:service with Options.Direct set; SQL Server below names
          // host,port.
          Session->SetServer("127.0.0.1:" + Port + ":app");
          Session->Options.Direct = true;
          Connection = std::move(Session);
        } else {
          Connection = std::make_unique<platform::dac::TMSConnection>();
          Connection->SetServer("127.0.0.1," + Port);
        }
        Connection->SetUsername("velmora");
        // Opening succeeds because the fake lets the tool in; the failure comes only while the
        // wrapper describes its procedure.
        Connection->Open();
        // As every caller uses a wrapper: create it, fill its list by name, open it.
        Run.Message = testsupport::MessageOf<EDatabaseError>([&] {
          std::unique_ptr<TMyStoredProc> Proc;
          if (Oracle)
            Proc =
                std::make_unique<TMyOracleStoredProc>("PRC_QDR_AUTHENTICATION", Connection.get());
          else
            Proc = std::make_unique<TMySqlStoredProc>("PRC_QDR_AUTHENTICATION", Connection.get());
          Proc->GetParams()->ParamByName("i_operation")->SetAsString("S");
          Proc->OpenProc();
        });
        return Run;
      }));
    }
  // Results are read only after every run has started, so the stalled cases wait side by side.
  for (auto& Future : Runs) {
    const TRun Run = Future.get();
    EXPECT_EQ(Run.Message, Run.Expected) << Run.Case;
  }
}

TEST(StoredProcBase, EveryOperationIsAbstract) {
  // Overrides nothing, so each call reaches the base implementation.
  struct Bare : TMyStoredProc {};
  Bare bare;
  EXPECT_THROW(bare.OpenProc(), platform::rtl::EAbstractError);
  EXPECT_THROW(bare.GetParams(), platform::rtl::EAbstractError);
  EXPECT_THROW(bare.LoadAllParams(), platform::rtl::EAbstractError);
  try {
    bare.Clone();
  } catch (const platform::rtl::EAbstractError& e) {
    // The base's abstract error carries this fixed text.
    EXPECT_STREQ(e.what(), "Abstract Error");
  }
}

}  // namespace
