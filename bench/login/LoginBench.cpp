// One full "Autenticar DB" login (settings, lookup, bind, user record) on the database road
// and on the directory road, beside the bare work: the same queries with the plain client
// library (statements prepared once, with the same parameters and, on PostgreSQL, the same
// parameter types as the tool) and, on the directory road, one simple bind with libldap.
// Before timing, both sides log in once and must answer the same user. Compare each Login
// line with the Bare line of the same road and backend.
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
#include <utility>
#include <vector>

#include "auth/DBManagerClass.h"
#include "auth/ULoginVelmora.h"
#include "bench/auth/UserDigest.h"
#include "platform/adsi/LdapTestServer.h"
#include "platform/tessrt/TessRt.h"
#include "support/AppDatabase.h"

using testsupport::TAppDatabase;
using testsupport::TBackend;
using userbench::Digest;
using userbench::TRecord;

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

// Connects the tool's database manager to Db, as the window does at start-up.
void ConnectTool(TAppDatabase& Db) {
  auth::TDBManager::ResetInstance();
  Db.WriteTessRtConfig("SQL", Db.SqlConnectionString(), "Esp");
  auth::TDBManager::GetInstance()->Connect(Db.SqlConnectionString(), "SQL");
}

const std::string& RoadUser(bool DirectoryRoad) {
  static const std::string Directory = kDirectoryUser, Database = testsupport::kJuan.UserName;
  return DirectoryRoad ? Directory : Database;
}
const std::string& RoadPassword(bool DirectoryRoad) {
  static const std::string Directory = kDirectoryPassword, Database = testsupport::kJuan.Password;
  return DirectoryRoad ? Directory : Database;
}

