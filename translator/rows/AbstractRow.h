// The common base of data rows and sub-total rows: one value per field of the row's table in
// a packed buffer laid out by the table (long texts in a pool beside it), value access through
// the fields' data types, comparison and ordering of rows, the texts shown for a field, and
// the enumerations that rows, the storage tree and its callers share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/core/DataTypes.h"
#include "translator/tables/DataField.h"
#include "translator/values/DataType.h"

namespace translator {

class TAbstractRowStorage;
class TCondition;
class TDataTable;
class TRowSortOrder;
class TSubTotalRow;

// What happened to a data row since it was read or made.
enum TRowState : uint8_t {
  rsUnchanged,
  rsModified,
  rsDeleted,
  rsInserted,
  rsPending,
  rsExternControlled
};

// What putting a row does when its key is already present at the lowest tree level.
enum TPutAction : uint8_t {
  paInsert,            // key conflict; nothing changes
  paReplace,           // the new row replaces the present one
  paReplaceIfChanged,  // replace only when some non-key value differs
  paAddValues,         // merge (avStrict), then replace
  paAddKeepNew,        // merge (avKeepOwn), then replace
  paAddFillEmpty,      // merge (avFillEmpty), then replace
  paAddKeepOld,        // merge (avTakeSource), then replace
  paReinsert           // key conflict, as paInsert; puts a row back where it was
};

// How TDataRow::AddValues merges another row's non-key values.
enum TAddValuesMode : uint8_t { avStrict, avKeepOwn, avFillEmpty, avTakeSource, avCopySource };

class TAbstractRow : public platform::rtl::TObject {
 public:
  // CreateRow: the table (not owned), visible, in no storage, with an uncleared buffer that
  // every descendant's constructor fills.
  explicit TAbstractRow(TDataTable* DataTable);
  // Frees the buffer and the pool; touches neither the storage nor the parent.
  ~TAbstractRow() override;
  TAbstractRow(const TAbstractRow&) = delete;
  TAbstractRow& operator=(const TAbstractRow&) = delete;

  TDataTable* DataTable() const { return FDataTable; }
  bool Visible() const { return FVisible; }
  // A changed flag is reported to the storage (RowChanged action 3).
  void SetVisible(bool Value);
  // A row below a sub-total row is in its parent's storage; only a row without a parent (a
  // root, a deleted row the storage keeps) names its storage itself.
  TAbstractRowStorage* Storage() const {
    if (FLink & kStorageLink) return reinterpret_cast<TAbstractRowStorage*>(FLink & ~kStorageLink);
    return FLink ? ParentStorage() : nullptr;
  }
  TSubTotalRow* Parent() const {
    return FLink & kStorageLink ? nullptr : reinterpret_cast<TSubTotalRow*>(FLink);
  }
  bool HasParent() const { return Parent() != nullptr; }
  // The tree's links, set when a tree takes the row and cleared when it leaves one. A parent
  // is in AStorage.
  void SetTreeLinks(TAbstractRowStorage* AStorage, TSubTotalRow* AParent);

  // The record bytes and long texts of Source (same table: the caller checks).
  void CopyBuffer(const TAbstractRow& Source);
  // The record bytes, laid out by the table (GetRecordSize of them), for loops that read
  // stored values themselves (rows/RawValues.h).
  const uint8_t* RecordData() const { return Buffer(); }

  // Whether the row is a sub-total row (a TSubTotalRow or a class derived from it).
  bool IsSubTotal() const { return FSubTotal; }
  // Whether the row is a plain TDataRow or TSubTotalRow, not an object of a derived class:
  // its virtual answers are the framework's own, so loops over many rows may read its buffer.
  bool IsPlainRow() const;

  // ---- Virtual interface.
  virtual void SetFieldValue(TDataField* Field, const TValue& Value);  // saNoOverwrite
  virtual void SetIndexValue(int Index, const TValue& Value);          // saNoOverwrite
  virtual bool ContainsDataRows() const = 0;
  virtual bool IsLocked() const = 0;
  virtual TSetResult PutIndexValue(int Index, const TValue& Value, TSetAction SetAction) = 0;
  // Adds the shown rows at and below this one that Condition (nil: all) accepts to Results.
  virtual void CollectRows(platform::rtl::TStrings* Results, TCondition* Condition,
                           bool Sorted) = 0;
  virtual int GetRowCount(TRowState State) const = 0;  // data rows in State at or below
  virtual int GetLevel() const = 0;                    // the tree level
  // Makes a field's value current before a read by index.
  virtual void PrepareFieldValue(TDataField* /*Field*/) {}
  virtual void CollectRowsInState(platform::rtl::TStrings* Results, TRowState State) = 0;
  // Replaces the row at Position in List by the data rows at or below it.
  virtual void ExpandInList(platform::rtl::TStrings* List, int& Position) = 0;
  // The row's index for a field; -1 when the row does not answer for it.
  virtual int IndexOfField(const TDataField* Field) const;
  virtual bool CanModifyField(TDataField* Field, std::string& Reason) = 0;
  virtual bool IsModified() const = 0;
  virtual bool IsVisibleTree() const = 0;
  virtual bool FieldHasValue(TDataField* Field) = 0;

