/*
 * Keeps one data field's criteria as two flags plus a sorted list of value intervals, and
 * implements the condition interface over them. TCriteriaValueList holds the entries ordered by
 * the field's data type, a single value being an entry whose start equals its end. TRawContains
 * turns those entries into probes on a row's buffer. Every edit of a TCriteriaField runs inside a
 * TChangeBracket and calls TellChange, which counts a change on the field and on its owning
 * criteria. Copies, unions and intersections build entries through TakeEntries, AddInterval and
 * CreateIntersection.
 */
#include "translator/conditions/CriteriaField.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "translator/conditions/ConditionText.h"
#include "translator/conditions/Criteria.h"
#include "translator/conditions/QuiltBound.h"
#include "translator/conditions/QuiltField.h"
#include "translator/rows/AbstractRow.h"
#include "translator/rows/DataRowList.h"
#include "translator/rows/GetRows.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::Exception;
using platform::rtl::IntToStr;

namespace {
[[noreturn]] void ListIndexError() { throw Exception("SListIndexError"); }

// Restores the bracket and notifies however the change ends.
class TChangeBracket {
 public:
  // Calls BeginUpdate, and on leaving calls EndUpdate then Changed, also when the edit raises.
  // Methods that call other bracketed methods nest brackets, and each bracket calls Changed as it
  // closes.
  explicit TChangeBracket(TCondition& Condition) : FCondition(Condition) {
    FCondition.BeginUpdate();
  }
  ~TChangeBracket() {
    FCondition.EndUpdate();
    FCondition.Changed();
  }
  TChangeBracket(const TChangeBracket&) = delete;
  TChangeBracket& operator=(const TChangeBracket&) = delete;

 private:
  TCondition& FCondition;
};

[[noreturn]] void DifferentFieldTypes() {
  HandleDataError(1, "CopyFrom", "TCriteriaField.CopyFrom: Different DataField types!");
  throw Exception("TCriteriaField.CopyFrom: Different DataField types!");  // not reached
}

[[noreturn]] void CriteriaOperationError() {
  const char* Text =
      "Tried to perform a Criteriaoperation on CriteteriaFields of different DataFields";
  HandleDataError(1, "Criteriaoperation", Text);
  throw Exception(Text);  // not reached
}
}  // namespace

// ---- TCriteriaValueList ------------------------------------------------------------------------

TCriteriaValueList::TCriteriaValueList(TDataField* Field) : FField(Field) {
  RTL_ASSERT(Field != nullptr, "TCriteriaValueList.Create: Field <> nil");
}

// Orders by the field's data type, which is the order the whole list is kept in.
int TCriteriaValueList::Compare(const TValue& A, const TValue& B) const {
  return FField->DataType()->Compare(A, B);
}

// Searches the starts. Index receives the match or, when Value is absent, the place that keeps the
// list ordered, which Add inserts at.
bool TCriteriaValueList::Find(const TValue& Value, int& Index) const {
  return FindBy(
      Count(), [&](int i) { return Compare(FList[static_cast<size_t>(i)].Start, Value); }, Index);
}

// Sets capacity to 16 at first and doubles it afterwards, so a full list of 16 entries grows to
// 32.
void TCriteriaValueList::Grow() {
  if (FList.size() < FList.capacity()) return;
  FList.reserve(FList.capacity() < 16 ? 16 : FList.capacity() * 2);
}

// A start already present returns that entry unchanged, even when it is an interval. A new entry
// is a single value, its end equal to its start.
int TCriteriaValueList::Add(const TValue& Value) {
  int Index;
  if (Find(Value, Index)) return Index;
  Grow();
  FList.insert(FList.begin() + Index, TEntry{Value, Value});
  return Index;
}

// Overwrites the end even when the start was already present: with 2-5 present, AddPair(2, 3)
// leaves 2-3. Keeping entries from overlapping is the caller's task.
int TCriteriaValueList::AddPair(const TValue& Start, const TValue& End) {
  const int Index = Add(Start);
  FList[static_cast<size_t>(Index)].End = End;
  return Index;
}

// Appends without searching, so the caller must add entries in order, as a copy of a list of the
// same type does.
void TCriteriaValueList::Append(const TValue& Start, const TValue& End) {
  Grow();
  FList.push_back(TEntry{Start, End});
}

// Raises even where assertions are off, unlike the asserted accessors below.
void TCriteriaValueList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError();
}

