// One code and description pair of a user's record (department, country, status...).
#pragma once

#include <string>

#include "platform/rtl/SysUtils.h"

namespace auth {

class TReferenceLookup : public platform::rtl::TObject {
 public:
  std::string Code;
  std::string Description;

  void SetCode(const std::string& Value) { Code = Value; }
  void SetDescription(const std::string& Value) { Description = Value; }
};

}  // namespace auth
