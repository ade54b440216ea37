/*
 * Keeps a criteria as one criteria field per data field, and accepts a row only when every one of
 * them accepts that row's value. FCriteriaFields maps each data field to its entry and sets the
 * order of every walk, while FOwned owns the entries. Adopt, Unhold and RemoveCriteriaField keep
 * those two in step, and an entry freed elsewhere calls RemoveCriteriaField from its destructor.
 * Every entry change counts a change here, and the row tests compare that count to notice a
 * criteria changed while a calculated value was read. CollectRows tries a one-value key lookup
 * first, then tests settled once per sub-total row, then the base walk.
 */
#include "translator/conditions/Criteria.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <typeinfo>

#include "platform/rtl/SysUtils.h"
#include "translator/conditions/ConditionText.h"
#include "translator/conditions/QuiltField.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/rows/AbstractRow.h"
#include "translator/rows/GetRows.h"
#include "translator/rows/RawValues.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::Exception;

// ---- Construction -------------------------------------------------------------------------------

TCriteria::TCriteria() : TNiceCondition(nullptr), FCriteriaFields(101, true) {}

// Clearing each owner first makes that entry's GetCriteria nil, so its destructor does not call
// RemoveCriteriaField into FOwned while FOwned is being cleared. The index entries are dropped
// afterwards.
TCriteria::~TCriteria() {
  // Told first, so that none calls back while it goes.
  for (const auto& CF : FOwned) CF->SetOwner(nullptr);
  FOwned.clear();
  FCriteriaFields.Clear();
}

// Matches by pointer identity in a linear search. The returned pointer now owns the entry, and nil
// means this criteria did not hold it.
std::unique_ptr<TCriteriaField> TCriteria::Unhold(const TObject* CF) {
  const auto It = std::find_if(FOwned.begin(), FOwned.end(),
                               [&](const auto& Held) { return Held.get() == CF; });
  if (It == FOwned.end()) return nullptr;
  std::unique_ptr<TCriteriaField> Result = std::move(*It);
  FOwned.erase(It);
  return Result;
}

// An entry already under Field is taken out of FOwned before the new one goes in. It is freed when
// Old goes out of scope at the end, and by then the index holds the new entry for Field.
TCriteriaField* TCriteria::Adopt(std::unique_ptr<TCriteriaField> CF) {
  TDataField* Field = CF->Field();
  std::unique_ptr<TCriteriaField> Old;
  TObject* Data = nullptr;
  if (FCriteriaFields.Find(Field, Data)) Old = Unhold(Data);
  if (Old) Old->SetOwner(nullptr);  // freed below, without calling back
  TCriteriaField* Result = CF.get();
  FOwned.push_back(std::move(CF));
  FCriteriaFields.AddIndexData(Field, Result);
  CountChange();  // as do a criteria field leaving and one changing (TCriteriaField)
  return Result;
}

// Creating goes through Adopt, so a lookup with CreateIfMissing on an unknown field counts a
// change even though the new entry restricts nothing.
TCriteriaField* TCriteria::FindCriteriaField(TDataField* Field, bool CreateIfMissing) {
  RTL_ASSERT(Field != nullptr, "TCriteria.FindCriteriaField: Field <> nil");
  TObject* Data = nullptr;
  if (FCriteriaFields.Find(Field, Data)) return static_cast<TCriteriaField*>(Data);
  if (!CreateIfMissing) return nullptr;
  return Adopt(std::make_unique<TCriteriaField>(this, Field));
}

// Creates the entry when it is missing, then copies. CF may belong to another criteria, stand
// alone, or be the own entry, which CopyFrom treats as a change notice only.
void TCriteria::SetCriteriaField(TDataField* Field, const TCriteriaField* CF) {
  GetCriteriaFieldFor(Field)->CopyFrom(CF);
}

// Differs from RestrictsField by testing IsEmpty rather than AcceptsAnyValue.
bool TCriteria::HasCriteriaFor(TDataField* Field) {
  TCriteriaField* CF = FindCriteriaField(Field, false);
  return CF && !CF->IsEmpty();
}

