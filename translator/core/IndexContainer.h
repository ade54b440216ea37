// A set of object references with an optional data reference per key: a table of single-key
// buckets with the colliding keys in an overflow list, and an iterator that survives the
// removal of the entry it stands on.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace translator {

using platform::rtl::TObject;

class TIndexContainer : public TObject {
 public:
  // HashSize is the modulus of the hash (the framework always passes 101); WithData decides
  // whether keys carry a data reference.
  TIndexContainer(int HashSize, bool WithData);
  ~TIndexContainer() override = default;
  TIndexContainer(const TIndexContainer&) = delete;
  TIndexContainer& operator=(const TIndexContainer&) = delete;

  // Adds Key (never nil) once; a present key gets Data only when ReplaceData is asked and the
  // container has data.
  void Add(TObject* Key, TObject* Data, bool ReplaceData);
  virtual void AddIndex(TObject* Key);                     // Add without data, keeping old data
  virtual void AddIndexData(TObject* Key, TObject* Data);  // Add replacing the data
  // Whether Key is present, with its data (nil without data).
  bool Find(const TObject* Key, TObject*& Data) const;
  bool Contains(const TObject* Key) const;
  // Removes Key; its bucket takes the first overflow key of the same hash index.
  virtual bool Extract(const TObject* Key, TObject*& Data);
  virtual void Remove(const TObject* Key);
  virtual void Clear();
  // Frees every data object (in a container with data), then clears.
  virtual void FreeDataAndClear();

  // The bucket of Key: its serial number modulo HashSize, so that the layout and with it the
  // iteration order do not depend on where objects happen to be allocated.
  int HashIndex(const TObject* Key) const;
  bool HasData() const { return FHasData; }
  bool IsEmpty() const;
  int HashSize() const { return FHashSize; }
  // Length of the bucket table: one past the highest index used so far; only Clear shrinks it.
  int BucketCount() const { return static_cast<int>(FBuckets.size()); }

 private:
  friend class TIndexContainerIterator;

  // Where a present key sits: its bucket (Position is the hash index) or the overflow list.
  struct TLocation {
    bool InBucket;
    size_t Position;
  };
  std::optional<TLocation> Locate(const TObject* Key) const;

  void AddOverflow(TObject* Key, TObject* Data);
  // Takes the overflow key at Position out, leaving a hole.
  void DeleteOverflow(size_t Position);
  // The first overflow key of hash index H in list order, or -1.
  int64_t FirstOverflowOf(size_t H);
  // Closes the holes; only adding calls it, since a walk tolerates removal but not adding.
  void PackOverflow();
  // Appends the overflow position to the chain of its hash index.
  void LinkOverflow(size_t Position, size_t H);

  std::vector<TObject*> FBuckets;
  std::vector<TObject*> FBucketData;
  // Keys whose bucket was taken, in insertion order: the order iteration walks them in. A
  // removed key leaves a hole (nil) until the next add closes them all, so removal costs no
  // shift of the list and keeps every other key at its position.
  std::vector<TObject*> FOverflow;
  std::vector<TObject*> FOverflowData;  // beside FOverflow, nil without data
  size_t FOverflowCount = 0;            // keys in FOverflow, holes not counted
  // Position of every overflow key: look-ups without a scan of the overflow list, which would
  // otherwise dominate a container with many more keys than buckets.
  std::unordered_map<const TObject*, size_t> FOverflowPosition;
  // Per hash index, a chain through the overflow positions of its keys in list order (stale
  // ones are skipped): the key an extract promotes without a scan. The chain heads and tails
  // are made only when the first key overflows, so that a container that never overflows (most
  // field sets and quilt fields) costs nothing to make and free.
  static constexpr size_t kNoPosition = static_cast<size_t>(-1);
  std::vector<size_t> FOverflowNext;  // beside FOverflow: next position of the same index
  std::vector<size_t> FChainHead;     // per hash index, or empty while nothing overflows
  std::vector<size_t> FChainTail;
  int FHashSize;
  bool FHasData;
};

// Walks a container: buckets by ascending index, then the overflow list in order. Removing
// the current entry is allowed; adding entries during the walk is not.
class TIndexContainerIterator : public TObject {
 public:
  explicit TIndexContainerIterator(const TIndexContainer* Container);

  void First();
  void Next();

  TObject* Key() const { return FKey; }
  TObject* Data() const { return FData; }
  bool Eof() const { return FEof; }

 protected:
  const TIndexContainer* Container() const { return FContainer; }

 private:
  // The key at the current position, nil when the position lies outside the list.
  TObject* EntryAtPosition() const;
  void Load();

  const TIndexContainer* FContainer;
  bool FInBuckets = true;
  int FPosition = 0;
  TObject* FKey = nullptr;
  TObject* FData = nullptr;
  bool FEof = false;
};

}  // namespace translator
