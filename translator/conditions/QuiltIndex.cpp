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

void TQuiltIndex::HullOf(const TRange* Ranges, const TQuiltSpan* Spans, size_t FieldCount,
                         TQuiltSpan* Hull) {
  for (size_t f = 0; f < FieldCount; ++f) Hull[f] = HullOf(Ranges[f], Spans);
}

size_t TQuiltIndex::ChooseAxis(size_t FieldCount, const std::vector<TQuiltSpan>& Own,
                               const std::vector<TQuiltSpan>& Other) {
  size_t Axis = 0, Best = SIZE_MAX;
  if (FieldCount < 2) return Axis;
  for (size_t f = 0; f < FieldCount; ++f) {
    size_t Meeting = 0;
    for (size_t a = f; a < Own.size(); a += FieldCount)
      for (size_t b = f; b < Other.size(); b += FieldCount)
        Meeting += !(Own[a].Hi < Other[b].Lo) && !(Other[b].Hi < Own[a].Lo);
    if (Meeting < Best) {
      Best = Meeting;
      Axis = f;
    }
  }
  return Axis;
}

// ---- Records -----------------------------------------------------------------------------------

void TQuiltIndex::Reset(size_t FieldCount, size_t Axis) {
  *this = TQuiltIndex();
  FFieldCount = FieldCount;
  FAxis = Axis;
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
  if (FFieldCount == 0) {  // patches of no field: each accepts everything
    FFree.push_back(Record);
    return;
  }
  if (FHulls.size() < (Record + size_t{1}) * FFieldCount)
    FHulls.resize(std::max((Record + size_t{1}) * FFieldCount, FHulls.size() * 2));
  TQuiltSpan* Hull = FHulls.data() + Record * FFieldCount;
  HullOf(Ranges, Spans, FFieldCount, Hull);
  uint64_t Keys[kMostFields];
  for (size_t f = 0; f < FFieldCount; ++f) Keys[f] = FieldKey(Ranges[f], Spans);
  for (size_t f = 0; f < FFieldCount; ++f) AddKey(RestKey(Keys, FFieldCount, f), Record);
  const TQuiltSpan& Axis = Hull[FAxis];
  if (Axis.Lo.Side == TQuiltPlace::psMinus && Axis.Hi.Side == TQuiltPlace::psPlus) {
    FFree.push_back(Record);
    return;
  }
  FRecent.push_back({Axis.Lo, Axis.Hi, Record});
  if (FRecent.size() >= kRecent) Carry();
}

bool TQuiltIndex::MeetsRest(uint32_t Record, const TQuiltSpan* Hull) const {
  const TQuiltSpan* Own = FHulls.data() + Record * FFieldCount;
  for (size_t f = 0; f < FFieldCount; ++f)
    if (f != FAxis && (Own[f].Hi < Hull[f].Lo || Hull[f].Hi < Own[f].Lo)) return false;
  return true;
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
  auto ByLo = [](const TEntry& A, const TEntry& B) { return A.Lo < B.Lo; };
  std::vector<TEntry> Carried;
  Carried.swap(FRecent);
  std::sort(Carried.begin(), Carried.end(), ByLo);
  for (size_t k = 0;; ++k) {
    if (k == FRuns.size()) FRuns.emplace_back();
    TRun& Run = FRuns[k];
    if (Run.Entries.empty()) {
      Run.Entries.swap(Carried);
      Run.Build();
      return;
    }
    // Two runs of one size make one of the next size, without their dead entries.
    std::vector<TEntry> Merged;
    Merged.reserve(Run.Entries.size() + Carried.size());
    std::merge(Run.Entries.begin(), Run.Entries.end(), Carried.begin(), Carried.end(),
               std::back_inserter(Merged), ByLo);
    const size_t Before = Merged.size();
    Merged.erase(std::remove_if(Merged.begin(), Merged.end(),
                                [&](const TEntry& E) { return !Alive(E.Record); }),
                 Merged.end());
    FDead -= std::min(FDead, Before - Merged.size());
    Run.Entries.clear();
    Run.Levels.clear();
    Carried.swap(Merged);
  }
}

