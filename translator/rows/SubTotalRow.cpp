#include "translator/rows/SubTotalRow.h"

#include "translator/conditions/Condition.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/GetRows.h"
#include "translator/rows/RowSortOrder.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalHandler.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataTable.h"
#include "translator/values/StringType.h"

namespace translator {

using platform::rtl::IntToStr;
using platform::rtl::TStringList;
using platform::rtl::TStrings;

namespace {
TAbstractRowStorage* CheckedStorage(TAbstractRowStorage* Storage) {
  RTL_ASSERT(Storage != nullptr, "TSubTotalRow.Create: Storage <> nil");
  return Storage;
}

TRowStorageTreeKey* LevelOf(TAbstractRowStorage* Storage, TSubTotalRow* Parent) {
  return Storage->GetTreeKey(Parent ? Parent->GetLevel() + 1 : 0);
}

// Data-row children of a level whose field is a table field that stores its value carry their
// key in their own buffer; every other child keeps a copy of its key (a computed key's slot
// does not hold the value the rows are filed by).
int ChildKeyIndex(TAbstractRowStorage* Storage, TRowStorageTreeKey* Level) {
  const TDataField* Field = Level->Field();
  const bool Stored = Field && !Field->IsFictive() && !Field->IsCalculated();
  return Stored && Level->Level() >= Storage->GetTreeKeyCount() - 1 ? Level->FieldIndex() : -1;
}

TSubTotalRow* AsSubTotal(TAbstractRow* Row) { return dynamic_cast<TSubTotalRow*>(Row); }

// A key text as the value a level's children are searched with. A text read as a number or a
// date by every comparison is read once; a text level compares the text itself (a conversion
// to the level's sized type would cut a longer text and find the wrong child).
TValue KeyOfText(const TDataType* LevelType, const std::string& Text) {
  TValue Key = StringValue(Text);
  if (!LevelType || dynamic_cast<const TStringType*>(LevelType)) return Key;
  return LevelType->ConvertValue(Key);
}
}  // namespace

TSubTotalRow::TSubTotalRow(TAbstractRowStorage* Storage, TSubTotalRow* Parent,
                           const TValue& KeyValue, bool Visible)
    : TAbstractRow(CheckedStorage(Storage)->GetDataTable()),
      FTreeKey(LevelOf(Storage, Parent)),
      FChildren(FTreeKey->DataType(), ChildKeyIndex(Storage, FTreeKey)) {
  if (TDataRow* Defaults = DataTable()->DefaultRow()) CopyBuffer(*Defaults);
  SetVisible(Visible);
  SetTreeLinks(Storage, Parent);
  if (Parent) {
    const int ParentLevel = Parent->GetLevel();
    // Values, not bytes: a long text of a level above lives in the parent's pool.
    for (int j = 0; j < ParentLevel; ++j) {
      const int Index = Storage->GetTreeKey(j)->FieldIndex();
      if (Index >= 0) WriteIndexValue(Index, Parent->ReadIndexValue(Index));
    }
    const int Index = Storage->GetTreeKey(ParentLevel)->FieldIndex();
    if (Index >= 0) WriteIndexValue(Index, KeyValue);
  }
  if (TCondition* KeyCriteria = Storage->GetKeyCriteria()) {
    for (int k = 0; k < DataTable()->KeyCount(); ++k) {
      TValue Value;
      TDataField* Key = DataTable()->GetField(k);
      if (Key && KeyCriteria->GetOnlyValue(Key, Value)) WriteIndexValue(k, Value);
    }
  }
}

TSubTotalRow::~TSubTotalRow() {
  for (int i = 0; i < FChildren.Count(); ++i) delete FChildren.Row(i);
}

bool TSubTotalRow::ContainsDataRows() const {
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i); Child && Child->ContainsDataRows()) return true;
  return false;
}

