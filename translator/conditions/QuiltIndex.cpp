#include "translator/conditions/QuiltIndex.h"

#include <algorithm>

namespace translator {

namespace {
// Recent entries before they are merged into the runs.
constexpr size_t kRecent = 32;
// Dead entries are dropped all at once when there are this many and more than live ones.
constexpr size_t kMinDead = 256;
}  // namespace

void TQuiltIndex::Mark(uint32_t Record, bool On) {
  if (Record >= FAlive.size()) FAlive.resize(std::max<size_t>(Record + 1, FAlive.size() * 2), 0);
  FAlive[Record] = On ? 1 : 0;
}

void TQuiltIndex::Reset(size_t FieldCount, size_t Axis) {
  *this = TQuiltIndex();
  FFieldCount = FieldCount;
  FAxis = Axis;
}

void TQuiltIndex::Add(uint32_t Record, const TQuiltSpan* Hull) {
  Mark(Record, true);
  if (FHulls.size() < (Record + size_t{1}) * FFieldCount)
    FHulls.resize(std::max((Record + size_t{1}) * FFieldCount, FHulls.size() * 2));
  std::copy(Hull, Hull + FFieldCount,
            FHulls.begin() + static_cast<std::ptrdiff_t>(Record * FFieldCount));
  ++FLive;
  if (FFieldCount == 0) {  // patches of no field: each accepts everything
    FFree.push_back(Record);
    return;
  }
  const TQuiltSpan& Axis = Hull[FAxis];
  if (Axis.Hi < Axis.Lo) return;  // accepts nothing there: it meets nothing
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
  FAlive[Record] = 0;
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
  FFree.erase(std::remove_if(FFree.begin(), FFree.end(), [&](uint32_t r) { return !Alive(r); }),
              FFree.end());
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
      if (Index.FAlive[r] && Index.MeetsRest(r, Hull)) Out.push_back(r);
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

}  // namespace translator