void TQuiltIndex::Compact() {
  std::vector<TEntry> All;
  All.reserve(FLive);
  for (const TEntry& E : FRecent)
    if (Alive(E.Record)) All.push_back(E);
  for (const TRun& Run : FRuns)
    for (const TEntry& E : Run.Entries)
      if (Alive(E.Record)) All.push_back(E);
  for (std::vector<uint32_t>* List : {&FFree, &FEmpty})
    List->erase(std::remove_if(List->begin(), List->end(), [&](uint32_t r) { return !Alive(r); }),
                List->end());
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
  FRecent.clear();
  FRuns.clear();
  FDead = 0;
  std::sort(All.begin(), All.end(), [](const TEntry& A, const TEntry& B) { return A.Lo < B.Lo; });
  // One run at the place its size would have in the doubling.
  size_t k = 0;
  while ((kRecent << k) < All.size()) ++k;
  FRuns.resize(k + 1);
  FRuns[k].Entries.swap(All);
  FRuns[k].Build();
}

void TQuiltIndex::TRun::Build() {
  const size_t n = Entries.size();
  Levels.assign(1, {});
  Levels[0].reserve(n);
  for (const TEntry& E : Entries) Levels[0].push_back({E.Hi, E.Record});
  auto Later = [](const TEnd& A, const TEnd& B) { return B.Hi < A.Hi; };
  for (size_t Width = 1; Width < n; Width *= 2) {
    const std::vector<TEnd>& Below = Levels.back();
    std::vector<TEnd> Level;
    Level.reserve(n);
    for (size_t First = 0; First < n; First += 2 * Width) {
      const size_t Middle = std::min(First + Width, n), Last = std::min(First + 2 * Width, n);
      std::merge(Below.begin() + static_cast<std::ptrdiff_t>(First),
                 Below.begin() + static_cast<std::ptrdiff_t>(Middle),
                 Below.begin() + static_cast<std::ptrdiff_t>(Middle),
                 Below.begin() + static_cast<std::ptrdiff_t>(Last), std::back_inserter(Level),
                 Later);
    }
    Levels.push_back(std::move(Level));
  }
}

void TQuiltIndex::TRun::Meeting(TQuiltPlace Lo, TQuiltPlace Hi, const TQuiltIndex& Index,
                                const TQuiltSpan* Hull, std::vector<uint32_t>& Out) const {
  // The entries that start at or before Hi, as aligned blocks from the first on, and of each
  // block the ones that end at or after Lo.
  const size_t End = static_cast<size_t>(
      std::upper_bound(Entries.begin(), Entries.end(), Hi,
                       [](TQuiltPlace P, const TEntry& E) { return P < E.Lo; }) -
      Entries.begin());
  size_t First = 0;
  for (size_t j = Levels.size(); j-- > 0;) {
    const size_t Width = size_t{1} << j;
    if (First + Width > End) continue;
    const std::vector<TEnd>& Level = Levels[j];
    const size_t Last = std::min(First + Width, Entries.size());
    for (size_t k = First; k < Last && !(Level[k].Hi < Lo); ++k) {
      const uint32_t r = Level[k].Record;
      if (Index.Alive(r) && Index.MeetsRest(r, Hull)) Out.push_back(r);
    }
    First += Width;
  }
}

void TQuiltIndex::Meeting(const TQuiltSpan* Hull, std::vector<uint32_t>& Out, bool FreeOnly) const {
  for (uint32_t r : FFree)
    if (Alive(r) && MeetsRest(r, Hull)) Out.push_back(r);
  if (FreeOnly || FFieldCount == 0) return;
  const TQuiltPlace Lo = Hull[FAxis].Lo, Hi = Hull[FAxis].Hi;
  if (Hi < Lo) return;
  for (const TEntry& E : FRecent)
    if (Alive(E.Record) && !(E.Hi < Lo) && !(Hi < E.Lo) && MeetsRest(E.Record, Hull))
      Out.push_back(E.Record);
  for (const TRun& Run : FRuns)
    if (!Run.Entries.empty()) Run.Meeting(Lo, Hi, *this, Hull, Out);
}

void TQuiltIndex::Mergeable(const TRange* Ranges, const TQuiltSpan* Spans,
                            std::vector<uint32_t>& Out) const {
  // A record that covers the patch or that it covers, or that differs from it in one field
  // where the two overlap, meets its hull; one that differs in one field where they lie apart
  // equals it on every other field. A record that accepts nothing on a field is compared too:
  // the patch may cover it there.
  TQuiltSpan Hull[kMostFields];
  HullOf(Ranges, Spans, FFieldCount, Hull);
  Meeting(Hull, Out);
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
