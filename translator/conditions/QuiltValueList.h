// The interval list under a quilt field: intervals of one field's values with open, closed or
// infinite bounds, kept sorted by start, disjoint and apart; the orderings of starts and ends,
// the containment test and the one-sweep split of two lists.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/conditions/QuiltBound.h"
#include "translator/conditions/QuiltPool.h"
#include "translator/tables/DataField.h"

namespace translator {

// Threads: the const members may run on several threads at once (the tests, searches, reads of
// entries and the split all are), while every other member needs the list to itself. The reads
// share what they write, the block of the last access and a search's hint, as relaxed atomics
// read once and checked before use: no read depends on which thread wrote them last.
// A bound that orders against nothing (a floating NaN) is refused by every member that takes
// one in, with the data error "Interval start is not a number!" (or end), and nothing changes.
class TQuiltValueList : public platform::rtl::TObject {
 public:
  // An unrestricted list (it accepts every value) ordered by Field's data type; Field is not
  // owned and may not be nil.
  explicit TQuiltValueList(TDataField* Field);
  ~TQuiltValueList() override;
  TQuiltValueList(const TQuiltValueList&) = delete;
  TQuiltValueList& operator=(const TQuiltValueList&) = delete;

  TDataField* Field() const { return FField; }
  int Count() const { return FCount; }

  // ---- Orderings on the value line, by the field's data type for two finite values.
  // Positions only: an infinite bound lies at minus infinity when Inclusive, else plus.
  int CompareBounds(const TQuiltBound& A, const TQuiltBound& B) const;
  // Starts: an infinite start is minus infinity; at one value the inclusive start comes first.
  int CompareStarts(const TQuiltBound& A, const TQuiltBound& B) const;
  // Ends: an infinite end is plus infinity; at one value the inclusive end comes last.
  int CompareEnds(const TQuiltBound& A, const TQuiltBound& B) const;
  // Start against end: <= 0 when the interval holds something (0: a single value).
  int CompareStartEnd(const TQuiltBound& S, const TQuiltBound& E) const;
  // S, the start of a later interval, against E, the end of an earlier one: 0 they overlap,
  // 1 they touch without a gap, 2 a gap lies between them.
  int EndTouchesStart(const TQuiltBound& S, const TQuiltBound& E) const;

