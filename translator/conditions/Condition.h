// The base of every condition over fields and values: the tests a row storage's walk asks of
// a condition, and the two walk steps that every condition shares (handing the accepted
// children of a sub-total row on, and telling whether any row below one is accepted); change
// notification with update counting; the whole interface of the two families built on it, the
// criteria (TNiceCondition) and the quilts (TCommonQuilt).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Classes.h"
#include "translator/values/DataType.h"

namespace translator {

class TAbstractRow;
class TCommonQuilt;
class TCriteria;
class TCriteriaField;
class TDataField;
class TDataFieldSet;
class TDataTable;
class TGetRowsHandler;
class TSubTotalRow;
class TTextStream;

// Given a field of a condition, the field its restriction is copied onto (nil: dropped).
// ConflictAction tells what happens when the copy already restricts that field: 0 keep, 1
// replace, 2 unite, 3 intersect; KeepSource keeps the original field's restriction as well.
using TTranslateFieldFunc =
    std::function<TDataField*(TDataField* Field, uint8_t& ConflictAction, bool& KeepSource)>;
// Told of each field a condition holds, with whether that field accepts any value.
using TConditionFieldProc = std::function<void(TDataField* Field, bool AcceptsAny)>;

class TCondition : public platform::rtl::TPersistent {
 public:
  explicit TCondition(platform::rtl::TObject* AOwner = nullptr) : FOwner(AOwner) {}

  // The object that holds this condition; nil for a free-standing one. Not owned.
  platform::rtl::TObject* Owner() const { return FOwner; }
  void SetOwner(platform::rtl::TObject* AOwner) { FOwner = AOwner; }

  // ---- Change notification. Nested brackets notify once, at the outermost EndUpdate.
  void SetOnChange(platform::rtl::TNotifyEvent Handler) { FOnChange = std::move(Handler); }
  const platform::rtl::TNotifyEvent& OnChange() const { return FOnChange; }
  int UpdateCount() const { return FUpdateCount; }
  // Calls OnChange with this condition, unless a bracket is open.
  void Changed();
  void BeginUpdate() { ++FUpdateCount; }
  // Closes a bracket and notifies when none is left open (a surplus call only notifies).
  void EndUpdate();
  // Counts the changes of what the condition accepts (the criteria and their fields count
  // theirs). A get-rows walk settles its tests and flags from the condition; whoever takes the
  // rows it hands on, or a calculated field it reads, may change the condition meanwhile, and
  // the walk compares the count to know whether what it settled still holds (the reference
  // follows the count).
  const uint32_t& ChangeCount() const { return FChangeCount; }
  void CountChange() { ++FChangeCount; }

  // ---- Walk steps (a row storage's traversal calls these on the walk's condition).
  // Hands every accepted child of SubTotal to the walk (sorted when the level asks for it).
  virtual void CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal);
  // Whether at least one row below SubTotal is accepted; stops at the first.
  virtual bool AcceptsSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal);

  // ---- Tests.
  // Whether a walk may pre-test key values with AcceptsValue.
  virtual bool CanTestValues() const { return false; }
  // Whether the row satisfies the condition; Fields (nil: every field) names the fields to test.
  virtual bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) = 0;
  // Whether a row with Value in Field can satisfy the condition.
  virtual bool AcceptsValue(TDataField* Field, const TValue& Value) = 0;
  // Whether the field is unrestricted.
  virtual bool AcceptsAllValues(TDataField* Field) = 0;
  // True when exactly one value of the field is accepted; that value comes back in Value.
  virtual bool GetOnlyValue(TDataField* Field, TValue& Value) = 0;

  // ---- The rest of the interface. A class that leaves one of these out raises EAbstractError
  // naming itself and the operation.
  // Whether the condition restricts the field; whether it restricts any field of the table.
  virtual bool AffectsField(TDataField* Field);
  virtual bool AffectsTable(TDataTable* Table);
  // Writes the condition's text form (conditions that have one).
  virtual void WriteToStream(TTextStream& Stream, int Indent);
  // The condition as a criteria; Owned tells whether the caller must free it.
  virtual TCriteria* GetAsCriteria(bool& Owned);
  virtual TCriteria* GetAsCriteria2(bool& Owned);
  // As AcceptsRow, except that a test that raises counts as accepted.
  virtual bool AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields);
  // A new, independent copy without owner; the caller owns it.
  virtual std::unique_ptr<TCondition> CreateCopy();
  // A new copy whose restrictions are moved onto the fields Translate gives (nil: none).
  virtual std::unique_ptr<TCondition> CreateFieldTranslatedCopy(
      const TTranslateFieldFunc& Translate);
  // Whether both accept the same rows.
  virtual bool IsEqual(TCondition* Other);
  // Whether no field of the table is restricted.
  virtual bool IsUnrestricted(TDataTable* Table);
  // Whether some field of the table accepts no value at all.
  virtual bool AcceptsNoRowOf(TDataTable* Table);
  // Whether the field accepts no value.
  virtual bool AcceptsNoValue(TDataField* Field);
  // Calls Proc once for each field the condition holds.
  virtual void ForEachField(const TConditionFieldProc& Proc);
  // The condition as a quilt; Owned tells whether the caller must free it.
  virtual TCommonQuilt* GetQuilt(bool& Owned);

  // Always a quilt the caller owns: GetQuilt, copied when it belongs to the condition.
  std::unique_ptr<TCommonQuilt> GetOwnedQuilt();

 protected:
  // Raises EAbstractError "<Class>.<Operation>: Abstract Error".
  [[noreturn]] void Abstract(const char* Operation) const;

 private:
  platform::rtl::TObject* FOwner;
  int FUpdateCount = 0;
  uint32_t FChangeCount = 0;
  platform::rtl::TNotifyEvent FOnChange;
};