TSetResult TSubTotalRow::PutIndexValue(int Index, const TValue& Value, TSetAction /*SetAction*/) {
  if (!Storage()) HandleDataError(1, "Subtotals", "Subtotal isn't in a storage!");
  TDataField* Field = DataTable()->GetField(Index);
  if (!Field) return srInvalidValue;  // a freed field takes no values
  Storage()->GetSubTotalHandler()->SetSubTotalValue(Storage(), this, Field, Value);
  return srOk;
}

std::unique_ptr<TRowSortOrder> TSubTotalRow::LevelSortOrder() const {
  auto Order = std::make_unique<TRowSortOrder>();
  // A freed field gives no rule: the rows keep the order they came in.
  if (FTreeKey->SortField()) Order->Add(FTreeKey->SortField(), FTreeKey->Descending());
  if (FTreeKey->Field() && FTreeKey->Field() != FTreeKey->SortField())
    Order->Add(FTreeKey->Field(), false);
  return Order;
}

void TSubTotalRow::CollectRows(TStrings* Results, TCondition* Condition, bool Sorted) {
  if (Condition && !Condition->AcceptsRow(this, nullptr)) return;
  const bool After = Storage() && Storage()->SubTotalsAfterRows();
  if (Visible() && !After) Results->AddObject("", this);
  std::vector<TAbstractRow*> Order;
  Order.reserve(static_cast<size_t>(FChildren.Count()));
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i)) Order.push_back(Child);
  if (Sorted && FTreeKey->SortField() != FTreeKey->Field()) {
    TStringList List;
    for (TAbstractRow* Child : Order) List.AddObject("", Child);
    LevelSortOrder()->Sort(DataTable(), List);
    for (size_t i = 0; i < Order.size(); ++i)
      Order[i] = static_cast<TAbstractRow*>(List.GetObject(static_cast<int>(i)));
  } else if (Sorted && FTreeKey->Descending()) {
    std::reverse(Order.begin(), Order.end());
  }
  for (TAbstractRow* Child : Order) Child->CollectRows(Results, Condition, Sorted);
  if (Visible() && After) Results->AddObject("", this);
}

int TSubTotalRow::GetRowCount(TRowState State) const {
  int Count = 0;
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i)) Count += Child->GetRowCount(State);
  return Count;
}

int TSubTotalRow::GetLevel() const { return FTreeKey->Level(); }

void TSubTotalRow::PrepareFieldValue(TDataField* Field) {
  if (Field && Field->IsAggregable && !FComputed) CalcSubTotals();
}

void TSubTotalRow::CollectRowsInState(TStrings* Results, TRowState State) {
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i)) Child->CollectRowsInState(Results, State);
}

void TSubTotalRow::ExpandInList(TStrings* List, int& Position) {
  List->Delete(Position);
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (!Child) continue;
    List->InsertObject(Position, "", Child);
    Child->ExpandInList(List, Position);
  }
}

int TSubTotalRow::IndexOfField(const TDataField* Field) const {
  RTL_ASSERT(Field != nullptr, "TSubTotalRow.IndexOfField: Field <> nil");
  const int Index = DataTable()->IndexOfField(Field);
  if (Index < 0 || Index >= DataTable()->KeyCount()) return Index;
  for (int Level = 0; Level < GetLevel(); ++Level)
    if (Storage()->GetTreeKey(Level)->Field() == Field) return Index;
  TValue Value;
  if (KeyCriteriaValue(const_cast<TDataField*>(Field), Value)) return Index;
  return -1;
}

bool TSubTotalRow::CanModifyField(TDataField* Field, std::string& Reason) {
  TSubTotalHandler* Handler =
      Storage() ? Storage()->GetSubTotalHandler() : DefaultSubTotalHandler();
  return Handler->CanSetValue(Storage(), this, Field, Reason);
}

bool TSubTotalRow::IsModified() const {
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i); Child && Child->IsModified()) return true;
  return false;
}

bool TSubTotalRow::IsVisibleTree() const {
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (Child && !Child->Visible() && !Child->IsVisibleTree()) return false;
  }
  return true;
}

