// Cache load policies: the condition with which a cache of a table's rows is filled, built from
// what a caller knows (a condition, the texts of some key values, or a row). A policy keeps the
// restrictions on the table's leading keys and on chosen fields and drops the rest.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "translator/conditions/QuiltPatch.h"
#include "translator/tables/Singleton.h"

namespace translator {

class TAbstractRow;
class TCondition;
class TDataField;
class TDataFieldSet;
class TDataTable;

class TCacheLoadPolicy : public TSingleton {
 public:
  using TSingleton::TSingleton;

  // The load condition for the rows Condition accepts (nil: every row), restricting only the
  // fields the policy keeps and those in Fields (nil: every field).
  virtual std::unique_ptr<TCondition> GetLoadCondition(TDataTable* Table, TCondition* Condition,
                                                       const TDataFieldSet* Fields) = 0;
  // The load condition for the keys whose texts are given, leading key first.
  virtual std::unique_ptr<TQuiltPatch> GetLoadConditionForKeys(
      TDataTable* Table, const std::vector<std::string>& KeyTexts) = 0;
  // The load condition for Row's values, taken through LookupFields where Row is of another
  // table.
  virtual std::unique_ptr<TQuiltPatch> GetLoadConditionForRow(
      TDataTable* Table, TAbstractRow* Row, const std::vector<TDataField*>& LookupFields,
      const TDataFieldSet* Fields) = 0;
};

// Restricts the leading keys of a table, all but its last NoCriteriaKeyCount keys.
class TDefaultCacheLoadPolicy : public TCacheLoadPolicy {
 public:
  using TCacheLoadPolicy::TCacheLoadPolicy;

  // The number of trailing keys a load condition never restricts.
  int NoCriteriaKeyCount = 0;

  // The table's key count less NoCriteriaKeyCount, at least 0.
  int RestrictedKeyCount(const TDataTable* Table) const;

  // An empty patch for a nil Condition; otherwise Condition's quilt without the restrictions
  // on fields that are neither restricted keys nor in Fields (nor the table's at all).
  std::unique_ptr<TCondition> GetLoadCondition(TDataTable* Table, TCondition* Condition,
                                               const TDataFieldSet* Fields) override;
  // The restricted keys, in order, each to its text; texts beyond them are ignored.
  std::unique_ptr<TQuiltPatch> GetLoadConditionForKeys(
      TDataTable* Table, const std::vector<std::string>& KeyTexts) override;
  // A row of Table: its restricted keys to its own values. A row of another table: each
  // restricted key and each field in Fields to the row's value of the first lookup field whose
  // lookup key it is (or of the field itself), when the row has one.
  std::unique_ptr<TQuiltPatch> GetLoadConditionForRow(TDataTable* Table, TAbstractRow* Row,
                                                      const std::vector<TDataField*>& LookupFields,
                                                      const TDataFieldSet* Fields) override;
};

}  // namespace translator
