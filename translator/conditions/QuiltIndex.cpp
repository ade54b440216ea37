#include "translator/conditions/QuiltIndex.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace translator {

namespace {
// The most entries of a leaf as it is made, and the room of its block: a leaf takes added boxes
// until its block is full.
constexpr uint32_t kLeaf = 8;
constexpr uint32_t kRoom = 16;
// The boxes sampled to choose the field a part is split on.
constexpr uint32_t kSample = 16;
// Dead records are dropped all at once when there are this many and twice as many as live ones
// (a subtraction kills pieces as fast as it makes them: dropping them sooner costs more than
// walking past them).
constexpr size_t kMinDead = 256;
// The deepest a walk goes: a part that grows deeper than twice the depth its size needs is
// made anew, which keeps every walk far above this.
constexpr size_t kDeepest = 128;

void Mix(uint64_t& Hash, uint64_t Value) {
  Hash ^= Value + 0x9e3779b97f4a7c15ull + (Hash << 6) + (Hash >> 2);
}

// The slot of a key in a table of Mask + 1 slots: its bits well stirred.
size_t SlotOf(uint64_t Key, size_t Mask) {
  Key ^= Key >> 33;
  Key *= 0xff51afd7ed558ccdull;
  Key ^= Key >> 33;
  Key *= 0xc4ceb9fe1a85ec53ull;
  Key ^= Key >> 33;
  return static_cast<size_t>(Key) & Mask;
}

// The middle of a box's side, for ordering boxes along a field (the halves of an infinite end).
int64_t Middle(int64_t Lo, int64_t Hi) { return Lo / 2 + Hi / 2; }
}  // namespace

// ---- Boxes -------------------------------------------------------------------------------------

TQuiltIndex::TSide TQuiltIndex::SideOf(const TRange& Range, const TQuiltSpan* Spans) {
  if (Range.Universal() || Range.Kind == TQuiltMirror::mkAbsent) return {INT64_MIN, INT64_MAX};
  if (Range.Count == 0) return {INT64_MAX, INT64_MIN};
  return {Spans[Range.First].Lo.Number, Spans[Range.First + Range.Count - 1].Hi.Number};
}

uint8_t TQuiltIndex::SplitOf(const TRange* Ranges, uint32_t& Count) const {
  // The field of the most intervals, when one holds several.
  uint8_t Split = kWhole;
  Count = 1;
  for (size_t f = 0; f < FFieldCount; ++f)
    if (Ranges[f].Kind == TQuiltMirror::mkList && !Ranges[f].Whole && Ranges[f].Count > Count) {
      Count = Ranges[f].Count;
      Split = static_cast<uint8_t>(f);
    }
  return Split;
}

void TQuiltIndex::BoxAt(const TRange* Ranges, const TQuiltSpan* Spans, uint8_t Split, uint32_t k,
                        TSide* Box) const {
  for (size_t f = 0; f < FFieldCount; ++f) Box[f] = SideOf(Ranges[f], Spans);
  if (Split != kWhole) {
    const TQuiltSpan& S = Spans[Ranges[Split].First + k];
    Box[Split] = {S.Lo.Number, S.Hi.Number};
  }
}

// ---- Records -----------------------------------------------------------------------------------

void TQuiltIndex::Reset(size_t FieldCount) {
  *this = TQuiltIndex();
  FFieldCount = FieldCount;
}

void TQuiltIndex::Reserve(size_t Records) {
  FState.reserve(Records);
  // Each record leaves a key per field, and the table keeps at most half its slots used.
  const size_t Keys = Records * std::max<size_t>(FFieldCount, 1);
  FLinks.reserve(Keys);
  if (FHeads.empty() && Keys >= 32) {
    FKeys.assign(std::bit_ceil(2 * Keys), 0);
    FHeads.assign(FKeys.size(), kEnd);
  }
  // Leaves are made half full.
  const size_t Slots = 2 * Records + kRoom;
  FEntries.reserve(Slots);
  FBoxes.reserve(Slots * FFieldCount);
  FNodes.reserve(4 * Records / kLeaf + 1);
  FNodeBoxes.reserve((4 * Records / kLeaf + 1) * FFieldCount);
}

