// A user's profile: its id and description.
#pragma once

#include <string>

#include "platform/rtl/SysUtils.h"

namespace auth {

class TProfile : public platform::rtl::TObject {
 public:
  int Id = 0;
  std::string Description;

  void SetId(int Value) { Id = Value; }
  void SetDescription(const std::string& Value) { Description = Value; }
};

}  // namespace auth
