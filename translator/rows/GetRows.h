// The parameter block of one get-rows walk over a storage's tree: the condition, the results
// list, the mode and the flags that tell the condition how to visit children.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/Classes.h"

namespace translator {

class TAbstractRowStorage;
class TCondition;
class TDataTable;
class TSubTotalRow;

class TGetRowsHandler : public platform::rtl::TObject {
 public:
  // A nil Condition is replaced by an empty quilt patch of the handler's own (every row).
  TGetRowsHandler(TAbstractRowStorage* AStorage, TCondition* ACondition,
                  platform::rtl::TStrings* AResults, int AMode);
  ~TGetRowsHandler() override;

  // Whether the condition restricts a non-key field (or cannot pre-test values at all).
  bool RestrictsNonKeyFields() const;
  // Sets CanTestValues and CheckRows anew when the condition changed since they were set: a
  // callback of the walk (the results' change event, a calculated field read) may change it,
  // and the rows tested after answer as it then reads.
  void Resettle() {
    if (*FConditionChanges != FSettledAt) Settle();
  }
  // Walks below SubTotal, which it keeps alive meanwhile (a callback may take it out of the
  // tree); in modes 2 and 3 its emptied children are pruned afterwards, also when the walk
  // fails, so that no empty slot outlives the walk.
  void Run(TSubTotalRow* SubTotal);

  TAbstractRowStorage* Storage;
  bool OwnsCondition = false;
  bool Sorted = false;
  bool CanTestValues = false;
  bool CheckRows = false;
  TDataTable* Table;
  TCondition* Condition;
  platform::rtl::TStrings* Results;
  int Mode;

 private:
  void Settle();

  std::unique_ptr<TCondition> FOwnCondition;
  const uint32_t* FConditionChanges;  // the condition's change count
  uint32_t FSettledAt = 0;            // its value when the flags were set
};

}  // namespace translator