const TValue& TCriteriaValueList::Get(int Index) const {
  CheckIndex(Index);
  return FList[static_cast<size_t>(Index)].Start;
}

const TValue& TCriteriaValueList::Get2(int Index) const {
  RTL_ASSERT(
      Index >= 0 && Index < Count(),
      "TCriteriaValueList.Get2: (Index >= 0) and (Index < FCount), Index: " + IntToStr(Index));
  return FList[static_cast<size_t>(Index)].End;
}

void TCriteriaValueList::Put2(int Index, const TValue& Value) {
  RTL_ASSERT(
      Index >= 0 && Index < Count(),
      "TCriteriaValueList.Put2: (Index >= 0) and (Index < FCount), Index: " + IntToStr(Index));
  FList[static_cast<size_t>(Index)].End = Value;
}

void TCriteriaValueList::Delete(int Index) {
  RTL_ASSERT(
      Index >= 0 && Index < Count(),
      "TCriteriaValueList.Delete: (Index >= 0) and (Index < FCount), Index: " + IntToStr(Index));
  FList.erase(FList.begin() + Index);
}

// Deletes the half-open range From to To; an empty range changes nothing, whatever its indexes.
void TCriteriaValueList::DeleteRange(int From, int To) {
  if (From >= To) return;
  CheckIndex(From);
  CheckIndex(To - 1);
  FList.erase(FList.begin() + From, FList.begin() + To);
}

// ContainsBy receives the ordering of each entry's start and of its end against Value, the two
// bounds of that entry.
bool TCriteriaValueList::Contains(const TValue& Value) const {
  return ContainsBy(
      Count(), [&](int i) { return Compare(FList[static_cast<size_t>(i)].Start, Value); },
      [&](int i) { return Compare(FList[static_cast<size_t>(i)].End, Value); });
}

// Makes one probe per start and one per end. When a value cannot be placed in the slot (any
// std::exception), both lists are emptied, and false tells TRowTests to read values instead.
bool TRawContains::Prepare(const TCriteriaValueList& List, const TRawSlot& Slot) {
  FStarts.clear();
  FEnds.clear();
  try {
    for (int i = 0; i < List.Count(); ++i) {
      FStarts.emplace_back(Slot, List.Get(i));
      FEnds.emplace_back(Slot, List.Get2(i));
    }
  } catch (const std::exception&) {
    FStarts.clear();
    FEnds.clear();
    return false;
  }
  return true;
}

bool TRawContains::Contains(const uint8_t* Record) const {
  // A probe orders the row's value against the entry; the list orders the entry against it.
  return TCriteriaValueList::ContainsBy(
      static_cast<int>(FStarts.size()),
      [&](int i) { return -FStarts[static_cast<size_t>(i)].CompareRecord(Record); },
      [&](int i) { return -FEnds[static_cast<size_t>(i)].CompareRecord(Record); });
}

// Frees the capacity as well as the entries.
void TCriteriaValueList::Clear() {
  FList.clear();
  FList.shrink_to_fit();
}

// ---- Construction
// --------------------------------------------------------------------------------

namespace {
TDataField* CheckedField(TDataField* Field) {
  RTL_ASSERT(Field != nullptr, "TCriteriaField.Create: Field <> nil");
  return Field;
}
}  // namespace

// Asserts here because the delegated constructor does not check its field itself.
TCriteriaField::TCriteriaField(TDataField* Field) : TCriteriaField(nullptr, CheckedField(Field)) {}

TCriteriaField::TCriteriaField(platform::rtl::TObject* AOwner, TDataField* Field)
    : TNiceCondition(AOwner), FValues(std::make_unique<TCriteriaValueList>(Field)) {}

// A criteria owning this entry forgets it. TCriteria clears the owner before freeing its own
// entries, so that path makes no call back.
TCriteriaField::~TCriteriaField() {
  if (TCriteria* Criteria = GetCriteria()) Criteria->RemoveCriteriaField(this);
}

// Takes over Source's flags and entries; the copy names the same field, so nothing is converted.
std::unique_ptr<TCriteriaField> TCriteriaField::CreateCopyOwned(platform::rtl::TObject* AOwner,
                                                                const TCriteriaField* Source) {
  RTL_ASSERT(Source != nullptr, "TCriteriaField.CreateCopy: CriteriaField <> nil");
  auto Result = std::make_unique<TCriteriaField>(AOwner, Source->Field());
  Result->TakeEntries(*Source);
  return Result;
}

