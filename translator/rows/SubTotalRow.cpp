/*
 * Implements the sub-total rows of a row storage's tree. A new row copies the table's default row,
 * then the key values of the levels above it, then the values its storage's key criteria pin down.
 * Aggregates are computed lazily through the storage's sub-total handler, or the shared default
 * one outside a storage, and FComputed records whether they are current; Invalidate clears it up
 * to the root. Writes into a row go to the handler, which spreads them or raises. While a get-rows
 * walk holds a row through TWalkPin, FWalks and FLeft let Discard put off freeing it until the
 * last walk leaves.
 */
#include "translator/rows/SubTotalRow.h"

#include "translator/conditions/Condition.h"
#include "translator/rows/ChildTotals.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/RowSortOrder.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalHandler.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataTable.h"
#include "translator/values/StringType.h"

namespace translator {

using platform::rtl::TStringList;
using platform::rtl::TStrings;

namespace {
// A row's tree key is the level its children are filed by, one below its parent's; the root, with
// no parent, gets level 0. A parent at level 1 gives level 2.
TRowStorageTreeKey* LevelOf(TAbstractRowStorage* Storage, TSubTotalRow* Parent) {
  return Storage->GetTreeKey(Parent ? Parent->GetLevel() + 1 : 0);
}

// Data-row children of a level whose field is a table field that stores its value carry their
// key in their own buffer; every other child keeps a copy of its key (a computed key's slot
// does not hold the value the rows are filed by).
int ChildKeyIndex(TAbstractRowStorage* Storage, TRowStorageTreeKey* Level) {
  // With three levels, a stored field at index 5 on level 2 gives 5; on level 1, or as a fictive
  // or calculated field, it gives -1.
  const TDataField* Field = Level->Field();
  const bool Stored = Field && !Field->IsFictive() && !Field->IsCalculated();
  return Stored && Level->Level() >= Storage->GetTreeKeyCount() - 1 ? Level->FieldIndex() : -1;
}

// A key text as the value a level's children are searched with. A text read as a number or a
// date by every comparison is read once; a text level compares the text itself (a conversion
// to the level's sized type would cut a longer text and find the wrong child).
TValue KeyOfText(const TDataType* LevelType, const std::string& Text) {
  // Key stays a text when the level has no type or a text type; otherwise it goes through the
  // type's conversion.
  TValue Key = StringValue(Text);
  if (!LevelType || dynamic_cast<const TStringType*>(LevelType)) return Key;
  return LevelType->ConvertValue(Key);
}
}  // namespace

TSubTotalRow::TSubTotalRow(TAbstractRowStorage* Storage, TSubTotalRow* Parent,
                           const TValue& KeyValue, bool Visible)
    : TAbstractRow(ASSIGNED_ASSERT(Storage, "TSubTotalRow.Create: Storage <> nil")->GetDataTable(),
                   SubTotalTag{}),
      FTreeKey(LevelOf(Storage, Parent)),
      FChildren(FTreeKey->DataType(), Storage->GetDataTable(), ChildKeyIndex(Storage, FTreeKey)) {
  // The defaults come first so that the key values written after them win.
  if (TDataRow* Defaults = DataTable()->DefaultRow()) CopyBuffer(*Defaults);
  SetVisible(Visible);
  SetTreeLinks(Storage, Parent);
  if (Parent) {
    const int ParentLevel = Parent->GetLevel();
    // Values, not bytes: a long text of a level above lives in the parent's pool.
    for (int j = 0; j < ParentLevel; ++j) {
      // A level whose FieldIndex is negative has no slot in the table, so its value is not copied.
      const int Index = Storage->GetTreeKey(j)->FieldIndex();
      if (Index >= 0) WriteIndexValue(Index, Parent->ReadIndexValue(Index));
    }
    // This row stands for the parent's level's key: under a parent at level 1, level 0 is copied
    // from the parent and level 1 takes KeyValue. The root writes no key values.
    const int Index = Storage->GetTreeKey(ParentLevel)->FieldIndex();
    if (Index >= 0) WriteIndexValue(Index, KeyValue);
  }
  if (TCondition* KeyCriteria = Storage->GetKeyCriteria()) {
    // Only the first KeyCount fields are tried, and only those the criteria allows a single value
    // for are written.
    for (int k = 0; k < DataTable()->KeyCount(); ++k) {
      TValue Value;
      TDataField* Key = DataTable()->GetField(k);
      if (Key && KeyCriteria->GetOnlyValue(Key, Value)) WriteIndexValue(k, Value);
    }
  }
}

TSubTotalRow::~TSubTotalRow() { FreeChildren(); }

// Sub-total children go through Discard so a walk below one keeps it alive; data rows are deleted
// directly.
void TSubTotalRow::FreeChildren() {
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (TSubTotalRow* SubTotal = AsSubTotalRow(Child))
      Discard(SubTotal);
    else
      delete Child;
  }
}

