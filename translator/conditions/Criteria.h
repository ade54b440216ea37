// Criteria: the AND of criteria fields, one per data field, kept in a hashed container; the
// iterator over them; the registration of both criteria classes for the text-form reader.
#pragma once

#include <memory>
#include <vector>

#include "translator/conditions/Condition.h"
#include "translator/conditions/CriteriaField.h"
#include "translator/core/IndexContainer.h"

namespace translator {

class TQuiltPatch;

class TCriteria : public TNiceCondition {
 public:
  TCriteria();
  // Frees its criteria fields (each told first, so that it does not call back).
  ~TCriteria() override;
  TCriteria(const TCriteria&) = delete;
  TCriteria& operator=(const TCriteria&) = delete;

  // Reads the rest of a criteria's text form (after its class name and "(").
  static std::unique_ptr<TCondition> CreateFromStream(TTextStream& Stream);

  // The criteria field for Field; when there is none, nil or (CreateIfMissing) a new empty one.
  TCriteriaField* FindCriteriaField(TDataField* Field, bool CreateIfMissing);
  TCriteriaField* GetCriteriaFieldFor(TDataField* Field) { return FindCriteriaField(Field, true); }
  // The own criteria field for Field takes CF's flags and entries.
  void SetCriteriaField(TDataField* Field, const TCriteriaField* CF);
  // A criteria field exists for Field and is not empty.
  bool HasCriteriaFor(TDataField* Field);
  // A criteria field exists for Field and does not accept any value.
  bool RestrictsField(TDataField* Field);
  // Forgets CF's entry without freeing it; CF then belongs to the caller and names no criteria
  // (its destructor calls this: a criteria field freed by anyone leaves its criteria).
  void RemoveCriteriaField(TCriteriaField* CF);
  // A new patch with every criteria field's restriction; the caller owns it.
  std::unique_ptr<TQuiltPatch> ToQuiltPatch();
  // Carries CF over onto Table's fields into Dest (intersected or united with what Dest has).
  static void AddTranslatedField(TCriteria* Dest, TDataTable* Table, bool Intersect,
                                 TCriteriaField* CF);

  const TIndexContainer& CriteriaFields() const { return FCriteriaFields; }

  // ---- Condition interface.
  void CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) override;
  bool AcceptsSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) override;
  bool AffectsField(TDataField* F) override;
  bool AffectsTable(TDataTable* Table) override;
  void WriteToStream(TTextStream& Stream, int Indent) override;
  TCriteria* GetAsCriteria(bool& Owned) override;
  TCriteria* GetAsCriteria2(bool& Owned) override;
  bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) override;
  bool AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) override;
  bool AcceptsValue(TDataField* F, const TValue& Value) override;
  std::unique_ptr<TCondition> CreateCopy() override;
  std::unique_ptr<TCondition> CreateFieldTranslatedCopy(
      const TTranslateFieldFunc& Translate) override;
  bool IsEqual(TCondition* Other) override;
  bool IsUnrestricted(TDataTable* Table) override;
  bool AcceptsNoRowOf(TDataTable* Table) override;
  bool AcceptsAllValues(TDataField* F) override;
  bool AcceptsNoValue(TDataField* F) override;
  bool GetOnlyValue(TDataField* F, TValue& Value) override;
  void ForEachField(const TConditionFieldProc& Proc) override;
  TCommonQuilt* GetQuilt(bool& Owned) override;
  void GetCriteriaField(TDataField* F, TCriteriaField*& CF) override;
  void AddTranslatedTo(TCriteria* Dest, TDataTable* Table, bool Intersect) override;

 private:
  class TRowTests;  // the row tests a walk settles once per sub-total row

  // Takes CF (held by this criteria) in under its field; the entry it replaces is freed.
  TCriteriaField* Adopt(std::unique_ptr<TCriteriaField> CF);
  // Takes CF out of FOwned and hands it back (nil when this criteria does not hold it).
  std::unique_ptr<TCriteriaField> Unhold(const platform::rtl::TObject* CF);
  // The criteria field of the level's key field when it holds exactly one value, else nil.
  TCriteriaField* KeyedShortcut(TGetRowsHandler* Handler, TSubTotalRow* SubTotal);
  // CollectRows's walk over SubTotal's children with the tests settled once for all of them
  // (until the criteria changes: the rest are then tested as it reads); false, having done
  // nothing, where that walk does not apply.
  bool CollectTestedRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal);
  // AcceptsRow's test of the table's fields from index First on.
  bool AcceptsFieldsFrom(TAbstractRow* Row, int First);
  // AcceptsRow's test of a row whose value at Index was read already, from that field on, as
  // the criteria reads now: the read ran a calculated field's code, which changed the criteria.
  bool AcceptsReadRow(TAbstractRow* Row, int Index, const TValue& Value);
  // Every criteria field of Self accepting some value restricts Other the same way.
  bool MatchedIn(TCriteria* Other);

  // The criteria fields by data field, in the container's order (the order every walk over them
  // follows); the criteria fields themselves are held in FOwned.
  TIndexContainer FCriteriaFields;
  std::vector<std::unique_ptr<TCriteriaField>> FOwned;
};

// Walks a criteria's fields in container order; over a nil criteria it is at its end at once.
// Removing the current entry during the walk is tolerated.
class TCriteriaFieldIterator : public platform::rtl::TObject {
 public:
  explicit TCriteriaFieldIterator(const TCriteria* Criteria);

  TCriteriaField* CriteriaField() const;
  TDataField* Field() const;
  void Next();
  bool Eof() const;

 private:
  std::unique_ptr<TIndexContainerIterator> FIterator;
};

// Registers TCriteria and TCriteriaField with the text-form reader (once); the shut-down takes
// them out again.
void InitCriteria();
void FinalizeCriteria();

}  // namespace translator
