#include "translator/rows/SubTotalChildren.h"

#include <algorithm>
#include <bit>

#include "translator/rows/AbstractRow.h"
#include "translator/tables/DataTable.h"

namespace translator {

namespace {
// Entries per block: small enough that an insert's shift inside a block stays cheap, large
// enough that the blocks' own index stays small.
constexpr size_t kMaxBlock = 512;
}  // namespace

TSubTotalChildren::TSubTotalChildren(const TDataType* DataType, const TDataTable* Table,
                                     int KeyIndex)
    : FDataType(DataType), FKeyIndex(KeyIndex) {
  if (Unkeyed()) FWhere = std::make_unique<std::unordered_map<const TAbstractRow*, Block*>>();
  // Keys in the rows' buffers are read by the slot's type: raw only when that is the level's.
  if (Unkeyed()) return;
  if (KeyIndex < 0) {
    FRawKey = RawSlotOfType(DataType, 0);
  } else {
    const TFieldDataObject& Slot = Table->GetFieldDataObject(KeyIndex);
    if (Slot.DataType == DataType) FRawKey = RawSlotOfType(DataType, Slot.Offset);
  }
}

TSubTotalChildren::~TSubTotalChildren() { FreeSlots(); }

void TSubTotalChildren::FreeSlots() {
  for (const auto& B : FBlocks)
    for (Entry E : B->Entries)
      if (IsKeyed(E)) delete SlotOf(E);
}

TValue TSubTotalChildren::KeyOf(Entry E) const {
  if (IsKeyed(E)) return SlotOf(E)->Key;
  if (Unkeyed()) return TValue{};
  return reinterpret_cast<TAbstractRow*>(E)->ReadIndexValue(FKeyIndex);
}

void TSubTotalChildren::Place(const TAbstractRow* Row, Block* Where) {
  if (!FWhere || !Row) return;
  if (Where)
    (*FWhere)[Row] = Where;
  else
    FWhere->erase(Row);
}

void TSubTotalChildren::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount)
    throw platform::rtl::EListError(platform::rtl::Format(platform::rtl::SListIndexError, Index));
}

void TSubTotalChildren::Locate(int Index, size_t& BlockIndex, size_t& Offset) const {
  // Walks in key order touch neighbouring positions: try the block of the last look-up first.
  // The hint is read once, since another reader may store its own meanwhile; a block past the
  // list (kNoHint's among them) is no hint.
  const uint64_t Hint = FHint.load(std::memory_order_relaxed);
  const size_t HintBlock = static_cast<size_t>(Hint >> 32);
  if (HintBlock < FBlocks.size()) {
    // The offset from the block's start, as unsigned: a position before the block wraps to a
    // large offset, so one comparison with the block's size tells whether it lies in the block.
    const uint32_t Start = static_cast<uint32_t>(Hint);
    const size_t InBlock = static_cast<uint32_t>(static_cast<uint32_t>(Index) - Start);
    const size_t Size = FBlocks[HintBlock]->Entries.size();
    if (InBlock < Size) {
      BlockIndex = HintBlock;
      Offset = InBlock;
      return;
    }
    if (HintBlock + 1 < FBlocks.size() && InBlock - Size < FBlocks[HintBlock + 1]->Entries.size()) {
      BlockIndex = HintBlock + 1;
      Offset = InBlock - Size;
      SetHint(BlockIndex, static_cast<int>(Start + Size));
      return;
    }
  }
  // Descent in the Fenwick tree: the last block whose preceding count is at most Index (a
  // single block has no tree).
  const size_t N = FBlocks.size();
  size_t Pos = 0;
  int Rest = Index;
  for (size_t Step = FTree.empty() ? 0 : std::bit_floor(N); Step > 0; Step >>= 1) {
    if (Pos + Step <= N && FTree[Pos + Step] <= Rest) {
      Pos += Step;
      Rest -= FTree[Pos];
    }
  }
  BlockIndex = Pos;
  Offset = static_cast<size_t>(Rest);
  // The hint named another block (or none): readers that keep to one block never come here,
  // so threads reading at once leave the hint's memory unwritten.
  SetHint(Pos, Index - Rest);
}

