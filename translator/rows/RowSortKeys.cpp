#include "translator/rows/RowSortKeys.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "translator/rows/DataRow.h"
#include "translator/rows/RawValues.h"
#include "translator/rows/RowSortOrder.h"
#include "translator/tables/DataTable.h"

namespace translator {

namespace {

using platform::rtl::TStringList;

// A rule as key bytes. Each kind is laid out so that comparing the bytes in order as unsigned
// numbers gives the sign of the type's Compare: numbers big-endian with the sign bit turned
// (doubles by the usual bit twiddle, with -0 made +0 since Compare holds them equal), strings
// as Size bytes padded with zeros (folded a-z when the type ignores case) and then the length.
// Padding cannot misorder: where one text ends, a zero pad is at most the other text's byte,
// and when every byte ties the length decides, as Compare's "one begins the other" rule does.
// A descending rule turns every bit of its bytes.
struct KeyRule {
  TRawSlot Slot;  // where and how the rule's field lies in a record, and its kind
  bool Descending;
  size_t Offset;  // where the rule's bytes start in the key
  size_t Bytes;
};

// The rule's key layout, or false when its values cannot be read and compared as plain bytes
// (the same decision as every other loop that reads slots raw).
bool PlanRule(const TRowSortOrderRule& Rule, const TDataTable& Table, size_t Offset, KeyRule& Key) {
  const TRawSlot Slot = RawSlotOfField(&Table, Rule.FieldIndex(), Rule.Field());
  if (!Slot) return false;
  // A rule's key bytes are as many as its slot's: a text's padded characters and its length.
  Key = {Slot, Rule.Descending(), Offset, RawBytes(Slot)};
  return true;
}

void PutBigEndian(uint8_t* Out, uint64_t X, size_t Bytes) {
  for (size_t i = Bytes; i-- > 0; X >>= 8) Out[i] = static_cast<uint8_t>(X);
}

// Writes the bytes of Rule's slot in Record into Key (zeroed); false for a double that is not a
// number, which compares equal to everything and so has no place in a byte order.
bool EncodeRule(const KeyRule& Rule, const uint8_t* Record, uint8_t* Key) {
  uint8_t* Out = Key + Rule.Offset;
  switch (Rule.Slot.Kind) {
    case TRawKind::Text: {
      const std::string_view Text = RawText(Record, Rule.Slot);
      for (size_t i = 0; i < Text.size(); ++i)
        Out[i] =
            static_cast<uint8_t>(Rule.Slot.FoldCase ? platform::rtl::UpCase(Text[i]) : Text[i]);
      Out[Rule.Slot.TextSize] = static_cast<uint8_t>(Text.size());
      break;
    }
    case TRawKind::Int32: {
      const int32_t X = RawInt32(Record, Rule.Slot.Offset);
      PutBigEndian(Out, static_cast<uint32_t>(X) ^ 0x80000000u, 4);
      break;
    }
    case TRawKind::Count: {
      const int64_t X = RawCount(Record, Rule.Slot.Offset);
      PutBigEndian(Out, static_cast<uint64_t>(X) ^ (uint64_t{1} << 63), 8);
      break;
    }
    case TRawKind::Double: {
      const double X = RawDouble(Record, Rule.Slot.Offset);
      if (std::isnan(X)) return false;
      uint64_t Bits = X == 0 ? 0 : std::bit_cast<uint64_t>(X);
      Bits = Bits >> 63 ? ~Bits : Bits | uint64_t{1} << 63;
      PutBigEndian(Out, Bits, 8);
      break;
    }
    case TRawKind::None:
      break;
  }
  if (Rule.Descending)
    for (size_t i = 0; i < Rule.Bytes; ++i) Out[i] = static_cast<uint8_t>(~Out[i]);
  return true;
}

// Keys of Words words each, the row's position in the list in the word after them.
template <size_t Words>
class FixedKeys {
 public:
  explicit FixedKeys(size_t Count) : FRecords(Count) {}
  uint64_t* Record(size_t I) { return FRecords[I].data(); }
  int Compare(int I, int J) const {
    const auto& A = FRecords[static_cast<size_t>(I)];
    const auto& B = FRecords[static_cast<size_t>(J)];
    for (size_t w = 0; w < Words; ++w)
      if (A[w] != B[w]) return A[w] < B[w] ? -1 : 1;
    return 0;
  }
  void Exchange(int I, int J) {
    std::swap(FRecords[static_cast<size_t>(I)], FRecords[static_cast<size_t>(J)]);
  }

