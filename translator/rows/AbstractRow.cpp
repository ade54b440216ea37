/*
 * Implements the row base shared by data and sub-total rows. Each row holds a record buffer, kept
 * inline when the table's record fits kInlineBytes and on the heap otherwise, and a link to its
 * parent sub-total row or its storage. Texts too long for their buffer slots go to one
 * process-wide pool table, guarded by a lock and reached only by rows whose flag is set. Reads are
 * resolved by index: fictive fields go to their source, sub-total rows answer fixed keys from the
 * key criteria, and fields outside the table answer for themselves. Display text joins a key to a
 * description found on this row, computed, or located in the aux table's cache.
 */
#include "translator/rows/AbstractRow.h"

#include <cstring>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "platform/rtl/SyncObjs.h"
#include "translator/conditions/Condition.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/RowSortOrder.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::Trim;

namespace {
// The long-text pools of the rows that have one, by row: entry i holds the long text of field
// i. Rows seldom hold texts too long for their buffers, so the rest pay one flag for them.
using TStringPools = std::unordered_map<const TAbstractRow*, std::vector<std::string>>;

// Never destroyed: rows that outlive the program's static objects may still free theirs.
platform::rtl::TGuarded<TStringPools>& StringPoolTable() {
  static auto& Table = *new platform::rtl::TGuarded<TStringPools>;
  return Table;
}

// Calls Use with the pools, under their lock.
template <class UsePools>
decltype(auto) WithStringPools(UsePools&& Use) {
  return StringPoolTable().With(std::forward<UsePools>(Use));
}
}  // namespace

TAbstractRow::TAbstractRow(TDataTable* DataTable) : FDataTable(DataTable) {
  const size_t Size = static_cast<size_t>(DataTable->GetRecordSize());
  // The inline bytes are zeroed even when the heap is used, because the heap pointer shares that
  // space.
  std::memset(FRecord.Inline, 0, sizeof FRecord.Inline);
  if (Size > kInlineBytes) {
    // The "()" zero-fills the heap record, so a new row reads the same zeroed slots in both
    // layouts.
    FRecord.Heap = new uint8_t[Size]();
    FHeapRecord = true;
  }
}

TAbstractRow::TAbstractRow(TDataTable* DataTable, SubTotalTag) : TAbstractRow(DataTable) {
  FSubTotal = true;
}

TAbstractRow::~TAbstractRow() {
  if (FHeapRecord) delete[] FRecord.Heap;
  // Only rows that ever wrote a long text take the pool lock when they go.
  if (FHasStringPool) WithStringPools([this](TStringPools& Pools) { Pools.erase(this); });
}

void TAbstractRow::SetTreeLinks(TAbstractRowStorage* AStorage, TSubTotalRow* AParent) {
  RTL_ASSERT(!AParent || AParent->Storage() == AStorage,
             "TAbstractRow.SetTreeLinks: a parent in the row's storage");
  // A parent pointer is stored bare, while a storage pointer is tagged with kStorageLink so the
  // two can be told apart; zero means neither.
  if (AParent)
    FLink = reinterpret_cast<uintptr_t>(AParent);
  else if (AStorage)
    FLink = reinterpret_cast<uintptr_t>(AStorage) | kStorageLink;
  else
    FLink = 0;
  // A sub-total row also keeps its storage itself, since the link holds only the parent when there
  // is one.
  if (FSubTotal) static_cast<TSubTotalRow*>(this)->FTreeStorage = AStorage;
}

// This assumes the row has a parent sub-total row; the storage is read from that parent.
TAbstractRowStorage* TAbstractRow::ParentStorage() const { return Parent()->FTreeStorage; }

bool TAbstractRow::IsPlainRow() const {
  // Only the exact base classes count as plain rows; any subclass of TDataRow or TSubTotalRow does
  // not.
  return FSubTotal ? typeid(*this) == typeid(TSubTotalRow) : typeid(*this) == typeid(TDataRow);
}

void TAbstractRow::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  // Storage is told only when the flag really changes and the row lies in a storage.
  if (TAbstractRowStorage* Storage = this->Storage()) Storage->RowChanged(rcVisibility, this, -1);
}

