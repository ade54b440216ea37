// Whether one quilt covers another, decided on views of the two quilts' patches read in place:
// no patch, quilt field or interval list is copied. Each patch of the covered quilt is cut,
// piece by piece, by a patch of the covering quilt that meets the piece, which the covering
// quilt's index of patch bounds (TQuiltIndex) finds; a piece that no patch meets is left over,
// and the answer is known at once. Quilts of numbers are read from their mirrors and asked
// through the index each keeps (see TQuiltMirror); other quilts are read from their interval
// lists, with each field's values ranked once into places on a line of their own (TQuiltLines), and
// an index made for the test (the mirror's places need numbers of the fields' own types).
#pragma once

#include <memory>

namespace translator {

class TDataFieldSet;
class TQuilt;

class TQuiltCoverTest {
 public:
  // Views of A's and B's patches seen on Fields (nil: all fields): a field outside Fields is
  // left out of every patch, and a patch that accepts nothing (on any field) is dropped.
  // Neither quilt may change while the test lives.
  TQuiltCoverTest(TQuilt& A, TQuilt& B, const TDataFieldSet* Fields);
  ~TQuiltCoverTest();
  TQuiltCoverTest(const TQuiltCoverTest&) = delete;
  TQuiltCoverTest& operator=(const TQuiltCoverTest&) = delete;

  // Whether A accepts every row B accepts (BOverA false), or B every row A accepts (true);
  // Meet tells whether the two share a row (also when the answer is true).
  bool Covers(bool BOverA, bool& Meet);
  // Seen on Fields, whether A (Second: B) accepts nothing, or accepts every row through one
  // patch: as IsEmptyOn and IsUniversal of the quilt with Fields answer.
  bool IsEmpty(bool Second) const;
  bool IsUniversal(bool Second) const;

  // The views and the pieces being cut.
  struct TWork;

 private:
  std::unique_ptr<TWork> FWork;
};

}  // namespace translator
