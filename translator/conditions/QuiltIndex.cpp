#include "translator/conditions/QuiltIndex.h"

#include <algorithm>

namespace translator {

namespace {
// Recent entries before they are merged into the runs.
constexpr size_t kRecent = 32;
// Dead entries are dropped all at once when there are this many and more than live ones.
constexpr size_t kMinDead = 256;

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
}  // namespace

// ---- Hulls -------------------------------------------------------------------------------------

TQuiltSpan TQuiltIndex::HullOf(const TRange& Range, const TQuiltSpan* Spans) {
  if (Range.Universal() || Range.Kind == TQuiltMirror::mkAbsent) return QuiltSpans::Whole();
  if (Range.Count == 0) return None();
  return {Spans[Range.First].Lo, Spans[Range.First + Range.Count - 1].Hi};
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
                        TQuiltSpan* Box) const {
  for (size_t f = 0; f < FFieldCount; ++f) Box[f] = HullOf(Ranges[f], Spans);
  if (Split != kWhole) Box[Split] = Spans[Ranges[Split].First + k];
}

// ---- Records -----------------------------------------------------------------------------------

void TQuiltIndex::Reset(size_t FieldCount) {
  *this = TQuiltIndex();
  FFieldCount = FieldCount;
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
  const size_t First = FRecent.Boxes.size();
  FRecent.Boxes.resize(First + Count * FFieldCount);
  for (uint32_t k = 0; k < Count; ++k) {
    BoxAt(Ranges, Spans, Split, k, FRecent.Boxes.data() + First + k * FFieldCount);
    FRecent.Entries.push_back({Record, Split});
  }
  if (!FHeld && FRecent.Entries.size() >= kRecent) Carry();
}

void TQuiltIndex::Remove(uint32_t Record) {
  if (!Alive(Record)) return;
  if (FState[Record] == kAliveEmpty) --FLiveEmpty;
  FState[Record] = kDead;
  --FLive;
  ++FDead;
  if (FDead >= kMinDead && FDead > FLive) Compact();
}

void TQuiltIndex::Carry() {
  // The recent entries and those of the runs below make the first run that is empty and large
  // enough for them all (a held batch may skip several).
  TBoxes Carried;
  Carried.Entries.swap(FRecent.Entries);
  Carried.Boxes.swap(FRecent.Boxes);
  size_t k = 0;
  for (; k < FRuns.size() && (!FRuns[k].Entries.empty() || (kRecent << k) < Carried.Entries.size());
       ++k) {
    Carried.Entries.insert(Carried.Entries.end(), FRuns[k].Entries.begin(), FRuns[k].Entries.end());
    Carried.Boxes.insert(Carried.Boxes.end(), FRuns[k].Boxes.begin(), FRuns[k].Boxes.end());
    FRuns[k] = TRun();
  }
  while ((kRecent << k) < Carried.Entries.size()) ++k;
  if (k >= FRuns.size()) FRuns.resize(k + 1);
  // The dead stay counted until all are dropped at once: their keys are dropped only then.
  Build(FRuns[k], Carried);
}

void TQuiltIndex::Hold(bool On) {
  FHeld = On;
  if (!On && !FRecent.Entries.empty()) Carry();
}

void TQuiltIndex::Compact() {
  TBoxes All;
  All.Entries.swap(FRecent.Entries);
  All.Boxes.swap(FRecent.Boxes);
  for (const TRun& Run : FRuns) {
    All.Entries.insert(All.Entries.end(), Run.Entries.begin(), Run.Entries.end());
    All.Boxes.insert(All.Boxes.end(), Run.Boxes.begin(), Run.Boxes.end());
  }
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
  FRuns.clear();
  FDead = 0;
  TRun Run;
  Build(Run, All);
  // One run at the place its size would have in the doubling.
  size_t k = 0;
  while ((kRecent << k) < Run.Entries.size()) ++k;
  FRuns.resize(k + 1);
  FRuns[k] = std::move(Run);
}

// ---- Runs --------------------------------------------------------------------------------------

namespace {
// The most entries of a leaf.
constexpr uint32_t kLeaf = 8;
// The entries sampled to choose the field a part is split on.
constexpr uint32_t kSample = 15;

// The middle of a box's side, for ordering the entries of a part (the halves of an infinite
// end).
int64_t Middle(const TQuiltSpan& S) { return S.Lo.Number / 2 + S.Hi.Number / 2; }
}  // namespace

void TQuiltIndex::Build(TRun& Run, TBoxes& Source) const {
  // The live entries, ordered by the splitting, then copied in that order.
  std::vector<uint32_t> Order;
  Order.reserve(Source.Entries.size());
  for (uint32_t e = 0; e < Source.Entries.size(); ++e)
    if (FState[Source.Entries[e].Record] == kAlive) Order.push_back(e);
  Run = TRun();
  if (Order.empty()) return;
  const size_t n = Order.size();
  Run.Parts.reserve(2 * n / kLeaf + 2);
  Run.PartBoxes.reserve((2 * n / kLeaf + 2) * FFieldCount);
  Split(Run, 0, static_cast<uint32_t>(n), Order, Source);
  Run.Entries.reserve(n);
  Run.Boxes.reserve(n * FFieldCount);
  for (uint32_t e : Order) {
    Run.Entries.push_back(Source.Entries[e]);
    const auto Box = Source.Boxes.begin() + static_cast<std::ptrdiff_t>(e * FFieldCount);
    Run.Boxes.insert(Run.Boxes.end(), Box, Box + static_cast<std::ptrdiff_t>(FFieldCount));
  }
}

void TQuiltIndex::Split(TRun& Run, uint32_t First, uint32_t Count, std::vector<uint32_t>& Order,
                        const TBoxes& Source) const {
  const size_t Part = Run.Parts.size();
  Run.Parts.push_back({First, Count <= kLeaf ? Count : 0, 0, 0});
  auto BoxOf = [&](uint32_t e) { return Source.Boxes.data() + e * FFieldCount; };
  // The box of the part's entries, and the field to split them on: the one where the fewest of
  // them reach across the middle of a sample of them (a count, free of the scale of the numbers,
  // which for doubles are their bits).
  const size_t Box = Run.PartBoxes.size();
  Run.PartBoxes.resize(Box + FFieldCount, None());
  uint32_t Splits = 0;
  for (uint32_t k = First; k < First + Count; ++k)
    if (Source.Entries[Order[k]].Split != kWhole) Splits |= 1u << Source.Entries[Order[k]].Split;
  Run.Parts[Part].Splits = Splits;
  const uint32_t Samples = std::min(Count, kSample);
  int64_t Cuts[kMostFields];
  uint32_t Across[kMostFields] = {};
  for (size_t f = 0; f < FFieldCount; ++f) {
    int64_t Middles[kSample];
    for (uint32_t s = 0; s < Samples; ++s)
      Middles[s] = Middle(BoxOf(Order[First + s * Count / Samples])[f]);
    std::nth_element(Middles, Middles + Samples / 2, Middles + Samples);
    Cuts[f] = Middles[Samples / 2];
  }
  TQuiltSpan* B = Run.PartBoxes.data() + Box;
  for (uint32_t k = First; k < First + Count; ++k) {
    const TQuiltSpan* H = BoxOf(Order[k]);
    for (size_t f = 0; f < FFieldCount; ++f) {
      if (H[f].Lo < B[f].Lo) B[f].Lo = H[f].Lo;
      if (B[f].Hi < H[f].Hi) B[f].Hi = H[f].Hi;
      Across[f] += H[f].Lo.Number <= Cuts[f] && Cuts[f] <= H[f].Hi.Number;
    }
  }
  const size_t Fewest =
      static_cast<size_t>(std::min_element(Across, Across + FFieldCount) - Across);
  if (Count > kLeaf) {
    const uint32_t Half = Count / 2;
    auto Begin = Order.begin() + First;
    std::nth_element(Begin, Begin + Half, Begin + Count, [&](uint32_t a, uint32_t b) {
      return Middle(BoxOf(a)[Fewest]) < Middle(BoxOf(b)[Fewest]);
    });
    Split(Run, First, Half, Order, Source);
    Split(Run, First + Half, Count - Half, Order, Source);
  }
  Run.Parts[Part].Next = static_cast<uint32_t>(Run.Parts.size());
}

inline bool TQuiltIndex::Passes(const TQuiltSpan* Box, uint32_t Splits, const TQuiltSpan* Hull,
                                bool Hold) const {
  for (size_t f = 0; f < FFieldCount; ++f) {
    const TQuiltSpan &B = Box[f], &H = Hull[f];
    if (B.Hi < H.Lo || H.Hi < B.Lo) return false;
    if (Hold && !(Splits >> f & 1u) && (H.Lo < B.Lo || B.Hi < H.Hi)) return false;
  }
  return true;
}

void TQuiltIndex::Search(const TRun& Run, const TQuiltSpan* Hull, bool Hold,
                         std::vector<uint32_t>& Out) const {
  // A part's box holds its entries' boxes: one that cannot pass has no answer below.
  uint32_t p = 0;
  while (p < Run.Parts.size()) {
    const TPart& Part = Run.Parts[p];
    if (!Passes(Run.PartBoxes.data() + p * FFieldCount, Part.Splits, Hull, Hold)) {
      p = Part.Next;
      continue;
    }
    for (uint32_t k = Part.First; k < Part.First + Part.Count; ++k) {
      const TEntry& E = Run.Entries[k];
      const uint32_t Splits = E.Split == kWhole ? 0 : 1u << E.Split;
      if (FState[E.Record] == kAlive &&
          Passes(Run.Boxes.data() + k * FFieldCount, Splits, Hull, Hold))
        Out.push_back(E.Record);
    }
    ++p;  // an inner part's first half, or the part after a leaf
  }
}

void TQuiltIndex::Search(const TQuiltSpan* Hull, bool Hold, std::vector<uint32_t>& Out) const {
  for (uint32_t k = 0; k < FRecent.Entries.size(); ++k) {
    const TEntry& E = FRecent.Entries[k];
    const uint32_t Splits = E.Split == kWhole ? 0 : 1u << E.Split;
    if (FState[E.Record] == kAlive &&
        Passes(FRecent.Boxes.data() + k * FFieldCount, Splits, Hull, Hold))
      Out.push_back(E.Record);
  }
  for (const TRun& Run : FRuns) Search(Run, Hull, Hold, Out);
}

void TQuiltIndex::SearchBoxes(const TRange* Ranges, const TQuiltSpan* Spans, bool Hold,
                              std::vector<uint32_t>& Out) const {
  // A record that shares a value with the patch on every field shares a point with it, which
  // lies in one of its boxes and one of the patch's. One that holds it holds its first box: a
  // record split on that box's field holds its interval in one of its own.
  uint32_t Count;
  const uint8_t Split = SplitOf(Ranges, Count);
  TQuiltSpan Box[kMostFields];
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

}  // namespace translator