bool TSubTotalRow::FieldHasValue(TDataField* Field) {
  RTL_ASSERT(Field != nullptr, "TSubTotalRow.FieldHasValue: Field <> nil");
  const int Index = DataTable()->IndexOfField(Field);
  if (Index < 0) return Field->HasValueOnSubTotal(this);
  if (Index >= DataTable()->KeyCount()) return Field->IsAggregable;
  return IndexOfField(Field) >= 0;
}

bool TSubTotalRow::FindChild(const TValue& KeyValue, int& Index) const {
  return FChildren.Find(KeyValue, Index);
}

int TSubTotalRow::AddChild(const TValue& KeyValue, TAbstractRow* Row) {
  int Index;
  if (FChildren.Find(KeyValue, Index)) {
    if (!FChildren.Row(Index)) FChildren.SetRow(Index, Row);
    return Index;
  }
  FChildren.Insert(Index, KeyValue, Row, AsSubTotal(Row) != nullptr);
  return Index;
}

int TSubTotalRow::IndexOfChild(const TAbstractRow* Row) const {
  try {
    int Index;
    if (FChildren.Find(LevelValueOf(const_cast<TAbstractRow*>(Row)), Index) &&
        FChildren.Row(Index) == Row)
      return Index;
  } catch (const std::exception&) {
    // a key that cannot be read: search by the row itself
  }
  return FChildren.IndexOfRow(Row);
}

bool TSubTotalRow::IsLowestLevel() const { return GetLevel() >= Storage()->GetTreeKeyCount() - 1; }

void TSubTotalRow::ClearChildren() {
  for (int i = 0; i < FChildren.Count(); ++i) delete FChildren.Row(i);
  FChildren.Clear();
  Invalidate();
}

void TSubTotalRow::CalcSubTotals() {
  if (FComputed) return;
  TSubTotalHandler* Handler =
      Storage() ? Storage()->GetSubTotalHandler() : DefaultSubTotalHandler();
  Handler->CalcSubTotalsFor(
      Storage(), this, [this](int Index, const TValue& Value) { WriteIndexValue(Index, Value); });
  FComputed = true;
}

void TSubTotalRow::Invalidate() {
  // Every ancestor: a stale row may lie below a computed one, since a handler need not read
  // the sub-total rows between a row and its data rows.
  for (TSubTotalRow* Row = this; Row; Row = Row->Parent()) Row->FComputed = false;
}

TValue TSubTotalRow::SumChildValues(TDataField* Field) {
  TValue Sum;
  bool Any = false;
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (!Child) continue;
    Sum = Any ? Field->DataType()->Sum(Sum, Child->GetFieldValue(Field))
              : Child->GetFieldValue(Field);
    Any = true;
  }
  return Any ? Sum : DoubleValue(0.0);
}

bool TSubTotalRow::GetKeyValue(const TDataField* Field, TValue& Value) const {
  TSubTotalRow* Above = Parent();
  if (!Above) return false;
  if (Above->FTreeKey->Field() == Field) {
    // A level the table cannot hold has its value only here: finding this row by that value
    // would ask this very question again, so the row is searched for itself.
    const int Index = Above->FTreeKey->FieldIndex() >= 0 ? Above->IndexOfChild(this)
                                                         : Above->FChildren.IndexOfRow(this);
    if (Index < 0) return false;
    Value = Above->FChildren.Key(Index);
    return true;
  }
  return Above->GetKeyValue(Field, Value);
}

TValue TSubTotalRow::GetTreeKeyValue(TAbstractRow* Row, int Level) {
  if (!Row->Storage()) return Row->GetIndexValue(Level);
  return Row->Storage()->GetTreeKey(Level)->GetString(Row);
}

TDataField* TSubTotalRow::GetTreeKeyField(TAbstractRow* Row, int Level) {
  if (!Row->Storage()) return Row->DataTable()->GetField(Level);
  return Row->Storage()->GetTreeKey(Level)->Field();
}

