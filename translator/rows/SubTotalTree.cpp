#include "translator/rows/SubTotalTree.h"

#include <memory>
#include <unordered_set>

#include "translator/conditions/Condition.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/GetRows.h"
#include "translator/rows/RowSortOrder.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::IntToStr;
using platform::rtl::TStrings;

// ---- The tree's shape ----------------------------------------------------------------------

TPutResult TSubTotalTree::Insert(TSubTotalRow& S, TDataRow* Row, TPutAction PutAction) {
  const TValue Key = S.LevelValueOf(Row);
  int Index;
  const bool Found = S.FindChild(Key, Index);
  if (!S.IsLowestLevel()) {
    TSubTotalRow* Child = Found ? AsSubTotalRow(S.FChildren.Row(Index)) : nullptr;
    if (!Child) {
      TAbstractRowStorage* Storage = S.Storage();
      auto New = Storage->CreateSubTotalRow(
          &S, Key, Storage->GetTreeKey(S.GetLevel() + 1)->GetDefaultVisibility());
      Child = New.get();
      if (Found)
        S.FChildren.SetRow(Index, New.release());
      else
        S.FChildren.Insert(Index, Key, New.release(), true);
    }
    return Insert(*Child, Row, PutAction);
  }
  if (!Found) {
    AdoptRow(S, Row, Key, Index, false);
    return prOk;
  }
  return PutRow(S, Row, Index, PutAction);
}

void TSubTotalTree::AdoptRow(TSubTotalRow& S, TDataRow* Row, const TValue& Key, int Index,
                             bool Found) {
  if (Found)
    S.FChildren.SetRow(Index, Row);
  else
    S.FChildren.Insert(Index, Key, Row, false);
  Row->SetTreeLinks(S.Storage(), &S);
  S.Invalidate();
}

TPutResult TSubTotalTree::PutRow(TSubTotalRow& S, TDataRow* Row, int Index, TPutAction PutAction) {
  auto* Present = static_cast<TDataRow*>(S.FChildren.Row(Index));
  // An empty slot (a row deleted without pruning) holds no row: its key is free.
  if (!Present) {
    AdoptRow(S, Row, TValue{}, Index, true);
    return prOk;
  }
  auto Replace = [&] {
    // The present row empties its own slot, found by its key, and is deleted by its state;
    // the slot keeps the key for the new row.
    Present->Delete(false);
    AdoptRow(S, Row, TValue{}, Index, true);
  };
  switch (PutAction) {
    case paInsert:
    case paReinsert:
      return prKeyConflict;
    case paReplace:
      Replace();
      return prKeyOverwrited;
    case paReplaceIfChanged: {
      bool Changed = false;
      TDataTable* Table = S.DataTable();
      for (int i = Table->KeyCount(); !Changed && i < Table->GetFieldCount(); ++i) {
        TDataField* Field = Table->GetField(i);
        if (Field &&
            !Field->DataType()->SameValue(Row->GetFieldValue(Field), Present->GetFieldValue(Field)))
          Changed = true;
      }
      if (!Changed) return prCannotAdd;
      Replace();
      return prKeyOverwrited;
    }
    case paAddValues:
    case paAddKeepNew:
    case paAddFillEmpty:
    case paAddKeepOld: {
      static constexpr TAddValuesMode Modes[] = {avStrict, avKeepOwn, avFillEmpty, avTakeSource};
      try {
        Row->AddValues(Present, Modes[PutAction - paAddValues]);
        Replace();
      } catch (const std::exception&) {
        return prCannotAdd;
      }
      return prRowsAdded;
    }
    default:
      RaiseDataError("PutRow", "Unknown PutAction (" + IntToStr(PutAction) + ")!");
  }
}

bool TSubTotalTree::RemoveRow(TSubTotalRow& S, TAbstractRow* Row) {
  int Index;
  if (S.FTreeKey->IsLeaf())
    Index = S.FChildren.IndexOfRow(Row);  // rows without a key are found by themselves
  else if (!S.FindChild(S.LevelValueOf(Row), Index))
    Index = -1;
  if (Index < 0) return false;
  TAbstractRow* Child = S.FChildren.Row(Index);
  if (!S.IsLowestLevel()) {
    TSubTotalRow* SubTotal = AsSubTotalRow(Child);
    if (!SubTotal || !RemoveRow(*SubTotal, Row)) return false;
    if (SubTotal->GetChildCount() == 0) {
      S.FChildren.Delete(Index);
      TSubTotalRow::Discard(SubTotal);
    }
    return true;
  }
  // Only the row itself leaves: another row under the same key stays where it is.
  if (Child != Row) return false;
  S.FChildren.Delete(Index);
  Row->SetTreeLinks(nullptr, nullptr);
  S.Invalidate();
  return true;
}