void TAbstractRow::CopyBuffer(const TAbstractRow& Source) {
  // A sub-total row is told of the change before its values are overwritten.
  if (FSubTotal) static_cast<TSubTotalRow*>(this)->ValuesChanged();
  std::memcpy(Buffer(), Source.Buffer(), static_cast<size_t>(FDataTable->GetRecordSize()));
  // When neither row has long texts, the lock is never taken.
  if (!Source.FHasStringPool && !FHasStringPool) return;
  WithStringPools([&](TStringPools& Pools) {
    if (Source.FHasStringPool) {
      // Copied before the entry is made: making it may move the source's.
      std::vector<std::string> Texts = Pools.at(&Source);
      std::vector<std::string>& Pool = Pools[this];
      FHasStringPool = true;  // an entry is made: the row's end takes it away
      Pool = std::move(Texts);
    } else {
      // The target's old long texts are dropped, so its copied buffer cannot reach stale pool
      // entries.
      Pools.erase(this);
      FHasStringPool = false;
    }
  });
}

void TAbstractRow::SetFieldValue(TDataField* Field, const TValue& Value) {
  // The set result is discarded; callers that need it use SetFieldValueEx.
  SetFieldValueEx(Field, Value, saNoOverwrite);
}

void TAbstractRow::SetIndexValue(int Index, const TValue& Value) {
  PutIndexValue(Index, Value, saNoOverwrite);
}

int TAbstractRow::IndexOfField(const TDataField* Field) const {
  RTL_ASSERT(Field != nullptr, "TAbstractRow.IndexOfField: Field <> nil");
  return FDataTable->IndexOfField(Field);
}

int TAbstractRow::IndexOfFieldOf(const TAbstractRow* Row, const TDataField* Field) {
  return Row ? Row->IndexOfField(Field) : -1;
}

bool TAbstractRow::KeyCriteriaValue(TDataField* Field, TValue& Value) const {
  TAbstractRowStorage* Storage = this->Storage();
  // The answer is true only when the row's storage has key criteria that fix a single value for
  // Field.
  TCondition* KeyCriteria = Storage ? Storage->GetKeyCriteria() : nullptr;
  return KeyCriteria && KeyCriteria->GetOnlyValue(Field, Value);
}

TValue TAbstractRow::GetIndexValue(int Index) {
  TDataField* Field = FDataTable->GetField(Index);
  // A freed field's slot still holds what was stored there.
  if (!Field) return ReadIndexValue(Index);
  // A fictive key never reads its own slot.
  if (Field->IsFictive()) return GetFieldValue(Field->FictiveSource());
  // Called for every read of a field in the table, before the sub-total test and before the
  // field's own read.
  PrepareFieldValue(Field);
  TValue Value;
  // A sub-total row answers a key of a level below it with the key criteria's single value.
  if (Index < FDataTable->KeyCount() && FSubTotal && KeyCriteriaValue(Field, Value)) return Value;
  return Field->GetValue(this, Index);
}

TValue TAbstractRow::ReadIndexValue(int Index) const {
  const TFieldDataObject& Slot = FDataTable->GetFieldDataObject(Index);
  // Long texts are fetched through the callback, with the field index as context, so pool entry i
  // belongs to field i.
  return Slot.DataType->ReadFromBuffer(
      Buffer() + Slot.Offset, Index,
      [this](int Context, std::string& Text) { ReadLongText(Context, Text); });
}

TValue TAbstractRow::GetFieldValue(TDataField* Field) { return FieldValueOf(this, Field); }

TValue TAbstractRow::FieldValueOf(TAbstractRow* Row, TDataField* Field) {
  RTL_ASSERT(Field != nullptr, "TAbstractRow.GetFieldValue: Field <> nil");
  if (Field->IsFictive()) return FieldValueOf(Row, Field->FictiveSource());
  const int Index = IndexOfFieldOf(Row, Field);
  if (Index >= 0) return Row->GetIndexValue(Index);
  // With no row, the field is asked for its value with nil.
  if (!Row) return Field->GetExternValue(nullptr);
  if (Row->FDataTable->IndexOfField(Field) >= 0) {
    // A sub-total row asked for a key its level does not fix.
    TValue Value;
    if (Row->KeyCriteriaValue(Field, Value)) return Value;
    // A key that the key criteria do not fix reads as its type's default value.
    return Field->DataType()->GetDefaultValue();
  }
  // A field the table does not hold: the field answers (calculated fields compute it).
  return Field->GetExternValue(Row);
}

