// Whether one quilt covers another, decided on views of the two quilts' patches read in place:
// no patch, quilt field or interval list is copied. Each patch of the covered quilt is cut only
// by the covering quilt's patches that meet it, found by a sweep over both quilts' patches in
// the order of their outermost bounds on one field, and the test stops at the first piece left
// over. Quilts of numbers are read from their mirrors (see TQuiltMirror), the bounds as places
// on their fields' lines; other quilts from their interval lists, the bounds compared by the
// fields' data types.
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

  // The sweep over the views, for each form of bounds.
  class TSweep;

 private:
  std::unique_ptr<TSweep> FSweep;
};

}  // namespace translator
