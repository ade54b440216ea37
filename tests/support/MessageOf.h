// Reads the message of the exception a piece of code raises, so that a table of cases can
// compare exact texts.
#pragma once

#include <string>

namespace testsupport {

// Runs F and gives the message of the exception of type E it raises ("" when none).
template <class E, class F>
std::string MessageOf(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return "";
}

}  // namespace testsupport
