// A freshly created application database for tests, on SQLite or PostgreSQL, with the
// schema, the two procedures and a known set of users; dropped again when the object dies.
//
//   auto db = TAppDatabase::Create(TBackend::SQLite);     // or TBackend::PostgreSQL
//   if (!db) GTEST_SKIP() << TAppDatabase::SkipReason();  // no server and none required
//   db->WriteTessRtConfig("SQL", db->SqlConnectionString(), "Esp");  // sets TESSRT_CONFIG
//   db->SetDirectorySettings(2, "LDAP://127.0.0.1:389/dc=x", "uid={0},dc=x", 1);
//   int id = db->AddUser("maria", "Secreta1", true);
//
// PostgreSQL comes from VELMORA_TEST_PGHOST, VELMORA_TEST_PGPORT and VELMORA_TEST_PGUSER
// (superuser, trust authentication). Without them Create returns nullptr, unless
// VELMORA_REQUIRE_SERVERS=1, when it throws. Every database gets a unique name, so tests may
// run in parallel. Passwords are stored as platform::tessrt::HashPassword(kTestHashKey, ...),
// the form _EncryptDB gives under the configuration WriteTessRtConfig writes.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dac/DBAccess.h"
#include "support/TempDir.h"

namespace testsupport {

enum class TBackend { SQLite, PostgreSQL };
// What a fresh database holds besides the schema and the procedures: the test users below,
// or the demo data of auth/sql/<backend>/demo-data.sql.
enum class TContents { TestUsers, DemoData };
const char* BackendName(TBackend Backend);

inline constexpr const char* kTestHashKey = "velmora-test-key";

// Where a PostgreSQL server listens and whom it trusts.
struct TPgServer {
  std::string Host, Port, User;
};

// The users every fresh database holds (ids 1 to 5; language ids 1 Esp, 2 Ing, 3 Por).
struct TSeedUser {
  int Id;
  const char* UserName;
  const char* Password;
  bool Active;
};
inline constexpr TSeedUser kAdmin{1, "admin", "Admin.2024", true};     // every field set
inline constexpr TSeedUser kJuan{2, "jperez", "Clave123", true};       // superior admin, lookups
inline constexpr TSeedUser kInactive{3, "inactivo", "Inact1", false};  // USER_ACTIVE 0
inline constexpr TSeedUser kNulls{4, "nulos", "Nulos1", true};  // dates, lookups, superior null
inline constexpr TSeedUser kOrphan{5, "huerfano", "Orphan1", true};  // superior 999 (no such user)

class TAppDatabase {
 public:
  static std::unique_ptr<TAppDatabase> Create(TBackend Backend,
                                              TContents Contents = TContents::TestUsers);
  // A PostgreSQL database on Server, which need not be the test server.
  static std::unique_ptr<TAppDatabase> CreateOn(const TPgServer& Server,
                                                TContents Contents = TContents::TestUsers);
  // Why Create returned nullptr.
  static std::string SkipReason();
  ~TAppDatabase();

  TBackend Backend() const { return FBackend; }
  // For engine "SQL": "Data Source=<file>" or the PostgreSQL server and catalogue.
  std::string SqlConnectionString() const;
  // For engine "ORACLE" (PostgreSQL only): "user/password@host:port:database".
  std::string OracleConnectionString() const;

  // Writes a run-time library configuration (with kTestHashKey) beside the database and
  // points TESSRT_CONFIG at it. Returns its path.
  std::string WriteTessRtConfig(const std::string& Engine, const std::string& ConnectionString,
                                const std::string& Language) const;

  // Inserts or replaces the directory-settings row Id; nullopt stores null.
  void SetDirectorySettings(int Id, std::optional<std::string> Path,
                            std::optional<std::string> UserString, std::optional<int> Security);
  void RemoveDirectorySettings(int Id);
  // Adds a user with the next free id (from 100 on) and returns it.
  int AddUser(const std::string& UserName, const std::string& Password, bool Active);

  // Runs one statement with "$1".. parameters on the fixture's own connection.
  platform::dac::TResultSet Exec(const std::string& Sql,
                                 const std::vector<platform::dac::TVariant>& Params = {});

 private:
  TAppDatabase() = default;
  // The schema and the procedures (in the folder, for SQLite), then Contents.
  void Fill(TContents Contents);
  void Build();
  void Seed();

  TBackend FBackend = TBackend::SQLite;
  TTempDir FDir{"velmora-appdb"};          // of the SQLite file and the configuration
  std::string FFile;                       // SQLite file
  std::string FHost, FPort, FUser, FName;  // PostgreSQL
  std::unique_ptr<platform::dac::TCustomDAConnection> FConnection;
  int FNextId = 100;
};

// The directory holding auth/sql (the source tree).
std::string SourceDir();

}  // namespace testsupport
