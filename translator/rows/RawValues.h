// Values read and compared straight from row buffers, for the loops that visit many rows for
// one field (sub-total sums, sort orders, criteria walks, searches among a level's children).
// Such a loop decides once whether the field's values can be taken as plain numbers or texts,
// and then reads bytes instead of asking the field and its data type for a value per row. A
// slot qualifies when its field's value is the stored one (TDataField::ReadsStoredValue) and
// its data type is a standard integer, double or currency type (whose comparisons and sums
// are exactly those of the plain numbers) or a plain string type of at most 255 characters
// (compared byte by byte, folding a-z unless case-sensitive).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "translator/values/DataType.h"

namespace translator {

class TDataField;
class TDataTable;

enum class TRawKind : uint8_t { None, Int32, Double, Count, Text };

// How one slot of a table's records is read raw.
struct TRawSlot {
  const TDataType* Type = nullptr;
  int Offset = 0;
  uint16_t TextSize = 0;  // a text's most characters (its count is the slot's first byte)
  TRawKind Kind = TRawKind::None;
  bool FoldCase = false;  // a text compared without a-z case
  explicit operator bool() const { return Kind != TRawKind::None; }
};

// How Table's slot at Index is read raw: None unless its field reads its stored value and its
// type qualifies (a freed field's slot is None), or while the rows' own reading of fields is
// not installed.
TRawSlot RawSlotOf(const TDataTable* Table, int Index);
// RawSlotOf (Table, Index) when Index is Field's place among Table's fields, else None (a
// cached position that no longer names its field).
TRawSlot RawSlotOfField(const TDataTable* Table, int Index, const TDataField* Field);
// The raw form of a slot of Type at Offset (Type's kind may be None).
TRawSlot RawSlotOfType(const TDataType* Type, int Offset);

inline int32_t RawInt32(const uint8_t* Record, int Offset) {
  int32_t X;
  std::memcpy(&X, Record + Offset, sizeof X);
  return X;
}
inline int64_t RawCount(const uint8_t* Record, int Offset) {
  int64_t X;
  std::memcpy(&X, Record + Offset, sizeof X);
  return X;
}
inline double RawDouble(const uint8_t* Record, int Offset) {
  double X;
  std::memcpy(&X, Record + Offset, sizeof X);
  return X;
}
// The text of a slot as the string type reads it (a damaged count never reads past the slot).
inline std::string_view RawText(const uint8_t* Record, const TRawSlot& Slot) {
  const uint8_t* Bytes = Record + Slot.Offset;
  const size_t Count = Bytes[0] < Slot.TextSize ? Bytes[0] : static_cast<size_t>(Slot.TextSize);
  return {reinterpret_cast<const char*>(Bytes + 1), Count};
}

// The bytes a slot's value takes in a record: a number's width, or a text's count byte and its
// most characters.
inline size_t RawBytes(const TRawSlot& Slot) {
  switch (Slot.Kind) {
    case TRawKind::Int32:
      return sizeof(int32_t);
    case TRawKind::Double:
    case TRawKind::Count:
      return sizeof(int64_t);
    case TRawKind::Text:
      return static_cast<size_t>(Slot.TextSize) + 1;
    case TRawKind::None:
      break;
  }
  return 0;
}

// The sign of the order of two numbers as the number types compare them (a double NaN is
// equal to everything: neither below nor above).
template <class T>
int RawOrder(T A, T B) {
  return A < B ? -1 : (A > B ? 1 : 0);
}

// A value compared with raw slots: read once as the slot type's comparison reads it.
class TRawProbe {
 public:
  // Value read by Slot's type, as its Compare reads an operand (a value of another type
  // through that value's own type, which may raise as the comparison would).
  TRawProbe(const TRawSlot& Slot, const TValue& Value);
  // The slot type's Compare of the slot's value in Record with the probe.
  int CompareRecord(const uint8_t* Record) const;
  // The slot type's Compare of a kept key (normally of the slot's type) with the probe.
  int CompareOwn(const TValue& Own) const;

 private:
  TRawSlot FSlot;
  int64_t FInteger = 0;
  double FReal = 0;
  std::string FText;
};

}  // namespace translator