bool TCriteria::RestrictsField(TDataField* Field) {
  TCriteriaField* CF = FindCriteriaField(Field, false);
  return CF && !CF->AcceptsAnyValue();
}

// The index entry is dropped only while it still names CF, so a criteria field that is no longer
// in the index never takes another entry for its field with it. The change is counted either way.
void TCriteria::RemoveCriteriaField(TCriteriaField* CF) {
  TObject* Data = nullptr;
  if (FCriteriaFields.Find(CF->Field(), Data) && Data == CF) FCriteriaFields.Remove(CF->Field());
  // The caller's now (or being freed already): only forgotten here.
  if (Unhold(CF).release()) CF->SetOwner(nullptr);
  CountChange();
}

// Every entry, in container order, gives one quilt field, and each quilt field made here is freed
// once SetQuiltField has been called with it.
std::unique_ptr<TQuiltPatch> TCriteria::ToQuiltPatch() {
  auto Patch = std::make_unique<TQuiltPatch>();
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next()) {
    std::unique_ptr<TQuiltField> QF = It.CriteriaField()->ToQuiltField();
    Patch->SetQuiltField(It.Field(), QF.get());
  }
  return Patch;
}

// Fields outside Table are skipped. For example, when Dest restricts F to 1-5 and CF holds 3-9,
// Intersect leaves Dest's entry at 3-5, while a union makes it 1-9.
void TCriteria::AddTranslatedField(TCriteria* Dest, TDataTable* Table, bool Intersect,
                                   TCriteriaField* CF) {
  TDataField* Field = CF->Field();
  if (!Table->TableHasField(Field)) return;
  if (Dest->RestrictsField(Field)) {
    TCriteriaField* Own = Dest->FindCriteriaField(Field, false);
    if (Intersect)
      Own->IntersectWith(CF);
    else
      Own->UnionAddFrom(CF);
    return;
  }
  // An entry that restricted nothing makes way for a copy of CF (made before that entry goes:
  // CF may be that very entry).
  Dest->Adopt(TCriteriaField::CreateCopyOwned(Dest, CF));
}

// ---- The walk's keyed shortcut
// -------------------------------------------------------------------

TCriteriaField* TCriteria::KeyedShortcut(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  // Needs a level whose values may be tested without checking rows at the lowest level, a tree key
  // that has a field, and an entry for that field holding one single value: not an interval, all
  // or none.
  if (!CanUseKeyedShortcut(Handler, SubTotal)) return nullptr;
  TDataField* Key = SubTotal->TreeKey()->Field();
  if (!Key) return nullptr;
  TCriteriaField* CF = FindCriteriaField(Key, false);
  return CF && CF->HasExactlyOneValue() ? CF : nullptr;
}

// The keyed shortcut goes straight to the child for the only value. Otherwise the settled-test
// walk is tried, and the base walk runs only where that walk does not apply.
void TCriteria::CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  if (TCriteriaField* CF = KeyedShortcut(Handler, SubTotal))
    CollectKeyedRows(Handler, SubTotal, CF->OnlyValue());
  else if (!CollectTestedRows(Handler, SubTotal))
    TNiceCondition::CollectRows(Handler, SubTotal);
}

// AcceptsRow of a criteria settled for one table: the restricted fields in the table's order,
// the plain number and text fields read where they lie in a row's buffer. It holds the criteria
// fields as they were: it is used only while the criteria is unchanged, and a read that runs a
// calculated field's code may change it, after which the row is tested on as it then reads.
class TCriteria::TRowTests {
 public:
  // Fields are visited in the table's index order, the order Accepts tests them in. A field with a
  // raw slot and no restriction gets no test, and one accepting no value gets tkNone. Otherwise
  // the entries become buffer probes, and the test falls back to reading the value (tkValue) when
  // Prepare refuses them.
  TRowTests(TCriteria& Criteria, TDataTable* Table)
      : FCriteria(Criteria), FSettled(Criteria.ChangeCount()) {
    for (int i = 0; i < Table->GetFieldCount(); ++i) {
      TDataField* Field = Table->GetField(i);
      if (!Field) continue;  // a freed field's slot restricts nothing
      TCriteriaField* CF = Criteria.FindCriteriaField(Field, false);
      if (!CF) continue;
      const TRawSlot Slot = RawSlotOf(Table, i);
      // A value read its own way is read (and may raise) even where any value passes.
      if (Slot && CF->AcceptsAnyValue()) continue;
      TFieldTest& Test = FTests.emplace_back();
      Test.Index = i;
      Test.CF = CF;
      if (!Slot)
        Test.Kind = tkValue;
      else if (CF->IsNone())
        Test.Kind = tkNone;
      else
        Test.Kind = Test.Raw.Prepare(CF->ValueList(), Slot) ? tkRaw : tkValue;
    }
  }