  // IndexOfField asked of a row that may be missing: -1 for none.
  static int IndexOfFieldOf(const TAbstractRow* Row, const TDataField* Field);

  // ---- Reading.
  TValue GetIndexValue(int Index);
  TValue GetFieldValue(TDataField* Field);
  // GetFieldValue asked of a row that may be missing (the field's extern value then).
  static TValue FieldValueOf(TAbstractRow* Row, TDataField* Field);
  std::string GetFieldAsString(TDataField* Field);
  int32_t GetFieldAsInteger(TDataField* Field);
  bool GetFieldAsBoolean(TDataField* Field);
  // The value stored in the buffer at Index, read by the field's data type.
  TValue ReadIndexValue(int Index) const;

  // ---- Writing.
  TSetResult SetFieldValueEx(TDataField* Field, const TValue& Value, TSetAction SetAction);
  // The raw write of constructors, the tree and the sub-total handlers: no checks, no state
  // change, no notification.
  void WriteIndexValue(int Index, const TValue& Value);

  // ---- Comparing and ordering.
  // Whether both rows hold the same value at Index (a comparison that raises: false).
  bool IndexEqual(int Index, TAbstractRow* CmpRow);
  // Negative, 0 or positive as this row sorts before, with or after ARow.
  int Before(TAbstractRow* ARow, TRowSortOrder* SortOrder);

  // ---- Texts.
  // "Field=SQL value, ..." over the tree levels above the row (those OtherTable has).
  std::string ToString(const TDataTable* OtherTable = nullptr);
  std::string GetDisplayText(TDataField* Field, TDisplayValues DisplayValues);
  std::string GetDisplayTextEx(TDataField* Field, TDataField* DescriptionField,
                               TDisplayValues DisplayValues);
  std::string GetKeyAndDescription(TDataField* Field, TDataField* DescriptionField);
  TAbstractRow* FindDescriptionRow(TDataField* Field, TDataField* DescriptionField);

  // The row that holds Field's value (Field may be replaced by its lookup key).
  TAbstractRow* LookupRow(TDataField*& Field);
  // The single value that the storage's key criteria fix for Field, when they fix one.
  bool KeyCriteriaValue(TDataField* Field, TValue& Value) const;

  // ---- The long-text pool: entry i holds the long text of field i.
  void ReadLongText(int Index, std::string& Text) const;
  void WriteLongText(int Index, const std::string& Text);
  // Entries in the pool; 0 without one.
  int StringPoolCount() const;

 protected:
  // The sub-total row's constructor: a row that knows itself a sub-total row.
  struct SubTotalTag {};
  TAbstractRow(TDataTable* DataTable, SubTotalTag);

 private:
  // The link's low bit: the link names the storage, not a parent.
  static constexpr uintptr_t kStorageLink = 1;
  // The storage of the parent (a sub-total row keeps its own).
  TAbstractRowStorage* ParentStorage() const;

  // Records up to kInlineBytes live inside the row itself: one allocation per row, and the
  // key a tree search reads sits beside the row's other fields. A longer record lives on the
  // heap, its address in the same place. (A data row then fits an 80-byte heap block.)
  static constexpr size_t kInlineBytes = 32;
  uint8_t* Buffer() { return FHeapRecord ? FRecord.Heap : FRecord.Inline; }
  const uint8_t* Buffer() const { return FHeapRecord ? FRecord.Heap : FRecord.Inline; }

  TDataTable* FDataTable;
  // The parent, or (tagged kStorageLink) the storage of a row without a parent; 0 for none.
  uintptr_t FLink = 0;
  union {
    uint8_t Inline[kInlineBytes];
    uint8_t* Heap;
  } FRecord;
  bool FVisible : 1 = true;
  bool FSubTotal : 1 = false;
  bool FHeapRecord : 1 = false;
  // Whether the row has long texts: rows seldom do, so their pools live apart, by row.
  bool FHasStringPool : 1 = false;
};

}  // namespace translator
