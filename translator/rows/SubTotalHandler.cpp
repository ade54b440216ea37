#include "translator/rows/SubTotalHandler.h"

#include <atomic>
#include <new>

#include "platform/rtl/ThreadSpare.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::Exception;

namespace {
std::atomic<TDefaultSubTotalHandler*> SharedDefaultHandler{nullptr};

// The marks pushed on this thread by every handler, the last first (linked through FBelow).
// A plain pointer, so that it stays readable to the thread's very end.
thread_local TSubTotalHandlerMark* ThreadMarks = nullptr;

// Popped marks kept for the next push on the same thread, so that computing allocates
// nothing; freed with the thread.
struct TSpareMarks {
  std::vector<TSubTotalHandlerMark*> Marks;
  TSpareMarks() = default;
  TSpareMarks(const TSpareMarks&) = delete;
  TSpareMarks& operator=(const TSpareMarks&) = delete;
  ~TSpareMarks() {
    for (TSubTotalHandlerMark* Mark : Marks) delete Mark;
  }
};
using TMarkSpares = platform::rtl::TThreadSpare<TSpareMarks>;

// Pops the handler's mark on every way out of an entry point.
class MarkScope {
 public:
  MarkScope(TSubTotalHandler& Handler, TAbstractRowStorage* Storage, TSubTotalRow* Row,
            TDataField* Field)
      : FHandler(Handler) {
    FHandler.PushMark(Storage, Row, Field);
  }
  ~MarkScope() { FHandler.PopMark(); }
  MarkScope(const MarkScope&) = delete;
  MarkScope& operator=(const MarkScope&) = delete;

 private:
  TSubTotalHandler& FHandler;
};
}  // namespace

void TCallbackCommandRemoveRow::Execute() {
  TSubTotalRow* Parent = Row->Parent();
  if (!Parent) return;
  // A data row made by the spread belongs to no one once it leaves its parent: free it.
  // (A sub-total row is freed by its parent.)
  const bool DataRow = dynamic_cast<TDataRow*>(Row) != nullptr;
  Parent->RemoveChild(Row, false);
  if (DataRow) delete Row;
  Row = nullptr;
}

void TCallbackCommandRestoreValue::Execute() {
  // The row's state goes back too, so that an undone spread leaves no trace on the rows.
  Row->SetFieldValue(Field, OldValue);
  if (auto* Data = dynamic_cast<TDataRow*>(Row)) Data->SetState(OldState);
}

TSubTotalHandlerMark::TSubTotalHandlerMark(TAbstractRowStorage* AStorage, TSubTotalRow* Row,
                                           TDataField* AField)
    : Storage(AStorage), Field(AField) {
  RowStack.push_back(Row);
}

TSubTotalHandlerMark::~TSubTotalHandlerMark() = default;

void TSubTotalHandlerMark::AddCommand(std::unique_ptr<TCallbackCommand> Command) {
  Commands.push_back(std::move(Command));
}

TSubTotalRow* TSubTotalHandlerMark::PopRow() {
  if (RowStack.empty()) return nullptr;
  TSubTotalRow* Row = RowStack.back();
  RowStack.pop_back();
  return Row;
}

void TSubTotalHandlerMark::Undo() {
  while (!Commands.empty()) {
    std::unique_ptr<TCallbackCommand> Command = std::move(Commands.back());
    Commands.pop_back();
    Command->Execute();
  }
}

TSubTotalHandler::TSubTotalHandler(bool AUndoEnabled) : FUndoEnabled(AUndoEnabled) {}

TSubTotalHandler::~TSubTotalHandler() {
  // Marks left open on this thread go with the handler.
  while (CurrentMark()) PopMark();
}

bool TSubTotalHandler::CanModify(TAbstractRowStorage* /*Storage*/, int /*Level*/,
                                 std::string& /*Reason*/) {
  return true;
}

bool TSubTotalHandler::CanDistribute(TAbstractRowStorage* /*Storage*/, TSubTotalRow* Row,
                                     TDataField* /*Field*/, std::string& Reason) {
  if (Row->GetChildCount() > 0) return true;
  Reason = "Cannot distribute value because the subtotal has no child rows!";
  return false;
}

void TSubTotalHandler::CalcSubTotals(TAbstractRowStorage* /*Storage*/, TSubTotalRow* Row,
                                     const TSubTotalSetter& Setter) {
  TDataTable* Table = Row->DataTable();
  TSubTotalRow* Current = CurrentRow();
  for (int i = Table->KeyCount(); i < Table->GetFieldCount(); ++i) {
    TDataField* Field = Table->GetField(i);
    if (!Field || !Field->IsAggregable) continue;
    TValue Sum;
    Setter(i, Current->SumOfChildren(Field, i, Sum) ? Sum : *ZeroValue);
  }
}

