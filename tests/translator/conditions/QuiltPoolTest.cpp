// What a thread keeps of the blocks its quilts freed. The sanitizer build gives every block to
// the general allocator, so these cases run in the normal build only.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstddef>
#include <memory>
#include <thread>

#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltPool.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"

namespace translator {
namespace {

// The bytes the general allocator has handed out and not got back, over all its arenas.
size_t InUse() {
  const struct mallinfo2 Info = mallinfo2();
  return Info.uordblks + Info.hblkhd;
}

// About two megabytes a thread, whatever sizes the blocks have; a little more for the
// allocator's own bookkeeping of what it took back.
constexpr size_t kKeptAtMost = (size_t{2} << 20) + (size_t{256} << 10);

class QuiltPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kQuiltPools) GTEST_SKIP() << "the pools are off in this build";
  }
  TDataField A{"QuiltPoolTestA", IntegerType};
  TDataField B{"QuiltPoolTestB", IntegerType};
  TDataField D{"QuiltPoolTestD", DoubleType};
};

TEST_F(QuiltPoolTest, AThreadKeepsAboutTwoMegabytesOfWhatItsQuiltsFreed) {
  // On a thread of its own, whose store starts empty; measured before the thread ends (its end
  // gives everything back).
  size_t AfterQuilt = 0, AfterList = 0, StoreAfterQuilt = 0, StoreAfterList = 0;
  std::thread Worker([&] {
    const size_t Before = InUse();
    {
      // 100,000 small patches of two fields, appended (none merges).
      TQuilt Q;
      for (int k = 0; k < 100000; ++k) {
        auto P = std::make_unique<TQuiltPatch>();
        P->FindOrCreateQuiltField(&A)->AddValue(IntegerValue(k));
        P->FindOrCreateQuiltField(&B)->AddValue(IntegerValue(k % 7));
        Q.InternalAddPatch(std::move(P));
      }
      ASSERT_EQ(Q.PatchCount(), 100000);
    }
    AfterQuilt = InUse() - Before;
    StoreAfterQuilt = TQuiltStore::KeptBytes();
    {
      // A list of 1,000,000 entries, in blocks of its own sizes.
      TQuiltValueList List(&D);
      List.SetRestricted();
      for (int k = 0; k < 1000000; ++k)
        List.AppendInterval(MakeFiniteQuiltBound(DoubleValue(2 * k), true),
                            MakeFiniteQuiltBound(DoubleValue(2 * k), true));
      ASSERT_EQ(List.Count(), 1000000);
    }
    AfterList = InUse() - Before;
    StoreAfterList = TQuiltStore::KeptBytes();
  });
  Worker.join();
  EXPECT_LE(AfterQuilt, kKeptAtMost) << "after the quilt";
  EXPECT_LE(AfterList, kKeptAtMost) << "after the list as well";
  EXPECT_LE(StoreAfterQuilt, size_t{2} << 20);
  EXPECT_LE(StoreAfterList, size_t{2} << 20);
  // Bounded, not emptied: the next quilts of the thread still find blocks.
  EXPECT_GT(StoreAfterQuilt, size_t{1} << 20);
  // What the store says it keeps is what the allocator still has out.
  EXPECT_LE(StoreAfterList, AfterList);
}

}  // namespace
}  // namespace translator
