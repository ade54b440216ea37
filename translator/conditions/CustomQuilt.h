// The common base of the three quilt classes (TQuilt, TQuiltPatch, TQuiltField): every quilt
// can be seen as a TQuilt, and compares through that form.
//
// Threads: the members that only read a quilt, patch or quilt field (the const members, the
// tests of rows and values, the comparisons and covering tests, the questions such as
// IsUniversal, IsEmptyOn and GetFieldSet) may run on several threads at once, as may those of
// one interval list (TQuiltValueList); whatever changes one of them, or a part of it, needs it
// alone. What a read makes for the reads after it is made by one reader while the others wait,
// or kept in relaxed atomics that are checked before use.
#pragma once

#include "translator/conditions/Condition.h"

namespace translator {

class TQuilt;

class TCustomQuilt : public TCommonQuilt {
 public:
  // The quilt as a TQuilt: a TQuilt itself (MustFree false), else a new one-patch quilt that
  // the caller frees (MustFree true).
  virtual TQuilt* AsQuilt(bool& MustFree) = 0;

  // TQuilt::CompareQuilts of both quilts' TQuilt forms; Other must be a quilt of this family.
  int Compare(TCommonQuilt* Other, const TDataFieldSet* Fields) override;
  // Compare with Other's quilt form is 0.
  bool IsEqual(TCondition* Other) override;
  // The quilt itself, not owned by the caller.
  TCommonQuilt* GetQuilt(bool& Owned) override;
};

// Quilts passed to the quilt operations must be of this family ("Assertion failure").
TCustomQuilt* AsCustomQuilt(TCondition* Condition);

// A quilt-family condition's TQuilt form for the length of a scope; freed at its end when it
// was made for the purpose.
class TQuiltForm {
 public:
  explicit TQuiltForm(TCondition* Condition);
  ~TQuiltForm();
  TQuiltForm(const TQuiltForm&) = delete;
  TQuiltForm& operator=(const TQuiltForm&) = delete;
  TQuilt* Quilt() const { return FQuilt; }

 private:
  bool FMustFree = false;
  TQuilt* FQuilt;
};

}  // namespace translator
