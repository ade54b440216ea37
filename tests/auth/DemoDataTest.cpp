// The demo that scripts/demo prepares: its users sign in with the passwords the README gives.
#include <gtest/gtest.h>

#include <cstdlib>

#include "auth/DBManagerClass.h"
#include "auth/TessRt.h"
#include "auth/UCatalogueUsers.h"
#include "support/AppDatabase.h"
#include "support/TessRtConfigDir.h"

using namespace auth;

namespace {

// On SQLite the demo as scripts/demo prepares it; on PostgreSQL the demo data beside the
// schema, loaded into a fresh database as the README tells.
class DemoDataTest : public ::testing::TestWithParam<testsupport::TBackend> {
 protected:
  // Both branches leave a settings file in Config's folder, and the manager connects from what
  // that file says, just as the demo itself would.
  void SetUp() override {
    if (GetParam() == testsupport::TBackend::SQLite) {
      // The demo writes its run-time configuration, tessrt.conf, into the folder it is given.
      std::string command = "VELMORA_DEMO_DIR=" + Config.Dir() + " " + testsupport::SourceDir() +
                            "/scripts/demo --prepare-only >/dev/null";
      // A nonzero exit status from the demo script fails set-up, so the test body never runs.
      ASSERT_EQ(std::system(command.c_str()), 0);
    } else {
      Db = testsupport::TAppDatabase::Create(GetParam(), testsupport::TContents::DemoData);
      // With no PostgreSQL server to reach, the case is skipped with the support code's reason
      // rather than failed.
      if (!Db) GTEST_SKIP() << testsupport::TAppDatabase::SkipReason();
      Config.Write("Engine=SQL\nConnectionString=" + Db->SqlConnectionString() +
                   "\nLanguage=Esp\nHashKey=velmora-demo-key\n");
    }
    // Dropping any manager an earlier test left connected, so Connect reads the settings just
    // written.
    TDBManager::ResetInstance();
    TDBManager::GetInstance()->Connect(LoadDirectConnection(), LoadEngine());
  }
  void TearDown() override { TDBManager::ResetInstance(); }

  // CodUsuario of a database login, or -1 when no row comes back.
  int Login(const std::string& User, const std::string& Password) {
    auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
    proc->GetParams()->ParamByName("i_operation")->SetAsString("S");
    proc->GetParams()->ParamByName("i_option")->SetAsString("B");
    proc->GetParams()->ParamByName("i_user")->SetAsString(User);
    // Stored passwords are hashes made with the configured HashKey, so the plain text must go
    // through EncryptDB to match.
    proc->GetParams()->ParamByName("i_password")->SetAsString(EncryptDB(Password));
    TCustomDADataSet* r = proc->OpenProc();
    // An empty result set means the name and password pair matched no user.
    return r->IsEmpty() ? -1 : r->FieldByName("CodUsuario")->AsInteger();
  }

  testsupport::TTessRtConfigDir Config;
  std::unique_ptr<testsupport::TAppDatabase> Db;
};

TEST_P(DemoDataTest, DemoUsersSignInWithTheirPasswords) {
  EXPECT_EQ(TDBManager::GetInstance()->Engine, "SQL");
  EXPECT_EQ(TDBManager::GetInstance()->GetLanguage(), "Esp");
  // Codes 1 to 3 follow the demo's users; the third is inactive, yet option B still returns its
  // row.
  EXPECT_EQ(Login("admin", "Admin.2024"), 1);
  EXPECT_EQ(Login("jperez", "Clave123"), 2);
  EXPECT_EQ(Login("inactivo", "Inact1"), 3);
  // A password that is right for another user gives no row, since each password counts only with
  // its own name.
  EXPECT_EQ(Login("admin", "Clave123"), -1);
}

// Option E returns the directory settings of user 2; the demo keeps that row but with all three
// columns null.
TEST_P(DemoDataTest, DirectoryRowExistsButIsSwitchedOff) {
  auto proc = TDBManager::GetInstance()->CreateStoredProc("PRC_QDR_AUTHENTICATION");
  proc->GetParams()->ParamByName("i_operation")->SetAsString("S");
  proc->GetParams()->ParamByName("i_option")->SetAsString("E");
  proc->GetParams()->ParamByName("i_id")->SetAsInteger(2);
  TCustomDADataSet* r = proc->OpenProc();
  ASSERT_FALSE(r->IsEmpty());
  EXPECT_TRUE(r->FieldByName("PATH")->IsNull());
  EXPECT_TRUE(r->FieldByName("USER_STRING")->IsNull());
  EXPECT_TRUE(r->FieldByName("SECURITY")->IsNull());
}

TEST_P(DemoDataTest, RecordsCarrySuperiorLookupsAndActiveFlag) {
  auto juan = TUsersCatalogue::GetInstance()->GetUser(2);
  ASSERT_NE(juan, nullptr);
  // Superior, city and status come from lookups joined to the user row, the status code arriving
  // as text.
  EXPECT_EQ(juan->Boss->Name, "Administrador General");
  EXPECT_EQ(juan->City->Description, "Santiago");
  EXPECT_EQ(juan->Status->Code, "19");
  auto inactive = TUsersCatalogue::GetInstance()->GetUser(3);
  ASSERT_NE(inactive, nullptr);
  EXPECT_EQ(inactive->GetActive(), 0);
}

// Each test runs once per backend, named after it.
INSTANTIATE_TEST_SUITE_P(Backends, DemoDataTest,
                         ::testing::Values(testsupport::TBackend::SQLite,
                                           testsupport::TBackend::PostgreSQL),
                         [](const auto& Info) { return testsupport::BackendName(Info.param); });

}  // namespace
