/*
 * Keeps a set of object keys, each with an optional data pointer, in a bucket table indexed by
 * serial number modulo the hash size. The first key of an index takes the bucket, and later keys
 * go to an overflow list that only grows at its end, with a position map for look-ups and
 * per-index chains for promotion. Removal leaves holes in the overflow list that only the next
 * overflowing add packs away, which lets the iterator keep its place while the current entry is
 * removed. Extracting a bucket key moves the oldest overflow key of its index into the bucket.
 */
#include "translator/core/IndexContainer.h"

#include <algorithm>

namespace translator {

using platform::rtl::Exception;

// ---- TIndexContainer --------------------------------------------------------------------

TIndexContainer::TIndexContainer(int HashSize, bool WithData)
    : FHashSize(HashSize), FHasData(WithData) {
  RTL_ASSERT(HashSize > 0, "TIndexContainer.Create: HashSize > 0");
}

int TIndexContainer::HashIndex(const TObject* Key) const {
  // Serial numbers are unsigned, so the modulus is taken in uint64_t; with HashSize 101 a key
  // numbered 205 lands in bucket 3.
  return static_cast<int>(Key->SerialNumber() % static_cast<uint64_t>(FHashSize));
}

void TIndexContainer::AddOverflow(TObject* Key, TObject* Data) {
  const size_t holes = FOverflow.size() - FOverflowCount;
  // Packs only with at least 16 holes and more holes than live keys: 20 slots holding 3 keys (17
  // holes) are packed, while 40 slots holding 20 keys are not, so the cost of packing is spread
  // over many adds.
  if (holes >= 16 && holes > FOverflowCount) PackOverflow();
  // The position is read after any pack, since packing renumbers every live key.
  const size_t position = FOverflow.size();
  FOverflow.push_back(Key);
  FOverflowData.push_back(Data);
  FOverflowNext.push_back(kNoPosition);
  FOverflowPosition.emplace(Key, position);
  LinkOverflow(position, static_cast<size_t>(HashIndex(Key)));
  ++FOverflowCount;
}

void TIndexContainer::LinkOverflow(size_t Position, size_t H) {
  // Chains are built on the first overflow and dropped again by DeleteOverflow when the last
  // overflow key goes.
  if (FChainHead.empty()) {
    FChainHead.assign(static_cast<size_t>(FHashSize), kNoPosition);
    FChainTail.assign(static_cast<size_t>(FHashSize), kNoPosition);
  }
  // Appending at the tail keeps each chain in insertion order, so promotion picks the oldest
  // waiting key of the index.
  if (FChainHead[H] == kNoPosition)
    FChainHead[H] = Position;
  else
    FOverflowNext[FChainTail[H]] = Position;
  FChainTail[H] = Position;
}

void TIndexContainer::DeleteOverflow(size_t Position) {
  // Only the map entry and the slot are cleared; FOverflowNext still links through the hole, and
  // FirstOverflowOf skips it later.
  FOverflowPosition.erase(FOverflow[Position]);
  FOverflow[Position] = nullptr;
  FOverflowData[Position] = nullptr;
  // With no live overflow key left, all lists are reset, so positions start at 0 again and every
  // hole is gone without a pack.
  if (--FOverflowCount == 0) {
    FOverflow.clear();
    FOverflowData.clear();
    FOverflowNext.clear();
    FChainHead.clear();
    FChainTail.clear();
  }
}

int64_t TIndexContainer::FirstOverflowOf(size_t H) {
  // Positions are never reused before a pack rebuilds these lists, so a position that holds
  // a key still holds the key that was entered there.
  if (FChainHead.empty()) return -1;
  // Taken by reference: the holes skipped here are cut from the head for good, so repeated
  // extractions from one index do not rescan them.
  size_t& head = FChainHead[H];
  while (head != kNoPosition && FOverflow[head] == nullptr) head = FOverflowNext[head];
  return head == kNoPosition ? -1 : static_cast<int64_t>(head);
}

void TIndexContainer::PackOverflow() {
  std::vector<TObject*> keys, data;
  keys.reserve(FOverflowCount);
  data.reserve(FOverflowCount);
  // Chains are rebuilt in the new numbering; FOverflowNext is sized to the live count because the
  // packed list holds exactly that many positions.
  std::fill(FChainHead.begin(), FChainHead.end(), kNoPosition);
  std::fill(FChainTail.begin(), FChainTail.end(), kNoPosition);
  FOverflowNext.assign(FOverflowCount, kNoPosition);
  for (size_t i = 0; i < FOverflow.size(); ++i) {
    TObject* key = FOverflow[i];
    if (key == nullptr) continue;
    FOverflowPosition[key] = keys.size();
    LinkOverflow(keys.size(), static_cast<size_t>(HashIndex(key)));
    keys.push_back(key);
    data.push_back(FOverflowData[i]);
  }
  FOverflow = std::move(keys);
  FOverflowData = std::move(data);
}

void TIndexContainer::Add(TObject* Key, TObject* Data, bool ReplaceData) {
  if (Key == nullptr) throw Exception("TIndexContainer.Add: nil is not allowed as Index!");
  if (!FHasData) Data = nullptr;
  const size_t h = static_cast<size_t>(HashIndex(Key));
  // The table grows only up to the highest index seen: with HashSize 101, a first key in bucket 7
  // makes a table of 8.
  if (FBuckets.size() <= h) {
    FBuckets.resize(h + 1, nullptr);
    if (FHasData) FBucketData.resize(h + 1, nullptr);
  }
  // An empty bucket takes the key; the bucket's own key, or a key already in overflow, at most has
  // its data replaced; anything else overflows, so a key is never stored twice.
  if (FBuckets[h] == nullptr) {
    FBuckets[h] = Key;
    if (FHasData) FBucketData[h] = Data;
  } else if (FBuckets[h] == Key) {
    if (ReplaceData && FHasData) FBucketData[h] = Data;
  } else if (const auto it = FOverflowPosition.find(Key); it != FOverflowPosition.end()) {
    if (ReplaceData && FHasData) FOverflowData[it->second] = Data;
  } else {
    AddOverflow(Key, Data);
  }
}

void TIndexContainer::AddIndex(TObject* Key) { Add(Key, nullptr, false); }

void TIndexContainer::AddIndexData(TObject* Key, TObject* Data) { Add(Key, Data, true); }

std::optional<TIndexContainer::TLocation> TIndexContainer::Locate(const TObject* Key) const {
  if (Key == nullptr) return std::nullopt;
  const size_t h = static_cast<size_t>(HashIndex(Key));
  // An empty bucket means no key of this index at all: overflow keys always have theirs taken.
  if (h >= FBuckets.size() || FBuckets[h] == nullptr) return std::nullopt;
  if (FBuckets[h] == Key) return TLocation{true, h};
  const auto it = FOverflowPosition.find(Key);
  if (it == FOverflowPosition.end()) return std::nullopt;
  return TLocation{false, it->second};
}

bool TIndexContainer::Find(const TObject* Key, TObject*& Data) const {
  Data = nullptr;
  const std::optional<TLocation> at = Locate(Key);
  if (!at) return false;
  // Each data vector runs beside its key vector, so one position indexes both.
  if (FHasData) Data = (at->InBucket ? FBucketData : FOverflowData)[at->Position];
  return true;
}

bool TIndexContainer::Contains(const TObject* Key) const { return Locate(Key).has_value(); }

bool TIndexContainer::Extract(const TObject* Key, TObject*& Data) {
  Data = nullptr;
  const std::optional<TLocation> at = Locate(Key);
  if (!at) return false;
  if (!at->InBucket) {
    Data = FOverflowData[at->Position];
    DeleteOverflow(at->Position);
    return true;
  }
  const size_t h = at->Position;
  if (FHasData) {
    Data = FBucketData[h];
    FBucketData[h] = nullptr;
  }
  FBuckets[h] = nullptr;
  // The first overflow key of this index, in list order, takes over the bucket.
  if (const int64_t first = FirstOverflowOf(h); first >= 0) {
    const size_t position = static_cast<size_t>(first);
    FBuckets[h] = FOverflow[position];
    if (FHasData) FBucketData[h] = FOverflowData[position];
    // The promoted key leaves a hole behind, so a walk meets it only once, at its bucket.
    DeleteOverflow(position);
  }
  return true;
}

void TIndexContainer::Remove(const TObject* Key) {
  // The extracted data is discarded here, not freed.
  TObject* data;
  Extract(Key, data);
}

void TIndexContainer::Clear() {
  FBuckets.clear();
  // The capacity is released as well, so BucketCount reads 0 again and a cleared container holds
  // no more memory than a new one.
  FBuckets.shrink_to_fit();
  FBucketData.clear();
  FBucketData.shrink_to_fit();
  FOverflow.clear();
  FOverflow.shrink_to_fit();
  FOverflowData.clear();
  FOverflowData.shrink_to_fit();
  FOverflowNext.clear();
  FOverflowNext.shrink_to_fit();
  FOverflowCount = 0;
  FOverflowPosition.clear();
  FChainHead.clear();
  FChainHead.shrink_to_fit();
  FChainTail.clear();
  FChainTail.shrink_to_fit();
}

void TIndexContainer::FreeDataAndClear() {
  if (FHasData) {
    // Taken out first: a data object's destructor may remove its own key from this container.
    std::vector<TObject*> data;
    data.reserve(FBucketData.size() + FOverflowCount);
    for (TObject* d : FBucketData)
      if (d) data.push_back(d);
    for (TObject* d : FOverflowData)
      if (d) data.push_back(d);
    for (TObject* d : data) delete d;
  }
  Clear();
}

bool TIndexContainer::IsEmpty() const {
  // The buckets are scanned because removing a bucket key never shrinks the table.
  return FOverflowCount == 0 &&
         std::all_of(FBuckets.begin(), FBuckets.end(), [](TObject* k) { return k == nullptr; });
}

// ---- TIndexContainerIterator ------------------------------------------------------------

TIndexContainerIterator::TIndexContainerIterator(const TIndexContainer* Container)
    : FContainer(Container) {
  RTL_ASSERT(Container != nullptr, "TIndexContainerIterator.Create: Container <> nil");
  // Positioning at once makes Key, Data and Eof valid straight after construction.
  First();
}

TObject* TIndexContainerIterator::EntryAtPosition() const {
  const std::vector<TObject*>& list = FInBuckets ? FContainer->FBuckets : FContainer->FOverflow;
  // Out-of-range positions occur with an empty bucket table in First and when the overflow lists
  // are reset during a walk; nil lets Next move on or end.
  if (FPosition < 0 || static_cast<size_t>(FPosition) >= list.size()) return nullptr;
  return list[static_cast<size_t>(FPosition)];
}

void TIndexContainerIterator::Load() {
  FKey = nullptr;
  FData = nullptr;
  if (FEof) return;
  FKey = EntryAtPosition();
  // Data is read only for a present key in a container with data; otherwise both stay nil.
  if (FKey && FContainer->FHasData) {
    const auto& data = FInBuckets ? FContainer->FBucketData : FContainer->FOverflowData;
    FData = data[static_cast<size_t>(FPosition)];
  }
}

void TIndexContainerIterator::First() {
  FInBuckets = true;
  FPosition = 0;
  FEof = false;
  FKey = nullptr;
  FData = nullptr;
  // With bucket 0 empty, Next does the search; FKey is nil there, so the promoted-key check is
  // skipped.
  if (EntryAtPosition() == nullptr)
    Next();
  else
    Load();
}

void TIndexContainerIterator::Next() {
  if (FEof) return;
  if (FKey != nullptr) {
    // The current key was extracted and an overflow key moved into its bucket: that one has
    // not been visited yet.
    TObject* entry = EntryAtPosition();
    // The same key still sitting at the position means it was not removed, so the walk must
    // advance.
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
    if (static_cast<size_t>(FPosition) < buckets.size()) {
      Load();
      return;
    }
    FInBuckets = false;
    FPosition = 0;
  }
  // In the overflow list the holes that removed keys left are skipped.
  const auto& overflow = FContainer->FOverflow;
  while (static_cast<size_t>(FPosition) < overflow.size() &&
         overflow[static_cast<size_t>(FPosition)] == nullptr)
    ++FPosition;
  // At the end, Load clears Key and Data, so Eof always comes with nil values.
  if (static_cast<size_t>(FPosition) >= overflow.size()) FEof = true;
  Load();
}

}  // namespace translator
