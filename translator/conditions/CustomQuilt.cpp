/*
 * Gives each quilt-family condition a TQuilt form and compares quilts through that form.
 * TQuiltForm asks the condition for its TQuilt and frees it at the end of the scope only when
 * AsQuilt made it. Compare and IsEqual are built on that form.
 */
#include "translator/conditions/CustomQuilt.h"

#include <memory>

#include "translator/conditions/Quilt.h"

namespace translator {

TCustomQuilt* AsCustomQuilt(TCondition* Condition) {
  auto* Quilt = dynamic_cast<TCustomQuilt*>(Condition);
  RTL_ASSERT(Quilt != nullptr, "Assertion failure");
  return Quilt;
}

// FMustFree is declared before FQuilt, so its default of false is set before AsQuilt writes its
// answer through the reference. Swapping the fields would overwrite that answer.
TQuiltForm::TQuiltForm(TCondition* Condition)
    : FQuilt(AsCustomQuilt(Condition)->AsQuilt(FMustFree)) {}

TQuiltForm::~TQuiltForm() {
  if (FMustFree) delete FQuilt;
}

int TCustomQuilt::Compare(TCommonQuilt* Other, const TDataFieldSet* Fields) {
  TQuiltForm A(this);
  TQuiltForm B(Other);
  return TQuilt::CompareQuilts(A.Quilt(), B.Quilt(), Fields);
}

bool TCustomQuilt::IsEqual(TCondition* Other) {
  bool Owned = false;
  TCommonQuilt* Q = Other->GetQuilt(Owned);
  // Frees Q after Compare returns, but only when GetQuilt made it for this call.
  std::unique_ptr<TCommonQuilt> Free(Owned ? Q : nullptr);
  return Compare(Q, nullptr) == 0;
}

TCommonQuilt* TCustomQuilt::GetQuilt(bool& Owned) {
  Owned = false;
  return this;
}

}  // namespace translator