 private:
  std::vector<std::array<uint64_t, Words + 1>> FRecords;
};

// The same for keys wider than the fixed layouts.
class WideKeys {
 public:
  WideKeys(size_t Count, size_t Words) : FWords(Words), FData(Count * (Words + 1)) {}
  uint64_t* Record(size_t I) { return FData.data() + I * (FWords + 1); }
  int Compare(int I, int J) const {
    const uint64_t* A = FData.data() + static_cast<size_t>(I) * (FWords + 1);
    const uint64_t* B = FData.data() + static_cast<size_t>(J) * (FWords + 1);
    for (size_t w = 0; w < FWords; ++w)
      if (A[w] != B[w]) return A[w] < B[w] ? -1 : 1;
    return 0;
  }
  void Exchange(int I, int J) {
    std::swap_ranges(Record(static_cast<size_t>(I)), Record(static_cast<size_t>(I)) + FWords + 1,
                     Record(static_cast<size_t>(J)));
  }

 private:
  size_t FWords;
  std::vector<uint64_t> FData;
};

// Copies every row's key into Keys, sorts them, and reorders List to match; false (nothing
// changed) when a row or a value does not qualify.
template <class Keys>
bool SortKeys(Keys& Records, size_t Words, const std::vector<KeyRule>& Rules,
              const TDataTable* Table, TStringList& List) {
  const int Count = List.Count();
  std::vector<uint8_t> Key(Words * 8);
  for (int i = 0; i < Count; ++i) {
    const platform::rtl::TObject* Object = List.GetObject(i);
    if (!Object || typeid(*Object) != typeid(TDataRow)) return false;
    const auto& Row = static_cast<const TDataRow&>(*Object);
    if (Row.DataTable() != Table) return false;
    std::fill(Key.begin(), Key.end(), uint8_t{0});
    for (const KeyRule& Rule : Rules)
      if (!EncodeRule(Rule, Row.RecordData(), Key.data())) return false;
    uint64_t* Record = Records.Record(static_cast<size_t>(i));
    for (size_t w = 0; w < Words; ++w) {
      uint64_t Word = 0;
      for (size_t b = 0; b < 8; ++b) Word = Word << 8 | Key[w * 8 + b];
      Record[w] = Word;
    }
    Record[Words] = static_cast<uint64_t>(i);
  }
  ThreeWayQuickSort(Records, 0, Count - 1);
  std::vector<int> Order(static_cast<size_t>(Count));
  for (size_t i = 0; i < Order.size(); ++i) Order[i] = static_cast<int>(Records.Record(i)[Words]);
  List.Permute(Order);
  return true;
}

template <size_t Words>
bool SortFixed(size_t Count, const std::vector<KeyRule>& Rules, const TDataTable* Table,
               TStringList& List) {
  FixedKeys<Words> Records(Count);
  return SortKeys(Records, Words, Rules, Table, List);
}

}  // namespace

bool SortByKeys(const TRowSortOrder& Order, const TDataTable* Table,
                platform::rtl::TStrings& Rows) {
  // Another list class may tell or refuse its exchanges; with a handler, each exchange of
  // the plain road is an event someone sees.
  if (!Table || typeid(Rows) != typeid(TStringList)) return false;
  auto& List = static_cast<TStringList&>(Rows);
  if ((List.OnChange || List.OnChanging) && List.UpdateCount() == 0) return false;
  std::vector<KeyRule> Rules;
  size_t Bytes = 0;
  for (int r = 0; r < Order.GetCount(); ++r) {
    const TRowSortOrderRule& Rule = *Order.GetRule(r);
    // A rule whose field was freed compares every pair equal: it adds nothing to the key.
    if (!Rule.Field()) continue;
    KeyRule Key;
    if (!PlanRule(Rule, *Table, Bytes, Key)) return false;
    Rules.push_back(Key);
    Bytes += Key.Bytes;
  }
  const size_t Words = (Bytes + 7) / 8;
  const auto Count = static_cast<size_t>(List.Count());
  switch (Words) {
    case 0:
      return SortFixed<0>(Count, Rules, Table, List);
    case 1:
      return SortFixed<1>(Count, Rules, Table, List);
    case 2:
      return SortFixed<2>(Count, Rules, Table, List);
    case 3:
      return SortFixed<3>(Count, Rules, Table, List);
    case 4:
      return SortFixed<4>(Count, Rules, Table, List);
    default: {
      WideKeys Records(Count, Words);
      return SortKeys(Records, Words, Rules, Table, List);
    }
  }
}

}  // namespace translator
