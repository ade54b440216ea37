/*
 * Supplies fixed calculated fields: constants, whose writes are always refused, and a text field
 * that shows a Boolean field as "True" or "False" and takes over that field's display.
 */
#include "translator/calc/CommonCalcFields.h"

#include "translator/rows/AbstractRow.h"
#include "translator/values/StandardTypes.h"
#include "translator/values/StringType.h"

namespace translator {

TConstantField::TConstantField(platform::rtl::TComponent* AOwner)
    : TCalcField(AOwner), Value(*ZeroValue) {
  // The field takes its value's type, as CreateConst does: sub-totals then add numbers instead
  // of joining the texts of the inherited string type.
  SetDataType(Value.DataType);
  IsAggregable = true;
}

// CalcbeforeAggregating is cleared here, so a sub-total row gets the constant itself rather than
// its children's combined value.
TConstantField::TConstantField(const std::string& AFieldName, const TValue& AValue)
    : TCalcField(AFieldName, AValue.DataType, true, false), Value(AValue) {
  IsAggregable = true;
}

TValue TConstantField::CalcValue(TAbstractRow* /*ARow*/) { return Value; }

TSetResult TConstantField::DistributeValue(TAbstractRow* /*ARow*/, const TValue& /*Value*/) {
  return srReadOnly;
}

THeaderField::THeaderField(platform::rtl::TComponent* AOwner) : TConstantField(AOwner) {}

THeaderField::THeaderField(const std::string& AFieldName, const TValue& AValue, int ATag)
    : TConstantField(AFieldName, AValue), HeaderTag(ATag) {}

TBooleanTextField::TBooleanTextField(const std::string& AFieldName, TDataField* ABooleanField)
    : TCalcField(AFieldName, GetStringType(5, false), true, true), FBooleanField(ABooleanField) {
  // The Boolean field is set to show only its text, and it notifies this field when it is freed,
  // so Notification can drop the pointer.
  ABooleanField->SetTextFields({this});
  ABooleanField->DisplayValues = dvTextOnly;
  ABooleanField->FreeNotification(this);
}

TValue TBooleanTextField::CalcValue(TAbstractRow* ARow) {
  RTL_ASSERT(FBooleanField != nullptr, "TBooleanTextField.CalcValue: BooleanField <> nil");
  // Reads the field as a Boolean for ARow; a nil field fails the assertion before this point.
  return StringValue(ARow->GetFieldAsBoolean(FBooleanField) ? "True" : "False");
}

void TBooleanTextField::Notification(platform::rtl::TComponent* AComponent,
                                     platform::rtl::TOperation Operation) {
  TCalcField::Notification(AComponent, Operation);
  if (Operation == platform::rtl::opRemove && AComponent == FBooleanField) FBooleanField = nullptr;
}

}  // namespace translator
