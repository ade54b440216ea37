// GetUser end to end (wrapper, procedure call, row, record) beside the bare client running
// the same query (prepared once; on PostgreSQL with the parameter types the tool gives), on
// SQLite and on PostgreSQL over loopback (skipped without VELMORA_TEST_PG*). Before timing,
// both sides fetch the user once and must answer the same user. Compare each GetUser line with
// the Bare line of its backend.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "auth/DBManagerClass.h"
#include "auth/UCatalogueUsers.h"
#include "bench/auth/UserDigest.h"
#include "support/AppDatabase.h"

using testsupport::TAppDatabase;
using testsupport::TBackend;
using userbench::TRecord;

namespace {

const int kUser = testsupport::kJuan.Id;

// One database per backend for the whole run; nullptr when the backend is unavailable.
TAppDatabase* Database(TBackend Backend) {
  static std::map<TBackend, std::unique_ptr<TAppDatabase>> databases;
  auto it = databases.find(Backend);
  if (it == databases.end()) it = databases.emplace(Backend, TAppDatabase::Create(Backend)).first;
  return it->second.get();
}

void ConnectManager(TAppDatabase& Db) {
  auth::TDBManager::ResetInstance();
  Db.WriteTessRtConfig("SQL", Db.SqlConnectionString(), "Esp");
  auth::TDBManager::GetInstance()->Connect(Db.SqlConnectionString(), "SQL");
}

// The users procedure's own statement, prepared once; a call reads every column of the
// first row as text.
class TBareSQLite {
 public:
  explicit TBareSQLite(TAppDatabase& Db) {
    const std::string file = Db.SqlConnectionString().substr(std::string("Data Source=").size());
    const std::string body =
        *Db.Exec("SELECT body FROM dac_procedures WHERE name = 'PRC_USERS'").Rows.at(0).at(0);
    sqlite3_open_v2(file.c_str(), &FConn, SQLITE_OPEN_READWRITE, nullptr);
    if (sqlite3_prepare_v2(FConn, body.c_str(), -1, &FStmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(FConn));
    for (int c = 0; c < sqlite3_column_count(FStmt); ++c)
      FColumns.emplace_back(sqlite3_column_name(FStmt, c));
  }
  ~TBareSQLite() {
    sqlite3_finalize(FStmt);
    sqlite3_close_v2(FConn);
  }
  TBareSQLite(const TBareSQLite&) = delete;
  TBareSQLite& operator=(const TBareSQLite&) = delete;

  const std::vector<std::string>& Columns() const { return FColumns; }
  std::vector<std::string> Values(int Code) {
    Text(":i_operation", "S");
    Text(":i_option", "C");
    sqlite3_bind_int(FStmt, sqlite3_bind_parameter_index(FStmt, ":i_codusuario"), Code);
    sqlite3_bind_int(FStmt, sqlite3_bind_parameter_index(FStmt, ":i_language"), 1);
    std::vector<std::string> values;
    if (sqlite3_step(FStmt) == SQLITE_ROW) {
      values.resize(FColumns.size());
      for (size_t c = 0; c < FColumns.size(); ++c)
        if (auto* text = sqlite3_column_text(FStmt, static_cast<int>(c)))
          values[c] = reinterpret_cast<const char*>(text);
    }
    sqlite3_reset(FStmt);
    return values;
  }

 private:
  void Text(const char* Name, const char* Value) {
    sqlite3_bind_text(FStmt, sqlite3_bind_parameter_index(FStmt, Name), Value, -1,
                      SQLITE_TRANSIENT);
  }
  sqlite3* FConn = nullptr;
  sqlite3_stmt* FStmt = nullptr;
  std::vector<std::string> FColumns;
};

// The users function through a statement prepared once with the parameter types the tool
// gives; a call reads every column of the first row as text.
class TBarePostgreSQL {
 public:
  explicit TBarePostgreSQL(TAppDatabase& Db) {
    FConn = userbench::ConnectBare(Db.SqlConnectionString());
    constexpr Oid kText = 25, kInteger = 23;
    const Oid types[] = {kText, kText, kInteger, kInteger};
    PGresult* r = PQprepare(FConn, "bare", "SELECT * FROM \"PRC_USERS\"($1, $2, $3, $4)", 4, types);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) throw std::runtime_error(PQerrorMessage(FConn));
    r = PQdescribePrepared(FConn, "bare");
    for (int c = 0; c < PQnfields(r); ++c) FColumns.emplace_back(PQfname(r, c));
    PQclear(r);
  }
  ~TBarePostgreSQL() { PQfinish(FConn); }
  TBarePostgreSQL(const TBarePostgreSQL&) = delete;
  TBarePostgreSQL& operator=(const TBarePostgreSQL&) = delete;