  // Raw tests compare the row's buffer without reading through the row, so only a value read can
  // change the criteria. After such a read the settled tests no longer hold, and AcceptsReadRow
  // tests the read value and every later field against the criteria as it now stands.
  bool Accepts(TAbstractRow* Row) const {
    // A row of another class may read its values its own way.
    if (!Row->IsPlainRow() || Row->IsSubTotal()) return FCriteria.AcceptsRow(Row, nullptr);
    for (const TFieldTest& Test : FTests) {
      switch (Test.Kind) {
        case tkValue: {
          const TValue Value = Row->GetIndexValue(Test.Index);
          if (FCriteria.ChangeCount() != FSettled)
            return FCriteria.AcceptsReadRow(Row, Test.Index, Value);
          if (!Test.CF->AcceptsFieldValue(Value)) return false;
          break;
        }
        case tkRaw:
          if (!Test.Raw.Contains(Row->RecordData())) return false;
          break;
        case tkNone:
          // A field accepting no value rejects every plain row, after any earlier value tests have
          // already read their values.
          return false;
      }
    }
    return true;
  }

 private:
  enum TTestKind : uint8_t { tkValue, tkRaw, tkNone };
  struct TFieldTest {
    // The field's index in the table, as GetIndexValue takes it.
    int Index = 0;
    TTestKind Kind = tkValue;
    // Borrowed from the criteria and used only while its change count still equals FSettled.
    TCriteriaField* CF = nullptr;
    TRawContains Raw;
  };
  TCriteria& FCriteria;
  const uint32_t FSettled;  // the criteria's change count the tests were settled at
  std::vector<TFieldTest> FTests;
};

// Returns false, having touched nothing, when this walk does not apply, leaving CollectRows to
// fall back to the base walk. Per-row tests are built only at the lowest level and only when the
// handler checks rows; above that, only the level's key values are tested.
bool TCriteria::CollectTestedRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  // This very class only, driving the walk: a subclass may test rows and values its own way.
  if (typeid(*this) != typeid(TCriteria) || Handler->Condition != this || !Handler->CanTestValues ||
      SubTotal->NeedsSort(Handler->Sorted))
    return false;
  // A tree key without a field cannot be tested by value.
  TDataField* LevelField = SubTotal->TreeKey()->Field();
  if (!LevelField) return false;
  // A level the criteria leave free accepts every value: its values are not read.
  std::function<bool(const TValue&)> LevelTest;
  if (TCriteriaField* CF = FindCriteriaField(LevelField, false))
    LevelTest = [CF](const TValue& Value) { return CF->AcceptsFieldValue(Value); };
  std::function<bool(TAbstractRow*)> RowTest;
  // Kept in this frame because RowTest refers to it by reference for the whole walk below.
  std::optional<TRowTests> Tests;
  if (SubTotal->IsLowestLevel() && Handler->CheckRows) {
    Tests.emplace(*this, SubTotal->DataTable());
    RowTest = [&Tests](TAbstractRow* Row) { return Tests->Accepts(Row); };
  }
  // The tests above hold while the criteria's change count stays as it is now.
  SubTotal->VisitChildrenTested(Handler, LevelTest, RowTest);
  return true;
}

// The same shortcut as CollectRows: the sub-total is accepted only when its child for the one
// value exists and, above the lowest level, is itself accepted.
bool TCriteria::AcceptsSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  if (TCriteriaField* CF = KeyedShortcut(Handler, SubTotal))
    return AcceptsKeyedSubTotal(Handler, SubTotal, CF->OnlyValue());
  return TNiceCondition::AcceptsSubTotal(Handler, SubTotal);
}

