// Calculated fields: TCalcField, whose value for a row is computed by events or by a subclass
// and whose writes go to DistributeValue instead of the row's buffer; TClosedField, which has a
// value on a sub-total row only where every field it is computed from has one; and
// TFictiveField, a key that stores nothing and takes the value of a calculated field.
#pragma once

#include <functional>
#include <string>

#include "translator/tables/DataField.h"

namespace translator {

class TCalcField;

using TOnCalcValueEvent = std::function<TValue(TCalcField* Sender, TAbstractRow* ARow)>;
using TOnDistributeValueEvent =
    std::function<TSetResult(TCalcField* Sender, TAbstractRow* ARow, const TValue& Value)>;
using TOnGetValuesEvent =
    std::function<void(TCalcField* Sender, platform::rtl::TStrings* Results, TDataTable* Table,
                       TAbstractRow* Row, TCondition* Condition)>;

class TCalcField : public TDataField {
  RTL_CLASS_INFO(TCalcField, TDataField, "CalcField")

 public:
  // Create: computed on sub-total rows after aggregating its children, legal there, never read
  // from the table, writable, and without SQL.
  explicit TCalcField(platform::rtl::TComponent* AOwner);
  // CreateTyped: a named field of ADataType with the given read-only default and sub-total rule.
  TCalcField(const std::string& AFieldName, const TDataType* ADataType, bool ADefaultReadOnly,
             bool ACalcBeforeAggregating);

  // On a sub-total row an aggregable field's value is the sum of its children's values.
  bool CalcbeforeAggregating = true;
  // The field has a value on sub-total rows even when it is not aggregable.
  bool LegalForSubTotals = true;
  // The value is computed even for rows whose table holds the field.
  bool CalcInTable = false;
  TOnCalcValueEvent OnCalcValue;
  TOnDistributeValueEvent OnDistributeValue;
  TOnGetValuesEvent OnGetValues;

  TValue GetValue(TAbstractRow* Row, int Index) override;
  bool IsStorable() const override { return false; }
  // Sub-total rows follow the aggregation rules; any other row is computed.
  TValue GetExternValue(TAbstractRow* ARow) override;
  // srReadOnly when the field is read-only for the row; otherwise DistributeValue's answer.
  TSetResult SetExternValue(TAbstractRow* ARow, const TValue& Value, TSetAction SetAction) override;
  // True with OnGetValues; a subclass that replaces GetRowsForRow answers true itself.
  bool HasOwnGetRows() override;
  // Adds the field only when All is set: a calculated field joins a table's list only when the
  // table constructor asks for everything.
  void AddToList(std::vector<TDataField*>* List, bool All) override;
  void GetRowsForRow(platform::rtl::TStrings* Results, TDataTable* Table, TAbstractRow* Row,
                     TCondition* Condition) override;
  bool IsCalculated() const override { return true; }
  // A field the sub-total row's table does not hold has a value there when it is legal there.
  bool HasValueOnSubTotal(TAbstractRow* SubTotal) override;

  // The value for ARow: OnCalcValue's, or the missing-handler error.
  virtual TValue CalcValue(TAbstractRow* ARow);
  // Takes a value written for ARow: OnDistributeValue's answer, or the missing-handler error.
  virtual TSetResult DistributeValue(TAbstractRow* ARow, const TValue& Value);

 private:
  [[noreturn]] void MethodNotImplemented(const char* Operation) const;
};

// A calculated field with a value on a sub-total row only where each of its source fields has
// one there.
class TClosedField : public TCalcField {
  RTL_CLASS_INFO(TClosedField, TCalcField, "CalcField")

 public:
  using TCalcField::TCalcField;

  virtual int GetSourceFieldCount() = 0;
  virtual TDataField* GetSourceField(int Index) = 0;

  // Every source field has a value there, asked in order and stopping at the first without.
  bool HasValueOnSubTotal(TAbstractRow* SubTotal) override;
};

// A key that stores nothing: rows read the value of its calculated field instead.
class TFictiveField : public TKeyField {
  RTL_CLASS_INFO(TFictiveField, TKeyField, "CalcField")

 public:
  // Create: read-only by default, no calculated field yet.
  explicit TFictiveField(platform::rtl::TComponent* AOwner);

  // The calculated field whose value the key takes; not owned, let go when it is freed.
  TCalcField* CalcField() const { return FCalcField; }
  void SetCalcField(TCalcField* Value);

  bool IsStorable() const override { return false; }
  bool IsFictive() const override { return true; }
  TDataField* FictiveSource() const override { return FCalcField; }

 protected:
  void Notification(platform::rtl::TComponent* AComponent,
                    platform::rtl::TOperation Operation) override;

 private:
  TCalcField* FCalcField = nullptr;
};

// The unit's start-up registers the three classes with the class registry.
void InitCalcFields();

}  // namespace translator
