/*
 * Implements the row storage base: a shared change-stamp counter, naming and dumping of row
 * sources, tree levels that read a row's value for their field, and the abstract storage that
 * keeps rows in a tree of sub-total rows. The constructor locks the table and builds the levels
 * from its key fields; SetTreeKeys may rebuild them only while the storage is empty, and the root
 * is made lazily by GetRoot through the virtual CreateSubTotalRow. Every change to the tree or its
 * presentation clears FLoaded and takes a new stamp. A TFieldWatch component receives free
 * notifications, so levels and the tree order drop a field pointer before it dangles. Collection,
 * deletion, lookup and copying all go through GetRows and its TGetRowsHandler.
 */
#include "translator/rows/RowStorage.h"

#include <atomic>

#include "translator/conditions/Condition.h"
#include "translator/conditions/QuiltField.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/rows/GetRows.h"
#include "translator/rows/SubTotalHandler.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataTable.h"
#include "translator/values/StringType.h"

namespace translator {

using platform::rtl::Exception;
using platform::rtl::IntToStr;
using platform::rtl::TStringList;
using platform::rtl::TStrings;

namespace {
// The last stamp given. Storages on every thread stamp from it: each step is one atomic add, so
// no stamp is given twice and every stamp is later than all given before it.
std::atomic<TChangeStamp> LastChangeStamp{0};

}  // namespace

// fetch_add answers the value before the add, so the +1 yields the new stamp: with the counter at
// 0, the first call answers 1. Relaxed order keeps the counter itself unique and rising but orders
// no other memory.
TChangeStamp NextChangeStamp() {
  return LastChangeStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

// ---- TRowSource ---------------------------------------------------------------------------

void TRowSource::GetName(std::string& Name) const { Name = FDataTable->TableName(); }

// Visited doubles as a register of sources already written, numbered from 1 by position: with two
// entries present, this source becomes "3". Answers false, writing only the bracketed number, when
// the source is already listed; answers true when it is newly listed.
bool TRowSource::Dump(TStrings& Visited, TStrings& Output, int Indent) {
  // Two spaces per indent step, so Indent 3 gives a six-space margin.
  const std::string Margin(static_cast<size_t>(2 * Indent), ' ');
  for (int i = 0; i < Visited.Count(); ++i)
    if (Visited.GetObject(i) == this) {
      Output.Add(Margin + "[" + Visited.Get(i) + "]");
      return false;
    }
  const std::string Number = IntToStr(Visited.Count() + 1);
  Visited.AddObject(Number, this);
  std::string Name;
  GetName(Name);
  Output.Add(Margin + ClassName() + "(" + Name + ") Output: " + IntToStr(FOutputNumber) + " [" +
             Number + "]");
  return true;
}

// ---- TRowStorageTreeKey -------------------------------------------------------------------

TRowStorageTreeKey::TRowStorageTreeKey(TAbstractRowStorage* Storage, TDataField* Field,
                                       TDataField* SortField, bool Descending)
    : FStorage(Storage),
      FField(Field),
      FSortField(SortField),
      FDataType(Field ? Field->DataType() : nullptr),
      FLeaf(Field == nullptr),
      FDescending(Descending),
      FDefaultVisibility(Field == nullptr) {}

// The loop runs to GetTreeKeyCount inclusive because that count leaves out the leaf, so the leaf
// also finds its level. A key not among the storage's levels keeps its previous FLevel. The leaf
// and any field the table lacks get index -1.
void TRowStorageTreeKey::SetTable(TAbstractRowStorage* Storage) {
  RTL_ASSERT(Storage != nullptr && Storage->GetDataTable() != nullptr,
             "TRowStorageTreeKey.SetTable: Table <> nil");
  for (int i = 0; i <= Storage->GetTreeKeyCount(); ++i)
    if (Storage->GetTreeKey(i) == this) FLevel = i;
  FFieldIndex = FField ? Storage->GetDataTable()->IndexOfField(FField) : -1;
}

// The cached index serves any row type. Without it, the field is not in the table: a data row
// reads it by field, and a sub-total row answers the key value it was grouped under.
TValue TRowStorageTreeKey::GetString(TAbstractRow* Row) const {
  RTL_ASSERT(Row != nullptr, "TRowStorageTreeKey.GetString: ARow <> nil");
  if (FFieldIndex >= 0) return Row->GetIndexValue(FFieldIndex);
  // A level on a freed field that the table does not hold has no values left to read.
  RTL_ASSERT(FField != nullptr, "TRowStorageTreeKey.GetString: Field <> nil");
  // Any TDataRow subclass takes this path.
  if (dynamic_cast<TDataRow*>(Row)) return Row->GetFieldValue(FField);
  TValue Value;
  if (auto* SubTotal = AsSubTotalRow(Row)) {
    // A sub-total row with no value for this level's field means the tree no longer matches its
    // levels.
    if (!SubTotal->GetKeyValue(FField, Value))
      RaiseDataError("RowStorageTree", "Fatal error: RowStorageTree has become corrupt!");
    return Value;
  }
  RaiseDataError("Row", "Invalid RowType: " + Row->ClassName());
}

// The order of the two lines matters. When both pointers name the freed field, FField is cleared
// first, so the sort field falls back to nil, not to the freed field.
void TRowStorageTreeKey::FieldFreed(const platform::rtl::TObject* Field) {
  if (FField == Field) FField = nullptr;
  if (FSortField == Field) FSortField = FField;
}

void TRowStorageTreeKey::SetDefaultVisibility(bool Value) {
  FDefaultVisibility = Value;
  // Only an existing root is updated; a root made later takes level 0's default through GetRoot.
  if (TSubTotalRow* Root = FStorage->GetRoot()) Root->SetLevelVisibility(FLevel, Value);
  // The visibility change reaches every level's rows, so it counts as a change of the storage.
  FStorage->StampChange();
}

// ---- TAbstractRowStorage ------------------------------------------------------------------

// Told when a field that the levels or the tree order name is freed (fields are components,
// a storage is not), so that the storage lets it go before it dangles.
class TAbstractRowStorage::TFieldWatch : public platform::rtl::TComponent {
 public:
  // No owner, so the watch is freed only by the storage's unique_ptr.
  explicit TFieldWatch(TAbstractRowStorage& Storage) : TComponent(nullptr), FStorage(Storage) {}
  void Watch(TDataField* Field) {
    if (Field) Field->FreeNotification(this);
  }
  void Unwatch(TDataField* Field) {
    if (Field) Field->RemoveFreeNotification(this);
  }

 protected:
  void Notification(TComponent* AComponent, platform::rtl::TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // opRemove means AComponent is going away; the storage clears every pointer to it.
    if (Operation == platform::rtl::opRemove) FStorage.FieldFreed(AComponent);
  }

 private:
  TAbstractRowStorage& FStorage;
};

// The assert runs in the base initializer, so TRowSource never holds an unchecked table.
// FFieldWatch is initialized here, and it must exist before SetTreeKeys in the body registers
// fields with it.
TAbstractRowStorage::TAbstractRowStorage(TDataTable* DataTable)
    : TRowSource(ASSIGNED_ASSERT(DataTable, "TAbstractRowStorage.Create: DataTable <> nil")),
      FFieldWatch(std::make_unique<TFieldWatch>(*this)),
      FChangeTime(NextChangeStamp()) {
  // Locked before the levels take field indices, so those indices stay valid.
  DataTable->Lock();
  // SetTreeKeys keeps its own copy of the rules, so this local order can end with the constructor.
  TRowSortOrder Keys;
  for (int k = 0; k < DataTable->KeyCount(); ++k) {
    TDataField* Key = DataTable->GetField(k);  // nil when freed: SetTreeKeys refuses it
    Keys.Add(Key, Key && Key->SortOrder == soDescending);
  }
  SetTreeKeys(&Keys);
}

// Reset explicitly so the root's rows go before the levels they refer to. By default, members
// would be destroyed in reverse declaration order, freeing the deleted rows before the root.
TAbstractRowStorage::~TAbstractRowStorage() {
  FRoot.reset();
  FDeletedRows.clear();
  FTree.clear();
  FTreeOrder.reset();
}

void TAbstractRowStorage::FieldFreed(const platform::rtl::TObject* Field) {
  for (const auto& Level : FTree) Level->FieldFreed(Field);
  if (FTreeOrder) FTreeOrder->FieldFreed(Field);
}

// Snapshots every row (no condition, mode 0) into a list, so rows put in or removed after First do
// not affect the walk. Calling First again starts a fresh snapshot.
TAbstractRow* TAbstractRowStorage::First() {
  FIteration = std::make_unique<TStringList>();
  GetRows(FIteration.get(), nullptr, 0);
  FIterationPosition = 0;
  return Next();
}

// At the end the snapshot is freed, and every later call answers nil until First is called again.
TAbstractRow* TAbstractRowStorage::Next() {
  if (!FIteration) return nullptr;
  if (FIterationPosition < FIteration->Count())
    return static_cast<TAbstractRow*>(FIteration->GetObject(FIterationPosition++));
  FIteration.reset();
  return nullptr;
}

// Every check runs before anything is changed, so a raised error leaves the old levels, root and
// order in place.
void TAbstractRowStorage::SetTreeKeys(const TRowSortOrder* SortOrder) {
  if (!SortOrder) return;
  if (!IsEmpty())
    RaiseDataError("SetTreeKeys",
                   "TAbstractRowStorage.SetTreeKeys: Storage must be empty (unused) when "
                   "settings TreeKeys!");
  // A level needs a field to key its rows by (a rule's field may have been freed).
  for (int i = 0; i < SortOrder->GetCount(); ++i)
    if (!SortOrder->GetRule(i)->Field())
      RaiseDataError("SetTreeKeys", "TAbstractRowStorage.SetTreeKeys: Tree level " + IntToStr(i) +
                                        " has no field!");
  // The old tree goes before its levels: its rows point at them. The new root is made on first
  // use; the presentation list showed the old tree. A walk below the old root keeps it.
  TSubTotalRow::Discard(FRoot.release());
  InvalidateOrder();
  // The old levels' fields are unwatched before the levels are freed; otherwise a later free would
  // call back into levels that no longer exist.
  for (const auto& Level : FTree) {
    FFieldWatch->Unwatch(Level->Field());
    FFieldWatch->Unwatch(Level->SortField());
  }
  FTree.clear();
  for (int i = 0; i < SortOrder->GetCount(); ++i) {
    TRowSortOrderRule* Rule = SortOrder->GetRule(i);
    FTree.push_back(std::make_unique<TRowStorageTreeKey>(
        this, Rule->Field(), Rule->Field()->SortField(), Rule->Descending()));
    FFieldWatch->Watch(FTree.back()->Field());
    FFieldWatch->Watch(FTree.back()->SortField());
  }
  FTree.push_back(TRowStorageTreeKey::CreateLeaf(this));
  // Runs only after the leaf is appended, since SetTable finds each level's position by scanning
  // the complete FTree.
  for (const auto& Level : FTree) Level->SetTable(this);
  FTreeOrder = TRowSortOrder::CreateCopy(*SortOrder);
}

// The root groups everything, so its key is an empty string value; its visibility comes from level
// 0.
TSubTotalRow* TAbstractRowStorage::GetRoot() {
  if (!FRoot) FRoot = CreateSubTotalRow(nullptr, StringValue(""), FTree[0]->GetDefaultVisibility());
  return FRoot.get();
}

void TAbstractRowStorage::ClearRows() {
  if (FRoot) FRoot->ClearChildren();
}

TRowStorageTreeKey* TAbstractRowStorage::GetTreeKey(int Index) const {
  INDEX_ASSERT(Index, static_cast<int>(FTree.size()),
               "TAbstractRowStorage.GetTreeKey: (idx >= 0) and (idx < FTree.Count), idx: ");
  return FTree[static_cast<size_t>(Index)].get();
}

TRowStorageTreeKey* TAbstractRowStorage::FindTreeKey(const TDataField* Field) const {
  for (const auto& Level : FTree)
    if (Level->Field() == Field) return Level.get();
  return nullptr;
}

// Only sub-total levels are scanned, as GetTreeKeyCount leaves out the leaf. A level sorted by its
// own field never matches.
bool TAbstractRowStorage::IsLevelOrderedBy(const TDataField* Field) const {
  for (int i = 0; i < GetTreeKeyCount(); ++i) {
    const TRowStorageTreeKey* Level = FTree[static_cast<size_t>(i)].get();
    const TDataField* SortField = Level->SortField();
    if (SortField && SortField != Level->Field() &&
        (SortField == Field || SortField->IsCalculated()))
      return true;
  }
  return false;
}

// Answers Field's position among the levels whose field the table does not hold, or the number of
// such levels when Field is not among them. With levels A (in the table), X and Y (not in it), Y
// gives 1 and Z gives 2.
int TAbstractRowStorage::IndexOfNonTableTreeField(const TDataField* Field) const {
  int Count = 0;
  for (int i = 0; i < GetTreeKeyCount(); ++i) {
    TDataField* LevelField = FTree[static_cast<size_t>(i)]->Field();
    if (!LevelField || GetDataTable()->TableHasField(LevelField)) continue;
    if (LevelField == Field) return Count;
    ++Count;
  }
  return Count;
}

bool TAbstractRowStorage::IsTreeOrderSorted() const {
  for (int i = 0; i < GetTreeKeyCount(); ++i) {
    const TRowStorageTreeKey* Level = FTree[static_cast<size_t>(i)].get();
    if (!GetDataTable()->IsLevelInTreeOrder(Level->Field(), Level->SortField())) return false;
  }
  return true;
}

TSubTotalHandler* TAbstractRowStorage::GetSubTotalHandler() const {
  return FSubTotalHandler ? FSubTotalHandler : DefaultSubTotalHandler();
}

void TAbstractRowStorage::AddDeletedRow(TDataRow* Row) {
  FDeletedRows.emplace_back(Row);
  // The storage keeps the row; the row still names it, but no tree position.
  Row->SetTreeLinks(this, nullptr);
}

// The rows are collected first, so deleting them does not disturb the walk that finds them.
void TAbstractRowStorage::DeleteRows(TCondition* Condition) {
  TStringList List;
  GetRows(&List, Condition, 0);
  for (int i = 0; i < List.Count(); ++i) static_cast<TDataRow*>(List.GetObject(i))->DeleteRow();
}

// With AllowMany, the first of several matches is answered.
TAbstractRow* TAbstractRowStorage::FindUniqueRow(TCondition* Condition, bool AllowMany) {
  TStringList List;
  GetRows(&List, Condition, 0);
  if (List.Count() == 0) return nullptr;
  if (List.Count() > 1 && !AllowMany) throw Exception("More than one match!");
  return static_cast<TAbstractRow*>(List.GetObject(0));
}

void TAbstractRowStorage::CopyRowsFrom(TAbstractRowStorage* Source) {
  // What Source holds now: a copy into Source itself adds to what is being walked.
  TStringList List;
  Source->GetRows(&List, nullptr, 0);
  // The count is fixed before copying, so deleted rows added while copying into this same storage
  // are not copied again.
  const size_t DeletedCount = Source->FDeletedRows.size();
  for (int i = 0; i < List.Count(); ++i) {
    auto* Row = static_cast<TDataRow*>(List.GetObject(i));
    std::unique_ptr<TDataRow> Copy = CreateRow();
    Copy->CopyContents(Row);
    Copy->SetVisible(Row->Visible());
    // A copy the storage refuses stays ours, and goes.
    if (FailedPutResults.Contains(PutRow(Copy.get(), paInsert))) continue;
    // Ownership is released only once the put has accepted the copy, and the source's state is
    // taken over afterwards.
    Copy.release()->SetState(Row->State());
  }
  for (size_t i = 0; i < DeletedCount; ++i) {
    const TDataRow* Deleted = Source->FDeletedRows[i].get();
    std::unique_ptr<TDataRow> Copy = CreateRow();
    Copy->CopyContents(Deleted);
    Copy->SetVisible(Deleted->Visible());
    Copy->SetState(rsDeleted);
    AddDeletedRow(Copy.release());
  }
}

// Pending and externally controlled rows are never in the tree or the deleted list, so they always
// count 0.
int TAbstractRowStorage::GetRowCount(TRowState State) const {
  switch (State) {
    case rsDeleted:
      return DeletedRowCount();
    case rsPending:
    case rsExternControlled:
      return 0;
    default:
      return FRoot ? FRoot->GetRowCount(State) : 0;
  }
}

bool TAbstractRowStorage::IsEmpty() const {
  // A root not yet made counts as empty; asking does not create one.
  return FDeletedRows.empty() && (!FRoot || FRoot->GetChildCount() == 0);
}

TPutResult TAbstractRowStorage::PutRowInTree(TDataRow* Row, TPutAction PutAction) {
  // Checked before GetRoot, so a refused put does not create the root.
  if (const TPutResult Refusal = CheckHeld(Row); Refusal != prOk) return Refusal;
  return GetRoot()->InsertRow(Row, PutAction);
}

bool TAbstractRowStorage::RemoveRowFromTree(TDataRow* Row) {
  if (!GetRoot()->RemoveRow(Row)) return false;
  // The extern-controlled state marks the row as the caller's again.
  Row->SetState(rsExternControlled);
  // The tree changed without RowChanged: the row, and sub-total rows freed on the way, may
  // stand in the presentation list.
  InvalidateOrder();
  StampChange();
  return true;
}

void TAbstractRowStorage::RowChanged(TRowChange /*Action*/, TAbstractRow* /*Row*/, int /*Index*/) {
  // Every action has the same effect: the presentation order is stale and a new stamp is taken.
  FLoaded = false;
  StampChange();
}

void TAbstractRowStorage::SetSubTotalsAfterRows(bool Value) {
  if (Value == FSubTotalsAfterRows) return;
  FSubTotalsAfterRows = Value;
  InvalidateOrder();
  StampChange();
}

void TAbstractRowStorage::SetDefaultVisibility(bool Value) {
  for (int i = 0; i < GetTreeKeyCount(); ++i)
    FTree[static_cast<size_t>(i)]->SetDefaultVisibility(Value);
  InvalidateOrder();
  StampChange();
}

std::unique_ptr<TSubTotalRow> TAbstractRowStorage::CreateSubTotalRow(TSubTotalRow* Parent,
                                                                     const TValue& KeyValue,
                                                                     bool Visible) {
  return std::make_unique<TSubTotalRow>(this, Parent, KeyValue, Visible);
}

void TAbstractRowStorage::CollectRowsInState(TStrings* Results, TRowState State) {
  switch (State) {
    case rsDeleted:
      for (const auto& Row : FDeletedRows) Results->AddObject("", Row.get());
      break;
    case rsPending:
    case rsExternControlled:
      break;
    default:
      GetRoot()->CollectRowsInState(Results, State);
  }
}

void TAbstractRowStorage::GetRows(TStrings* Results, TCondition* Condition, int Mode) {
  std::unique_ptr<TStringList> Discarded;
  // Only mode 3 may pass nil Results; the rows then go into a temporary list freed on return.
  if (Mode == 3 && !Results) {
    Discarded = std::make_unique<TStringList>();
    Results = Discarded.get();
  }
  RTL_ASSERT(Results != nullptr, "TAbstractRowStorage.GetRows: Results <> nil");
  TGetRowsHandler Handler(this, Condition, Results, Mode);
  // Prepared on the condition as the handler holds it, which is the one the walk uses.
  PrepareCondition(Handler.Condition);
  Handler.Run(GetRoot());
}

void TAbstractRowStorage::GetRowsByText(TStrings* Results, TCondition* Condition, int Mode,
                                        TDataField* Field, const std::string& Text) {
  if (Text.empty()) {
    GetRows(Results, nullptr, Mode);
    return;
  }
  RTL_ASSERT(Field != nullptr, "TAbstractRowStorage.GetRowsByText: Field <> nil");
  const TDataType& Type = TDataType::Existing(Field->DataType());
  auto Restriction = std::make_unique<TQuiltField>(Field);
  // The field's data size decides the match. For a size of 10, a text of 10 or more characters is
  // matched as a whole value, while "ab" becomes a prefix.
  if (static_cast<int>(Text.size()) >= Type.GetDataSize()) {
    Restriction->AddValue(StringValue(Text));
  } else {
    // A prefix is a matter of characters: over another type's buffer it would compare bytes
    // of numbers or dates and select rows by accident.
    if (!dynamic_cast<const TStringType*>(&Type))
      RaiseDataError("GetRowsByText", "GetRowsByText: Prefix selection needs a string field, '" +
                                          Field->FieldName() + "' is of type " +
                                          Type.GetTypeName() + "!");
    Restriction->SetPrefix(Text);
  }
  // The condition's restrictions, its own on Field included, hold beside the text's.
  std::unique_ptr<TCommonQuilt> Selection =
      Condition ? Condition->GetOwnedQuilt() : std::make_unique<TQuiltPatch>();
  Selection = TCommonQuilt::Intersect(std::move(Selection), std::move(Restriction));
  GetRows(Results, Selection.get(), Mode);
}

TAbstractRow* TAbstractRowStorage::LocateRow(const std::vector<std::string>& Keys) {
  // Too few key texts are reported at level 2 through HandleDataError, and nil is answered without
  // querying.
  if (static_cast<int>(Keys.size()) < GetDataTable()->KeyCount()) {
    HandleDataError(2, "LocateRow", "LocateRow: Too few elements in array!");
    return nullptr;
  }
  // QueryByText runs before the tree is searched, so a subclass can make the rows present first.
  QueryByText(Keys);
  return GetRoot()->LocateByKeyTexts(Keys, 0);
}

bool TAbstractRowStorage::LocateRowPartial(const std::vector<std::string>& Keys) {
  QueryByText(Keys);
  return GetRoot()->ExistsByKeyTexts(Keys, 0);
}

bool TAbstractRowStorage::Exists(TCondition* Condition) {
  // Mode 3 with no results list: the condition is asked directly about the root, and no rows are
  // collected.
  TGetRowsHandler Handler(this, Condition, nullptr, 3);
  PrepareCondition(Handler.Condition);
  return Handler.Condition->AcceptsSubTotal(&Handler, GetRoot());
}

TAbstractRow* TAbstractRowStorage::LocateByRowValues(TAbstractRow* Row,
                                                     const std::vector<TDataField*>& Fields) {
  ApplyOpenArray(Row, Fields);
  return GetRoot()->LocateByRowValues(Row, Fields);
}

bool TAbstractRowStorage::HasChanges() const {
  return !FDeletedRows.empty() || (FRoot && FRoot->IsModified());
}

bool TAbstractRowStorage::OwnsRow(const TAbstractRow* Row) const {
  return Row && Row->Storage() == this;
}

std::unique_ptr<TDataRow> TAbstractRowStorage::CreateRow() {
  auto Row = std::make_unique<TDataRow>(GetDataTable());
  // New rows start with the leaf level's default visibility.
  Row->SetVisible(GetLeafTreeKey()->GetDefaultVisibility());
  return Row;
}

}  // namespace translator
