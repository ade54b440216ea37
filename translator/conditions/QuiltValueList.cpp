#include "translator/conditions/QuiltValueList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"

namespace translator {

using platform::rtl::Exception;

namespace {
constexpr const char* kListIndexError = "SListIndexError";
}  // namespace

TQuiltValueList::TQuiltValueList(TDataField* Field) : FField(Field) {
  RTL_ASSERT(Field != nullptr, "TQuiltValueList.Create: DataField should not be nil!");
}

TQuiltValueList::~TQuiltValueList() = default;

// ---- Orderings -----------------------------------------------------------------------------

int TQuiltValueList::EndTouchesStart(const TQuiltBound& S, const TQuiltBound& E) const {
  // An infinite start lies at minus infinity and an infinite end at plus infinity.
  if (S.Infinite || E.Infinite) return 0;
  const int c = CompareQuiltValues(Type(), S.Value, E.Value);
  if (c < 0) return 0;
  if (c == 0 && (S.Inclusive || E.Inclusive)) return 1;
  return 2;
}

int TQuiltValueList::CompareToValue(const TQuiltBound& Start, const TValue& Value) const {
  if (Start.Infinite) return Start.Inclusive ? -1 : 1;
  return CompareQuiltValues(Type(), Start.Value, Value);
}

// ---- Storage ---------------------------------------------------------------------------------

size_t TQuiltValueList::BlockAround(int Index) const {
  // Walks in index order and look-ups right after a search stay next to the last block.
  const size_t Last = FLastBlock.load(std::memory_order_relaxed);
  for (size_t b : {Last + 1, Last - 1}) {
    if (b < FBlocks.size() && Index >= FFirst[b] &&
        Index < FFirst[b] + static_cast<int>(FBlocks[b].size())) {
      FLastBlock.store(b, std::memory_order_relaxed);
      return b;
    }
  }
  const auto it = std::upper_bound(FFirst.begin(), FFirst.end(), Index);
  const size_t b = static_cast<size_t>(it - FFirst.begin()) - 1;
  FLastBlock.store(b, std::memory_order_relaxed);
  return b;
}

const TQuiltValueList::TEntry& TQuiltValueList::EntryInBlocks(int Index) const {
  const size_t b = BlockAround(Index);
  return FBlocks[b][static_cast<size_t>(Index - FirstOf(b))];
}

void TQuiltValueList::RaiseIndexError() { throw Exception(kListIndexError); }

void TQuiltValueList::Renumber(size_t FromBlock) {
  FFirst.resize(FBlocks.size());
  int First =
      FromBlock == 0 ? 0 : FFirst[FromBlock - 1] + static_cast<int>(FBlocks[FromBlock - 1].size());
  for (size_t b = FromBlock; b < FBlocks.size(); ++b) {
    FFirst[b] = First;
    First += static_cast<int>(FBlocks[b].size());
  }
}

template <class T>
void TQuiltValueList::MoveUp(T* Items, size_t Count, bool Texts) {
  if (Texts) {
    for (size_t k = Count; k > 0; --k) Items[k] = std::move(Items[k - 1]);
  } else {
    for (size_t k = Count; k > 0; --k) T::Shift(Items[k], Items[k - 1]);
  }
}

template <class T>
void TQuiltValueList::MoveItems(T* From, size_t Count, T* To, bool Texts) {
  if (Texts) {
    for (size_t k = 0; k < Count; ++k) To[k] = std::move(From[k]);
  } else {
    for (size_t k = 0; k < Count; ++k) T::Shift(To[k], From[k]);
  }
}

bool TQuiltValueList::ValueKey(const TDataType& Type, const TValue& Value, int64_t& Key) {
  return QuiltNumberOf(Type, Value, Key) && Key != std::numeric_limits<int64_t>::min() &&
         Key != std::numeric_limits<int64_t>::max();
}

bool TQuiltValueList::KeyOf(const TDataType& Type, const TQuiltBound& Start, int64_t& Key) {
  if (!Start.Infinite) return ValueKey(Type, Start.Value, Key);
  Key = Start.Inclusive ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  return true;
}

void TQuiltValueList::TLastStarts::Set(size_t b, const TQuiltBound& Start, const TDataType& Type) {
  int64_t Key = 0;
  FUnkeyed -= KeyOf(Type, FStarts[b].Start, Key) ? 0 : 1;
  FUnkeyed += KeyOf(Type, Start, Key) ? 0 : 1;
  FStarts[b] = Start;
  FKeys[b] = Key;
}

void TQuiltValueList::TLastStarts::Insert(size_t b, const TQuiltBound& Start, const TDataType& Type,
                                          bool Texts) {
  int64_t Key = 0;
  FUnkeyed += KeyOf(Type, Start, Key) ? 0 : 1;
  FStarts.emplace_back(Start);
  MoveUp(FStarts.data() + b, FStarts.size() - 1 - b, Texts);
  FStarts[b] = Start;
  FKeys.insert(FKeys.begin() + static_cast<std::ptrdiff_t>(b), Key);
}

void TQuiltValueList::TLastStarts::Erase(size_t b, const TDataType& Type) {
  int64_t Key;
  FUnkeyed -= KeyOf(Type, FStarts[b].Start, Key) ? 0 : 1;
  FStarts.erase(FStarts.begin() + static_cast<std::ptrdiff_t>(b));
  FKeys.erase(FKeys.begin() + static_cast<std::ptrdiff_t>(b));
}

void TQuiltValueList::TLastStarts::clear() {
  FStarts.clear();
  FKeys.clear();
  FUnkeyed = 0;
}

void TQuiltValueList::TLastStarts::swap(TLastStarts& Other) {
  FStarts.swap(Other.FStarts);
  FKeys.swap(Other.FKeys);
  std::swap(FUnkeyed, Other.FUnkeyed);
}

void TQuiltValueList::Begin(const TQuiltBound& S, const TQuiltBound& E) {
  NoteText(S);
  NoteText(E);
  // A list of one block keeps no block starts and fences: most lists stay that small.
  auto& Block = FBlocks.emplace_back();
  Block.reserve(1);
  Block.emplace_back(S, E);
  FCount = 1;
}

void TQuiltValueList::Insert(int Index, TEntry Item) {
  if (FBlocks.empty()) {
    Begin(Item.Start, Item.End);
    return;
  }
  NoteText(Item.Start);
  NoteText(Item.End);
  // At the end of the list the entry joins the last block.
  const size_t b = Index == FCount ? FBlocks.size() - 1 : BlockOf(Index);
  auto& Block = FBlocks[b];
  const size_t Offset = static_cast<size_t>(Index - FirstOf(b));
  Block.emplace_back();
  MoveUp(Block.data() + Offset, Block.size() - 1 - Offset, FTexts);
  MoveItems(&Item, 1, Block.data() + Offset, FTexts);
  ++FCount;
  const size_t Limit = FCount <= kShortList ? kBlockSize / 2 : kBlockSize;
  if (Block.size() > Limit) {
    const bool WasMulti = Multi();
    if (!WasMulti) FFirst.assign(1, 0);
    // An entry appended to the list starts a block of its own, so that lists built in order
    // (a sweep's results) fill their blocks; elsewhere the block splits in halves.
    const size_t Keep = b + 1 == FBlocks.size() && Offset + 1 == Block.size() ? Limit : Limit / 2;
    TEntries Upper;
    Upper.reserve(Limit + 1);
    Upper.resize(Block.size() - Keep);
    MoveItems(Block.data() + Keep, Upper.size(), Upper.data(), FTexts);
    Block.resize(Keep);
    FBlocks.InsertAfter(b, std::move(Upper));
    Renumber(b + 1);
    if (!WasMulti) FLast.Insert(0, FBlocks[0].back().Start, Type(), FTexts);
    FLast.Set(b, FBlocks[b].back().Start, Type());
    FLast.Insert(b + 1, FBlocks[b + 1].back().Start, Type(), FTexts);
    return;
  }
  if (!Multi()) return;
  if (Offset + 1 == Block.size() && b + 1 < FBlocks.size())
    FLast.Set(b, Block.back().Start, Type());
  // The blocks after this one start one entry later (a plain loop the compiler vectorizes).
  int* First = FFirst.data();
  for (size_t k = b + 1, n = FFirst.size(); k < n; ++k) ++First[k];
}

void TQuiltValueList::SetStart(int Index, const TQuiltBound& Bound) {
  const size_t b = BlockOf(Index);
  auto& Block = FBlocks[b];
  const size_t Offset = static_cast<size_t>(Index - FirstOf(b));
  NoteText(Bound);
  Block[Offset].Start = Bound;
  if (Multi() && Offset + 1 == Block.size()) FLast.Set(b, Bound, Type());
}

void TQuiltValueList::Remove(int First, int Last) {
  if (Last < First) return;
  size_t b = BlockOf(First);
  const size_t FromBlock = b;
  int Left = Last - First + 1;
  int Offset = First - FirstOf(b);
  const bool WasMulti = Multi();
  while (Left > 0) {
    auto& Block = FBlocks[b];
    const int Take = std::min(Left, static_cast<int>(Block.size()) - Offset);
    Block.erase(Block.begin() + Offset, Block.begin() + Offset + Take);
    Left -= Take;
    FCount -= Take;
    Offset = 0;
    if (Block.empty()) {
      FBlocks.Erase(b);
      if (WasMulti) FLast.Erase(b, Type());
    } else {
      ++b;
    }
  }
  if (Multi()) {
    Renumber(FromBlock);
    // Only the first block the removal reached can have lost its last entry: the others lost
    // their first entries or went whole.
    if (FromBlock < FBlocks.size()) FLast.Set(FromBlock, FBlocks[FromBlock].back().Start, Type());
  } else {
    FFirst.clear();
    FLast.clear();
  }
  FLastBlock.store(0, std::memory_order_relaxed);
}

namespace {
// Asks for the lines of an item's first bound (its value and its flags).
template <class T>
void Fetch(const T* Item) {
  __builtin_prefetch(Item);
  if constexpr (sizeof(T) > sizeof(int64_t))
    __builtin_prefetch(reinterpret_cast<const char*>(Item) + sizeof(TQuiltBound) - 1);
}

// The first of Count items that Before does not hold for (they are partitioned by it): a halving
// whose steps take their side by arithmetic, not by a jump, so that the processor does not
// guess the side of each (a search over a long list guesses wrong half the time).
template <class T, class Less>
size_t PartitionPoint(const T* Items, size_t Count, const Less& Before) {
  if (Count == 0) return 0;
  const T* Base = Items;
  while (Count > 1) {
    const size_t Half = Count / 2;
    // The item either side of the next step reads, fetched while this one waits for its own.
    const size_t Next = (Count - Half) / 2;
    Fetch(Base + Next);
    Fetch(Base + Half + Next);
    Base += Half * static_cast<size_t>(Before(Base[Half]));
    Count -= Half;
  }
  return static_cast<size_t>(Base - Items) + static_cast<size_t>(Before(*Base));
}
}  // namespace

template <class Less>
int TQuiltValueList::InBlock(size_t b, const Less& StartBefore) const {
  const auto& Block = FBlocks[b];
  const size_t At = PartitionPoint(Block.data(), Block.size(),
                                   [&](const TEntry& E) { return StartBefore(E.Start); });
  return FirstOf(b) + static_cast<int>(At);
}

template <class Less>
int TQuiltValueList::LowerBound(const Less& StartBefore) const {
  if (!Multi()) return FBlocks.empty() ? 0 : InBlock(0, StartBefore);
  // The first block whose last start is not before the bound, then the first such start in it
  // (the last block when every other one ends before the bound).
  const size_t b = PartitionPoint(FLast.data(), FBlocks.size() - 1,
                                  [&](const TLastStart& L) { return StartBefore(L.Start); });
  SetLastBlock(b);
  return InBlock(b, StartBefore);
}

// ---- Entries -----------------------------------------------------------------------------------

bool TQuiltValueList::Find(const TQuiltBound& Bound, int& Index) const {
  const auto Before = [&](const TQuiltBound& Start) { return CompareBounds(Start, Bound) < 0; };
  // The hinted place is the search's answer when the start before it is before the bound and
  // its own is not (the starts are sorted). It serves one search.
  const int h = FHint.load(std::memory_order_relaxed);
  if (h >= 0) FHint.store(-1, std::memory_order_relaxed);
  if (h >= 0 && h <= FCount && (h == 0 || Before(Entry(h - 1).Start)) &&
      (h == FCount || !Before(Entry(h).Start)))
    Index = h;
  else
    Index = PlaceOf(Bound);
  return Index < FCount && CompareBounds(Entry(Index).Start, Bound) == 0;
}

int TQuiltValueList::PlaceOf(const TQuiltBound& Bound) const {
  if (!Bound.Infinite) return PlaceOfValue(Bound.Value);
  const TDataType& DataType = Type();
  return LowerBound(
      [&](const TQuiltBound& Start) { return CompareQuiltBounds(DataType, Start, Bound) < 0; });
}

int TQuiltValueList::PlaceOfValue(const TValue& Value) const {
  const TDataType& DataType = Type();
  // A number of the list's own type is compared as a number with the starts of that type, as
  // CompareQuiltValues would; any other start or value through the type.
  auto ByNumber = [&](auto Number) {
    using N = decltype(Number);
    const auto Before = [&](const TQuiltBound& Start) {
      if (Start.Infinite) return Start.Inclusive;
      if (Start.Value.DataType != &DataType)
        return CompareQuiltValues(DataType, Start.Value, Value) < 0;
      return ReadData<N>(Start.Value) < Number;
    };
    // The blocks' last starts as numbers, where they all have one (see KeyOf).
    const int64_t* Keys = FLast.Keys();
    int64_t Key;
    if (!Multi() || !Keys || !ValueKey(DataType, Value, Key)) return LowerBound(Before);
    const size_t b =
        PartitionPoint(Keys, FBlocks.size() - 1, [&](int64_t Last) { return Last < Key; });
    SetLastBlock(b);
    return InBlock(b, Before);
  };
  if (Value.DataType == &DataType) {
    switch (DataType.NumberBytes()) {
      case TDataType::nbInt32:
        return ByNumber(ReadData<int32_t>(Value));
      case TDataType::nbDouble:
        return ByNumber(ReadData<double>(Value));
      case TDataType::nbCount:
        return ByNumber(ReadData<int64_t>(Value));
      case TDataType::nbNone:
        break;
    }
  }
  return LowerBound([&](const TQuiltBound& Start) { return CompareToValue(Start, Value) < 0; });
}

void TQuiltValueList::Get2Failed(int Index) const {
  RTL_ASSERT(
      Index >= 0 && Index < FCount,
      "TQuiltValueList.Get2: (Index >= 0) and (Index < FCount), Index: " + std::to_string(Index));
  CheckIndex(Index);
}

void TQuiltValueList::PutStart(int Index, const TQuiltBound& Bound) {
  CheckOrderable(Bound, "start");
  Touch();
  CheckIndex(Index);
  SetStart(Index, Bound);
}

void TQuiltValueList::PutEnd(int Index, const TQuiltBound& Bound) {
  CheckOrderable(Bound, "end");
  Touch();
  CheckIndex(Index);
  NoteText(Bound);
  Entry(Index).End = Bound;
}

int TQuiltValueList::StartPlace(const TQuiltBound& Bound) const {
  int i;
  // Lists mostly grow at their end (a sweep's results, ordered input): one comparison then.
  bool Found;
  if (FCount > 0 && CompareBounds(Entry(FCount - 1).Start, Bound) < 0) {
    i = FCount;
    Found = false;
  } else {
    Found = Find(Bound, i);
  }
  if (Found) {
    const TQuiltBound& Present = Entry(i).Start;
    if (Present.Inclusive == Bound.Inclusive)
      throw Exception(ClassName() + ".AddStartPoint: Start point already exists!");
    // The exclusive start goes after the inclusive one.
    if (!Bound.Inclusive) {
      ++i;
      if (i < FCount && CompareBounds(Entry(i).Start, Bound) == 0 && !Entry(i).Start.Inclusive)
        throw Exception(ClassName() + ".AddStartPoint: Start point already exists!");
    }
  }
  return i;
}

int TQuiltValueList::AddStartPoint(const TQuiltBound& Bound) {
  CheckOrderable(Bound, "start");
  Touch();
  const int i = StartPlace(Bound);
  Insert(i, TEntry{Bound, Bound});
  return i;
}

int TQuiltValueList::AppendInterval(const TQuiltBound& S, const TQuiltBound& E) {
  CheckOrderable(S, "start");
  CheckOrderable(E, "end");
  return AppendOwn(S, E);
}

int TQuiltValueList::AppendOwn(TQuiltBound S, TQuiltBound E) {
  Touch();
  FRestricted = true;
  const int i = StartPlace(S);
  if (i > 0 && EndTouchesStart(S, Entry(i - 1).End) < 2) {
    // It begins inside the entry before or where that one ends.
    AppendInto(i - 1, std::move(E));
    Changed();
    return i - 1;
  }
  Insert(i, TEntry{std::move(S), std::move(E)});
  // Sweeps and copies append in order: then nothing follows it.
  if (i + 1 < FCount) MergeFollowers(i);
  Changed();
  return i;
}

void TQuiltValueList::AppendInto(int Index, TQuiltBound E) {
  TEntry& Item = Entry(Index);
  NoteText(E);
  if (CompareEnds(E, Item.End) > 0) Item.End = std::move(E);
  MergeFollowers(Index);
}

void TQuiltValueList::CheckOrderable(const TQuiltBound& Bound, const char* Which) {
  const TDataType* Type = Bound.Value.DataType;
  if (Bound.Infinite || Type == FOrdered) return;
  if (Type && Type->NumberBytes() == TDataType::nbDouble) {
    if (std::isnan(ReadData<double>(Bound.Value))) RefuseNaN(Which);
    return;
  }
  if (!Type || !QuiltTypeHoldsNaN(*Type)) {
    FOrdered = Type;  // no value of it can be NaN: its values pass at once from now on
    return;
  }
  if (std::isnan(ValueAsDouble(Bound.Value))) RefuseNaN(Which);
}

void TQuiltValueList::RefuseNaN(const char* Which) {
  HandleDataError(1, "Intervals", std::string("Interval ") + Which + " is not a number!");
  throw Exception("Not a number");  // not reached: level 1 raises
}

void TQuiltValueList::AppendSorted(TQuiltBound S, TQuiltBound E) {
  Touch();
  Insert(FCount, TEntry{std::move(S), std::move(E)});
}

void TQuiltValueList::Reserve(int Count) {
  if (FBlocks.empty() && Count > 0)
    FBlocks.emplace_back().reserve(std::min(static_cast<size_t>(Count), kBlockSize + 1));
}

void TQuiltValueList::IllegalInterval(const TQuiltBound& S, const TQuiltBound& E) const {
  HandleDataError(1, "Intervals",
                  "Illegal interval from '" + ValueAsString(S.Value) + "' to '" +
                      ValueAsString(E.Value) + "'!");
  throw Exception("Illegal interval");  // not reached: level 1 raises
}

int TQuiltValueList::AddInterval(const TQuiltBound& AStart, const TQuiltBound& AEnd) {
  return AddConverted(AStart, AEnd, false);
}

void TQuiltValueList::AddEntriesOf(const TQuiltValueList& Src) {
  for (int i = 0; i < Src.FCount; ++i) {
    const TEntry& Item = Src.Entry(i);
    AddConverted(Item.Start, Item.End, true);
  }
}

void TQuiltValueList::AppendEntriesOf(const TQuiltValueList& Src) {
  for (int i = 0; i < Src.FCount; ++i) {
    const TEntry& Item = Src.Entry(i);
    AppendOwn(Item.Start, Item.End);
  }
}

int TQuiltValueList::AddConverted(const TQuiltBound& AStart, const TQuiltBound& AEnd, bool Listed) {
  // A value of the type stays as it is; others are converted to it first.
  const TDataType& DataType = Type();
  const bool ConvertS = !AStart.Infinite && AStart.Value.DataType != &DataType;
  const bool ConvertE = !AEnd.Infinite && AEnd.Value.DataType != &DataType;
  if (ConvertS || ConvertE) {
    TQuiltBound S = AStart, E = AEnd;
    if (ConvertS) S.Value = DataType.ConvertValue(S.Value);
    if (ConvertE) E.Value = DataType.ConvertValue(E.Value);
    CheckOrderable(S, "start");
    CheckOrderable(E, "end");
    return AddOfType(S, E);
  }
  if (!Listed) {
    CheckOrderable(AStart, "start");
    CheckOrderable(AEnd, "end");
  }
  return AddOfType(AStart, AEnd);
}

bool TQuiltValueList::HoldsSomething(const TQuiltBound& S, const TQuiltBound& E) const {
  // A start at plus infinity or an end at minus infinity holds nothing; both infinite, the
  // start/end comparison would take them for the whole line.
  return !(S.Infinite && !S.Inclusive) && !(E.Infinite && E.Inclusive) &&
         CompareStartEnd(S, E) <= 0;
}

bool TQuiltValueList::Takes(const TQuiltBound& S, const TQuiltBound& E) const {
  const TDataType& DataType = Type();
  if ((!S.Infinite && S.Value.DataType != &DataType) ||
      (!E.Infinite && E.Value.DataType != &DataType))
    return false;
  return HoldsSomething(S, E);
}

int TQuiltValueList::AddOfType(const TQuiltBound& S, const TQuiltBound& E) {
  // Everything that can refuse the interval runs before the list changes at all. S and E may
  // be entries of this list: they are copied into the new entry before it goes in.
  if (S.Infinite && E.Infinite && S.Inclusive == E.Inclusive) {
    HandleDataError(1, "Intervals",
                    "Interval can not have both end points in positive or negative infinity!");
  }
  if (!HoldsSomething(S, E)) IllegalInterval(S, E);

  FRestricted = true;
  Touch();
  if (FCount == 0) {
    Begin(S, E);
    Changed();
    return 0;
  }
  int i;
  const bool Found = Find(S, i);
  return Join(i, Found, S, E);
}

int TQuiltValueList::AddAt(int Place, const TQuiltBound& S, const TQuiltBound& E) {
  FRestricted = true;
  Touch();
  return Join(Place, Place < FCount && CompareBounds(Entry(Place).Start, S) == 0, S, E);
}

int TQuiltValueList::Join(int i, bool Found, const TQuiltBound& S, const TQuiltBound& E) {
  if (i > 0 && EndTouchesStart(S, Entry(i - 1).End) < 2) {
    Found = true;
    --i;
  }
  if (Found) {
    if (CompareStarts(S, Entry(i).Start) < 0) SetStart(i, S);
    TEntry& Item = Entry(i);
    NoteText(E);
    if (CompareEnds(E, Item.End) > 0) Item.End = E;
  } else {
    // No start lies at S's position: it goes where the search ended.
    Insert(i, TEntry{S, E});
  }
  MergeFollowers(i);
  Changed();
  return i;
}

void TQuiltValueList::MergeFollowers(int Index) {
  if (Index < 0 || Index + 1 >= FCount) return;
  // Mostly the next entry stands apart: nothing to merge.
  if (EndTouchesStart(Entry(Index + 1).Start, Entry(Index).End) >= 2) return;
  TQuiltBound E = Entry(Index).End;
  int j = Index + 1;
  while (j < FCount && EndTouchesStart(Entry(j).Start, E) < 2) {
    const TQuiltBound& Next = Entry(j).End;
    ++j;
    if (CompareEnds(Next, E) >= 0) {
      E = Next;
      break;
    }
  }
  if (j > Index + 1) {
    Remove(Index + 1, j - 1);
    Entry(Index).End = std::move(E);
  }
}

bool TQuiltValueList::Contains(const TValue& Value) const {
  if (!FRestricted) return true;
  const int i = PlaceOfValue(Value);
  if (i < FCount) {
    const TQuiltBound& Start = Entry(i).Start;
    if (CompareToValue(Start, Value) == 0) return Start.Inclusive;
  }
  if (i == 0) return false;
  // The entry before starts before the value; it holds the value unless it ends before it.
  const TQuiltBound& End = Entry(i - 1).End;
  if (End.Infinite) return true;
  const int c = CompareQuiltValues(Type(), End.Value, Value);
  return c > 0 || (c == 0 && End.Inclusive);
}

void TQuiltValueList::Delete(int Index) {
  Touch();
  RTL_ASSERT(
      Index >= 0 && Index < FCount,
      "TQuiltValueList.Delete: (Index >= 0) and (Index < FCount), Index: " + std::to_string(Index));
  CheckIndex(Index);
  Remove(Index, Index);
  Changed();
}

void TQuiltValueList::Clear() {
  Touch();
  FBlocks.clear();
  FFirst.clear();
  FLast.clear();
  FCount = 0;
  FTexts = false;
  FLastBlock.store(0, std::memory_order_relaxed);
}

void TQuiltValueList::ExchangeEntries(TQuiltValueList& Other) {
  Touch();
  Other.Touch();
  FBlocks.swap(Other.FBlocks);
  FFirst.swap(Other.FFirst);
  FLast.swap(Other.FLast);
  std::swap(FCount, Other.FCount);
  const size_t Last = FLastBlock.load(std::memory_order_relaxed);
  FLastBlock.store(Other.FLastBlock.load(std::memory_order_relaxed), std::memory_order_relaxed);
  Other.FLastBlock.store(Last, std::memory_order_relaxed);
  std::swap(FRestricted, Other.FRestricted);
  std::swap(FTexts, Other.FTexts);
}

void TQuiltValueList::SetUnrestricted() {
  Touch();
  if (!FRestricted) return;
  FRestricted = false;
  Clear();
  Changed();
}

void TQuiltValueList::Changed() {
  if (FOnChange) FOnChange(this);
}

void TQuiltValueList::RelateInterval(const TQuiltBound& S, const TQuiltBound& E, bool& Overlap,
                                     bool& AHasMore, bool& BHasMore) const {
  const int Place = PlaceOf(S);
  if (Multi()) FHint.store(Place, std::memory_order_relaxed);
  RelateAt(Place, S, E, Overlap, AHasMore, BHasMore);
}

void TQuiltValueList::RelateAt(int Place, const TQuiltBound& S, const TQuiltBound& E, bool& Overlap,
                               bool& AHasMore, bool& BHasMore) const {
  // The entries are sorted and apart: the interval meets the last entry that starts before it
  // or the first that does not, and it lies in one entry (the one that starts with it or the
  // last before it) or it has values outside the list.
  // The first start not before S: past the starts at S's position that come first (inclusive
  // ones, S exclusive). The search placed S by position only, a plain comparison that its
  // halving takes without a jump.
  // Next is the entry there (nil past the last), Prev the one before it (nil before the first).
  int k = Place;
  const TEntry* Next = k < FCount ? &Entry(k) : nullptr;
  while (Next && CompareStarts(Next->Start, S) < 0) Next = ++k < FCount ? &Entry(k) : nullptr;
  const TEntry* Prev = k > 0 ? &Entry(k - 1) : nullptr;
  Overlap = (Prev && CompareStartEnd(S, Prev->End) <= 0) ||
            (Next && CompareStartEnd(Next->Start, E) <= 0);
  const TEntry* Holder = Next && CompareStarts(Next->Start, S) == 0 ? Next : Prev;
  BHasMore = !Holder || CompareEnds(Holder->End, E) < 0;
  // The list lies in the interval when no entry starts before it and the last ends in it.
  AHasMore = Prev || CompareEnds(LastEnd(), E) > 0;
}

// ---- The split --------------------------------------------------------------------------------

int TQuiltValueList::SkipBefore(const TQuiltValueList& List, int Index, const TQuiltBound& Start) {
  // Entry Index ends before Start. Only when the next one does too is a search worth it.
  if (Index + 1 >= List.FCount || List.CompareStartEnd(Start, List.Entry(Index + 1).End) <= 0)
    return Index + 1;
  // Entries are sorted and apart: all before the last one that starts before Start end
  // before Start; that last one may reach it.
  const int k =
      List.LowerBound([&](const TQuiltBound& S) { return List.CompareStarts(S, Start) < 0; });
  return std::max(Index + 2, k - 1);
}

// The sweep of SplitLists over A (this list) and B. Each step takes the current entries (or
// the part of one that a step before carried on), gives what lies before the later start to the
// side that starts first, the overlap to both, and carries the rest of the longer entry on.
struct TQuiltValueList::TSplit {
  enum TTarget { ToA, ToB, ToBoth };
  enum TState { LoadBoth, AContinues, BContinues };

