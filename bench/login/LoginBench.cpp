// One full "Autenticar DB" login (settings, lookup, bind, user record) on the database road
// and on the directory road, beside the bare work: the same queries with the plain client
// library (statements prepared once) and, on the directory road, one simple bind with
// libldap. Compare each Login line with the Bare line of the same road and backend.
// Needs VELMORA_TEST_PG* for PostgreSQL and VELMORA_TEST_LDAP_* for the directory road;
// lines whose server is missing are skipped.
#include <benchmark/benchmark.h>
#include <ldap.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "auth/DBManagerClass.h"
#include "auth/ULoginVelmora.h"
#include "platform/adsi/LdapTestServer.h"
#include "platform/tessrt/TessRt.h"
#include "support/AppDatabase.h"

using testsupport::TAppDatabase;
using testsupport::TBackend;

namespace {

constexpr int kSettingsId = 2;
constexpr const char* kDirectoryUser = "alice";
constexpr const char* kDirectoryPassword = ldaptest::kAlicePassword;

using TDirectory = ldaptest::TLdapTestServer;

// Only the address and the base: the road binds in plain text and needs no URI or CA.
const TDirectory* Directory() {
  static const TDirectory* Dir = []() -> const TDirectory* {
    const char* HostPort = std::getenv("VELMORA_TEST_LDAP_HOSTPORT");
    const char* Base = std::getenv("VELMORA_TEST_LDAP_BASE");
    if (!HostPort || !Base) return nullptr;
    return new TDirectory{"", HostPort, Base, ""};
  }();
  return Dir;
}

// One database per backend for the whole run, with the directory user added; nullptr when
// the backend is unavailable.
TAppDatabase* Database(TBackend Backend) {
  static std::map<TBackend, std::unique_ptr<TAppDatabase>> Databases;
  auto It = Databases.find(Backend);
  if (It == Databases.end()) {
    auto Db = TAppDatabase::Create(Backend);
    if (Db) Db->AddUser(kDirectoryUser, "db-password", true);
    It = Databases.emplace(Backend, std::move(Db)).first;
  }
  return It->second.get();
}

// Chooses the road: a settings row for the directory (fast bind) or none.
bool PrepareRoad(benchmark::State& State, TAppDatabase* Db, bool DirectoryRoad) {
  if (!Db) {
    State.SkipWithError("PostgreSQL test server not configured");
    return false;
  }
  if (DirectoryRoad) {
    const TDirectory* Dir = Directory();
    if (!Dir) {
      State.SkipWithError("directory test server not configured");
      return false;
    }
    Db->SetDirectorySettings(kSettingsId, "LDAP://" + Dir->HostPort + "/" + Dir->Base,
                             "uid={0}," + ldaptest::PeopleDn(*Dir), 0);
  } else {
    Db->RemoveDirectorySettings(kSettingsId);
  }
  return true;
}

void Login(benchmark::State& State, TBackend Backend, bool DirectoryRoad) {
  TAppDatabase* Db = Database(Backend);
  if (!PrepareRoad(State, Db, DirectoryRoad)) return;
  auth::TDBManager::ResetInstance();
  Db->WriteTessRtConfig("SQL", Db->SqlConnectionString(), "Esp");
  auth::TDBManager::GetInstance()->Connect(Db->SqlConnectionString(), "SQL");
  const std::string User = DirectoryRoad ? kDirectoryUser : testsupport::kJuan.UserName;
  const std::string Password = DirectoryRoad ? kDirectoryPassword : testsupport::kJuan.Password;
  for (auto _ : State) {
    int Code = 0;
    auto Result = auth::Login(User, Password, 0, 13, 1, Code, kSettingsId);
    if (Code != 1) {
      State.SkipWithError("login failed");
      break;
    }
    benchmark::DoNotOptimize(Result);
  }
  auth::TDBManager::ResetInstance();
}

// One simple bind on a new connection, as the directory road makes.
bool BareBind(const TDirectory& Dir) {
  LDAP* Ld = nullptr;
  const std::string Uri = "ldap://" + Dir.HostPort;
  if (ldap_initialize(&Ld, Uri.c_str()) != LDAP_SUCCESS) return false;
  const int Version = LDAP_VERSION3;
  ldap_set_option(Ld, LDAP_OPT_PROTOCOL_VERSION, &Version);
  std::string Pw = kDirectoryPassword;
  berval Cred{static_cast<ber_len_t>(Pw.size()), Pw.data()};
  const int Rc = ldap_sasl_bind_s(Ld, ldaptest::UserDn(Dir, kDirectoryUser).c_str(),
                                  LDAP_SASL_SIMPLE, &Cred, nullptr, nullptr, nullptr);
  ldap_unbind_ext_s(Ld, nullptr, nullptr);
  return Rc == LDAP_SUCCESS;
}

// The bare SQLite work: the procedures' own statements, prepared once.
class TBareSQLite {
 public:
  explicit TBareSQLite(TAppDatabase& Db) {
    const std::string File = Db.SqlConnectionString().substr(std::string("Data Source=").size());
    sqlite3_open_v2(File.c_str(), &FConn, SQLITE_OPEN_READWRITE, nullptr);
    FAuth = Prepare(Db, "PRC_QDR_AUTHENTICATION");
    FUsers = Prepare(Db, "PRC_USERS");
  }
  ~TBareSQLite() {
    sqlite3_finalize(FAuth);
    sqlite3_finalize(FUsers);
    sqlite3_close_v2(FConn);
  }
  // Runs the authentication statement; the first row's four columns, or none.
  std::vector<std::string> Auth(const char* Option, const std::string& User,
                                const std::string& Password) {
    Text(FAuth, ":i_operation", "S");
    Text(FAuth, ":i_option", Option);
    sqlite3_bind_int(FAuth, sqlite3_bind_parameter_index(FAuth, ":i_id"), kSettingsId);
    Text(FAuth, ":i_user", User);
    Text(FAuth, ":i_password", Password);
    return Row(FAuth, 4);
  }
  std::vector<std::string> Users(int Code) {
    Text(FUsers, ":i_operation", "S");
    Text(FUsers, ":i_option", "C");
    sqlite3_bind_int(FUsers, sqlite3_bind_parameter_index(FUsers, ":i_codusuario"), Code);
    sqlite3_bind_int(FUsers, sqlite3_bind_parameter_index(FUsers, ":i_language"), 1);
    return Row(FUsers, 50);
  }