void TQuiltIndex::Add(uint32_t Record, const TRange* Ranges, const TQuiltSpan* Spans) {
  bool Empty = false;
  for (size_t f = 0; f < FFieldCount; ++f)
    Empty = Empty || (Ranges[f].Kind == TQuiltMirror::mkList && Ranges[f].Count == 0);
  if (Record >= FState.size())
    FState.resize(std::max<size_t>(Record + 1, FState.size() * 2), kDead);
  FState[Record] = Empty ? kAliveEmpty : kAlive;
  ++FLive;
  if (Empty) {
    // Its hull meets nothing, and it equals no patch on the field that accepts nothing.
    ++FLiveEmpty;
    FEmpty.push_back(Record);
    return;
  }
  uint64_t Keys[kMostFields];
  for (size_t f = 0; f < FFieldCount; ++f) Keys[f] = FieldKey(Ranges[f], Spans);
  for (size_t f = 0; f < FFieldCount; ++f) AddKey(RestKey(Keys, FFieldCount, f), Record);
  uint32_t Count;
  const uint8_t Split = SplitOf(Ranges, Count);
  TSide Box[kMostFields];
  for (uint32_t k = 0; k < Count; ++k) {
    BoxAt(Ranges, Spans, Split, k, Box);
    if (FHolding) {
      FHeld.Entries.push_back({Record, Split});
      FHeld.Boxes.insert(FHeld.Boxes.end(), Box, Box + FFieldCount);
    } else {
      Insert({Record, Split}, Box);
    }
  }
}

void TQuiltIndex::Remove(uint32_t Record) {
  if (!Alive(Record)) return;
  if (FState[Record] == kAliveEmpty) --FLiveEmpty;
  FState[Record] = kDead;
  --FLive;
  ++FDead;
  if (FDead >= kMinDead && FDead > 2 * FLive) Compact();
}

void TQuiltIndex::Hold(bool On) {
  FHolding = On;
  if (!On && !FHeld.Entries.empty()) Rebuild();
}

void TQuiltIndex::Compact() {
  FEmpty.erase(std::remove_if(FEmpty.begin(), FEmpty.end(), [&](uint32_t r) { return !Alive(r); }),
               FEmpty.end());
  // The keys of the live records, in a table made anew.
  std::vector<std::pair<uint64_t, uint32_t>> Keys;
  for (size_t Slot = 0; Slot < FHeads.size(); ++Slot)
    for (uint32_t l = FHeads[Slot]; l != kEnd; l = FLinks[l].Next)
      if (Alive(FLinks[l].Record)) Keys.emplace_back(FKeys[Slot], FLinks[l].Record);
  FKeys.clear();
  FHeads.clear();
  FLinks.clear();
  FKeysUsed = 0;
  for (auto It = Keys.rbegin(); It != Keys.rend(); ++It) AddKey(It->first, It->second);
  FDead = 0;
  Rebuild();
}

// ---- The tree ----------------------------------------------------------------------------------

uint32_t TQuiltIndex::NewNode() {
  if (!FFreeNodes.empty()) {
    const uint32_t Node = FFreeNodes.back();
    FFreeNodes.pop_back();
    return Node;
  }
  FNodes.emplace_back();
  FNodeBoxes.resize(FNodeBoxes.size() + FFieldCount);
  return static_cast<uint32_t>(FNodes.size() - 1);
}

uint32_t TQuiltIndex::NewBlock() {
  if (!FFreeBlocks.empty()) {
    const uint32_t Block = FFreeBlocks.back();
    FFreeBlocks.pop_back();
    return Block;
  }
  const uint32_t Block = static_cast<uint32_t>(FEntries.size() / kRoom);
  FEntries.resize(FEntries.size() + kRoom);
  FBoxes.resize(FBoxes.size() + kRoom * FFieldCount);
  return Block;
}

void TQuiltIndex::Widen(TSide* Into, const TSide* Box) const {
  for (size_t f = 0; f < FFieldCount; ++f) {
    Into[f].Lo = std::min(Into[f].Lo, Box[f].Lo);
    Into[f].Hi = std::max(Into[f].Hi, Box[f].Hi);
  }
}

template <bool Hold>
inline bool TQuiltIndex::Passes(const TSide* Box, uint32_t Splits, const TSide* Hull) const {
  for (size_t f = 0; f < FFieldCount; ++f) {
    const TSide &B = Box[f], &H = Hull[f];
    if (B.Hi < H.Lo || H.Hi < B.Lo) return false;
    if (Hold && !(Splits >> f & 1u) && (H.Lo < B.Lo || B.Hi < H.Hi)) return false;
  }
  return true;
}

