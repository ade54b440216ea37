// Row layouts: TDataTable (key fields, fields and ignored fields, the byte layout of a row
// buffer, the field index, the structure lock, the data bridge calls), TDataTableType (a named
// group of tables) and the running-number generators. A table's layout is read by storages and
// rows on several threads at once; what they set on it (the lock, the has-rows mark) is atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/core/LangArray.h"
#include "translator/tables/DataField.h"
#include "translator/tables/Singleton.h"
#include "translator/values/ValueList.h"

namespace translator {

class TDataTableType;
class TDataRow;
class TAbstractRow;
class TAbstractRowStorage;
class TCondition;

// The place of one key or field in a row buffer: its byte offset and the data type that lays
// its bytes out (the field's; kept when a field is freed while rows are laid out by the table).
class TFieldDataObject : public platform::rtl::TObject {
 public:
  TFieldDataObject(int AOffset, const TDataType* ADataType)
      : Offset(AOffset), DataType(ADataType) {}
  int Offset;
  const TDataType* DataType;
};

class TDataTable : public TSingleton {
 public:
  // Create: no fields, no name, no type, no bridge.
  explicit TDataTable(platform::rtl::TComponent* AOwner);
  // Leaves its type, its fields' table sets and the registry.
  ~TDataTable() override;

  // CreateTable: a table of class T without owner over Keys then Fields (nil entries skipped),
  // typed, named (registered only with a type) and bridged. A field listed twice raises
  // "Double field: <name> <long description> (index: <i>)".
  template <class T = TDataTable>
  static std::unique_ptr<T> CreateTable(const std::string& TableName, TDataTableType* TableType,
                                        const std::vector<TDataField*>& Keys,
                                        const std::vector<TDataField*>& Fields,
                                        TDataBridge* DataBridge = nullptr) {
    auto Table = std::make_unique<T>(nullptr);
    Table->SetUpTable(TableName, TableType, Keys, Fields, DataBridge);
    return Table;
  }
  // CreateNamed: CreateTable with no keys and no fields.
  template <class T = TDataTable>
  static std::unique_ptr<T> CreateNamed(const std::string& TableName, TDataTableType* TableType,
                                        TDataBridge* DataBridge = nullptr) {
    return CreateTable<T>(TableName, TableType, {}, {}, DataBridge);
  }
  // CreateCopy: an unnamed, unlocked table of class T with Source's keys, fields, ignored
  // fields, aliases, running-number field and descriptions.
  template <class T = TDataTable>
  static std::unique_ptr<T> CreateCopy(const TDataTable* Source, TDataTableType* TableType,
                                       TDataBridge* DataBridge = nullptr) {
    RTL_ASSERT(Source != nullptr, "TDynaTable.CreateCopy: Table <> nil");
    auto Table = CreateNamed<T>("", TableType, DataBridge);
    Table->CopyStructureFrom(*Source);
    return Table;
  }

  // ---- Structure. Every change raises through CheckLocked on a locked table or one that rows
  // were made with, and rebuilds the offsets, the field index and the default row.
  void AddKey(TDataField* Field);     // at the end of the keys; an ignored field moves there
  void AddField(TDataField* Field);   // at the end of the fields; an ignored field moves there
  void AddIgnore(TDataField* Field);  // at the end of the ignored fields
  void RemoveDataField(TDataField* Field);
  // Moves (or inserts) Field to list position Index within the areas the rules allow; a
  // refused move changes nothing.
  void MoveField(TDataField* Field, int Index);
  void CheckLocked() const;
  // A row storage was made on the table; never undone.
  void Lock() { SetOnce(FLocked); }
  bool Locked() const { return FLocked.load(std::memory_order_relaxed); }
  // A row was made with the table's layout: its buffer is sized by it, so the layout stays as
  // it is from now on (structure changes and type changes of its fields are refused).
  void RowMade() { SetOnce(FHasRows); }
  bool HasRows() const { return FHasRows.load(std::memory_order_relaxed); }
  void StructureChanged();
  // A number that names the table's present structure: every structure change gives a new
  // one, never given before to this or any other table. Holders of field positions compare it
  // to know whether the positions still hold.
  uint64_t StructureStamp() const { return FStructureStamp; }
  void CheckDoubleFields() const;

