// GetUser end to end (wrapper, procedure call, row, record) beside the bare client running
// the same query, on SQLite and on PostgreSQL over loopback (skipped without
// VELMORA_TEST_PG*). Compare each GetUser line with the Bare line of its backend.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>

#include "auth/DBManagerClass.h"
#include "auth/UCatalogueUsers.h"
#include "support/AppDatabase.h"

using testsupport::TAppDatabase;
using testsupport::TBackend;

namespace {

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

void GetUser(benchmark::State& State, TBackend Backend) {
  TAppDatabase* db = Database(Backend);
  if (db == nullptr) {
    State.SkipWithError("PostgreSQL test server not configured");
    return;
  }
  ConnectManager(*db);
  for (auto _ : State) {
    auto user = auth::TUsersCatalogue::GetInstance()->GetUser(testsupport::kJuan.Id);
    benchmark::DoNotOptimize(user);
  }
}

void BareSQLite(benchmark::State& State) {
  TAppDatabase* db = Database(TBackend::SQLite);
  std::string file = db->SqlConnectionString().substr(std::string("Data Source=").size());
  std::string body =
      *db->Exec("SELECT body FROM dac_procedures WHERE name = 'PRC_USERS'").Rows.at(0).at(0);
  sqlite3* conn = nullptr;
  sqlite3_open_v2(file.c_str(), &conn, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(conn, body.c_str(), -1, &stmt, nullptr);
  for (auto _ : State) {
    sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":i_operation"), "S", 1,
                      SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, sqlite3_bind_parameter_index(stmt, ":i_option"), "C", 1,
                      SQLITE_TRANSIENT);
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":i_codusuario"), 2);
    sqlite3_bind_int(stmt, sqlite3_bind_parameter_index(stmt, ":i_language"), 1);
    std::string values[50];
    if (sqlite3_step(stmt) == SQLITE_ROW)
      for (int c = 0; c < 50; ++c)
        if (auto* text = sqlite3_column_text(stmt, c))
          values[c] = reinterpret_cast<const char*>(text);
    benchmark::DoNotOptimize(values);
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close_v2(conn);
}

void BarePostgreSQL(benchmark::State& State) {
  TAppDatabase* db = Database(TBackend::PostgreSQL);
  if (db == nullptr) {
    State.SkipWithError("PostgreSQL test server not configured");
    return;
  }
  // "User ID=u;Data Source=host,port;Initial Catalog=db"
  auto settings = auth::SplitSqlConnectionString(db->SqlConnectionString());
  size_t comma = settings.DataSource.find(',');
  std::string host = settings.DataSource.substr(0, comma);
  std::string port = settings.DataSource.substr(comma + 1);
  const char* keys[] = {"host", "port", "dbname", "user", nullptr};
  const char* values[] = {host.c_str(), port.c_str(), settings.InitialCatalog.c_str(),
                          settings.UserID.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  PQclear(PQprepare(conn, "bare", "SELECT * FROM \"PRC_USERS\"($1, $2, $3, $4)", 4, nullptr));
  const char* params[] = {"S", "C", "2", "1"};
  for (auto _ : State) {
    PGresult* r = PQexecPrepared(conn, "bare", 4, params, nullptr, nullptr, 0);
    std::string row[50];
    if (PQntuples(r) > 0)
      for (int c = 0; c < 50 && c < PQnfields(r); ++c) row[c] = PQgetvalue(r, 0, c);
    benchmark::DoNotOptimize(row);
    PQclear(r);
  }
  PQfinish(conn);
}

}  // namespace

BENCHMARK_CAPTURE(GetUser, SQLite, TBackend::SQLite);
BENCHMARK(BareSQLite);
BENCHMARK_CAPTURE(GetUser, PostgreSQL, TBackend::PostgreSQL);
BENCHMARK(BarePostgreSQL);

BENCHMARK_MAIN();
