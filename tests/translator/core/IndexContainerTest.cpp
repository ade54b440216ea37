#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "translator/core/IndexContainer.h"

namespace translator {
namespace {

using platform::rtl::Exception;

constexpr int kHashSize = 101;

// A pool of keys sorted by the hash index they get, so a test can ask for colliding keys.
class KeyPool {
 public:
  explicit KeyPool(const TIndexContainer& Container) {
    for (int i = 0; i < 20 * kHashSize; ++i) {
      FObjects.push_back(std::make_unique<TObject>());
      FByIndex[Container.HashIndex(FObjects.back().get())].push_back(FObjects.back().get());
    }
  }
  // The N-th key (from 0) whose hash index is Index.
  TObject* At(int Index, int N = 0) { return FByIndex.at(Index).at(static_cast<size_t>(N)); }

 private:
  std::vector<std::unique_ptr<TObject>> FObjects;
  std::map<int, std::vector<TObject*>> FByIndex;
};

std::vector<TObject*> Walk(const TIndexContainer& Container) {
  std::vector<TObject*> keys;
  for (TIndexContainerIterator it(&Container); !it.Eof(); it.Next()) keys.push_back(it.Key());
  return keys;
}

// Counts its destructions; may remove its own key from a container as it dies, the way a
// criteria field leaves its criteria.
class CountedData : public TObject {
 public:
  CountedData(int& Deaths, TIndexContainer* Owner = nullptr, TObject* Key = nullptr)
      : FDeaths(Deaths), FOwner(Owner), FKey(Key) {}
  ~CountedData() override {
    ++FDeaths;
    if (FOwner) FOwner->Remove(FKey);
  }

