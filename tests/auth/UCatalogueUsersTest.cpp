/*
 * Tests TUsersCatalogue::GetUser, which loads one user by code through the connected manager into
 * a TUser with its profile, superior and ten reference lookups. Each case runs once per backend
 * and engine on the support database seeded with known users. Lookup descriptions come back in the
 * language the manager was connected with. The tests fix how columns map to fields, how nulls
 * become zeros and empty texts, and that an unknown code gives a null pointer.
 */
#include <gtest/gtest.h>

#include "auth/DBManagerClass.h"
#include "auth/UCatalogueUsers.h"
#include "platform/rtl/DateUtils.h"
#include "support/AppDatabase.h"
#include "support/ConnectedDatabase.h"

using namespace auth;
using testsupport::TAppDatabase;
using testsupport::TBackend;

namespace {

class UsersCatalogueTest : public testsupport::TConnectedDatabaseTest {};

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
  // The superior carries only its code and name: its profile stays unset and its birth date keeps
  // the no-date value.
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

// Each column the seed leaves empty gets a value of its own, so a column read into the
// wrong field shows.
TEST_P(UsersCatalogueTest, EveryColumnLandsInItsOwnField) {
  using TRead = std::string (*)(const TUser&);
  // Column is written with Value, and Field reads back the member it must land in.
  struct Case {
    const char* Column;
    const char* Value;
    TRead Field;
  };
  auto n = [](int Value) { return std::to_string(Value); };
  static const Case kCases[] = {
      {"Address1", "Calle 1", [](const TUser& U) { return U.Address1; }},
      {"Address2", "Piso 2", [](const TUser& U) { return U.Address2; }},
      {"Address3", "Ciudad 3", [](const TUser& U) { return U.Address3; }},
      {"Phone1", "555-0101", [](const TUser& U) { return U.Phone1; }},
      {"Phone2", "555-0102", [](const TUser& U) { return U.Phone2; }},
      {"Phone3", "555-0103", [](const TUser& U) { return U.Phone3; }},
      {"Ext", "204", [](const TUser& U) { return U.Ext; }},
      {"Fax", "555-0199", [](const TUser& U) { return U.Fax; }},
      {"Mobil", "555-0177", [](const TUser& U) { return U.Mobil; }},
      {"UsuaComments", "sin notas", [](const TUser& U) { return U.Comments; }},
      {"ULA", "41", [](const TUser& U) { return std::to_string(U.ULA); }},
      {"USER_IMAGE", "admin.png", [](const TUser& U) { return U.Image; }},
      {"USER_LANGUAGE", "Ing", [](const TUser& U) { return U.Language; }},
      {"PROFILEID", "43", [](const TUser& U) { return std::to_string(U.ProfileId); }},
      {"identity_type", "RUT", [](const TUser& U) { return U.IdentityType; }},
      {"ROL1", "44", [](const TUser& U) { return std::to_string(U.Rol1); }},
      {"ROL2", "45", [](const TUser& U) { return std::to_string(U.Rol2); }},
  };
  // A distinct value in each column of the admin row, so two columns swapped in the mapping show
  // as mismatches.
  for (const Case& c : kCases)
    Db->Exec(
        std::string("UPDATE \"USERS\" SET \"") + c.Column + "\" = $1 WHERE \"CodUsuario\" = $2",
        {c.Value, n(testsupport::kAdmin.Id)});
  auto user = TUsersCatalogue::GetInstance()->GetUser(testsupport::kAdmin.Id);
  ASSERT_NE(user, nullptr);
  // Numeric members are compared as decimal text, so ULA 41 must read back as "41".
  for (const Case& c : kCases) EXPECT_EQ(c.Field(*user), c.Value) << c.Column;
  EXPECT_EQ(user->Level, 9);
  EXPECT_EQ(user->UserName, testsupport::kAdmin.UserName);

  // The ten lookups, codes 10 to 19 in this order, each described in the manager's language.
  struct Lookup {
    const char* Table;
    const TReferenceLookup* Value;
  };
  const Lookup kLookups[] = {
      {"DEPARTMENTS", user->Department.get()},
      {"NUMBERDEPS", user->NumberDep.get()},
      {"COUNTRIES", user->Country.get()},
      {"CITIES", user->City.get()},
      {"SITES", user->Site.get()},
      {"BUILDINGS", user->Building.get()},
      {"FLOORS", user->Floor.get()},
      {"COMPANIES", user->Company.get()},
      {"CARGOS", user->Cargo.get()},
      {"USER_STATUSES", user->Status.get()},
  };
  // Position i gives code 10 + i, DEPARTMENTS 10 through USER_STATUSES 19, and each description is
  // the table name followed by the manager's language.
  for (size_t i = 0; i < std::size(kLookups); ++i) {
    ASSERT_NE(kLookups[i].Value, nullptr) << kLookups[i].Table;
    EXPECT_EQ(kLookups[i].Value->Code, n(10 + static_cast<int>(i))) << kLookups[i].Table;
    EXPECT_EQ(kLookups[i].Value->Description, std::string(kLookups[i].Table) + " Esp");
  }
}

TEST_P(UsersCatalogueTest, NullColumnsGiveZerosAndEmptyTexts) {
  auto user = TUsersCatalogue::GetInstance()->GetUser(testsupport::kNulls.Id);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Name, "");
  EXPECT_EQ(user->BirthDate, 0.0);  // a null date overwrites the no-date value
  EXPECT_EQ(user->ExpirationDate, 0.0);
  // Profile, superior and lookups are still created when their columns are null, holding zero
  // codes and empty texts.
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
  // Superior 999 has no user row, so its name is empty, yet the object exists.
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
  // A code without a row returns null, but the catalogue's result dataset is still set.
  EXPECT_NE(TUsersCatalogue::GetInstance()->UsersResult, nullptr);
}

TEST_P(UsersCatalogueTest, LookupsFollowTheManagersLanguage) {
  // Reconnecting with another language changes the lookup descriptions on the next load.
  Connect(std::get<1>(GetParam()), "Por");
  auto user = TUsersCatalogue::GetInstance()->GetUser(testsupport::kAdmin.Id);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->Country->Description, "COUNTRIES Por");
}

INSTANTIATE_TEST_SUITE_P(Backends, UsersCatalogueTest, testsupport::BackendEngines(),
                         testsupport::BackendEngineName);

TEST(User, NewUserHasNoDatesAndNoParts) {
  TUser user;
  // A fresh record starts its dates at -700000.0, apart from the 0.0 a null column gives.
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
