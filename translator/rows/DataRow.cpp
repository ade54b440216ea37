#include "translator/rows/DataRow.h"

#include "translator/conditions/Condition.h"
#include "translator/rows/FieldRowAccess.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::IntToStr;
using platform::rtl::TStrings;

// A storage holds a million rows: each row with a short record is one 80-byte heap block.
static_assert(sizeof(TDataRow) <= 72, "a data row fits an 80-byte heap block");

TDataRow::TDataRow(TDataTable* DataTable)
    : TAbstractRow(ASSIGNED_ASSERT(DataTable, "TDataRow.Create: DataTable <> nil")) {
  DataTable->RowMade();
  if (TDataRow* Defaults = DataTable->DefaultRow()) CopyBuffer(*Defaults);
}

TDataRow::TDataRow(TDataTable* DataTable, DefaultRowTag)
    : TAbstractRow(ASSIGNED_ASSERT(DataTable, "TDataRow.Create: DataTable <> nil")) {
  for (int i = 0; i < DataTable->GetFieldCount(); ++i) {
    TDataField* Field = DataTable->GetField(i);
    if (Field && Field->DataType()) WriteIndexValue(i, Field->DefaultValue);
  }
}

std::unique_ptr<TDataRow> TDataRow::CreateDefaultRow(TDataTable* DataTable) {
  return std::unique_ptr<TDataRow>(new TDataRow(DataTable, DefaultRowTag{}));
}

TSetResult TDataRow::PutIndexValue(int Index, const TValue& Value, TSetAction SetAction) {
  INDEX_ASSERT(Index, DataTable()->GetFieldCount(),
               "TDataRow.SetIndexValue: (idx >= 0) and (idx < DataTable.FieldCount), idx: ");
  const TDataField* Field = DataTable()->GetField(Index);
  // A freed field takes no values: its slot keeps what rows hold there.
  if (!Field) return srInvalidValue;
  // Only reported: reads of a fictive key never look at the slot written here.
  if (Field->IsFictive())
    HandleDataError(2, "FictiveField", "Assignment to fictive fields are not allowed");
  try {
    return WriteValue(Index, Value, SetAction);
  } catch (const TypeException&) {
    throw;
  } catch (const std::exception&) {
    return srInvalidValue;
  }
}

TSetResult TDataRow::WriteValue(int Index, const TValue& Value, TSetAction SetAction) {
  const TValue Old = GetIndexValue(Index);
  TDataField* Field = DataTable()->GetField(Index);
  if (Field->DataType()->IsEqual(Old, Value)) return srOk;
  TAbstractRowStorage* Owner = Storage();
  if (Owner) {
    // A storage filtered by key criteria keeps only rows that they accept.
    if (!Owner->CanInsert()) {
      if (Index < DataTable()->KeyCount()) return srInvalidValue;
    } else if (TCondition* KeyCriteria = Owner->GetKeyCriteria()) {
      // A row may end in delete this: rows are made on the heap only.
      const std::unique_ptr<TDataRow> Changed = CreateCopy();
      Changed->SetIndexValue(Index, Value);
      if (!KeyCriteria->AcceptsRow(Changed.get(), nullptr)) return srInvalidValue;
    }
  }
  // A row standing in the tree moves, whatever state it was given: the tree stays sorted. One
  // the storage keeps among its deleted rows names the storage but has no parent, and is
  // written in place.
  const bool InTree = Parent() != nullptr;
  const bool KeyRoad = InTree && Owner->FindTreeKey(Field);
  TSetResult Result;
  if (KeyRoad) {
    Result = MoveToKey(Index, Old, Value, SetAction);
  } else {
    Result = WritePlain(Index, Value);
    // A level ordered by the field now lists the row, or a sub-total row above it, elsewhere:
    // the presentation list is rebuilt on its next use.
    if (InTree && Owner->IsLevelOrderedBy(Field)) NotifyModified();
  }
  if (Owner) Owner->StampChange();
  return Result;
}

TSetResult TDataRow::WritePlain(int Index, const TValue& Value) {
  if (DataTable()->GetField(Index)->IsAggregable) TSubTotalRow::InvalidateRow(Parent());
  WriteIndexValue(Index, Value);
  if (FState == rsUnchanged) FState = rsModified;
  return srOk;
}

