#include "translator/rows/RawValues.h"

#include <typeinfo>

#include "platform/rtl/SysUtils.h"
#include "translator/rows/FieldRowAccess.h"
#include "translator/tables/DataTable.h"
#include "translator/values/StringType.h"

namespace translator {

TRawKind RawKindOf(const TDataType* Type) {
  if (!Type) return TRawKind::None;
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

TRawSlot RawSlotOfType(const TDataType* Type, int Offset) {
  TRawSlot Slot;
  Slot.Kind = RawKindOf(Type);
  Slot.Offset = Offset;
  Slot.Type = Type;
  if (Slot.Kind == TRawKind::Text) {
    const auto* Text = static_cast<const TStringType*>(Type);
    Slot.TextSize = static_cast<uint16_t>(Text->Size());
    Slot.FoldCase = !Text->CaseSensitive();
  }
  return Slot;
}

TRawSlot RawSlotOf(const TDataTable* Table, int Index) {
  if (Index < 0 || Index >= Table->GetFieldCount()) return {};
  const TDataField* Field = Table->GetField(Index);
  if (!Field || !Field->ReadsStoredValue() || !RowAccessReadsBuffers()) return {};
  const TFieldDataObject& Data = Table->GetFieldDataObject(Index);
  if (Data.DataType != Field->DataType()) return {};
  return RawSlotOfType(Data.DataType, Data.Offset);
}

TRawProbe::TRawProbe(const TRawSlot& Slot, const TValue& Value) : FSlot(Slot) {
  const bool Own = Value.DataType == Slot.Type;
  switch (Slot.Kind) {
    case TRawKind::Int32:
      FInteger = Own ? ReadData<int32_t>(Value) : ValueAsInteger(Value);
      break;
    case TRawKind::Count:
      FInteger = Own ? ReadData<Currency>(Value) : ValueAsCurrency(Value);
      break;
    case TRawKind::Double:
      FReal = Own ? ReadData<double>(Value) : ValueAsDouble(Value);
      break;
    case TRawKind::Text:
      FText = Own ? Value.Str : ValueAsString(Value);
      break;
    case TRawKind::None:
      break;
  }
}

int TRawProbe::CompareRecord(const uint8_t* Record) const {
  switch (FSlot.Kind) {
    case TRawKind::Int32:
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
  return 0;
}

int TRawProbe::CompareOwn(const TValue& Own) const {
  // A value of another type is read as the slot type's comparison reads an operand.
  const bool Exact = Own.DataType == FSlot.Type;
  switch (FSlot.Kind) {
    case TRawKind::Int32:
      return RawOrder<int64_t>(Exact ? ReadData<int32_t>(Own) : ValueAsInteger(Own), FInteger);
    case TRawKind::Count:
      return RawOrder<int64_t>(Exact ? ReadData<Currency>(Own) : ValueAsCurrency(Own), FInteger);
    case TRawKind::Double:
      return RawOrder<double>(Exact ? ReadData<double>(Own) : ValueAsDouble(Own), FReal);
    case TRawKind::Text:
      if (Exact) return platform::rtl::CompareBytes(Own.Str, FText, FSlot.FoldCase);
      return platform::rtl::CompareBytes(ValueAsString(Own), FText, FSlot.FoldCase);
    case TRawKind::None:
      break;
  }
  return 0;
}

}  // namespace translator
