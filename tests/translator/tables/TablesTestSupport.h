// What the tests of fields and tables share: a recorder of what the framework tells
// DataErrorHook while it is in scope (level, category and message of every error and warning),
// the case-sensitive string types and a prefix check for assertion texts, whose source path and
// line follow the text.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "translator/tables/DataErrors.h"
#include "translator/values/StringType.h"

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

inline const translator::TDataType* Str(int Size) { return translator::GetStringType(Size, true); }

inline bool StartsWith(const std::string& Text, const std::string& Prefix) {
  return Text.rfind(Prefix, 0) == 0;
}

}  // namespace testsupport