// Builds the new state aside and sets it only at the end, so a refused conversion leaves this
// field as it was. A source with all set wins over none, and a source of the same type has its
// ordered entries appended as they are.
void TCriteriaField::TakeEntries(const TCriteriaField& Source) {
  auto Values = std::make_unique<TCriteriaValueList>(Field());
  bool All = false;
  bool None = false;
  if (Source.FAll) {
    All = true;
  } else if (Source.FNone) {
    None = true;
  } else if (Source.Field()->DataType() == Field()->DataType()) {
    for (int i = 0; i < Source.Count(); ++i)
      Values->Append(Source.GetStartValue(i), Source.GetEndValue(i));
  } else {
    // Another type: every value is converted and the entries are put in this type's order
    // (merged where that order joins them); a value this type cannot take, or an interval the
    // conversion turns round, is refused before anything changes.
    TCriteriaField Converted(Field());
    for (int i = 0; i < Source.Count(); ++i) {
      TValue S, E;
      try {
        S = Field()->DataType()->ConvertValue(Source.GetStartValue(i));
        E = Field()->DataType()->ConvertValue(Source.GetEndValue(i));
      } catch (const Exception&) {
        DifferentFieldTypes();
      }
      if (Values->Compare(S, E) > 0) DifferentFieldTypes();
      Converted.AddInterval(S, E);
    }
    // The entries built in Converted, already in this type's order and merged, become the new
    // list.
    Values.swap(Converted.FValues);
    Converted.FValues = std::make_unique<TCriteriaValueList>(Field());
  }
  FValues = std::move(Values);
  FAll = All;
  FNone = None;
  TellChange();
}

// Each source is asked for its entry for Field, which raises for a criteria field of another
// field. When exactly one side restricts, the result copies it. When neither does, the result
// accepts all only if both sides had an entry, and is empty otherwise. A none on either side gives
// none.
std::unique_ptr<TCriteriaField> TCriteriaField::CreateIntersection(TDataField* Field,
                                                                   TNiceCondition* Src1,
                                                                   TNiceCondition* Src2) {
  RTL_ASSERT(Field != nullptr, "TCriteriaField.CreateIntersection: Field <> nil");
  RTL_ASSERT(Src1 != nullptr, "TCriteriaField.CreateIntersection: Src1 <> nil");
  RTL_ASSERT(Src2 != nullptr, "TCriteriaField.CreateIntersection: Src2 <> nil");
  TCriteriaField* A = nullptr;
  TCriteriaField* B = nullptr;
  Src1->GetCriteriaField(Field, A);
  Src2->GetCriteriaField(Field, B);
  const bool AAny = !A || A->AcceptsAnyValue();
  const bool BAny = !B || B->AcceptsAnyValue();
  if (AAny && !BAny) return B->CopyForField(Field);
  if (!AAny && BAny) return A->CopyForField(Field);
  auto Result = std::make_unique<TCriteriaField>(Field);
  if (AAny) {
    Result->FAll = A && B;
    return Result;
  }
  if (A->FNone || B->FNone) {
    Result->FNone = true;
    return Result;
  }
  // Merges the two ordered lists: each pair contributes its overlap, and the side whose end comes
  // first moves on. With A 1-5, 8-10 and B 3-9, the first pair gives 3-5 and A moves on. The next
  // gives 8-9 and B moves on, ending the walk with 3-5, 8-9.
  const TDataType* Type = Field->DataType();
  int i = 0;
  int j = 0;
  while (i < A->Count() && j < B->Count()) {
    const TValue& AS = A->GetStartValue(i);
    const TValue& AE = A->GetEndValue(i);
    const TValue& BS = B->GetStartValue(j);
    const TValue& BE = B->GetEndValue(j);
    const TValue& Start = Type->Compare(AS, BS) >= 0 ? AS : BS;
    const int c = Type->Compare(AE, BE);
    const TValue& End = c <= 0 ? AE : BE;
    if (Type->Compare(Start, End) <= 0) Result->FValues->AddPair(Start, End);
    if (c <= 0) ++i;
    if (c >= 0) ++j;
  }
  // No overlap at all means no value passes, so none is set rather than leaving an empty field.
  if (Result->Count() == 0) Result->FNone = true;
  return Result;
}

