#include "translator/conditions/QuiltBound.h"

#include "translator/conditions/ConditionText.h"
#include "translator/values/StringType.h"

namespace translator {

const TQuiltBound* MinusInfinity = nullptr;
const TQuiltBound* PlusInfinity = nullptr;

void InitQuilts() {
  if (MinusInfinity) return;
  RTL_ASSERT(ZeroValue != nullptr, "InitQuilts: data types initialized");
  MinusInfinity = new TQuiltBound{*ZeroValue, true, true};
  PlusInfinity = new TQuiltBound{*ZeroValue, false, true};
}

void FinalizeQuilts() {
  delete MinusInfinity;
  delete PlusInfinity;
  MinusInfinity = nullptr;
  PlusInfinity = nullptr;
  // The registry of condition classes belongs to the conditions' unit as well.
  UnregisterConditionClasses();
}

TQuiltBound MakeQuiltBound(const TValue& Value, bool Inclusive, bool Infinite) {
  return TQuiltBound{Value, Inclusive, Infinite};
}

TQuiltBound MakeFiniteQuiltBound(const TValue& Value, bool Inclusive) {
  return MakeQuiltBound(Value, Inclusive, false);
}

bool BoundsEqual(const TQuiltBound& A, const TQuiltBound& B) {
  if (A.Inclusive != B.Inclusive || A.Infinite != B.Infinite) return false;
  return A.Infinite || TDataType::TypeOf(A.Value).SameValue(A.Value, B.Value);
}

TQuiltBound OppositeBound(const TQuiltBound& B) {
  if (B.Infinite) return B;
  return TQuiltBound{B.Value, !B.Inclusive, false};
}

std::string SuccString(const TDataType& DataType, const std::string& S) {
  if (S.empty()) return std::string();
  const auto* Text = dynamic_cast<const TStringType*>(&DataType);
  const bool CaseSensitive = Text && Text->CaseSensitive();
  std::string T = S;
  int C = static_cast<unsigned char>(T.back());
  int k = 0;
  for (;;) {
    // A last character 255 cannot be raised: drop it and raise the one before.
    while (static_cast<unsigned char>(T.back()) == 255) {
      T.pop_back();
      if (T.empty()) return std::string();
      k = 0;
      C = static_cast<unsigned char>(T.back());
    }
    ++k;
    T.back() = static_cast<char>(C + k);
    if (CaseSensitive) return T;
    // Without case the next code may still sort as the old one (or before it, once folded).
    const TValue Raised = StringValue(std::string(1, static_cast<char>(C + k)));
    const TValue Old = StringValue(std::string(1, static_cast<char>(C)));
    if (DataType.Compare(Raised, Old) > 0) return T;
  }
}

}  // namespace translator