std::string TAbstractRow::GetFieldAsString(TDataField* Field) {
  return ValueAsString(GetFieldValue(Field));
}

int32_t TAbstractRow::GetFieldAsInteger(TDataField* Field) {
  return ValueAsInteger(GetFieldValue(Field));
}

bool TAbstractRow::GetFieldAsBoolean(TDataField* Field) {
  return ValueAsBoolean(GetFieldValue(Field));
}

TAbstractRow* TAbstractRow::LookupRow(TDataField*& Field) {
  // A lookup succeeds only when the field's aux table is this row's own table and its lookup key
  // is a field of it. Field is then replaced by that key. Any other case raises a data error.
  if (Field->AuxTable() == FDataTable && Field->LookupKey() &&
      IndexOfField(Field->LookupKey()) >= 0) {
    Field = Field->LookupKey();
    return this;
  }
  RaiseDataError("Lookup", "Not enough info on field to perform lookup! Row: " +
                               FDataTable->TableName() + "Row, Field: " + Field->FieldName());
}

TSetResult TAbstractRow::SetFieldValueEx(TDataField* Field, const TValue& Value,
                                         TSetAction SetAction) {
  RTL_ASSERT(Field != nullptr, "TDataRow.SetFieldValue: Field <> nil");
  const int Index = IndexOfField(Field);
  if (Index > -1) return PutIndexValue(Index, Value, SetAction);
  // A field outside the table decides its own write; calculated fields pass it on, as
  // SetTranslatedValue does.
  return Field->SetExternValue(this, Value, SetAction);
}

void TAbstractRow::WriteIndexValue(int Index, const TValue& Value) {
  // A sub-total row is told before any slot changes, as in CopyBuffer.
  if (FSubTotal) static_cast<TSubTotalRow*>(this)->ValuesChanged();
  const TFieldDataObject& Slot = FDataTable->GetFieldDataObject(Index);
  Slot.DataType->WriteToBuffer(
      Buffer() + Slot.Offset, Value, Index,
      [this](int Context, const std::string& Text) { WriteLongText(Context, Text); });
}

bool TAbstractRow::IndexEqual(int Index, TAbstractRow* CmpRow) {
  RTL_ASSERT(CmpRow != nullptr, "TAbstractRow.IndexEqual: CmpRow <> nil");
  INDEX_ASSERT(Index, FDataTable->GetFieldCount(),
               "TAbstractRow.IndexEqual: (idx >= 0) and (idx < DataTable.FieldCount), idx: ");
  // Any exception while reading or comparing counts as "not equal" instead of reaching the caller.
  try {
    return FDataTable->GetFieldDataObject(Index).DataType->Compare(
               GetIndexValue(Index), CmpRow->GetIndexValue(Index)) == 0;
  } catch (...) {
    return false;
  }
}

int TAbstractRow::Before(TAbstractRow* ARow, TRowSortOrder* SortOrder) {
  // The sort order is pointed at this row's table before comparing.
  SortOrder->SetDataTable(FDataTable);
  RTL_ASSERT(ARow != nullptr, "TAbstractRow.Before: ARow <> nil");
  return SortOrder->CompareRows(this, ARow);
}

std::string TAbstractRow::ToString(const TDataTable* OtherTable) {
  std::string Text;
  const int Levels = GetLevel();
  for (int Level = 0; Level < Levels; ++Level) {
    TDataField* Field = TSubTotalRow::GetTreeKeyField(this, Level);
    if (!Field) continue;  // a level whose field was freed has no name
    if (OtherTable && !OtherTable->TableHasField(Field)) continue;
    // Each named level adds "Name=value, ", with the value in its SQL form. For example, two
    // levels give "A=x, B=y" once the last separator is cut.
    Text += Field->FieldName() + "=" +
            Field->DataType()->GetSQLValue(TSubTotalRow::GetTreeKeyValue(this, Level)) + ", ";
  }
  // The trailing ", " is cut; a row whose levels have no named fields gives an empty text.
  if (!Text.empty()) Text.resize(Text.size() - 2);
  return Text;
}