void TSubTotalRow::SetChildrenVisible(bool Visible, bool Recursive) {
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (!Child) continue;
    Child->SetVisible(Visible);
    if (Recursive)
      if (TSubTotalRow* SubTotal = AsSubTotal(Child)) SubTotal->SetChildrenVisible(Visible, true);
  }
}

void TSubTotalRow::SetLevelVisibility(int Level, bool Visible) {
  const int Own = GetLevel();
  if (Level == Own) {
    SetVisible(Visible);
  } else if (Level == Own + 1) {
    for (int i = 0; i < FChildren.Count(); ++i)
      if (TAbstractRow* Child = FChildren.Row(i)) Child->SetVisible(Visible);
  } else if (Level > Own + 1) {
    for (int i = 0; i < FChildren.Count(); ++i)
      if (TSubTotalRow* SubTotal = AsSubTotal(FChildren.Row(i)))
        SubTotal->SetLevelVisibility(Level, Visible);
  }
}

TAbstractRow* TSubTotalRow::LocateByKeyTexts(const std::vector<std::string>& Keys,
                                             size_t Position) {
  if (Position >= Keys.size()) return nullptr;  // the texts ran out above the rows
  int Index;
  if (!FindChild(KeyOfText(FChildren.DataType(), Keys[Position]), Index)) return nullptr;
  TAbstractRow* Child = FChildren.Row(Index);
  if (!Child || IsLowestLevel()) return Child;
  return static_cast<TSubTotalRow*>(Child)->LocateByKeyTexts(Keys, Position + 1);
}

bool TSubTotalRow::ExistsByKeyTexts(const std::vector<std::string>& Keys, size_t Position) {
  if (Position >= Keys.size()) return ContainsDataRows();
  int Index;
  if (!FindChild(KeyOfText(FChildren.DataType(), Keys[Position]), Index)) return false;
  TAbstractRow* Child = FChildren.Row(Index);
  if (!Child) return false;
  if (IsLowestLevel()) return true;
  return static_cast<TSubTotalRow*>(Child)->ExistsByKeyTexts(Keys, Position + 1);
}

TAbstractRow* TSubTotalRow::LocateByRowValues(TAbstractRow* Row,
                                              const std::vector<TDataField*>& Fields) {
  TDataField* Field = FTreeKey->Field();
  for (TDataField* Candidate : Fields)
    if (Candidate && Candidate->LookupKey() == Field) {
      Field = Candidate;
      break;
    }
  TValue Value;
  bool HasValue = true;
  try {
    Value = Row->GetFieldValue(Field);
  } catch (const std::exception&) {
    HasValue = false;
  }
  auto ReportAmbiguity = [&] {
    HandleDataError(2, "LocateByRowValues",
                    "TSubTotalRow.LocateByRowValues: Found multiple matching values for " +
                        Row->DataTable()->TableName() + "Row " + Row->ToString() +
                        " when looking for match in table " + DataTable()->TableName() + ".");
    return nullptr;
  };
  if (HasValue) {
    int Index;
    if (!FindChild(Value, Index)) return nullptr;
    TAbstractRow* Child = FChildren.Row(Index);
    if (!Child || IsLowestLevel()) return Child;
    return static_cast<TSubTotalRow*>(Child)->LocateByRowValues(Row, Fields);
  }
  TAbstractRow* Found = nullptr;
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (!Child) continue;
    TAbstractRow* Answer =
        IsLowestLevel() ? Child : static_cast<TSubTotalRow*>(Child)->LocateByRowValues(Row, Fields);
    if (!Answer) continue;
    if (Found) return ReportAmbiguity();
    Found = Answer;
  }
  return Found;
}

TValue TSubTotalRow::LevelValueOf(TAbstractRow* Row) const {
  if (FTreeKey->IsLeaf()) return TValue{};  // a storage without levels keeps its rows unkeyed
  return FTreeKey->GetString(Row);
}

TPutResult TSubTotalRow::InsertRow(TDataRow* Row, TPutAction PutAction) {
  return Insert(Row, PutAction);
}

