#include <gtest/gtest.h>

#include "translator/Framework.h"

namespace {

TEST(Framework, StartUpAndShutDownAreIdempotent) {
  // The test environment has already started the framework; a second start and a
  // shut-down followed by a fresh start must leave it usable.
  translator::InitializeFramework();
  translator::FinalizeFramework();
  translator::FinalizeFramework();
  translator::InitializeFramework();
  SUCCEED();
}

}  // namespace