  // ---- Queries.
  int KeyCount() const { return FKeyCount; }
  int GetFieldCount() const { return FFieldCount; }  // keys and fields
  int GetIgnoreFieldCount() const { return static_cast<int>(FFieldList.size()) - FFieldCount; }
  // Over all three areas.
  TDataField* GetField(int Index) const;
  const std::vector<TDataField*>& FieldList() const { return FFieldList; }
  // Position among keys and fields, -1 for an ignored or absent field. The last position
  // when a field is listed twice.
  int IndexOfField(const TDataField* Field) const;
  // IndexOfField, else the first key or field looked up through Field.
  int IndexOfFieldOrLookup(const TDataField* Field) const;
  bool TableHasField(const TDataField* Field) const;
  bool TableHasKey(const TDataField* Field) const;
  TDataField* FindTableField(TDataField* Field) const;
  int GetFieldOffset(int Index) const;  // keys and fields only
  // The offset and data type of the slot at Index (keys and fields only; a freed field's slot
  // keeps its type): what rows read and write their buffers by.
  const TFieldDataObject& GetFieldDataObject(int Index) const;
  int GetRecordSize() const;
  // The last key, when its auxiliary table is this table.
  TDataField* GetOwnKeyField() const;
  // Whether a tree level grouping by Field and ordered by SortField lists its children in
  // SortField's order when it lists them in key order: SortField is Field, an ordinary field
  // of the table or a calculated field. A storage asks it of each of its levels.
  bool IsLevelInTreeOrder(const TDataField* Field, const TDataField* SortField) const;
  // The cache storage of an auxiliary table, made on first use; nil for a plain table.
  virtual TAbstractRowStorage* GetCacheStorage();

  // The row holding every field's default value; rebuilt by every structure change (made by
  // the rows' start-up's row access; none before it).
  TDataRow* DefaultRow() const { return FDefaultRow; }

  // ---- Name, type, bridge, descriptions.
  const std::string& TableName() const { return FTableName; }
  // Moves the registry entry (only a typed table with a name is registered).
  void SetTableName(const std::string& Name);
  TDataTableType* TableType() const { return FTableType; }
  void SetTableType(TDataTableType* Value);
  TDataBridge* DataBridge() const { return FDataBridge; }
  void SetDataBridge(TDataBridge* Value);
  TLangArray& Descriptions() const { return *FDescriptions; }

  // ---- Running numbers and aliases (nothing in the framework fills these lists).
  std::vector<TDataField*>& RunningNumberFields() { return FRunningNumberFields; }
  std::vector<TDataField*>& AliasFromFields() { return FAliasFromFields; }
  std::vector<TDataField*>& AliasToFields() { return FAliasToFields; }
  TDataField* RunningNumberField() const { return FRunningNumberField; }
  virtual bool IsRunningNumberField(const TDataField* Field) const;

  // Asks the data bridge to delete the rows Condition accepts (every row for nil) and
  // answers how many it deleted. Without a bridge: "TDataTable.DeleteData: No DataBridge".
  virtual int DeleteData(TCondition* Condition);

 protected:
  void Notification(platform::rtl::TComponent* AComponent,
                    platform::rtl::TOperation Operation) override;

 private:
  friend class TDataField;
  friend class TDataTableType;