// ---- Walks ---------------------------------------------------------------------------------

void TSubTotalRow::TWalkPin::TooManyWalks() {
  platform::rtl::AssertFailed("TSubTotalRow.TWalkPin: Walks < 255", __FILE__, __LINE__);
}

// With no walk inside, the row is deleted at once, and its destructor frees the subtree.
void TSubTotalRow::Discard(TSubTotalRow* Row) {
  if (!Row) return;
  if (Row->FWalks == 0) {
    delete Row;
    return;
  }
  // Out of the tree: it names no parent, which need not outlive it.
  Row->SetTreeLinks(Row->Storage(), nullptr);
  // kFreedLast makes the last TWalkPin to leave delete the row.
  Row->FLeft = kFreedLast;
  Row->FChildren.NoteLeft();
  Row->CutOffWalksBelow();
}

// Each sub-total child with a walk is marked kGoneWithUp, and the marking goes on below it.
void TSubTotalRow::CutOffWalksBelow() {
  // A walk is in every row above the one it is in: rows no walk is in have none below them.
  for (int i = 0; i < FChildren.Count(); ++i) {
    TSubTotalRow* Child = AsSubTotalRow(FChildren.Row(i));
    if (!Child || Child->FWalks == 0) continue;
    Child->FLeft = kGoneWithUp;
    Child->FChildren.NoteLeft();
    Child->CutOffWalksBelow();
  }
}

void TSubTotalRow::ValuesChanged() { TChildTotals::ChildChanged(*this); }

bool TSubTotalRow::ContainsDataRows() const {
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i); Child && Child->ContainsDataRows()) return true;
  return false;
}

// A row outside a storage raises, and a field the table no longer has answers srInvalidValue. srOk
// is reached only when the handler did not raise.
TSetResult TSubTotalRow::PutIndexValue(int Index, const TValue& Value, TSetAction /*SetAction*/) {
  if (!Storage()) RaiseDataError("Subtotals", "Subtotal isn't in a storage!");
  TDataField* Field = DataTable()->GetField(Index);
  if (!Field) return srInvalidValue;  // a freed field takes no values
  Storage()->GetSubTotalHandler()->SetSubTotalValue(Storage(), this, Field, Value);
  return srOk;
}

// Rows sort by the level's sort field, in its direction, and then by the level's own field
// ascending when the two differ.
std::unique_ptr<TRowSortOrder> TSubTotalRow::LevelSortOrder() const {
  auto Order = std::make_unique<TRowSortOrder>();
  // A freed field gives no rule: the rows keep the order they came in.
  if (FTreeKey->SortField()) Order->Add(FTreeKey->SortField(), FTreeKey->Descending());
  if (FTreeKey->Field() && FTreeKey->Field() != FTreeKey->SortField())
    Order->Add(FTreeKey->Field(), false);
  return Order;
}

void TSubTotalRow::CollectRows(TStrings* Results, TCondition* Condition, bool Sorted) {
  // A rejected sub-total row drops its whole subtree from the listing.
  if (Condition && !Condition->AcceptsRow(this, nullptr)) return;
  const bool After = Storage() && Storage()->SubTotalsAfterRows();
  if (Visible() && !After) Results->AddObject("", this);
  std::vector<TAbstractRow*> Order;
  Order.reserve(static_cast<size_t>(FChildren.Count()));
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i)) Order.push_back(Child);
  // Children are kept in key order, so a sort is needed only when the sort field differs from the
  // key field; a descending sort by the key itself just reverses them.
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

// Empty slots count nothing; sub-total children count their own rows recursively.
int TSubTotalRow::GetRowCount(TRowState State) const {
  int Count = 0;
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i)) Count += Child->GetRowCount(State);
  return Count;
}

int TSubTotalRow::GetLevel() const { return FTreeKey->Level(); }

void TSubTotalRow::PrepareFieldValue(TDataField* Field) {
  // Only aggregable fields need the aggregates, so other reads do not force a computation.
  if (Field && Field->IsAggregable && !FComputed) CalcSubTotals();
}

void TSubTotalRow::CollectRowsInState(TStrings* Results, TRowState State) {
  for (int i = 0; i < FChildren.Count(); ++i)
    if (TAbstractRow* Child = FChildren.Row(i)) Child->CollectRowsInState(Results, State);
}

void TSubTotalRow::ExpandInList(TStrings* List, int& Position) {
  // This row's entry at Position is replaced by its children, each inserted at Position and then
  // asked to expand itself there.
  List->Delete(Position);
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (!Child) continue;
    List->InsertObject(Position, "", Child);
    Child->ExpandInList(List, Position);
  }
}