template <class F>
bool TQuiltIndex::Walk(const TSide* Hull, bool Hold, F&& Visit) const {
  return Hold ? Walk<true>(Hull, Visit) : Walk<false>(Hull, Visit);
}

template <bool Hold, class F>
bool TQuiltIndex::Walk(const TSide* Hull, F& Visit) const {
  // The box first: it lies beside the entry, the record's state elsewhere.
  for (size_t k = 0; k < FHeld.Entries.size(); ++k) {
    const TEntry& E = FHeld.Entries[k];
    if (Passes<Hold>(FHeld.Boxes.data() + k * FFieldCount, SplitBits(E), Hull) &&
        FState[E.Record] == kAlive && Visit(E.Record))
      return true;
  }
  if (FRoot == kNone) return false;
  // Depth first: the parts still to visit, one per level at most.
  uint32_t Stack[kDeepest];
  size_t Top = 0;
  Stack[Top++] = FRoot;
  while (Top > 0) {
    const uint32_t n = Stack[--Top];
    const TNode& N = FNodes[n];
    if (!Passes<Hold>(NodeBox(n), N.Splits, Hull)) continue;
    if (!N.Leaf()) {
      Stack[Top++] = N.Right;
      Stack[Top++] = N.Left;
      continue;
    }
    const size_t First = size_t{N.Block} * kRoom;
    for (size_t s = First; s < First + N.Count; ++s) {
      const TEntry& E = FEntries[s];
      if (Passes<Hold>(SlotBox(s), SplitBits(E), Hull) && FState[E.Record] == kAlive &&
          Visit(E.Record))
        return true;
    }
  }
  return false;
}

void TQuiltIndex::Search(const TSide* Hull, bool Hold, std::vector<uint32_t>& Out) const {
  Walk(Hull, Hold, [&](uint32_t Record) {
    Out.push_back(Record);
    return false;
  });
}

void TQuiltIndex::Insert(const TEntry& E, const TSide* Box) {
  const size_t F = FFieldCount;
  if (FRoot == kNone) {
    FRoot = NewNode();
    FNodes[FRoot] = TNode();
    FNodes[FRoot].Block = NewBlock();
    std::fill(NodeBox(FRoot), NodeBox(FRoot) + F, TSide{INT64_MAX, INT64_MIN});
  }
  // Down the side of each split the box's middle lies on, widening the parts on the way.
  FPath.clear();
  uint32_t n = FRoot;
  for (;;) {
    FPath.push_back(n);
    TNode& N = FNodes[n];
    ++N.Size;
    N.Splits |= SplitBits(E);
    Widen(NodeBox(n), Box);
    if (N.Leaf()) break;
    n = F > 0 && Middle(Box[N.Field].Lo, Box[N.Field].Hi) < N.Cut ? N.Left : N.Right;
  }
  if (FNodes[n].Count == kRoom) {
    const uint32_t Dropped = Purge(n);
    for (uint32_t p : FPath) FNodes[p].Size -= Dropped;
  }
  TNode& Leaf = FNodes[n];
  if (Leaf.Count < kRoom) {
    const size_t Slot = size_t{Leaf.Block} * kRoom + Leaf.Count++;
    FEntries[Slot] = E;
    std::copy(Box, Box + F, SlotBox(Slot));
    Leaf.Splits |= SplitBits(E);
    Widen(NodeBox(n), Box);  // its purge may have narrowed it
  } else {
    // A full leaf splits: it becomes a part over its entries and the new one.
    FGather.Clear();
    Gather(n);
    FGather.Entries.push_back(E);
    FGather.Boxes.insert(FGather.Boxes.end(), Box, Box + F);
    FItems.resize(FGather.Entries.size());
    std::iota(FItems.begin(), FItems.end(), 0u);
    Build(n, FItems.data(), static_cast<uint32_t>(FItems.size()));
  }
  // A leaf made this deep (its split may add two levels) beyond twice what the tree's size needs
  // lies under a part out of balance: the highest such part on the way is made anew.
  const size_t Limit = 2 * static_cast<size_t>(std::bit_width(FNodes[FRoot].Size)) + 2;
  if (FPath.size() + 2 <= Limit) return;
  size_t At = 0;
  for (size_t i = 0; i < FPath.size(); ++i) {
    const TNode& N = FNodes[FPath[i]];
    if (N.Leaf() || N.Size < 2 * kRoom) break;
    const uint32_t Larger = std::max(FNodes[N.Left].Size, FNodes[N.Right].Size);
    if (uint64_t{Larger} * 10 > uint64_t{N.Size} * 7) {
      At = i;
      break;
    }
  }
  const uint32_t Part = FPath[At];
  const uint32_t Before = FNodes[Part].Size;
  FGather.Clear();
  Gather(Part);
  FItems.resize(FGather.Entries.size());
  std::iota(FItems.begin(), FItems.end(), 0u);
  Build(Part, FItems.data(), static_cast<uint32_t>(FItems.size()));
  const uint32_t Dropped = Before - FNodes[Part].Size;
  for (size_t i = 0; i < At; ++i) FNodes[FPath[i]].Size -= Dropped;
}