void TSubTotalChildren::RebuildCounts() {
  const size_t N = FBlocks.size();
  FHint.store(kNoHint, std::memory_order_relaxed);
  // Most sub-total rows hold one block: no tree is kept for it (nothing precedes the block).
  if (N <= 1) {
    if (N == 1) FBlocks[0]->Number = 0;
    std::vector<int>().swap(FTree);
    return;
  }
  FTree.assign(N + 1, 0);
  for (size_t i = 1; i <= N; ++i) {
    FBlocks[i - 1]->Number = i - 1;
    FTree[i] += static_cast<int>(FBlocks[i - 1]->Entries.size());
    const size_t Up = i + (i & (~i + 1));
    if (Up <= N) FTree[Up] += FTree[i];
  }
}

void TSubTotalChildren::AddCount(size_t BlockIndex, int Delta) {
  for (size_t i = BlockIndex + 1; i < FTree.size(); i += i & (~i + 1)) FTree[i] += Delta;
  const uint64_t Hint = FHint.load(std::memory_order_relaxed);
  if (Hint != kNoHint && BlockIndex < static_cast<size_t>(Hint >> 32))
    SetHint(static_cast<size_t>(Hint >> 32), static_cast<int>(static_cast<uint32_t>(Hint)) + Delta);
}

int TSubTotalChildren::CountBefore(size_t BlockIndex) const {
  int Sum = 0;
  for (size_t i = BlockIndex; i > 0; i -= i & (~i + 1)) Sum += FTree[i];
  return Sum;
}

TSubTotalChildren::Entry& TSubTotalChildren::At(int Index) const {
  CheckIndex(Index);
  size_t B, O;
  Locate(Index, B, O);
  return FBlocks[B]->Entries[O];
}

TAbstractRow* TSubTotalChildren::Row(int Index) const { return RowOf(At(Index)); }

TValue TSubTotalChildren::Key(int Index) const { return KeyOf(At(Index)); }

bool TSubTotalChildren::Find(const TValue& Key, int& Index) const {
  if (Unkeyed() || FBlocks.empty()) {
    Index = FCount;
    return false;
  }
  // A level of plain numbers or texts compares the sought key, read once, with the entries'
  // keys where they lie; any other compares values.
  if (FRawKey) {
    const TRawProbe Probe(FRawKey, Key);
    return Search(
        [&](Entry E) {
          if (IsKeyed(E)) return Probe.CompareOwn(SlotOf(E)->Key);
          return Probe.CompareRecord(reinterpret_cast<TAbstractRow*>(E)->RecordData());
        },
        Index);
  }
  return Search([&](Entry E) { return FDataType->Compare(KeyOf(E), Key); }, Index);
}

template <class CompareEntry>
bool TSubTotalChildren::Search(CompareEntry Compare, int& Index) const {
  // The first block whose last key is not below the sought one, then the first such entry in
  // it.
  size_t Lo = 0, Hi = FBlocks.size();
  while (Lo < Hi) {
    const size_t Mid = Lo + (Hi - Lo) / 2;
    if (Compare(FBlocks[Mid]->Entries.back()) < 0)
      Lo = Mid + 1;
    else
      Hi = Mid;
  }
  if (Lo == FBlocks.size()) {
    Index = FCount;
    return false;
  }
  const std::vector<Entry>& Entries = FBlocks[Lo]->Entries;
  size_t L = 0, H = Entries.size();
  bool Found = false;
  while (L < H) {
    const size_t Mid = L + (H - L) / 2;
    const int C = Compare(Entries[Mid]);
    if (C < 0) {
      L = Mid + 1;
    } else {
      H = Mid;
      if (C == 0) Found = true;
    }
  }
  Index = CountBefore(Lo) + static_cast<int>(L);
  return Found;
}

