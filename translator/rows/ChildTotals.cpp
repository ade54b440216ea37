#include "translator/rows/ChildTotals.h"

#include <cmath>
#include <cstring>

#include "translator/rows/RawValues.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataTable.h"

namespace translator {

namespace {

uint64_t RawOf(const uint8_t* Record, const TRawSlot& Slot) {
  uint64_t Raw = 0;
  std::memcpy(&Raw, Record + Slot.Offset, Slot.Kind == TRawKind::Int32 ? 4 : 8);
  return Raw;
}

// A value of the slot's type holding Raw, as the type reads it from a buffer.
TValue ValueOfRaw(const TRawSlot& Slot, uint64_t Raw) {
  TValue Value;
  Value.DataType = Slot.Type;
  std::memcpy(Value.Data, &Raw, Slot.Kind == TRawKind::Int32 ? 4 : 8);
  return Value;
}

// The running sum S := first value, then S := Type.Sum (S, value) for each further value, on raw
// numbers. Where the plain operation would leave the type's rules (an overflowing count, a
// double result that is not finite), that one step is the type's own Sum, which raises or
// answers as it does on the general road.
class TRawFold {
 public:
  explicit TRawFold(const TRawSlot& Slot) : FSlot(Slot) {}

  void Add(uint64_t Raw) {
    if (FCount++ == 0) {
      FFirst = Raw;
      FInteger = static_cast<int64_t>(Raw);
      std::memcpy(&FReal, &Raw, sizeof FReal);
      return;
    }
    switch (FSlot.Kind) {
      case TRawKind::Int32:
        FInteger = static_cast<uint32_t>(FInteger) + static_cast<uint32_t>(Raw);
        break;
      case TRawKind::Count: {
        int64_t Next;
        if (__builtin_add_overflow(FInteger, static_cast<int64_t>(Raw), &Next))
          Next = ReadData<Currency>(FSlot.Type->Sum(Running(), ValueOfRaw(FSlot, Raw)));
        FInteger = Next;
        break;
      }
      case TRawKind::Double: {
        double Value;
        std::memcpy(&Value, &Raw, sizeof Value);
        double Next = FReal + Value;
        if (!std::isfinite(Next))
          Next = ReadData<double>(FSlot.Type->Sum(Running(), ValueOfRaw(FSlot, Raw)));
        FReal = Next;
        break;
      }
      default:
        break;
    }
  }
  int Count() const { return FCount; }
  // The sum as the general road holds it: the one value as read, else the type's sum value.
  TValue Running() const {
    if (FCount == 1) return ValueOfRaw(FSlot, FFirst);
    switch (FSlot.Kind) {
      case TRawKind::Int32:
        return IntegerValue(static_cast<int32_t>(static_cast<uint32_t>(FInteger)));
      case TRawKind::Count:
        return CurrencyValue(FInteger);
      default:
        return DoubleValue(FReal);
    }
  }