// ---- Condition interface ------------------------------------------------------------------------

bool TCriteria::AffectsField(TDataField* F) {
  TCriteriaField* CF = FindCriteriaField(F, false);
  return CF && !CF->IsEmpty();
}

// Only non-empty entries count, so an entry left empty for a field of Table does not make the
// criteria affect that table.
bool TCriteria::AffectsTable(TDataTable* Table) {
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next())
    if (!It.CriteriaField()->IsEmpty() && Table->TableHasField(It.Field())) return true;
  return false;
}

// Later entries start on a new line indented by the class name's length plus Indent plus one,
// which lines them up after the opening bracket. A class name of 9 characters at Indent 2 gives 12
// blanks. Each entry writes its own frame.
void TCriteria::WriteToStream(TTextStream& Stream, int Indent) {
  WriteClassOpen(Stream, *this);
  const int FieldIndent = static_cast<int>(ClassName().size()) + Indent + 1;
  bool First = true;
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next()) {
    if (!First) WriteNewLine(Stream, FieldIndent);
    First = false;
    It.CriteriaField()->WriteToStream(Stream, FieldIndent);
  }
  WriteClassClose(Stream);
}

// Each nested frame must name TCriteriaField, and its reader consumes the entry's text including
// its closing bracket. The entry is copied in under its field, so a second entry for the same
// field replaces the first, and the read entry is freed at the end of each pass. The loop stops at
// the criteria's own ")" (or the end), which ReadClassClose must then read past.
std::unique_ptr<TCondition> TCriteria::CreateFromStream(TTextStream& Stream) {
  auto Result = std::make_unique<TCriteria>();
  TConditionClass Class;
  while (ReadClassOpen(Stream, Class)) {
    if (Class.Name != "TCriteriaField") InvalidStreamFormat();
    std::unique_ptr<TCondition> Child = Class.Reader(Stream);
    auto* CF = static_cast<TCriteriaField*>(Child.get());
    Result->SetCriteriaField(CF->Field(), CF);
  }
  if (!ReadClassClose(Stream)) InvalidStreamFormat();
  return Result;
}

// The criteria itself, not a copy: Owned false tells the caller not to free it.
TCriteria* TCriteria::GetAsCriteria(bool& Owned) {
  Owned = false;
  return this;
}

TCriteria* TCriteria::GetAsCriteria2(bool& Owned) { return GetAsCriteria(Owned); }

// The field set is ignored: every field of the row's table that has an entry is tested.
bool TCriteria::AcceptsRow(TAbstractRow* Row, const TDataFieldSet* /*Fields*/) {
  RTL_ASSERT(Row != nullptr, "TCriteria.AcceptsRow: ARow <> nil");
  return AcceptsFieldsFrom(Row, 0);
}

// Walks the row's table fields from First in index order, and a sub-total row skips fields it has
// no value for. If a read changed the change count, the entry is looked up again, and a field
// whose entry has gone is skipped.
bool TCriteria::AcceptsFieldsFrom(TAbstractRow* Row, int First) {
  TDataTable* Table = Row->DataTable();
  const bool SubTotal = Row->IsSubTotal();
  for (int i = First; i < Table->GetFieldCount(); ++i) {
    TDataField* Field = Table->GetField(i);
    if (!Field) continue;  // a freed field's slot restricts nothing
    TCriteriaField* CF = FindCriteriaField(Field, false);
    if (!CF) continue;
    // Reading a value may run a calculated field's code, which may change this criteria: the
    // value is tested as the criteria reads after the read.
    const uint32_t Before = ChangeCount();
    if (SubTotal && !Row->FieldHasValue(Field)) continue;
    const TValue Value = Row->GetIndexValue(i);
    if (ChangeCount() != Before && !(CF = FindCriteriaField(Field, false))) continue;
    if (!CF->AcceptsFieldValue(Value)) return false;
  }
  return true;
}