std::string TAbstractRow::GetDisplayText(TDataField* Field, TDisplayValues DisplayValues) {
  return GetDisplayTextEx(Field, Field->GetDescriptionField(), DisplayValues);
}

std::string TAbstractRow::GetDisplayTextEx(TDataField* Field, TDataField* DescriptionField,
                                           TDisplayValues DisplayValues) {
  if (DisplayValues == dvDefault) DisplayValues = Field->GetEffectiveDisplayValues();
  // Without a description field, the text modes fall back to showing the key alone.
  if (!DescriptionField && (DisplayValues == dvKeyAndText || DisplayValues == dvTextOnly))
    DisplayValues = dvKeyOnly;
  switch (DisplayValues) {
    case dvKeyAndText:
      return GetKeyAndDescription(Field, DescriptionField);
    case dvTextOnly: {
      // A calculated description is computed for this row, wherever the key leads.
      if (DescriptionField->IsCalculated()) return GetFieldAsString(DescriptionField);
      TAbstractRow* Row = FindDescriptionRow(Field, DescriptionField);
      // When no row holding the description is found, the key's own text is shown.
      if (!Row) return GetFieldAsString(Field);
      return Row->GetFieldAsString(DescriptionField);
    }
    default:
      return GetFieldAsString(Field);
  }
}

std::string TAbstractRow::GetKeyAndDescription(TDataField* Field, TDataField* DescriptionField) {
  RTL_ASSERT(Field != nullptr, "TDataRow.GetKeyAndDescription: AField <> nil");
  if (!DescriptionField) return GetFieldAsString(Field);
  if (DescriptionField->IsCalculated())
    return Trim(GetFieldAsString(Field) + " " + GetFieldAsString(DescriptionField));
  TAbstractRow* Row = FindDescriptionRow(Field, DescriptionField);
  // When no description row is found, only the trimmed key is shown.
  if (!Row) return Trim(GetFieldAsString(Field));
  return Trim(GetFieldAsString(Field) + " " + Row->GetFieldAsString(DescriptionField));
}

TAbstractRow* TAbstractRow::FindDescriptionRow(TDataField* Field, TDataField* DescriptionField) {
  TDataTable* AuxTable = Field->AuxTable();
  if (!AuxTable) return nullptr;
  // This row answers when it holds the description itself or the aux table is its own table.
  if (FDataTable->TableHasField(DescriptionField) || AuxTable == FDataTable) return this;
  TAbstractRowStorage* Cache = AuxTable->GetCacheStorage();
  if (!Cache) return nullptr;
  // Otherwise, the description row is located in the aux table's cache by this row's value of
  // Field; there is no result without a cache.
  return Cache->LocateByRowValues(this, {Field});
}

void TAbstractRow::ReadLongText(int Index, std::string& Text) const {
  Text.clear();
  // A row without a pool, or a negative index, reads an empty text; so does an index past the
  // pool's end.
  if (!FHasStringPool || Index < 0) return;
  WithStringPools([&](TStringPools& Pools) {
    const std::vector<std::string>& Pool = Pools.at(this);
    if (static_cast<size_t>(Index) < Pool.size()) Text = Pool[static_cast<size_t>(Index)];
  });
}

void TAbstractRow::WriteLongText(int Index, const std::string& Text) {
  WithStringPools([&](TStringPools& Pools) {
    std::vector<std::string>& Pool = Pools[this];
    FHasStringPool = true;
    // The pool grows to reach Index: writing index 3 into an empty pool gives four entries, with 0
    // to 2 left empty.
    if (Pool.size() < static_cast<size_t>(Index) + 1) Pool.resize(static_cast<size_t>(Index) + 1);
    Pool[static_cast<size_t>(Index)] = Text;
  });
}

int TAbstractRow::StringPoolCount() const {
  if (!FHasStringPool) return 0;
  // This is the pool's length, one past the highest index written, not the number of texts
  // actually stored.
  return WithStringPools(
      [this](TStringPools& Pools) { return static_cast<int>(Pools.at(this).size()); });
}

}  // namespace translator
