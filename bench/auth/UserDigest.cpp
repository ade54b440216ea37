#include "bench/auth/UserDigest.h"

namespace userbench {

const std::string& TRecord::operator[](const std::string& Column) const {
  static const std::string None;
  for (size_t I = 0; I < Columns.size() && I < Values.size(); ++I)
    if (Columns[I] == Column) return Values[I];
  return None;
}

std::string Digest(const auth::TUser& User) {
  return std::to_string(User.Id) + "|" + User.UserName + "|" + User.Name + "|" +
         (User.Profile ? User.Profile->Description : "") + "|" + User.EMail + "|" +
         std::to_string(User.Active) + "|" + (User.Boss ? User.Boss->Name : "") + "|" +
         (User.Department ? User.Department->Description : "");
}

std::string Digest(const TRecord& Row) {
  // Integers through the same formatting as the tool's side.
  const auto Int = [&](const char* Column) { return std::to_string(std::stoi(Row[Column])); };
  return Int("CodUsuario") + "|" + Row["UserName"] + "|" + Row["UName"] + "|" + Row["DES_PERFIL"] +
         "|" + Row["EMail"] + "|" + Int("USER_ACTIVE") + "|" + Row["DES_JEFEINMEDATO"] + "|" +
         Row["DES_DEPARTAMENTO"];
}

}  // namespace userbench