// Moves the row to the place of its new key. Everything that can refuse is checked before the
// row leaves its place, and any failure after that puts it back as it was: a failed key
// change never loses the row.
TSetResult TDataRow::MoveToKey(int Index, const TValue& Old, const TValue& Value,
                               TSetAction SetAction) {
  TPutAction PutAction;
  switch (SetAction) {
    case saNoOverwrite:
      PutAction = paInsert;
      break;
    case saOverwrite:
      PutAction = paReplace;
      break;
    default:
      RaiseDataError("KeyUpdate",
                     "Unknown TSetAction " + IntToStr(static_cast<int>(SetAction)) + ")!");
  }
  const TDataType* Type = DataTable()->GetField(Index)->DataType();
  const TValue NewValue = Type->ConvertValue(Value);  // a value the field cannot hold raises here
  // A change the level's order cannot see (case in a case-insensitive level) keeps the place.
  if (Type->Compare(Old, NewValue) == 0) return WritePlain(Index, NewValue);

  TAbstractRowStorage* Owner = Storage();
  const TRowState OldState = FState;
  std::unique_ptr<TDataRow> Copy = Owner->CreateRow();
  Copy->CopyContents(this);
  Lock();
  if (TSubTotalRow* OldParent = Parent()) {
    const int Slot = OldParent->IndexOfChild(this);
    if (Slot >= 0) OldParent->ExtractChild(Slot);
  }
  SetTreeLinks(nullptr, nullptr);

  auto PutBack = [&] {
    if (Parent()) Owner->RemoveRowFromTree(this);
    WriteIndexValue(Index, Old);
    FState = rsExternControlled;
    Owner->PutRowInTree(this, paReinsert);
    FState = OldState;
    Unlock();
  };

  TPutResult Put;
  try {
    WriteIndexValue(Index, NewValue);
    FState = rsExternControlled;
    Put = Owner->PutRow(this, PutAction);
  } catch (...) {
    PutBack();
    throw;
  }
  switch (Put) {
    case prOk:
    case prKeyOverwrited: {
      // The copy stands for the old key once more and is deleted there: kept as a deleted row
      // when the row was read into the storage, freed when it was new.
      TDataRow* OldKeyRow = Copy.release();
      Owner->PutRowInTree(OldKeyRow, paReinsert);
      OldKeyRow->FState = OldState;
      OldKeyRow->Delete(true);
      Unlock();
      NotifyModified();
      return Put == prOk ? srOk : srKeyOverwrited;
    }
    case prValuesMissing:
    case prIllegalKeyValue:
      PutBack();
      return srInvalidValue;
    case prKeyConflict:
      PutBack();
      return srKeyConflict;
    default:
      PutBack();
      RaiseDataError("KeyUpdate", "Unknown TPutResult " + IntToStr(Put) + ")!");
  }
}

void TDataRow::CollectRows(TStrings* Results, TCondition* Condition, bool /*Sorted*/) {
  if (Visible() && (!Condition || Condition->AcceptsRow(this, nullptr)))
    Results->AddObject("", this);
}

int TDataRow::GetLevel() const {
  return Storage() ? Storage()->GetTreeKeyCount() : DataTable()->KeyCount();
}

void TDataRow::CollectRowsInState(TStrings* Results, TRowState State) {
  if (State == FState) Results->AddObject("", this);
}

void TDataRow::ExpandInList(TStrings* /*List*/, int& Position) { ++Position; }

bool TDataRow::CanModifyField(TDataField* /*Field*/, std::string& /*Reason*/) { return true; }

bool TDataRow::IsModified() const {
  return FState == rsModified || FState == rsDeleted || FState == rsInserted;
}