  void SetUpTable(const std::string& TableName, TDataTableType* TableType,
                  const std::vector<TDataField*>& Keys, const std::vector<TDataField*>& Fields,
                  TDataBridge* Bridge);
  void CopyStructureFrom(const TDataTable& Source);
  // AddKey (AsKey) or AddField: Field at the end of its area, an ignored field moving there.
  void AddToArea(TDataField* Field, bool AsKey);
  // Inserts Field at Position with the area counters moved by the caller's rule.
  void InsertEntry(int Position, TDataField* Field);
  void JoinTableSet(TDataField* Field);
  void LeaveTableSet(TDataField* Field);
  // A listed field is being destroyed: an open table drops it; a locked one, or one with rows,
  // keeps the slot with its type (rows are laid out by it) and no field in it.
  void FieldDestroyed(TDataField* Field);
  // Whether the layout is fixed: a storage locked it, or rows were made with it.
  bool LayoutFixed() const { return Locked() || HasRows(); }
  // Storages and rows of one table are made on several threads at once: the flags they set are
  // atomic, and written only while still clear, so that the table's memory stays unwritten
  // once they are set.
  static void SetOnce(std::atomic<bool>& Flag) {
    if (!Flag.load(std::memory_order_relaxed)) Flag.store(true, std::memory_order_relaxed);
  }
  void BuildIndex();
  void FreeDefaultRow();
  int PositionOf(const TDataField* Field) const;  // in the whole list, -1 when absent
  [[noreturn]] static void RaiseListIndex(int Index);

  // The field index: open addressing on the fields' serial numbers, sized to stay under half
  // full however wide the table grows. Holds keys and fields, never ignored ones.
  struct TIndexSlot {
    const TDataField* Field = nullptr;
    int Index = -1;
  };
  std::vector<TIndexSlot> FIndexCache;
  size_t FIndexMask = 0;

  int FKeyCount = 0;
  int FFieldCount = 0;
  std::vector<TDataField*> FFieldList;
  std::vector<TFieldDataObject> FFieldDataObjects;  // one per key and field
  std::string FTableName;
  TDataBridge* FDataBridge = nullptr;
  std::unique_ptr<TLangArray> FDescriptions;
  TDataTableType* FTableType = nullptr;
  std::vector<TDataField*> FRunningNumberFields;
  std::vector<TDataField*> FAliasFromFields;
  std::vector<TDataField*> FAliasToFields;
  TDataField* FRunningNumberField = nullptr;
  TDataRow* FDefaultRow = nullptr;
  void (*FFreeDefaultRow)(TDataRow* Row) = nullptr;  // of the row access that made FDefaultRow
  uint64_t FStructureStamp = 0;
  std::atomic<bool> FLocked{false};
  std::atomic<bool> FHasRows{false};
};

// The name the structure messages use for a table.
using TDynaTable = TDataTable;

// A named group of tables.
class TDataTableType : public TSingleton {
 public:
  explicit TDataTableType(platform::rtl::TComponent* AOwner);
  // Tables still in the type are reported (level 2) and lose their type, last to first.
  ~TDataTableType() override;

  int GetTableCount() const;
  TDataTable* GetTable(int Index) const;
  void AddTable(TDataTable* Table);     // once
  void RemoveTable(TDataTable* Table);  // every entry of it
  void TableRenamed(TDataTable* Table);

  // Keeps TableList sorted by table name; tables of the same name are all kept.
  bool SortTables() const;
  void SetSortTables(bool Value);
  TLangArray& Descriptions() const { return *FDescriptions; }
  void SetDescriptions(const TLangArray& Value);

 private:
  std::unique_ptr<platform::rtl::TStringList> FTableList;
  std::unique_ptr<TLangArray> FDescriptions;
};

// Proposes numbers for new rows.
class TRunningNumberGenerator : public platform::rtl::TObject {
 public:
  virtual bool IsValid(TAbstractRow* Row) = 0;
  virtual void GetNextNumber(TDataTable* Table, TValueList* Values, TValue& Value) = 0;
  virtual void NumberUsed() {}
};

class TDefaultRunningNumberGenerator : public TRunningNumberGenerator {
 public:
  // The row's running number is below 1.
  bool IsValid(TAbstractRow* Row) override;
  // One less than the smallest of Values and 0: -1 when none is negative.
  void GetNextNumber(TDataTable* Table, TValueList* Values, TValue& Value) override;
};

extern TDefaultRunningNumberGenerator* DefaultRunningNumberGenerator;

}  // namespace translator
