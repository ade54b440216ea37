/*
 * Decides once per slot whether a table's field can be read straight from record bytes, and then
 * compares such bytes with a probe value. A slot's kind comes from its data type's number layout,
 * or from an exact, short string type. RawSlotOf and RawSlotOfField add the checks that the field
 * and installed row access still match. TRawProbe converts its value once, as the type's Compare
 * would, so each record compares without further conversion.
 */
#include "translator/rows/RawValues.h"

#include <typeinfo>

#include "platform/rtl/SysUtils.h"
#include "translator/rows/FieldRowAccess.h"
#include "translator/tables/DataTable.h"
#include "translator/values/StringType.h"

namespace translator {

namespace {
// The raw kind of the values Type lays out and compares: None for any other type.
TRawKind RawKindOf(const TDataType* Type) {
  if (!Type) return TRawKind::None;
  // A type with a declared number layout takes that kind. Only nbNone goes on to the string test.
  switch (Type->NumberBytes()) {
    case TDataType::nbInt32:
      return TRawKind::Int32;
    case TDataType::nbDouble:
      return TRawKind::Double;
    case TDataType::nbCount:
      return TRawKind::Count;
    case TDataType::nbNone:
      break;
  }
  // The string type itself (a memo, or any subclass, reads and compares its own way), with a
  // one-byte count.
  if (typeid(*Type) == typeid(TStringType) && static_cast<const TStringType*>(Type)->Size() <= 255)
    return TRawKind::Text;
  return TRawKind::None;
}
}  // namespace

TRawSlot RawSlotOfType(const TDataType* Type, int Offset) {
  TRawSlot Slot;
  Slot.Kind = RawKindOf(Type);
  Slot.Offset = Offset;
  Slot.Type = Type;
  if (Slot.Kind == TRawKind::Text) {
    const auto* Text = static_cast<const TStringType*>(Type);
    Slot.TextSize = static_cast<uint16_t>(Text->Size());
    // A case-insensitive string type compares with folded case.
    Slot.FoldCase = !Text->CaseSensitive();
  }
  return Slot;
}

TRawSlot RawSlotOf(const TDataTable* Table, int Index) {
  if (Index < 0 || Index >= Table->GetFieldCount()) return {};
  const TDataField* Field = Table->GetField(Index);
  // A computed field, or access that is not this unit's buffer reader, makes the slot None, since
  // the bytes would not be the field's value.
  if (!Field || !Field->ReadsStoredValue() || !RowAccessReadsBuffers()) return {};
  const TFieldDataObject& Data = Table->GetFieldDataObject(Index);
  // A slot whose stored type differs from the field's current type is not read raw.
  if (Data.DataType != Field->DataType()) return {};
  return RawSlotOfType(Data.DataType, Data.Offset);
}

TRawSlot RawSlotOfField(const TDataTable* Table, int Index, const TDataField* Field) {
  // A cached index naming another field now gives None.
  if (Index < 0 || Index >= Table->GetFieldCount() || Table->GetField(Index) != Field) return {};
  return RawSlotOf(Table, Index);
}

namespace {
// A Compare operand as Slot's type reads it: its own bytes when it is of that type, else read
// through the value's own type (which may raise as the comparison would).
int64_t OperandInteger(const TRawSlot& Slot, const TValue& Value) {
  // Type identity is by pointer. A value of an equal but distinct type object goes through
  // conversion.
  const bool Own = Value.DataType == Slot.Type;
  if (Slot.Kind == TRawKind::Int32) return Own ? ReadData<int32_t>(Value) : ValueAsInteger(Value);
  return Own ? ReadData<Currency>(Value) : ValueAsCurrency(Value);
}
double OperandReal(const TRawSlot& Slot, const TValue& Value) {
  return Value.DataType == Slot.Type ? ReadData<double>(Value) : ValueAsDouble(Value);
}
}  // namespace

// The operand is converted here, once, so CompareRecord and CompareOwn only read numbers or bytes.
TRawProbe::TRawProbe(const TRawSlot& Slot, const TValue& Value) : FSlot(Slot) {
  switch (Slot.Kind) {
    case TRawKind::Int32:
    case TRawKind::Count:
      FInteger = OperandInteger(Slot, Value);
      break;
    case TRawKind::Double:
      FReal = OperandReal(Slot, Value);
      break;
    case TRawKind::Text:
      FText = Value.DataType == Slot.Type ? Value.Str : ValueAsString(Value);
      break;
    case TRawKind::None:
      break;
  }
}

int TRawProbe::CompareRecord(const uint8_t* Record) const {
  switch (FSlot.Kind) {
    case TRawKind::Int32:
      // The record's value is the left operand, so a negative result means the record orders
      // before the probe.
      return RawOrder<int64_t>(RawInt32(Record, FSlot.Offset), FInteger);
    case TRawKind::Count:
      return RawOrder<int64_t>(RawCount(Record, FSlot.Offset), FInteger);
    case TRawKind::Double:
      return RawOrder<double>(RawDouble(Record, FSlot.Offset), FReal);
    case TRawKind::Text:
      return platform::rtl::CompareBytes(RawText(Record, FSlot), FText, FSlot.FoldCase);
    case TRawKind::None:
      break;
  }
  // A None slot answers 0, equal to every probe.
  return 0;
}

int TRawProbe::CompareOwn(const TValue& Own) const {
  switch (FSlot.Kind) {
    case TRawKind::Int32:
    case TRawKind::Count:
      return RawOrder<int64_t>(OperandInteger(FSlot, Own), FInteger);
    case TRawKind::Double:
      return RawOrder<double>(OperandReal(FSlot, Own), FReal);
    case TRawKind::Text:
      // A kept value of the slot's own type compares its stored string without conversion.
      if (Own.DataType == FSlot.Type)
        return platform::rtl::CompareBytes(Own.Str, FText, FSlot.FoldCase);
      return platform::rtl::CompareBytes(ValueAsString(Own), FText, FSlot.FoldCase);
    case TRawKind::None:
      break;
  }
  return 0;
}

}  // namespace translator
