#include "translator/conditions/CustomQuilt.h"

#include <memory>

#include "translator/conditions/Quilt.h"

namespace translator {

TCustomQuilt* AsCustomQuilt(TCondition* Condition) {
  auto* Quilt = dynamic_cast<TCustomQuilt*>(Condition);
  RTL_ASSERT(Quilt != nullptr, "Assertion failure");
  return Quilt;
}

namespace {
// A TQuilt form that frees itself when it was made for the purpose.
struct TQuiltForm {
  explicit TQuiltForm(TCustomQuilt* Quilt) : Quilt(Quilt->AsQuilt(MustFree)) {}
  ~TQuiltForm() {
    if (MustFree) delete Quilt;
  }
  TQuiltForm(const TQuiltForm&) = delete;
  TQuiltForm& operator=(const TQuiltForm&) = delete;
  bool MustFree = false;
  TQuilt* Quilt;
};
}  // namespace

int TCustomQuilt::Compare(TCommonQuilt* Other, const TDataFieldSet* Fields) {
  TQuiltForm A(this);
  TQuiltForm B(AsCustomQuilt(Other));
  return TQuilt::CompareQuilts(A.Quilt, B.Quilt, Fields);
}

bool TCustomQuilt::IsEqual(TCondition* Other) {
  bool Owned = false;
  TCommonQuilt* Q = Other->GetQuilt(Owned);
  std::unique_ptr<TCommonQuilt> Free(Owned ? Q : nullptr);
  return Compare(Q, nullptr) == 0;
}

TCommonQuilt* TCustomQuilt::GetQuilt(bool& Owned) {
  Owned = false;
  return this;
}

}  // namespace translator