TPutResult TSubTotalRow::InsertOrUpdateRow(TDataRow* Row, TPutAction PutAction) {
  return Insert(Row, PutAction);
}

TPutResult TSubTotalRow::Insert(TDataRow* Row, TPutAction PutAction) {
  const TValue Key = LevelValueOf(Row);
  int Index;
  const bool Found = FindChild(Key, Index);
  if (!IsLowestLevel()) {
    TSubTotalRow* Child = Found ? AsSubTotal(FChildren.Row(Index)) : nullptr;
    if (!Child) {
      auto New = Storage()->CreateSubTotalRow(
          this, Key, Storage()->GetTreeKey(GetLevel() + 1)->GetDefaultVisibility());
      Child = New.get();
      if (Found)
        FChildren.SetRow(Index, New.release());
      else
        FChildren.Insert(Index, Key, New.release(), true);
    }
    return Child->Insert(Row, PutAction);
  }
  if (!Found) {
    AdoptRow(Row, Key, Index, false);
    return prOk;
  }
  return PutRow(Row, Index, PutAction);
}

void TSubTotalRow::AdoptRow(TDataRow* Row, const TValue& Key, int Index, bool Found) {
  if (Found)
    FChildren.SetRow(Index, Row);
  else
    FChildren.Insert(Index, Key, Row, false);
  Row->SetTreeLinks(Storage(), this);
  Invalidate();
}

TPutResult TSubTotalRow::PutRow(TDataRow* Row, int Index, TPutAction PutAction) {
  auto* Present = static_cast<TDataRow*>(FChildren.Row(Index));
  auto Replace = [&] {
    // The present row empties its own slot, found by its key, and is deleted by its state;
    // the slot keeps the key for the new row.
    if (Present) Present->Delete(false);
    AdoptRow(Row, TValue{}, Index, true);
  };
  switch (PutAction) {
    case paInsert:
    case paReinsert:
      return prKeyConflict;
    case paReplace:
      Replace();
      return prKeyOverwrited;
    case paReplaceIfChanged: {
      bool Changed = Present == nullptr;
      TDataTable* Table = DataTable();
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
        if (Present) Row->AddValues(Present, Modes[PutAction - paAddValues]);
        Replace();
      } catch (const std::exception&) {
        return prCannotAdd;
      }
      return prRowsAdded;
    }
    default:
      HandleDataError(1, "PutRow", "Unknown PutAction (" + IntToStr(PutAction) + ")!");
      return prCannotAdd;
  }
}

bool TSubTotalRow::RemoveRow(TAbstractRow* Row) {
  int Index;
  if (FTreeKey->IsLeaf())
    Index = FChildren.IndexOfRow(Row);  // rows without a key are found by themselves
  else if (!FindChild(LevelValueOf(Row), Index))
    Index = -1;
  if (Index < 0) return false;
  TAbstractRow* Child = FChildren.Row(Index);
  if (!IsLowestLevel()) {
    TSubTotalRow* SubTotal = AsSubTotal(Child);
    if (!SubTotal || !SubTotal->RemoveRow(Row)) return false;
    if (SubTotal->GetChildCount() == 0) {
      FChildren.Delete(Index);
      delete SubTotal;
    }
    return true;
  }
  // Only the row itself leaves: another row under the same key stays where it is.
  if (Child != Row) return false;
  FChildren.Delete(Index);
  Row->SetTreeLinks(nullptr, nullptr);
  Invalidate();
  return true;
}

void TSubTotalRow::RemoveChild(TAbstractRow* Row, bool Recursive) {
  const int Index = IndexOfChild(Row);
  if (Index >= 0) {
    if (Storage()) Storage()->RowChanged(rcDelete, Row, -1);
    FChildren.Delete(Index);
    if (TSubTotalRow* SubTotal = AsSubTotal(Row))
      delete SubTotal;
    else
      Row->SetTreeLinks(nullptr, nullptr);
  }
  Invalidate();
  if (Recursive && FChildren.Count() == 0 && Parent()) Parent()->RemoveChild(this, true);
}

