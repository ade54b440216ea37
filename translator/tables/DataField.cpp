/*
 * Defines table columns: named data fields, their key-field subclass, and sets of fields. Each
 * named field is entered in a shared registry by name. Each field also keeps the tables that lay
 * it out, guarded by one global mutex. Fields refer to other fields and tables without owning
 * them; freed ones are let go through Notification. A freed field reference falls back to the
 * field itself, and a freed table reference falls back to nil. Key fields form parent chains, and
 * an auxiliary table supplies a field's value list through condition hooks the rows layer
 * installs.
 */
#include "translator/tables/DataField.h"

#include <algorithm>
#include <mutex>
#include <typeinfo>

#include "translator/tables/DataErrors.h"
#include "translator/tables/DataTable.h"
#include "translator/tables/LayerAccess.h"
#include "translator/values/StringType.h"

namespace translator {

using platform::rtl::TComponent;
using platform::rtl::TObject;

namespace {
// The language is read from CurrentLanguage on every ask, so both description-field arrays follow
// later language switches instead of a language fixed at creation.
std::unique_ptr<TLangFieldArray> MakeFieldArray() {
  auto Result = std::make_unique<TLangFieldArray>();
  Result->OnGetLanguage = [](TObject*, int& LangIndex) { LangIndex = CurrentLanguage; };
  return Result;
}

// Only a text still showing the old name moves to the new one; a text set explicitly stays. E.g.
// "Amount" renamed to "Total" updates a default "Amount" but leaves a default "Sum".
void FollowName(TLangArray& Descriptions, const std::string& Old, const std::string& Name) {
  if (Descriptions.DefaultText() == Old) Descriptions.SetDefaultText(Name);
}

// Entries of Array that hold Gone become nil.
void ForgetObject(TLangFieldArray& Array, const TObject* Gone) {
  // The whole list is rebuilt with Gone replaced by nil, so every remaining entry keeps its
  // language position; SetObjects runs only when Gone was actually present.
  std::vector<TObject*> Objects;
  bool Found = false;
  for (int i = 0; i < Array.GetCount(); ++i) {
    TObject* Object = Array.GetObject(i);
    Found = Found || Object == Gone;
    Objects.push_back(Object == Gone ? nullptr : Object);
  }
  if (Found) Array.SetObjects(Objects);
}

}  // namespace

// ---- Construction and destruction ------------------------------------------------------

TDataField::TDataField(TComponent* AOwner)
    : TSingleton(AOwner),
      FDataType(GetStringType(30, true)),
      FTableSet(std::make_unique<TIndexContainer>(101, false)),
      FShortDescriptions(MakeDescriptions("")),
      FLongDescriptions(MakeDescriptions("")),
      FDescriptionFields(MakeFieldArray()),
      FSecondDescriptionFields(MakeFieldArray()),
      FSortField(this),
      FDerivedFrom(this),
      FLookupKey(this) {
  // Matches the default value to the 30-character string type just set; the named constructor
  // replaces both.
  DefaultValue = FDataType->GetDefaultValue();
  // An empty second array answers what the first one does.
  FSecondDescriptionFields->OnGetDefaultObject = [this](TObject*, TObject*& AObject) {
    // The first array's current object is read at each ask, so later changes to the first array
    // show through an empty second one.
    AObject = FDescriptionFields->GetCurrentObject();
  };
}

// Delegating first builds the unnamed default field, then the name and type replace its defaults;
// registration runs only after FFieldName holds the name UnregisterEntry will later look up.
TDataField::TDataField(const std::string& FieldName, const TDataType* ADataType)
    : TDataField(nullptr) {
  FFieldName = FieldName;
  FShortDescriptions->SetDefaultText(FieldName);
  FLongDescriptions->SetDefaultText(FieldName);
  ComponentDescription().SetDefaultText(FieldName);
  FDataType = ADataType;
  // Without a type the default is the shared empty string value, while DisplayWidth stays -1 and
  // IsAggregable false.
  DefaultValue = ADataType != nullptr ? ADataType->GetDefaultValue() : *EmptyStringValue;
  if (ADataType != nullptr) {
    IsAggregable = ADataType->IsAggregable();
    DisplayWidth = ADataType->GetDisplayWidth();
  }
  Register(FieldName);
}

TDataField::~TDataField() {
  // Fields and tables that refer to this one let go while it is still whole.
  SendFreeNotifications();
  // Tables that list the field drop it (or, when their layout is fixed, empty its slot).
  for (TDataTable* Table : Tables()) Table->FieldDestroyed(this);
  // Both directions of the parent link are cut, so neither the parent nor any child keeps a
  // pointer to this field.
  if (FDependentParent != nullptr) FDependentParent->RemoveDependentChild(this);
  for (TDataField* Child : FDependentChildren) Child->FDependentParent = nullptr;
  // Only the entry under FFieldName that is this field is removed.
  UnregisterEntry();
  // Fields derived from this one fall back to deriving from themselves, the same fallback
  // Notification applies.
  for (TDataField* Derived : FDerivedFields)
    if (Derived != nullptr) Derived->FDerivedFrom = Derived;
  // FDerivedFrom equal to this means no source; otherwise this field leaves the source's list of
  // derived fields.
  if (FDerivedFrom != nullptr && FDerivedFrom != this) {
    auto& Siblings = FDerivedFrom->FDerivedFields;
    Siblings.erase(std::remove(Siblings.begin(), Siblings.end(), this), Siblings.end());
  }
}

// Answers nil before any field has ever been registered; the cast holds because Register enters
// only fields.
TDataField* TDataField::FindField(const std::string& Name) {
  if (FieldRegistry == nullptr) return nullptr;
  return static_cast<TDataField*>(RegistryFind(*FieldRegistry, Name));
}

// Empty names are never registered, so unnamed fields neither collide nor can be found; a taken
// name is passed on with the "Duplicate fields: " prefix.
void TDataField::Register(const std::string& Name) {
  if (Name.empty()) return;
  EnsureRegistry(FieldRegistry, true);
  RegistryAdd(*FieldRegistry, Name, this, "Duplicate fields: ");
}

void TDataField::UnregisterEntry() {
  if (FieldRegistry != nullptr) RegistryRemove(*FieldRegistry, FFieldName, this);
}

// The old entry must go before FFieldName changes, because UnregisterEntry searches under the
// current name.
void TDataField::SetFieldName(const std::string& Name) {
  if (FieldRegistry != nullptr)
    UnregisterEntry();
  else
    EnsureRegistry(FieldRegistry, true);
  std::string Old = FFieldName;
  FFieldName = Name;
  if (Old != Name) {
    FollowName(*FShortDescriptions, Old, Name);
    FollowName(*FLongDescriptions, Old, Name);
    FollowName(ComponentDescription(), Old, Name);
  }
  Register(Name);
}

void TDataField::SetDataType(const TDataType* Value) {
  // The same type again returns at once, so no table is checked or rebuilt.
  if (Value == FDataType) return;
  // The tables that lay the field out in their rows follow the new type; one whose layout is
  // fixed (locked, or with rows) refuses it before anything changes.
  std::vector<TDataTable*> Laying;
  // IndexOfField >= 0 separates tables that lay the field out in their rows from those that merely
  // know it.
  for (TDataTable* Table : Tables())
    if (Table->IndexOfField(this) >= 0) Laying.push_back(Table);
  // Every table is checked before FDataType changes, so a refusal from any one leaves the field
  // and all tables untouched.
  for (TDataTable* Table : Laying) Table->CheckLocked();
  FDataType = Value;
  // A nil type keeps the previous default value.
  if (Value != nullptr) DefaultValue = Value->GetDefaultValue();
  for (TDataTable* Table : Laying) Table->StructureChanged();
}

namespace {
// Guards every field's set of tables (one lock: joining and leaving are rare, and come with a
// table's making and freeing).
std::mutex TableSetLock;
}  // namespace

void TDataField::JoinTable(TDataTable* Table) {
  const std::lock_guard<std::mutex> Guard(TableSetLock);
  FTableSet->AddIndex(Table);
}

void TDataField::LeaveTable(TDataTable* Table) {
  const std::lock_guard<std::mutex> Guard(TableSetLock);
  FTableSet->Remove(Table);
}

// The keys are copied under the lock, so it is released before callers walk the tables and call
// into them.
std::vector<TDataTable*> TDataField::Tables() const {
  const std::lock_guard<std::mutex> Guard(TableSetLock);
  std::vector<TDataTable*> Result;
  for (TIndexContainerIterator it(FTableSet.get()); !it.Eof(); it.Next())
    Result.push_back(static_cast<TDataTable*>(it.Key()));
  return Result;
}

// ---- References ------------------------------------------------------------------------

void TDataField::SetReference(TDataField*& Slot, TDataField* Value, TDataField* WhenNil) {
  // Each of the three setters passes this as WhenNil, so setting nil means the field itself; no
  // free notification is asked for the field's own freeing.
  Slot = Value != nullptr ? Value : WhenNil;
  if (Slot != nullptr && Slot != this) FreeNotification(Slot);
}

void TDataField::SetSortField(TDataField* Value) { SetReference(FSortField, Value, this); }
void TDataField::SetDerivedFrom(TDataField* Value) { SetReference(FDerivedFrom, Value, this); }
void TDataField::SetLookupKey(TDataField* Value) { SetReference(FLookupKey, Value, this); }

void TDataField::ReplaceCriteria(TCommonQuilt* Criteria, TObject* Owned) {
  if (Owned == FCriteriaObject.get()) return;  // the same condition again stays owned once
  // reset frees the previously owned object before the new pointer is stored; SetCriteria passes
  // the same pointer as both arguments.
  FCriteriaObject.reset(Owned);
  FCriteria = Criteria;
}

void TDataField::Notification(TComponent* AComponent, platform::rtl::TOperation Operation) {
  TSingleton::Notification(AComponent, Operation);
  // Only removals matter: each field reference to the freed component falls back to this field,
  // and table and owner references fall back to nil.
  if (Operation != platform::rtl::opRemove) return;
  if (AComponent == FSortField) FSortField = this;
  if (AComponent == FDerivedFrom) FDerivedFrom = this;
  if (AComponent == FLookupKey) FLookupKey = this;
  if (AComponent == FDerivedOwner) FDerivedOwner = nullptr;
  if (AComponent == FAuxTable) FAuxTable = nullptr;
  if (AComponent == FLookupTable) FLookupTable = nullptr;
  // All occurrences of the freed component are removed, not only the first.
  FDerivedFields.erase(std::remove(FDerivedFields.begin(), FDerivedFields.end(), AComponent),
                       FDerivedFields.end());
  // The description arrays keep their length; the freed field's slots become nil.
  ForgetObject(*FDescriptionFields, AComponent);
  ForgetObject(*FSecondDescriptionFields, AComponent);
}

// ---- Descriptions and display ----------------------------------------------------------

void TDataField::SetDescriptions(const std::vector<std::string>& Texts) {
  FShortDescriptions->SetTexts(Texts);
  FLongDescriptions->SetTexts(Texts);
}

void TDataField::SetDescriptions2(const std::vector<std::string>& ShortTexts,
                                  const std::vector<std::string>& LongTexts) {
  FShortDescriptions->SetTexts(ShortTexts);
  FLongDescriptions->SetTexts(LongTexts);
}

std::string TDataField::GetShortDescription() const { return FShortDescriptions->GetCurrentText(); }
std::string TDataField::GetLongDescription() const { return FLongDescriptions->GetCurrentText(); }

void TDataField::SetTextFields(const std::vector<TDataField*>& Fields) {
  // Both arrays get the same per-language list. Each non-nil field other than this one is watched,
  // so Notification can empty its slots once it is freed.
  std::vector<TObject*> Objects(Fields.begin(), Fields.end());
  FDescriptionFields->SetObjects(Objects);
  FSecondDescriptionFields->SetObjects(Objects);
  for (TDataField* Field : Fields)
    if (Field != nullptr && Field != this) FreeNotification(Field);
}

TDataField* TDataField::GetDescriptionField() const {
  return static_cast<TDataField*>(FDescriptionFields->GetCurrentObject());
}

TDisplayValues TDataField::GetEffectiveDisplayValues() const {
  TDisplayValues Result = DisplayValues;
  // A string type resolves dvDefault to dvKeyAndText and any other type to dvKeyOnly. A missing
  // description field then forces dvKeyOnly, even over an explicitly set value.
  if (Result == dvDefault)
    Result = dynamic_cast<const TStringType*>(FDataType) != nullptr ? dvKeyAndText : dvKeyOnly;
  if (GetDescriptionField() == nullptr) Result = dvKeyOnly;
  return Result;
}

// ---- Virtual operations of the base ----------------------------------------------------

TValue TDataField::GetValue(TAbstractRow* Row, int Index) {
  // The reading itself is the rows layer's ReadValue hook; Installed is handed the label "The row
  // access" along with it.
  return Installed(RowAccess().ReadValue, "The row access")(*Row, Index);
}

TValue TDataField::GetExternValue(TAbstractRow* Row) {
  return Installed(RowAccess().ExternValue, "The row access")(*this, Row);
}

TSetResult TDataField::SetExternValue(TAbstractRow* Row, const TValue& Value,
                                      TSetAction /*SetAction*/) {
  // The table is fetched only to name it in the message; the base always throws.
  const TDataTable* Table = Installed(RowAccess().TableOf, "The row access")(*Row);
  throw platform::rtl::Exception(CannotSetValueText(Value, Table, this));
}

std::string CannotSetValueText(const TValue& Value, const TDataTable* Table,
                               const TDataField* Field) {
  return "Cannot set value " + ValueAsString(Value) + " to Row " + Table->TableName() + ", Field " +
         Field->FieldName();
}

bool TDataField::GetDefaultReadOnly(TAbstractRow* /*Row*/) const { return DefaultReadOnly; }

bool TDataField::IsStorable() const { return TDataType::Existing(FDataType).IsStorable(); }

bool TDataField::ReadsStoredValue() const {
  // typeid compares exact dynamic types, so every subclass answers false until it overrides this.
  return typeid(*this) == typeid(TDataField) || typeid(*this) == typeid(TKeyField);
}

void TDataField::GetSQLExpression(bool Aggregate, std::string& Expr,
                                  const TFieldNameFunc& NameFunc) {
  std::string Name;
  NameFunc(this, Name);
  // E.g. NameFunc yields "T.AMOUNT": Expr becomes "SUM(T.AMOUNT)" when Aggregate, else "T.AMOUNT".
  Expr = Aggregate ? "SUM(" + Name + ")" : Name;
}

void TDataField::AddToList(std::vector<TDataField*>* List, bool /*All*/) {
  RTL_ASSERT(List != nullptr, "TDataField.AddToList: AList <> nil");
  List->push_back(this);
}

// ---- Parent and child keys, derived fields ---------------------------------------------

void TDataField::AddDependentChild(TDataField* Child) { FDependentChildren.push_back(Child); }

void TDataField::RemoveDependentChild(TDataField* Child) {
  // Only the first match is erased; AddDependentChild keeps duplicates, so a child added twice
  // stays listed once after one removal.
  auto it = std::find(FDependentChildren.begin(), FDependentChildren.end(), Child);
  if (it != FDependentChildren.end()) FDependentChildren.erase(it);
}

int TDataField::GetDependentChildCount() const {
  return static_cast<int>(FDependentChildren.size());
}

TDataField* TDataField::GetDependentChild(int Index) const {
  INDEX_ASSERT(
      Index, GetDependentChildCount(),
      "TKeyField.GetDependentChild: (idx >= 0) and (idx < FDependentChildren.Count), idx: ");
  return FDependentChildren[static_cast<size_t>(Index)];
}

int TDataField::GetDerivedFieldCount() const { return static_cast<int>(FDerivedFields.size()); }

TDataField* TDataField::GetDerivedField(int Index) const {
  INDEX_ASSERT(Index, GetDerivedFieldCount(),
               "TKeyField.GetDerivedField: (idx >= 0) and (idx < FDerivedFields.Count), idx: ");
  return FDerivedFields[static_cast<size_t>(Index)];
}

int TDataField::GetParentLevel() const {
  int Level = 0;
  // Counts ancestors: a root is level 0 and its child level 1.
  for (const TDataField* F = FDependentParent; F != nullptr; F = F->FDependentParent) ++Level;
  return Level;
}

TDataField* TDataField::GetParentAtLevel(int Level) {
  TDataField* Result = this;
  const int Own = GetParentLevel();
  // Walks up Own minus Level steps. E.g. Own 3, Level 1: two steps reach the level-1 ancestor.
  // Level at or above Own returns this, and a negative Level walks past the root to nil.
  for (int L = Level; Result != nullptr && Own > L; ++L) Result = Result->FDependentParent;
  return Result;
}

void TDataField::ChangeParent(TDataField* Parent) {
  // Setting the current parent again does nothing.
  if (Parent == FDependentParent) return;
  // A parent chain that came back to this field would never end.
  for (const TDataField* F = Parent; F != nullptr; F = F->FDependentParent)
    if (F == this)
      RaiseDataError("SetParent",
                     "TKeyField.SetParent: " + FFieldName + " cannot be a parent of itself");
  // The field leaves the old parent's child list before it joins the new one, so it is never
  // listed under both.
  if (FDependentParent != nullptr) FDependentParent->RemoveDependentChild(this);
  FDependentParent = Parent;
  if (Parent != nullptr) Parent->AddDependentChild(this);
}

// ---- Auxiliary table and dependent fields ----------------------------------------------

void TDataField::SetAuxTable(TDataTable* Table) {
  // The key check runs before anything changes; a nil Table skips it and clears the link.
  if (Table != nullptr && !Table->TableHasKey(FLookupKey))
    RaiseDataError("SetAuxTable",
                   Table->TableName() + " doesn't have " + FLookupKey->FieldName() + " as a key!");
  FAuxTable = Table;
  if (Table != nullptr) FreeNotification(Table);
  // Derived fields take the same table recursively, and each checks its own LookupKey, so a
  // derived field's refusal raises after this field already changed.
  for (int i = 0; i < GetDerivedFieldCount(); ++i) GetDerivedField(i)->SetAuxTable(Table);
}

std::vector<TDataField*> TDataField::AuxNonKeyFields() const {
  std::vector<TDataField*> Result;
  if (FAuxTable == nullptr) return Result;
  // Only positions KeyCount to FieldCount-1 are taken; ignored fields past FieldCount are left
  // out.
  for (int i = FAuxTable->KeyCount(); i < FAuxTable->GetFieldCount(); ++i)
    Result.push_back(FAuxTable->GetField(i));
  return Result;
}

bool TDataField::StandsFor(const TDataField* Candidate) const {
  if (Candidate == nullptr) return false;
  // A candidate with a derived owner stands for this only when this field owns it; one without
  // stands for this only when this field is its own lookup key.
  if (Candidate->FDerivedOwner != nullptr) return Candidate->FDerivedOwner == this;
  return FLookupKey == this;
}

int TDataField::GetDependentFieldCount() {
  int Count = 0;
  // A freed field's empty slot counts as little here as in GetDependentField.
  for (TDataField* F : AuxNonKeyFields())
    if (F != nullptr && !IsPinned(F)) ++Count;
  return Count;
}

TDataField* TDataField::GetDependentField(int Index) {
  // Only negative indexes are rejected here; an index past the end yields nil.
  if (Index < 0)
    IndexAssertion("TKeyField.GetDependentField: idx >= 0, idx: ", Index, {}, __FILE__, __LINE__);
  int Position = 0;
  for (TDataField* F : AuxNonKeyFields()) {
    if (F == nullptr || IsPinned(F)) continue;
    // The Index-th unpinned field is chosen. E.g. non-key fields [A pinned, B, C] with Index 1
    // give C, or a field derived from C that this field owns.
    if (Position++ != Index) continue;
    for (TDataField* Derived : F->FDerivedFields)
      if (Derived != nullptr && Derived->FDerivedOwner == this) return Derived;
    return F;
  }
  return nullptr;
}

bool TDataField::IsDependentField(TDataField* Field) {
  // Each check walks the auxiliary fields again, so the cost grows with the square of their count.
  const int Count = GetDependentFieldCount();
  for (int i = 0; i < Count; ++i)
    if (GetDependentField(i) == Field) return true;
  return false;
}

bool TDataField::HasOwnGetRows() { return false; }

bool TDataField::IsPinned(TDataField* Field) {
  return FCriteria != nullptr &&
         Installed(ConditionAccess().Pins, "The condition access")(*FCriteria, Field);
}

bool TDataField::CriteriaChanged(TCondition* Old, TCondition* New) {
  // Without an auxiliary table, with a missing condition, or with its own GetRows, the field
  // always answers changed.
  if (FAuxTable == nullptr || Old == nullptr || HasOwnGetRows() || New == nullptr) return true;
  // Only the auxiliary table's own keys and fields decide which rows the list holds.
  return Installed(ConditionAccess().Differ, "The condition access")(*Old, *New, *FAuxTable);
}

bool TDataField::AuxStorageChangedSince(TChangeStamp Since) {
  // Since 0 means nothing was fetched yet, which counts as unchanged.
  if (FAuxTable == nullptr || Since == 0) return false;
  const TAbstractRowStorage* Cache = FAuxTable->GetCacheStorage();
  return Cache != nullptr &&
         Installed(ConditionAccess().ChangeTime, "The condition access")(*Cache) > Since;
}

void TDataField::GetCachedRows(platform::rtl::TStrings* Results, TCondition* Condition,
                               bool WithCriteria) {
  // A plain table as auxiliary table has no rows to offer.
  TAbstractRowStorage* Cache = FAuxTable->GetCacheStorage();
  if (Cache == nullptr) return;
  Installed(ConditionAccess().GetRows, "The condition access")(*Cache, Results, Condition,
                                                               WithCriteria ? FCriteria : nullptr);
}

void TDataField::GetRows(platform::rtl::TStrings* Results, TCondition* Condition) {
  RTL_ASSERT(Results != nullptr, "TDataField.GetRows: Results <> nil");
  if (FAuxTable == nullptr) return;
  // A nil Condition leaves Criteria as the only filter.
  if (Condition == nullptr) {
    GetCachedRows(Results, nullptr, true);
  } else if (FLookupKey == this) {
    // The condition is already written on the auxiliary table's key.
    GetCachedRows(Results, Condition, false);
  } else {
    // The shared_ptr keeps the translated condition alive until GetCachedRows has finished with
    // it.
    const std::shared_ptr<TCondition> Translated =
        Installed(ConditionAccess().Translate, "The condition access")(*Condition, *this);
    GetCachedRows(Results, Translated.get(), true);
  }
}

void TDataField::GetRowsUnfiltered(platform::rtl::TStrings* Results, TCondition* Condition) {
  RTL_ASSERT(Results != nullptr, "TDataField.GetRows: Results <> nil");
  if (FAuxTable == nullptr) return;
  GetCachedRows(Results, Condition, true);
}

TDataField* TDataField::FindDependentOf(TDataField* Field) {
  if (FAuxTable == nullptr || IsPinned(Field)) return nullptr;
  // Field is matched against each non-key field and its derived fields. The first group that holds
  // Field returns the member standing for this field, the last such if several, or nil if none
  // does.
  for (TDataField* F : AuxNonKeyFields()) {
    if (F == nullptr) continue;
    TDataField* Result = nullptr;
    bool Matched = F == Field;
    if (StandsFor(F)) Result = F;
    for (TDataField* Derived : F->FDerivedFields) {
      if (Derived == Field) Matched = true;
      if (StandsFor(Derived)) Result = Derived;
    }
    if (Matched) return Result;
  }
  return nullptr;
}

bool TDataField::NeedsRefill(TCondition* Old, TCondition* New, TChangeStamp Since) {
  // rtNever still refills after the cache storage changed; rtDependentChange also refills when the
  // criteria differ.
  switch (RefillType) {
    case rtNever:
      return AuxStorageChangedSince(Since);
    case rtAlways:
      return true;
    case rtDependentChange:
      return AuxStorageChangedSince(Since) || CriteriaChanged(Old, New);
  }
  // A value outside the three cases refills.
  return true;
}

void TDataField::GetRowsForRow(platform::rtl::TStrings* Results, TDataTable* /*Table*/,
                               TAbstractRow* /*Row*/, TCondition* Condition) {
  GetRows(Results, Condition);
}

TDataField* TDataField::TranslateToAuxField(TDataField* Field, uint8_t& ConflictAction,
                                            bool& KeepOriginal) {
  ConflictAction = 3;  // intersect
  KeepOriginal = false;
  if (FAuxTable == nullptr) return Field;
  const int Position = FAuxTable->IndexOfField(Field);
  // Keys other than the last keep their place. E.g. with KeyCount 3, positions 0 and 1 return
  // Field; the last key goes on to the checks below.
  if (Position >= 0 && Position < FAuxTable->KeyCount() - 1) return Field;
  // The field itself moves to its lookup key, and a restriction on the lookup key is dropped.
  if (Field == this) return FLookupKey;
  if (Field == FLookupKey) return nullptr;
  const int Count = GetDependentFieldCount();
  for (int i = 0; i < Count; ++i) {
    TDataField* Dependent = GetDependentField(i);
    if (Dependent == Field)
      return FAuxTable->TableHasField(Dependent->FLookupKey) ? Dependent->FLookupKey : Field;
  }
  // A field outside the auxiliary table (Position -1) or its last key is false here and stays
  // unchanged.
  const bool NonKey = Position >= FAuxTable->KeyCount();
  if (!NonKey) return Field;
  for (int i = 0; i < Count; ++i) {
    TDataField* Dependent = GetDependentField(i);
    // A non-key field that serves as another dependent's lookup key is dropped.
    if (Dependent != Field && Dependent->FLookupKey == Field) return nullptr;
  }
  return Field;
}

// ---- TKeyField -------------------------------------------------------------------------

TKeyField::TKeyField(TComponent* AOwner) : TDataField(AOwner) {
  IsAggregable = false;
  HasCombo = true;
  AllowSelections = true;
  IsReportable = true;
  // -1 leaves the width unset for a key made without a name or type.
  DisplayWidth = -1;
}

TKeyField::TKeyField(const std::string& FieldName, const TDataType* ADataType)
    : TKeyField(FieldName, ADataType, {nullptr}, dvKeyOnly, false, -1, nullptr) {}

TKeyField::TKeyField(const std::string& FieldName, const TDataType* ADataType,
                     const std::vector<TDataField*>& ADescriptionFields,
                     TDisplayValues ADisplayValues, bool AHasCombo, int ADisplayWidth,
                     TKeyField* Parent)
    : TDataField(FieldName, ADataType) {
  IsAggregable = false;
  DisplayValues = ADisplayValues;
  HasCombo = AHasCombo;
  AllowSelections = true;
  IsReportable = true;
  // -1 derives the width from the type, e.g. data size 10 gives 35. Without a type it stays at -1,
  // as the base left it.
  if (ADisplayWidth != -1)
    DisplayWidth = ADisplayWidth;
  else if (ADataType != nullptr)
    DisplayWidth = ADataType->GetDataSize() + 25;
  SetTextFields(ADescriptionFields);
  // The parent is set last, after the name and description fields are in place; a cyclic parent
  // raises from ChangeParent.
  SetParent(Parent);
}

void TKeyField::SetParent(TKeyField* Parent) { ChangeParent(Parent); }

// ---- TDataFieldSet ---------------------------------------------------------------------

TDataFieldSet::TDataFieldSet() : FContainer(std::make_unique<TIndexContainer>(101, false)) {}
TDataFieldSet::~TDataFieldSet() = default;

void TDataFieldSet::Assign(const TDataFieldSet* Other) {
  // Without this check, Clear would empty the source before AddSet copies it.
  if (Other == this) return;
  Clear();
  AddSet(Other);
}

void TDataFieldSet::AddSet(const TDataFieldSet* Other) {
  if (Other == this || Other == nullptr) return;
  for (TIndexContainerIterator it(Other->FContainer.get()); !it.Eof(); it.Next())
    FContainer->AddIndex(it.Key());
}

void TDataFieldSet::Clear() { FContainer->Clear(); }

void TDataFieldSet::AddField(TDataField* Field) {
  if (Field != nullptr) FContainer->AddIndex(Field);
}

bool TDataFieldSet::Contains(const TDataField* Field) const {
  return Field != nullptr && FContainer->Contains(Field);
}

bool TDataFieldSet::Contains(const TDataFieldSet* Set, const TDataField* Field) {
  return Set == nullptr || Set->Contains(Field);
}

bool TDataFieldSet::ContainsTableField(const TDataFieldSet* Set, const TDataTable* Table,
                                       int Index) {
  // The table's field is fetched only for a non-nil set.
  return Set == nullptr || Set->Contains(Table->GetField(Index));
}

void TDataFieldSet::AddTableFields(const TDataTable* Table, bool Keys, bool Fields,
                                   bool IgnoreFields) {
  // The table lists keys in [0, KeyCount), other fields in [KeyCount, FieldCount) and ignored
  // fields after them. E.g. KeyCount 2, FieldCount 5 and one ignored field give keys 0–1, fields
  // 2–4 and ignored field 5.
  const int KeyCount = Table->KeyCount();
  const int FieldCount = Table->GetFieldCount();
  const int All = FieldCount + Table->GetIgnoreFieldCount();
  if (Keys)
    for (int i = 0; i < KeyCount; ++i) AddField(Table->GetField(i));
  if (Fields)
    for (int i = KeyCount; i < FieldCount; ++i) AddField(Table->GetField(i));
  if (IgnoreFields)
    for (int i = FieldCount; i < All; ++i) AddField(Table->GetField(i));
}

int TDataFieldSet::GetCount() const {
  int Count = 0;
  // The count walks the whole container, so each call is linear in the set's size.
  for (TIndexContainerIterator it(FContainer.get()); !it.Eof(); it.Next()) ++Count;
  return Count;
}

// A nil set leaves no inner iterator: Eof is true at once, Field is nil and Next does nothing.
TDataFieldSetIterator::TDataFieldSetIterator(const TDataFieldSet* Set)
    : FIterator(Set != nullptr ? std::make_unique<TIndexContainerIterator>(&Set->Container())
                               : nullptr) {}

TDataFieldSetIterator::~TDataFieldSetIterator() = default;

void TDataFieldSetIterator::Next() {
  if (FIterator) FIterator->Next();
}

bool TDataFieldSetIterator::Eof() const { return !FIterator || FIterator->Eof(); }

TDataField* TDataFieldSetIterator::Field() const {
  return FIterator ? static_cast<TDataField*>(FIterator->Key()) : nullptr;
}

}  // namespace translator