uint32_t TQuiltIndex::Purge(uint32_t Leaf) {
  TNode& N = FNodes[Leaf];
  const size_t First = size_t{N.Block} * kRoom;
  uint32_t Kept = 0;
  uint32_t Splits = 0;
  TSide* B = NodeBox(Leaf);
  std::fill(B, B + FFieldCount, TSide{INT64_MAX, INT64_MIN});
  for (size_t s = First; s < First + N.Count; ++s) {
    if (FState[FEntries[s].Record] != kAlive) continue;
    const size_t To = First + Kept++;
    FEntries[To] = FEntries[s];
    std::copy(SlotBox(s), SlotBox(s) + FFieldCount, SlotBox(To));
    Splits |= SplitBits(FEntries[To]);
    Widen(B, SlotBox(To));
  }
  const uint32_t Dropped = N.Count - Kept;
  N.Count = Kept;
  N.Splits = Splits;
  return Dropped;
}

void TQuiltIndex::Gather(uint32_t Node) {
  const TNode N = FNodes[Node];
  if (N.Leaf()) {
    const size_t First = size_t{N.Block} * kRoom;
    for (size_t s = First; s < First + N.Count; ++s) {
      if (FState[FEntries[s].Record] != kAlive) continue;
      FGather.Entries.push_back(FEntries[s]);
      FGather.Boxes.insert(FGather.Boxes.end(), SlotBox(s), SlotBox(s) + FFieldCount);
    }
    FFreeBlocks.push_back(N.Block);
    return;
  }
  for (const uint32_t Half : {N.Left, N.Right}) {
    Gather(Half);
    FFreeNodes.push_back(Half);
  }
}

uint32_t TQuiltIndex::SplitField(const uint32_t* Items, uint32_t Count) const {
  // The field where the fewest of a sample of the boxes reach across the middle of the sample.
  const size_t F = FFieldCount;
  if (F <= 1) return 0;
  const uint32_t Samples = std::min(Count, kSample);
  const TSide* Sampled[kSample];
  for (uint32_t s = 0; s < Samples; ++s)
    Sampled[s] = FGather.Boxes.data() + size_t{Items[s * Count / Samples]} * F;
  uint32_t Best = 0, Fewest = UINT32_MAX;
  for (size_t f = 0; f < F && Fewest > 0; ++f) {
    int64_t Middles[kSample];
    for (uint32_t s = 0; s < Samples; ++s) Middles[s] = Middle(Sampled[s][f].Lo, Sampled[s][f].Hi);
    std::nth_element(Middles, Middles + Samples / 2, Middles + Samples);
    const int64_t Cut = Middles[Samples / 2];
    uint32_t Across = 0;
    for (uint32_t s = 0; s < Samples; ++s)
      Across += Sampled[s][f].Lo <= Cut && Cut <= Sampled[s][f].Hi;
    if (Across < Fewest) {
      Fewest = Across;
      Best = static_cast<uint32_t>(f);
    }
  }
  return Best;
}