 private:
  sqlite3_stmt* Prepare(TAppDatabase& Db, const char* Name) {
    const std::string Body =
        *Db.Exec(std::string("SELECT body FROM dac_procedures WHERE name = '") + Name + "'")
             .Rows.at(0)
             .at(0);
    sqlite3_stmt* Stmt = nullptr;
    sqlite3_prepare_v2(FConn, Body.c_str(), -1, &Stmt, nullptr);
    return Stmt;
  }
  static void Text(sqlite3_stmt* Stmt, const char* Name, const std::string& Value) {
    sqlite3_bind_text(Stmt, sqlite3_bind_parameter_index(Stmt, Name), Value.c_str(),
                      static_cast<int>(Value.size()), SQLITE_TRANSIENT);
  }
  static std::vector<std::string> Row(sqlite3_stmt* Stmt, int Columns) {
    std::vector<std::string> Values;
    if (sqlite3_step(Stmt) == SQLITE_ROW) {
      Values.resize(static_cast<size_t>(Columns));
      for (int C = 0; C < Columns; ++C)
        if (auto* T = sqlite3_column_text(Stmt, C)) Values[C] = reinterpret_cast<const char*>(T);
    }
    sqlite3_reset(Stmt);
    return Values;
  }
  sqlite3* FConn = nullptr;
  sqlite3_stmt* FAuth = nullptr;
  sqlite3_stmt* FUsers = nullptr;
};

// The bare PostgreSQL work: the same functions through prepared statements.
class TBarePostgreSQL {
 public:
  explicit TBarePostgreSQL(TAppDatabase& Db) {
    auto Settings = auth::SplitSqlConnectionString(Db.SqlConnectionString());
    const size_t Comma = Settings.DataSource.find(',');
    const std::string Host = Settings.DataSource.substr(0, Comma);
    const std::string Port = Settings.DataSource.substr(Comma + 1);
    const char* Keys[] = {"host", "port", "dbname", "user", nullptr};
    const char* Values[] = {Host.c_str(), Port.c_str(), Settings.InitialCatalog.c_str(),
                            Settings.UserID.c_str(), nullptr};
    FConn = PQconnectdbParams(Keys, Values, 0);
    PQclear(PQprepare(FConn, "auth", "SELECT * FROM \"PRC_QDR_AUTHENTICATION\"($1, $2, $3, $4, $5)",
                      5, nullptr));
    PQclear(PQprepare(FConn, "users", "SELECT * FROM \"PRC_USERS\"($1, $2, $3, $4)", 4, nullptr));
  }
  ~TBarePostgreSQL() { PQfinish(FConn); }
  std::vector<std::string> Auth(const char* Option, const std::string& User,
                                const std::string& Password) {
    const std::string Id = std::to_string(kSettingsId);
    const char* Params[] = {"S", Option, Id.c_str(), User.c_str(), Password.c_str()};
    return Row(PQexecPrepared(FConn, "auth", 5, Params, nullptr, nullptr, 0));
  }
  std::vector<std::string> Users(int Code) {
    const std::string CodeText = std::to_string(Code);
    const char* Params[] = {"S", "C", CodeText.c_str(), "1"};
    return Row(PQexecPrepared(FConn, "users", 4, Params, nullptr, nullptr, 0));
  }