std::unique_ptr<TCriteriaField> TCriteriaField::CreateTranslated(TDataField* Field,
                                                                 const TCriteriaField* Source) {
  // A different field gives a field that accepts all, not a converted copy.
  if (Source->Field() == Field) return CreateCopyOwned(nullptr, Source);
  auto Result = std::make_unique<TCriteriaField>(Field);
  Result->FAll = true;
  return Result;
}

// The result starts empty and stays so for a condition that is neither a criteria field nor a
// criteria. A criteria field contributes only when it names Field itself.
std::unique_ptr<TCriteriaField> TCriteriaField::CreateForCondition(TDataField* Field,
                                                                   TNiceCondition* Cond,
                                                                   bool Intersect) {
  auto Result = std::make_unique<TCriteriaField>(Field);
  if (auto* CF = dynamic_cast<TCriteriaField*>(Cond)) {
    Result->AddTranslatedFrom(Intersect, CF);
    return Result;
  }
  auto* Criteria = dynamic_cast<TCriteria*>(Cond);
  if (!Criteria) return Result;
  // A field that is not a key field takes the criteria's own entry for it, if there is one.
  if (!dynamic_cast<TKeyField*>(Field)) {
    if (TCriteriaField* Own = Criteria->FindCriteriaField(Field, false)) Result->CopyFrom(Own);
    return Result;
  }
  // For a union each entry is offered, but AddTranslatedFrom takes only the one naming Field.
  if (!Intersect) {
    for (TCriteriaFieldIterator It(Criteria); !It.Eof(); It.Next())
      Result->AddTranslatedFrom(false, It.CriteriaField());
    return Result;
  }
  // For an intersection, a restriction on any dependent field of the key becomes the key values of
  // the rows that Field's GetRows returns for the criteria, and with no such rows none stays set.
  // Otherwise the key's own non-empty entry is copied.
  bool RestrictsDependent = false;
  for (int i = 0; i < Field->GetDependentFieldCount() && !RestrictsDependent; ++i)
    RestrictsDependent = Criteria->RestrictsField(Field->GetDependentField(i));
  if (RestrictsDependent) {
    // The key values of the auxiliary rows that satisfy the criteria.
    Result->SetNone();
    TDataRowList Rows;
    Field->GetRows(&Rows, Criteria);
    for (int i = 0; i < Rows.Count(); ++i)
      if (auto* Row = dynamic_cast<TAbstractRow*>(Rows.GetObject(i)))
        Result->AddValue(Row->GetFieldValue(Field));
  } else if (Criteria->HasCriteriaFor(Field)) {
    Result->CopyFrom(Criteria->FindCriteriaField(Field, false));
  }
  return Result;
}

// ---- Queries
// --------------------------------------------------------------------------------------

bool TCriteriaField::HasExactlyOneValue() const {
  // Exactly one entry whose start and end compare equal, with neither flag set.
  return !FAll && !FNone && Count() == 1 && !GetIsInterval(0);
}

const TValue& TCriteriaField::GetStartValue(int Index) const {
  RTL_ASSERT(Index >= 0 && Index < Count(),
             "TCriteriaField.GetStartValue: (idx >= 0) and (idx < FValues.Count), idx: " +
                 IntToStr(Index));
  return FValues->Get(Index);
}

const TValue& TCriteriaField::GetEndValue(int Index) const {
  RTL_ASSERT(
      Index >= 0 && Index < Count(),
      "TCriteriaField.GetEndValue: (idx >= 0) and (idx < FValues.Count), idx: " + IntToStr(Index));
  return FValues->Get2(Index);
}

// An interval is an entry whose start and end differ by the field's type order.
bool TCriteriaField::GetIsInterval(int Index) const {
  RTL_ASSERT(Index >= 0 && Index < Count(),
             "TCriteriaField.GetIsInterval: (idx >= 0) and (idx < FValues.Count), idx: " +
                 IntToStr(Index));
  return FValues->Compare(FValues->Get(Index), FValues->Get2(Index)) != 0;
}

const TValue& TCriteriaField::GetSingleValue(int Index) const {
  RTL_ASSERT(Index >= 0 && Index < Count(),
             "TCriteriaField.GetSingleValue: (idx >= 0) and (idx < FValues.Count), idx: " +
                 IntToStr(Index));
  // Refused for an interval, which has no single value.
  if (GetIsInterval(Index)) {
    const char* Text = "TCriteriaField.GetSingleValue: Tried to get single value from interval";
    HandleDataError(1, "Criteria", Text);
    throw Exception(Text);
  }
  return FValues->Get(Index);
}