void TQuiltIndex::Build(uint32_t Node, uint32_t* Items, uint32_t Count) {
  const size_t F = FFieldCount;
  if (Count <= kLeaf) {
    const uint32_t Block = NewBlock();
    TNode& N = FNodes[Node];
    N = TNode();
    N.Block = Block;
    N.Count = N.Size = Count;
    TSide* B = NodeBox(Node);
    std::fill(B, B + F, TSide{INT64_MAX, INT64_MIN});
    for (uint32_t k = 0; k < Count; ++k) {
      const size_t Slot = size_t{Block} * kRoom + k;
      FEntries[Slot] = FGather.Entries[Items[k]];
      const TSide* Box = FGather.Boxes.data() + size_t{Items[k]} * F;
      std::copy(Box, Box + F, SlotBox(Slot));
      N.Splits |= SplitBits(FEntries[Slot]);
      Widen(B, Box);
    }
    return;
  }
  // Halves by the middles of the boxes on the field chosen.
  const uint32_t Field = SplitField(Items, Count);
  FOrder.resize(Count);
  for (uint32_t k = 0; k < Count; ++k) {
    const TSide* Box = FGather.Boxes.data() + size_t{Items[k]} * F;
    FOrder[k] = {F > 0 ? Middle(Box[Field].Lo, Box[Field].Hi) : 0, Items[k]};
  }
  const uint32_t Half = Count / 2;
  std::nth_element(FOrder.begin(), FOrder.begin() + Half, FOrder.begin() + Count);
  for (uint32_t k = 0; k < Count; ++k) Items[k] = FOrder[k].second;
  const int64_t Cut = FOrder[Half].first;
  const uint32_t Left = NewNode(), Right = NewNode();
  Build(Left, Items, Half);
  Build(Right, Items + Half, Count - Half);
  TNode& N = FNodes[Node];
  N = TNode();
  N.Left = Left;
  N.Right = Right;
  N.Field = Field;
  N.Cut = Cut;
  N.Size = Count;
  N.Splits = FNodes[Left].Splits | FNodes[Right].Splits;
  TSide* B = NodeBox(Node);
  std::copy(NodeBox(Left), NodeBox(Left) + F, B);
  Widen(B, NodeBox(Right));
}

void TQuiltIndex::Rebuild() {
  FGather.Clear();
  if (FRoot != kNone) Gather(FRoot);
  for (size_t k = 0; k < FHeld.Entries.size(); ++k) {
    if (FState[FHeld.Entries[k].Record] != kAlive) continue;
    FGather.Entries.push_back(FHeld.Entries[k]);
    const auto Box = FHeld.Boxes.begin() + static_cast<std::ptrdiff_t>(k * FFieldCount);
    FGather.Boxes.insert(FGather.Boxes.end(), Box, Box + static_cast<std::ptrdiff_t>(FFieldCount));
  }
  FHeld.Clear();
  FNodes.clear();
  FNodeBoxes.clear();
  FEntries.clear();
  FBoxes.clear();
  FFreeNodes.clear();
  FFreeBlocks.clear();
  FRoot = NewNode();
  FItems.resize(FGather.Entries.size());
  std::iota(FItems.begin(), FItems.end(), 0u);
  Build(FRoot, FItems.data(), static_cast<uint32_t>(FItems.size()));
}

// ---- Queries -----------------------------------------------------------------------------------

void TQuiltIndex::SearchBoxes(const TRange* Ranges, const TQuiltSpan* Spans, bool Hold,
                              std::vector<uint32_t>& Out) const {
  // A record that shares a value with the patch on every field shares a point with it, which
  // lies in one of its boxes and one of the patch's. One that holds it holds its first box: a
  // record split on that box's field holds its interval in one of its own.
  uint32_t Count;
  const uint8_t Split = SplitOf(Ranges, Count);
  TSide Box[kMostFields];
  for (uint32_t k = 0; k < (Hold ? 1 : Count); ++k) {
    BoxAt(Ranges, Spans, Split, k, Box);
    Search(Box, Hold, Out);
  }
}

void TQuiltIndex::Meeting(const TRange* Ranges, const TQuiltSpan* Spans,
                          std::vector<uint32_t>& Out) const {
  SearchBoxes(Ranges, Spans, false, Out);
}

void TQuiltIndex::Holding(const TRange* Ranges, const TQuiltSpan* Spans,
                          std::vector<uint32_t>& Out) const {
  SearchBoxes(Ranges, Spans, true, Out);
}

