#include "translator/rows/RowSortOrder.h"

#include "translator/rows/AbstractRow.h"
#include "translator/rows/RowSortKeys.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::TStrings;

TRowSortOrderRule::TRowSortOrderRule(TRowSortOrder* Order, TDataField* Field, bool Descending)
    : FOrder(Order), FField(Field), FDescending(Descending) {}

void TRowSortOrderRule::SetDataTable(const TDataTable* Table) {
  FFieldIndex = Table && FField ? Table->IndexOfField(FField) : -1;
}

void TRowSortOrderRule::ForgetField() {
  FField = nullptr;
  FFieldIndex = -1;
}

TValue TRowSortOrderRule::GetValue(TAbstractRow* Row) const {
  if (FFieldIndex != -1 && FOrder->DataTable() == Row->DataTable())
    return Row->GetIndexValue(FFieldIndex);
  return Row->GetFieldValue(FField);
}

std::unique_ptr<TRowSortOrder> TRowSortOrder::CreateCopy(const TRowSortOrder& Source) {
  auto Copy = std::make_unique<TRowSortOrder>();
  for (const auto& Rule : Source.FRules) Copy->Add(Rule->Field(), Rule->Descending());
  return Copy;
}

TRowSortOrder::~TRowSortOrder() = default;

void TRowSortOrder::Add(TDataField* Field, bool Descending) {
  FRules.push_back(std::make_unique<TRowSortOrderRule>(this, Field, Descending));
}

TRowSortOrderRule* TRowSortOrder::GetRule(int Index) const {
  return FRules.at(static_cast<size_t>(Index)).get();
}

void TRowSortOrder::SetDataTable(const TDataTable* Table) {
  // The same table keeps the positions only while its structure is the one they were taken in.
  const uint64_t Stamp = Table ? Table->StructureStamp() : 0;
  if (Table == FDataTable && Stamp == FStructureStamp) return;
  FDataTable = Table;
  FStructureStamp = Stamp;
  for (const auto& Rule : FRules) Rule->SetDataTable(Table);
}

void TRowSortOrder::FieldFreed(const platform::rtl::TObject* Field) {
  for (const auto& Rule : FRules)
    if (Rule->Field() == Field) Rule->ForgetField();
}

int TRowSortOrder::CompareRows(TAbstractRow* A, TAbstractRow* B) const {
  for (const auto& Rule : FRules) {
    if (!Rule->Field()) continue;
    TValue ValueA, ValueB;
    try {
      ValueA = Rule->GetValue(A);
      ValueB = Rule->GetValue(B);
    } catch (...) {
      continue;  // a rule whose values cannot be read counts as equal
    }
    const int C = Rule->Field()->DataType()->Compare(ValueA, ValueB);
    if (C != 0) return Rule->Descending() ? -C : C;
  }
  return 0;
}

void TRowSortOrder::Sort(const TDataTable* Table, TStrings& Rows) {
  SetDataTable(Table);
  // Keys copied out of the rows sort the same way with the same pivots, only without reading
  // values through the rows on every comparison; lists and rules they cannot stand for take
  // the road below.
  if (Rows.Count() > 1 && SortByKeys(*this, Table, Rows)) return;
  QuickSort(Rows, 0, Rows.Count() - 1);
}

void TRowSortOrder::QuickSort(TStrings& Rows, int Lo, int Hi) {
  struct ListRows {
    const TRowSortOrder& Order;
    TStrings& Rows;
    TAbstractRow* At(int I) const { return static_cast<TAbstractRow*>(Rows.GetObject(I)); }
    int Compare(int I, int J) const { return Order.CompareRows(At(I), At(J)); }
    void Exchange(int I, int J) { Rows.Exchange(I, J); }
  } List{*this, Rows};
  ThreeWayQuickSort(List, Lo, Hi);
}

}  // namespace translator