  // ---- Entries.
  // Halving over the starts by position: true with the index of a start at Bound's position,
  // else false with the index where such a start would go.
  bool Find(const TQuiltBound& Bound, int& Index) const;
  // An entry's start.
  const TQuiltBound& Get(int Index) const {
    CheckIndex(Index);
    return Entry(Index).Start;
  }
  // An entry's end.
  const TQuiltBound& Get2(int Index) const {
    if (Index < 0 || Index >= FCount) Get2Failed(Index);
    return Entry(Index).End;
  }
  // The first entry's start and the last one's end, the list's hull (a list with entries).
  const TQuiltBound& FirstStart() const { return FBlocks[0].front().Start; }
  const TQuiltBound& LastEnd() const { return FBlocks[FBlocks.size() - 1].back().End; }
  void PutStart(int Index, const TQuiltBound& Bound);
  void PutEnd(int Index, const TQuiltBound& Bound);
  // Inserts (Bound, Bound) at its place; a start already there with the same inclusiveness
  // raises "<Class>.AddStartPoint: Start point already exists!".
  int AddStartPoint(const TQuiltBound& Bound);
  // Restricts the list and adds (S, E) without validation; where it meets entries (overlapping
  // or touching them) it merges with them, so that the entries stay apart and every read
  // answers what was added. A start present with the same inclusiveness raises as
  // AddStartPoint does. Answers the index of the entry that holds it.
  int AppendInterval(const TQuiltBound& S, const TQuiltBound& E);
  // Adds (S, E) after the last entry, with no test and no notification: the caller keeps the
  // entries sorted and apart. Reserve makes room for Count entries of a list of one block.
  void AppendSorted(TQuiltBound S, TQuiltBound E);
  void Reserve(int Count);
  // Adds (S, E) converted to the field's type, validated, then merged with the entries it
  // overlaps or touches; answers the index of the entry that holds it. A refused interval
  // changes nothing.
  int AddInterval(const TQuiltBound& S, const TQuiltBound& E);
  // Whether AddInterval takes (S, E) as they are: bounds of the list's data type (or infinite)
  // that make an interval that holds something.
  bool Takes(const TQuiltBound& S, const TQuiltBound& E) const;
  // The place of Bound's position among the starts (Find's index, found by halving alone).
  int PlaceOf(const TQuiltBound& Bound) const;
  // AddInterval of (S, E), which the list takes as they are, at Place, the place of S (see
  // PlaceOf) that a search of the unchanged list found.
  int AddAt(int Place, const TQuiltBound& S, const TQuiltBound& E);
  // AddInterval, or AppendInterval, of each of Src's entries in order (Src may not be this
  // list): a list's bounds need no test for order.
  void AddEntriesOf(const TQuiltValueList& Src);
  void AppendEntriesOf(const TQuiltValueList& Src);
  bool Contains(const TValue& Value) const;
  void Delete(int Index);
  // Removes every entry without notification; Restricted stays as it is.
  void Clear();
  // Back to accepting every value (with notification) when restricted.
  void SetUnrestricted();
  // Restricted to the entries it holds (none: no value at all), without notification.
  void SetRestricted() {
    FRestricted = true;
    Touch();
  }
  bool IsRestricted() const { return FRestricted; }
  void SetOnChange(platform::rtl::TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  // Exchanges the entries and the restriction with Other; fields, handlers and watches stay.
  void ExchangeEntries(TQuiltValueList& Other);
  void Changed();
  // The flag raised on every change of the entries or the restriction (nil: none); the quilt
  // whose patch holds the list watches it so (see TQuiltMirror).
  void Watch(bool* Flag) { FWatch = Flag; }

  // As SplitLists with no lists to fill, for B of the one interval (S, E) that holds something
  // (and this list restricted, with entries): one search instead of a sweep.
  void RelateInterval(const TQuiltBound& S, const TQuiltBound& E, bool& Overlap, bool& AHasMore,
                      bool& BHasMore) const;
  // RelateInterval from Place, the place of S (see PlaceOf).
  void RelateAt(int Place, const TQuiltBound& S, const TQuiltBound& E, bool& Overlap,
                bool& AHasMore, bool& BHasMore) const;

  // One sweep over this list (A) and B: Overlap, and whether each has values outside the
  // other; the intersection and each side's rest are appended to the lists given (any may be
  // nil). An unrestricted list takes part as the whole line.
  void SplitLists(const TQuiltValueList& B, bool& Overlap, bool& AHasMore, bool& BHasMore,
                  TQuiltValueList* Intersection, TQuiltValueList* OnlyA,
                  TQuiltValueList* OnlyB) const;

 private:
  struct TEntry {
    TQuiltBound Start;
    TQuiltBound End;

    TEntry() = default;
    TEntry(const TQuiltBound& S, const TQuiltBound& E) : Start(S), End(E) {}
    TEntry(const TEntry&) = default;
    TEntry(TEntry&&) noexcept = default;
    TEntry& operator=(const TEntry&) = default;
    // Inserting into a block shifts its later entries by moves: bounds of numbers carry no
    // text, so their empty strings are not moved.
    TEntry& operator=(TEntry&& Other) noexcept {
      Take(Start, Other.Start);
      Take(End, Other.End);
      return *this;
    }
    static void Take(TQuiltBound& To, TQuiltBound& From) noexcept {
      Shift(To, From);
      if (!To.Value.Str.empty() || !From.Value.Str.empty())
        To.Value.Str = std::move(From.Value.Str);
    }
    // Take of bounds whose texts are all empty: the rest of the bound alone.
    static void Shift(TQuiltBound& To, const TQuiltBound& From) noexcept {
      To.Value.DataType = From.Value.DataType;
      std::memcpy(To.Value.Data, From.Value.Data, sizeof To.Value.Data);
      To.Inclusive = From.Inclusive;
      To.Infinite = From.Infinite;
    }
    static void Shift(TEntry& To, const TEntry& From) noexcept {
      Shift(To.Start, From.Start);
      Shift(To.End, From.End);
    }
  };
  // A block of a long list splits in two when it grows past this many entries.
  static constexpr size_t kBlockSize = 64;
  // An insert moves the later entries of its block and counts one more entry into the start of
  // every later block: the first grows with the blocks' size, the second with their number.
  // Lists up to this long keep blocks of half the size.
  static constexpr int kShortList = 16384;
  // A block split off has room for one entry past the limit (see Insert).
  using TEntries =
      std::vector<TEntry, TQuiltBlockAllocator<TEntry, kBlockSize / 2 + 1, kBlockSize + 1>>;
  struct TSplit;  // the sweep of SplitLists
  // Entries live in blocks of bounded size, so that inserting and deleting in a long list
  // moves one block instead of the whole tail; a search halves over the blocks' last starts,
  // then within one block. FFirst[b] is the index of block b's first entry; a list of one
  // block keeps none.
  // The first block is held in place: most lists of a quilt's patches have only that one.
  class TBlocks {
   public:
    size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }
    TEntries& operator[](size_t b) { return b == 0 ? FHead : FTail[b - 1]; }
    const TEntries& operator[](size_t b) const { return b == 0 ? FHead : FTail[b - 1]; }
    TEntries& emplace_back() { return FSize++ == 0 ? FHead : FTail.emplace_back(); }
    // Block becomes block b + 1.
    void InsertAfter(size_t b, TEntries Block) {
      FTail.insert(FTail.begin() + static_cast<std::ptrdiff_t>(b), std::move(Block));
      ++FSize;
    }
    void Erase(size_t b) {
      if (b > 0) {
        FTail.erase(FTail.begin() + static_cast<std::ptrdiff_t>(b) - 1);
      } else if (FTail.empty()) {
        FHead.clear();
      } else {
        FHead = std::move(FTail.front());
        FTail.erase(FTail.begin());
      }
      --FSize;
    }
    // Releases the storage.
    void clear() {
      TEntries().swap(FHead);
      std::vector<TEntries>().swap(FTail);
      FSize = 0;
    }
    void swap(TBlocks& Other) {
      FHead.swap(Other.FHead);
      FTail.swap(Other.FTail);
      std::swap(FSize, Other.FSize);
    }

   private:
    TEntries FHead;
    std::vector<TEntries> FTail;
    size_t FSize = 0;
  };
  TBlocks FBlocks;
  std::vector<int> FFirst;
  // Beside FFirst, the start of each block's last entry: a search halves over these in one
  // array instead of reading each block. The last block's is not read (its entry may be stale),
  // so that appends at the list's end leave this array alone.
  struct TLastStart {
    TQuiltBound Start;
    TLastStart(const TQuiltBound& S) : Start(S) {}  // NOLINT: stands for the bound
    TLastStart(const TLastStart&) = default;
    TLastStart(TLastStart&&) noexcept = default;
    TLastStart& operator=(const TLastStart&) = default;
    // A block made or dropped shifts the later ones (as TEntry shifts entries).
    TLastStart& operator=(TLastStart&& Other) noexcept {
      TEntry::Take(Start, Other.Start);
      return *this;
    }
    TLastStart& operator=(const TQuiltBound& S) {
      Start = S;
      return *this;
    }
    operator const TQuiltBound&() const { return Start; }  // NOLINT
    static void Shift(TLastStart& To, const TLastStart& From) noexcept {
      TEntry::Shift(To.Start, From.Start);
    }
  };
  // The last starts, each also as a number where it has one (see KeyOf): while every one has,
  // a search for a number of the list's own type halves over eight bytes a block instead of a
  // bound.
  class TLastStarts {
   public:
    size_t size() const { return FStarts.size(); }
    const TLastStart* data() const { return FStarts.data(); }
    // The starts' numbers while every start has one, else nil.
    const int64_t* Keys() const { return FUnkeyed == 0 ? FKeys.data() : nullptr; }
    void Set(size_t b, const TQuiltBound& Start, const TDataType& Type);
    // Start becomes item b and the later ones move up (Texts: see FTexts).
    void Insert(size_t b, const TQuiltBound& Start, const TDataType& Type, bool Texts);
    void Erase(size_t b, const TDataType& Type);
    void clear();
    void swap(TLastStarts& Other);