void TSubTotalTree::RemoveChild(TSubTotalRow& S, TAbstractRow* Row, bool Recursive) {
  const int Index = S.IndexOfChild(Row);
  if (Index >= 0) {
    if (S.Storage()) S.Storage()->RowChanged(rcDelete, Row, -1);
    S.FChildren.Delete(Index);
    if (TSubTotalRow* SubTotal = AsSubTotalRow(Row))
      TSubTotalRow::Discard(SubTotal);
    else
      Row->SetTreeLinks(nullptr, nullptr);
  }
  S.Invalidate();
  if (Recursive && S.FChildren.Count() == 0 && S.Parent()) RemoveChild(*S.Parent(), &S, true);
}

void TSubTotalTree::EmptySlotOf(TSubTotalRow& S, TAbstractRow* Row) {
  const int Index = S.IndexOfChild(Row);
  if (Index >= 0) S.FChildren.ClearSlot(Index);
  S.Invalidate();
}

TAbstractRow* TSubTotalTree::ExtractChild(TSubTotalRow& S, int Index) {
  TAbstractRow* Row = S.FChildren.Row(Index);
  S.FChildren.Delete(Index);
  return Row;
}

void TSubTotalTree::Prune(TSubTotalRow& S) {
  const bool Lowest = S.IsLowestLevel();
  for (int i = S.FChildren.Count() - 1; i >= 0; --i) {
    TAbstractRow* Child = S.FChildren.Row(i);
    if (!Child)
      S.FChildren.Delete(i);
    else if (!Lowest && AsSubTotalRow(Child)->GetChildCount() == 0)
      RemoveChild(S, Child, false);
  }
}

// ---- The steps of a get-rows walk ----------------------------------------------------------

bool TSubTotalTree::NeedsSort(const TSubTotalRow& S, bool Sorted) {
  const TRowStorageTreeKey* Level = S.FTreeKey;
  return Sorted && (Level->SortField() != Level->Field() || Level->Descending());
}

void TSubTotalTree::VisitChild(TSubTotalRow& S, TGetRowsHandler* Handler, TStrings* List,
                               bool SortNeeded, TAbstractRow* Child) {
  if (AsSubTotalRow(Child) || Handler->Condition->AcceptsRow(Child, nullptr))
    PassChild(S, Handler, List, SortNeeded, Child);
}

void TSubTotalTree::VisitChildByValue(TSubTotalRow& S, TGetRowsHandler* Handler, TStrings* List,
                                      bool SortNeeded, TAbstractRow* Child) {
  // A level whose field was freed has no field to test a value for: the rows are tested.
  if (!S.FTreeKey->Field()) return VisitChild(S, Handler, List, SortNeeded, Child);
  VisitChildWithValue(S, Handler, List, SortNeeded, Child, S.LevelValueOf(Child));
}

void TSubTotalTree::VisitChildWithValue(TSubTotalRow& S, TGetRowsHandler* Handler, TStrings* List,
                                        bool SortNeeded, TAbstractRow* Child, const TValue& Value) {
  TDataField* Field = S.FTreeKey->Field();
  if (!Field) return VisitChild(S, Handler, List, SortNeeded, Child);
  if (!Handler->Condition->AcceptsValue(Field, Value)) return;
  if (S.IsLowestLevel()) {
    // Whether rows are checked follows the condition as it reads now.
    Handler->Resettle();
    if (Handler->CheckRows && !Handler->Condition->AcceptsRow(Child, nullptr)) return;
  }
  PassChild(S, Handler, List, SortNeeded, Child);
}

void TSubTotalTree::PassChild(TSubTotalRow& S, TGetRowsHandler* Handler, TStrings* List,
                              bool SortNeeded, TAbstractRow* Child) {
  if (SortNeeded)
    AddToList(List, Child);
  else
    HandleRow(S, Handler, Child);
}

namespace {
// Visit(Child) for every child of S that holds a row, by position with the count read once; a
// visit may take S out of the tree, and then the rest of its children are gone with it (S
// leaving counts as a change of its children: only then is it looked at).
template <class Visit>
void ForEachChild(const TSubTotalRow& S, const TSubTotalChildren& Children, Visit&& V) {
  Children.VisitRows(
      Children.Count(),
      [&](int, TAbstractRow* Child) {
        if (Child) V(Child);
      },
      [&] { return S.LeftTree(); });
}
}  // namespace

