#include "translator/conditions/PatchHulls.h"

#include <algorithm>

#include "translator/conditions/QuiltPatch.h"

namespace translator {

namespace {
// A record whose range reaches into more buckets than this is listed as wide instead.
constexpr int32_t kMaxSpan = 8;
// A query that reads more buckets than this, or would list more than half the records, is
// left to the walk.
constexpr int32_t kMaxBuckets = 64;
// Erased records are dropped from the lists once there are this many and more than live ones.
constexpr size_t kMinDead = 64;
}  // namespace

TPatchHulls::TPatchHulls(std::vector<TDataField*> Fields, const std::vector<TQuiltPatch*>& Own,
                         const std::vector<TQuiltPatch*>& Others, bool Rank)
    : FFields(std::move(Fields)),
      FRanked(FFields.size()),
      FRankedNumbers(FFields.size()),
      FIndex(FFields.size()) {
  if (!Rank) {
    for (TQuiltPatch* P : Own) Append(P);
    return;
  }
  FRanking = true;
  // Every value the operands hold, in each field's order: the pieces a subtraction cuts and
  // the patches a merge unites end at these values too. The values are sorted by reference
  // and each distinct one is kept; the outermost bounds of every patch take their places from
  // the sort, so that only bounds made later are searched for.
  const size_t FieldCount = FFields.size();
  std::vector<TQuiltPatch*> Patches = Own;
  Patches.insert(Patches.end(), Others.begin(), Others.end());
  std::vector<int32_t> Keys(Patches.size() * 2 * FieldCount, -1);
  struct TEntry {
    const TValue* Value;
    int32_t Key;  // the slot of a patch's outermost bound in Keys, -1 for the others
    bool Start, Inclusive;
    int64_t Number = 0;  // the value's own number, where the sort reads numbers
  };
  std::vector<TEntry> Sorted;
  for (size_t f = 0; f < FieldCount; ++f) {
    Sorted.clear();
    for (size_t p = 0; p < Patches.size(); ++p) {
      TQuiltField* QF = Patches[p]->FindQuiltField(FFields[f], false);
      if (!QF || !QF->Values().IsRestricted()) continue;
      const TQuiltValueList& List = QF->Values();
      const int32_t Slot = static_cast<int32_t>((p * FieldCount + f) * 2);
      for (int i = 0; i < List.Count(); ++i) {
        const TQuiltBound& S = List.Get(i);
        const TQuiltBound& E = List.Get2(i);
        if (!S.Infinite) Sorted.push_back({&S.Value, i == 0 ? Slot : -1, true, S.Inclusive});
        if (!E.Infinite)
          Sorted.push_back({&E.Value, i == List.Count() - 1 ? Slot + 1 : -1, false, E.Inclusive});
      }
      // The infinite outermost bounds have their places at the ends of the line.
      if (List.Count() > 0) {
        Keys[static_cast<size_t>(Slot)] = StartKey(f, List.Get(0));
        Keys[static_cast<size_t>(Slot) + 1] =
            List.Get2(List.Count() - 1).Infinite ? (List.Get2(List.Count() - 1).Inclusive ? -1 : -2)
                                                 : -1;
      }
    }
    if (Sorted.empty()) continue;
    const TDataType& Type = TDataType::Existing(FFields[f]->DataType());
    // Values of a standard number type, all its own, are sorted as their numbers, read once
    // into the entries: whole numbers as they are, doubles as integers that order as they do.
    bool Numbers = true;
    for (TEntry& E : Sorted)
      if (!QuiltNumberOf(Type, *E.Value, E.Number)) {
        Numbers = false;
        break;
      }
    if (Numbers)
      std::sort(Sorted.begin(), Sorted.end(),
                [](const TEntry& A, const TEntry& B) { return A.Number < B.Number; });
    else
      std::sort(Sorted.begin(), Sorted.end(), [&](const TEntry& A, const TEntry& B) {
        return CompareQuiltValues(Type, *A.Value, *B.Value) < 0;
      });
    std::vector<TValue>& Values = FRanked[f];
    const TEntry* Last = nullptr;
    for (const TEntry& E : Sorted) {
      if (!Last || (Numbers ? Last->Number != E.Number
                            : CompareQuiltValues(Type, Values.back(), *E.Value) != 0)) {
        Values.push_back(*E.Value);
        if (Numbers) FRankedNumbers[f].push_back(E.Number);
      }
      Last = &E;
      if (E.Key < 0) continue;
      const int32_t r = static_cast<int32_t>(Values.size()) - 1;
      Keys[static_cast<size_t>(E.Key)] =
          E.Start ? 3 * r + (E.Inclusive ? 2 : 3) : 3 * r + (E.Inclusive ? 2 : 1);
    }
  }
  // Plus infinity as an end lies after every ranked value, known only now.
  for (size_t k = 1; k < Keys.size(); k += 2)
    if (Keys[k] == -2) Keys[k] = 3 * static_cast<int32_t>(FRanked[(k / 2) % FieldCount].size()) + 2;
  for (size_t p = 0; p < Own.size(); ++p)
    AppendRecord(Patches[p], Keys.data() + p * 2 * FieldCount);
  // The other operand's keys stay where they are, found by patch.
  FOthers.reserve(Others.size());
  for (size_t p = Own.size(); p < Patches.size(); ++p)
    FOthers.emplace_back(Patches[p], p * 2 * FieldCount);
  std::sort(FOthers.begin(), FOthers.end());
  FOtherKeys = std::move(Keys);
}

TPatchHulls::~TPatchHulls() = default;

int TPatchHulls::FieldIndex(const TDataField* Field) const {
  for (size_t f = 0; f < FFields.size(); ++f)
    if (FFields[f] == Field) return static_cast<int>(f);
  return -1;
}

// ---- Ranked bounds --------------------------------------------------------------------------
// The line of a field with R ranked values: 0 is minus infinity, the value of rank r takes the
// three places 3r + 1 (an open end), 3r + 2 (a closed start or end) and 3r + 3 (an open start),
// and 3R + 2 is plus infinity. Two starts, two ends, or a start and an end then compare as the
// interval list's orderings do.

int32_t TPatchHulls::RankOf(size_t Field, const TValue& Value) const {
  const std::vector<TValue>& Values = FRanked[Field];
  if (Values.empty()) return -1;
  const TDataType& Type = TDataType::Existing(FFields[Field]->DataType());
  // Values ranked as numbers are searched as numbers; a value that is no number of the type
  // is searched by the type's comparison.
  const std::vector<int64_t>& Numbers = FRankedNumbers[Field];
  int64_t Number;
  if (!Numbers.empty() && QuiltNumberOf(Type, Value, Number)) {
    const auto At = std::lower_bound(Numbers.begin(), Numbers.end(), Number);
    if (At == Numbers.end() || *At != Number) return -1;
    return static_cast<int32_t>(At - Numbers.begin());
  }
  const auto It = std::partition_point(Values.begin(), Values.end(), [&](const TValue& V) {
    return CompareQuiltValues(Type, V, Value) < 0;
  });
  if (It == Values.end() || CompareQuiltValues(Type, *It, Value) != 0) return -1;
  return static_cast<int32_t>(It - Values.begin());
}

int32_t TPatchHulls::StartKey(size_t Field, const TQuiltBound& B) const {
  // An infinite start of the other side would compare as minus infinity among starts but as
  // plus infinity against ends: no one place holds it.
  if (B.Infinite) return B.Inclusive ? 0 : -1;
  const int32_t r = RankOf(Field, B.Value);
  return r < 0 ? -1 : 3 * r + (B.Inclusive ? 2 : 3);
}

int32_t TPatchHulls::EndKey(size_t Field, const TQuiltBound& B) const {
  if (B.Infinite) return B.Inclusive ? -1 : 3 * static_cast<int32_t>(FRanked[Field].size()) + 2;
  const int32_t r = RankOf(Field, B.Value);
  return r < 0 ? -1 : 3 * r + (B.Inclusive ? 2 : 1);
}

// ---- Records ----------------------------------------------------------------------------------

void TPatchHulls::Describe(TQuiltPatch* P, TRecord& R, TSide* Sides, const int32_t* Keys) const {
  R = TRecord();
  R.Universal = P->IsUniversal(nullptr);
  int Held = 0;
  for (size_t f = 0; f < FFields.size(); ++f) {
    TSide& S = Sides[f];
    S = TSide();
    TQuiltField* QF = P->FindQuiltField(FFields[f], false);
    if (!QF) continue;
    ++Held;
    if (QF->IsEmptyOn(nullptr)) {
      S.Kind = hkEmpty;
      R.HasEmpty = true;
    } else if (QF->IsUniversal(nullptr)) {
      S.Kind = hkFree;
    } else {
      const TQuiltValueList& Values = QF->Values();
      S.Kind = hkRange;
      S.Single = Values.Count() == 1;
      S.List = &Values;
      S.Lo = &Values.Get(0);
      S.Hi = &Values.Get2(Values.Count() - 1);
      S.LoKey = Keys ? Keys[2 * f] : StartKey(f, *S.Lo);
      S.HiKey = Keys ? Keys[2 * f + 1] : EndKey(f, *S.Hi);
      S.Ranked = S.LoKey >= 0 && S.HiKey >= 0;
    }
  }
  if (Held > 0)
    for (TQuiltField* QF : P->Fields().Items()) {
      R.Tracked = FieldIndex(QF->GetField()) >= 0;
      if (!R.Tracked) break;
    }
  else
    R.Tracked = P->Fields().Count() == 0;
}

TPatchHulls::TOutline TPatchHulls::Outline(TQuiltPatch* P) const {
  TOutline Result;
  Result.Sides.resize(FFields.size());
  const auto Noted =
      std::lower_bound(FOthers.begin(), FOthers.end(), std::pair<const TQuiltPatch*, size_t>(P, 0));
  const bool Known = Noted != FOthers.end() && Noted->first == P;
  Describe(P, Result.Record, Result.Sides.data(),
           Known ? FOtherKeys.data() + Noted->second : nullptr);
  return Result;
}

void TPatchHulls::Append(TQuiltPatch* P) { AppendRecord(P, nullptr); }

void TPatchHulls::AppendRecord(TQuiltPatch* P, const int32_t* Keys) {
  // Records stay where they are made, by number: erasing one moves only the numbers.
  FRecords.emplace_back();
  FSides.resize(FSides.size() + FFields.size());
  TSide* Sides = FSides.data() + (FSides.size() - FFields.size());
  Describe(P, FRecords.back(), Sides, Keys);
  const uint32_t Seq = FNextSeq++;
  FSeqs.push_back(Seq);
  FAlive.push_back(1);
  FMark.push_back(0);
  if (FIndexed) Index(Seq, FRecords.back(), Sides);
}

void TPatchHulls::Erase(int Index) {
  FAlive[FSeqs[static_cast<size_t>(Index)]] = 0;
  FSeqs.erase(FSeqs.begin() + Index);
  ++FDead;
}

void TPatchHulls::EraseAll(const std::vector<int>& Indices) {
  size_t First = FSeqs.size();
  for (int Index : Indices) {
    FAlive[FSeqs[static_cast<size_t>(Index)]] = 0;
    First = std::min(First, static_cast<size_t>(Index));
    ++FDead;
  }
  FSeqs.erase(std::remove_if(FSeqs.begin() + static_cast<std::ptrdiff_t>(First), FSeqs.end(),
                             [&](uint32_t Seq) { return !FAlive[Seq]; }),
              FSeqs.end());
}

void TPatchHulls::Clear() {
  for (uint32_t Seq : FSeqs) FAlive[Seq] = 0;
  FSeqs.clear();
  FIndexed = false;
}

bool TPatchHulls::SurelyApart(int Index, const TOutline& N) const {
  if (!Record(Index).Usable()) return false;
  const TSide* PSides = Sides(Index);
  int ApartCount = 0, Different = 0;
  for (size_t f = 0; f < N.Sides.size() && ApartCount < 2; ++f) {
    if (Apart(PSides[f], N.Sides[f]))
      ++ApartCount;
    else if (!MayEqual(PSides[f], N.Sides[f]))
      ++Different;
  }
  return ApartCount >= 2 || (ApartCount == 1 && Different > 0);
}

bool TPatchHulls::MayCover(int Index, const TOutline& N) const {
  if (!Record(Index).Usable()) return true;
  const TSide* PSides = Sides(Index);
  for (size_t f = 0; f < N.Sides.size(); ++f)
    if (!MayLieIn(N.Sides[f], PSides[f])) return false;
  return true;
}

bool TPatchHulls::Apart(const TSide& A, const TSide& B) {
  if (A.Kind != hkRange || B.Kind != hkRange) return false;
  if (A.Ranked && B.Ranked) return A.LoKey > B.HiKey || B.LoKey > A.HiKey;
  return A.List->CompareStartEnd(*A.Lo, *B.Hi) > 0 || A.List->CompareStartEnd(*B.Lo, *A.Hi) > 0;
}

bool TPatchHulls::MayLieIn(const TSide& Inner, const TSide& Outer) {
  if (Outer.Kind != hkRange) return true;
  if (Inner.Kind != hkRange) return false;
  if (Inner.Ranked && Outer.Ranked) return Inner.LoKey >= Outer.LoKey && Inner.HiKey <= Outer.HiKey;
  return Outer.List->CompareStarts(*Inner.Lo, *Outer.Lo) >= 0 &&
         Outer.List->CompareEnds(*Inner.Hi, *Outer.Hi) <= 0;
}

bool TPatchHulls::MayEqual(const TSide& A, const TSide& B) {
  const bool AFree = A.Kind != hkRange, BFree = B.Kind != hkRange;
  if (AFree || BFree) return AFree && BFree;
  if (A.Ranked && B.Ranked) return A.LoKey == B.LoKey && A.HiKey == B.HiKey;
  return A.List->CompareStarts(*A.Lo, *B.Lo) == 0 && A.List->CompareEnds(*A.Hi, *B.Hi) == 0;
}

// ---- The index --------------------------------------------------------------------------------

void TPatchHulls::Index(uint32_t Seq, const TRecord& R, const TSide* Sides) {
  if (!R.Usable()) {
    FAlways.push_back(Seq);
    return;
  }
  for (size_t f = 0; f < FFields.size(); ++f) {
    const TSide& S = Sides[f];
    TFieldIndex& I = FIndex[f];
    if (S.Kind != hkRange) {
      I.Free.push_back(Seq);
      if (S.Kind == hkAbsent) I.Absent.push_back(Seq);
    } else if (!S.Ranked) {
      I.Unranked.push_back(Seq);
    } else {
      I.Push(I.Exact[static_cast<uint64_t>(S.LoKey) << 32 | static_cast<uint32_t>(S.HiKey)], Seq);
      const int32_t First = S.LoKey / I.Width, Last = S.HiKey / I.Width;
      if (Last - First >= kMaxSpan) {
        I.Wide.push_back(Seq);
      } else {
        for (int32_t b = First; b <= Last; ++b) I.Push(I.Buckets[static_cast<size_t>(b)], Seq);
      }
    }
  }
}

void TPatchHulls::Reindex() {
  FAlways.clear();
  // About two buckets a record, over each field's ranked line.
  const int32_t Wanted = static_cast<int32_t>(std::max<size_t>(2 * Live(), 32));
  for (size_t f = 0; f < FFields.size(); ++f) {
    TFieldIndex& I = FIndex[f];
    I = TFieldIndex();
    const int32_t Line = 3 * static_cast<int32_t>(FRanked[f].size()) + 3;
    const int32_t Count = std::min(Line, Wanted);
    I.Width = (Line + Count - 1) / Count;
    I.Buckets.resize(static_cast<size_t>((Line + I.Width - 1) / I.Width));
    I.Exact.reserve(Live());
  }
  for (size_t i = 0; i < FSeqs.size(); ++i)
    Index(FSeqs[i], Record(static_cast<int>(i)), Sides(static_cast<int>(i)));
  FDead = 0;
  FIndexedFor = Live();
  FIndexed = true;
}

void TPatchHulls::Begin() {
  // The lists drop their erased records once those outnumber the live ones, and the buckets
  // are cut anew once the records have outgrown them.
  if (!FIndexed || (FDead >= kMinDead && FDead > Live()) || Live() > 4 * FIndexedFor + kMinDead)
    Reindex();
  ++FQuery;
  FFound.clear();
}

void TPatchHulls::CollectOne(uint32_t Seq) {
  if (!FAlive[Seq] || FMark[Seq] == FQuery) return;
  FMark[Seq] = FQuery;
  FFound.push_back(Seq);
}

void TPatchHulls::Collect(const std::vector<uint32_t>& List) {
  for (uint32_t Seq : List) CollectOne(Seq);
}

void TPatchHulls::Collect(const TFieldIndex& I, const TChain& Chain) {
  for (uint32_t l = Chain.Head; l != kEnd; l = I.Links[l].Next) CollectOne(I.Links[l].Seq);
}

size_t TPatchHulls::OverlapCount(size_t Field, const TSide& O) const {
  constexpr size_t kUnknown = static_cast<size_t>(-1);
  if (O.Kind != hkRange || !O.Ranked) return kUnknown;
  const TFieldIndex& I = FIndex[Field];
  const int32_t First = O.LoKey / I.Width, Last = O.HiKey / I.Width;
  if (Last - First >= kMaxBuckets) return kUnknown;
  size_t Count = I.Free.size() + I.Unranked.size() + I.Wide.size();
  for (int32_t b = First; b <= Last; ++b) Count += I.Buckets[static_cast<size_t>(b)].Count;
  return Count;
}

bool TPatchHulls::Narrow(const TOutline& O) {
  // Without ranked values the buckets would hold next to nothing: the walk is cheaper.
  if (!FRanking || !O.Record.Usable()) return false;
  Begin();
  return Overlapping(O);
}

bool TPatchHulls::Overlapping(const TOutline& O) {
  constexpr size_t kUnknown = static_cast<size_t>(-1);
  size_t Best = kUnknown, Field = 0;
  for (size_t f = 0; f < FFields.size(); ++f) {
    const size_t Count = OverlapCount(f, O.Sides[f]);
    if (Count < Best) {
      Best = Count;
      Field = f;
    }
  }
  if (Best == kUnknown || Best + FAlways.size() > Live() / 2) return false;
  const TFieldIndex& I = FIndex[Field];
  const TSide& S = O.Sides[Field];
  Collect(FAlways);
  Collect(I.Free);
  Collect(I.Unranked);
  Collect(I.Wide);
  for (int32_t b = S.LoKey / I.Width; b <= S.HiKey / I.Width; ++b)
    Collect(I, I.Buckets[static_cast<size_t>(b)]);
  return true;
}

size_t TPatchHulls::ExactCount(size_t Field, const TSide& O) const {
  const TFieldIndex& I = FIndex[Field];
  if (O.Kind != hkRange) return I.Free.size();
  if (!O.Ranked) return static_cast<size_t>(-1);
  const auto It =
      I.Exact.find(static_cast<uint64_t>(O.LoKey) << 32 | static_cast<uint32_t>(O.HiKey));
  return I.Unranked.size() + (It == I.Exact.end() ? 0 : It->second.Count);
}

void TPatchHulls::CollectExact(size_t Field, const TSide& O) {
  const TFieldIndex& I = FIndex[Field];
  if (O.Kind != hkRange) {
    Collect(I.Free);
    return;
  }
  Collect(I.Unranked);
  const auto It =
      I.Exact.find(static_cast<uint64_t>(O.LoKey) << 32 | static_cast<uint32_t>(O.HiKey));
  if (It != I.Exact.end()) Collect(I, It->second);
}

void TPatchHulls::Places(std::vector<int>& Result) {
  Result.clear();
  std::sort(FFound.begin(), FFound.end(), std::greater<>());
  for (uint32_t Seq : FFound)
    Result.push_back(
        static_cast<int>(std::lower_bound(FSeqs.begin(), FSeqs.end(), Seq) - FSeqs.begin()));
}

bool TPatchHulls::MergeCandidates(const TOutline& N, std::vector<int>& Result) {
  // SurelyApart rules a record out when two fields lie apart, or one lies apart and another
  // surely differs. What is left overlaps N on every field, or equals N on all fields but one,
  // and so on at least one of any two fields: the two whose records equal to N are fewest.
  if (FFields.size() < 2 || !Narrow(N)) return false;
  constexpr size_t kUnknown = static_cast<size_t>(-1);
  size_t First = 0, Second = 1;
  std::vector<size_t> Counts(FFields.size());
  for (size_t f = 0; f < FFields.size(); ++f) Counts[f] = ExactCount(f, N.Sides[f]);
  if (Counts[Second] < Counts[First]) std::swap(First, Second);
  for (size_t f = 2; f < FFields.size(); ++f) {
    if (Counts[f] < Counts[First]) {
      Second = First;
      First = f;
    } else if (Counts[f] < Counts[Second]) {
      Second = f;
    }
  }
  if (Counts[Second] == kUnknown || FFound.size() + Counts[First] + Counts[Second] > Live() / 2)
    return false;
  CollectExact(First, N.Sides[First]);
  CollectExact(Second, N.Sides[Second]);
  Places(Result);
  return true;
}

bool TPatchHulls::CoverCandidates(const TOutline& N, std::vector<int>& Result) {
  // A record that may cover N does not lie apart from it on any field.
  if (!Narrow(N)) return false;
  Places(Result);
  return true;
}

bool TPatchHulls::MeetCandidates(const TOutline& Q, std::vector<int>& Result) {
  // The walk stops at the first field of Q that lies apart; before that it makes the fields
  // a record lacks, so every record that lacks one of Q's fields is visited.
  if (!Narrow(Q)) return false;
  for (size_t f = 0; f < FFields.size(); ++f) {
    if (Q.Sides[f].Kind == hkAbsent) continue;
    std::vector<uint32_t>& Absent = FIndex[f].Absent;
    // Records that have the field by now leave the list.
    size_t Kept = 0;
    for (uint32_t Seq : Absent) {
      if (!FAlive[Seq]) continue;
      const size_t Place =
          static_cast<size_t>(std::lower_bound(FSeqs.begin(), FSeqs.end(), Seq) - FSeqs.begin());
      if (Sides(static_cast<int>(Place))[f].Kind != hkAbsent) continue;
      Absent[Kept++] = Seq;
    }
    Absent.resize(Kept);
    Collect(Absent);
  }
  Places(Result);
  return true;
}

}  // namespace translator