   private:
    std::vector<TLastStart> FStarts;
    std::vector<int64_t> FKeys;
    size_t FUnkeyed = 0;  // the starts without a number
  };
  TLastStarts FLast;
  int FCount = 0;
  // Where RelateInterval found its interval's start, for the Find of an AddInterval of the same
  // interval that mostly follows it (-1: none; any other value is checked before it is used).
  mutable std::atomic<int> FHint{-1};
  // The block of the last access, so that walks in index order find their block at once (any
  // value is checked before it is used).
  mutable std::atomic<size_t> FLastBlock{0};
  TDataField* FField;
  // The last data type found to have no value that orders against nothing (see
  // CheckOrderable): its values need no further look.
  const TDataType* FOrdered = nullptr;
  bool* FWatch = nullptr;
  bool FRestricted = false;
  // Whether a bound the entries hold (or held since the list was last cleared) carries a text.
  // Without one, moving entries moves the rest of their bounds alone: their texts all stay
  // empty.
  bool FTexts = false;
  platform::rtl::TNotifyEvent FOnChange;

  void Touch() {
    if (FWatch) *FWatch = true;
  }
  void NoteText(const TQuiltBound& Bound) {
    if (!Bound.Value.Str.empty()) FTexts = true;
  }
  // Moves the Count items from Items on up by one place (the place after them is the caller's);
  // Texts: as FTexts.
  template <class T>
  static void MoveUp(T* Items, size_t Count, bool Texts);
  // Moves Count items from From to To, which do not overlap.
  template <class T>
  static void MoveItems(T* From, size_t Count, T* To, bool Texts);
  // A start's place as a number: minus infinity the lowest, plus infinity the highest, a number
  // of Type's own as QuiltNumberOf orders it, strictly between the two; false for any other.
  static bool KeyOf(const TDataType& Type, const TQuiltBound& Start, int64_t& Key);
  // The number of a value of Type's own, strictly between the infinities' (see KeyOf).
  static bool ValueKey(const TDataType& Type, const TValue& Value, int64_t& Key);