  TSplit(const TQuiltValueList& ListA, const TQuiltValueList& ListB, TQuiltValueList* Both,
         TQuiltValueList* RestA, TQuiltValueList* RestB)
      : A(ListA), B(ListB), Intersection(Both), OnlyA(RestA), OnlyB(RestB) {}

  const TQuiltValueList& A;
  const TQuiltValueList& B;
  TQuiltValueList* Intersection;
  TQuiltValueList* OnlyA;
  TQuiltValueList* OnlyB;
  bool Overlap = false, AHasMore = false, BHasMore = false;
  // An unrestricted list takes part as the one entry of the whole line; it is not changed.
  TEntry Whole{*MinusInfinity, *PlusInfinity};
  int nA = A.FRestricted ? A.FCount : 1;
  int nB = B.FRestricted ? B.FCount : 1;
  int i = 0, j = 0;
  TState State = LoadBoth;
  TQuiltBound Carried;

  const TEntry& EntryA(int k) const { return A.FRestricted ? A.Entry(k) : Whole; }
  const TEntry& EntryB(int k) const { return B.FRestricted ? B.Entry(k) : Whole; }
  bool FlagsOnly() const { return !Intersection && !OnlyA && !OnlyB; }

  void Give(TTarget Target, const TQuiltBound& S, const TQuiltBound& E) {
    switch (Target) {
      case ToA:
        AHasMore = true;
        if (OnlyA) OnlyA->AppendInterval(S, E);
        break;
      case ToB:
        BHasMore = true;
        if (OnlyB) OnlyB->AppendInterval(S, E);
        break;
      case ToBoth:
        Overlap = true;
        if (Intersection) Intersection->AppendInterval(S, E);
        break;
    }
  }

