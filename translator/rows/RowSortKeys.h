// The quicksort of row sort orders, and its road over sort keys: the rules' values copied
// once out of the rows into contiguous records whose plain word order is the rules' order,
// sorted by the very same steps (the same pivots from the same generator), then the list's
// items reordered in one move.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Random.h"

namespace translator {

class TDataTable;
class TRowSortOrder;

// Three-way quicksort of the inclusive range Lo..Hi around a random pivot. Rows answers
// Compare(I, J) (negative when the row at I sorts before the one at J) and Exchange(I, J).
// Rows equal to the pivot gather at the top end and are swapped into the middle, so neither
// recursion sees them again. The pivot stays at Hi until the last comparison of a pass.
template <class Sequence>
void ThreeWayQuickSort(Sequence& Rows, int Lo, int Hi) {
  for (;;) {
    if (Hi - Lo < 2) {
      if (Hi > Lo && Rows.Compare(Hi, Lo) < 0) Rows.Exchange(Lo, Hi);
      return;
    }
    const int R = platform::rtl::Random(Hi - Lo);
    Rows.Exchange(Hi, Lo + R);
    int E = Hi;
    int J = Hi - 1;
    int L = Lo;
    int K = J;
    while (J > L) {
      const int C = Rows.Compare(Hi, K);
      if (K == J) {
        if (C < 0) {
          --J;
          --K;
        } else if (C > 0) {
          Rows.Exchange(J, L);
          ++L;
          K = L;
        } else {
          --E;
          if (J != E) Rows.Exchange(J, E);
          --J;
          K = J;
        }
      } else {
        if (C > 0) {
          ++L;
          ++K;
        } else if (C < 0) {
          Rows.Exchange(J, L);
          --J;
          K = J;
        } else {
          Rows.Exchange(J, L);
          --E;
          if (J != E) Rows.Exchange(J, E);
          --J;
          K = L;
        }
      }
    }
    const int M = K;
    const int C = Rows.Compare(Hi, M);
    const int N = Hi - E + 1;
    int LeftHi, RightLo;
    if (C < 0) {
      for (int t = 0; t < N; ++t) Rows.Exchange(M + t, E + t);
      LeftHi = M - 1;
      RightLo = M + N;
    } else {
      for (int t = 0; t < N; ++t) Rows.Exchange(M + 1 + t, E + t);
      LeftHi = C > 0 ? M : M - 1;
      RightLo = M + N + 1;
    }
    // The left range first, as the rule asks; the right one continues in this frame.
    ThreeWayQuickSort(Rows, Lo, LeftHi);
    Lo = RightLo;
  }
}

// Sorts Rows as Order.Sort would, through sort keys, when that provably gives the same
// result: Rows is a plain string list whose change events nobody can observe, every item is a
// plain data row of Table, and every rule still holding a field reads a plain field of Table
// of the standard integer, double or currency type or a string type of at most 255
// characters, with no double that is not a number. Otherwise answers false having changed
// nothing (not even the generator); so it does for a rule whose cached field position is not
// its field's place in Table (Order.Sort sets Order's table first).
bool SortByKeys(const TRowSortOrder& Order, const TDataTable* Table, platform::rtl::TStrings& Rows);

}  // namespace translator
