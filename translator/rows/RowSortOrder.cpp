#include "translator/rows/RowSortOrder.h"

#include "platform/rtl/Random.h"
#include "translator/rows/AbstractRow.h"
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
  if (Table == FDataTable) return;
  FDataTable = Table;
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
  QuickSort(Rows, 0, Rows.Count() - 1);
}

// Three-way partition around a random pivot: rows equal to the pivot gather at the top end
// and are swapped into the middle, so neither recursion sees them again.
void TRowSortOrder::QuickSort(TStrings& Rows, int Lo, int Hi) {
  auto RowAt = [&Rows](int I) { return static_cast<TAbstractRow*>(Rows.GetObject(I)); };
  auto Before = [this](TAbstractRow* X, TAbstractRow* Y) { return CompareRows(X, Y); };
  for (;;) {
    if (Hi - Lo < 2) {
      if (Hi > Lo && Before(RowAt(Hi), RowAt(Lo)) < 0) Rows.Exchange(Lo, Hi);
      return;
    }
    const int R = platform::rtl::Random(Hi - Lo);
    Rows.Exchange(Hi, Lo + R);
    TAbstractRow* Pivot = RowAt(Hi);
    int E = Hi;
    int J = Hi - 1;
    int L = Lo;
    int K = J;
    while (J > L) {
      const int C = Before(Pivot, RowAt(K));
      if (K == J) {
        if (C < 0) {
          --J;
          --K;
        } else if (C > 0) {
          Rows.Exchange(J, L);
          ++L;
          K = L;
        } else {
          --E;
          if (J != E) Rows.Exchange(J, E);
          --J;
          K = J;
        }
      } else {
        if (C > 0) {
          ++L;
          ++K;
        } else if (C < 0) {
          Rows.Exchange(J, L);
          --J;
          K = J;
        } else {
          Rows.Exchange(J, L);
          --E;
          if (J != E) Rows.Exchange(J, E);
          --J;
          K = L;
        }
      }
    }
    const int M = K;
    const int C = Before(Pivot, RowAt(M));
    const int N = Hi - E + 1;
    int LeftHi, RightLo;
    if (C < 0) {
      for (int t = 0; t < N; ++t) Rows.Exchange(M + t, E + t);
      LeftHi = M - 1;
      RightLo = M + N;
    } else {
      for (int t = 0; t < N; ++t) Rows.Exchange(M + 1 + t, E + t);
      LeftHi = C > 0 ? M : M - 1;
      RightLo = M + N + 1;
    }
    // The left range first, as the rule asks; the right one continues in this frame.
    QuickSort(Rows, Lo, LeftHi);
    Lo = RightLo;
  }
}

}  // namespace translator
