#include "translator/rows/DataRowList.h"

#include <memory>
#include <unordered_set>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/SubTotalRow.h"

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

namespace {

// Deletes Row from its storage and answers the objects the delete took away: the row and the
// sub-total rows it left empty, which go with it. Only live rows are looked at afterwards: the
// root stays, and from it down each sub-total row is alive while its parent, alive itself,
// still holds it under the key it stood under before.
std::vector<const TObject*> DeleteFromStorage(TDataRow* Row) {
  struct TLink {
    TSubTotalRow* Parent;
    TSubTotalRow* Child;
    TValue Key;
  };
  std::vector<TLink> Above;  // nearest first; the root is never a child here
  TAbstractRow* Child = Row;
  for (TSubTotalRow* Parent = Row->Parent(); Parent != nullptr; Parent = Parent->Parent()) {
    if (Child != Row) {
      const int Index = Parent->IndexOfChild(Child);
      if (Index >= 0)
        Above.push_back({Parent, static_cast<TSubTotalRow*>(Child), Parent->GetChildKey(Index)});
    }
    Child = Parent;
  }
  Row->DeleteRow();
  std::vector<const TObject*> Gone{Row};
  bool Freed = false;
  for (auto It = Above.rbegin(); It != Above.rend(); ++It) {
    int Index;
    if (!Freed)
      Freed = !It->Parent->FindChild(It->Key, Index) || It->Parent->GetChild(Index) != It->Child;
    if (Freed) Gone.push_back(It->Child);
  }
  return Gone;
}

}  // namespace

void TDataRowList::SelectRows(platform::rtl::TStrings* Dest, TCondition* Criteria,
                              TSelectRowsMode Mode) {
  std::unique_ptr<TCriteria> Everything;
  TCondition* C = Criteria;
  if (!C) {
    Everything = std::make_unique<TCriteria>();
    C = Everything.get();
  }
  // Which items hold data rows is read before anything is deleted: a delete frees the sub-total
  // rows it empties, and an item of a freed row must not be looked at again.
  std::vector<TDataRow*> Rows(FItems.size());
  for (size_t i = 0; i < FItems.size(); ++i) Rows[i] = dynamic_cast<TDataRow*>(FItems[i].Object);
  // Selecting into this list itself: the accepted items go to its front when the walk ends
  // (however it ends: rows handled stay handled), in list order, each copy owned until then.
  struct TFront {
    TDataRowList& List;
    std::vector<std::pair<TObject*, std::unique_ptr<TDataRow>>> Items;
    ~TFront() {
      // Gathered backwards, each put at the front: the accepted rows end up in list order.
      for (auto& [Object, Copy] : Items) {
        List.InsertObject(0, "", Object);
        Copy.release();
      }
    }
  } Front{*this, {}};
  auto Hand = [&](std::unique_ptr<TDataRow> Copy, TDataRow* Row) {
    TObject* Object = Copy ? Copy.get() : Row;
    if (Dest == this) {
      if (FSorted) Error("SSortedListError");  // as inserting at the front would
      Front.Items.emplace_back(Object, std::move(Copy));
      return;
    }
    Dest->InsertObject(0, "", Object);
    // Taken: the destination owns the copy now (a refusal above has freed it).
    Copy.release();
  };
  // A row listed twice is handled at its last place only. Once deleted, its other places go
  // too, and so do the places of the sub-total rows the delete freed.
  std::unordered_set<const TObject*> Seen;
  std::unordered_set<const TObject*> Gone;
  auto Remove = [&](int i, TDataRow* Row) {
    Delete(i);
    for (const TObject* Object : DeleteFromStorage(Row)) Gone.insert(Object);
  };
  for (int i = Count() - 1; i >= 0; --i) {
    if (!Gone.empty() && Gone.count(FItems[static_cast<size_t>(i)].Object)) {
      Delete(i);
      continue;
    }
    TDataRow* Row = Rows[static_cast<size_t>(i)];
    if (!Row) continue;  // no row, or a sub-total row: nothing to select, copy or delete
    if (!Seen.insert(Row).second) continue;
    if (!C->AcceptsRow(Row, nullptr)) continue;
    switch (Mode) {
      case srmSelect:
        Hand(nullptr, Row);
        break;
      case srmCopy:
        Hand(Row->CreateCopy(), Row);
        break;
      case srmMove:
        Hand(Row->CreateCopy(), Row);
        Remove(i, Row);
        break;
      case srmDelete:
        Remove(i, Row);
        break;
    }
  }
  // The places of freed sub-total rows the walk had passed already (listed after their rows).
  for (int i = Count() - 1; i >= 0 && !Gone.empty(); --i)
    if (Gone.count(FItems[static_cast<size_t>(i)].Object)) Delete(i);
}

}  // namespace translator
