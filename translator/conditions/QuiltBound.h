// Bounds of quilt intervals: the bound record, the two infinity bounds and the helpers that
// make and compare bounds, and the upper end of the interval of texts that begin with a prefix.
#pragma once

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

TQuiltBound MakeQuiltBound(const TValue& Value, bool Inclusive, bool Infinite);
TQuiltBound MakeFiniteQuiltBound(const TValue& Value, bool Inclusive);
// Same inclusiveness and infiniteness, and either infinite or the same value (SameValue of
// A's value's type).
bool BoundsEqual(const TQuiltBound& A, const TQuiltBound& B);
// The bound that ends where B starts (or starts where B ends): B itself when infinite, else
// the same value with Inclusive flipped.
TQuiltBound OppositeBound(const TQuiltBound& B);

// A text that sorts after every text beginning with S (under DataType's case rule), raised as
// little as DataType's comparison allows: between S and it lie only texts that begin with S.
// Empty when there is none (S empty, or S only of characters 255).
std::string SuccString(const TDataType& DataType, const std::string& S);

}  // namespace translator