void TSubTotalRow::EmptySlotOf(TAbstractRow* Row) {
  const int Index = IndexOfChild(Row);
  if (Index >= 0) FChildren.ClearSlot(Index);
  Invalidate();
}

TAbstractRow* TSubTotalRow::ExtractChild(int Index) {
  TAbstractRow* Row = FChildren.Row(Index);
  FChildren.Delete(Index);
  return Row;
}

bool TSubTotalRow::NeedsSort(bool Sorted) const {
  return Sorted && (FTreeKey->SortField() != FTreeKey->Field() || FTreeKey->Descending());
}

void TSubTotalRow::VisitChild(TGetRowsHandler* Handler, TStrings* List, bool SortNeeded,
                              TAbstractRow* Child) {
  if (AsSubTotal(Child) || Handler->Condition->AcceptsRow(Child, nullptr))
    PassChild(Handler, List, SortNeeded, Child);
}

void TSubTotalRow::VisitChildByValue(TGetRowsHandler* Handler, TStrings* List, bool SortNeeded,
                                     TAbstractRow* Child) {
  // A level whose field was freed has no field to test a value for: the rows are tested.
  if (!FTreeKey->Field()) return VisitChild(Handler, List, SortNeeded, Child);
  if (!Handler->Condition->AcceptsValue(FTreeKey->Field(), LevelValueOf(Child))) return;
  if (IsLowestLevel() && Handler->CheckRows && !Handler->Condition->AcceptsRow(Child, nullptr))
    return;
  PassChild(Handler, List, SortNeeded, Child);
}

void TSubTotalRow::PassChild(TGetRowsHandler* Handler, TStrings* List, bool SortNeeded,
                             TAbstractRow* Child) {
  if (SortNeeded)
    AddToList(List, Child);
  else
    HandleRow(Handler, Child);
}

void TSubTotalRow::AddToList(TStrings* List, TAbstractRow* Row) { List->AddObject("", Row); }

void TSubTotalRow::HandleSorted(TGetRowsHandler* Handler, TStrings* List) {
  LevelSortOrder()->Sort(DataTable(), *List);
  for (int i = 0; i < List->Count(); ++i)
    HandleRow(Handler, static_cast<TAbstractRow*>(List->GetObject(i)));
}

void TSubTotalRow::HandleRow(TGetRowsHandler* Handler, TAbstractRow* Row) {
  if (TSubTotalRow* SubTotal = AsSubTotal(Row)) {
    Handler->Run(SubTotal);
    return;
  }
  auto* Data = static_cast<TDataRow*>(Row);
  if (Handler->Mode == 1 || Handler->Mode == 2) {
    std::unique_ptr<TDataRow> Copy = Storage()->CreateRow();
    Copy->CopyContents(Data);
    Handler->Results->AddObject("", Copy.get());
    Copy.release();  // the caller's now
  }
  if (Handler->Mode == 0)
    Handler->Results->AddObject("", Data);
  else if (Handler->Mode >= 2)
    Data->Delete(false);
}

void TSubTotalRow::CollectIndexedRows(TGetRowsHandler* Handler, const TValue& KeyValue) {
  int Index;
  if (FindChild(KeyValue, Index))
    if (TAbstractRow* Child = FChildren.Row(Index)) HandleRow(Handler, Child);
}

bool TSubTotalRow::SubTotalAccepted(TAbstractRow* Child, TGetRowsHandler* Handler) {
  return Handler->Condition->AcceptsSubTotal(Handler, static_cast<TSubTotalRow*>(Child));
}

void TSubTotalRow::Prune() {
  if (IsLowestLevel()) {
    for (int i = FChildren.Count() - 1; i >= 0; --i)
      if (!FChildren.Row(i)) FChildren.Delete(i);
    return;
  }
  for (int i = FChildren.Count() - 1; i >= 0; --i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (!Child)
      FChildren.Delete(i);
    else if (AsSubTotal(Child)->GetChildCount() == 0)
      RemoveChild(Child, false);
  }
}

}  // namespace translator