  const std::vector<std::string>& Columns() const { return FColumns; }
  std::vector<std::string> Values(int Code) {
    const std::string code = std::to_string(Code);
    const char* params[] = {"S", "C", code.c_str(), "1"};
    PGresult* r = PQexecPrepared(FConn, "bare", 4, params, nullptr, nullptr, 0);
    std::vector<std::string> values;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
      for (int c = 0; c < PQnfields(r); ++c) values.emplace_back(PQgetvalue(r, 0, c));
    PQclear(r);
    return values;
  }

 private:
  PGconn* FConn = nullptr;
  std::vector<std::string> FColumns;
};

template <class TBare>
std::string BareDigest(TAppDatabase& Db) {
  TBare client(Db);
  const TRecord record{client.Columns(), client.Values(kUser)};
  return record.Values.empty() ? std::string() : userbench::Digest(record);
}

// Both sides fetch the user once and must answer the same one before either is timed; the
// answer is kept for the other side's line. False (the line skipped) when the backend is
// missing or the sides differ.
bool SidesAgree(benchmark::State& State, TBackend Backend) {
  static std::map<TBackend, std::string> problems;
  auto it = problems.find(Backend);
  if (it == problems.end()) {
    std::string problem;
    TAppDatabase* db = Database(Backend);
    try {
      if (db == nullptr) throw std::runtime_error("PostgreSQL test server not configured");
      ConnectManager(*db);
      auto user = auth::TUsersCatalogue::GetInstance()->GetUser(kUser);
      const std::string ours = user ? userbench::Digest(*user) : std::string();
      auth::TDBManager::ResetInstance();
      const std::string peer = Backend == TBackend::SQLite ? BareDigest<TBareSQLite>(*db)
                                                           : BareDigest<TBarePostgreSQL>(*db);
      if (ours.empty() || peer.empty())
        problem = ours.empty() ? "GetUser found no user" : "the bare client found no user";
      else if (ours != peer)
        problem = "GetUser answered " + ours + ", the bare client " + peer;
    } catch (const std::exception& e) {
      problem = e.what();
    }
    it = problems.emplace(Backend, problem).first;
  }
  if (it->second.empty()) return true;
  State.SkipWithError(it->second.c_str());
  return false;
}

void GetUser(benchmark::State& State, TBackend Backend) {
  if (!SidesAgree(State, Backend)) return;
  ConnectManager(*Database(Backend));
  for (auto _ : State) {
    auto user = auth::TUsersCatalogue::GetInstance()->GetUser(kUser);
    benchmark::DoNotOptimize(user);
  }
  auth::TDBManager::ResetInstance();
}

void BareSQLite(benchmark::State& State) {
  if (!SidesAgree(State, TBackend::SQLite)) return;
  TBareSQLite client(*Database(TBackend::SQLite));
  for (auto _ : State) {
    auto values = client.Values(kUser);
    benchmark::DoNotOptimize(values);
  }
}

void BarePostgreSQL(benchmark::State& State) {
  if (!SidesAgree(State, TBackend::PostgreSQL)) return;
  TBarePostgreSQL client(*Database(TBackend::PostgreSQL));
  for (auto _ : State) {
    auto values = client.Values(kUser);
    benchmark::DoNotOptimize(values);
  }
}

}  // namespace

BENCHMARK_CAPTURE(GetUser, SQLite, TBackend::SQLite);
BENCHMARK(BareSQLite);
BENCHMARK_CAPTURE(GetUser, PostgreSQL, TBackend::PostgreSQL);
BENCHMARK(BarePostgreSQL);

BENCHMARK_MAIN();