void TSubTotalHandler::SetSubTotalValue(TAbstractRowStorage* Storage, TSubTotalRow* Row,
                                        TDataField* Field, const TValue& Value) {
  MarkScope Scope(*this, Storage, Row, Field);
  std::string Reason;
  if (!CheckSetValue(Storage, Row, Field, Reason)) throw Exception(Reason);
  try {
    ValueWritten(Storage, Row, Field, Value);
    DistributeValue(Storage, Row, Field, Value);
  } catch (...) {
    if (FUndoEnabled) CurrentMark()->Undo();
    throw;
  }
}

bool TSubTotalHandler::CheckSetValue(TAbstractRowStorage* Storage, TSubTotalRow* Row,
                                     TDataField* Field, std::string& Reason) {
  if (!Storage) {
    Reason = "The subtotalrow isn't in a storage.";
    return false;
  }
  if (Storage->FindTreeKey(Field)) {
    Reason = "The subtotalrow's keys cannot be updated.";
    return false;
  }
  if (!Field->IsAggregable) {
    Reason = Field->FieldName() + " isn't aggregable.";
    return false;
  }
  TSubTotalHandler* Handler = Storage->GetSubTotalHandler();
  return Handler->CanModify(Storage, Row->GetLevel(), Reason) &&
         Handler->CanDistribute(Storage, Row, Field, Reason);
}

bool TSubTotalHandler::CanSetValue(TAbstractRowStorage* Storage, TSubTotalRow* Row,
                                   TDataField* Field, std::string& Reason) {
  MarkScope Scope(*this, Storage, Row, Field);
  return CheckSetValue(Storage, Row, Field, Reason);
}

void TSubTotalHandler::CalcSubTotalsFor(TAbstractRowStorage* Storage, TSubTotalRow* Row,
                                        const TSubTotalSetter& Setter) {
  MarkScope Scope(*this, Storage, Row, nullptr);
  CalcSubTotals(Storage, Row, Setter);
}

void TSubTotalHandler::PushMark(TAbstractRowStorage* Storage, TSubTotalRow* Row,
                                TDataField* Field) {
  // Every sub-total computation pushes a mark: one popped on this thread is used again.
  TSubTotalHandlerMark* Mark;
  if (TSpareMarks* Spares = TMarkSpares::Get(false); Spares && !Spares->Marks.empty()) {
    Mark = Spares->Marks.back();
    Spares->Marks.pop_back();
    Mark->Storage = Storage;
    Mark->Field = Field;
    Mark->RowStack.push_back(Row);
  } else {
    Mark = new TSubTotalHandlerMark(Storage, Row, Field);
  }
  Mark->FHandler = this;
  Mark->FBelow = ThreadMarks;
  ThreadMarks = Mark;
}

TSubTotalHandlerMark* TSubTotalHandler::CurrentMark() const {
  // The thread's last mark, unless a call of another handler is open above this one's.
  TSubTotalHandlerMark* Mark = ThreadMarks;
  while (Mark && Mark->FHandler != this) Mark = Mark->FBelow;
  return Mark;
}

void TSubTotalHandler::PopMark() {
  TSubTotalHandlerMark** Link = &ThreadMarks;
  while (*Link && (*Link)->FHandler != this) Link = &(*Link)->FBelow;
  if (!*Link) return;
  TSubTotalHandlerMark* Mark = *Link;
  *Link = Mark->FBelow;
  // The mark's commands are freed with it; the object waits for the next push (or goes, when
  // the thread has let go of its spares).
  Mark->Commands.clear();
  Mark->RowStack.clear();
  Mark->FHandler = nullptr;
  Mark->FBelow = nullptr;
  TSpareMarks* Spares = TMarkSpares::Get(true);
  try {
    if (Spares) {
      Spares->Marks.push_back(Mark);
      return;
    }
  } catch (const std::bad_alloc&) {
    // no room to keep it: popping (in a scope's end) must not fail
  }
  delete Mark;
}

int TSubTotalHandler::MarkCount() const {
  int Count = 0;
  for (const TSubTotalHandlerMark* Mark = ThreadMarks; Mark; Mark = Mark->FBelow)
    if (Mark->FHandler == this) ++Count;
  return Count;
}

TSubTotalRow* TSubTotalHandler::CurrentRow() const {
  TSubTotalHandlerMark* Mark = CurrentMark();
  return Mark ? Mark->TopRow() : nullptr;
}

int TSubTotalHandler::GetChildCount() const { return CurrentRow()->GetChildCount(); }

TAbstractRow* TSubTotalHandler::GetChild(int Index) const { return CurrentRow()->GetChild(Index); }

TAbstractRow* TSubTotalHandler::FindChildByKey(const TValue& KeyValue) const {
  int Index;
  return CurrentRow()->FindChild(KeyValue, Index) ? CurrentRow()->GetChild(Index) : nullptr;
}