 private:
  TRawSlot FSlot;
  int FCount = 0;
  uint64_t FFirst = 0;
  int64_t FInteger = 0;
  double FReal = 0;
};

// The slot a sum reads raw: Index's own field, a non-key number slot.
TRawSlot SummedSlot(const TSubTotalRow& Row, TDataField* Field, int Index) {
  const TDataTable* Table = Row.DataTable();
  if (Index < Table->KeyCount()) return {};
  const TRawSlot Slot = RawSlotOfField(Table, Index, Field);
  return Slot.Kind == TRawKind::Text ? TRawSlot{} : Slot;
}

// Resets a flag when the scope ends, however it ends.
class TFlagScope {
 public:
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& FFlag;
};

}  // namespace

bool TChildTotals::Sum(TSubTotalRow& Row, TDataField* Field, int Index, TValue& Sum, bool& Any) {
  const TRawSlot Slot = SummedSlot(Row, Field, Index);
  const TSubTotalChildren& Children = Row.FChildren;
  if (!Slot || !Children.AllPlain()) return false;
  if (!Row.IsLowestLevel()) {
    // Reading a stale child computes it first, which only an aggregable field does.
    if (!Field->IsAggregable) return false;
    if (!Row.FChildTotals) Row.FChildTotals = std::make_unique<TChildTotals>();
    return Row.FChildTotals->SumKept(Row, Field, Index, Slot, Sum, Any);
  }
  // Data rows of the framework's own class: a read prepares nothing and takes the buffer's
  // value.
  TRawFold Fold(Slot);
  Children.VisitRows(Children.Count(), [&](int, TAbstractRow* Child) {
    if (Child) Fold.Add(RawOf(Child->RecordData(), Slot));
  });
  Any = Fold.Count() > 0;
  if (Any) Sum = Fold.Running();
  return true;
}

bool TChildTotals::Renumber(TSubTotalRow& Row) {
  const TSubTotalChildren& Children = Row.FChildren;
  FColumns.clear();
  if (++FGeneration == 0) ++FGeneration;  // 0 is every new row's: no slot
  FListChange = Children.ChangeCount();
  FCount = Children.Count();
  for (int k = 0; k < FCount; ++k) {
    TSubTotalRow* Child = AsSubTotalRow(Children.Row(k));
    if (!Child) {
      FCount = -1;
      return false;
    }
    Child->FTotalsSlot = k;
    Child->FTotalsGeneration = FGeneration;
  }
  return true;
}

TChildTotals::TColumn& TChildTotals::ColumnFor(int Index) {
  for (TColumn& Column : FColumns)
    if (Column.Index == Index) return Column;
  FColumns.push_back({Index, std::vector<uint64_t>(static_cast<size_t>(FCount)),
                      std::vector<uint8_t>(static_cast<size_t>(FCount), 0)});
  return FColumns.back();
}

bool TChildTotals::SumKept(TSubTotalRow& Row, TDataField* Field, int Index, const TRawSlot& Slot,
                           TValue& Sum, bool& Any) {
  // A sum that computing a child starts on this very row goes the general road, so the columns
  // never change under the loop below.
  if (FSumming) return false;
  const TSubTotalChildren& Children = Row.FChildren;
  if (FCount != Children.Count() || FListChange != Children.ChangeCount())
    if (!Renumber(Row)) return false;
  TFlagScope Summing(FSumming);
  const size_t Column = static_cast<size_t>(&ColumnFor(Index) - FColumns.data());
  TRawFold Fold(Slot);
  for (int k = 0; k < FCount; ++k) {
    TColumn& Kept = FColumns[Column];
    if (!Kept.Kept[static_cast<size_t>(k)]) {
      auto* Child = static_cast<TSubTotalRow*>(Children.Row(k));
      Child->CalcSubTotals();  // what reading its value does first (nothing when computed)
      Kept.Values[static_cast<size_t>(k)] = RawOf(Child->RecordData(), Slot);
      if (Children.ChangeCount() != FListChange) {
        // Computing the child changed the list: the rest is taken as the general road takes it,
        // by position in the changed list.
        Fold.Add(Kept.Values[static_cast<size_t>(k)]);
        TValue Running = Fold.Running();
        for (int i = k + 1; i < Children.Count(); ++i) {
          TAbstractRow* Next = Children.Row(i);
          if (!Next) continue;
          Running = Field->DataType()->Sum(Running, Next->GetIndexValue(Index));
        }
        Any = true;
        Sum = Running;
        return true;
      }
      Kept.Kept[static_cast<size_t>(k)] = 1;
    }
    Fold.Add(Kept.Values[static_cast<size_t>(k)]);
  }
  Any = Fold.Count() > 0;
  if (Any) Sum = Fold.Running();
  return true;
}

void TChildTotals::ChildChanged(TSubTotalRow& Child) {
  TSubTotalRow* Parent = Child.Parent();
  if (!Parent || !Parent->FChildTotals) return;
  TChildTotals& Totals = *Parent->FChildTotals;
  // A slot belongs to the numbering of an unchanged list only (a child that came from another
  // parent may carry a slot of that parent's numbering); a changed list is numbered anew.
  if (Child.FTotalsGeneration != Totals.FGeneration || Totals.FCount < 0 ||
      Totals.FListChange != Parent->FChildren.ChangeCount())
    return;
  for (TColumn& Column : Totals.FColumns) Column.Kept[static_cast<size_t>(Child.FTotalsSlot)] = 0;
}

}  // namespace translator