void TQuiltIndex::Mergeable(const TRange* Ranges, const TQuiltSpan* Spans,
                            std::vector<uint32_t>& Out) const {
  // A record that covers the patch or that it covers, or that differs from it in one field
  // where the two overlap, meets it; one that differs in one field where they lie apart equals
  // it on every other field. A record that accepts nothing on a field is compared too: the
  // patch may cover it there.
  Meeting(Ranges, Spans, Out);
  uint64_t Keys[kMostFields];
  for (size_t f = 0; f < FFieldCount; ++f) Keys[f] = FieldKey(Ranges[f], Spans);
  for (size_t f = 0; f < FFieldCount; ++f) Keyed(RestKey(Keys, FFieldCount, f), Out);
  for (uint32_t r : FEmpty)
    if (Alive(r)) Out.push_back(r);
}

// ---- Keys --------------------------------------------------------------------------------------

uint64_t TQuiltIndex::FieldKey(const TRange& Range, const TQuiltSpan* Spans) {
  // Fields that accept every value compare as equal, whether held or not.
  if (Range.Kind == TQuiltMirror::mkAbsent || Range.Universal()) return 1;
  uint64_t Hash = 2 + Range.Count;
  for (uint32_t k = Range.First; k < Range.First + Range.Count; ++k) {
    Mix(Hash, static_cast<uint64_t>(Spans[k].Lo.Number));
    Mix(Hash, static_cast<uint64_t>(Spans[k].Lo.Side));
    Mix(Hash, static_cast<uint64_t>(Spans[k].Hi.Number));
    Mix(Hash, static_cast<uint64_t>(Spans[k].Hi.Side));
  }
  return Hash;
}

uint64_t TQuiltIndex::RestKey(const uint64_t* FieldKeys, size_t FieldCount, size_t Skip) {
  uint64_t Hash = 1469598103934665603ull;
  for (size_t f = 0; f < FieldCount; ++f)
    if (f != Skip) Mix(Hash, FieldKeys[f]);
  Mix(Hash, Skip + 1);  // told apart from the keys of other fields
  return Hash;
}

void TQuiltIndex::AddKey(uint64_t Key, uint32_t Record) {
  if ((FKeysUsed + 1) * 2 > FHeads.size()) {
    // Twice the slots, each chain moved whole.
    std::vector<uint64_t> Keys;
    std::vector<uint32_t> Heads;
    Keys.swap(FKeys);
    Heads.swap(FHeads);
    const size_t Size = std::max<size_t>(64, Heads.size() * 2);
    FKeys.assign(Size, 0);
    FHeads.assign(Size, kEnd);
    for (size_t s = 0; s < Heads.size(); ++s) {
      if (Heads[s] == kEnd) continue;
      size_t Slot = SlotOf(Keys[s], Size - 1);
      while (FHeads[Slot] != kEnd) Slot = (Slot + 1) & (Size - 1);
      FKeys[Slot] = Keys[s];
      FHeads[Slot] = Heads[s];
    }
  }
  const size_t Mask = FHeads.size() - 1;
  size_t Slot = SlotOf(Key, Mask);
  while (FHeads[Slot] != kEnd && FKeys[Slot] != Key) Slot = (Slot + 1) & Mask;
  if (FHeads[Slot] == kEnd) {
    FKeys[Slot] = Key;
    ++FKeysUsed;
  }
  FLinks.push_back({Record, FHeads[Slot]});
  FHeads[Slot] = static_cast<uint32_t>(FLinks.size() - 1);
}

void TQuiltIndex::Keyed(uint64_t Key, std::vector<uint32_t>& Out) const {
  if (FHeads.empty()) return;
  const size_t Mask = FHeads.size() - 1;
  size_t Slot = SlotOf(Key, Mask);
  while (FHeads[Slot] != kEnd && FKeys[Slot] != Key) Slot = (Slot + 1) & Mask;
  for (uint32_t l = FHeads[Slot]; l != kEnd; l = FLinks[l].Next)
    if (Alive(FLinks[l].Record)) Out.push_back(FLinks[l].Record);
}

// ---- One answer at a time ---------------------------------------------------------------------

bool TQuiltIndex::Any(const TRange* Ranges, const TQuiltSpan* Spans, bool Hold,
                      const std::function<bool(uint32_t)>& Take) const {
  // The boxes of the patch as SearchBoxes takes them, the walk stopped at the first record taken.
  uint32_t Count;
  const uint8_t Split = SplitOf(Ranges, Count);
  TSide Box[kMostFields];
  for (uint32_t k = 0; k < (Hold ? 1 : Count); ++k) {
    BoxAt(Ranges, Spans, Split, k, Box);
    if (Walk(Box, Hold, Take)) return true;
  }
  return false;
}

}  // namespace translator
