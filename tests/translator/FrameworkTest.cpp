#include <gtest/gtest.h>

#include "translator/values/DataType.h"
#include "translator/values/DerivedDataType.h"
#include "translator/Framework.h"
#include "translator/values/NumericType.h"

namespace translator {
namespace {

// The shared instances of the data type units, which the start-up makes and the shut-down
// frees.
std::vector<const void*> SharedInstances() {
  return {IntegerType, DateTimeType, MemoType, IntegerStringType, PictureType, StringDateTimeType};
}

TEST(Framework, ShutDownFreesTheSharedObjectsAndAFreshStartMakesThemAgain) {
  // The test environment has already started the framework: a second start changes nothing.
  const std::vector<const void*> before = SharedInstances();
  InitializeFramework();
  EXPECT_EQ(SharedInstances(), before);

  FinalizeFramework();
  for (const void* instance : SharedInstances()) EXPECT_EQ(instance, nullptr);
  FinalizeFramework();  // a second shut-down does nothing

  InitializeFramework();
  for (const void* instance : SharedInstances()) EXPECT_NE(instance, nullptr);
  EXPECT_EQ(ValueAsInteger(IntegerType->ConvertValue(StringValue("12"))), 12);
  EXPECT_EQ(StringDateTimeType->TextToDateTime(""), 0);
}

}  // namespace
}  // namespace translator
