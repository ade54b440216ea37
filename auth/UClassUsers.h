// The user record built from one row of "PRC_USERS": its own fields, its profile, its
// immediate superior (a second user carrying only Id and Name) and ten lookups. The user
// owns its profile, superior and lookups.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "auth/UClassProfile.h"
#include "auth/UClassReferenceLookUp.h"

namespace auth {

// The date-time that stands for no date; 0 is a real date (30 December 1899).
inline constexpr double kNoDate = -700000.0;

// Every field starts at a value a caller can test for: ints at 0, strings empty, the two dates at
// kNoDate and every owned object null. The unique_ptr members make copying fail to compile, so a
// user is handed on by moving it or through a pointer.
class TUser : public platform::rtl::TObject {
 public:
  int Id = 0;
  std::string Name;
  std::string UserName;
  // Null until SetProfile is called; readers must check it before reaching Id or Description.
  std::unique_ptr<TProfile> Profile;
  std::string Password;
  // Compare with kNoDate, not with 0, to learn whether an expiration date was stored.
  double ExpirationDate = kNoDate;
  std::string Address1, Address2, Address3;
  std::string Phone1, Phone2, Phone3;
  std::string Ext, Fax, Mobil, EMail;
  // Freed with this user; the nested user's own Boss stays null unless it is set, so the chain
  // ends after one step.
  std::unique_ptr<TUser> Boss;
  std::string Comments;
  int ULA = 0;
  int Level = 0;
  int Active = 0;
  double BirthDate = kNoDate;
  std::string Image;
  std::string Language;
  // Kept apart from Profile: nothing here keeps it equal to Profile->Id.
  int ProfileId = 0;
  std::string IdentityType;
  int Rol1 = 0, Rol2 = 0;
  // Each lookup is null until its setter runs.
  std::unique_ptr<TReferenceLookup> Department, NumberDep, Country, City, Site, Building, Floor,
      Company, Cargo, Status;

  // Login reads a 0 here as an inactive record, so a user whose Active was never set counts as
  // inactive.
  int GetActive() const { return Active; }

  // Setters store their argument; the object ones take ownership.
  void SetId(int Value) { Id = Value; }
  // String setters take their argument by value and move it in: a temporary costs no copy, a named
  // string one copy.
  void SetName(std::string Value) { Name = std::move(Value); }
  void SetUserName(std::string Value) { UserName = std::move(Value); }
  // Replacing a profile frees the previous one, and passing nullptr clears it; the object setters
  // below act the same way.
  void SetProfile(std::unique_ptr<TProfile> Value) { Profile = std::move(Value); }
  void SetPassword(std::string Value) { Password = std::move(Value); }
  void SetExpirationDate(double Value) { ExpirationDate = Value; }
  void SetAddress1(std::string Value) { Address1 = std::move(Value); }
  void SetAddress2(std::string Value) { Address2 = std::move(Value); }
  void SetAddress3(std::string Value) { Address3 = std::move(Value); }
  void SetPhone1(std::string Value) { Phone1 = std::move(Value); }
  void SetPhone2(std::string Value) { Phone2 = std::move(Value); }
  void SetPhone3(std::string Value) { Phone3 = std::move(Value); }
  void SetExt(std::string Value) { Ext = std::move(Value); }
  void SetFax(std::string Value) { Fax = std::move(Value); }
  void SetMobil(std::string Value) { Mobil = std::move(Value); }
  void SetEMail(std::string Value) { EMail = std::move(Value); }
  void SetBoss(std::unique_ptr<TUser> Value) { Boss = std::move(Value); }
  void SetComments(std::string Value) { Comments = std::move(Value); }
  void SetULA(int Value) { ULA = Value; }
  void SetLevel(int Value) { Level = Value; }
  void SetActive(int Value) { Active = Value; }
  void SetBirthDate(double Value) { BirthDate = Value; }
  void SetImage(std::string Value) { Image = std::move(Value); }
  void SetLanguage(std::string Value) { Language = std::move(Value); }
  void SetProfileId(int Value) { ProfileId = Value; }
  void SetIdentityType(std::string Value) { IdentityType = std::move(Value); }
  void SetRol1(int Value) { Rol1 = Value; }
  void SetRol2(int Value) { Rol2 = Value; }
  void SetDepartment(std::unique_ptr<TReferenceLookup> Value) { Department = std::move(Value); }
  void SetNumberDep(std::unique_ptr<TReferenceLookup> Value) { NumberDep = std::move(Value); }
  void SetCountry(std::unique_ptr<TReferenceLookup> Value) { Country = std::move(Value); }
  void SetCity(std::unique_ptr<TReferenceLookup> Value) { City = std::move(Value); }
  void SetSite(std::unique_ptr<TReferenceLookup> Value) { Site = std::move(Value); }
  void SetBuilding(std::unique_ptr<TReferenceLookup> Value) { Building = std::move(Value); }
  void SetFloor(std::unique_ptr<TReferenceLookup> Value) { Floor = std::move(Value); }
  void SetCompany(std::unique_ptr<TReferenceLookup> Value) { Company = std::move(Value); }
  void SetCargo(std::unique_ptr<TReferenceLookup> Value) { Cargo = std::move(Value); }
  void SetStatus(std::unique_ptr<TReferenceLookup> Value) { Status = std::move(Value); }
};

}  // namespace auth