bool TDataRow::FieldHasValue(TDataField* Field) {
  try {
    GetFieldValue(Field);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TDataRow::Delete(bool Flag) {
  TAbstractRowStorage* Owner = Storage();
  if (Owner) Owner->RowChanged(rcDelete, this, -1);
  // A row with a parent stands in a tree, whatever its state says, and leaves it. Any other
  // rsDeleted row is kept by its caller already, and one the storage keeps among its deleted
  // rows (a storage but no parent) stays kept there once, whatever state it was given since.
  if (!Parent()) {
    if (FState == rsDeleted || Owner) {
      FState = rsDeleted;
      return;
    }
  } else if (Flag) {
    Parent()->RemoveChild(this, true);
  } else {
    Parent()->EmptySlotOf(this);
  }
  // The row has left the tree: no link may point at a sub-total row that pruning frees.
  SetTreeLinks(nullptr, nullptr);
  switch (FState) {
    case rsUnchanged:
    case rsModified:
    case rsDeleted:  // given to a row in the tree: kept as the deleted row it says it is
      FState = rsDeleted;
      if (Owner) Owner->AddDeletedRow(this);
      break;
    default:
      FState = rsDeleted;
      delete this;
      break;
  }
}

void TDataRow::CopyContents(const TDataRow* Source) {
  RTL_ASSERT(Source != nullptr, "TDataRow.CopyContents: SrcRow <> nil");
  if (FState != rsExternControlled)
    RaiseDataError("CopyRow", "Row must be rsExternControlled in order to perform CopyContents!");
  if (Source->DataTable() != DataTable())
    RaiseDataError("CopyRow", "Tried to copy rows of different type!");
  CopyBuffer(*Source);
}

std::unique_ptr<TDataRow> TDataRow::CreateCopy() const {
  auto Copy = std::make_unique<TDataRow>(DataTable());
  Copy->CopyContents(this);
  return Copy;
}

void TDataRow::SetDefaultsFrom(TAbstractRow* DefaultRow) {
  RTL_ASSERT(DefaultRow != nullptr, "TDataRow.SetDefaultsFrom: DefaultRow <> nil");
  if (FState != rsPending && FState != rsExternControlled)
    HandleDataError(2, "SetDefaultsFrom",
                    "SetDefaultsFrom called with nonExternControlled DataRow!");
  for (int i = 0; i < DataTable()->GetFieldCount(); ++i) {
    TDataField* Field = DataTable()->GetField(i);
    if (Field && !Field->IsFictive() && DefaultRow->IndexOfField(Field) >= 0)
      SetIndexValue(i, DefaultRow->GetFieldValue(Field));
  }
}

void TDataRow::AddValues(TAbstractRow* Source, TAddValuesMode Mode) {
  RTL_ASSERT(Source != nullptr, "TDataRow.AddValues: SourceRow <> nil");
  TDataTable* Table = DataTable();
  if (Mode == avStrict) {
    for (int i = Table->KeyCount(); i < Table->GetFieldCount(); ++i) {
      TDataField* Field = Table->GetField(i);
      if (Field && !Field->IsAggregable && !IndexEqual(i, Source))
        RaiseDataError("AddValues", "AddValues: Different nonaggregable values in rows");
    }
  }
  for (int i = Table->KeyCount(); i < Table->GetFieldCount(); ++i) {
    TDataField* Field = Table->GetField(i);
    if (!Field) continue;
    if (Mode == avCopySource) {
      SetIndexValue(i, Source->GetIndexValue(i));
    } else if (Field->IsAggregable) {
      SetIndexValue(i, Field->DataType()->Sum(GetIndexValue(i), Source->GetIndexValue(i)));
    } else if (Mode == avTakeSource) {
      SetIndexValue(i, Source->GetIndexValue(i));
    } else if (Mode == avFillEmpty && Field->DataType()->IsNull(GetIndexValue(i))) {
      SetIndexValue(i, Source->GetIndexValue(i));
    }
  }
}

void TDataRow::SetFStringValue(TDataField* Field, const std::string& S) {
  RTL_ASSERT(Field != nullptr, "TDataRow.SetFStringValue: Field <> nil");
  SetFieldValueEx(Field, StringValue(S), saNoOverwrite);
}

TSetResult TDataRow::SetFStringValue(TDataField* Field, const std::string& S,
                                     TSetAction SetAction) {
  return SetFieldValueEx(Field, StringValue(S), SetAction);
}

void TDataRow::SetFBooleanValue(TDataField* Field, bool B) {
  RTL_ASSERT(Field != nullptr, "TDataRow.SetFBooleanValue: Field <> nil");
  SetFieldValueEx(Field, BooleanValue(B), saNoOverwrite);
}

TSetResult TDataRow::SetFBooleanValue(TDataField* Field, bool B, TSetAction SetAction) {
  return SetFieldValueEx(Field, BooleanValue(B), SetAction);
}

void TDataRow::SetFPointerValue(TDataField* Field, void* P) {
  RTL_ASSERT(Field != nullptr, "TDataRow.SetFPointerValue: Field <> nil");
  SetFieldValueEx(Field, PointerValue(P), saNoOverwrite);
}

TSetResult TDataRow::SetFPointerValue(TDataField* Field, void* P, TSetAction SetAction) {
  return SetFieldValueEx(Field, PointerValue(P), SetAction);
}

void TDataRow::NotifyModified() {
  if (Storage()) Storage()->RowChanged(rcModify, this, -1);
}

void InitRows() { InstallRowAccess(); }

void FinalizeRows() { UninstallRowAccess(); }

}  // namespace translator
