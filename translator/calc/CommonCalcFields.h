// Ready-made calculated fields: TConstantField (the same value for every row), THeaderField
// (a constant with two settings for views) and TBooleanTextField (a Boolean field shown as the
// texts "True" and "False").
#pragma once

#include <cstdint>
#include <string>

#include "translator/calc/CalcField.h"

namespace translator {

class TConstantField : public TCalcField {
  RTL_CLASS_INFO(TConstantField, TCalcField, "CommonCalcFields")

 public:
  // Create: the integer 0 and the integer type, aggregable (so sub-totals sum their children).
  explicit TConstantField(platform::rtl::TComponent* AOwner);
  // CreateConst: AValue's type is the field's; read-only, computed on sub-total rows too.
  TConstantField(const std::string& AFieldName, const TValue& AValue);

  // The value of every row; the constructors give the field this value's type.
  TValue Value;

  TValue CalcValue(TAbstractRow* ARow) override;
  // A constant takes no values: srReadOnly, nothing changes.
  TSetResult DistributeValue(TAbstractRow* ARow, const TValue& Value) override;
};

class THeaderField : public TConstantField {
  RTL_CLASS_INFO(THeaderField, TConstantField, "CommonCalcFields")

 public:
  explicit THeaderField(platform::rtl::TComponent* AOwner);
  // CreateHeader.
  THeaderField(const std::string& AFieldName, const TValue& AValue, int ATag);

  int32_t HeaderTag = 0;
  bool HeaderFlag = false;
};

class TBooleanTextField : public TCalcField {
  RTL_CLASS_INFO(TBooleanTextField, TCalcField, "CommonCalcFields")

 public:
  // Becomes ABooleanField's description field in every language and makes ABooleanField show
  // its text only.
  TBooleanTextField(const std::string& AFieldName, TDataField* ABooleanField);

  // The Boolean field shown; not owned, let go when it is freed.
  TDataField* BooleanField() const { return FBooleanField; }

  // "True" or "False" by the Boolean field's value; asserts that the field is still there.
  TValue CalcValue(TAbstractRow* ARow) override;

 protected:
  void Notification(platform::rtl::TComponent* AComponent,
                    platform::rtl::TOperation Operation) override;

 private:
  TDataField* FBooleanField;
};

}  // namespace translator
