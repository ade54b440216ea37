#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <random>
#include <thread>
#include <vector>

#include "platform/rtl/BlockList.h"

namespace platform::rtl {
namespace {

using TInts = TBlockList<int>;
constexpr int kBlock = static_cast<int>(TInts::kMaxBlock);

std::vector<int> Elements(const TInts& List) {
  std::vector<int> result;
  List.ForEach([&](int x) { result.push_back(x); });
  return result;
}

// Every element read by index and walked in order agrees with the model.
void ExpectSame(const TInts& List, const std::vector<int>& Model, const char* What) {
  ASSERT_EQ(List.Count(), static_cast<int>(Model.size())) << What;
  EXPECT_EQ(Elements(List), Model) << What;
  for (int i = static_cast<int>(Model.size()) - 1; i >= 0; i -= 7)
    ASSERT_EQ(List[i], Model[static_cast<size_t>(i)]) << What << " at " << i;
}

// Inserts and deletes at random places, at the ends and in bursts at one place, so that blocks
// split, empty and join, against a plain vector doing the same.
TEST(TBlockList, InsertsAndErasesAnywhereLikeAVector) {
  std::mt19937 random(5);
  TInts list;
  std::vector<int> model;
  const auto insert = [&](int at, int x) {
    list.Insert(at, x);
    model.insert(model.begin() + at, x);
  };
  const auto erase = [&](int at) {
    EXPECT_EQ(list.Erase(at), model[static_cast<size_t>(at)]);
    model.erase(model.begin() + at);
  };
  for (int i = 0; i < 6 * kBlock; ++i) {
    const int size = static_cast<int>(model.size());
    switch (i % 4) {
      case 0:
        insert(size, i);
        break;  // append
      case 1:
        insert(0, i);
        break;  // prepend
      default:
        insert(static_cast<int>(random() % (size + 1)), i);
        break;  // anywhere
    }
  }
  ExpectSame(list, model, "after inserts");
  for (int i = 0; i < kBlock; ++i) insert(kBlock, -i);  // a burst at one place
  ExpectSame(list, model, "after a burst");
  while (model.size() > 10) {
    erase(static_cast<int>(random() % model.size()));
    if (model.size() % 97 == 0) ExpectSame(list, model, "while erasing");
  }
  ExpectSame(list, model, "nearly empty");
  while (!model.empty()) erase(0);
  ExpectSame(list, model, "empty");
  insert(0, 42);
  ExpectSame(list, model, "refilled");
}

// Elements written through the index operator stay where they were written, also when the
// accesses jump between blocks.
TEST(TBlockList, IndexOperatorWritesInPlace) {
  TInts list;
  std::vector<int> model;
  for (int i = 0; i < 3 * kBlock; ++i) {
    list.Insert(i, 0);
    model.push_back(0);
  }
  for (int i = 0; i < 3 * kBlock; ++i) {
    const int at = (i * 769) % (3 * kBlock);
    list[at] = i;
    model[static_cast<size_t>(at)] = i;
  }
  ExpectSame(list, model, "after writes");
  std::swap(list[0], list[3 * kBlock - 1]);
  std::swap(model.front(), model.back());
  ExpectSame(list, model, "after a swap");
}

TEST(TBlockList, TakeAllAndAssignKeepTheOrder) {
  TInts list;
  std::vector<int> model;
  for (int i = 0; i < 2 * kBlock + 3; ++i) {
    list.Insert(i / 2, i);
    model.insert(model.begin() + i / 2, i);
  }
  std::vector<int> taken = list.TakeAll();
  EXPECT_EQ(taken, model);
  EXPECT_EQ(list.Count(), 0);
  std::reverse(taken.begin(), taken.end());
  list.Assign(taken);
  ExpectSame(list, taken, "assigned");
  list.Insert(5, -1);  // assigned blocks still take inserts
  taken.insert(taken.begin() + 5, -1);
  ExpectSame(list, taken, "assigned, then inserted");
  list.Assign({});
  EXPECT_EQ(list.Count(), 0);
}

// The two-level search answers what FindSorted over the flat elements answers: the first place
// not below the sought value, and whether an equal one is there.
TEST(TBlockList, FindSortedFindsTheFirstPlaceNotBelow) {
  TInts list;
  std::vector<int> model;
  for (int i = 0; i < 4 * kBlock; ++i) {
    const int x = (i * 7919) % 1000 * 2;  // even numbers, each several times
    const auto at = std::lower_bound(model.begin(), model.end(), x) - model.begin();
    list.Insert(static_cast<int>(at), x);
    model.insert(model.begin() + at, x);
  }
  for (const int sought : {-1, 0, 1, 2, 999, 1000, 1998, 1999, 5000}) {
    int index = -1;
    int fetched = 0;
    const bool found =
        list.FindSorted([&](int x) { return x < sought ? -1 : (x > sought ? 1 : 0); }, index,
                        [&](int) { ++fetched; });
    const auto expected = std::lower_bound(model.begin(), model.end(), sought) - model.begin();
    EXPECT_EQ(index, expected) << sought;
    EXPECT_EQ(found, std::binary_search(model.begin(), model.end(), sought)) << sought;
    EXPECT_GT(fetched, 0) << sought;
  }
  int index = -1;
  EXPECT_FALSE(TInts().FindSorted([](int) { return 0; }, index));
  EXPECT_EQ(index, 0);
}

// Threads may read one list at once, as they may read one vector: every element read by index
// and every search answers as on a list no other thread reads. The threads' reads jump from
// block to block in different orders, so that one thread's last block is rarely where the
// other's next read lies. A read goes wrong only when the other thread's read falls between two
// steps of it, so many reads are checked, in rounds that both threads start together.
TEST(TBlockList, ThreadsReadOneListAtOnce) {
  constexpr int kCount = 16 * kBlock;
  constexpr int kRounds = 50;
  constexpr int kReadsPerRound = 10000;
  TInts filled;
  for (int i = 0; i < kCount; ++i) filled.Insert(i, 2 * i);
  const TInts& list = filled;
  std::barrier together(2);
  std::atomic<int> wrongItems{0};
  std::atomic<int> wrongSearches{0};
  const auto read = [&](int Step) {
    int items = 0;
    int searches = 0;
    int at = 0;
    for (int round = 0; round < kRounds; ++round) {
      together.arrive_and_wait();
      for (int n = 0; n < kReadsPerRound; ++n) {
        at = (at + Step) % kCount;
        if (list[at] != 2 * at) ++items;
        if (n % 16 == 0) {
          int index = -1;
          const bool found =
              list.FindSorted([&](int x) { return x < 2 * at ? -1 : (x > 2 * at ? 1 : 0); }, index);
          if (!found || index != at) ++searches;
        }
      }
    }
    wrongItems += items;
    wrongSearches += searches;
  };
  std::thread forward(read, kBlock + 1);
  std::thread backward(read, kCount - 3 * kBlock - 7);
  forward.join();
  backward.join();
  EXPECT_EQ(wrongItems, 0) << "of " << 2 * kRounds * kReadsPerRound << " reads";
  EXPECT_EQ(wrongSearches, 0);
}

}  // namespace
}  // namespace platform::rtl
