// The users catalogue: loads one user's record through "PRC_USERS" in the language of the
// database manager.
#pragma once

#include <memory>

#include "auth/MyStoredProc.h"
#include "auth/UClassUsers.h"

namespace auth {

class TUsersCatalogue : public platform::rtl::TObject {
 public:
  // The process-wide catalogue, created on first use and kept until the process ends.
  static TUsersCatalogue* GetInstance();

  // A new user that the caller owns, or nullptr when the database has no row for Code.
  // Errors of the database or a missing column reach the caller.
  std::unique_ptr<TUser> GetUser(int Code);

  // The wrapper of the last call and its result (the wrapper's own dataset).
  std::unique_ptr<TMyStoredProc> UsersProc;
  TCustomDADataSet* UsersResult = nullptr;
};

}  // namespace auth
