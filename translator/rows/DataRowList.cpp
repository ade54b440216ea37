#include "translator/rows/DataRowList.h"

#include <memory>
#include <unordered_set>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/DataRow.h"

namespace translator {

using platform::rtl::TDuplicates;
using platform::rtl::TObject;

TDataRowList::~TDataRowList() {
  OnChange = nullptr;
  OnChanging = nullptr;
}

void TDataRowList::Error(const char* Text) { throw platform::rtl::EStringListError(Text); }

void TDataRowList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) Error("SListIndexError");
}

void TDataRowList::Changed() {
  if (!FUpdating && OnChange) OnChange(this);
}

void TDataRowList::Changing() {
  if (!FUpdating && OnChanging) OnChanging(this);
}

void TDataRowList::SetUpdateState(bool Updating) {
  FUpdating = Updating;
  if (Updating)
    Changing();
  else
    Changed();
}

void TDataRowList::SetCapacity(int N) {
  if (N < Count()) Error("SListCapacityError");
  std::vector<TItem> Items;
  Items.reserve(static_cast<size_t>(N));
  for (TItem& Item : FItems) Items.push_back(std::move(Item));
  FItems.swap(Items);
}

std::string TDataRowList::Get(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Text;
}

TObject* TDataRowList::GetObject(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Object;
}

void TDataRowList::InsertItem(int Index, const std::string& S, TObject* Object) {
  Changing();
  if (FItems.size() == FItems.capacity())
    FItems.reserve(FItems.capacity() < 16 ? 16 : FItems.capacity() * 2);
  FItems.insert(FItems.begin() + Index, TItem{S, Object});
  Changed();
}

int TDataRowList::Add(const std::string& S) {
  if (!FSorted) {
    InsertItem(Count(), S, nullptr);
    return Count() - 1;
  }
  int Index;
  if (Find(S, Index)) {
    if (FDuplicates == TDuplicates::dupIgnore) return Index;
    if (FDuplicates == TDuplicates::dupError) Error("SDuplicateString");
  }
  InsertItem(Index, S, nullptr);
  return Index;
}

int TDataRowList::AddObject(const std::string& S, TObject* Object) {
  const int Before = Count();
  const int Index = Add(S);
  // An ignored duplicate is not this item: its row stays.
  if (Count() > Before) PutObject(Index, Object);
  return Index;
}

void TDataRowList::Insert(int Index, const std::string& S) {
  if (FSorted) Error("SSortedListError");
  if (Index < 0 || Index > Count()) Error("SListIndexError");
  InsertItem(Index, S, nullptr);
}

void TDataRowList::Put(int Index, const std::string& S) {
  if (FSorted) Error("SSortedListError");
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].Text = S;
  Changed();
}

void TDataRowList::PutObject(int Index, TObject* Object) {
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].Object = Object;
  Changed();
}

void TDataRowList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TDataRowList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  Changed();
}

void TDataRowList::Move(int CurIndex, int NewIndex) {
  // Moving is a delete and an insert; a sorted list would lose the item at the insert.
  if (FSorted) Error("SSortedListError");
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  TStrings::Move(CurIndex, NewIndex);
}

void TDataRowList::Clear() {
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  FItems.shrink_to_fit();
  Changed();
}

int TDataRowList::IndexOf(const std::string& S) const {
  if (FSorted) {
    int Index;
    return Find(S, Index) ? Index : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (platform::rtl::CompareText(FItems[static_cast<size_t>(i)].Text, S) == 0) return i;
  return -1;
}

bool TDataRowList::Find(const std::string& S, int& Index) const {
  return platform::rtl::FindSorted(
      Count(),
      [&](int i) { return platform::rtl::CompareText(FItems[static_cast<size_t>(i)].Text, S); },
      Index);
}

void TDataRowList::Sort() {
  CustomSort([](TDataRowList& List, int I, int J) {
    return platform::rtl::CompareText(List.FItems[static_cast<size_t>(I)].Text,
                                      List.FItems[static_cast<size_t>(J)].Text);
  });
}

void TDataRowList::CustomSort(const std::function<int(TDataRowList&, int, int)>& Compare) {
  if (FSorted || Count() < 2) return;
  Changing();
  QuickSort(0, Count() - 1, Compare);
  Changed();
}

void TDataRowList::QuickSort(int L, int R,
                             const std::function<int(TDataRowList&, int, int)>& Compare) {
  int I;
  do {
    I = L;
    int J = R;
    int P = (L + R) / 2;
    do {
      while (Compare(*this, I, P) < 0) ++I;
      while (Compare(*this, J, P) > 0) --J;
      if (I <= J) {
        std::swap(FItems[static_cast<size_t>(I)], FItems[static_cast<size_t>(J)]);
        if (P == I)
          P = J;
        else if (P == J)
          P = I;
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSort(L, J, Compare);
    L = I;
  } while (I < R);
}

void TDataRowList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  if (Value) Sort();
  FSorted = Value;
}

TDataRow* TDataRowList::GetDataRow(int Index) const {
  RTL_ASSERT(Index >= 0 && Index < Count(),
             "TDataRowList.GetDataRow: (idx >= 0) and (idx < Count), idx: " +
                 platform::rtl::IntToStr(Index));
  return dynamic_cast<TDataRow*>(FItems[static_cast<size_t>(Index)].Object);
}

void TDataRowList::SetStringsFromField(TDataField* Field, TDisplayValues DisplayValues) {
  for (int i = 0; i < Count(); ++i)
    if (auto* Row = dynamic_cast<TAbstractRow*>(GetObject(i)))
      Put(i, Row->GetDisplayText(Field, DisplayValues));
}

void TDataRowList::SelectRows(platform::rtl::TStrings* Dest, TCondition* Criteria,
                              TSelectRowsMode Mode) {
  std::unique_ptr<TCriteria> Everything;
  TCondition* C = Criteria;
  if (!C) {
    Everything = std::make_unique<TCriteria>();
    C = Everything.get();
  }
  // A row listed twice is handled at its last place only. Once deleted, its other places go
  // too, without looking at the freed row.
  std::unordered_set<const TObject*> Seen;
  std::unordered_set<const TObject*> Deleted;
  for (int i = Count() - 1; i >= 0; --i) {
    TObject* Object = FItems[static_cast<size_t>(i)].Object;
    if (Deleted.count(Object)) {
      Delete(i);
      continue;
    }
    TDataRow* Row = GetDataRow(i);
    if (!Row) continue;  // no row, or a sub-total row: nothing to select, copy or delete
    if (!Seen.insert(Row).second) continue;
    if (!C->AcceptsRow(Row, nullptr)) continue;
    switch (Mode) {
      case srmSelect:
        Dest->InsertObject(0, "", Row);
        break;
      case srmCopy:
        Dest->InsertObject(0, "", Row->CreateCopy().release());
        break;
      case srmMove:
        Dest->InsertObject(0, "", Row->CreateCopy().release());
        Delete(i);
        Deleted.insert(Row);
        Row->DeleteRow();
        break;
      case srmDelete:
        Delete(i);
        Deleted.insert(Row);
        Row->DeleteRow();
        break;
    }
  }
}

}  // namespace translator
