/*
 * Builds throwaway application databases for tests, either as a SQLite file in a temporary
 * directory or as a fresh database on a PostgreSQL server named by environment variables. Create
 * picks the backend, and both routes run Fill, which first builds the schema and procedures from
 * the source tree and then loads either the demo-data script or Seed's fixed rows. Each object
 * owns its connection and, for PostgreSQL, drops its database when destroyed. Further members add
 * rows, quote names for the backend, and hand out connection strings and a TessRt settings file
 * pointing at the database.
 */
#include "support/AppDatabase.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/dac/MSAccess.h"
#include "platform/tessrt/TessRt.h"

namespace testsupport {

namespace fs = std::filesystem;
using platform::dac::TMSConnection;
using platform::dac::TVariant;

namespace {

// Maps an unset variable to "", so callers only test for empty.
std::string Env(const char* Name) {
  const char* v = std::getenv(Name);
  return v ? v : "";
}

// A single function-local string shared by every Create call. It is only ever overwritten, never
// cleared.
std::string& LastSkipReason() {
  static std::string reason;
  return reason;
}

// Throws with the path on a failed open and otherwise returns the whole file.
std::string ReadFile(const std::string& Path) {
  std::ifstream in(Path);
  if (!in) throw std::runtime_error("cannot read " + Path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Combines the process id, a process-wide counter and a random number, for example "4242_1_3137".
// The result holds only digits and "_".
std::string UniqueSuffix() {
  static std::atomic<int> counter{0};
  return std::to_string(getpid()) + "_" + std::to_string(++counter) + "_" +
         std::to_string(std::rand() % 100000);
}

// Passes the server as "host,port" and sets no password. The connection is opened before it is
// returned.
std::unique_ptr<TMSConnection> PgConnection(const std::string& Host, const std::string& Port,
                                            const std::string& User, const std::string& Db) {
  auto c = std::make_unique<TMSConnection>();
  c->SetServer(Host + "," + Port);
  c->SetUsername(User);
  c->SetDatabase(Db);
  c->Open();
  return c;
}

}  // namespace

// Any value other than SQLite is named PostgreSQL.
const char* BackendName(TBackend Backend) {
  return Backend == TBackend::SQLite ? "SQLite" : "PostgreSQL";
}

// Without the override, three parent steps from this file's path lead from
// tests/support/AppDatabase.cpp up to the source root.
std::string SourceDir() {
  std::string env = Env("VELMORA_SOURCE_DIR");
  if (!env.empty()) return env;
  return fs::path(__FILE__).parent_path().parent_path().parent_path().string();
}

std::string TAppDatabase::SkipReason() { return LastSkipReason(); }

// PostgreSQL needs all three variables. Without them Create records a skip reason and returns
// null, or throws instead when VELMORA_REQUIRE_SERVERS is "1".
std::unique_ptr<TAppDatabase> TAppDatabase::Create(TBackend Backend, TContents Contents) {
  if (Backend == TBackend::PostgreSQL) {
    const TPgServer server{Env("VELMORA_TEST_PGHOST"), Env("VELMORA_TEST_PGPORT"),
                           Env("VELMORA_TEST_PGUSER")};
    if (server.Host.empty() || server.Port.empty() || server.User.empty()) {
      LastSkipReason() = "PostgreSQL test server not configured (VELMORA_TEST_PG*)";
      if (Env("VELMORA_REQUIRE_SERVERS") == "1") throw std::runtime_error(LastSkipReason());
      return nullptr;
    }
    return CreateOn(server, Contents);
  }
  std::unique_ptr<TAppDatabase> db(new TAppDatabase());
  db->Fill(Contents);
  return db;
}

// The backend and server must be set before Fill, because Build reads them.
std::unique_ptr<TAppDatabase> TAppDatabase::CreateOn(const TPgServer& Server, TContents Contents) {
  std::unique_ptr<TAppDatabase> db(new TAppDatabase());
  db->FBackend = TBackend::PostgreSQL;
  db->FHost = Server.Host;
  db->FPort = Server.Port;
  db->FUser = Server.User;
  db->Fill(Contents);
  return db;
}

// Fails early if the temporary directory could not be made, since the SQLite file and the settings
// file both live in it.
void TAppDatabase::Fill(TContents Contents) {
  if (!FDir.Made()) throw std::runtime_error("mkdtemp failed");
  Build();
  if (Contents == TContents::DemoData)
    FConnection->ExecScript(ReadFile(SourceDir() + "/auth/sql/" +
                                     (FBackend == TBackend::SQLite ? "sqlite" : "postgres") +
                                     "/demo-data.sql"));
  else
    Seed();
}

void TAppDatabase::Build() {
  std::string sql = SourceDir() + "/auth/sql/";
  if (FBackend == TBackend::SQLite) {
    FFile = FDir.Path() + "/app.db";
    // Creating the file first gives the connection an existing path to open.
    std::ofstream(FFile).close();  // an empty file is an empty SQLite database
    auto c = std::make_unique<TMSConnection>();
    c->SetServer(FFile);
    c->Open();
    FConnection = std::move(c);
    FConnection->ExecScript(ReadFile(sql + "sqlite/schema.sql"));
    FConnection->ExecScript(ReadFile(sql + "sqlite/procedures.sql"));
  } else {
    // FName is set before the database exists, so the destructor's drop covers a CREATE that
    // succeeded even if a later script failed.
    FName = "velmora_t_" + UniqueSuffix();
    // The name is our own, made of letters, digits and "_" only.
    PgConnection(FHost, FPort, FUser, "postgres")->ExecScript("CREATE DATABASE " + FName);
    // The database is created from the server's "postgres" database, then a separate connection is
    // opened to the new one.
    FConnection = PgConnection(FHost, FPort, FUser, FName);
    FConnection->ExecScript(ReadFile(sql + "postgres/schema.sql"));
    FConnection->ExecScript(ReadFile(sql + "postgres/procedures.sql"));
  }
}

// Closes this object's own connection to the database before the drop runs. Errors are caught
// because a destructor must not throw.
TAppDatabase::~TAppDatabase() {
  FConnection.reset();
  try {
    if (FBackend == TBackend::PostgreSQL && !FName.empty())
      PgConnection(FHost, FPort, FUser, "postgres")
          ->ExecScript("DROP DATABASE IF EXISTS " + FName + " WITH (FORCE)");
  } catch (...) {
    // Leaving a throwaway database behind on a throwaway server is harmless.
  }
}

// Placeholders are $1, $2 and so on for both backends.
platform::dac::TResultSet TAppDatabase::Exec(const std::string& Sql,
                                             const std::vector<TVariant>& Params) {
  return FConnection->ExecSQL(Sql, Params);
}

namespace {

// Quotes a name for the backend (PostgreSQL keeps the mixed-case names quoted).
std::string Q(TBackend Backend, const std::string& Name) {
  return Backend == TBackend::PostgreSQL ? "\"" + Name + "\"" : Name;
}

}  // namespace

// Inserts two profiles, then ten lookup tables with codes 10 to 19 in languages 1 to 3, then five
// users with differing null columns. Finally it sets every remaining lookup column of users 1 and
// 2.
void TAppDatabase::Seed() {
  auto q = [&](const std::string& n) { return Q(FBackend, n); };
  Exec("INSERT INTO " + q("PROFILES") + " VALUES ($1, $2)", {"1", "Administrador"});
  Exec("INSERT INTO " + q("PROFILES") + " VALUES ($1, $2)", {"2", "Operador"});
  const char* lookups[] = {"DEPARTMENTS", "NUMBERDEPS", "COUNTRIES", "CITIES", "SITES",
                           "BUILDINGS",   "FLOORS",     "COMPANIES", "CARGOS", "USER_STATUSES"};
  // Index 0 is never used, because the language loop starts at 1.
  const char* languages[] = {"", "Esp", "Ing", "Por"};
  // Lookup l gets code 10 + l in each language. CITIES, at index 3, gets code 13 with the texts
  // "CITIES Esp", "CITIES Ing" and "CITIES Por".
  for (int l = 0; l < 10; ++l)
    for (int lang = 1; lang <= 3; ++lang)
      Exec("INSERT INTO " + q(lookups[l]) + " VALUES ($1, $2, $3)",
           {std::to_string(10 + l), std::to_string(lang),
            std::string(lookups[l]) + " " + languages[lang]});

  std::string insert = "INSERT INTO " + q("USERS") + " (" + q("CodUsuario") + ", " + q("UName") +
                       ", " + q("UserName") + ", " + q("Clave") + ", " + q("USER_ACTIVE") + ", " +
                       q("CodPerfil") + ", " + q("CodJefeInm") + ", " + q("FecExpiracion") + ", " +
                       q("USER_BIRTHDATE") + ", " + q("EMail") + ", " + q("Nivel") + ", " +
                       q("CodDepto") + ", " + q("USS_ID") + ", " + q("Cha_id") +
                       ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)";
  // Hashes with kTestHashKey, the same key WriteTessRtConfig writes, so the library's hash of a
  // test password matches the stored one.
  auto hash = [](const char* p) { return platform::tessrt::HashPassword(kTestHashKey, p); };
  Exec(insert,
       {"1", "Administrador General", kAdmin.UserName, hash(kAdmin.Password), "1", "1", TVariant(),
        "2030-12-31 00:00:00", "1980-05-17 00:00:00", "admin@velmora.test", "9", "10", "19", "18"});
  Exec(insert, {"2", "Juan Perez", kJuan.UserName, hash(kJuan.Password), "1", "2", "1",
                "2031-01-15 00:00:00", "1990-02-03 00:00:00", "jperez@velmora.test", "3", "10",
                "19", "18"});
  // Has USER_ACTIVE "0" and most optional columns null.
  Exec(insert, {"3", "Usuario Inactivo", kInactive.UserName, hash(kInactive.Password), "0", "2",
                "1", TVariant(), TVariant(), TVariant(), "1", TVariant(), TVariant(), TVariant()});
  // Leaves every column null except id, login, password and the active flag.
  Exec(insert,
       {"4", TVariant(), kNulls.UserName, hash(kNulls.Password), "1", TVariant(), TVariant(),
        TVariant(), TVariant(), TVariant(), TVariant(), TVariant(), TVariant(), TVariant()});
  // Its boss code 999 belongs to no user.
  Exec(insert,
       {"5", "Sin Jefe", kOrphan.UserName, hash(kOrphan.Password), "1", "2", "999", TVariant(),
        TVariant(), TVariant(), TVariant(), TVariant(), TVariant(), TVariant()});
  // Every remaining lookup of admin and jperez, so that all ten pairs are filled.
  for (const char* column :
       {"NUMBERDEPID", "COUNTRYID", "CITYID", "SITEID", "BUILDINGID", "FLOORID", "COMPANYID"}) {
    // A column's code is 10 plus its position in the list below. CITYID is at position 3 and gets
    // 13, matching the CITIES rows.
    int code = 10;
    for (const char* l : {"CodDepto", "NUMBERDEPID", "COUNTRYID", "CITYID", "SITEID", "BUILDINGID",
                          "FLOORID", "COMPANYID", "Cha_id", "USS_ID"}) {
      if (std::string(l) == column) break;
      ++code;
    }
    Exec("UPDATE " + q("USERS") + " SET " + q(column) + " = $1 WHERE " + q("CodUsuario") +
             " IN (1, 2)",
         {std::to_string(code)});
  }
}

// Deleting first lets a repeated call with the same Id replace the row rather than add one. An
// empty Security becomes a null value, and any other value becomes decimal text.
void TAppDatabase::SetDirectorySettings(int Id, std::optional<std::string> Path,
                                        std::optional<std::string> UserString,
                                        std::optional<int> Security) {
  RemoveDirectorySettings(Id);
  auto q = [&](const std::string& n) { return Q(FBackend, n); };
  Exec("INSERT INTO " + q("DIRECTORY_SETTINGS") + " VALUES ($1, $2, $3, $4)",
       {std::to_string(Id), Path, UserString,
        Security ? TVariant(std::to_string(*Security)) : TVariant()});
}

void TAppDatabase::RemoveDirectorySettings(int Id) {
  Exec("DELETE FROM " + Q(FBackend, "DIRECTORY_SETTINGS") + " WHERE " + Q(FBackend, "ID") + " = $1",
       {std::to_string(Id)});
}

// Takes ids from FNextId in turn and fills only five columns, with the login also used as UName.
// The remaining columns are left to the table's defaults.
int TAppDatabase::AddUser(const std::string& UserName, const std::string& Password, bool Active) {
  int id = FNextId++;
  auto q = [&](const std::string& n) { return Q(FBackend, n); };
  Exec("INSERT INTO " + q("USERS") + " (" + q("CodUsuario") + ", " + q("UName") + ", " +
           q("UserName") + ", " + q("Clave") + ", " + q("USER_ACTIVE") +
           ") VALUES ($1, $2, $3, "
           "$4, $5)",
       {std::to_string(id), UserName, UserName,
        platform::tessrt::HashPassword(kTestHashKey, Password), Active ? "1" : "0"});
  return id;
}

std::string TAppDatabase::SqlConnectionString() const {
  if (FBackend == TBackend::SQLite) return "Data Source=" + FFile;
  // Carries no password, for example "User ID=u;Data Source=h,5432;Initial Catalog=" followed by
  // the generated name.
  return "User ID=" + FUser + ";Data Source=" + FHost + "," + FPort + ";Initial Catalog=" + FName;
}

std::string TAppDatabase::OracleConnectionString() const {
  // SQLite has no such form, so this returns "".
  if (FBackend == TBackend::SQLite) return "";
  // Trust authentication ignores the password, but the string needs its three parts.
  return FUser + "/unused@" + FHost + ":" + FPort + ":" + FName;
}

// Overwrites tessrt.conf in the temporary directory with all four keys, one per line. It then
// points TESSRT_CONFIG at that file for the whole process, so later library calls read it.
std::string TAppDatabase::WriteTessRtConfig(const std::string& Engine,
                                            const std::string& ConnectionString,
                                            const std::string& Language) const {
  std::string path = FDir.Path() + "/tessrt.conf";
  std::ofstream out(path);
  out << "Engine=" << Engine << "\nConnectionString=" << ConnectionString
      << "\nLanguage=" << Language << "\nHashKey=" << kTestHashKey << "\n";
  out.close();
  setenv("TESSRT_CONFIG", path.c_str(), 1);
  return path;
}

}  // namespace testsupport