const TValue& TCriteriaField::OnlyValue() const {
  if (!HasExactlyOneValue()) {
    const char* Text = "TCriteriaField.OnlyValue called when HasExactlyOneValue is False!";
    HandleDataError(1, "OnlyValue", Text);
    throw Exception(Text);
  }
  return GetSingleValue(0);
}

// Checks the flags before the list: none rejects every value, and the list is searched only
// otherwise.
bool TCriteriaField::AcceptsFieldValue(const TValue& Value) const {
  if (AcceptsAnyValue()) return true;
  if (FNone) return false;
  return FValues->Contains(Value);
}

// Nil when the owner is not a criteria, as for a standalone copy.
TCriteria* TCriteriaField::GetCriteria() const { return dynamic_cast<TCriteria*>(Owner()); }

// All and none come before entries, and no flag with no entries gives the any-value state, written
// as empty text. A single value is written without an end.
std::string TCriteriaField::GetValuesText() const {
  TValuesText Text;
  if (FAll) {
    Text.State = TValuesText::vsAll;
  } else if (FNone) {
    Text.State = TValuesText::vsNone;
  } else if (Count() > 0) {
    Text.State = TValuesText::vsValues;
    for (int i = 0; i < Count(); ++i) {
      TValuesText::TEntry Entry;
      Entry.Start = ValueAsString(GetStartValue(i));
      Entry.HasEnd = GetIsInterval(i);
      if (Entry.HasEnd) Entry.End = ValueAsString(GetEndValue(i));
      Text.Entries.push_back(std::move(Entry));
    }
  }
  return WriteValuesText(Text, Field()->Intervals());
}

// Returns nil for a nil field, so a translation to nothing drops the entry; a field of another
// type has the entries converted by TakeEntries.
std::unique_ptr<TCriteriaField> TCriteriaField::CopyForField(TDataField* NewField) const {
  if (!NewField) return nullptr;
  auto Result = std::make_unique<TCriteriaField>(NewField);
  Result->TakeEntries(*this);
  return Result;
}

// An empty field gives a quilt field with nothing set. Otherwise every entry becomes one interval,
// a single value running from itself to itself.
std::unique_ptr<TQuiltField> TCriteriaField::ToQuiltField() const {
  auto Result = std::make_unique<TQuiltField>(Field());
  if (IsEmpty()) return Result;
  if (FAll) {
    Result->SetAll();
  } else if (FNone) {
    Result->SetNone();
  } else {
    for (int i = 0; i < Count(); ++i)
      Result->AddInterval(MakeFiniteQuiltBound(GetStartValue(i), true),
                          MakeFiniteQuiltBound(GetEndValue(i), true));
  }
  return Result;
}

// ---- Changes
// ---------------------------------------------------------------------------------------

void TCriteriaField::TellChange() {
  // Counting on the owning criteria too lets TCriteria's row tests notice an edit of a single
  // entry.
  CountChange();
  if (TCriteria* Criteria = GetCriteria()) Criteria->CountChange();
}

// With neither flag and no entries, the field is empty again.
void TCriteriaField::Clear() {
  TChangeBracket Bracket(*this);
  FValues->Clear();
  FAll = false;
  FNone = false;
  TellChange();
}

// Clear's bracket nests inside this one, and the flag is set only after clearing.
void TCriteriaField::SetAll() {
  TChangeBracket Bracket(*this);
  Clear();
  FAll = true;
  TellChange();
}

void TCriteriaField::SetNone() {
  TChangeBracket Bracket(*this);
  Clear();
  FNone = true;
  TellChange();
}

// Under all, every value already passes, so nothing changes. The value is converted before the
// bracket, so one that cannot be converted raises with nothing changed. A change is counted even
// when the value was already accepted. With entry 2-6, adding 4 finds its place after it and
// changes nothing, while adding 7 adds a new entry.
void TCriteriaField::AddValue(const TValue& Value) {
  if (FAll) return;
  const TValue V = Field()->DataType()->ConvertValue(Value);
  TChangeBracket Bracket(*this);
  FNone = false;
  TellChange();
  int i;
  if (FValues->Find(V, i)) return;
  // A value inside the entry before its place is already accepted; values never merge.
  if (i == 0 || FValues->Compare(V, FValues->Get2(i - 1)) > 0) FValues->Add(V);
}

