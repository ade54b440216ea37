// The storage tree's maintenance: the operations that change the shape of a row storage's tree
// of sub-total rows (putting rows in, resolving a key that is already present, taking rows and
// emptied sub-total rows out, pruning), and the steps a get-rows walk takes over a sub-total
// row's children for the condition that drives it. A sub-total row offers them under its own
// names (TSubTotalRow); they live here, apart from what a sub-total row holds and answers.
#pragma once

#include <functional>

#include "platform/rtl/Classes.h"
#include "translator/rows/AbstractRow.h"
#include "translator/values/DataType.h"

namespace translator {

class TDataRow;
class TGetRowsHandler;
class TSubTotalRow;

class TSubTotalTree {
 public:
  // ---- The tree's shape, at the sub-total row S.
  // Puts Row below S: creates the sub-total rows its level values need, and resolves a key
  // present at the lowest level by PutAction.
  static TPutResult Insert(TSubTotalRow& S, TDataRow* Row, TPutAction PutAction);
  // At the lowest level: resolves a put whose key is present at Index (an empty slot there
  // holds a free key, which the row fills).
  static TPutResult PutRow(TSubTotalRow& S, TDataRow* Row, int Index, TPutAction PutAction);
  // Takes a row out without freeing it; emptied sub-total rows on the way are freed.
  static bool RemoveRow(TSubTotalRow& S, TAbstractRow* Row);
  // Removes a child (freeing a sub-total child; a data row's fate is its own Delete's); with
  // Recursive, emptied rows upward go too, never the root.
  static void RemoveChild(TSubTotalRow& S, TAbstractRow* Row, bool Recursive);
  // Empties the slot of a data row that is deleted during a walk.
  static void EmptySlotOf(TSubTotalRow& S, TAbstractRow* Row);
  // Takes the entry at Index out without freeing, reporting or invalidating; answers its row.
  static TAbstractRow* ExtractChild(TSubTotalRow& S, int Index);
  // Drops empty slots (lowest level) or emptied sub-total children.
  static void Prune(TSubTotalRow& S);

  // ---- The steps of a get-rows walk over S's children.
  static bool NeedsSort(const TSubTotalRow& S, bool Sorted);
  static void VisitChild(TSubTotalRow& S, TGetRowsHandler* Handler, platform::rtl::TStrings* List,
                         bool SortNeeded, TAbstractRow* Child);
  static void VisitChildByValue(TSubTotalRow& S, TGetRowsHandler* Handler,
                                platform::rtl::TStrings* List, bool SortNeeded,
                                TAbstractRow* Child);
  static void PassChild(TSubTotalRow& S, TGetRowsHandler* Handler, platform::rtl::TStrings* List,
                        bool SortNeeded, TAbstractRow* Child);
  // Every child that holds a row visited by VisitChildByValue (when the handler can test values)
  // or VisitChild, by position, the count of children read once. Once S has left the tree
  // (a callback took it out), the rest left with it and are not visited.
  static void VisitChildren(TSubTotalRow& S, TGetRowsHandler* Handler,
                            platform::rtl::TStrings* List, bool SortNeeded);
  // VisitChildren when no sort is pending, for a condition that settled its tests beforehand:
  // LevelTest (when given) on the child's level value, then at the lowest level, when the
  // handler checks rows, RowTest on the child. Reading a level value or handling a child may
  // change the condition (a calculated level, the results' change event, a walk below): its
  // change count is read before each child and after each level value read; once it differs
  // from its value at the start, the tests no longer hold and the child, and those after it,
  // go through VisitChildByValue.
  static void VisitChildrenTested(TSubTotalRow& S, TGetRowsHandler* Handler,
                                  const std::function<bool(const TValue&)>& LevelTest,
                                  const std::function<bool(TAbstractRow*)>& RowTest);
  static void AddToList(platform::rtl::TStrings* List, TAbstractRow* Row);
  // Hands on the children in List (collected from S's) in the level's order; one that a
  // callback has taken from S's children since is passed over.
  static void HandleSorted(TSubTotalRow& S, TGetRowsHandler* Handler,
                           platform::rtl::TStrings* List);
  static void HandleRow(TSubTotalRow& S, TGetRowsHandler* Handler, TAbstractRow* Row);
  static void CollectIndexedRows(TSubTotalRow& S, TGetRowsHandler* Handler, const TValue& KeyValue);
  static bool SubTotalAccepted(TAbstractRow* Child, TGetRowsHandler* Handler);

 private:
  // VisitChildByValue's steps after the read of the child's level value (Value).
  static void VisitChildWithValue(TSubTotalRow& S, TGetRowsHandler* Handler,
                                  platform::rtl::TStrings* List, bool SortNeeded,
                                  TAbstractRow* Child, const TValue& Value);
  // Puts Row under Key at Index (a new entry, or the empty slot when Found) with its links,
  // and invalidates S.
  static void AdoptRow(TSubTotalRow& S, TDataRow* Row, const TValue& Key, int Index, bool Found);
};

}  // namespace translator
