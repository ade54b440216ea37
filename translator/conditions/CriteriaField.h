// Criteria fields: the restriction of one data field to a sorted list of closed intervals and
// single values, with flags for every value and for no value; the value-set arithmetic on it
// (adding, uniting, intersecting, copying, carrying over onto other fields) and its place in the
// condition interface and the text form.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "translator/conditions/Condition.h"
#include "translator/rows/RawValues.h"

namespace translator {

class TQuiltField;

// The entries of a criteria field: (start, end) pairs in the field's type, sorted by start,
// starts unique. An entry whose ends compare equal is a single value.
class TCriteriaValueList : public platform::rtl::TObject {
 public:
  explicit TCriteriaValueList(TDataField* Field);

  TDataField* Field() const { return FField; }
  int Count() const { return static_cast<int>(FList.size()); }

  // Search by halving over the starts: true with the index of an equal start, else false with
  // the index where Value would go (the first start after it).
  bool Find(const TValue& Value, int& Index) const;
  // Find's search over Count starts with Order(i) as the order of start i and the sought value.
  template <class StartOrder>
  static bool FindBy(int Count, StartOrder Order, int& Index);
  // Contains's answer over Count entries with StartOrder(i) and EndOrder(i) as the orders of
  // entry i's ends and the sought value.
  template <class StartOrder, class EndOrder>
  static bool ContainsBy(int Count, StartOrder Start, EndOrder End) {
    int Index;
    if (FindBy(Count, Start, Index)) return true;
    return Index > 0 && End(Index - 1) >= 0;
  }
  // The index of the entry starting at Value; a new single-value entry when there is none.
  int Add(const TValue& Value);
  // Add(Start), then that entry ends at End.
  int AddPair(const TValue& Start, const TValue& End);
  // Appends an entry as it is (copies take their source's entries unchecked).
  void Append(const TValue& Start, const TValue& End);
  const TValue& Get(int Index) const;   // the start
  const TValue& Get2(int Index) const;  // the end
  void Put2(int Index, const TValue& Value);
  void Delete(int Index);
  // Removes the entries From to To - 1 in one move.
  void DeleteRange(int From, int To);
  // Whether Value lies in some entry.
  bool Contains(const TValue& Value) const;
  void Clear();

  // The field type's order of two values.
  int Compare(const TValue& A, const TValue& B) const;

 private:
  struct TEntry {
    TValue Start;
    TValue End;
  };
  void CheckIndex(int Index) const;
  void Grow();

  TDataField* FField;
  std::vector<TEntry> FList;
};

template <class StartOrder>
bool TCriteriaValueList::FindBy(int Count, StartOrder Order, int& Index) {
  int Low = 0;
  int High = Count - 1;
  while (Low <= High) {
    const int Mid = (Low + High) / 2;
    const int c = Order(Mid);
    if (c == 0) {
      Index = Mid;
      return true;
    }
    if (c < 0)
      Low = Mid + 1;
    else
      High = Mid - 1;
  }
  Index = Low;
  return false;
}

// A value list's Contains for the values of one raw slot (rows/RawValues.h) in row buffers:
// the entries are read once as the field type's comparison reads them, and each row's value
// where it lies, so the answer is Contains's on the value the row holds. It keeps the entries
// as they were read, not the list: a list changed or freed afterwards is never read through it.
class TRawContains {
 public:
  // False when an entry cannot be read that way (the type's comparison then decides per value,
  // and raises where it does).
  bool Prepare(const TCriteriaValueList& List, const TRawSlot& Slot);
  bool Contains(const uint8_t* Record) const;

 private:
  std::vector<TRawProbe> FStarts, FEnds;
};

// A criteria field is in one of four states: empty (no entries, neither flag), all, none, or
// restricted to its entries. Empty and all both accept every value, but "empty" means "nothing
// added yet": values and intervals added to an empty field restrict it to just those, a field
// carried over into an empty one is copied (AddTranslatedFrom), and an empty field does not
// count as a restriction (HasCriteriaFor, AffectsField, the text form's empty values text).
// Criteria are built up this way, one value at a time from a fresh field. As the source of a
// union an empty field accepts every value, so the union accepts every value (all). Contrast
// the quilt field, whose unrestricted state stands for every value on either side of a union.
class TCriteriaField : public TNiceCondition {
 public:
  // Create: a free-standing empty criteria field ("TCriteriaField.Create: Field <> nil").
  explicit TCriteriaField(TDataField* Field);
  // CreateOwned: an empty criteria field held by Owner (a criteria, or nil).
  TCriteriaField(platform::rtl::TObject* AOwner, TDataField* Field);
  // Leaves the criteria that owns it.
  ~TCriteriaField() override;
  TCriteriaField(const TCriteriaField&) = delete;
  TCriteriaField& operator=(const TCriteriaField&) = delete;

