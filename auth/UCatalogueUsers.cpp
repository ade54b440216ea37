/*
 * Reads one user's record through the PRC_USERS stored procedure and builds a TUser from it,
 * including the profile, the boss and ten code/description lookups. The catalogue is a
 * process-wide object that keeps the current wrapper and its result dataset in UsersProc and
 * UsersResult. Each GetUser call replaces both, so a dataset from an earlier call is gone once the
 * next call starts.
 */
#include "auth/UCatalogueUsers.h"

#include "auth/DBManagerClass.h"

namespace auth {

namespace {

// Builds a code/description pair from two columns of the current row, reading both as text.
std::unique_ptr<TReferenceLookup> Lookup(TCustomDADataSet& Row, const char* CodeColumn,
                                         const char* DescriptionColumn) {
  auto lookup = std::make_unique<TReferenceLookup>();
  lookup->SetCode(Row.FieldByName(CodeColumn)->AsString());
  lookup->SetDescription(Row.FieldByName(DescriptionColumn)->AsString());
  return lookup;
}

}  // namespace

TUsersCatalogue* TUsersCatalogue::GetInstance() {
  // The function-local static is created on the first call and never deleted.
  static TUsersCatalogue* instance = new TUsersCatalogue();
  return instance;
}

std::unique_ptr<TUser> TUsersCatalogue::GetUser(int Code) {
  // The previous result belongs to the previous wrapper: drop it first.
  UsersResult = nullptr;
  // Assigning the new wrapper destroys the old one, and its destructor closes the old inner
  // procedure.
  UsersProc = TDBManager::GetInstance()->CreateStoredProc("PRC_USERS");
  TParams* params = UsersProc->GetParams();
  params->ParamByName("i_operation")->SetAsString("S");
  params->ParamByName("i_option")->SetAsString("C");
  params->ParamByName("i_codusuario")->SetAsInteger(Code);
  // The stored language code becomes the procedure's number: "Ing" gives 2, and any unknown code
  // gives 1.
  params->ParamByName("i_language")
      ->SetAsInteger(LanguageCodeToId(TDBManager::GetInstance()->GetLanguage()));
  UsersResult = UsersProc->OpenProc();
  // An empty result, meaning no user with this code, gives null instead of a user.
  if (UsersResult->IsEmpty()) return nullptr;

  // Every field below is read from the row the dataset is on after OpenProc.
  TCustomDADataSet& r = *UsersResult;
  auto s = [&](const char* Column) { return r.FieldByName(Column)->AsString(); };
  auto i = [&](const char* Column) { return r.FieldByName(Column)->AsInteger(); };
  auto d = [&](const char* Column) { return r.FieldByName(Column)->AsDateTime(); };

  auto user = std::make_unique<TUser>();
  user->SetId(i("CodUsuario"));
  user->SetName(s("UName"));
  user->SetUserName(s("UserName"));
  auto profile = std::make_unique<TProfile>();
  profile->SetId(i("CodPerfil"));
  profile->SetDescription(s("DES_PERFIL"));
  user->SetProfile(std::move(profile));
  user->SetPassword(s("Clave"));
  user->SetExpirationDate(d("FecExpiracion"));
  user->SetAddress1(s("Address1"));
  user->SetAddress2(s("Address2"));
  user->SetAddress3(s("Address3"));
  user->SetPhone1(s("Phone1"));
  user->SetPhone2(s("Phone2"));
  user->SetPhone3(s("Phone3"));
  user->SetExt(s("Ext"));
  user->SetFax(s("Fax"));
  user->SetMobil(s("Mobil"));
  user->SetEMail(s("EMail"));
  // The boss is a separate TUser that carries only an id and a name.
  auto boss = std::make_unique<TUser>();
  boss->SetId(i("CodJefeInm"));
  boss->SetName(s("DES_JEFEINMEDATO"));
  user->SetBoss(std::move(boss));
  user->SetComments(s("UsuaComments"));
  user->SetULA(i("ULA"));
  user->SetLevel(i("Nivel"));
  user->SetActive(i("USER_ACTIVE"));
  user->SetBirthDate(d("USER_BIRTHDATE"));
  user->SetImage(s("USER_IMAGE"));
  user->SetLanguage(s("USER_LANGUAGE"));
  user->SetProfileId(i("PROFILEID"));
  user->SetIdentityType(s("identity_type"));
  user->SetRol1(i("ROL1"));
  user->SetRol2(i("ROL2"));
  // Each lookup pairs an id column with its description column, for example CodDepto with
  // DES_DEPARTAMENTO.
  user->SetDepartment(Lookup(r, "CodDepto", "DES_DEPARTAMENTO"));
  user->SetNumberDep(Lookup(r, "NUMBERDEPID", "DES_NUMBERDEP"));
  user->SetCountry(Lookup(r, "COUNTRYID", "DES_COUNTRY"));
  user->SetCity(Lookup(r, "CITYID", "DES_CITY"));
  user->SetSite(Lookup(r, "SITEID", "DES_SITE"));
  user->SetBuilding(Lookup(r, "BUILDINGID", "DES_BUILDING"));
  user->SetFloor(Lookup(r, "FLOORID", "DES_FLOOR"));
  user->SetCompany(Lookup(r, "COMPANYID", "DES_COMPANY"));
  user->SetCargo(Lookup(r, "Cha_id", "DES_CARGO"));
  user->SetStatus(Lookup(r, "USS_ID", "DES_USER_STATUS"));
  return user;
}

}  // namespace auth
