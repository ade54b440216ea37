// Every framework test runs between the framework's start-up and shut-down, as the
// program does.
#include <gtest/gtest.h>

#include "translator/Framework.h"

namespace {
class FrameworkEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { translator::InitializeFramework(); }
  void TearDown() override { translator::FinalizeFramework(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new FrameworkEnvironment);
  return RUN_ALL_TESTS();
}
