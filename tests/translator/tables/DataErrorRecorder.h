// Records what the framework tells DataErrorHook while it is in scope, so that tests can check
// the level, category and message of every error and warning.
#pragma once

#include <string>
#include <vector>

#include "translator/tables/DataErrors.h"

namespace testsupport {

struct DataErrorCall {
  int Level;
  std::string Category;
  std::string Message;
  bool operator==(const DataErrorCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const DataErrorCall& Call) {
  return Out << "{" << Call.Level << ", \"" << Call.Category << "\", \"" << Call.Message << "\"}";
}

class DataErrorRecorder {
 public:
  DataErrorRecorder() : FSaved(translator::DataErrorHook) {
    translator::DataErrorHook = {&Record, this};
  }
  ~DataErrorRecorder() { translator::DataErrorHook = FSaved; }
  DataErrorRecorder(const DataErrorRecorder&) = delete;
  DataErrorRecorder& operator=(const DataErrorRecorder&) = delete;

  std::vector<DataErrorCall> Calls;

 private:
  static void Record(void* Data, uint8_t Level, const std::string& Category,
                     const std::string& Message) {
    static_cast<DataErrorRecorder*>(Data)->Calls.push_back({Level, Category, Message});
  }
  translator::TDataErrorHook FSaved;
};

}  // namespace testsupport