void TSubTotalTree::VisitChildren(TSubTotalRow& S, TGetRowsHandler* Handler, TStrings* List,
                                  bool SortNeeded) {
  ForEachChild(S, S.FChildren, [&](TAbstractRow* Child) {
    if (Handler->CanTestValues)
      VisitChildByValue(S, Handler, List, SortNeeded, Child);
    else
      VisitChild(S, Handler, List, SortNeeded, Child);
  });
}

void TSubTotalTree::VisitChildrenTested(TSubTotalRow& S, TGetRowsHandler* Handler,
                                        const std::function<bool(const TValue&)>& LevelTest,
                                        const std::function<bool(TAbstractRow*)>& RowTest) {
  const bool TestRows = S.IsLowestLevel() && Handler->CheckRows;
  const TCondition& Condition = *Handler->Condition;
  const uint32_t Settled = Condition.ChangeCount();
  ForEachChild(S, S.FChildren, [&](TAbstractRow* Child) {
    if (Condition.ChangeCount() != Settled)
      return VisitChildByValue(S, Handler, nullptr, false, Child);
    if (LevelTest) {
      const TValue Value = S.LevelValueOf(Child);
      if (Condition.ChangeCount() != Settled)
        return VisitChildWithValue(S, Handler, nullptr, false, Child, Value);
      if (!LevelTest(Value)) return;
    }
    if (TestRows && !RowTest(Child)) return;
    HandleRow(S, Handler, Child);
  });
}

void TSubTotalTree::AddToList(TStrings* List, TAbstractRow* Row) { List->AddObject("", Row); }

void TSubTotalTree::HandleSorted(TSubTotalRow& S, TGetRowsHandler* Handler, TStrings* List) {
  S.LevelSortOrder()->Sort(S.DataTable(), *List);
  // Handing a child on may change S's children (the results' change event): once the list of
  // them changed otherwise than by the walk's own delete of the child it handed on, a child
  // from List is handed on only while S still holds it.
  const TSubTotalChildren& Children = S.FChildren;
  uint64_t Known = Children.ChangeCount();
  std::unordered_set<const platform::rtl::TObject*> Held;
  bool Checked = false;
  for (int i = 0; i < List->Count() && !S.LeftTree(); ++i) {
    const platform::rtl::TObject* Item = List->GetObject(i);  // compared before it is read
    if (Children.ChangeCount() != Known) {
      Held.clear();
      Children.VisitRows(Children.Count(), [&](int, TAbstractRow* Child) { Held.insert(Child); });
      Known = Children.ChangeCount();
      Checked = true;
    }
    if (Checked && !Held.count(Item)) continue;
    auto* Row = static_cast<TAbstractRow*>(List->GetObject(i));
    // A deleting walk empties the slot of the data row it hands on (and may free the row): one
    // change, which takes no other child away.
    const bool OwnChange = Handler->Mode >= 2 && !Row->IsSubTotal();
    const uint64_t Before = Children.ChangeCount();
    HandleRow(S, Handler, Row);
    if (OwnChange && Children.ChangeCount() == Before + 1) Known = Before + 1;
  }
}

void TSubTotalTree::HandleRow(TSubTotalRow& S, TGetRowsHandler* Handler, TAbstractRow* Row) {
  if (TSubTotalRow* SubTotal = AsSubTotalRow(Row)) {
    Handler->Run(SubTotal);
    return;
  }
  auto* Data = static_cast<TDataRow*>(Row);
  if (Handler->Mode == 0) {
    Handler->Results->AddObject("", Data);
    return;
  }
  std::unique_ptr<TDataRow> Copy;
  if (Handler->Mode <= 2) {
    Copy = S.Storage()->CreateRow();
    Copy->CopyContents(Data);
  }
  // Deleted before the copy reaches the results, whose change event may free the row.
  if (Handler->Mode >= 2) Data->Delete(false);
  if (Copy) {
    Handler->Results->AddObject("", Copy.get());
    Copy.release();  // the caller's now
  }
}

void TSubTotalTree::CollectIndexedRows(TSubTotalRow& S, TGetRowsHandler* Handler,
                                       const TValue& KeyValue) {
  int Index;
  if (S.FindChild(KeyValue, Index))
    if (TAbstractRow* Child = S.FChildren.Row(Index)) HandleRow(S, Handler, Child);
}

bool TSubTotalTree::SubTotalAccepted(TAbstractRow* Child, TGetRowsHandler* Handler) {
  return Handler->Condition->AcceptsSubTotal(Handler, static_cast<TSubTotalRow*>(Child));
}

}  // namespace translator