void TCriteriaField::AddValueText(const std::string& Text) { AddValue(StringValue(Text)); }

// Under all, nothing changes. A start already present only extends that entry's end and merges
// whatever it then covers. A new entry merges into the one before it when that one reaches it, and
// otherwise absorbs those after it. With 1-3 and 7-9, adding 2-8 inserts at index 1, then
// MergeFrom(0) raises the end 3 to 8 and then 9, leaving 1-9.
void TCriteriaField::AddInterval(const TValue& Start, const TValue& End) {
  if (FAll) return;
  const TDataType* Type = Field()->DataType();
  const TValue S = Type->ConvertValue(Start);
  const TValue E = Type->ConvertValue(End);
  // A field without intervals takes only a pair of equal values.
  if (!Field()->Intervals() && !Type->SameValue(S, E)) {
    HandleDataError(1, "Intervals", "Intervals not supported!");
    throw Exception("Intervals not supported!");  // not reached
  }
  // A start after the end would break the list's order: refused before anything changes.
  if (Type->Compare(S, E) > 0) {
    const std::string Text =
        "Illegal interval from '" + ValueAsString(S) + "' to '" + ValueAsString(E) + "'!";
    HandleDataError(1, "Intervals", Text);
    throw Exception(Text);  // not reached
  }
  TChangeBracket Bracket(*this);
  FNone = false;
  TellChange();
  int i;
  if (FValues->Find(S, i)) {
    if (Type->Compare(E, FValues->Get2(i)) > 0) {
      FValues->Put2(i, E);
      MergeFrom(i);
    }
    return;
  }
  i = FValues->AddPair(S, E);
  if (!MergeFrom(i - 1)) MergeFrom(i);
}

// Extends the entry at Index over each following entry whose start does not lie beyond its end,
// then deletes those entries. Entries such as 1-3 and 4-5 stay apart, since 4 lies beyond 3.
// Returns false when nothing merged or Index is out of range.
bool TCriteriaField::MergeFrom(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  const TDataType* Type = Field()->DataType();
  TValue E = FValues->Get2(Index);
  int j = Index + 1;
  while (j < Count() && Type->Compare(FValues->Get(j), E) <= 0) {
    E = Type->MaxValue(E, FValues->Get2(j));
    ++j;
  }
  if (j <= Index + 1) return false;
  FValues->DeleteRange(Index + 1, j);
  FValues->Put2(Index, E);
  return true;
}

// Copying itself only signals a change. The type check applies only when Source has entries, so a
// flag-only source of any type can be copied. Changed follows the copy.
void TCriteriaField::CopyFrom(const TCriteriaField* Source) {
  RTL_ASSERT(Source != nullptr, "TCriteriaField.CopyFrom: Source <> nil");
  if (Source == this) {
    Changed();
    return;
  }
  if (Source->Count() > 0 && Source->Field()->DataType() != Field()->DataType())
    DifferentFieldTypes();
  TakeEntries(*Source);
  Changed();
}

// Src is used directly only when it is a criteria field of another field with the same type.
// Otherwise Cond is asked for its entry for this field, which raises for a criteria field of
// another field and type. No entry, or one accepting any value, makes this field accept all. A
// none source adds nothing; otherwise each source entry goes through AddInterval, which merges
// overlaps.
void TCriteriaField::UnionAddFrom(TNiceCondition* Cond) {
  RTL_ASSERT(Cond != nullptr, "TCriteriaField.UnionAddFrom: Cond <> nil");
  TChangeBracket Bracket(*this);
  TCriteriaField* Src = dynamic_cast<TCriteriaField*>(Cond);
  if (!Src || Src->Field() == Field() || Src->Field()->DataType() != Field()->DataType()) {
    Src = nullptr;
    Cond->GetCriteriaField(Field(), Src);
  }
  if (!Src || Src->AcceptsAnyValue()) {
    SetAll();
    return;
  }
  if (Src->FNone) return;
  // United with itself, the field already is the union.
  if (Src == this) return;
  for (int i = 0; i < Src->Count(); ++i) AddInterval(Src->GetStartValue(i), Src->GetEndValue(i));
}

// The intersection of this field and Cond is built aside, then copied in.
void TCriteriaField::IntersectWith(TNiceCondition* Cond) {
  RTL_ASSERT(Cond != nullptr, "TCriteriaField.IntersectWith: Cond <> nil");
  TChangeBracket Bracket(*this);
  std::unique_ptr<TCriteriaField> T = CreateIntersection(Field(), this, Cond);
  CopyFrom(T.get());
}

