// Bounds of quilt intervals: the bound record, the two infinity bounds and the helpers that
// make and compare bounds, and the upper end of the interval of texts that begin with a prefix.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "translator/values/DataType.h"

namespace translator {

// One end of an interval. For an infinite bound Value is not consulted and Inclusive gives
// the direction: True is minus infinity, False plus infinity.
struct TQuiltBound {
  TValue Value;
  bool Inclusive = false;
  bool Infinite = false;
};

// Built by the quilt unit's start-up, released by its shut-down (null pointers outside).
extern const TQuiltBound* MinusInfinity;
extern const TQuiltBound* PlusInfinity;

// The quilt unit's start-up (does nothing when the bounds exist) and shut-down.
void InitQuilts();
void FinalizeQuilts();

inline TQuiltBound MakeQuiltBound(const TValue& Value, bool Inclusive, bool Infinite) {
  return TQuiltBound{Value, Inclusive, Infinite};
}
inline TQuiltBound MakeFiniteQuiltBound(const TValue& Value, bool Inclusive) {
  return MakeQuiltBound(Value, Inclusive, false);
}
// Same inclusiveness and infiniteness, and either infinite or the same value (SameValue of
// A's value's type).
bool BoundsEqual(const TQuiltBound& A, const TQuiltBound& B);
// The bound that ends where B starts (or starts where B ends): B itself when infinite, else
// the same value with Inclusive flipped.
TQuiltBound OppositeBound(const TQuiltBound& B);

// ---- The orderings of bounds on the value line, for the bound record and for the views of
// bounds that comparisons of whole quilts read in place (any record whose ValueOf gives its value
// and that has the Inclusive and Infinite flags). Two finite values compare by Type.

inline const TValue& ValueOf(const TQuiltBound& B) { return B.Value; }

// A against B as Type compares them; the values of a standard integer, double or currency type
// are compared in place, as the type itself would compare them.
inline int CompareQuiltValues(const TDataType& Type, const TValue& A, const TValue& B) {
  if (A.DataType == &Type && B.DataType == &Type) {
    switch (Type.NumberBytes()) {
      case TDataType::nbInt32: {
        const int32_t a = ReadData<int32_t>(A), b = ReadData<int32_t>(B);
        return a < b ? -1 : (a > b ? 1 : 0);
      }
      case TDataType::nbDouble: {
        const double a = ReadData<double>(A), b = ReadData<double>(B);
        return a < b ? -1 : (a > b ? 1 : 0);
      }
      case TDataType::nbCount: {
        const int64_t a = ReadData<int64_t>(A), b = ReadData<int64_t>(B);
        return a < b ? -1 : (a > b ? 1 : 0);
      }
      case TDataType::nbNone:
        break;
    }
  }
  return Type.Compare(A, B);
}

// Whether values of Type may be floating NaNs, which order against nothing: the double, percent
// and date-time types and their descendants. Quilts take no such value as a bound.
bool QuiltTypeHoldsNaN(const TDataType& Type);

// A value of a standard integer, double or currency type, its own, as a whole number that
// orders as the type compares (doubles by their bits, -0 as +0); false for any other value,
// and for a NaN, which orders against nothing.
inline bool QuiltNumberOf(const TDataType& Type, const TValue& V, int64_t& Number) {
  if (V.DataType != &Type) return false;
  switch (Type.NumberBytes()) {
    case TDataType::nbInt32:
      Number = ReadData<int32_t>(V);
      return true;
    case TDataType::nbCount:
      Number = ReadData<int64_t>(V);
      return true;
    case TDataType::nbDouble: {
      const double D = ReadData<double>(V);
      if (D != D) return false;
      const int64_t Bits = std::bit_cast<int64_t>(D == 0 ? 0.0 : D);
      Number = Bits < 0 ? std::numeric_limits<int64_t>::min() - Bits - 1 : Bits;
      return true;
    }
    case TDataType::nbNone:
      break;
  }
  return false;
}

// The orderings with the comparison of two finite values given (Values (A, B): <0, 0, >0).
// Positions only: an infinite bound lies at minus infinity when Inclusive, else plus.
template <class B1, class B2, class F>
int CompareQuiltBoundsBy(const F& Values, const B1& A, const B2& B) {
  if (A.Infinite) {
    if (B.Infinite && A.Inclusive == B.Inclusive) return 0;
    return A.Inclusive ? -1 : 1;
  }
  if (B.Infinite) return B.Inclusive ? 1 : -1;
  return Values(A, B);
}

// Starts: an infinite start is minus infinity; at one value the inclusive start comes first.
template <class B1, class B2, class F>
int CompareQuiltStartsBy(const F& Values, const B1& A, const B2& B) {
  if (A.Infinite) return B.Infinite ? 0 : -1;
  if (B.Infinite) return 1;
  const int c = Values(A, B);
  if (c != 0 || A.Inclusive == B.Inclusive) return c;
  return A.Inclusive ? -1 : 1;
}

// Ends: an infinite end is plus infinity; at one value the inclusive end comes last.
template <class B1, class B2, class F>
int CompareQuiltEndsBy(const F& Values, const B1& A, const B2& B) {
  if (A.Infinite) return B.Infinite ? 0 : 1;
  if (B.Infinite) return -1;
  const int c = Values(A, B);
  if (c != 0 || A.Inclusive == B.Inclusive) return c;
  return A.Inclusive ? 1 : -1;
}

// Start against end: <= 0 when the interval holds something (0: a single value).
template <class B1, class B2, class F>
int CompareQuiltStartEndBy(const F& Values, const B1& S, const B2& E) {
  if (S.Infinite && E.Infinite) return -1;
  const int c = CompareQuiltBoundsBy(Values, S, E);
  if (c != 0) return c;
  return S.Inclusive && E.Inclusive ? 0 : 1;
}

// The orderings with two finite values compared by Type.
template <class B1, class B2>
int CompareQuiltBounds(const TDataType& Type, const B1& A, const B2& B) {
  return CompareQuiltBoundsBy(
      [&](const B1& X, const B2& Y) { return CompareQuiltValues(Type, ValueOf(X), ValueOf(Y)); }, A,
      B);
}
template <class B1, class B2>
int CompareQuiltStarts(const TDataType& Type, const B1& A, const B2& B) {
  return CompareQuiltStartsBy(
      [&](const B1& X, const B2& Y) { return CompareQuiltValues(Type, ValueOf(X), ValueOf(Y)); }, A,
      B);
}
template <class B1, class B2>
int CompareQuiltEnds(const TDataType& Type, const B1& A, const B2& B) {
  return CompareQuiltEndsBy(
      [&](const B1& X, const B2& Y) { return CompareQuiltValues(Type, ValueOf(X), ValueOf(Y)); }, A,
      B);
}
template <class B1, class B2>
int CompareQuiltStartEnd(const TDataType& Type, const B1& S, const B2& E) {
  return CompareQuiltStartEndBy(
      [&](const B1& X, const B2& Y) { return CompareQuiltValues(Type, ValueOf(X), ValueOf(Y)); }, S,
      E);
}

// A text that sorts after every text beginning with S (under DataType's case rule), raised as
// little as DataType's comparison allows: between S and it lie only texts that begin with S.
// Empty when there is none (S empty, or S only of characters 255).
std::string SuccString(const TDataType& DataType, const std::string& S);

}  // namespace translator
