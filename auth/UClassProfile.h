// A user's profile: its id and description.
#pragma once

#include <string>
#include <utility>

#include "platform/rtl/SysUtils.h"

namespace auth {

class TProfile : public platform::rtl::TObject {
 public:
  int Id = 0;
  std::string Description;

  void SetId(int Value) { Id = Value; }
  void SetDescription(std::string Value) { Description = std::move(Value); }
};

}  // namespace auth