// A criteria field of another field is ignored. An empty field simply takes CF; otherwise CF is
// intersected or united in.
void TCriteriaField::AddTranslatedFrom(bool Intersect, TCriteriaField* CF) {
  TChangeBracket Bracket(*this);
  if (CF->Field() != Field()) return;
  if (IsEmpty())
    CopyFrom(CF);
  else if (Intersect)
    IntersectWith(CF);
  else
    UnionAddFrom(CF);
}

// Text that WriteValuesText cannot have written raises before anything changes. The any-value
// state leaves Built empty, so the copy clears this field.
void TCriteriaField::SetAsText(const std::string& Text) {
  const TValuesText Values = ReadValuesText(platform::rtl::Trim(Text), Field()->Intervals());
  // Built aside, so that a value the field cannot take leaves this one as it was.
  TCriteriaField Built(Field());
  switch (Values.State) {
    case TValuesText::vsAny:
      break;
    case TValuesText::vsAll:
      Built.SetAll();
      break;
    case TValuesText::vsNone:
      Built.SetNone();
      break;
    case TValuesText::vsValues:
      for (const TValuesText::TEntry& Entry : Values.Entries) {
        if (Entry.HasEnd)
          Built.AddInterval(StringValue(Entry.Start), StringValue(Entry.End));
        else
          Built.AddValue(StringValue(Entry.Start));
      }
      break;
  }
  CopyFrom(&Built);
}

// ---- The walk's keyed shortcut
// -------------------------------------------------------------------

bool CanUseKeyedShortcut(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  // At the lowest level with rows checked, each row must still be tested, so the shortcut is
  // refused there.
  return Handler->CanTestValues && !(Handler->CheckRows && SubTotal->IsLowestLevel());
}

void CollectKeyedRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal, const TValue& Value) {
  SubTotal->CollectIndexedRows(Handler, Value);
}

// Finds the one child for Value: a missing child or an empty slot rejects the sub-total, and above
// the lowest level the child must itself be accepted.
bool AcceptsKeyedSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal, const TValue& Value) {
  int Index;
  if (!SubTotal->FindChild(Value, Index)) return false;
  TAbstractRow* Child = SubTotal->GetChild(Index);
  if (!Child) return false;  // an empty slot left by a delete
  if (SubTotal->IsLowestLevel()) return true;
  return SubTotal->SubTotalAccepted(Child, Handler);
}

// Applies only when the level's tree key is this field and the field holds one single value.
bool TCriteriaField::KeyedShortcut(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) const {
  return CanUseKeyedShortcut(Handler, SubTotal) && SubTotal->TreeKey()->Field() == Field() &&
         HasExactlyOneValue();
}

void TCriteriaField::CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  if (KeyedShortcut(Handler, SubTotal))
    CollectKeyedRows(Handler, SubTotal, OnlyValue());
  else
    TNiceCondition::CollectRows(Handler, SubTotal);
}

bool TCriteriaField::AcceptsSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  if (KeyedShortcut(Handler, SubTotal)) return AcceptsKeyedSubTotal(Handler, SubTotal, OnlyValue());
  return TNiceCondition::AcceptsSubTotal(Handler, SubTotal);
}

// ---- Condition interface ------------------------------------------------------------------------

bool TCriteriaField::AffectsField(TDataField* F) { return F == Field() && !IsEmpty(); }

bool TCriteriaField::AffectsTable(TDataTable* Table) {
  return Table->TableHasField(Field()) && !IsEmpty();
}

// Writes the frame around the field name, ": " and the values text; Indent is not used.
void TCriteriaField::WriteToStream(TTextStream& Stream, int /*Indent*/) {
  WriteClassOpen(Stream, *this);
  Stream.Write(Field()->FieldName() + ": " + GetValuesText());
  WriteClassClose(Stream);
}

// Reads the field name up to ":" and the values up to this frame's own ")", both outside quotes,
// so a quoted ")" inside a value does not end the read. ReadUntil reads past that ")", so no
// ReadClassClose follows. A missing delimiter raises the format error.
std::unique_ptr<TCondition> TCriteriaField::CreateFromStream(TTextStream& Stream) {
  std::string Name;
  std::string Values;
  if (!ReadUntil(Stream, ':', Name, '\0')) InvalidStreamFormat();
  if (!ReadUntil(Stream, ')', Values, '\0')) InvalidStreamFormat();
  auto Result = std::make_unique<TCriteriaField>(TDataField::FindField(Name));
  Result->SetAsText(Values);
  return Result;
}