  // A run of one list's entries that all end before the other's entry begins goes to that
  // list's rest; with no rest list to fill, the sweep halves its way over the run, so that a
  // short list against a long one costs a search per entry, not a walk. Whether it skipped.
  bool SkipRun() {
    const TEntry& EA = EntryA(i);
    const TEntry& EB = EntryB(j);
    if (!OnlyB && B.FRestricted && A.CompareStartEnd(EA.Start, EB.End) > 0) {
      BHasMore = true;
      j = SkipBefore(B, j, EA.Start);
      return true;
    }
    if (!OnlyA && A.FRestricted && A.CompareStartEnd(EB.Start, EA.End) > 0) {
      AHasMore = true;
      i = SkipBefore(A, i, EB.Start);
      return true;
    }
    return false;
  }

  void Step() {
    const TEntry& EA = EntryA(i);
    const TEntry& EB = EntryB(j);
    const TQuiltBound& AS = State == AContinues ? Carried : EA.Start;
    const TQuiltBound& BS = State == BContinues ? Carried : EB.Start;
    const TQuiltBound& AE = EA.End;
    const TQuiltBound& BE = EB.End;
    const int cs = A.CompareStarts(AS, BS);
    const int ce = A.CompareEnds(AE, BE);
    // A starts first, or together with B, or B does.
    const bool AFirst = cs <= 0;
    const TTarget First = AFirst ? ToA : ToB;
    const TQuiltBound& FirstStart = AFirst ? AS : BS;
    const TQuiltBound& FirstEnd = AFirst ? AE : BE;
    const TQuiltBound& LaterStart = AFirst ? BS : AS;
    // The carried bound may be read above: the next one is kept apart until the step is done.
    TQuiltBound Next;
    TState NextState = LoadBoth;
    if (A.CompareStartEnd(LaterStart, FirstEnd) > 0) {
      Give(First, FirstStart, FirstEnd);  // the other starts after this one ends
    } else {
      if (cs != 0) Give(First, FirstStart, OppositeBound(LaterStart));
      // The overlap runs to the earlier end; the rest of the longer entry goes on.
      if (ce <= 0) {
        Give(ToBoth, LaterStart, AE);
        if (ce < 0) {
          Next = OppositeBound(AE);
          NextState = BContinues;
        }
      } else {
        Give(ToBoth, LaterStart, BE);
        Next = OppositeBound(BE);
        NextState = AContinues;
      }
    }
    State = NextState;
    if (State != LoadBoth) Carried = std::move(Next);
    if (ce >= 0) ++j;
    if (ce <= 0) ++i;
  }