  const TDataType& Type() const;
  bool Multi() const { return FBlocks.size() > 1; }
  int FirstOf(size_t Block) const { return Multi() ? FFirst[Block] : 0; }
  // The entry at a valid index.
  // Most lists are one block: the entry is read in place, the blocks are searched otherwise.
  // A long list reads the block of the last access in place when it holds the index.
  const TEntry& Entry(int Index) const {
    if (!Multi()) return FBlocks[0][static_cast<size_t>(Index)];
    const size_t b = FLastBlock.load(std::memory_order_relaxed);
    if (b < FBlocks.size()) {
      const auto& Block = FBlocks[b];
      const size_t Offset = static_cast<size_t>(Index - FFirst[b]);
      if (Offset < Block.size()) return Block[Offset];
    }
    return EntryInBlocks(Index);
  }
  TEntry& Entry(int Index) {
    return const_cast<TEntry&>(static_cast<const TQuiltValueList*>(this)->Entry(Index));
  }
  const TEntry& EntryInBlocks(int Index) const;
  void CheckIndex(int Index) const {
    if (Index < 0 || Index >= FCount) RaiseIndexError();
  }
  [[noreturn]] static void RaiseIndexError();
  // The assertion and the index error of Get2.
  void Get2Failed(int Index) const;
  size_t BlockOf(int Index) const {
    if (!Multi()) return 0;
    const size_t b = FLastBlock.load(std::memory_order_relaxed);
    if (b < FBlocks.size() && static_cast<size_t>(Index - FFirst[b]) < FBlocks[b].size()) return b;
    return BlockAround(Index);
  }
  // BlockOf of a long list whose last block does not hold Index.
  size_t BlockAround(int Index) const;
  // Remembers B as the block of the last access; the line of memory is written only when it
  // changes, so that threads reading in one block at once do not contend.
  void SetLastBlock(size_t B) const {
    if (FLastBlock.load(std::memory_order_relaxed) != B)
      FLastBlock.store(B, std::memory_order_relaxed);
  }
  void Insert(int Index, TEntry Item);
  // Insert of the first entry (S, E) into a list without any.
  void Begin(const TQuiltBound& S, const TQuiltBound& E);
  // Where a new start goes (see AddStartPoint), raising when one is there already.
  int StartPlace(const TQuiltBound& Bound) const;
  // AppendInterval of bounds the list may keep (bounds of lists, which are all orderable).
  int AppendOwn(TQuiltBound S, TQuiltBound E);
  // The part of AppendOwn for an interval whose start lies in entry Index or where it ends:
  // the entry takes it in, with the entries it reaches. Rare, and out of line: it leaves the
  // common appends as compact as they were.
  [[gnu::noinline]] void AppendInto(int Index, TQuiltBound E);
  // Refuses a bound that orders against nothing, naming it (Which: "start" or "end"). Out of
  // line for the same reason.
  [[gnu::noinline]] void CheckOrderable(const TQuiltBound& Bound, const char* Which);
  [[noreturn]] static void RefuseNaN(const char* Which);
  // AddInterval, where Listed bounds come from a list (and so are orderable unless converted).
  int AddConverted(const TQuiltBound& S, const TQuiltBound& E, bool Listed);
  // AddInterval of bounds whose values are of the field's type.
  int AddOfType(const TQuiltBound& S, const TQuiltBound& E);
  // Whether (S, E) is an interval that holds something (else AddInterval refuses it).
  bool HoldsSomething(const TQuiltBound& S, const TQuiltBound& E) const;
  // The step of AddOfType once S is placed: S's place i, Found when a start lies at S's
  // position.
  int Join(int i, bool Found, const TQuiltBound& S, const TQuiltBound& E);
  void SetStart(int Index, const TQuiltBound& Bound);
  void Remove(int First, int Last);  // entries First to Last, without notification
  void Renumber(size_t FromBlock);
  // Position of a start against a plain value.
  int CompareToValue(const TQuiltBound& Start, const TValue& Value) const;
  // The place of Value among the starts: the first start at or after its position (PlaceOf of
  // a finite bound, and the halving of Contains).
  int PlaceOfValue(const TValue& Value) const;
  template <class Less>
  int LowerBound(const Less& StartBefore) const;
  // LowerBound within block b.
  template <class Less>
  int InBlock(size_t b, const Less& StartBefore) const;
  void MergeFollowers(int Index);
  // The first entry from Index on (entry Index ending before Start) that may reach Start.
  static int SkipBefore(const TQuiltValueList& List, int Index, const TQuiltBound& Start);
  [[noreturn]] void IllegalInterval(const TQuiltBound& S, const TQuiltBound& E) const;
};

// The orderings run in every sweep and search: defined here, so that they inline.
inline const TDataType& TQuiltValueList::Type() const {
  return TDataType::Existing(FField->DataType());
}

inline int TQuiltValueList::CompareBounds(const TQuiltBound& A, const TQuiltBound& B) const {
  return CompareQuiltBounds(Type(), A, B);
}

inline int TQuiltValueList::CompareStarts(const TQuiltBound& A, const TQuiltBound& B) const {
  return CompareQuiltStarts(Type(), A, B);
}

inline int TQuiltValueList::CompareEnds(const TQuiltBound& A, const TQuiltBound& B) const {
  return CompareQuiltEnds(Type(), A, B);
}

inline int TQuiltValueList::CompareStartEnd(const TQuiltBound& S, const TQuiltBound& E) const {
  return CompareQuiltStartEnd(Type(), S, E);
}

}  // namespace translator