// For example, when reading field 3 changed the criteria, the value read there is tested against
// field 3's current entry, and fields 4 onward are read and tested afresh.
bool TCriteria::AcceptsReadRow(TAbstractRow* Row, int Index, const TValue& Value) {
  TDataField* Field = Row->DataTable()->GetField(Index);
  TCriteriaField* CF = Field ? FindCriteriaField(Field, false) : nullptr;
  if (CF && !CF->AcceptsFieldValue(Value)) return false;
  return AcceptsFieldsFrom(Row, Index + 1);
}

// Each entry decides for itself, passing fields outside Fields and values that cannot be read or
// tested.
bool TCriteria::AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) {
  RTL_ASSERT(Row != nullptr, "TCriteria.AcceptsRow: ARow <> nil");
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next())
    if (!It.CriteriaField()->AcceptsRowEx(Row, Fields)) return false;
  return true;
}

// A field without an entry accepts every value.
bool TCriteria::AcceptsValue(TDataField* F, const TValue& Value) {
  TCriteriaField* CF = FindCriteriaField(F, false);
  return !CF || CF->AcceptsFieldValue(Value);
}

// Each copy is owned by the new criteria, so its changes are counted there and its destructor
// reports to the new criteria.
std::unique_ptr<TCondition> TCriteria::CreateCopy() {
  auto Result = std::make_unique<TCriteria>();
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next())
    Result->Adopt(TCriteriaField::CreateCopyOwned(Result.get(), It.CriteriaField()));
  return Result;
}

// Each entry is copied onto the field Translate returns, converted when the type differs, and a
// nil field or an empty copy is dropped. When the new field already has an entry, ConflictAction
// (1 unless Translate sets it) chooses: 0 keeps the present entry, 1 replaces it, 2 unites, 3
// intersects, and anything else raises. KeepSource also unites the source entry into the result's
// entry for the original field, creating that entry when it is missing.
std::unique_ptr<TCondition> TCriteria::CreateFieldTranslatedCopy(
    const TTranslateFieldFunc& Translate) {
  auto Result = std::make_unique<TCriteria>();
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next()) {
    TCriteriaField* CF = It.CriteriaField();
    TDataField* F = It.Field();
    uint8_t ConflictAction = 1;
    bool KeepSource = false;
    TDataField* NF = Translate(F, ConflictAction, KeepSource);
    std::unique_ptr<TCriteriaField> C = CF->CopyForField(NF);
    if (!C || C->IsEmpty()) continue;
    if (TCriteriaField* Present = Result->FindCriteriaField(NF, false)) {
      switch (ConflictAction) {
        case 0:
          break;
        case 1:
          Result->SetCriteriaField(NF, C.get());
          break;
        case 2:
          Present->UnionAddFrom(C.get());
          break;
        case 3:
          Present->IntersectWith(C.get());
          break;
        default:
          throw Exception(ClassName() + ".CreateFieldTranslatedCopy: Unknown ConflictAction!");
      }
    } else {
      Result->SetCriteriaField(NF, C.get());
    }
    if (KeepSource) Result->GetCriteriaFieldFor(F)->UnionAddFrom(CF);
  }
  return Result;
}

// Entries accepting any value are skipped. Every other entry needs a non-empty entry in Other that
// IsEqual matches flag for flag and entry for entry; IsEqual runs this both ways.
bool TCriteria::MatchedIn(TCriteria* Other) {
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next()) {
    TCriteriaField* CF = It.CriteriaField();
    if (CF->AcceptsAnyValue()) continue;
    if (!Other->HasCriteriaFor(It.Field())) return false;
    if (!CF->IsEqual(Other->FindCriteriaField(It.Field(), false))) return false;
  }
  return true;
}

bool TCriteria::IsEqual(TCondition* Other) {
  auto* O = dynamic_cast<TCriteria*>(Other);
  return O && MatchedIn(O) && O->MatchedIn(this);
}

// Freed field slots are skipped, and any table field with a restricting entry makes the table
// restricted.
bool TCriteria::IsUnrestricted(TDataTable* Table) {
  for (int i = 0; i < Table->GetFieldCount(); ++i)
    if (TDataField* Field = Table->GetField(i); Field && RestrictsField(Field)) return false;
  return true;
}