  // A copy of Source's flags and entries on Source's field, held by Owner.
  static std::unique_ptr<TCriteriaField> CreateCopyOwned(platform::rtl::TObject* AOwner,
                                                         const TCriteriaField* Source);
  // What both conditions accept on Field; no owner.
  static std::unique_ptr<TCriteriaField> CreateIntersection(TDataField* Field, TNiceCondition* Src1,
                                                            TNiceCondition* Src2);
  // Source's restriction as a restriction of Field: a copy when Source is on Field, else a
  // criteria field that accepts any value.
  static std::unique_ptr<TCriteriaField> CreateTranslated(TDataField* Field,
                                                          const TCriteriaField* Source);
  // The restriction that a criteria or criteria field puts on Field.
  static std::unique_ptr<TCriteriaField> CreateForCondition(TDataField* Field, TNiceCondition* Cond,
                                                            bool Intersect);
  // Reads the rest of a criteria field's text form (after its class name and "(").
  static std::unique_ptr<TCondition> CreateFromStream(TTextStream& Stream);

  TDataField* Field() const { return FValues->Field(); }
  int Count() const { return FValues->Count(); }
  const TCriteriaValueList& ValueList() const { return *FValues; }
  bool All() const { return FAll; }
  bool None() const { return FNone; }

  // ---- Queries.
  bool IsEmpty() const { return Count() == 0 && !FAll && !FNone; }
  bool AcceptsAnyValue() const { return FAll || (Count() == 0 && !FNone); }
  bool IsNone() const { return FNone; }
  bool HasExactlyOneValue() const;
  const TValue& GetStartValue(int Index) const;
  const TValue& GetEndValue(int Index) const;
  bool GetIsInterval(int Index) const;
  // The entry's value; an interval raises.
  const TValue& GetSingleValue(int Index) const;
  // The one accepted value; raises unless HasExactlyOneValue.
  const TValue& OnlyValue() const;
  bool AcceptsFieldValue(const TValue& Value) const;
  // The owning criteria, or nil.
  TCriteria* GetCriteria() const;
  std::string GetValuesText() const;
  // A free-standing copy on NewField (nil for a nil NewField). Values are converted to
  // NewField's type; a value that cannot be converted raises "Different DataField types".
  std::unique_ptr<TCriteriaField> CopyForField(TDataField* NewField) const;
  // A new quilt field with the same restriction; the caller owns it.
  std::unique_ptr<TQuiltField> ToQuiltField() const;

  // ---- Changes. Each notifies (the interval and value adds not when All is set).
  void Clear();
  void SetAll();
  void SetNone();
  void AddValue(const TValue& Value);
  void AddValueText(const std::string& Text);
  // A closed interval; a start after the end is refused ("Illegal interval ...").
  void AddInterval(const TValue& Start, const TValue& End);
  void CopyFrom(const TCriteriaField* Source);
  void UnionAddFrom(TNiceCondition* Cond);
  void IntersectWith(TNiceCondition* Cond);
  void AddTranslatedFrom(bool Intersect, TCriteriaField* CF);
  // Replaces the restriction by the one a values text describes (the inverse of
  // GetValuesText).
  void SetAsText(const std::string& Text);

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
  // Joins the entries after Index that Index's entry reaches; whether any was joined.
  bool MergeFrom(int Index);
  // Takes Source's flags and entries (values converted to this field's type when needed).
  void TakeEntries(const TCriteriaField& Source);
  // Whether the keyed shortcut of the walk applies to SubTotal's level.
  bool KeyedShortcut(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) const;
  // Counts a change of the restriction here and in the owning criteria (TCondition's change
  // count).
  void TellChange();

  std::unique_ptr<TCriteriaValueList> FValues;
  bool FAll = false;
  bool FNone = false;
};

// The walk steps a criteria and a criteria field share: with exactly one accepted value of a
// level's key field only that child is visited.
void CollectKeyedRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal, const TValue& Value);
bool AcceptsKeyedSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal, const TValue& Value);
// Whether the walk may use a key value at SubTotal's level (values tested, not a lowest level
// whose rows are checked one by one).
bool CanUseKeyedShortcut(TGetRowsHandler* Handler, TSubTotalRow* SubTotal);

}  // namespace translator