  // What is left once one list is done: the carried rest, then the other list's entries (a
  // walk that stops once its list is not wanted and its flag is set).
  void Finish() {
    if (j >= nB && State == AContinues) {
      Give(ToA, Carried, EntryA(i).End);
      ++i;
    } else if (i >= nA && State == BContinues) {
      Give(ToB, Carried, EntryB(j).End);
      ++j;
    }
    for (; i < nA && !(AHasMore && !OnlyA); ++i) Give(ToA, EntryA(i).Start, EntryA(i).End);
    for (; j < nB && !(BHasMore && !OnlyB); ++j) Give(ToB, EntryB(j).Start, EntryB(j).End);
  }

  void Run() {
    while (i < nA && j < nB) {
      if (State == LoadBoth && SkipRun()) continue;
      Step();
      // All three known and no list to fill: nothing more can change.
      if (FlagsOnly() && Overlap && AHasMore && BHasMore) return;
    }
    Finish();
  }
};

void TQuiltValueList::SplitLists(const TQuiltValueList& B, bool& Overlap, bool& AHasMore,
                                 bool& BHasMore, TQuiltValueList* Intersection,
                                 TQuiltValueList* OnlyA, TQuiltValueList* OnlyB) const {
  RTL_ASSERT(MinusInfinity && PlusInfinity, "TQuiltValueList.SplitLists: quilts initialized");
  TSplit Sweep(*this, B, Intersection, OnlyA, OnlyB);
  Sweep.Run();
  Overlap = Sweep.Overlap;
  AHasMore = Sweep.AHasMore;
  BHasMore = Sweep.BHasMore;
}

}  // namespace translator
