/*
 * Maps object keys, each with an optional data pointer, by a hash of the key's serial number. A
 * key first takes its index's bucket slot, and later keys of the same index go to an overflow list
 * whose data is kept in a map. Add, Find and Extract keep one rule: an index's bucket is empty
 * only while no overflow key has that index. The iterator reads the vectors directly, walking the
 * buckets and then the overflow list.
 */
#include "translator/IndexContainer.h"

#include <algorithm>

namespace translator {

using platform::rtl::Exception;

// ---- TIndexContainer --------------------------------------------------------------------

TIndexContainer::TIndexContainer(int HashSize, bool WithData)
    : FHashSize(HashSize), FHasData(WithData) {
  RTL_ASSERT(HashSize > 0, "TIndexContainer.Create: HashSize > 0");
  // One overflow count per index lets Extract skip the overflow scan when no other key shares the
  // emptied bucket; the vector is sized once here, and Clear only zeroes it.
  FOverflowPerIndex.assign(static_cast<size_t>(HashSize), 0);
}

// The serial number modulo the hash size, so the result always lies in [0, HashSize); with
// HashSize 8, serial 19 gives index 3.
int TIndexContainer::HashIndex(const TObject* Key) const {
  return static_cast<int>(Key->SerialNumber() % static_cast<uint64_t>(FHashSize));
}

int TIndexContainer::OverflowIndexOf(const TObject* Key) const {
  const auto it = std::find(FOverflow.begin(), FOverflow.end(), Key);
  return it == FOverflow.end() ? -1 : static_cast<int>(it - FOverflow.begin());
}

// Removes the overflow key at list position Index from all three overflow structures; the list
// erase shifts later keys down by one, which the iterator's Next relies on.
void TIndexContainer::DeleteOverflow(int Index) {
  TObject* key = FOverflow[static_cast<size_t>(Index)];
  --FOverflowPerIndex[static_cast<size_t>(HashIndex(key))];
  FOverflowData.erase(key);
  FOverflow.erase(FOverflow.begin() + Index);
}

void TIndexContainer::Add(TObject* Key, TObject* Data, bool ReplaceData) {
  if (Key == nullptr) throw Exception("TIndexContainer.Add: nil is not allowed as Index!");
  if (!FHasData) Data = nullptr;
  const size_t h = static_cast<size_t>(HashIndex(Key));
  // Buckets grow only up to the highest index used so far, and new slots are nil; the data vector
  // grows with them only when data is kept.
  if (FBuckets.size() <= h) {
    FBuckets.resize(h + 1, nullptr);
    if (FHasData) FBucketData.resize(h + 1, nullptr);
  }
  if (FBuckets[h] == nullptr) {
    FBuckets[h] = Key;
    if (FHasData) FBucketData[h] = Data;
  } else if (FBuckets[h] == Key) {
    // A key already in its bucket is not stored twice; AddIndex leaves its data as it is, and
    // AddIndexData overwrites it.
    if (ReplaceData && FHasData) FBucketData[h] = Data;
  } else {
    // A different key of the same index goes to overflow; try_emplace adds it only when absent, so
    // a repeated overflow key keeps one list entry and one count.
    const auto [it, added] = FOverflowData.try_emplace(Key, Data);
    if (added) {
      FOverflow.push_back(Key);
      ++FOverflowPerIndex[h];
    } else if (ReplaceData && FHasData) {
      it->second = Data;
    }
  }
}

void TIndexContainer::AddIndex(TObject* Key) { Add(Key, nullptr, false); }

void TIndexContainer::AddIndexData(TObject* Key, TObject* Data) { Add(Key, Data, true); }

bool TIndexContainer::Find(const TObject* Key, TObject*& Data) const {
  Data = nullptr;
  if (Key == nullptr) return false;
  const size_t h = static_cast<size_t>(HashIndex(Key));
  // An empty bucket means no key of this index at all: overflow keys always have theirs taken.
  if (h >= FBuckets.size() || FBuckets[h] == nullptr) return false;
  if (FBuckets[h] == Key) {
    if (FHasData) Data = FBucketData[h];
    return true;
  }
  const auto it = FOverflowData.find(Key);
  if (it == FOverflowData.end()) return false;
  Data = it->second;
  return true;
}

bool TIndexContainer::Contains(const TObject* Key) const {
  TObject* data;
  return Find(Key, data);
}

bool TIndexContainer::Extract(const TObject* Key, TObject*& Data) {
  Data = nullptr;
  if (Key == nullptr) return false;
  const size_t h = static_cast<size_t>(HashIndex(Key));
  if (h >= FBuckets.size() || FBuckets[h] == nullptr) return false;
  if (FBuckets[h] == Key) {
    if (FHasData) {
      Data = FBucketData[h];
      FBucketData[h] = nullptr;
    }
    FBuckets[h] = nullptr;
    // Refilling the bucket keeps the empty-bucket rule that Find and Extract depend on; without
    // it, the remaining keys of this index could no longer be found.
    if (FOverflowPerIndex[h] > 0) {
      // The first overflow key of this index, in list order, takes over the bucket.
      for (size_t i = 0; i < FOverflow.size(); ++i) {
        TObject* candidate = FOverflow[i];
        if (static_cast<size_t>(HashIndex(candidate)) != h) continue;
        FBuckets[h] = candidate;
        if (FHasData) FBucketData[h] = FOverflowData[candidate];
        DeleteOverflow(static_cast<int>(i));
        break;
      }
    }
    return true;
  }
  const auto it = FOverflowData.find(Key);
  if (it == FOverflowData.end()) return false;
  Data = it->second;
  DeleteOverflow(OverflowIndexOf(Key));
  return true;
}

void TIndexContainer::Remove(const TObject* Key) {
  TObject* data;
  Extract(Key, data);
}

void TIndexContainer::Clear() {
  FBuckets.clear();
  FBuckets.shrink_to_fit();
  FBucketData.clear();
  FBucketData.shrink_to_fit();
  FOverflow.clear();
  FOverflow.shrink_to_fit();
  FOverflowData.clear();
  std::fill(FOverflowPerIndex.begin(), FOverflowPerIndex.end(), 0);
}

void TIndexContainer::FreeDataAndClear() {
  if (FHasData) {
    // Taken out first: a data object's destructor may remove its own key from this container.
    std::vector<TObject*> data;
    data.reserve(FBucketData.size() + FOverflow.size());
    for (TObject* d : FBucketData)
      if (d) data.push_back(d);
    for (TObject* key : FOverflow)
      if (TObject* d = FOverflowData[key]) data.push_back(d);
    for (TObject* d : data) delete d;
  }
  Clear();
}

bool TIndexContainer::IsEmpty() const {
  return FOverflow.empty() &&
         std::all_of(FBuckets.begin(), FBuckets.end(), [](TObject* k) { return k == nullptr; });
}

// ---- TIndexContainerIterator ------------------------------------------------------------

TIndexContainerIterator::TIndexContainerIterator(const TIndexContainer* Container)
    : FContainer(Container) {
  First();
}

TObject* TIndexContainerIterator::EntryAtPosition() const {
  const std::vector<TObject*>& list = FInBuckets ? FContainer->FBuckets : FContainer->FOverflow;
  if (FPosition < 0 || static_cast<size_t>(FPosition) >= list.size()) return nullptr;
  return list[static_cast<size_t>(FPosition)];
}

void TIndexContainerIterator::Load() {
  FKey = nullptr;
  FData = nullptr;
  if (FEof) return;
  FKey = EntryAtPosition();
  if (FKey && FContainer->FHasData) {
    // Bucket data sits at the same position as its key, while overflow data is found by key; at()
    // throws if the map has no entry for it.
    FData = FInBuckets ? FContainer->FBucketData[static_cast<size_t>(FPosition)]
                       : FContainer->FOverflowData.at(FKey);
  }
}

void TIndexContainerIterator::First() {
  FInBuckets = true;
  FPosition = 0;
  FEof = false;
  FKey = nullptr;
  FData = nullptr;
  // Bucket 0 may be empty, or there may be no buckets at all; Next then searches forward, moving
  // on to the overflow list or to Eof.
  if (EntryAtPosition() == nullptr)
    Next();
  else
    Load();
}

void TIndexContainerIterator::Next() {
  if (FEof) return;
  if (FKey != nullptr) {
    // The current key was removed and another took its place (a promoted overflow key, or
    // the overflow list closing up): that one has not been visited yet.
    TObject* entry = EntryAtPosition();
    // Example: the iterator is at bucket 3 holding key A, the caller extracts A, and overflow key
    // B is promoted into bucket 3. B differs from A, so it is loaded without advancing.
    if (entry != nullptr && entry != FKey) {
      Load();
      return;
    }
  }
  ++FPosition;
  if (FInBuckets) {
    const auto& buckets = FContainer->FBuckets;
    while (static_cast<size_t>(FPosition) < buckets.size() &&
           buckets[static_cast<size_t>(FPosition)] == nullptr)
      ++FPosition;
    // Past the last bucket, the walk continues at position 0 of the overflow list, or ends when
    // that list is empty.
    if (static_cast<size_t>(FPosition) >= buckets.size()) {
      if (FContainer->FOverflow.empty()) {
        FEof = true;
      } else {
        FInBuckets = false;
        FPosition = 0;
      }
    }
  } else if (static_cast<size_t>(FPosition) >= FContainer->FOverflow.size()) {
    FEof = true;
  }
  Load();
}

}  // namespace translator