TDataField* TSubTotalHandler::CurrentKeyField() const { return CurrentRow()->TreeKey()->Field(); }

void TSubTotalHandler::DistributeValue(TAbstractRowStorage* /*Storage*/, TSubTotalRow* Row,
                                       TDataField* Field, const TValue& Value) {
  std::vector<TAbstractRow*> Children;
  for (int i = 0; i < GetChildCount(); ++i)
    if (TAbstractRow* Child = GetChild(i)) Children.push_back(Child);
  if (Children.empty())
    throw Exception("Cannot distribute value because the subtotal has no child rows!");
  const TDataType* Type = Field->DataType();
  const TValue Old = Row->GetFieldValue(Field);
  const TValue Share = Type->Quota(Type->Difference(Value, Old),
                                   IntegerValue(static_cast<int32_t>(Children.size())));
  TDataField* KeyField = CurrentKeyField();
  for (TAbstractRow* Child : Children) AddToChild(Child->GetFieldValue(KeyField), Share);
}

TAbstractRow* TSubTotalHandler::AddToChild(const TValue& K, const TValue& Delta) {
  TDataField* Field = CurrentMark()->Field;
  if (TAbstractRow* Child = FindChildByKey(K))
    return SetChildValue(K, Field->DataType()->Sum(Child->GetFieldValue(Field), Delta));
  return SetChildValue(K, Delta);
}

TAbstractRow* TSubTotalHandler::SetChildValue(const TValue& K, const TValue& V) {
  TSubTotalRow* Current = CurrentRow();
  TSubTotalHandlerMark* Mark = CurrentMark();
  TAbstractRowStorage* Storage = Mark->Storage;
  TDataField* Field = Mark->Field;
  TAbstractRow* Child = FindChildByKey(K);
  if (!Child) {
    if (Current->IsLowestLevel()) {
      std::unique_ptr<TDataRow> Row = Storage->CreateRow();
      const int Last = Storage->GetTreeKeyCount() - 1;
      for (int i = 0; i < Last; ++i) {
        const int Index = Storage->GetTreeKey(i)->FieldIndex();
        if (Index >= 0) Row->WriteIndexValue(Index, Current->GetIndexValue(Index));
      }
      if (const int Index = Storage->GetTreeKey(Last)->FieldIndex(); Index >= 0)
        Row->WriteIndexValue(Index, K);
      Row->SetTreeLinks(Current->Storage(), Current);
      Row->SetState(rsInserted);
      Current->AddChild(K, Row.get());
      Child = Row.release();
    } else {
      std::unique_ptr<TSubTotalRow> Row = Storage->CreateSubTotalRow(
          Current, K, Storage->GetTreeKey(Current->GetLevel() + 1)->GetDefaultVisibility());
      Current->AddChild(K, Row.get());
      Child = Row.release();
    }
    Mark->AddCommand(std::make_unique<TCallbackCommandRemoveRow>(Child));
    // A new row in the tree: the storage's presentation list must show it.
    Storage->RowChanged(rcInsert, Child, -1);
  }
  if (Current->IsLowestLevel()) {
    auto* Data = static_cast<TDataRow*>(Child);
    if (FUndoEnabled)
      Mark->AddCommand(std::make_unique<TCallbackCommandRestoreValue>(
          Child, Field, Child->GetFieldValue(Field), Data->State()));
    // A refused write is a failed spread: reporting it as success would leave the sub-total
    // and its rows disagreeing.
    if (Child->SetFieldValueEx(Field, V, saNoOverwrite) != srOk)
      throw Exception(CannotSetValueText(V, Child->DataTable(), Field));
  } else {
    Mark->PushRow(static_cast<TSubTotalRow*>(Child));
    DistributeValue(Storage, static_cast<TSubTotalRow*>(Child), Field, V);
    Mark->PopRow();
  }
  return Child;
}

bool TDefaultSubTotalHandler::CanModify(TAbstractRowStorage* /*Storage*/, int /*Level*/,
                                        std::string& Reason) {
  Reason = "Subtotals are by default read-only. Subclass TSubTotalHandler for writable subtotals!";
  return false;
}

TDefaultSubTotalHandler* DefaultSubTotalHandler() {
  TDefaultSubTotalHandler* Handler = SharedDefaultHandler.load(std::memory_order_acquire);
  if (Handler) [[likely]]
    return Handler;
  // Threads that ask first at the same moment all take the one that lands first.
  auto Made = std::make_unique<TDefaultSubTotalHandler>();
  if (SharedDefaultHandler.compare_exchange_strong(Handler, Made.get(), std::memory_order_acq_rel,
                                                   std::memory_order_acquire))
    return Made.release();
  return Handler;
}

void FreeDefaultSubTotalHandler() {
  delete SharedDefaultHandler.exchange(nullptr, std::memory_order_acq_rel);
}

}  // namespace translator