// True when some entry for a field of Table accepts no value, since every row of that table then
// fails on that field.
bool TCriteria::AcceptsNoRowOf(TDataTable* Table) {
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next())
    if (It.CriteriaField()->IsNone() && Table->TableHasField(It.Field())) return true;
  return false;
}

bool TCriteria::AcceptsAllValues(TDataField* F) { return !RestrictsField(F); }

bool TCriteria::AcceptsNoValue(TDataField* F) {
  TCriteriaField* CF = FindCriteriaField(F, false);
  return CF && CF->IsNone();
}

// Returns false, leaving Value unchanged, when there is no entry or the entry is not one single
// value.
bool TCriteria::GetOnlyValue(TDataField* F, TValue& Value) {
  TCriteriaField* CF = FindCriteriaField(F, false);
  if (!CF || !CF->HasExactlyOneValue()) return false;
  Value = CF->OnlyValue();
  return true;
}

void TCriteria::ForEachField(const TConditionFieldProc& Proc) {
  for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next())
    It.CriteriaField()->ForEachField(Proc);
}

// Makes a new patch on each call; Owned true hands it to the caller.
TCommonQuilt* TCriteria::GetQuilt(bool& Owned) {
  Owned = true;
  return ToQuiltPatch().release();
}

void TCriteria::GetCriteriaField(TDataField* F, TCriteriaField*& CF) {
  CF = FindCriteriaField(F, false);
}

// A union carries each entry over through AddTranslatedField, which ignores fields outside Table.
// An intersection gives each field of Table an entry built from this whole criteria by
// CreateForCondition, which for a key field can derive key values from restrictions on its
// dependent fields; an empty result is skipped.
void TCriteria::AddTranslatedTo(TCriteria* Dest, TDataTable* Table, bool Intersect) {
  if (Dest == this) {
    // Into itself: the fields the walk reads must not change under it.
    static_cast<TCriteria&>(*CreateCopy()).AddTranslatedTo(Dest, Table, Intersect);
    return;
  }
  if (!Intersect) {
    for (TCriteriaFieldIterator It(this); !It.Eof(); It.Next())
      AddTranslatedField(Dest, Table, false, It.CriteriaField());
    return;
  }
  // Intersect means what it says for a field Dest already restricts: the carried-over
  // restriction is intersected with Dest's, never put in its place.
  for (int i = 0; i < Table->GetFieldCount(); ++i) {
    TDataField* F = Table->GetField(i);
    if (!F) continue;  // a freed field's slot
    std::unique_ptr<TCriteriaField> T = TCriteriaField::CreateForCondition(F, this, true);
    if (T->IsEmpty()) continue;
    if (Dest->RestrictsField(F))
      Dest->FindCriteriaField(F, false)->IntersectWith(T.get());
    else
      Dest->SetCriteriaField(F, T.get());
  }
}

// ---- TCriteriaFieldIterator
// -----------------------------------------------------------------------

TCriteriaFieldIterator::TCriteriaFieldIterator(const TCriteria* Criteria) {
  // A nil criteria leaves FIterator nil, which Eof reports as the end and Next ignores.
  if (Criteria) FIterator = std::make_unique<TIndexContainerIterator>(&Criteria->CriteriaFields());
}

// Valid only while not at the end, since FIterator is used without a check.
TCriteriaField* TCriteriaFieldIterator::CriteriaField() const {
  return static_cast<TCriteriaField*>(FIterator->Data());
}

TDataField* TCriteriaFieldIterator::Field() const {
  return static_cast<TDataField*>(FIterator->Key());
}

void TCriteriaFieldIterator::Next() {
  if (FIterator) FIterator->Next();
}

bool TCriteriaFieldIterator::Eof() const { return !FIterator || FIterator->Eof(); }

// ---- Registration
// ---------------------------------------------------------------------------------

void InitCriteria() {
  // A repeated call registers the same readers again, which replaces the earlier entries.
  RegisterConditionClass("TCriteria", &TCriteria::CreateFromStream);
  RegisterConditionClass("TCriteriaField", &TCriteriaField::CreateFromStream);
}

void FinalizeCriteria() {
  UnregisterConditionClass("TCriteria");
  UnregisterConditionClass("TCriteriaField");
}

}  // namespace translator