 private:
  static std::vector<std::string> Row(PGresult* R) {
    std::vector<std::string> Values;
    if (PQntuples(R) > 0)
      for (int C = 0; C < PQnfields(R); ++C) Values.emplace_back(PQgetvalue(R, 0, C));
    PQclear(R);
    return Values;
  }
  PGconn* FConn = nullptr;
};

template <class TBare>
void Bare(benchmark::State& State, TBackend Backend, bool DirectoryRoad) {
  TAppDatabase* Db = Database(Backend);
  if (!PrepareRoad(State, Db, DirectoryRoad)) return;
  TBare Client(*Db);
  const TDirectory* Dir = Directory();
  const std::string User = DirectoryRoad ? kDirectoryUser : testsupport::kJuan.UserName;
  for (auto _ : State) {
    const auto Settings = Client.Auth("E", User, "");
    std::vector<std::string> Found;
    bool Ok;
    if (DirectoryRoad) {
      Found = Client.Auth("C", User, "");
      Ok = !Found.empty() && BareBind(*Dir);
    } else {
      const std::string Scrambled =
          platform::tessrt::HashPassword(testsupport::kTestHashKey, testsupport::kJuan.Password);
      Found = Client.Auth("B", User, Scrambled);
      Ok = !Found.empty();
    }
    if (!Ok) {
      State.SkipWithError("bare login failed");
      break;
    }
    auto Record = Client.Users(std::stoi(Found.at(3)));
    benchmark::DoNotOptimize(Settings);
    benchmark::DoNotOptimize(Record);
  }
}

void BareSQLite(benchmark::State& State, bool DirectoryRoad) {
  Bare<TBareSQLite>(State, TBackend::SQLite, DirectoryRoad);
}
void BarePostgreSQL(benchmark::State& State, bool DirectoryRoad) {
  Bare<TBarePostgreSQL>(State, TBackend::PostgreSQL, DirectoryRoad);
}

}  // namespace

BENCHMARK_CAPTURE(Login, SQLite_DatabaseRoad, TBackend::SQLite, false);
BENCHMARK_CAPTURE(BareSQLite, DatabaseRoad, false);
BENCHMARK_CAPTURE(Login, SQLite_DirectoryRoad, TBackend::SQLite, true);
BENCHMARK_CAPTURE(BareSQLite, DirectoryRoad, true);
BENCHMARK_CAPTURE(Login, PostgreSQL_DatabaseRoad, TBackend::PostgreSQL, false);
BENCHMARK_CAPTURE(BarePostgreSQL, DatabaseRoad, false);
BENCHMARK_CAPTURE(Login, PostgreSQL_DirectoryRoad, TBackend::PostgreSQL, true);
BENCHMARK_CAPTURE(BarePostgreSQL, DirectoryRoad, true);

BENCHMARK_MAIN();
