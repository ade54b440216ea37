// One code and description pair of a user's record (department, country, status...).
#pragma once

#include <string>
#include <utility>

#include "platform/rtl/SysUtils.h"

namespace auth {

class TReferenceLookup : public platform::rtl::TObject {
 public:
  std::string Code;
  std::string Description;

  void SetCode(std::string Value) { Code = std::move(Value); }
  void SetDescription(std::string Value) { Description = std::move(Value); }
};

}  // namespace auth