// The base of the criteria family (TCriteria, TCriteriaField): every criteria can pre-test
// key values.
class TNiceCondition : public TCondition {
 public:
  using TCondition::TCondition;

  bool CanTestValues() const override { return true; }
  // The criteria field of this condition for Field (nil when there is none).
  virtual void GetCriteriaField(TDataField* Field, TCriteriaField*& CF);
  // Adds this condition, carried over onto Table's fields, to Dest: intersected with what
  // Dest holds when Intersect, else united.
  virtual void AddTranslatedTo(TCriteria* Dest, TDataTable* Table, bool Intersect);
};

class TCommonQuilt;

// The other operand of a consuming set operation: held (the operation absorbs it and frees it
// when done) or borrowed (only read; it may be the receiver itself or one of its parts, which
// the operation then reads as they were before it changed anything).
class TQuiltOperand {
 public:
  template <class T>
  TQuiltOperand(std::unique_ptr<T> Held) : FQuilt(Held.get()), FHeld(std::move(Held)) {}
  TQuiltOperand(TCommonQuilt& Borrowed) : FQuilt(&Borrowed) {}
  TQuiltOperand(TQuiltOperand&&) = default;
  TQuiltOperand& operator=(TQuiltOperand&&) = default;

  TCommonQuilt* Get() const { return FQuilt; }
  bool Held() const { return FHeld != nullptr; }
  // A quilt the operation may keep: the held one, or a copy of the borrowed one.
  std::unique_ptr<TCommonQuilt> Take();
  // Lets go of a held quilt without freeing it (one that another condition holds).
  void Disown();

 private:
  TCommonQuilt* FQuilt;
  std::unique_ptr<TCommonQuilt> FHeld;
};

// The base of the quilt family. Quilts have no text form and no criteria form.
//
// The three set operations and Simplify consume the receiver: the caller hands it over and goes
// on with the returned quilt only (the receiver changed in place, or a new one that took it
// over). A quilt another condition holds (a patch of a quilt, a field of a patch) is refused as
// receiver or held operand with "<Class>.<Operation>: ... is owned by another TCondition!",
// and left to its holder.
class TCommonQuilt : public TCondition {
 public:
  TCommonQuilt() : TCondition(nullptr) {}

  // The field set contains the field (a nil set: every field).
  bool AffectsField(TDataField* Field) override;
  // Some key or field of the table (not its ignored fields) is in the field set.
  bool AffectsTable(TDataTable* Table) override;
  // All four raise "Not implemented!".
  void WriteToStream(TTextStream& Stream, int Indent) override;
  TCriteria* GetAsCriteria(bool& Owned) override;
  TCriteria* GetAsCriteria2(bool& Owned) override;

  // The fields the quilt restricts (nil: every field); the set belongs to the quilt.
  virtual const TDataFieldSet* GetFieldSet();
  // Self united with, without, or intersected with Other.
  static std::unique_ptr<TCommonQuilt> Union(std::unique_ptr<TCommonQuilt> Self,
                                             TQuiltOperand Other);
  static std::unique_ptr<TCommonQuilt> Subtract(std::unique_ptr<TCommonQuilt> Self,
                                                TQuiltOperand Other);
  static std::unique_ptr<TCommonQuilt> Intersect(std::unique_ptr<TCommonQuilt> Self,
                                                 TQuiltOperand Other);
  // An equivalent quilt of the simplest class.
  static std::unique_ptr<TCommonQuilt> Simplify(std::unique_ptr<TCommonQuilt> Self);
  // A new copy; the caller owns it.
  virtual std::unique_ptr<TCommonQuilt> CopyQuilt();
  // The relation on Fields: 0 equal, 1 disjoint, 2 overlapping, 3 Other strictly covers this,
  // 4 this strictly covers Other.
  virtual int Compare(TCommonQuilt* Other, const TDataFieldSet* Fields);
  // Whether every row Other accepts is accepted here.
  virtual bool Covers(TCondition* Other);
  // Back to the empty state (what that accepts depends on the class).
  virtual void Clear();
  // Drops every restriction on a field outside Fields.
  virtual void RestrictToFields(const TDataFieldSet* Fields);
  // Whether it accepts every value, or nothing, on Fields.
  virtual bool IsUniversal(const TDataFieldSet* Fields);
  virtual bool IsEmptyOn(const TDataFieldSet* Fields);

 protected:
  // The operations of each class; Self is this quilt, handed over.
  virtual std::unique_ptr<TCommonQuilt> UnionOwned(std::unique_ptr<TCommonQuilt> Self,
                                                   TQuiltOperand Other);
  virtual std::unique_ptr<TCommonQuilt> SubtractOwned(std::unique_ptr<TCommonQuilt> Self,
                                                      TQuiltOperand Other);
  virtual std::unique_ptr<TCommonQuilt> IntersectOwned(std::unique_ptr<TCommonQuilt> Self,
                                                       TQuiltOperand Other);
  virtual std::unique_ptr<TCommonQuilt> SimplifyOwned(std::unique_ptr<TCommonQuilt> Self);

 private:
  // Refuses a receiver or held operand that another condition holds (letting go of it).
  static void CheckFree(std::unique_ptr<TCommonQuilt>& Self, TQuiltOperand* Other,
                        const char* Operation);
};

}  // namespace translator
