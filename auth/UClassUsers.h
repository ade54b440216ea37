// The user record built from one row of "PRC_USERS": its own fields, its profile, its
// immediate superior (a second user carrying only Id and Name) and ten lookups. The user
// owns its profile, superior and lookups.
#pragma once

#include <memory>
#include <string>

#include "auth/UClassProfile.h"
#include "auth/UClassReferenceLookUp.h"

namespace auth {

// The date-time that stands for no date; 0 is a real date (30 December 1899).
inline constexpr double kNoDate = -700000.0;

class TUser : public platform::rtl::TObject {
 public:
  int Id = 0;
  std::string Name;
  std::string UserName;
  std::unique_ptr<TProfile> Profile;
  std::string Password;
  double ExpirationDate = kNoDate;
  std::string Address1, Address2, Address3;
  std::string Phone1, Phone2, Phone3;
  std::string Ext, Fax, Mobil, EMail;
  std::unique_ptr<TUser> Boss;
  std::string Comments;
  int ULA = 0;
  int Level = 0;
  int Active = 0;
  double BirthDate = kNoDate;
  std::string Image;
  std::string Language;
  int ProfileId = 0;
  std::string IdentityType;
  int Rol1 = 0, Rol2 = 0;
  std::unique_ptr<TReferenceLookup> Department, NumberDep, Country, City, Site, Building, Floor,
      Company, Cargo, Status;

  int GetActive() const { return Active; }

  // Setters store their argument; the object ones take ownership.
  void SetId(int Value) { Id = Value; }
  void SetName(const std::string& Value) { Name = Value; }
  void SetUserName(const std::string& Value) { UserName = Value; }
  void SetProfile(std::unique_ptr<TProfile> Value) { Profile = std::move(Value); }
  void SetPassword(const std::string& Value) { Password = Value; }
  void SetExpirationDate(double Value) { ExpirationDate = Value; }
  void SetAddress1(const std::string& Value) { Address1 = Value; }
  void SetAddress2(const std::string& Value) { Address2 = Value; }
  void SetAddress3(const std::string& Value) { Address3 = Value; }
  void SetPhone1(const std::string& Value) { Phone1 = Value; }
  void SetPhone2(const std::string& Value) { Phone2 = Value; }
  void SetPhone3(const std::string& Value) { Phone3 = Value; }
  void SetExt(const std::string& Value) { Ext = Value; }
  void SetFax(const std::string& Value) { Fax = Value; }
  void SetMobil(const std::string& Value) { Mobil = Value; }
  void SetEMail(const std::string& Value) { EMail = Value; }
  void SetBoss(std::unique_ptr<TUser> Value) { Boss = std::move(Value); }
  void SetComments(const std::string& Value) { Comments = Value; }
  void SetULA(int Value) { ULA = Value; }
  void SetLevel(int Value) { Level = Value; }
  void SetActive(int Value) { Active = Value; }
  void SetBirthDate(double Value) { BirthDate = Value; }
  void SetImage(const std::string& Value) { Image = Value; }
  void SetLanguage(const std::string& Value) { Language = Value; }
  void SetProfileId(int Value) { ProfileId = Value; }
  void SetIdentityType(const std::string& Value) { IdentityType = Value; }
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