// One full login through the tool; the user's digest, or "" when it fails.
std::string ToolLogin(bool DirectoryRoad) {
  int Code = 0;
  auto User = auth::Login(RoadUser(DirectoryRoad), RoadPassword(DirectoryRoad), 0, 13, 1, Code,
                          kSettingsId);
  return Code == 1 && User ? Digest(*User) : std::string();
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

// The parameters of one call of the authentication procedure; a null pointer is a null
// value, as the tool sends every parameter it does not set.
struct TAuthCall {
  const char* Option;
  const char* User = nullptr;
  const char* Password = nullptr;
  bool WithId = false;
};

// The bare SQLite work: the procedures' own statements, prepared once.
class TBareSQLite {
 public:
  explicit TBareSQLite(TAppDatabase& Db) {
    const std::string File = Db.SqlConnectionString().substr(std::string("Data Source=").size());
    sqlite3_open_v2(File.c_str(), &FConn, SQLITE_OPEN_READWRITE, nullptr);
    FAuth = Prepare(Db, "PRC_QDR_AUTHENTICATION");
    FUsers = Prepare(Db, "PRC_USERS");
    for (int C = 0; C < sqlite3_column_count(FUsers); ++C)
      FUserColumns.emplace_back(sqlite3_column_name(FUsers, C));
  }
  ~TBareSQLite() {
    sqlite3_finalize(FAuth);
    sqlite3_finalize(FUsers);
    sqlite3_close_v2(FConn);
  }
  // Runs the authentication statement; the first row's four columns, or none.
  std::vector<std::string> Auth(const TAuthCall& Call) {
    Text(FAuth, ":i_operation", "S");
    Text(FAuth, ":i_option", Call.Option);
    const int Id = sqlite3_bind_parameter_index(FAuth, ":i_id");
    if (Call.WithId)
      sqlite3_bind_int(FAuth, Id, kSettingsId);
    else
      sqlite3_bind_null(FAuth, Id);
    Text(FAuth, ":i_user", Call.User);
    Text(FAuth, ":i_password", Call.Password);
    return Row(FAuth, 4);
  }
  TRecord Users(int Code) {
    Text(FUsers, ":i_operation", "S");
    Text(FUsers, ":i_option", "C");
    sqlite3_bind_int(FUsers, sqlite3_bind_parameter_index(FUsers, ":i_codusuario"), Code);
    sqlite3_bind_int(FUsers, sqlite3_bind_parameter_index(FUsers, ":i_language"), 1);
    return {FUserColumns, Row(FUsers, static_cast<int>(FUserColumns.size()))};
  }

 private:
  sqlite3_stmt* Prepare(TAppDatabase& Db, const char* Name) {
    const std::string Body =
        *Db.Exec(std::string("SELECT body FROM dac_procedures WHERE name = '") + Name + "'")
             .Rows.at(0)
             .at(0);
    sqlite3_stmt* Stmt = nullptr;
    if (sqlite3_prepare_v2(FConn, Body.c_str(), -1, &Stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(FConn));
    return Stmt;
  }
  static void Text(sqlite3_stmt* Stmt, const char* Name, const char* Value) {
    const int Index = sqlite3_bind_parameter_index(Stmt, Name);
    if (Value)
      sqlite3_bind_text(Stmt, Index, Value, -1, SQLITE_TRANSIENT);
    else
      sqlite3_bind_null(Stmt, Index);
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
  std::vector<std::string> FUserColumns;
};

// The bare PostgreSQL work: the same functions through statements prepared once with the
// parameter types the functions declare, as the tool prepares them.
class TBarePostgreSQL {
 public:
  explicit TBarePostgreSQL(TAppDatabase& Db) {
    FConn = userbench::ConnectBare(Db.SqlConnectionString());
    constexpr Oid kText = 25, kInteger = 23;
    const Oid AuthTypes[] = {kText, kText, kInteger, kText, kText};
    Prepare("auth", "SELECT * FROM \"PRC_QDR_AUTHENTICATION\"($1, $2, $3, $4, $5)", AuthTypes, 5);
    const Oid UsersTypes[] = {kText, kText, kInteger, kInteger};
    Prepare("users", "SELECT * FROM \"PRC_USERS\"($1, $2, $3, $4)", UsersTypes, 4);
  }
  ~TBarePostgreSQL() { PQfinish(FConn); }
  std::vector<std::string> Auth(const TAuthCall& Call) {
    const std::string Id = std::to_string(kSettingsId);
    const char* Params[] = {"S", Call.Option, Call.WithId ? Id.c_str() : nullptr, Call.User,
                            Call.Password};
    return Row(PQexecPrepared(FConn, "auth", 5, Params, nullptr, nullptr, 0)).Values;
  }
  TRecord Users(int Code) {
    const std::string CodeText = std::to_string(Code);
    const char* Params[] = {"S", "C", CodeText.c_str(), "1"};
    return Row(PQexecPrepared(FConn, "users", 4, Params, nullptr, nullptr, 0));
  }

 private:
  void Prepare(const char* Name, const char* Sql, const Oid* Types, int Count) {
    PGresult* R = PQprepare(FConn, Name, Sql, Count, Types);
    const bool Ok = PQresultStatus(R) == PGRES_COMMAND_OK;
    PQclear(R);
    if (!Ok) throw std::runtime_error(PQerrorMessage(FConn));
  }
  static TRecord Row(PGresult* R) {
    TRecord Record;
    if (PQresultStatus(R) == PGRES_TUPLES_OK && PQntuples(R) > 0)
      for (int C = 0; C < PQnfields(R); ++C) {
        Record.Columns.emplace_back(PQfname(R, C));
        Record.Values.emplace_back(PQgetvalue(R, 0, C));
      }
    PQclear(R);
    return Record;
  }
  PGconn* FConn = nullptr;
};

// One login of the bare work: settings, lookup or password check, bind, user record; the
// record is empty when the login fails.
template <class TBare>
TRecord BareLogin(TBare& Client, bool DirectoryRoad) {
  const std::string& User = RoadUser(DirectoryRoad);
  const auto Settings = Client.Auth({"E", nullptr, nullptr, true});
  benchmark::DoNotOptimize(Settings);
  std::vector<std::string> Found;
  if (DirectoryRoad) {
    Found = Client.Auth({"C", User.c_str()});
    if (Found.empty() || !BareBind(*Directory())) return {};
  } else {
    const std::string Scrambled =
        platform::tessrt::HashPassword(testsupport::kTestHashKey, RoadPassword(false));
    Found = Client.Auth({"B", User.c_str(), Scrambled.c_str()});
    if (Found.empty()) return {};
  }
  return Client.Users(std::stoi(Found.at(3)));
}

template <class TBare>
std::string BareDigest(TAppDatabase& Db, bool DirectoryRoad) {
  TBare Client(Db);
  const TRecord Record = BareLogin(Client, DirectoryRoad);
  return Record.Values.empty() ? std::string() : Digest(Record);
}

// Both sides log in once and must deliver the same user before either is timed; the
// answer is kept for the other side's line.
bool SidesAgree(benchmark::State& State, TAppDatabase& Db, bool DirectoryRoad) {
  static std::map<std::pair<TBackend, bool>, std::string> Problems;
  const auto Key = std::make_pair(Db.Backend(), DirectoryRoad);
  auto It = Problems.find(Key);
  if (It == Problems.end()) {
    std::string Problem;
    try {
      ConnectTool(Db);
      const std::string Ours = ToolLogin(DirectoryRoad);
      auth::TDBManager::ResetInstance();
      const std::string Peer = Db.Backend() == TBackend::SQLite
                                   ? BareDigest<TBareSQLite>(Db, DirectoryRoad)
                                   : BareDigest<TBarePostgreSQL>(Db, DirectoryRoad);
      if (Ours.empty() || Peer.empty())
        Problem = Ours.empty() ? "the tool's login failed" : "the bare login failed";
      else if (Ours != Peer)
        Problem = "the tool answered " + Ours + ", the bare client " + Peer;
    } catch (const std::exception& E) {
      Problem = E.what();
    }
    It = Problems.emplace(Key, Problem).first;
  }
  if (It->second.empty()) return true;
  State.SkipWithError(It->second.c_str());
  return false;
}

void Login(benchmark::State& State, TBackend Backend, bool DirectoryRoad) {
  TAppDatabase* Db = Database(Backend);
  if (!PrepareRoad(State, Db, DirectoryRoad) || !SidesAgree(State, *Db, DirectoryRoad)) return;
  ConnectTool(*Db);
  const std::string& User = RoadUser(DirectoryRoad);
  const std::string& Password = RoadPassword(DirectoryRoad);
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

template <class TBare>
void Bare(benchmark::State& State, TBackend Backend, bool DirectoryRoad) {
  TAppDatabase* Db = Database(Backend);
  if (!PrepareRoad(State, Db, DirectoryRoad) || !SidesAgree(State, *Db, DirectoryRoad)) return;
  TBare Client(*Db);
  for (auto _ : State) {
    TRecord Record = BareLogin(Client, DirectoryRoad);
    if (Record.Values.empty()) {
      State.SkipWithError("bare login failed");
      break;
    }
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