// Non-key fields keep their table index. A key field is answered only when a level above this row
// is filed by it or the key criteria pins it; otherwise it is -1, since this row holds no single
// value for it.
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

// The tree counts as visible unless some child is hidden and its own subtree is not visible
// either.
bool TSubTotalRow::IsVisibleTree() const {
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (Child && !Child->Visible() && !Child->IsVisibleTree()) return false;
  }
  return true;
}

// A field outside the table asks the field itself; a non-key field has a value only when it is
// aggregable; a key field follows IndexOfField.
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

// An entry that already holds a row keeps it, and Row is not stored. An empty slot is filled, and
// a missing key is inserted at the position Find gave.
int TSubTotalRow::AddChild(const TValue& KeyValue, TAbstractRow* Row) {
  int Index;
  if (FChildren.Find(KeyValue, Index)) {
    if (!FChildren.Row(Index)) FChildren.SetRow(Index, Row);
    return Index;
  }
  FChildren.Insert(Index, KeyValue, Row, AsSubTotalRow(Row) != nullptr);
  return Index;
}

// Key lookup is the fast path. It falls back to a search by pointer when the key cannot be read or
// the found entry holds another row.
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

// With three levels, a row at level 2 is the lowest, and its children are data rows.
bool TSubTotalRow::IsLowestLevel() const { return GetLevel() >= Storage()->GetTreeKeyCount() - 1; }

void TSubTotalRow::ClearChildren() {
  FreeChildren();
  FChildren.Clear();
  Invalidate();
}

// The setter writes through WriteIndexValue, not PutIndexValue, so computing does not trigger a
// spread. If the handler raises, FComputed stays false.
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
  for (TSubTotalRow* Row = this; Row; Row = Row->Parent()) {
    Row->FComputed = false;
    TChildTotals::ChildChanged(*Row);
  }
}

// An index of -1 makes SumOfChildren read each child through GetFieldValue.
TValue TSubTotalRow::SumChildValues(TDataField* Field) {
  TValue Sum;
  return SumOfChildren(Field, -1, Sum) ? Sum : DoubleValue(0.0);
}

// With an index, the parent's kept child totals are asked first. Otherwise the first child's value
// is taken as it is and each later one is added by the field's type: children 2, empty, 5 give 2,
// then 7.
bool TSubTotalRow::SumOfChildren(TDataField* Field, int Index, TValue& Sum) {
  bool Any = false;
  if (Index >= 0 && TChildTotals::Sum(*this, Field, Index, Sum, Any)) return Any;
  for (int i = 0; i < FChildren.Count(); ++i) {
    TAbstractRow* Child = FChildren.Row(i);
    if (!Child) continue;
    const TValue Value = Index >= 0 ? Child->GetIndexValue(Index) : Child->GetFieldValue(Field);
    Sum = Any ? Field->DataType()->Sum(Sum, Value) : Value;
    Any = true;
  }
  return Any;
}

// The search walks upward. The ancestor whose level field is Field keeps, in its child list, the
// key of the branch this row is under; the root answers false.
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
  // Outside a storage, Level is read as a table field index.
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
      if (TSubTotalRow* SubTotal = AsSubTotalRow(Child))
        SubTotal->SetChildrenVisible(Visible, true);
  }
}

// Level is absolute. At this row's level it sets the row itself, one below it sets the children,
// and deeper levels recurse through sub-total children. Levels above this row change nothing.
void TSubTotalRow::SetLevelVisibility(int Level, bool Visible) {
  const int Own = GetLevel();
  if (Level == Own) {
    SetVisible(Visible);
  } else if (Level == Own + 1) {
    for (int i = 0; i < FChildren.Count(); ++i)
      if (TAbstractRow* Child = FChildren.Row(i)) Child->SetVisible(Visible);
  } else if (Level > Own + 1) {
    for (int i = 0; i < FChildren.Count(); ++i)
      if (TSubTotalRow* SubTotal = AsSubTotalRow(FChildren.Row(i)))
        SubTotal->SetLevelVisibility(Level, Visible);
  }
}

// Keys holds one text per level starting at Position. A missing key or an empty slot answers nil,
// and texts past the lowest level are never read.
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
  // When the texts end above the data rows, the path exists only if something below this row holds
  // data rows.
  if (Position >= Keys.size()) return ContainsDataRows();
  int Index;
  if (!FindChild(KeyOfText(FChildren.DataType(), Keys[Position]), Index)) return false;
  TAbstractRow* Child = FChildren.Row(Index);
  if (!Child) return false;
  if (IsLowestLevel()) return true;
  return static_cast<TSubTotalRow*>(Child)->ExistsByKeyTexts(Keys, Position + 1);
}

// A field in Fields whose lookup key is this level's field is read instead of the level's own
// field.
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
  // When the value cannot be read, every child is searched, and a second match reports ambiguity
  // and answers nil.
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

}  // namespace translator
