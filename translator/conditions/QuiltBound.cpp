#include "translator/conditions/QuiltBound.h"

#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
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
}

bool BoundsEqual(const TQuiltBound& A, const TQuiltBound& B) {
  if (A.Inclusive != B.Inclusive || A.Infinite != B.Infinite) return false;
  return A.Infinite || TDataType::TypeOf(A.Value).SameValue(A.Value, B.Value);
}

bool QuiltTypeHoldsNaN(const TDataType& Type) {
  switch (Type.NumberBytes()) {
    case TDataType::nbDouble:
      return true;
    case TDataType::nbInt32:
    case TDataType::nbCount:
      return false;
    case TDataType::nbNone:
      break;
  }
  return dynamic_cast<const TDateTimeType*>(&Type) || dynamic_cast<const TPercentType*>(&Type);
}

TQuiltBound OppositeBound(const TQuiltBound& B) {
  if (B.Infinite) return B;
  return TQuiltBound{B.Value, !B.Inclusive, false};
}

namespace {

TValue OneCharacter(int Code) { return StringValue(std::string(1, static_cast<char>(Code))); }

// The character that sorts next after Code under a text type's comparison without case, or -1
// when none sorts after it. Codes that compare equal (a letter and its capital) are one place
// in that order; of those the nearest above Code is taken, else the lowest.
int NextCharacterWithoutCase(const TDataType& DataType, int Code) {
  const TValue Old = OneCharacter(Code);
  int Best = -1;
  TValue BestValue;
  for (int k = 1; k < 256; ++k) {
    const int Candidate = (Code + k) % 256;
    const TValue Value = OneCharacter(Candidate);
    if (DataType.Compare(Value, Old) <= 0) continue;
    if (Best < 0 || DataType.Compare(Value, BestValue) < 0) {
      Best = Candidate;
      BestValue = Value;
    }
  }
  return Best;
}

// The character after Code by counting up until one compares greater (types other than text,
// whose comparison need not take every code), or -1 at the character 255.
int NextCharacterCountingUp(const TDataType& DataType, int Code) {
  for (int Candidate = Code + 1; Candidate < 256; ++Candidate)
    if (DataType.Compare(OneCharacter(Candidate), OneCharacter(Code)) > 0) return Candidate;
  return -1;
}

}  // namespace

std::string SuccString(const TDataType& DataType, const std::string& S) {
  const auto* Text = dynamic_cast<const TStringType*>(&DataType);
  const bool CaseSensitive = Text && Text->CaseSensitive();
  std::string T = S;
  while (!T.empty()) {
    const int C = static_cast<unsigned char>(T.back());
    int Next;
    if (CaseSensitive)
      Next = C < 255 ? C + 1 : -1;
    else if (Text)
      Next = NextCharacterWithoutCase(DataType, C);
    else
      Next = NextCharacterCountingUp(DataType, C);
    if (Next >= 0) {
      T.back() = static_cast<char>(Next);
      return T;
    }
    // Nothing sorts after the last character: drop it and raise the one before.
    T.pop_back();
  }
  return T;
}

}  // namespace translator