// A new criteria holding a copy of this field; Owned true hands it to the caller.
TCriteria* TCriteriaField::GetAsCriteria(bool& Owned) {
  auto Result = std::make_unique<TCriteria>();
  Result->SetCriteriaField(Field(), this);
  Owned = true;
  return Result.release();
}

TCriteria* TCriteriaField::GetAsCriteria2(bool& Owned) { return GetAsCriteria(Owned); }

// A sub-total row without a value for this field passes; any other row's value is tested against
// the flags and entries.
bool TCriteriaField::AcceptsRow(TAbstractRow* Row, const TDataFieldSet* /*Fields*/) {
  if (Row->IsSubTotal() && !Row->FieldHasValue(Field())) return true;
  if (AcceptsAnyValue()) return true;
  if (FNone) return false;
  return FValues->Contains(Row->GetFieldValue(Field()));
}

// Fields, when given, limits the test to the fields it contains.
bool TCriteriaField::AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) {
  if (Fields && !Fields->Contains(Field())) return true;
  try {
    return AcceptsValue(Field(), Row->GetFieldValue(Field()));
  } catch (const Exception&) {
    return true;  // a value that cannot be read or tested does not exclude the row
  }
}

// Values of other fields are not restricted.
bool TCriteriaField::AcceptsValue(TDataField* F, const TValue& Value) {
  return F != Field() || AcceptsFieldValue(Value);
}

std::unique_ptr<TCondition> TCriteriaField::CreateCopy() { return CreateCopyOwned(nullptr, this); }

// The ConflictAction and KeepSource that Translate sets are not used, and a nil translated field
// gives nil.
std::unique_ptr<TCondition> TCriteriaField::CreateFieldTranslatedCopy(
    const TTranslateFieldFunc& Translate) {
  uint8_t ConflictAction = 1;
  bool KeepSource = false;
  return CopyForField(Translate(Field(), ConflictAction, KeepSource));
}

// Requires the same field, flags and count, and equal start and end for each entry by the type's
// order. The entries are compared in list order, which both lists keep sorted.
bool TCriteriaField::IsEqual(TCondition* Other) {
  auto* O = dynamic_cast<TCriteriaField*>(Other);
  if (!O || O->Field() != Field() || O->Count() != Count() || O->FAll != FAll || O->FNone != FNone)
    return false;
  for (int i = 0; i < Count(); ++i)
    if (FValues->Compare(GetStartValue(i), O->GetStartValue(i)) != 0 ||
        FValues->Compare(GetEndValue(i), O->GetEndValue(i)) != 0)
      return false;
  return true;
}

bool TCriteriaField::IsUnrestricted(TDataTable* Table) {
  return !Table->TableHasField(Field()) || AcceptsAnyValue();
}

// A none field excludes every row of a table that has the field.
bool TCriteriaField::AcceptsNoRowOf(TDataTable* Table) {
  return Table->TableHasField(Field()) && FNone;
}

bool TCriteriaField::AcceptsAllValues(TDataField* F) { return F != Field() || AcceptsAnyValue(); }

bool TCriteriaField::AcceptsNoValue(TDataField* F) { return F == Field() && FNone; }

bool TCriteriaField::GetOnlyValue(TDataField* F, TValue& Value) {
  if (F != Field() || !HasExactlyOneValue()) return false;
  Value = OnlyValue();
  return true;
}

void TCriteriaField::ForEachField(const TConditionFieldProc& Proc) {
  Proc(Field(), AcceptsAnyValue());
}

TCommonQuilt* TCriteriaField::GetQuilt(bool& Owned) {
  Owned = true;
  return ToQuiltField().release();
}

// Answers only for its own field; asking for another field raises, which makes UnionAddFrom and
// CreateIntersection raise when they are given mixed fields.
void TCriteriaField::GetCriteriaField(TDataField* F, TCriteriaField*& CF) {
  if (F != Field()) CriteriaOperationError();
  CF = this;
}

void TCriteriaField::AddTranslatedTo(TCriteria* Dest, TDataTable* Table, bool Intersect) {
  TCriteria::AddTranslatedField(Dest, Table, Intersect, this);
}

}  // namespace translator
