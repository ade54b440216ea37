// Sub-total handlers: compute a sub-total row's aggregates from its children, and check and
// spread a value written into a sub-total row over its children down to the data rows, with
// undo commands that restore everything when the spread fails. The shared default handler
// computes but refuses every write.
//
// Threads: a handler keeps what one call works on (its marks) per thread, so one handler may
// serve storages on several threads at once; the shared default handler does.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/rows/AbstractRow.h"
#include "translator/values/DataType.h"

namespace translator {

class TAbstractRow;
class TAbstractRowStorage;
class TDataField;
class TSubTotalHandler;
class TSubTotalRow;

// One undo step.
class TCallbackCommand : public platform::rtl::TObject {
 public:
  virtual void Execute() = 0;
};

// Takes a row that the spread created out of its parent again, and frees it.
class TCallbackCommandRemoveRow : public TCallbackCommand {
 public:
  explicit TCallbackCommandRemoveRow(TAbstractRow* ARow) : Row(ARow) {}
  void Execute() override;
  TAbstractRow* Row;
};

// Writes a data row's old value back, and its state (the write-back itself would leave an
// unchanged row modified).
class TCallbackCommandRestoreValue : public TCallbackCommand {
 public:
  TCallbackCommandRestoreValue(TAbstractRow* ARow, TDataField* AField, TValue AOldValue,
                               TRowState AOldState)
      : Row(ARow), Field(AField), OldValue(std::move(AOldValue)), OldState(AOldState) {}
  void Execute() override;
  TAbstractRow* Row;
  TDataField* Field;
  TValue OldValue;
  TRowState OldState;
};

// One entry of a handler's mark stack: what is being worked on and the undo recorded so far.
class TSubTotalHandlerMark : public platform::rtl::TObject {
 public:
  TSubTotalHandlerMark(TAbstractRowStorage* AStorage, TSubTotalRow* Row, TDataField* AField);
  ~TSubTotalHandlerMark() override;

  void AddCommand(std::unique_ptr<TCallbackCommand> Command);
  void PushRow(TSubTotalRow* Row) { RowStack.push_back(Row); }
  TSubTotalRow* PopRow();  // the removed last row, or nil
  TSubTotalRow* TopRow() const { return RowStack.empty() ? nullptr : RowStack.back(); }
  // Runs the recorded commands newest first, freeing each; the list ends empty.
  void Undo();
  int CommandCount() const { return static_cast<int>(Commands.size()); }

  TAbstractRowStorage* Storage;
  TDataField* Field;
  std::vector<std::unique_ptr<TCallbackCommand>> Commands;
  std::vector<TSubTotalRow*> RowStack;

 private:
  friend class TSubTotalHandler;
  // The thread's marks form one stack over every handler: the handler that pushed this mark,
  // and the mark pushed before it on the same thread.
  const TSubTotalHandler* FHandler = nullptr;
  TSubTotalHandlerMark* FBelow = nullptr;
};

// Writes one aggregated value into a sub-total row's buffer.
using TSubTotalSetter = std::function<void(int Index, const TValue& Value)>;

class TSubTotalHandler : public platform::rtl::TObject {
 public:
  explicit TSubTotalHandler(bool AUndoEnabled);
  ~TSubTotalHandler() override;

  bool UndoEnabled() const { return FUndoEnabled; }

  // ---- Virtual operations.
  virtual bool CanModify(TAbstractRowStorage* Storage, int Level, std::string& Reason);
  virtual bool CanDistribute(TAbstractRowStorage* Storage, TSubTotalRow* Row, TDataField* Field,
                             std::string& Reason);
  // Told of a write before it is spread.
  virtual void ValueWritten(TAbstractRowStorage* /*Storage*/, TSubTotalRow* /*Row*/,
                            TDataField* /*Field*/, const TValue& /*Value*/) {}
  // Spreads the change of Row's Field to Value evenly over the current row's children.
  virtual void DistributeValue(TAbstractRowStorage* Storage, TSubTotalRow* Row, TDataField* Field,
                               const TValue& Value);
  // Sums the current row's children into every aggregable field through Setter.
  virtual void CalcSubTotals(TAbstractRowStorage* Storage, TSubTotalRow* Row,
                             const TSubTotalSetter& Setter);

  // ---- Entry points.
  // Checks and spreads a write into Row; a refusal or a failed spread raises (after undo).
  void SetSubTotalValue(TAbstractRowStorage* Storage, TSubTotalRow* Row, TDataField* Field,
                        const TValue& Value);
  bool CheckSetValue(TAbstractRowStorage* Storage, TSubTotalRow* Row, TDataField* Field,
                     std::string& Reason);
  bool CanSetValue(TAbstractRowStorage* Storage, TSubTotalRow* Row, TDataField* Field,
                   std::string& Reason);
  void CalcSubTotalsFor(TAbstractRowStorage* Storage, TSubTotalRow* Row,
                        const TSubTotalSetter& Setter);

  // ---- Mark stack: this handler's marks on the calling thread.
  void PushMark(TAbstractRowStorage* Storage, TSubTotalRow* Row, TDataField* Field);
  TSubTotalHandlerMark* CurrentMark() const;
  void PopMark();
  int MarkCount() const;

  // ---- The current row (the last row of the current mark).
  TSubTotalRow* CurrentRow() const;
  int GetChildCount() const;
  TAbstractRow* GetChild(int Index) const;
  TAbstractRow* FindChildByKey(const TValue& KeyValue) const;
  TDataField* CurrentKeyField() const;

 protected:
  // Adds Delta to the child under K (creating it when missing); answers the child.
  TAbstractRow* AddToChild(const TValue& K, const TValue& Delta);
  // Sets the child under K (made when missing) to V: a data row is written, a sub-total row
  // spreads V further down.
  TAbstractRow* SetChildValue(const TValue& K, const TValue& V);

 private:
  bool FUndoEnabled;
};

// Computes sub-totals and refuses every write.
class TDefaultSubTotalHandler : public TSubTotalHandler {
 public:
  TDefaultSubTotalHandler() : TSubTotalHandler(false) {}
  bool CanModify(TAbstractRowStorage* Storage, int Level, std::string& Reason) override;
};

// The shared default handler: made on first use (on any thread), freed by the rows unit's
// shut-down.
TDefaultSubTotalHandler* DefaultSubTotalHandler();
void FreeDefaultSubTotalHandler();

}  // namespace translator