 private:
  int& FDeaths;
  TIndexContainer* FOwner;
  TObject* FKey;
};

TEST(IndexContainer, HashIndexIsTheSerialNumberModuloTheHashSize) {
  TIndexContainer c(kHashSize, false);
  TObject a;
  EXPECT_EQ(c.HashIndex(&a), static_cast<int>(a.SerialNumber() % kHashSize));
}

TEST(IndexContainer, NilKeyIsRefused) {
  TIndexContainer c(kHashSize, true);
  try {
    c.AddIndex(nullptr);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TIndexContainer.Add: nil is not allowed as Index!");
  }
  EXPECT_TRUE(c.IsEmpty());
}

// AddIndex keeps the data of a present key, AddIndexData replaces it; a container without
// data stores none. Both for a key in its bucket and for one in the overflow list.
TEST(IndexContainer, AddingAPresentKeyReplacesDataOnlyWhenAsked) {
  struct Case {
    bool withData;
    bool overflow;
    bool replace;
    bool expectNew;
  };
  const Case cases[] = {
      {true, false, false, false}, {true, false, true, true},   {true, true, false, false},
      {true, true, true, true},    {false, false, true, false}, {false, true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "data " << k.withData << " overflow " << k.overflow
                                    << " replace " << k.replace);
    TIndexContainer c(kHashSize, k.withData);
    KeyPool pool(c);
    TObject oldData, newData;
    TObject* key = pool.At(7, k.overflow ? 1 : 0);
    if (k.overflow) c.AddIndex(pool.At(7, 0));
    c.AddIndexData(key, &oldData);
    if (k.replace)
      c.AddIndexData(key, &newData);
    else
      c.AddIndex(key);
    TObject* data = &newData;
    ASSERT_TRUE(c.Find(key, data));
    TObject* expected = !k.withData ? nullptr : k.expectNew ? &newData : &oldData;
    EXPECT_EQ(data, expected);
    EXPECT_EQ(Walk(c).size(), k.overflow ? 2u : 1u);
  }
}

TEST(IndexContainer, AbsentKeysAreNotFoundAndNotExtracted) {
  TIndexContainer c(kHashSize, true);
  KeyPool pool(c);
  TObject data;
  c.AddIndexData(pool.At(3, 0), &data);
  c.AddIndexData(pool.At(3, 1), &data);
  const struct {
    TObject* key;
    const char* why;
  } cases[] = {
      {pool.At(3, 2), "bucket taken by another key, not in the overflow"},
      {pool.At(4, 0), "empty bucket inside the table"},
      {pool.At(100, 0), "bucket beyond the table"},
      {nullptr, "nil"},
  };
  for (const auto& k : cases) {
    TObject* out = &data;
    EXPECT_FALSE(c.Find(k.key, out)) << k.why;
    EXPECT_EQ(out, nullptr) << k.why;
    EXPECT_FALSE(c.Contains(k.key)) << k.why;
    out = &data;
    EXPECT_FALSE(c.Extract(k.key, out)) << k.why;
    EXPECT_EQ(out, nullptr) << k.why;
  }
  EXPECT_EQ(Walk(c).size(), 2u);
}

TEST(IndexContainer, ExtractPromotesTheFirstOverflowKeyOfTheSameIndex) {
  TIndexContainer c(kHashSize, true);
  KeyPool pool(c);
  TObject d0, d1, d2, dOther, dOtherOverflow;
  c.AddIndexData(pool.At(5, 0), &d0);
  c.AddIndexData(pool.At(9, 0), &dOther);
  c.AddIndexData(pool.At(9, 1), &dOtherOverflow);  // overflow, another index, listed first
  c.AddIndexData(pool.At(5, 1), &d1);
  c.AddIndexData(pool.At(5, 2), &d2);

  TObject* out = nullptr;
  ASSERT_TRUE(c.Extract(pool.At(5, 0), out));
  EXPECT_EQ(out, &d0);
  // The bucket now holds the promoted key; only it left the overflow list.
  EXPECT_EQ(Walk(c),
            (std::vector<TObject*>{pool.At(5, 1), pool.At(9, 0), pool.At(9, 1), pool.At(5, 2)}));
  ASSERT_TRUE(c.Find(pool.At(5, 1), out));
  EXPECT_EQ(out, &d1);
  ASSERT_TRUE(c.Find(pool.At(5, 2), out));
  EXPECT_EQ(out, &d2);

  // An overflow key leaves the list without touching the bucket.
  ASSERT_TRUE(c.Extract(pool.At(9, 1), out));
  EXPECT_EQ(out, &dOtherOverflow);
  EXPECT_EQ(Walk(c), (std::vector<TObject*>{pool.At(5, 1), pool.At(9, 0), pool.At(5, 2)}));
}

TEST(IndexContainer, ManyMoreKeysThanBucketsIterateBucketsThenOverflowInInsertionOrder) {
  TIndexContainer c(kHashSize, true);
  std::vector<std::unique_ptr<TObject>> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(std::make_unique<TObject>());
  std::vector<TObject*> buckets(kHashSize, nullptr), overflow;
  for (auto& key : keys) {
    c.AddIndexData(key.get(), key.get());
    TObject*& bucket = buckets[static_cast<size_t>(c.HashIndex(key.get()))];
    if (bucket == nullptr)
      bucket = key.get();
    else
      overflow.push_back(key.get());
  }
  std::vector<TObject*> expected;
  for (TObject* key : buckets)
    if (key) expected.push_back(key);
  expected.insert(expected.end(), overflow.begin(), overflow.end());

  std::vector<TObject*> walked;
  for (TIndexContainerIterator it(&c); !it.Eof(); it.Next()) {
    EXPECT_EQ(it.Data(), it.Key());
    walked.push_back(it.Key());
  }
  EXPECT_EQ(walked, expected);
  for (auto& key : keys) {
    TObject* data = nullptr;
    ASSERT_TRUE(c.Find(key.get(), data));
    EXPECT_EQ(data, key.get());
  }
}

// Removing the current entry during a walk: every key is still visited exactly once, also
// when the removal promotes an overflow key into the current bucket or closes up the
// overflow list behind the current position.
TEST(IndexContainer, RemovingTheCurrentEntryDuringAWalkVisitsEveryKeyOnce) {
  for (const bool removeAll : {true, false}) {
    SCOPED_TRACE(removeAll ? "remove every key" : "remove every other key");
    TIndexContainer c(kHashSize, false);
    std::vector<std::unique_ptr<TObject>> keys;
    for (int i = 0; i < 350; ++i) {
      keys.push_back(std::make_unique<TObject>());
      c.AddIndex(keys.back().get());
    }
    std::multiset<TObject*> visited;
    std::set<TObject*> kept;
    int n = 0;
    for (TIndexContainerIterator it(&c); !it.Eof(); it.Next()) {
      visited.insert(it.Key());
      if (removeAll || n++ % 2 == 0)
        c.Remove(it.Key());
      else
        kept.insert(it.Key());
    }
    EXPECT_EQ(visited.size(), keys.size());
    for (auto& key : keys) EXPECT_EQ(visited.count(key.get()), 1u);
    const std::vector<TObject*> rest = Walk(c);
    EXPECT_EQ(std::set<TObject*>(rest.begin(), rest.end()), kept);
    EXPECT_EQ(c.IsEmpty(), removeAll);
  }
}

// Many removals followed by adds: the remaining keys keep their order ahead of the new ones,
// and promotion still takes the first remaining overflow key of the index.
TEST(IndexContainer, OverflowOrderSurvivesManyRemovalsAndAdds) {
  TIndexContainer c(kHashSize, true);
  KeyPool pool(c);
  std::vector<TObject*> overflow;
  for (int n = 0; n < 10; ++n)
    for (int index = 0; index < kHashSize; ++index) {
      c.AddIndexData(pool.At(index, n), pool.At(index, n));
      if (n > 0) overflow.push_back(pool.At(index, n));
    }
  // Take out the overflow keys of generations 1 to 7: more holes than keys, so the adds
  // below close them up.
  std::vector<TObject*> kept;
  for (size_t i = 0; i < overflow.size(); ++i) {
    if (i < 7 * kHashSize)
      c.Remove(overflow[i]);
    else
      kept.push_back(overflow[i]);
  }
  for (int index = 0; index < kHashSize; ++index) {
    c.AddIndexData(pool.At(index, 10), nullptr);
    kept.push_back(pool.At(index, 10));
  }
  std::vector<TObject*> expected;
  for (int index = 0; index < kHashSize; ++index) expected.push_back(pool.At(index, 0));
  expected.insert(expected.end(), kept.begin(), kept.end());
  EXPECT_EQ(Walk(c), expected);
  for (TObject* key : kept) EXPECT_TRUE(c.Contains(key));
  for (size_t i = 0; i < 7 * kHashSize; ++i) EXPECT_FALSE(c.Contains(overflow[i]));

  TObject* data = nullptr;
  ASSERT_TRUE(c.Extract(pool.At(17, 0), data));
  EXPECT_EQ(data, pool.At(17, 0));
  ASSERT_TRUE(c.Find(pool.At(17, 8), data));  // generations 1 to 7 of index 17 are gone
  EXPECT_EQ(Walk(c)[17], pool.At(17, 8));
  ASSERT_TRUE(c.Find(pool.At(17, 10), data));
  EXPECT_EQ(data, nullptr);
}

TEST(IndexContainer, NextAfterExtractingTheCurrentKeyVisitsThePromotedKeyFirst) {
  TIndexContainer c(kHashSize, true);
  KeyPool pool(c);
  c.AddIndex(pool.At(2, 0));
  c.AddIndex(pool.At(6, 0));
  c.AddIndex(pool.At(2, 1));
  TIndexContainerIterator it(&c);
  ASSERT_EQ(it.Key(), pool.At(2, 0));
  c.Remove(pool.At(2, 0));
  it.Next();
  EXPECT_EQ(it.Key(), pool.At(2, 1));
  it.Next();
  EXPECT_EQ(it.Key(), pool.At(6, 0));
  it.Next();
  EXPECT_TRUE(it.Eof());
  EXPECT_EQ(it.Key(), nullptr);
  it.Next();  // past the end nothing moves
  EXPECT_TRUE(it.Eof());
  it.First();
  EXPECT_EQ(it.Key(), pool.At(2, 1));
}

TEST(IndexContainer, AWalkSurvivesTheContainerBeingClearedUnderIt) {
  TIndexContainer c(kHashSize, false);
  KeyPool pool(c);
  c.AddIndex(pool.At(50, 0));
  c.AddIndex(pool.At(50, 1));
  TIndexContainerIterator it(&c);
  it.Next();
  ASSERT_EQ(it.Key(), pool.At(50, 1));
  c.Clear();
  it.Next();
  EXPECT_TRUE(it.Eof());
  TIndexContainer empty(kHashSize, true);
  EXPECT_TRUE(TIndexContainerIterator(&empty).Eof());
}

TEST(IndexContainer, BucketsGrowToOnePastTheHighestIndexUsed) {
  TIndexContainer c(kHashSize, true);
  KeyPool pool(c);
  EXPECT_EQ(c.BucketCount(), 0);
  c.AddIndex(pool.At(40, 0));
  EXPECT_EQ(c.BucketCount(), 41);
  c.AddIndex(pool.At(100, 0));
  EXPECT_EQ(c.BucketCount(), kHashSize);
  c.AddIndex(pool.At(3, 0));
  EXPECT_EQ(c.BucketCount(), kHashSize);
  c.Clear();
  EXPECT_EQ(c.BucketCount(), 0);
}

TEST(IndexContainer, IsEmptyAfterExtractingEveryKey) {
  TIndexContainer c(kHashSize, false);
  KeyPool pool(c);
  EXPECT_TRUE(c.IsEmpty());
  c.AddIndex(pool.At(100, 0));
  c.AddIndex(pool.At(100, 1));
  EXPECT_FALSE(c.IsEmpty());
  c.Remove(pool.At(100, 0));
  EXPECT_FALSE(c.IsEmpty());
  c.Remove(pool.At(100, 1));
  EXPECT_TRUE(c.IsEmpty());
  EXPECT_EQ(c.BucketCount(), kHashSize);  // the table keeps its length
  EXPECT_TRUE(Walk(c).empty());
}

TEST(IndexContainer, FreeDataAndClearFreesEveryDataObjectOnce) {
  int deaths = 0;
  TIndexContainer c(kHashSize, true);
  KeyPool pool(c);
  // Half of the data objects remove their key from the container as they die.
  for (int n = 0; n < 3; ++n)
    for (int index : {1, 40, 99}) {
      TObject* key = pool.At(index, n);
      c.AddIndexData(key, new CountedData(deaths, n % 2 ? &c : nullptr, key));
    }
  c.FreeDataAndClear();
  EXPECT_EQ(deaths, 9);
  EXPECT_TRUE(c.IsEmpty());

  TIndexContainer keysOnly(kHashSize, false);
  keysOnly.AddIndex(pool.At(1, 0));
  keysOnly.FreeDataAndClear();
  EXPECT_TRUE(keysOnly.IsEmpty());
}

}  // namespace
}  // namespace translator
