// Row sort orders: an ordered list of rules (a field and a direction) that compares two rows
// and sorts a list of rows in place with a randomised three-way quicksort (rows/RowSortKeys).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/values/DataType.h"

namespace translator {

class TAbstractRow;
class TDataField;
class TDataTable;
class TRowSortOrder;

// One rule: a field, its direction, and the field's position in the order's current table.
class TRowSortOrderRule : public platform::rtl::TObject {
 public:
  TRowSortOrderRule(TRowSortOrder* Order, TDataField* Field, bool Descending);

  TDataField* Field() const { return FField; }
  bool Descending() const { return FDescending; }
  int FieldIndex() const { return FFieldIndex; }
  // The field's index in Table; -1 for no table.
  void SetDataTable(const TDataTable* Table);
  // The row's value of the field: by the cached index when the row is of the order's table.
  TValue GetValue(TAbstractRow* Row) const;
  // Lets go of the field, which is being freed: the rule compares nothing from then on.
  void ForgetField();

 private:
  TRowSortOrder* FOrder;
  TDataField* FField;
  bool FDescending;
  int FFieldIndex = -1;
};

class TRowSortOrder : public platform::rtl::TObject {
 public:
  TRowSortOrder() = default;
  // CreateCopy: the same rules, no table yet.
  static std::unique_ptr<TRowSortOrder> CreateCopy(const TRowSortOrder& Source);
  ~TRowSortOrder() override;
  TRowSortOrder(const TRowSortOrder&) = delete;
  TRowSortOrder& operator=(const TRowSortOrder&) = delete;

  // Appends a rule; its field index stays -1 until the order's table, or that table's
  // structure, changes.
  void Add(TDataField* Field, bool Descending);
  TRowSortOrderRule* GetRule(int Index) const;
  int GetCount() const { return static_cast<int>(FRules.size()); }
  const TDataTable* DataTable() const { return FDataTable; }
  // Recomputes the rules' field indices when Table differs from the current one, or its
  // structure changed since they were computed.
  void SetDataTable(const TDataTable* Table);

  // Orders the rows (the objects of Rows' items) by the rules; items move whole.
  void Sort(const TDataTable* Table, platform::rtl::TStrings& Rows);
  // Compare of two rows by the rules (the table must be set): the fast path of Before. A rule
  // whose field was freed counts as equal.
  int CompareRows(TAbstractRow* A, TAbstractRow* B) const;
  // Every rule on Field lets it go (Field is being freed).
  void FieldFreed(const platform::rtl::TObject* Field);

 private:
  void QuickSort(platform::rtl::TStrings& Rows, int Lo, int Hi);

  std::vector<std::unique_ptr<TRowSortOrderRule>> FRules;
  const TDataTable* FDataTable = nullptr;
  uint64_t FStructureStamp = 0;  // FDataTable's, when the indices were computed
};

}  // namespace translator
