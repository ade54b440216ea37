// The base of every condition over fields and values: the tests a row storage's walk asks of
// a condition, and the two walk steps that every condition shares (handing the accepted
// children of a sub-total row on, and telling whether any row below one is accepted).
#pragma once

#include "platform/rtl/Classes.h"
#include "translator/values/DataType.h"

namespace translator {

class TAbstractRow;
class TDataField;
class TDataFieldSet;
class TGetRowsHandler;
class TSubTotalRow;

class TCondition : public platform::rtl::TPersistent {
 public:
  explicit TCondition(platform::rtl::TObject* AOwner = nullptr) : FOwner(AOwner) {}

  // The object that holds this condition; nil for a free-standing one. Not owned.
  platform::rtl::TObject* Owner() const { return FOwner; }
  void SetOwner(platform::rtl::TObject* AOwner) { FOwner = AOwner; }

  // ---- Walk steps (a row storage's traversal calls these on the walk's condition).
  // Hands every accepted child of SubTotal to the walk (sorted when the level asks for it).
  virtual void CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal);
  // Whether at least one row below SubTotal is accepted; stops at the first.
  virtual bool AcceptsSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal);

  // ---- Tests.
  // Whether a walk may pre-test key values with AcceptsValue.
  virtual bool CanTestValues() const { return false; }
  // Whether the row satisfies the condition; Fields (nil: every field) names the fields to test.
  virtual bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) = 0;
  // Whether a row with Value in Field can satisfy the condition.
  virtual bool AcceptsValue(TDataField* Field, const TValue& Value) = 0;
  // Whether the field is unrestricted.
  virtual bool AcceptsAllValues(TDataField* Field) = 0;
  // True when exactly one value of the field is accepted; that value comes back in Value.
  virtual bool GetOnlyValue(TDataField* Field, TValue& Value) = 0;

 private:
  platform::rtl::TObject* FOwner;
};

}  // namespace translator
