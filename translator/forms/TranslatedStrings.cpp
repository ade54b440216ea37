/*
 * Keeps a translator's strings: rows keyed by form GUID, component name and property path, holding
 * the class, the component pointer, a translate flag and one column per language, next to the
 * forms, properties and auxiliary storages. Adding or removing a language copies both tables,
 * rebuilds their storages row by row and swaps the new parts in only at the end. A scan walks the
 * form's components through a per-pass TTranslatedProperties cache and hands each property text to
 * StoreScannedValue. Look-ups go through FRowIndex, an open-addressing hash over the strings
 * storage. It is rebuilt on look-up once the storage's change stamp has moved, and writers keep it
 * current through IndexCurrent and KeepIndex.
 */
#include "translator/forms/TranslatedStrings.h"

#include <algorithm>

#include "translator/conditions/Criteria.h"
#include "translator/conditions/CriteriaField.h"
#include "translator/forms/TranslatedProperties.h"
#include "translator/forms/Translator.h"
#include "translator/forms/TranslatorComponent.h"
#include "translator/forms/TranslatorFields.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/FieldRowAccess.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataTable.h"
#include "translator/values/DataType.h"
#include "translator/values/StandardTypes.h"

namespace translator {

using platform::rtl::EListError;
using platform::rtl::Exception;
using platform::rtl::TAction;
using platform::rtl::TComponent;
using platform::rtl::TObject;
using platform::rtl::TStringList;
using platform::rtl::TStrings;

namespace {

// Rows handed out by GetRows carry their data row as the list object, and the cast relies on that.
TDataRow* DataRowAt(const TStrings& List, int Index) {
  return static_cast<TDataRow*>(List.GetObject(Index));
}

// Every data row of Storage, hidden ones included (a get-rows walk hands on every row the
// condition accepts, visible or not), in tree order.
void GetEveryRow(TAbstractRowStorage& Storage, TStrings& Results) {
  Storage.GetRows(&Results, nullptr, 0);
}

// Puts a new row into Storage; a row the storage refuses is freed here. Whether it was taken.
bool PutNewRow(TAbstractRowStorage& Storage, std::unique_ptr<TDataRow> Row, TPutAction Action) {
  // On a refusal the unique_ptr still owns the row and frees it on return. Ownership is released
  // to the storage only after PutRow has accepted it.
  if (FailedPutResults.Contains(Storage.PutRow(Row.get(), Action))) return false;
  Row.release();
  return true;
}

}  // namespace

// ---- Construction
// ------------------------------------------------------------------------

TTranslatedStrings::TTranslatedStrings(TTranslator* Translator,
                                       const std::vector<std::string>& LanguageNames)
    : FTranslatorComponent(Translator) {
  RTL_ASSERT(!LanguageNames.empty(), "TTranslatedStrings.Create: LanguageNames <> []");
  std::vector<TDataField*> LanguageFields;
  for (const std::string& Name : LanguageNames) {
    // The check sees the languages accepted so far, so a name repeated within LanguageNames is
    // refused unless the component allows duplicates.
    CheckLanguageName(Name);
    auto Field = std::make_unique<TLangNameField>();
    Field->SetLanguageName(Name);
    LanguageFields.push_back(Field.get());
    FLanguages.push_back(std::move(Field));
  }
  // The key order GUID, component, property is the order in which LocateRow is later given its
  // three key texts.
  const std::vector<TDataField*> Keys{GUIDField, ComponentField, PropertyField};
  std::vector<TDataField*> Fields{ClassField, ComponentPointerField, TranslateField};
  // The language fields come after the fixed fields, and AddLanguage places a new language
  // relative to the first of them.
  Fields.insert(Fields.end(), LanguageFields.begin(), LanguageFields.end());
  FStringsTable = TDataTable::CreateTable("", nullptr, Keys, Fields);
  // The auxiliary table shares the keys but holds only the language columns.
  FAuxTable = TDataTable::CreateTable("", nullptr, Keys, LanguageFields);

  FView = std::make_unique<TStandardView>();
  TRowView* Row =
      FView->AddPageView(std::make_unique<TPageView>())->AddRowView(std::make_unique<TRowView>());
  // The view's single row shows five fixed columns and then one display column per language.
  // AddLanguage inserts at FirstLanguageColumn + Index and relies on this layout.
  for (TDataField* Column : std::vector<TDataField*>{MarkRowField, ComponentField, PropertyField,
                                                     ClassField, TranslateDisplayField})
    Row->AddColumn(Column);
  for (const auto& Language : FLanguages) Row->AddColumn(Language->DisplayField());

  // Each storage is made over a table that already exists; the destructor releases the storages
  // before those tables.
  FFormsStorage = std::make_unique<TRowStorage>(FormsTable);
  FStringsStorage = std::make_unique<TTranslatorRowStorage>(this, FStringsTable.get());
  FPropertiesStorage = std::make_unique<TRowStorage>(PropertiesTable);
  FAuxStorage = std::make_unique<TTranslatorRowStorage>(this, FAuxTable.get());
}

TTranslatedStrings::~TTranslatedStrings() {
  // The editor form is closed before any storage it might show is released.
  if (FEditorForm != nullptr) {
    FEditorForm->Close();
    FEditorForm->Release();
    FEditorForm = nullptr;
  }
  FFormsStorage.reset();
  FStringsStorage.reset();
  FPropertiesStorage.reset();
  FAuxStorage.reset();
  // The tables go before FLanguages is cleared, because they hold the language fields as columns.
  FStringsTable.reset();
  FAuxTable.reset();
  FView.reset();
  FLanguages.clear();
}

TComponent* TTranslatedStrings::Form() const {
  return FTranslatorComponent != nullptr ? FTranslatorComponent->Owner() : nullptr;
}

// ---- Languages
// ---------------------------------------------------------------------------

TLangNameField* TTranslatedStrings::GetLanguageField(int Index) const {
  // An out-of-range index raises the same EListError a list would.
  if (Index < 0 || Index >= GetLanguageCount())
    throw EListError(platform::rtl::Format(platform::rtl::SListIndexError, Index));
  return FLanguages[static_cast<size_t>(Index)].get();
}

std::string TTranslatedStrings::GetLanguageName(int Index) const {
  return GetLanguageField(Index)->GetShortDescription();
}

// The comparison is exact and case-sensitive and walks the languages in order. It returns
// NoLanguage when no name matches.
int TTranslatedStrings::IndexOfLanguage(const std::string& Name) const {
  for (int i = 0; i < GetLanguageCount(); ++i)
    if (GetLanguageName(i) == Name) return i;
  return NoLanguage;
}

void TTranslatedStrings::CheckLanguageName(const std::string& Name) const {
  if (FTranslatorComponent != nullptr && FTranslatorComponent->AllowDuplicateLanguageNames) return;
  if (IndexOfLanguage(Name) != NoLanguage)
    throw Exception("Languagename " + QuotedSQLText(Name) + " is already used!");
}

void TTranslatedStrings::SetLanguageName(int Index, const std::string& Name) {
  // Renaming a language to its current name returns early; otherwise CheckLanguageName would find
  // the language itself and refuse.
  if (GetLanguageName(Index) == Name) return;
  CheckLanguageName(Name);
  GetLanguageField(Index)->SetLanguageName(Name);
}

TRowView* TTranslatedStrings::LanguageColumns() const {
  // This is the one row view of page 0 that the constructor builds.
  return GetCustomRowView(*GetPageView(*FView, 0), 0);
}

std::unique_ptr<TTranslatorRowStorage> TTranslatedStrings::RebuildStorage(
    TDataTable* NewTable, TTranslatorRowStorage* OldStorage, TDataField* CopyFrom,
    TDataField* NewField) const {
  // The new storage serves the same TTranslatedStrings as the old one.
  auto Storage = std::make_unique<TTranslatorRowStorage>(OldStorage->TranslatedStrings, NewTable);
  // Every row, hidden ones too: a row hidden by the last refresh is still the
  // store's.
  TStringList Rows;
  GetEveryRow(*OldStorage, Rows);
  for (int i = 0; i < Rows.Count(); ++i) {
    auto Row = std::make_unique<TDataRow>(NewTable);
    // SetDefaultsFrom carries the old row's values into the new table's layout. The copied
    // language is then read back from the new row, which holds the field because the table was
    // copied.
    Row->SetDefaultsFrom(DataRowAt(Rows, i));
    if (CopyFrom != nullptr) Row->SetFieldValue(NewField, Row->GetFieldValue(CopyFrom));
    // A row the new storage refuses is freed and left out; the result is not checked.
    PutNewRow(*Storage, std::move(Row), paInsert);
  }
  return Storage;
}

void TTranslatedStrings::AddLanguage(int Index, const std::string& Name, int CopyFrom) {
  // Everything that can refuse is asked before anything changes.
  CheckLanguageName(Name);
  // Index may equal the language count, and then the new language is appended last.
  if (Index < 0 || Index > GetLanguageCount())
    throw Exception("Invalid index " + std::to_string(Index) + "!");
  // Looking up the copy source raises on a bad CopyFrom before anything has been built.
  TLangNameField* CopyField = CopyFrom == NoLanguage ? nullptr : GetLanguageField(CopyFrom);
  TLangNameField* First = GetLanguageField(0);
  TRowView* Columns = LanguageColumns();

  auto NewField = std::make_unique<TLangNameField>();
  NewField->SetLanguageName(Name);
  auto NewStrings = TDataTable::CreateCopy(FStringsTable.get(), nullptr);
  NewStrings->AddField(NewField.get());
  // AddField appends the field at the end, and the move places it Index positions after the first
  // language. For example, with the first language at position p, Index 1 puts the new field at p
  // + 1, between the first and second languages.
  NewStrings->MoveField(NewField.get(), NewStrings->IndexOfField(First) + Index);
  auto NewAux = TDataTable::CreateCopy(FAuxTable.get(), nullptr);
  NewAux->AddField(NewField.get());
  NewAux->MoveField(NewField.get(), NewAux->IndexOfField(First) + Index);
  // Both storages are filled before anything is swapped, so a throw here leaves the old tables,
  // storages and languages in place.
  auto NewStringsStorage =
      RebuildStorage(NewStrings.get(), FStringsStorage.get(), CopyField, NewField.get());
  auto NewAuxStorage = RebuildStorage(NewAux.get(), FAuxStorage.get(), CopyField, NewField.get());
  Columns->InsertColumn(FirstLanguageColumn + Index, NewField->DisplayField());

  // Storages are replaced before tables: destroying an old storage while its old table is still
  // alive keeps it from outliving the table it works on.
  FStringsStorage = std::move(NewStringsStorage);
  FAuxStorage = std::move(NewAuxStorage);
  FStringsTable = std::move(NewStrings);
  FAuxTable = std::move(NewAux);
  // NewField was moved, but the field object itself stays where the tables and the view already
  // point.
  FLanguages.insert(FLanguages.begin() + Index, std::move(NewField));
  // The selected language keeps its identity. For example, with language 2 selected, an insert at
  // 1 or at 2 makes it 3.
  if (FTranslatorComponent != nullptr && FTranslatorComponent->LanguageIndex() >= Index)
    FTranslatorComponent->SetLanguageIndex(FTranslatorComponent->LanguageIndex() + 1);
}

void TTranslatedStrings::RemoveLanguage(int Index) {
  // NoLanguage is accepted and does nothing.
  if (Index == NoLanguage) return;
  if (FTranslatorComponent != nullptr && Index == FTranslatorComponent->LanguageIndex())
    throw Exception("You are not allowed to remove the currently selected language!");
  TLangNameField* Field = GetLanguageField(Index);
  TRowView* Columns = LanguageColumns();

  // As in AddLanguage, both tables and storages are built before any swap.
  auto NewStrings = TDataTable::CreateCopy(FStringsTable.get(), nullptr);
  NewStrings->RemoveDataField(Field);
  auto NewAux = TDataTable::CreateCopy(FAuxTable.get(), nullptr);
  NewAux->RemoveDataField(Field);
  auto NewStringsStorage =
      RebuildStorage(NewStrings.get(), FStringsStorage.get(), nullptr, nullptr);
  auto NewAuxStorage = RebuildStorage(NewAux.get(), FAuxStorage.get(), nullptr, nullptr);

  Columns->RemoveColumn(Field->DisplayField());
  FStringsStorage = std::move(NewStringsStorage);
  FAuxStorage = std::move(NewAuxStorage);
  FStringsTable = std::move(NewStrings);
  FAuxTable = std::move(NewAux);
  // The field is destroyed only after the tables that held it as a column have been replaced.
  FLanguages.erase(FLanguages.begin() + Index);
  // The shift applies only below the selected language, because removing the selected one was
  // refused above. For example, with language 3 selected, removing 1 makes it 2.
  if (FTranslatorComponent != nullptr && Index < FTranslatorComponent->LanguageIndex())
    FTranslatorComponent->SetLanguageIndex(FTranslatorComponent->LanguageIndex() - 1);
}

// ---- Settings of the user interface
// --------------------------------------------------------

void TTranslatedStrings::SetRowFilterMode(uint8_t Value) {
  FRowFilterMode = Value;
  // The new setting takes effect by refreshing visibility without deleting anything.
  Refresh(false);
}

void TTranslatedStrings::SetFilterText(const std::string& Value) {
  FFilterText = Value;
  Refresh(false);
}

void TTranslatedStrings::GetFormComponents(platform::rtl::TList& List) const {
  TComponent* TheForm = Form();
  if (TheForm == nullptr) return;
  // The form itself comes first, then every component it owns, in owner order.
  List.Add(TheForm);
  for (int i = 0; i < TheForm->ComponentCount(); ++i) List.Add(TheForm->Components(i));
}

std::unique_ptr<TTranslatorRowStorage> TTranslatedStrings::ExchangeStringsStorage(
    std::unique_ptr<TTranslatorRowStorage> Storage) {
  // The caller receives the old storage and owns it. IndexCurrent compares the storage pointer, so
  // the swap invalidates FRowIndex.
  std::swap(Storage, FStringsStorage);
  return Storage;
}

// ---- Classes and properties
// -----------------------------------------------------------------

bool TTranslatedStrings::IsPropertyTranslatable(const TClassInfo* AClass,
                                                const std::string& Path) const {
  // A missing class translates nothing.
  if (AClass == nullptr) return false;
  // Rows are looked up by the path after StripIndices, with the class name as the first key.
  const std::string Stripped = StripIndices(Path);
  // The class's own row counts whatever its "Include subclasses"; an ancestor's
  // only with it.
  if (FPropertiesStorage->LocateRow({AClass->Name, Stripped}) != nullptr) return true;
  // Ancestors are tried nearest first, and the first one whose row includes subclasses decides.
  for (const TClassInfo* Ancestor = AClass->Parent; Ancestor != nullptr;
       Ancestor = Ancestor->Parent) {
    TAbstractRow* Row = FPropertiesStorage->LocateRow({Ancestor->Name, Stripped});
    if (Row != nullptr && Row->GetFieldAsBoolean(IncludeSubclassesField)) return true;
  }
  return false;
}

void TTranslatedStrings::EnumProperties(const TClassInfo* AClass, TObject* Instance,
                                        TStrings& Results, const std::string& Prefix) const {
  EnumClassProperties(AClass, Instance, Results, Prefix);
}

void TTranslatedStrings::GetClassProperties(TComponent* Component, TDataRowList& Results) const {
  // An unnamed component gets no rows, matching the cache's rule for unnamed components.
  if (Component == nullptr || Component->Name().empty()) return;
  auto AddRows = [&](const TClassInfo& Class, bool InheritedOnly) {
    TCriteria Criteria;
    Criteria.GetCriteriaFieldFor(ClassField)->AddValue(StringValue(Class.Name));
    // For an ancestor, the criteria add the IncludeSubclasses value, so only rows marked for
    // subclasses are returned.
    if (InheritedOnly) Criteria.GetCriteriaFieldFor(IncludeSubclassesField)->AddValue(*TrueValue);
    TStringList Rows;
    FPropertiesStorage->GetRows(&Rows, &Criteria, 0);
    for (int i = 0; i < Rows.Count(); ++i) {
      // Rows that are not data rows are skipped.
      auto* Row = dynamic_cast<TDataRow*>(static_cast<TAbstractRow*>(Rows.GetObject(i)));
      if (Row == nullptr) continue;
      const std::string Path = Row->GetFieldAsString(PropertyField);
      // The component's own class wins for a path, then the nearest ancestor.
      if (InheritedOnly && Results.IndexOf(Path) >= 0) continue;
      Results.AddObject(Path, Row);
    }
  };
  const TClassInfo& Class = Component->ClassInfo();
  AddRows(Class, false);
  // The ancestor walk runs nearest first, so a nearer ancestor's path shadows a farther one's.
  for (const TClassInfo* Ancestor = Class.Parent; Ancestor != nullptr; Ancestor = Ancestor->Parent)
    AddRows(*Ancestor, true);
}

// Collects the classes on the form that descend from the class named AncestorName, excluding that
// class itself, together with each class between them and it. For example, for a class C whose
// parent B has the parent A named as ancestor, the list keeps C and gains B.
TClassEntries TTranslatedStrings::GetDescendantClasses(const std::string& AncestorName) const {
  TClassEntries List;
  TComponent* TheForm = Form();
  if (TheForm == nullptr) return List;
  auto Add = [&List](const TClassInfo& Class) {
    for (const TClassEntry& Entry : List)
      if (Entry.Name == Class.Name) return;
    List.push_back({Class.Name, &Class});
  };
  List.push_back({TheForm->ClassInfo().Name, &TheForm->ClassInfo()});
  for (int i = 0; i < TheForm->ComponentCount(); ++i) Add(TheForm->Components(i)->ClassInfo());

  // From the last entry to the first; entries appended on the way are not
  // visited.
  for (int i = static_cast<int>(List.size()) - 1; i >= 0; --i) {
    const TClassInfo* Class = List[static_cast<size_t>(i)].Class;
    // The search starts at the parent, so a class named AncestorName itself finds no match in its
    // own chain and is erased.
    const TClassInfo* Named = Class->Parent;
    while (Named != nullptr && AncestorName != Named->Name) Named = Named->Parent;
    if (Named == nullptr) {
      List.erase(List.begin() + i);
      continue;
    }
    for (const TClassInfo* Between = Class->Parent; Between != Named; Between = Between->Parent)
      List.push_back({Between->Name, Between});
  }
  return List;
}

// ---- Rows
// --------------------------------------------------------------------------------

namespace {
constexpr uint64_t kFnvPrime = 0x100000001b3ull;
// Continues H over Text with a-z folded (the key fields' string type ignores case, and a-z
// folding never makes two distinct keys one), then over a mark that ends the field.
uint64_t HashFolded(uint64_t H, std::string_view Text) {
  for (const char C : Text) {
    // Each byte is folded through UpCase before it is mixed in, so keys that differ only in letter
    // case hash alike.
    H ^= static_cast<unsigned char>(platform::rtl::UpCase(C));
    H *= kFnvPrime;
  }
  H ^= 0x100;  // no byte: "ab"+"c" and "a"+"bc" differ
  return H * kFnvPrime;
}
// Spreads a hash's bits over a slot number (the upper half also tags the slot).
size_t SlotOf(uint64_t Hash, size_t Mask) {
  // Only the bits under Mask pick the slot. Folding the higher bits down keeps the slot from
  // depending on the low bits alone, since the upper half also serves as the tag.
  return static_cast<size_t>((Hash ^ (Hash >> 31) ^ (Hash >> 17)) & Mask);
}
// A slot holds the hash's upper half as a tag and the entry's position + 1 below it.
constexpr uint64_t kSlotTag = 0xffffffff00000000ull;
// Puts entry Position of hash Hash in the first free slot of its probe run.
void PlaceInSlots(std::vector<uint64_t>& Slots, uint64_t Hash, size_t Position) {
  // Slot counts start at 64 and only double, so Mask is the size minus one and linear probing
  // wraps around the table.
  const size_t Mask = Slots.size() - 1;
  size_t i = SlotOf(Hash, Mask);
  while (Slots[i] != 0) i = (i + 1) & Mask;
  // Zero marks a free slot, so the position is stored plus one. Entry 0 with tag T is stored as T
  // | 1.
  Slots[i] = (Hash & kSlotTag) | (Position + 1);
}
}  // namespace

bool TTranslatedStrings::IndexCurrent() const {
  // The index is current only when it was built from this very storage at its present change
  // stamp.
  return FRowIndex.Storage == FStringsStorage.get() &&
         FRowIndex.Stamp == FStringsStorage->ChangeTime();
}

void TTranslatedStrings::KeepIndex(bool WasCurrent) {
  // After writes the index itself has taken into account, re-stamping keeps the next look-up from
  // rebuilding. An index that was already stale stays stale.
  if (WasCurrent) FRowIndex.Stamp = FStringsStorage->ChangeTime();
}

bool TTranslatedStrings::ReadsRaw(const TAbstractRow* Row) const {
  // Raw record reads are used only for plain, non-subtotal rows of the table the index was built
  // for.
  return Row->DataTable() == FRowIndex.Table && !Row->IsSubTotal() && Row->IsPlainRow();
}

TRawSlot TTranslatedStrings::LanguageSlotOf(int LanguageIndex, const TDataField* Language) const {
  const size_t Column = static_cast<size_t>(LanguageIndex);
  // A language whose position or field no longer matches the index gets the empty slot, and the
  // caller then reads through the field.
  if (Column >= FRowIndex.Languages.size() || FRowIndex.Languages[Column].Field != Language)
    return {};
  return FRowIndex.Languages[Column].Slot;
}

bool TTranslatedStrings::HoldsKey(const TIndexEntry& Entry, std::string_view GUID,
                                  std::string_view Component, std::string_view Path) const {
  // Comparing the three lengths first rejects most wrong entries without touching the texts.
  if (Entry.Sizes[0] != GUID.size() || Entry.Sizes[1] != Component.size() ||
      Entry.Sizes[2] != Path.size())
    return false;
  // The texts mostly come in the case they were stored in: bytes first, then folded.
  const char* Kept = FRowIndex.KeyTexts.data() + Entry.KeyAt;
  // The order component, path, GUID matches the order in which AddToIndex appends the texts to
  // KeyTexts.
  for (const std::string_view Text : {Component, Path, GUID}) {
    const std::string_view Own(Kept, Text.size());
    if (Own != Text && !platform::rtl::SameText(Own, Text)) return false;
    Kept += Text.size();
  }
  return true;
}

uint64_t TTranslatedStrings::KeyHash(std::string_view GUID, std::string_view Component,
                                     std::string_view Path) {
  // A pass mostly uses one GUID, so its hash is kept and reused. A stored hash of 0 counts as not
  // yet computed.
  if (FRowIndex.KeyGUID != GUID || FRowIndex.GUIDHash == 0) {
    FRowIndex.KeyGUID = GUID;
    FRowIndex.GUIDHash = HashFolded(0xcbf29ce484222325ull, GUID);
  }
  // The hash chains GUID, then component, then path, each closed with the field mark.
  return HashFolded(HashFolded(FRowIndex.GUIDHash, Component), Path);
}

void TTranslatedStrings::AddToIndex(TDataRow* Row) {
  TRowIndex& Index = FRowIndex;
  // The keys as the row holds them (a text longer than its column is kept shortened there).
  std::array<std::string, 3> Values;
  std::array<std::string_view, 3> Keys;
  const bool Raw = ReadsRaw(Row);
  // Keys[0] is set only when RebuildIndex found all three keys readable raw. Otherwise each key is
  // read as a value.
  if (Index.Keys[0] && Raw) {
    for (size_t k = 0; k < Keys.size(); ++k) Keys[k] = RawText(Row->RecordData(), Index.Keys[k]);
  } else {
    const std::array<TDataField*, 3> KeyFields{GUIDField, ComponentField, PropertyField};
    for (size_t k = 0; k < Keys.size(); ++k)
      Keys[k] = Values[k] = Row->GetFieldAsString(KeyFields[k]);
  }
  TIndexEntry Entry{Row};
  Entry.Hash = KeyHash(Keys[0], Keys[1], Keys[2]);
  Entry.Raw = Raw;
  Entry.Record = Row->RecordData();
  // KeyAt is the entry's offset into the shared KeyTexts buffer, and Sizes later splits the stored
  // texts apart again.
  Entry.KeyAt = Index.KeyTexts.size();
  for (const size_t k : {1, 2, 0}) {
    Entry.Sizes[k] = Keys[k].size();
    Index.KeyTexts.append(Keys[k]);
  }

  std::vector<uint64_t>& Slots = Index.Slots;
  std::vector<TIndexEntry>& Entries = Index.Entries;
  // At most half the slots in use keeps the probe runs short.
  if ((Entries.size() + 1) * 2 > Slots.size()) {
    Slots.assign(std::max<size_t>(64, Slots.size() * 2), 0);
    for (size_t e = 0; e < Entries.size(); ++e) PlaceInSlots(Slots, Entries[e].Hash, e);
  }
  PlaceInSlots(Slots, Entry.Hash, Entries.size());
  Entries.push_back(Entry);
}

TTranslatedStrings::TIndexEntry* TTranslatedStrings::FindInIndex(std::string_view GUID,
                                                                 std::string_view Component,
                                                                 std::string_view Path) {
  const std::vector<uint64_t>& Slots = FRowIndex.Slots;
  // Before the first rebuild there are no slots and nothing can be found.
  if (Slots.empty()) return nullptr;
  const uint64_t Hash = KeyHash(GUID, Component, Path);
  const size_t Mask = Slots.size() - 1;
  const uint64_t Tag = Hash & kSlotTag;
  for (size_t i = SlotOf(Hash, Mask); Slots[i] != 0; i = (i + 1) & Mask) {
    // A tag mismatch rules an entry out without reading it; the full hash and HoldsKey confirm a
    // tag match.
    if ((Slots[i] & kSlotTag) != Tag) continue;
    // The low half holds the entry position plus one.
    TIndexEntry& Entry = FRowIndex.Entries[(Slots[i] & ~kSlotTag) - 1];
    if (Entry.Hash == Hash && HoldsKey(Entry, GUID, Component, Path)) return &Entry;
  }
  return nullptr;
}

void TTranslatedStrings::RebuildIndex() {
  TRowIndex& Index = FRowIndex;
  Index.Entries.clear();
  Index.Slots.clear();
  Index.KeyTexts.clear();
  Index.ByComponent.clear();
  // Raising the generation invalidates every hint handed out by PrefetchTranslation.
  ++Index.Generation;
  const TDataTable* Table = FStringsStorage->GetDataTable();
  Index.Table = Table;
  // The keys are read raw only when all three are texts that fold case as the index does.
  bool RawKeys = true;
  const std::array<TDataField*, 3> KeyFields{GUIDField, ComponentField, PropertyField};
  for (size_t k = 0; k < KeyFields.size(); ++k) {
    Index.Keys[k] = RawSlotOf(Table, Table->IndexOfField(KeyFields[k]));
    // Raw keys need all three to be text slots that ignore case, which is how the index compares
    // them.
    RawKeys = RawKeys && Index.Keys[k].Kind == TRawKind::Text && Index.Keys[k].FoldCase;
  }
  // Empty key slots make AddToIndex and LookupRow read the keys as values.
  if (!RawKeys) Index.Keys.fill(TRawSlot{});
  Index.Languages.clear();
  for (const auto& Language : FLanguages) {
    const TRawSlot Slot = RawSlotOf(Table, Table->IndexOfField(Language.get()));
    // A language slot is kept only for text columns; any other kind is read through its field.
    Index.Languages.push_back({Language.get(), Slot.Kind == TRawKind::Text ? Slot : TRawSlot{}});
  }
  TStringList Rows;
  GetEveryRow(*FStringsStorage, Rows);
  for (int i = 0; i < Rows.Count(); ++i) {
    TDataRow* Row = DataRowAt(Rows, i);
    AddToIndex(Row);
    // ByComponent groups rows by the component pointer they hold, for finding renamed components.
    Index.ByComponent[ComponentOf(Row)].push_back(Row);
  }
  Index.Storage = FStringsStorage.get();
  // The stamp is taken after the walk, so the index counts as current for this state of the
  // storage.
  Index.Stamp = FStringsStorage->ChangeTime();
}

TDataRow* TTranslatedStrings::LookupRow(const std::string& GUID, const std::string& Component,
                                        const std::string& Path, TIndexEntry*& Entry,
                                        const TRowHint* Hint) {
  Entry = nullptr;
  if (!IndexCurrent()) RebuildIndex();
  // A hint is used only from the same generation and within bounds, and HoldsKey still confirms
  // it. Its entry number is one-based, and 0 means no hint.
  if (Hint != nullptr && Hint->Entry != 0 && Hint->Generation == FRowIndex.Generation &&
      Hint->Entry <= FRowIndex.Entries.size()) {
    TIndexEntry& Hinted = FRowIndex.Entries[Hint->Entry - 1];
    if (HoldsKey(Hinted, GUID, Component, Path)) Entry = &Hinted;
  }
  if (Entry == nullptr) Entry = FindInIndex(GUID, Component, Path);
  if (Entry != nullptr) return Entry->Row;
  // The index holds every row of the storage under its stored keys, compared as the tree
  // compares them; only a text longer than its key slot (or keys read as values) may be
  // found by the tree otherwise.
  const std::array<const std::string*, 3> Texts{&GUID, &Component, &Path};
  // A miss counts as final only with raw keys and every given text within its slot's size. For
  // example, a path longer than the path slot's TextSize falls through to the tree's LocateRow.
  bool Answered = static_cast<bool>(FRowIndex.Keys[0]);
  for (size_t k = 0; Answered && k < Texts.size(); ++k)
    Answered = Texts[k]->size() <= FRowIndex.Keys[k].TextSize;
  if (Answered) return nullptr;
  return dynamic_cast<TDataRow*>(FStringsStorage->LocateRow({GUID, Component, Path}));
}

const TObject* TTranslatedStrings::ComponentOf(TDataRow* Row) {
  // Only compared, never followed: the component may be gone since the row last saw it.
  return ValueAsObject(Row->GetFieldValue(ComponentPointerField));
}

void TTranslatedStrings::MoveToComponent(TDataRow* Row, const TObject* From, const TObject* To) {
  // The row leaves the old component's list, and a list left empty is dropped.
  const auto Old = FRowIndex.ByComponent.find(From);
  if (Old != FRowIndex.ByComponent.end()) {
    std::vector<TDataRow*>& Rows = Old->second;
    Rows.erase(std::remove(Rows.begin(), Rows.end(), Row), Rows.end());
    if (Rows.empty()) FRowIndex.ByComponent.erase(Old);
  }
  FRowIndex.ByComponent[To].push_back(Row);
}

TDataRow* TTranslatedStrings::FirstInTree(TCriteria& Criteria) {
  TStringList Rows;
  GetEveryRow(*FStringsStorage, Rows);
  // This is a linear walk over the whole storage, returning the first accepted row in tree order.
  for (int i = 0; i < Rows.Count(); ++i)
    if (Criteria.AcceptsRow(DataRowAt(Rows, i), nullptr)) return DataRowAt(Rows, i);
  return nullptr;
}

TDataRow* TTranslatedStrings::FindStringRow(TTranslator* Translator, TComponent* Component,
                                            const std::string& Path) {
  TIndexEntry* Entry = nullptr;
  return FindStringRow(Translator, Component, Path, Entry);
}

TDataRow* TTranslatedStrings::FindStringRow(TTranslator* Translator, TComponent* Component,
                                            const std::string& Path, TIndexEntry*& Entry,
                                            const TRowHint* Hint) {
  Entry = nullptr;
  // Unnamed components and a missing storage find nothing, and Entry stays null.
  if (Component == nullptr || Component->Name().empty() || FStringsStorage == nullptr)
    return nullptr;
  const std::string& GUID = GetTranslatorGUID(Translator);
  const char* ClassName = Component->ClassInfo().Name;
  if (TDataRow* Row = LookupRow(GUID, Component->Name(), Path, Entry, Hint)) {
    // Confirmed at this very stamp: the row still holds them.
    if (Entry != nullptr && Entry->Checked == FStringsStorage->ChangeTime() &&
        Entry->Component == Component && Entry->ClassName == ClassName)
      return Row;
    // Written only when they differ, so that a pass that finds its rows changes nothing.
    const bool WasCurrent = IndexCurrent();
    const TChangeStamp Before = FStringsStorage->ChangeTime();
    const uint64_t Generation = FRowIndex.Generation;
    const TObject* Held = ComponentOf(Row);
    // The pointer and class are written only when they differ.
    if (Held != Component)
      Row->SetFieldValueEx(ComponentPointerField, ObjectValue(Component), saNoOverwrite);
    if (Row->GetFieldAsString(ClassField) != ClassName) Row->SetFStringValue(ClassField, ClassName);
    KeepIndex(WasCurrent);
    // The row now stands under its component (unless the write made the index anew).
    if (WasCurrent && Held != Component && FRowIndex.Generation == Generation)
      MoveToComponent(Row, Held, Component);
    // Only a check that wrote nothing is kept: a write may have reached code that rebuilt
    // the index under the entry.
    if (Entry != nullptr && WasCurrent && FStringsStorage->ChangeTime() == Before) {
      // An entry checked at an older stamp loses its cached translate flag (-1 means unknown), so
      // GetTranslation reads the flag again.
      if (Entry->Checked != Before) Entry->Translate = -1;
      Entry->Component = Component;
      Entry->ClassName = ClassName;
      Entry->Checked = Before;
    } else {
      Entry = nullptr;
    }
    return Row;
  }
  // The search by object is made only while the translator is being designed.
  if (Translator == nullptr || !Translator->ComponentState().Contains(platform::rtl::csDesigning))
    return nullptr;
  // A component renamed in the designer: its row is known by its object. The index (current
  // since the look-up above) gives the rows that hold the object; of those that match, the
  // first in tree order.
  const auto Held = FRowIndex.ByComponent.find(Component);
  if (Held == FRowIndex.ByComponent.end()) return nullptr;
  TCriteria Criteria;
  Criteria.GetCriteriaFieldFor(GUIDField)->AddValue(StringValue(GUID));
  Criteria.GetCriteriaFieldFor(ClassField)->AddValue(StringValue(ClassName));
  Criteria.GetCriteriaFieldFor(PropertyField)->AddValue(StringValue(Path));
  Criteria.GetCriteriaFieldFor(ComponentPointerField)->AddValue(ObjectValue(Component));
  TDataRow* Found = nullptr;
  // With one match the row is taken directly. A second match hands the decision to FirstInTree,
  // which walks the whole storage.
  for (TDataRow* Row : Held->second) {
    if (!Criteria.AcceptsRow(Row, nullptr)) continue;
    if (Found != nullptr) {
      // Several rows match: the tree decides which comes first.
      Found = FirstInTree(Criteria);
      break;
    }
    Found = Row;
  }
  if (Found != nullptr)
    Found->SetFieldValueEx(ComponentField, StringValue(Component->Name()), saOverwrite);
  return Found;
}

void TTranslatedStrings::SetEveryLanguage(TDataRow& Row, const std::string& Text) {
  // What SetFStringValue writes, the text made a value once for all the columns.
  const TValue Value = StringValue(Text);
  for (const auto& Language : FLanguages) Row.SetFieldValueEx(Language.get(), Value, saNoOverwrite);
}

void TTranslatedStrings::StoreScannedValue(TTranslator* Translator, TComponent* Component,
                                           const std::string& Path, const std::string& Value,
                                           int LanguageIndex, bool Translate) {
  // A component without a name cannot be found again: it gets no row.
  if (Component == nullptr || Component->Name().empty()) return;
  // The current state is taken after the find, which may itself have rebuilt the index.
  TDataRow* Row = FindStringRow(Translator, Component, Path);
  const bool WasCurrent = IndexCurrent();
  if (Row == nullptr) {
    auto NewRow = std::make_unique<TDataRow>(FStringsTable.get());
    NewRow->SetFStringValue(GUIDField, GetTranslatorGUID(Translator));
    NewRow->SetFStringValue(ComponentField, Component->Name());
    NewRow->SetFStringValue(PropertyField, Path);
    NewRow->SetFieldValueEx(ComponentPointerField, ObjectValue(Component), saNoOverwrite);
    NewRow->SetFStringValue(ClassField, Component->ClassInfo().Name);
    SetEveryLanguage(*NewRow, Value);
    NewRow->SetFBooleanValue(TranslateField, Translate);
    TDataRow* Added = NewRow.get();
    // A refused row is freed by PutNewRow and never reaches the index.
    if (PutNewRow(*FStringsStorage, std::move(NewRow), paInsert) && WasCurrent) {
      AddToIndex(Added);
      FRowIndex.ByComponent[Component].push_back(Added);
    }
  } else if (Row->GetFieldAsBoolean(TranslateField)) {
    if (LanguageIndex != NoLanguage) Row->SetFStringValue(GetLanguageField(LanguageIndex), Value);
  } else {
    SetEveryLanguage(*Row, Value);
  }
  KeepIndex(WasCurrent);
}

bool TTranslatedStrings::GetTranslation(TTranslator* Translator, TComponent* Component,
                                        const std::string& Path, int LanguageIndex,
                                        std::string& Text, const TRowHint* Hint) {
  // Text is cleared even when the call returns false.
  Text.clear();
  TIndexEntry* Entry = nullptr;
  TDataRow* Row = FindStringRow(Translator, Component, Path, Entry, Hint);
  if (Row == nullptr) return false;
  // The entry, when FindStringRow confirmed it, stands for the row at the current stamp.
  bool Translate;
  // Entry->Translate caches the flag: -1 unknown, 0 off, 1 on.
  if (Entry != nullptr && Entry->Translate >= 0) {
    Translate = Entry->Translate != 0;
  } else {
    Translate = Row->GetFieldAsBoolean(TranslateField);
    if (Entry != nullptr) Entry->Translate = Translate ? 1 : 0;
  }
  if (!Translate) return false;
  TLangNameField* Language = GetLanguageField(LanguageIndex);  // raises outside the list
  // An indexed row's language slot is read from its record when the index found it readable.
  const TRawSlot Slot =
      Entry != nullptr && Entry->Raw ? LanguageSlotOf(LanguageIndex, Language) : TRawSlot{};
  // A raw slot reads the text straight from the record; otherwise it is read through the field.
  if (Slot)
    Text.assign(RawText(Row->RecordData(), Slot));
  else
    Text = Row->GetFieldAsString(Language);
  return true;
}

void TTranslatedStrings::PrefetchTranslation(const TTranslator* Translator,
                                             const TComponent* Component, const std::string& Path,
                                             int LanguageIndex, TRowHint* Hint) {
  // The hint is cleared first, so every early return leaves no hint behind.
  if (Hint != nullptr) *Hint = {};
  // Nothing here rebuilds the index or writes to a row; with a stale index there is simply no
  // prefetch.
  if (Translator == nullptr || Component == nullptr || FStringsStorage == nullptr ||
      !IndexCurrent())
    return;
  const TIndexEntry* Entry = FindInIndex(Translator->GUID(), Component->Name(), Path);
  if (Entry == nullptr) return;
  if (Hint != nullptr)
    *Hint = {static_cast<size_t>(Entry - FRowIndex.Entries.data()) + 1, FRowIndex.Generation};
  // The prefetches only warm the cache and change no state.
  __builtin_prefetch(Entry->Row);
  const size_t Column = static_cast<size_t>(LanguageIndex);
  if (Entry->Raw && Column < FRowIndex.Languages.size() && FRowIndex.Languages[Column].Slot)
    __builtin_prefetch(Entry->Record + FRowIndex.Languages[Column].Slot.Offset);
}

// ---- Scanning
// ------------------------------------------------------------------------------

void TTranslatedStrings::ScanTranslator(TTranslator* Translator, int LanguageIndex) {
  TComponent* TheForm = Translator != nullptr ? Translator->Owner() : nullptr;
  if (TheForm == nullptr) return;
  // The properties cache lives for this one scan, so a component class asks the store once per
  // scan.
  TTranslatedProperties Cache(this);
  // The form itself is scanned first, then its components in owner order.
  ScanComponent(Translator, Cache, TheForm, LanguageIndex);
  for (int i = 0; i < TheForm->ComponentCount(); ++i)
    ScanComponent(Translator, Cache, TheForm->Components(i), LanguageIndex);
}

void TTranslatedStrings::ScanComponent(TTranslator* Translator, TTranslatedProperties& Cache,
                                       TComponent* C, int LanguageIndex) {
  TDataRowList& Paths = Cache.GetPropertyList(C);
  for (int i = 0; i < Paths.Count(); ++i) {
    // The property row's translate flag becomes the flag of any string row this walk creates.
    const bool Translate = Paths.GetDataRow(i)->GetFieldAsBoolean(TranslateField);
    WalkPropertyPath(
        C, Paths.Get(i),
        [&](const std::string& Prefix, TObject* Instance, const std::string& Head) {
          std::string Text;
          if (HasProperty(Instance, Head) && GetPropertyText(Instance, Head, Text))
            StoreScannedValue(Translator, C, Prefix + Head, Text, LanguageIndex, Translate);
        },
        [&](const std::string& Prefix, TStrings& Lines, const std::string& Head) {
          for (int Line = 0; Line < Lines.Count(); ++Line)
            StoreScannedValue(Translator, C, Prefix + Head + "[" + std::to_string(Line) + "]",
                              Lines.Get(Line), LanguageIndex, Translate);
        });
  }
}

void TTranslatedStrings::Rescan() {
  if (FTranslatorComponent == nullptr) return;
  // With NoLanguage, rows marked for translation keep their language texts, and only new rows and
  // untranslated rows take the scanned text.
  ScanTranslator(FTranslatorComponent, NoLanguage);
  Refresh(false);
}

void TTranslatedStrings::Synchronize() {
  if (FTranslatorComponent == nullptr) return;
  // The steps run in a fixed order: scan from the server, register the form, then load the strings
  // storage.
  ScanFromServer(FTranslatorComponent);
  RegisterForm(FTranslatorComponent);
  FStringsStorage->Load();
}

void TTranslatedStrings::RemoveForm(const std::string& GUID) {
  TCriteriaField Criteria(GUIDField);
  Criteria.AddValue(StringValue(GUID));
  // The walk of a deletion reaches hidden rows as well: they belong to the form as much.
  if (FFormsStorage != nullptr) FFormsStorage->DeleteRows(&Criteria);
  if (FStringsStorage != nullptr) FStringsStorage->DeleteRows(&Criteria);
}

void TTranslatedStrings::Refresh(bool DeleteObsolete) {
  if (FStringsStorage == nullptr) return;
  // The visibility defaults are reset before individual rows are hidden below.
  FStringsStorage->SetDefaultVisibility(false);
  FStringsStorage->GetLeafTreeKey()->SetDefaultVisibility(true);

  // Only this translator's own rows are judged against its form; other forms'
  // rows in a server store, and every row while the form is missing, are left
  // as they are.
  TComponent* TheForm = Form();
  const std::string GUID = TheForm != nullptr ? GetTranslatorGUID(FTranslatorComponent) : "";
  TStringList Rows;
  GetEveryRow(*FStringsStorage, Rows);
  for (int i = 0; i < Rows.Count(); ++i) {
    TDataRow* Row = DataRowAt(Rows, i);
    bool Obsolete = false;
    // Only rows carrying this form's GUID are judged.
    if (TheForm != nullptr && Row->GetFieldAsString(GUIDField) == GUID) {
      TComponent* C = nullptr;
      // A row is obsolete when its component is missing or the property no longer counts as
      // translatable. The short-circuit keeps C from being read when the component was not found.
      Obsolete = !FindFormComponent(TheForm, Row->GetFieldAsString(ComponentField), C) ||
                 !IsPropertyTranslatable(&C->ClassInfo(), Row->GetFieldAsString(PropertyField));
    }
    // Obsolete rows are deleted only on request; otherwise they are hidden, as are rows not marked
    // for translation when the filter mode is 1.
    if (Obsolete && DeleteObsolete)
      Row->DeleteRow();
    else if (Obsolete || (FRowFilterMode == 1 && !Row->GetFieldAsBoolean(TranslateField)))
      Row->SetVisible(false);
  }
  FStringsStorage->Load();
}

void TTranslatedStrings::SyncActionClients(TAction* Action, TTranslator* Translator) {
  if (FStringsStorage == nullptr) return;
  // Without a translator argument, the component this object serves is used.
  if (Translator == nullptr) Translator = FTranslatorComponent;
  TComponent* TheForm = Translator != nullptr ? Translator->Owner() : nullptr;
  if (TheForm == nullptr) return;
  // Only the rows of this translator's form: in a server store other forms may
  // use the same component names.
  const std::string GUID = GetTranslatorGUID(Translator);
  TStringList Rows;
  GetEveryRow(*FStringsStorage, Rows);
  for (int i = 0; i < Rows.Count(); ++i) {
    TDataRow* Row = DataRowAt(Rows, i);
    if (Row->GetFieldAsString(GUIDField) != GUID) continue;
    const std::string Path = Row->GetFieldAsString(PropertyField);
    TComponent* C = nullptr;
    TAction* Linked = nullptr;
    // Only rows whose component property is linked to an action go on, and Linked receives that
    // action.
    if (!FindFormComponent(TheForm, Row->GetFieldAsString(ComponentField), C) ||
        !IsPropertyTranslatable(&C->ClassInfo(), Path) || !IsActionLinked(C, Path, Linked))
      continue;
    // The action's own row is located under the action's name with the same path.
    TAbstractRow* ActionRow = FStringsStorage->LocateRow({GUID, Linked->Name(), Path});
    if (ActionRow == nullptr) continue;
    // Every language text and the translate flag are copied from the action's row.
    for (const auto& Language : FLanguages)
      Row->SetFieldValue(Language.get(), ActionRow->GetFieldValue(Language.get()));
    Row->SetFieldValue(TranslateField, ActionRow->GetFieldValue(TranslateField));
    // The row is applied only when it is linked to the given Action and is marked for translation.
    if (Linked == Action && Row->GetFieldAsBoolean(TranslateField)) ApplyRow(Translator, Row);
  }
}

}  // namespace translator