void TSubTotalChildren::Insert(int Index, const TValue& Key, TAbstractRow* Row, bool KeepKey) {
  if (Index < 0 || Index > FCount)
    throw platform::rtl::EListError(platform::rtl::Format(platform::rtl::SListIndexError, Index));
  Entry NewEntry = reinterpret_cast<uintptr_t>(Row);
  if (!Unkeyed() && (KeepKey || FKeyIndex < 0 || !Row))
    NewEntry = KeyedEntry(new KeyedSlot{Row, FDataType->ConvertValue(Key)});
  if (FBlocks.empty()) {
    FBlocks.push_back(std::make_unique<Block>());
    RebuildCounts();
  }
  size_t B, O;
  if (Index == FCount) {
    B = FBlocks.size() - 1;
    O = FBlocks[B]->Entries.size();
  } else {
    Locate(Index, B, O);
  }
  std::vector<Entry>& Entries = FBlocks[B]->Entries;
  // A block grows by an eighth (at least a few entries), not twofold: a level holds many
  // small lists, and doubling left a third of their room unused on average.
  if (Entries.size() == Entries.capacity())
    Entries.reserve(Entries.size() + std::max<size_t>(4, Entries.size() / 8));
  Entries.insert(Entries.begin() + static_cast<std::ptrdiff_t>(O), NewEntry);
  Place(Row, FBlocks[B].get());
  ++FCount;
  ++FChanges;
  if (Row && !Row->IsPlainRow()) ++FForeignRows;
  if (Entries.size() > kMaxBlock) {
    auto Upper = std::make_unique<Block>();
    const auto Middle = Entries.begin() + static_cast<std::ptrdiff_t>(Entries.size() / 2);
    Upper->Entries.assign(Middle, Entries.end());
    Entries.erase(Middle, Entries.end());
    Entries.shrink_to_fit();
    for (Entry E : Upper->Entries) Place(RowOf(E), Upper.get());
    FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(B) + 1, std::move(Upper));
    RebuildCounts();
  } else {
    AddCount(B, 1);
  }
}

void TSubTotalChildren::SetRow(int Index, TAbstractRow* Row) {
  CheckIndex(Index);
  size_t B, O;
  Locate(Index, B, O);
  Entry& E = FBlocks[B]->Entries[O];
  Place(RowOf(E), nullptr);
  if (IsKeyed(E))
    SlotOf(E)->Row = Row;
  else
    E = reinterpret_cast<uintptr_t>(Row);
  Place(Row, FBlocks[B].get());
  ++FChanges;
  if (Row && !Row->IsPlainRow()) ++FForeignRows;
}

void TSubTotalChildren::ClearSlot(int Index) {
  Entry& E = At(Index);
  Place(RowOf(E), nullptr);
  if (IsKeyed(E))
    SlotOf(E)->Row = nullptr;
  else if (Unkeyed())
    E = 0;
  else
    E = KeyedEntry(new KeyedSlot{nullptr, KeyOf(E)});
  ++FChanges;
}

void TSubTotalChildren::Delete(int Index) {
  CheckIndex(Index);
  size_t B, O;
  Locate(Index, B, O);
  std::vector<Entry>& Entries = FBlocks[B]->Entries;
  Place(RowOf(Entries[O]), nullptr);
  if (IsKeyed(Entries[O])) delete SlotOf(Entries[O]);
  Entries.erase(Entries.begin() + static_cast<std::ptrdiff_t>(O));
  --FCount;
  ++FChanges;
  if (Entries.empty()) {
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(B));
    RebuildCounts();
  } else {
    AddCount(B, -1);
  }
}

int TSubTotalChildren::IndexOfRow(const TAbstractRow* Row) const {
  if (Unkeyed()) {
    const auto Found = Row ? FWhere->find(Row) : FWhere->end();
    if (Found == FWhere->end()) return -1;
    const Block& Where = *Found->second;
    for (size_t O = 0; O < Where.Entries.size(); ++O)
      if (RowOf(Where.Entries[O]) == Row) return CountBefore(Where.Number) + static_cast<int>(O);
    return -1;
  }
  int Index = 0;
  for (const auto& B : FBlocks)
    for (Entry E : B->Entries) {
      if (RowOf(E) == Row) return Index;
      ++Index;
    }
  return -1;
}

void TSubTotalChildren::Clear() {
  FreeSlots();
  if (FWhere) FWhere->clear();
  FBlocks.clear();
  FTree.clear();
  FCount = 0;
  FHint.store(kNoHint, std::memory_order_relaxed);
  FForeignRows = 0;
  ++FChanges;
}

}  // namespace translator
