// The class library's picture. The framework only carries pictures in object values and
// tells them apart from other objects, so nothing but the class itself is needed here.
#pragma once

#include "platform/rtl/Classes.h"

namespace platform::rtl {

class TPicture : public TPersistent {
  RTL_CLASS_INFO(TPicture, TPersistent, "Graphics")
};

}  // namespace platform::rtl
