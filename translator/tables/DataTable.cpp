/*
 * Implements table layouts: a table keeps one field list that two counters split into keys,
 * ordinary fields and trailing ignored fields. Every accepted change to that list ends in
 * StructureChanged, which recomputes each slot's byte offset, takes a fresh process-wide stamp,
 * rebuilds the hashed field index and remakes the default row. CheckLocked refuses structure
 * changes once a storage locked the table or a row was made with it; after that a destroyed field
 * only empties its slot. Table types keep a string list of their tables, which SetTableType,
 * SetTableName, TableRenamed and both destructors keep in step. The default running-number
 * generator proposes a number below every value it is given.
 */
#include "translator/tables/DataTable.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>

#include "translator/tables/DataErrors.h"
#include "translator/tables/LayerAccess.h"

namespace translator {

using platform::rtl::IntToStr;
using platform::rtl::TComponent;
using platform::rtl::TObject;

// Starts as nullptr; nothing in this file assigns it.
TDefaultRunningNumberGenerator* DefaultRunningNumberGenerator = nullptr;

namespace {
// Fibonacci hashing of the serial number: consecutive serials spread over the whole table.
size_t IndexSlotOf(const TObject* Field, size_t Mask) {
  // The product wraps modulo 2^64 and the shift keeps its upper bits, so Mask must be a power of
  // two minus one for the result to be a valid slot.
  return static_cast<size_t>((Field->SerialNumber() * 0x9E3779B97F4A7C15ull) >> 32) & Mask;
}

// A slot with no type takes no bytes, so the next slot starts at the same offset.
int DataSizeOf(const TDataType* Type) { return Type != nullptr ? Type->GetDataSize() : 0; }

// The last structure stamp given, process-wide: a stamp names one layout of one table, even
// after that table is freed and another takes its address. Atomic: tables may be built on
// any thread.
std::atomic<uint64_t> LastStructureStamp{0};

// Reports a level-2 error from a destructor: a hook that raises must not end the process.
void WarnQuietly(const std::string& Category, const std::string& Message) {
  try {
    HandleDataError(2, Category, Message);
  } catch (...) {
  }
}
}  // namespace

// ---- Construction and destruction ------------------------------------------------------

TDataTable::TDataTable(TComponent* AOwner)
    : TSingleton(AOwner), FDescriptions(MakeDescriptions("")) {
  // SetTableName later moves this default text along only while it still equals the old name, so
  // text set by hand is kept.
  ComponentDescription().SetDefaultText(FTableName);
  // Gives a fresh table a stamp, an empty layout and a 16-slot index; without it IndexOfField
  // would probe an empty cache.
  StructureChanged();
}

void TDataTable::SetUpTable(const std::string& TableName, TDataTableType* TableType,
                            const std::vector<TDataField*>& Keys,
                            const std::vector<TDataField*>& Fields, TDataBridge* Bridge) {
  // The type is set before the name because SetTableName registers the name only for a typed
  // table.
  SetTableType(TableType);
  SetTableName(TableName);
  SetDataBridge(Bridge);
  for (TDataField* Key : Keys)
    if (Key != nullptr) Key->AddToList(&FFieldList, true);
  // The key count is the list size after the keys, so the key area is whatever the key loop
  // appended.
  FKeyCount = static_cast<int>(FFieldList.size());
  for (TDataField* Field : Fields)
    if (Field != nullptr) Field->AddToList(&FFieldList, true);
  FFieldCount = static_cast<int>(FFieldList.size());
  for (TDataField* Field : FFieldList) JoinTableSet(Field);
  StructureChanged();
  // Unlike AddKey and AddField, nothing above refuses a field listed twice; it is caught here,
  // after setup. The exception leaves CreateTable, whose unique_ptr then destroys the table, so it
  // leaves its type, field sets and registry again.
  CheckDoubleFields();
}

// Sorts each source entry into an area by its position: below KeyCount a key, below GetFieldCount
// a field, else ignored. For a source with 1 key, 3 keys-and-fields and 4 entries, positions 0,
// 1–2 and 3 go to AddKey, AddField and AddIgnore.
void TDataTable::CopyStructureFrom(const TDataTable& Source) {
  for (int i = 0; i < static_cast<int>(Source.FFieldList.size()); ++i) {
    TDataField* Field = Source.FFieldList[static_cast<size_t>(i)];
    if (Field == nullptr) continue;  // a freed field's empty slot: the copy lays out its own rows
    if (i < Source.KeyCount())
      AddKey(Field);
    else if (i < Source.GetFieldCount())
      AddField(Field);
    else
      AddIgnore(Field);
  }
  // Appended to the copy's own lists, which a table made by CreateNamed leaves empty.
  FAliasFromFields.insert(FAliasFromFields.end(), Source.FAliasFromFields.begin(),
                          Source.FAliasFromFields.end());
  FAliasToFields.insert(FAliasToFields.end(), Source.FAliasToFields.begin(),
                        Source.FAliasToFields.end());
  FRunningNumberField = Source.FRunningNumberField;
  FDescriptions->Assign(Source.FDescriptions.get());
}

TDataTable::~TDataTable() {
  SendFreeNotifications();
  // The default row is freed by the function of the row access that made it, while the table is
  // still whole.
  FreeDefaultRow();
  for (TDataField* Field : FFieldList) LeaveTableSet(Field);
  if (FTableType != nullptr) FTableType->RemoveTable(this);
  // Removal by object finds the entry whatever the current name is.
  if (TableRegistry != nullptr) RegistryRemoveObject(*TableRegistry, this);
}

void TDataTable::FreeDefaultRow() {
  // Both pointers are cleared, so a second call frees nothing; StructureChanged and the destructor
  // both call it.
  if (FDefaultRow != nullptr && FFreeDefaultRow != nullptr) FFreeDefaultRow(FDefaultRow);
  FDefaultRow = nullptr;
  FFreeDefaultRow = nullptr;
}

void TDataTable::Notification(TComponent* AComponent, platform::rtl::TOperation Operation) {
  TSingleton::Notification(AComponent, Operation);
  // Clearing the pointer lets DeleteData raise "No DataBridge" after the bridge is freed.
  if (Operation == platform::rtl::opRemove && AComponent == FDataBridge) FDataBridge = nullptr;
}

// ---- Table sets ------------------------------------------------------------------------

void TDataTable::JoinTableSet(TDataField* Field) {
  if (Field != nullptr) Field->JoinTable(this);
}

void TDataTable::LeaveTableSet(TDataField* Field) {
  if (Field != nullptr) Field->LeaveTable(this);
}

// Each occurrence of Field is removed from the running-number and alias lists, and the
// running-number field is cleared if it is Field.
void TDataTable::FieldDestroyed(TDataField* Field) {
  auto Forget = [Field](std::vector<TDataField*>& List) {
    List.erase(std::remove(List.begin(), List.end(), Field), List.end());
  };
  Forget(FRunningNumberFields);
  Forget(FAliasFromFields);
  Forget(FAliasToFields);
  if (FRunningNumberField == Field) FRunningNumberField = nullptr;
  // This path leaves the stamp unchanged: positions held by others stay valid. The index is
  // rebuilt so that it no longer holds the freed pointer.
  if (LayoutFixed()) {
    // Rows are laid out by this structure: keep every offset and type, leave the slot empty.
    std::replace(FFieldList.begin(), FFieldList.end(), Field, static_cast<TDataField*>(nullptr));
    BuildIndex();
    return;
  }
  // Loops because a field may be listed more than once. Example: list [K,F,G,I] with 1 key and 3
  // keys-and-fields; destroying F (P=1) gives [K,G,I], 1 key, 2 keys-and-fields.
  for (int P = PositionOf(Field); P >= 0; P = PositionOf(Field)) {
    FFieldList.erase(FFieldList.begin() + P);
    if (P < FKeyCount) --FKeyCount;
    if (P < FFieldCount) --FFieldCount;
  }
  StructureChanged();
}

// ---- Structure -------------------------------------------------------------------------

void TDataTable::CheckLocked() const {
  // Called first by the structure methods (RemoveDataField and MoveField assert first), so a
  // refused change leaves the table untouched.
  if (Locked())
    RaiseDataError(
        "DynaTable",
        "TDynaTable.CheckLocked: DynaTable's structure is locked! It cannot be changed!");
  // Rows are sized by the layout they were made with: a new layout would have them read and
  // write past their buffers.
  if (HasRows())
    RaiseDataError("DynaTable",
                   "TDynaTable.CheckLocked: Rows were made with DynaTable's structure! It cannot "
                   "be changed!");
}

int TDataTable::PositionOf(const TDataField* Field) const {
  auto it = std::find(FFieldList.begin(), FFieldList.end(), Field);
  return it == FFieldList.end() ? -1 : static_cast<int>(it - FFieldList.begin());
}

void TDataTable::InsertEntry(int Position, TDataField* Field) {
  FFieldList.insert(FFieldList.begin() + Position, Field);
}

void TDataTable::RaiseListIndex(int Index) {
  throw platform::rtl::EListError(platform::rtl::Format(platform::rtl::SListIndexError, Index));
}

void TDataTable::AddKey(TDataField* Field) { AddToArea(Field, true); }

void TDataTable::AddField(TDataField* Field) { AddToArea(Field, false); }

// A position at or past FFieldCount means an ignored field: it is taken out and reinserted without
// joining the table set again. Example: [K,F,I], 1 key, 2 keys-and-fields; AddKey(I) erases I,
// inserts it at 1, giving [K,I,F] with 2 keys and 3 keys-and-fields.
void TDataTable::AddToArea(TDataField* Field, bool AsKey) {
  const std::string Operation = AsKey ? "TDynaTable.AddKey" : "TDynaTable.AddField";
  CheckLocked();
  RTL_ASSERT(Field != nullptr, Operation + ": AField <> nil");
  const int P = PositionOf(Field);
  if (P >= FFieldCount) {
    FFieldList.erase(FFieldList.begin() + P);  // an ignored field joins the area
  } else if (P >= 0) {
    RaiseDataError("AddField",
                   Operation + ": Field " + Field->FieldName() + " already exists in table!");
  } else {
    JoinTableSet(Field);
  }
  // Keys go at the end of the key area, fields at the end of the field area, before any ignored
  // field.
  InsertEntry(AsKey ? FKeyCount : FFieldCount, Field);
  if (AsKey) ++FKeyCount;
  ++FFieldCount;
  StructureChanged();
}

void TDataTable::AddIgnore(TDataField* Field) {
  CheckLocked();
  RTL_ASSERT(Field != nullptr, "TDynaTable.AddIgnore: AField <> nil");
  // Any listed field is refused here, including one already in the key or field area.
  if (PositionOf(Field) >= 0)
    RaiseDataError("AddField", "TDynaTable.AddIgnore: Field " + Field->FieldName() +
                                   " already exists in table!");
  JoinTableSet(Field);
  FFieldList.push_back(Field);
  StructureChanged();
}

void TDataTable::RemoveDataField(TDataField* Field) {
  RTL_ASSERT(Field != nullptr, "TDynaTable.RemoveDataField: AField <> nil");
  CheckLocked();
  const int P = PositionOf(Field);
  // An absent field is ignored, but only after the lock check has passed.
  if (P < 0) return;
  LeaveTableSet(Field);
  FFieldList.erase(FFieldList.begin() + P);
  if (P < FKeyCount) --FKeyCount;
  if (P < FFieldCount) --FFieldCount;
  StructureChanged();
}

void TDataTable::MoveField(TDataField* Field, int Index) {
  RTL_ASSERT(Field != nullptr, "TDynaTable.MoveField: ADataField <> nil");
  CheckLocked();
  const int P = PositionOf(Field);
  const int Size = static_cast<int>(FFieldList.size());
  // A new field may land anywhere from the first non-key position to the list end; it counts as a
  // field only when Index is at most FFieldCount. With 1 key, 3 keys-and-fields and 5 entries,
  // Index 3 makes a fourth field; Index 4 makes it ignored.
  if (P == -1) {
    if (Index < FKeyCount)
      RaiseDataError("DynaTable", "TDynaTable.MoveField: Cannot add field into key area");
    if (Index > Size) RaiseListIndex(Index);
    JoinTableSet(Field);
    InsertEntry(Index, Field);
    if (Index <= FFieldCount) ++FFieldCount;
  } else if (P < FKeyCount) {
    // FKeyCount - 1 is allowed because after the erase that place is the first field. Example:
    // [K1,K2,F,I], 2 keys; MoveField(K1,1) gives [K2,K1,F,I] with 1 key and K1 the first field.
    if (Index < FKeyCount - 1)
      RaiseDataError("DynaTable", "TDynaTable.MoveField: Cannot move field into key area");
    // The key becomes an ordinary field: a target past the field area would pull an ignored
    // field into it.
    if (Index > FFieldCount - 1) RaiseListIndex(Index);
    FFieldList.erase(FFieldList.begin() + P);
    InsertEntry(Index, Field);
    --FKeyCount;
  } else {
    if (Index < FKeyCount)
      RaiseDataError("DynaTable", "TDynaTable.MoveKey: Cannot move key into field area");
    const bool Ignored = P >= FFieldCount;
    // The field ends in the field area: its last place, one further for an ignored field
    // that joins it.
    if (Index > (Ignored ? FFieldCount : FFieldCount - 1)) RaiseListIndex(Index);
    FFieldList.erase(FFieldList.begin() + P);
    InsertEntry(Index, Field);
    if (Ignored) ++FFieldCount;
  }
  StructureChanged();
}

// Offsets accumulate in list order: types of sizes 4, 8 and 2 give offsets 0, 4 and 12 and a
// record size of 14.
void TDataTable::StructureChanged() {
  std::vector<TFieldDataObject> Slots;
  Slots.reserve(static_cast<size_t>(FFieldCount));
  int Offset = 0;
  for (int i = 0; i < FFieldCount; ++i) {
    // Reading the old type by index holds only because a fixed layout keeps a freed field's slot
    // at the same position.
    const TDataField* Field = FFieldList[static_cast<size_t>(i)];
    // A freed field's slot keeps the type it had: only a fixed layout keeps such a slot.
    const TDataType* Type = Field != nullptr ? Field->DataType()
                            : static_cast<size_t>(i) < FFieldDataObjects.size()
                                ? FFieldDataObjects[static_cast<size_t>(i)].DataType
                                : nullptr;
    Slots.emplace_back(Offset, Type);
    Offset += DataSizeOf(Type);
  }
  FFieldDataObjects = std::move(Slots);
  // fetch_add is one atomic step, so two tables never draw the same value even with relaxed order;
  // the first stamp given is 1.
  FStructureStamp = LastStructureStamp.fetch_add(1, std::memory_order_relaxed) + 1;
  BuildIndex();
  FreeDefaultRow();
  // With no row access installed, the table has no default row.
  if (const TRowAccess& Rows = RowAccess(); Rows.CreateDefaultRow != nullptr) {
    FDefaultRow = Rows.CreateDefaultRow(*this);
    FFreeDefaultRow = Rows.FreeDefaultRow;
  }
}

void TDataTable::BuildIndex() {
  // The capacity is at least twice the field count and a power of two: 5 fields give 16 slots, 10
  // give 32 (mask 31). At least half the slots stay empty, so every probe ends.
  const size_t Capacity = std::max<size_t>(16, std::bit_ceil(static_cast<size_t>(FFieldCount) * 2));
  FIndexCache.assign(Capacity, TIndexSlot{});
  FIndexMask = Capacity - 1;
  for (int i = 0; i < FFieldCount; ++i) {
    const TDataField* Field = FFieldList[static_cast<size_t>(i)];
    if (Field == nullptr) continue;
    size_t Slot = IndexSlotOf(Field, FIndexMask);
    // Linear probing stops at an empty slot or at the same field, so a field listed twice reuses
    // its first slot.
    while (FIndexCache[Slot].Field != nullptr && FIndexCache[Slot].Field != Field)
      Slot = (Slot + 1) & FIndexMask;
    // A field listed twice keeps its last position, which CheckDoubleFields relies on.
    FIndexCache[Slot] = TIndexSlot{Field, i};
  }
}

// Because the index keeps a field's last position, an earlier copy does not match: for [A,B,A], A
// at 0 finds 2 and raises with index 0.
void TDataTable::CheckDoubleFields() const {
  for (int i = 0; i < FFieldCount; ++i) {
    const TDataField* Field = FFieldList[static_cast<size_t>(i)];
    if (Field != nullptr && IndexOfField(Field) != i)
      throw platform::rtl::Exception("Double field: " + Field->FieldName() + " " +
                                     Field->GetLongDescription() + " (index: " + IntToStr(i) + ")");
  }
}

// ---- Queries ---------------------------------------------------------------------------

TDataField* TDataTable::GetField(int Index) const {
  // Ignored fields are reachable here by position, although IndexOfField does not find them.
  INDEX_ASSERT(Index, static_cast<int>(FFieldList.size()),
               "TDataTable.GetField: (idx >= 0) and (idx < FieldCount + IgnoreFieldCount), idx: ");
  return FFieldList[static_cast<size_t>(Index)];
}

int TDataTable::IndexOfField(const TDataField* Field) const {
  RTL_ASSERT(Field != nullptr, "TDataTable.IndexOfField: Field <> nil");
  // Ends at the field's slot or at the first empty slot; BuildIndex guarantees an empty one
  // exists. Ignored fields are never entered, so they answer -1.
  for (size_t Slot = IndexSlotOf(Field, FIndexMask);; Slot = (Slot + 1) & FIndexMask) {
    const TIndexSlot& Entry = FIndexCache[Slot];
    if (Entry.Field == Field) return Entry.Index;
    if (Entry.Field == nullptr) return -1;
  }
}

int TDataTable::IndexOfFieldOrLookup(const TDataField* Field) const {
  const int Index = IndexOfField(Field);
  if (Index != -1) return Index;
  // A linear scan over keys and fields only; emptied slots are skipped.
  for (int i = 0; i < FFieldCount; ++i) {
    const TDataField* Own = FFieldList[static_cast<size_t>(i)];
    if (Own != nullptr && Own->LookupKey() == Field) return i;
  }
  return -1;
}

bool TDataTable::TableHasField(const TDataField* Field) const {
  RTL_ASSERT(Field != nullptr, "TDataTable.TableHasField: Field <> nil");
  return IndexOfField(Field) >= 0;
}

bool TDataTable::TableHasKey(const TDataField* Field) const {
  RTL_ASSERT(Field != nullptr, "TDataTable.TableHasKey: Field <> nil");
  const int Index = IndexOfField(Field);
  // A field in the field area or absent answers false.
  return Index >= 0 && Index < FKeyCount;
}

TDataField* TDataTable::FindTableField(TDataField* Field) const {
  return TableHasField(Field) ? Field : nullptr;
}

int TDataTable::GetFieldOffset(int Index) const {
  INDEX_ASSERT(Index, FFieldCount,
               "TDataTable.GetFieldOffset: (idx >= 0) and (idx < FieldCount), idx: ");
  return FFieldDataObjects[static_cast<size_t>(Index)].Offset;
}

const TFieldDataObject& TDataTable::GetFieldDataObject(int Index) const {
  INDEX_ASSERT(Index, FFieldCount,
               "TDataTable.GetFieldDataObject: (idx >= 0) and (idx < FieldCount), idx: ");
  return FFieldDataObjects[static_cast<size_t>(Index)];
}

// The record ends where the last key or field ends; a table with no keys or fields has size 0.
int TDataTable::GetRecordSize() const {
  if (FFieldCount == 0) return 0;
  const TFieldDataObject& Last = FFieldDataObjects[static_cast<size_t>(FFieldCount - 1)];
  return Last.Offset + DataSizeOf(Last.DataType);
}

TDataField* TDataTable::GetOwnKeyField() const {
  if (FKeyCount == 0) return nullptr;
  TDataField* Last = FFieldList[static_cast<size_t>(FKeyCount - 1)];
  // An emptied last key slot answers nullptr.
  return Last != nullptr && Last->AuxTable() == this ? Last : nullptr;
}

// The plain table has no cache storage.
TAbstractRowStorage* TDataTable::GetCacheStorage() { return nullptr; }

bool TDataTable::IsLevelInTreeOrder(const TDataField* Field, const TDataField* SortField) const {
  // No field has a lookup table, so a key sort field other than the level's own is out of order.
  if (SortField == Field || SortField == nullptr) return true;
  // Reached with a SortField other than Field: an absent or ignored field gives -1, which is below
  // FKeyCount, so only IsCalculated decides for it.
  return IndexOfField(SortField) >= FKeyCount || SortField->IsCalculated();
}

bool TDataTable::IsRunningNumberField(const TDataField* Field) const {
  return std::find(FRunningNumberFields.begin(), FRunningNumberFields.end(), Field) !=
         FRunningNumberFields.end();
}

int TDataTable::DeleteData(TCondition* Condition) {
  if (FDataBridge == nullptr) RaiseDataError("DataBridge", "TDataTable.DeleteData: No DataBridge");
  TInterruptable Progress;
  // A nil condition stands for every row, as everywhere in the framework.
  FDataBridge->DeleteData(this, Condition, &Progress);
  // The count is read back from the progress object the bridge was given.
  return GetCounter(&Progress, 3);
}

// ---- Name, type, bridge ----------------------------------------------------------------

void TDataTable::SetTableName(const std::string& Name) {
  if (Name == FTableName) return;
  if (FDescriptions->DefaultText() == FTableName) FDescriptions->SetDefaultText(Name);
  if (ComponentDescription().DefaultText() == FTableName)
    ComponentDescription().SetDefaultText(Name);
  // Without a registry one is made before the first registration; an existing registry loses the
  // old name's entry even for an untyped table.
  if (TableRegistry != nullptr)
    RegistryRemove(*TableRegistry, FTableName, this);
  else
    EnsureRegistry(TableRegistry, true);
  FTableName = Name;
  if (FTableType != nullptr) {
    RegistryAdd(*TableRegistry, Name, this, "Duplicate tables: ");
    // Lets the type re-sort or rename its list entry.
    FTableType->TableRenamed(this);
  }
}

void TDataTable::SetTableType(TDataTableType* Value) {
  if (Value == FTableType) return;
  // The old type forgets the table before the new one lists it; AddTable ignores a table already
  // listed.
  if (FTableType != nullptr) FTableType->RemoveTable(this);
  FTableType = Value;
  if (Value != nullptr) Value->AddTable(this);
}

void TDataTable::SetDataBridge(TDataBridge* Value) {
  FDataBridge = Value;
  // Asks to be notified when the bridge is freed, so Notification can clear FDataBridge.
  if (Value != nullptr) FreeNotification(Value);
}

// ---- TDataTableType --------------------------------------------------------------------

TDataTableType::TDataTableType(TComponent* AOwner)
    : TSingleton(AOwner),
      FTableList(std::make_unique<platform::rtl::TStringList>()),
      FDescriptions(MakeDescriptions("")) {
  // Every table of the type stays listed, also two of the same name in a sorted list: a table
  // missing from the list would keep a type that no longer knows it.
  FTableList->SetDuplicates(platform::rtl::TDuplicates::dupAccept);
}

TDataTableType::~TDataTableType() {
  SendFreeNotifications();
  // The owned components go first, as the inherited destruction would free them.
  DestroyComponents();
  const int Count = FTableList->Count();
  if (Count > 0) {
    WarnQuietly("TDataTableType", "TDataTableType.Destroy: TableList still contains " +
                                      IntToStr(Count) + " table(s). The first one is " +
                                      GetTable(0)->TableName());
    // Clearing each table's type keeps its later destructor from calling RemoveTable on this freed
    // type.
    for (int i = Count - 1; i >= 0; --i) GetTable(i)->FTableType = nullptr;
    FTableList->Clear();
  }
  if (TableTypeRegistry != nullptr) RegistryRemoveObject(*TableTypeRegistry, this);
}

int TDataTableType::GetTableCount() const { return FTableList->Count(); }

TDataTable* TDataTableType::GetTable(int Index) const {
  return static_cast<TDataTable*>(FTableList->GetObject(Index));
}

// The string stored is the name at the time of adding; TableRenamed keeps it current.
void TDataTableType::AddTable(TDataTable* Table) {
  if (Table != nullptr && FTableList->IndexOfObject(Table) < 0)
    FTableList->AddObject(Table->TableName(), Table);
}

void TDataTableType::RemoveTable(TDataTable* Table) {
  // Walks backwards so deleting an entry does not shift the entries still to be checked.
  for (int i = FTableList->Count() - 1; i >= 0; --i)
    if (FTableList->GetObject(i) == Table) FTableList->Delete(i);
}

void TDataTableType::TableRenamed(TDataTable* Table) {
  // In a sorted list the entry is removed and added again so that it lands at its new sorted
  // place.
  if (FTableList->Sorted()) {
    RemoveTable(Table);
    AddTable(Table);
    return;
  }
  const int Index = FTableList->IndexOfObject(Table);
  // Unsorted, the entry keeps its position and only its string changes.
  if (Index >= 0) FTableList->Put(Index, Table->TableName());
}

bool TDataTableType::SortTables() const { return FTableList->Sorted(); }
void TDataTableType::SetSortTables(bool Value) { FTableList->SetSorted(Value); }
void TDataTableType::SetDescriptions(const TLangArray& Value) { FDescriptions->Assign(&Value); }

// ---- Running numbers -------------------------------------------------------------------

bool TDefaultRunningNumberGenerator::IsValid(TAbstractRow* Row) {
  const TRowAccess& Rows = RowAccess();
  const TDataTable* Table = Installed(Rows.TableOf, "The row access")(*Row);
  // Reads the running-number field's value through the installed row access and compares its
  // integer value.
  return ValueAsInteger(Rows.FieldValue(*Row, Table->RunningNumberField())) < 1;
}

void TDefaultRunningNumberGenerator::GetNextNumber(TDataTable* /*Table*/, TValueList* Values,
                                                   TValue& Value) {
  // Starting at 0 makes the result at most -1: values {3, -2, 5} give -3, no values give -1.
  int32_t Smallest = 0;
  if (Values != nullptr)
    for (int i = 0; i < Values->Count(); ++i)
      Smallest = std::min(Smallest, ValueAsInteger(Values->GetValue(i)));
  // Integers wrap: one less than the smallest integer is the largest.
  Value = IntegerValue(static_cast<int32_t>(static_cast<uint32_t>(Smallest) - 1u));
}

}  // namespace translator
