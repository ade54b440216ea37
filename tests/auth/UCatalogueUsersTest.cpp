#include <gtest/gtest.h>

#include "auth/DBManagerClass.h"
#include "auth/UCatalogueUsers.h"
#include "platform/rtl/DateUtils.h"
#include "support/AppDatabase.h"

using namespace auth;
using testsupport::TAppDatabase;
using testsupport::TBackend;

namespace {

class UsersCatalogueTest : public ::testing::TestWithParam<std::tuple<TBackend, const char*>> {
 protected:
  void SetUp() override {
    auto [backend, engine] = GetParam();
    Db = TAppDatabase::Create(backend);
    if (!Db) GTEST_SKIP() << TAppDatabase::SkipReason();
    Connect(engine, "Esp");
  }
  void TearDown() override { TDBManager::ResetInstance(); }

  void Connect(const std::string& Engine, const std::string& Language) {
    TDBManager::ResetInstance();
    std::string cs =
        Engine == std::string("SQL") ? Db->SqlConnectionString() : Db->OracleConnectionString();
    Db->WriteTessRtConfig(Engine, cs, Language);
    TDBManager::GetInstance()->Connect(cs, Engine);
  }

  std::unique_ptr<TAppDatabase> Db;
};

TEST_P(UsersCatalogueTest, FillsEveryFieldOfAFullRecord) {
  auto user = TUsersCatalogue::GetInstance()->GetUser(testsupport::kJuan.Id);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Id, 2);
  EXPECT_EQ(user->Name, "Juan Perez");
  EXPECT_EQ(user->UserName, "jperez");
  ASSERT_NE(user->Profile, nullptr);
  EXPECT_EQ(user->Profile->Id, 2);
  EXPECT_EQ(user->Profile->Description, "Operador");
  EXPECT_EQ(user->EMail, "jperez@velmora.test");
  EXPECT_EQ(user->Level, 3);
  EXPECT_EQ(user->GetActive(), 1);
  EXPECT_DOUBLE_EQ(user->ExpirationDate, platform::rtl::EncodeDate(2031, 1, 15));
  EXPECT_DOUBLE_EQ(user->BirthDate, platform::rtl::EncodeDate(1990, 2, 3));
  ASSERT_NE(user->Boss, nullptr);
  EXPECT_EQ(user->Boss->Id, 1);
  EXPECT_EQ(user->Boss->Name, "Administrador General");
  EXPECT_EQ(user->Boss->Profile, nullptr);
  EXPECT_EQ(user->Boss->BirthDate, kNoDate);
  // Numeric codes arrive as their text; descriptions in the manager's language.
  ASSERT_NE(user->Department, nullptr);
  EXPECT_EQ(user->Department->Code, "10");
  EXPECT_EQ(user->Department->Description, "DEPARTMENTS Esp");
  EXPECT_EQ(user->Company->Code, "17");
  EXPECT_EQ(user->Cargo->Code, "18");
  EXPECT_EQ(user->Status->Code, "19");
  EXPECT_EQ(user->Status->Description, "USER_STATUSES Esp");
  // The record carries only the stored hash, never the password itself.
  EXPECT_NE(user->Password, testsupport::kJuan.Password);
}

TEST_P(UsersCatalogueTest, NullColumnsGiveZerosAndEmptyTexts) {
  auto user = TUsersCatalogue::GetInstance()->GetUser(testsupport::kNulls.Id);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Name, "");
  EXPECT_EQ(user->BirthDate, 0.0);  // a null date overwrites the no-date value
  EXPECT_EQ(user->ExpirationDate, 0.0);
  ASSERT_NE(user->Profile, nullptr);
  EXPECT_EQ(user->Profile->Id, 0);
  EXPECT_EQ(user->Profile->Description, "");
  ASSERT_NE(user->Boss, nullptr);
  EXPECT_EQ(user->Boss->Id, 0);
  ASSERT_NE(user->Department, nullptr);
  EXPECT_EQ(user->Department->Code, "");
  EXPECT_EQ(user->Department->Description, "");
}

TEST_P(UsersCatalogueTest, NullSuperiorNameStillGivesASuperior) {
  auto user = TUsersCatalogue::GetInstance()->GetUser(testsupport::kOrphan.Id);
  ASSERT_NE(user, nullptr);
  ASSERT_NE(user->Boss, nullptr);
  EXPECT_EQ(user->Boss->Id, 999);
  EXPECT_EQ(user->Boss->Name, "");
}

TEST_P(UsersCatalogueTest, InactiveUserIsLoadedWithActiveZero) {
  auto user = TUsersCatalogue::GetInstance()->GetUser(testsupport::kInactive.Id);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->GetActive(), 0);
}

TEST_P(UsersCatalogueTest, UnknownCodeGivesNothing) {
  EXPECT_EQ(TUsersCatalogue::GetInstance()->GetUser(424242), nullptr);
  EXPECT_NE(TUsersCatalogue::GetInstance()->UsersResult, nullptr);
}

TEST_P(UsersCatalogueTest, LookupsFollowTheManagersLanguage) {
  Connect(std::get<1>(GetParam()), "Por");
  auto user = TUsersCatalogue::GetInstance()->GetUser(testsupport::kAdmin.Id);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Country->Description, "COUNTRIES Por");
}

INSTANTIATE_TEST_SUITE_P(Backends, UsersCatalogueTest,
                         ::testing::Values(std::make_tuple(TBackend::SQLite, "SQL"),
                                           std::make_tuple(TBackend::PostgreSQL, "SQL"),
                                           std::make_tuple(TBackend::PostgreSQL, "ORACLE")),
                         [](const auto& Info) {
                           return std::string(testsupport::BackendName(std::get<0>(Info.param))) +
                                  std::get<1>(Info.param);
                         });

TEST(User, NewUserHasNoDatesAndNoParts) {
  TUser user;
  EXPECT_EQ(user.BirthDate, -700000.0);
  EXPECT_EQ(user.ExpirationDate, -700000.0);
  EXPECT_EQ(user.Id, 0);
  EXPECT_EQ(user.Profile, nullptr);
  EXPECT_EQ(user.Boss, nullptr);
  EXPECT_EQ(user.Status, nullptr);
  TReferenceLookup lookup;
  EXPECT_EQ(lookup.Code, "");
  EXPECT_EQ(lookup.Description, "");
}

}  // namespace
