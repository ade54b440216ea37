#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/rtl/ItemPool.h"

namespace platform::rtl {
namespace {

// Counts the items alive, so that a place destroyed twice or never shows.
struct Counted {
  static inline int Alive = 0;
  std::string Text;
  explicit Counted(std::string AText) : Text(std::move(AText)) {
    if (Text == "throw") throw std::runtime_error("refused");
    ++Alive;
  }
  ~Counted() { --Alive; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};

// Texts long enough to live outside the string, so that a lost or doubly destroyed item shows
// in the sanitizer build too.
std::string LongText(int N) { return "item number " + std::to_string(N) + " of the pool test"; }

// Items made and dropped at random, with small chunks so that many are used, against a map of
// the items alive: every item keeps its place and text while others come and go, a dropped
// place is taken again before a new one, and clearing destroys each item alive exactly once.
TEST(TItemPool, KeepsItemsInPlaceAndReusesDroppedPlaces) {
  std::mt19937 random(11);
  for (int round = 0; round < 2; ++round) {  // the second round runs on the first's spare chunks
    TItemPool<Counted, 8> pool;
    std::map<Counted*, std::string> model;
    std::set<Counted*> dropped;
    for (int i = 0; i < 3000; ++i) {
      if (!model.empty() && random() % 3 == 0) {
        auto it = model.begin();
        std::advance(it, static_cast<long>(random() % model.size()));
        EXPECT_EQ(it->first->Text, it->second);
        pool.Delete(it->first);
        dropped.insert(it->first);
        model.erase(it);
      } else {
        Counted* item = pool.New(LongText(i));
        ASSERT_EQ(model.count(item), 0u) << "a living item's place given again at " << i;
        if (!dropped.empty()) {
          EXPECT_EQ(dropped.erase(item), 1u) << "a dropped place skipped";
        }
        model[item] = LongText(i);
      }
      ASSERT_EQ(pool.Count(), model.size());
      ASSERT_EQ(Counted::Alive, static_cast<int>(model.size()));
    }
    for (const auto& [item, text] : model) ASSERT_EQ(item->Text, text);
    // Clearing skips the places of dropped items, of which there are now many, out of order.
    for (auto it = model.begin(); it != model.end();) {
      if (random() % 2 == 0) {
        pool.Delete(it->first);
        it = model.erase(it);
      } else {
        ++it;
      }
    }
    ASSERT_EQ(Counted::Alive, static_cast<int>(model.size()));
    pool.Clear();
    EXPECT_EQ(Counted::Alive, 0);
    EXPECT_EQ(pool.Count(), 0u);
    Counted* again = pool.New("after clearing");  // a cleared pool serves again
    EXPECT_EQ(again->Text, "after clearing");
  }  // the destructor clears the last item
  EXPECT_EQ(Counted::Alive, 0);
}

// Items made one after another lie side by side, which is what the pool is for.
TEST(TItemPool, ItemsMadeInARowAreNeighbours) {
  TItemPool<int, 64> pool;
  int* first = pool.New(0);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(pool.New(i), first + i);
}

// An item whose construction raises takes no place: neither a new one nor a dropped one.
TEST(TItemPool, AFailedConstructionTakesNoPlace) {
  for (const bool withDropped : {false, true}) {
    TItemPool<Counted, 4> pool;
    Counted* kept = pool.New(LongText(1));
    if (withDropped) pool.Delete(pool.New(LongText(2)));
    const size_t before = pool.Count();
    EXPECT_THROW(pool.New("throw"), std::runtime_error);
    EXPECT_EQ(pool.Count(), before);
    Counted* next = pool.New(LongText(3));
    if (withDropped) {
      EXPECT_EQ(next, kept + 1) << "the dropped place was lost";
    }
    EXPECT_EQ(kept->Text, LongText(1));
  }
  EXPECT_EQ(Counted::Alive, 0);
}

// A thread lets go of its spare chunks with its other thread-local objects, in the reverse order
// of their making; a thread-local pool that took its first chunk after it was made goes after
// them. It then frees its chunks itself, and destroys its items alive once. The cases differ
// in how many chunks the thread's other pools had left as spares by then.
TEST(TItemPool, AThreadLocalPoolOutlivesItsThreadsSpareChunks) {
  for (const int spares : {0, 1, 3, 4}) {
    std::thread worker([spares] {
      thread_local TItemPool<Counted, 8> late;
      for (int i = 0; i < 20; ++i) late.New(LongText(i));  // the thread's spares are made here
      TItemPool<Counted, 8> early;  // its chunks become spares when the function returns
      for (int i = 0; i < 8 * spares; ++i) early.New(LongText(i));
    });
    worker.join();
    EXPECT_EQ(Counted::Alive, 0) << spares << " spare chunks";
  }
}

}  // namespace
}  // namespace platform::rtl
