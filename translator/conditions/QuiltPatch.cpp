/*
 * Keeps one quilt field per data field for a patch, and runs patch algebra on them: subtraction
 * into pieces, covering, intersection, field translation, and answers about rows and values.
 * Patches own their quilt fields, and every field added goes through InternalAddQuiltField, which
 * sets its owner and hands it the patch's watch flag. The owned quilt operations take the patch as
 * Self and either change it in place, hand it to a quilt, or run a one-patch quilt and unwrap the
 * result. TQuiltPatchList owns its patches as raw pointers, builds its field set lazily, and marks
 * it stale and calls FOnChange on each change.
 */
#include "translator/conditions/QuiltPatch.h"

#include <algorithm>

#include "translator/conditions/Quilt.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/GetRows.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::Exception;

TQuiltPatch::TQuiltPatch() {
  // The lambda captures this, which is why the destructor clears both handlers before the members
  // are freed.
  FFields.OnChange = [this] {
    if (OnFieldsChange) OnFieldsChange();
  };
}

TQuiltPatch::~TQuiltPatch() {
  // Cleared first, so that freeing the field list cannot call back into a patch that is being
  // destroyed.
  OnFieldsChange = nullptr;
  FFields.OnChange = nullptr;
}

std::unique_ptr<TQuiltPatch> TQuiltPatch::Copy() {
  auto Result = std::make_unique<TQuiltPatch>();
  Result->CopyFrom(this);
  return Result;
}

void TQuiltPatch::CopyFrom(TQuiltPatch* Src) {
  // Copying onto itself would free the source's fields before reading them.
  if (Src == this) return;
  BeginUpdate();
  FFields.FreeDataAndClear();
  // Each copy goes through InternalAddQuiltField, so it gets this patch as owner and this patch's
  // watch flag.
  for (TQuiltField* QF : Src->FFields.Items()) InternalAddQuiltField(QF->Copy());
  EndUpdate();
}

// Returns nullptr when the field is missing and CreateIfMissing is false; a field made here is
// added like any other, with owner and watch flag set.
TQuiltField* TQuiltPatch::FindQuiltField(const TDataField* Field, bool CreateIfMissing) {
  TQuiltField* QF = FFields.Find(Field);
  if (!QF && CreateIfMissing) {
    auto Made = std::make_unique<TQuiltField>(const_cast<TDataField*>(Field));
    QF = Made.get();
    InternalAddQuiltField(std::move(Made));
  }
  return QF;
}

void TQuiltPatch::SetQuiltField(TDataField* Field, TQuiltField* QF) {
  // Only QF's contents are copied; QF itself stays with its holder.
  FindOrCreateQuiltField(Field)->CopyFrom(QF);
}

void TQuiltPatch::InternalAddQuiltField(std::unique_ptr<TQuiltField> QF) {
  TQuiltField* Old = FFields.Find(QF->GetField());
  // The list already owns this object, so the unique_ptr must not free it.
  if (Old == QF.get()) {  // held here already
    (void)QF.release();
    return;
  }
  if (QF->Owner() != nullptr && QF->Owner() != this) {
    (void)QF.release();  // its holder's to free
    throw Exception(ClassName() + ".InternalAddQuiltField: AQuiltField already has an owner!");
  }
  // Owner and watch flag are set before the field is listed, so a later change to it marks a
  // mirror stale.
  QF->SetOwner(this);
  QF->Watch(FWatch);
  // A field held already gives way to the new quilt field of the same data field.
  if (Old) FFields.Remove(Old->GetField());
  // From here the list holds the raw pointer, and the unique_ptr gives it up.
  FFields.AddQuiltField(QF.release());
}

void TQuiltPatch::ForgetHandlers() {
  // Mostly none is set: a union takes over patch after patch.
  if (OnChange()) SetOnChange(nullptr);
  if (OnFieldsChange) OnFieldsChange = nullptr;
  for (TQuiltField* QF : FFields.Items())
    if (QF->OnChange()) QF->SetOnChange(nullptr);
}

void TQuiltPatch::Watch(bool* Flag) {
  // Kept in FWatch so that fields added later get the same flag (see InternalAddQuiltField).
  FWatch = Flag;
  for (TQuiltField* QF : FFields.Items()) QF->Watch(Flag);
}

void TQuiltPatch::IntersectField(TQuiltField* QF) {
  BeginUpdate();
  // A field this patch lacks is made first and then intersected with QF.
  FindOrCreateQuiltField(QF->GetField())->IntersectField(QF);
  EndUpdate();
}

void TQuiltPatch::IntersectPatch(TQuiltPatch* Q) {
  // Only Q's fields are touched; fields this patch has and Q lacks stay as they are, because Q
  // does not restrict them.
  for (TQuiltFieldIterator It(&Q->FFields); !It.Eof(); It.Next()) IntersectField(It.QuiltField());
}

// ---- Patch algebra
// --------------------------------------------------------------------------------

bool TQuiltPatch::SubtractPatch(TQuiltPatch* P, TQuiltPatch* Q,
                                std::vector<std::unique_ptr<TQuiltPatch>>& OutList,
                                std::unique_ptr<TQuiltPatch>& Intersection) {
  Intersection.reset();
  // An empty Q removes nothing: false, Intersection null, OutList untouched.
  if (Q->IsEmptyOn(nullptr)) return false;
  // Q's fields are listed first: making missing fields below must not disturb the walk.
  std::vector<TDataField*> QFields;
  for (TDataFieldSetIterator It(Q->GetFieldSet()); !It.Eof(); It.Next())
    QFields.push_back(It.Field());
  // The patches meet when they meet on every field of Q. Testing that first spares the copies
  // for the many patches a quilt's subtraction walks past; the fields made in P up to the first
  // field apart are the ones the cutting below would have made.
  for (TDataField* F : QFields)
    if (!TQuiltField::FieldsMeet(P->FindOrCreateQuiltField(F), Q->FindOrCreateQuiltField(F)))
      return false;
  // Example: P is x∈[0,10] and y∈[0,10]; Q is x∈[5,15] and y∈[3,4]. On x the piece is x∈[0,5) with
  // y∈[0,10], and Inter narrows to x∈[5,10]. On y the piece is x∈[5,10] with y∈[0,3)∪(4,10], and
  // the intersection ends as x∈[5,10], y∈[3,4]. The pieces do not overlap each other or the
  // intersection.
  bool Result = true;
  auto Inter = P->Copy();
  std::vector<std::unique_ptr<TQuiltPatch>> Kept;
  for (TDataField* F : QFields) {
    // The piece is P restricted on the fields of Q handled so far, and outside Q on F.
    auto Piece = Inter->Copy();
    TQuiltField::Split(P->FindOrCreateQuiltField(F), Q->FindOrCreateQuiltField(F),
                       Inter->FindOrCreateQuiltField(F), Piece->FindOrCreateQuiltField(F), nullptr);
    // Result tells whether Inter still accepts something on F after the cut.
    Result = !Inter->FindQuiltField(F, false)->IsEmptyOn(nullptr);
    if (!Piece->IsEmptyOn(nullptr)) Kept.push_back(std::move(Piece));
    // When Inter empties, the patches do not meet after all, so no pieces are handed out and
    // Intersection stays null.
    if (!Result) {
      Kept.clear();
      Inter.reset();
      break;
    }
  }
  // Pieces are appended, and OutList's earlier entries are kept.
  for (auto& Piece : Kept) OutList.push_back(std::move(Piece));
  Intersection = std::move(Inter);
  return Result;
}

bool TQuiltPatch::PatchCovers(TQuiltPatch* P, TQuiltPatch* Q, bool& Overlap,
                              const TDataFieldSet* Fields) {
  bool Result = true;
  // Returns whether P covers Q: for every field P restricts, Q must hold a field there that P's
  // covers. Fields that only Q restricts never fail the test. Setting Overlap is left to
  // FieldCovers. The walk stops at the first field that fails.
  auto Test = [&](TQuiltField* PF) {
    if (!PF || PF->IsUniversal(nullptr)) return;
    TQuiltField* QF = Q->FFields.Find(PF->GetField());
    // Without a quilt field Q accepts values of the field that P does not.
    Result = QF && TQuiltField::FieldCovers(PF, QF, Overlap, nullptr);
  };
  if (Fields) {
    // Only the fields in Fields are tested; fields of Fields that P lacks are skipped by Test.
    for (TDataFieldSetIterator It(Fields); Result && !It.Eof(); It.Next())
      Test(P->FFields.Find(It.Field()));
  } else {
    // P's own fields, in the order of its field set (built from the list in this order).
    for (TQuiltField* PF : P->FFields.Items()) {
      Test(PF);
      if (!Result) break;
    }
  }
  return Result;
}

std::unique_ptr<TQuiltPatch> TQuiltPatch::CreateFieldTranslatedPatchCopy(
    const TTranslateFieldFunc& Translate) {
  auto R = std::make_unique<TQuiltPatch>();
  for (TQuiltFieldIterator It(&FFields); !It.Eof(); It.Next()) {
    TQuiltField* QF = It.QuiltField();
    // Translate may change ConflictAction and KeepOriginal, which default to 1 and false. The
    // action applies only when R already holds NewField: 0 keeps what is there, 1 overwrites it
    // with QF's contents, 2 unites, and 3 intersects. For example, fields a and b both mapped to c
    // under action 2 leave c holding a ∪ b.
    uint8_t ConflictAction = 1;
    bool KeepOriginal = false;
    TDataField* NewField = Translate(QF->GetField(), ConflictAction, KeepOriginal);
    // A null NewField drops the field unless KeepOriginal keeps it under its own field.
    if (NewField) {
      TQuiltField* Present = R->FFields.Find(NewField);
      if (!Present) {
        R->SetQuiltField(NewField, QF);
      } else {
        switch (ConflictAction) {
          case 0:
            break;
          case 1:
            R->SetQuiltField(NewField, QF);
            break;
          case 2:
            Present->UnionWith(QF);
            break;
          case 3:
            Present->IntersectField(QF);
            break;
          default:
            throw Exception(ClassName() +
                            ".CreateFieldTranslatedPatchCopy: Unknown ConflictAction!");
        }
      }
    }
    if (KeepOriginal) {
      // A fresh field takes QF's intervals; one already there is united with them.
      if (TQuiltField* Own = R->FFields.Find(QF->GetField()))
        Own->UnionWith(QF);
      else
        R->SetQuiltField(QF->GetField(), QF);
    }
  }
  return R;
}

// ---- Condition interface
// ------------------------------------------------------------------------------

void TQuiltPatch::CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  // The shortcut is skipped when rows must be checked at the lowest level.
  if (Handler->CanTestValues && !(Handler->CheckRows && SubTotal->IsLowestLevel())) {
    // A patch that pins the level's field to one value visits only that child.
    TValue Only;
    TDataField* Field = SubTotal->TreeKey()->Field();
    // When the patch's field for the level has one only value, only the child indexed by that
    // value is collected.
    if (Field && GetOnlyValue(Field, Only)) {
      SubTotal->CollectIndexedRows(Handler, Only);
      return;
    }
  }
  // Otherwise the base condition's walk is used.
  TCondition::CollectRows(Handler, SubTotal);
}

bool TQuiltPatch::AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) {
  auto Accepts = [&](TDataField* F) {
    // Fields outside Fields, and fields the patch does not restrict, count as accepted.
    if (!F || !TDataFieldSet::Contains(Fields, F)) return true;
    TQuiltField* QF = FFields.Find(F);
    return !QF || QF->AcceptsValue(F, Row->GetFieldValue(F));
  };
  const int Levels = Row->GetLevel();
  // First the tree key field of each of the row's levels is tested.
  for (int i = 0; i < Levels; ++i)
    if (!Accepts(TSubTotalRow::GetTreeKeyField(Row, i))) return false;
  if (dynamic_cast<TDataRow*>(Row)) {
    TDataTable* Table = Row->DataTable();
    // For data rows, the table's fields from KeyCount on are then tested as well.
    for (int i = Table->KeyCount(); i < Table->GetFieldCount(); ++i)
      if (!Accepts(Table->GetField(i))) return false;
  }
  return true;
}

bool TQuiltPatch::AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) {
  // Every field must accept the row, so a patch with no fields accepts every row.
  for (TQuiltField* QF : FFields.Items())
    if (!QF->AcceptsRowEx(Row, Fields)) return false;
  return true;
}

bool TQuiltPatch::AcceptsValue(TDataField* Field, const TValue& Value) {
  TQuiltField* QF = FFields.Find(Field);
  // A field the patch lacks is unrestricted.
  return !QF || QF->AcceptsValue(Field, Value);
}

std::unique_ptr<TCondition> TQuiltPatch::CreateCopy() { return Copy(); }

std::unique_ptr<TCommonQuilt> TQuiltPatch::CopyQuilt() { return Copy(); }

std::unique_ptr<TCondition> TQuiltPatch::CreateFieldTranslatedCopy(
    const TTranslateFieldFunc& Translate) {
  return CreateFieldTranslatedPatchCopy(Translate);
}

bool TQuiltPatch::IsUnrestricted(TDataTable* Table) {
  // True for a patch with no fields.
  for (TQuiltField* QF : FFields.Items())
    if (!QF->IsUnrestricted(Table)) return false;
  return true;
}

bool TQuiltPatch::AcceptsNoRowOf(TDataTable* Table) {
  // A single field that accepts no row of Table is enough.
  for (TQuiltField* QF : FFields.Items())
    if (QF->AcceptsNoRowOf(Table)) return true;
  return false;
}

bool TQuiltPatch::AcceptsAllValues(TDataField* Field) {
  TQuiltField* QF = FFields.Find(Field);
  return !QF || QF->IsUniversal(nullptr);
}

bool TQuiltPatch::AcceptsNoValue(TDataField* Field) {
  TQuiltField* QF = FFields.Find(Field);
  // A missing field restricts nothing, so it never accepts no value.
  return QF && QF->IsEmptyOn(nullptr);
}

bool TQuiltPatch::GetOnlyValue(TDataField* Field, TValue& Value) {
  TQuiltField* QF = FFields.Find(Field);
  return QF && QF->GetOnlyValue(Field, Value);
}

void TQuiltPatch::ForEachField(const TConditionFieldProc& Proc) {
  for (TQuiltFieldIterator It(&FFields); !It.Eof(); It.Next()) It.QuiltField()->ForEachField(Proc);
}

// ---- Quilt interface
// ----------------------------------------------------------------------------------

namespace {
// The receiver of a patch's own operation, as the patch it is.
std::unique_ptr<TQuiltPatch> OwnPatch(std::unique_ptr<TCommonQuilt> Self) {
  // Self must hold a TQuiltPatch, because the cast does not check.
  return std::unique_ptr<TQuiltPatch>(static_cast<TQuiltPatch*>(Self.release()));
}
}  // namespace

std::unique_ptr<TCommonQuilt> TQuiltPatch::ThroughQuilt(
    std::unique_ptr<TCommonQuilt> Self, const std::function<void(TQuilt&)>& Operation) {
  auto Q = std::make_unique<TQuilt>();
  Q->InternalAddPatch(OwnPatch(std::move(Self)));
  Operation(*Q);
  // Zero or several patches are returned as the quilt. One patch is taken out and returned alone,
  // and the quilt is freed.
  if (Q->PatchCount() != 1) return Q;
  return Q->ExtractPatch(Q->Patches(0));
}

std::unique_ptr<TCommonQuilt> TQuiltPatch::UnionOwned(std::unique_ptr<TCommonQuilt> Self,
                                                      TQuiltOperand Other) {
  TCommonQuilt* O = Other.Get();
  // Handlers go before the patch joins a quilt, so the patch no longer calls back to its former
  // holder.
  ForgetHandlers();  // this patch joins a quilt
  if (dynamic_cast<TQuilt*>(O)) {
    // Into Other itself when held, else into a copy, which takes this patch over.
    std::unique_ptr<TCommonQuilt> Target = Other.Take();
    static_cast<TQuilt&>(*Target).AddPatch(OwnPatch(std::move(Self)));
    return Target;
  }
  return ThroughQuilt(std::move(Self), [O](TQuilt& Q) { Q.UnionWith(O); });
}

std::unique_ptr<TCommonQuilt> TQuiltPatch::SubtractOwned(std::unique_ptr<TCommonQuilt> Self,
                                                         TQuiltOperand Other) {
  TCommonQuilt* O = Other.Get();
  if (auto* QF = dynamic_cast<TQuiltField*>(O)) {
    // A patch minus a condition on one field stays one patch. The condition leaves every other
    // field free, so only this field narrows, to itself minus QF.
    FindOrCreateQuiltField(QF->GetField())->SubtractField(QF);
    return Self;
  }
  return ThroughQuilt(std::move(Self), [O](TQuilt& Q) { Q.SubtractCondition(O); });
}

std::unique_ptr<TCommonQuilt> TQuiltPatch::IntersectOwned(std::unique_ptr<TCommonQuilt> Self,
                                                          TQuiltOperand Other) {
  TCommonQuilt* O = Other.Get();
  if (dynamic_cast<TQuilt*>(O)) {
    std::unique_ptr<TCommonQuilt> Target = Other.Take();
    // The quilt takes a restriction by this patch, and Self is then freed on return.
    static_cast<TQuilt&>(*Target).IntersectWith(this);
    return Target;  // this patch is freed with Self
  }
  if (auto* QF = dynamic_cast<TQuiltField*>(O)) {
    IntersectField(QF);
    return Self;
  }
  return ThroughQuilt(std::move(Self), [O](TQuilt& Q) { Q.IntersectWith(O); });
}

std::unique_ptr<TCommonQuilt> TQuiltPatch::SimplifyOwned(std::unique_ptr<TCommonQuilt> Self) {
  TQuiltField* First = nullptr;
  bool Second = false;
  for (TQuiltFieldIterator It(&FFields); !It.Eof(); It.Next()) {
    TQuiltField* QF = It.QuiltField();
    // Fields that accept every value restrict nothing and are dropped. The loop stops at a second
    // restricted field, so universal fields after that one stay.
    if (QF->IsUniversal(nullptr)) {
      FFields.Remove(QF->GetField());
    } else if (!First) {
      First = QF;
    } else {
      Second = true;
      break;
    }
  }
  if (First && !Second) {
    // Taken out rather than removed, so the field outlives Self's patch and goes out as the whole
    // result.
    FFields.Extract(First->GetField());
    First->SetOwner(nullptr);
    return std::unique_ptr<TCommonQuilt>(First);  // the patch goes with Self
  }
  // With no restricted field left, the patch is emptied of fields and accepts everything.
  if (!First) Clear();
  return Self;
}

bool TQuiltPatch::Covers(TCondition* Other) {
  if (auto* Q = dynamic_cast<TQuilt*>(Other)) {
    // A quilt with no patches accepts nothing, so it is covered; a quilt with more than one patch
    // is never taken as covered.
    if (Q->PatchCount() == 0) return true;
    if (Q->PatchCount() > 1) return false;
    return Covers(Q->Patches(0));
  }
  if (auto* P = dynamic_cast<TQuiltPatch*>(Other)) {
    for (TQuiltField* QF : FFields.Items()) {
      if (QF->IsUniversal(nullptr)) continue;  // restricts nothing
      TQuiltField* CF = P->FFields.Find(QF->GetField());
      if (!CF) return false;
      const uint8_t Code = TQuiltField::CompareFields(QF, CF);
      // Only codes 0 and 3 count as this field covering the other's.
      if (Code != 0 && Code != 3) return false;
    }
    return true;
  }
  if (auto* C = dynamic_cast<TQuiltField*>(Other)) {
    // A field that accepts nothing is covered by anything.
    if (C->IsEmptyOn(nullptr)) return true;
    // C accepts every value of the other fields: the patch must as well.
    for (TQuiltField* QF : FFields.Items()) {
      if (QF->GetField() != C->GetField() && !QF->IsUniversal(nullptr)) return false;
    }
    TQuiltField* Own = FFields.Find(C->GetField());
    // Without a field of its own there, the patch accepts every value of C's field.
    if (!Own) return true;
    const uint8_t Code = TQuiltField::CompareFields(C, Own);
    // The operands here are in the order (C, Own), and codes 0 and 4 are the accepted ones.
    return Code == 0 || Code == 4;
  }
  return false;
}

void TQuiltPatch::Clear() {
  BeginUpdate();
  FFields.FreeDataAndClear();
  EndUpdate();
}

void TQuiltPatch::RestrictToFields(const TDataFieldSet* Fields) {
  // A null Fields leaves the patch unchanged.
  if (!Fields) return;
  BeginUpdate();
  for (TQuiltFieldIterator It(&FFields); !It.Eof(); It.Next())
    if (!Fields->Contains(It.QuiltField()->GetField())) FFields.Remove(It.QuiltField()->GetField());
  EndUpdate();
}

bool TQuiltPatch::IsUniversal(const TDataFieldSet* Fields) {
  if (FFields.IsEmpty()) return true;
  if (!Fields) {
    for (TQuiltField* QF : FFields.Items())
      if (!QF->IsUniversal(nullptr)) return false;
    return true;
  }
  // Only fields in Fields are looked at, and fields the patch lacks accept all values.
  for (TDataFieldSetIterator It(Fields); !It.Eof(); It.Next()) {
    TQuiltField* QF = FFields.Find(It.Field());
    if (QF && !QF->IsUniversal(nullptr)) return false;
  }
  return true;
}

bool TQuiltPatch::IsEmptyOn(const TDataFieldSet* Fields) {
  // A single empty field makes the whole patch accept nothing.
  for (TQuiltField* QF : FFields.Items())
    if (QF->IsEmptyOn(Fields)) return true;
  return false;
}

TQuilt* TQuiltPatch::AsQuilt(bool& MustFree) {
  // This patch is left unchanged; the caller must free the quilt, as MustFree says.
  auto Result = std::make_unique<TQuilt>();
  Result->InternalAddPatch(Copy());
  MustFree = true;
  return Result.release();
}

// ---- TQuiltPatchList
// -----------------------------------------------------------------------------------

TQuiltPatchList::~TQuiltPatchList() {
  // The handler is cleared first so that deleting the patches triggers no callbacks.
  FOnChange = nullptr;
  for (TQuiltPatch* P : FItems) delete P;
}

TQuiltPatch* TQuiltPatchList::Add(std::unique_ptr<TQuiltPatch> Patch) {
  FItems.push_back(Patch.get());
  TQuiltPatch* Added = Patch.release();
  // The set made anew would take the new patch's fields last: they are added to it as it is.
  if (TDataFieldSet* Set = FFieldSet.Current())
    for (TQuiltField* QF : Added->Fields().Items()) Set->AddField(QF->GetField());
  // FOnChange is called directly rather than through Changed, so the set that was just extended is
  // not marked stale.
  if (FOnChange) FOnChange();
  return Added;
}

void TQuiltPatchList::Clear() {
  // Out of the list before they go: a patch's destruction must not find itself listed.
  std::vector<TQuiltPatch*> Items;
  Items.swap(FItems);
  for (TQuiltPatch* P : Items) delete P;
  // Changed marks the field set stale and notifies the listener.
  Changed();
}

void TQuiltPatchList::Delete(int Index) {
  // Taken out of the list first, then freed, following the same rule as Clear.
  std::unique_ptr<TQuiltPatch> Gone = ExtractItem(Index);
  Gone.reset();
  Changed();
}

void TQuiltPatchList::DeleteAll(const std::vector<int>& Indices) {
  // Out of the list before they go, in the order given.
  std::vector<std::unique_ptr<TQuiltPatch>> Gone;
  Gone.reserve(Indices.size());
  // First ends at the smallest index given, so the compaction below starts there.
  int First = Count();
  for (int Index : Indices) {
    // A repeated index yields null the second time, so each patch is freed once.
    Gone.emplace_back(Items(Index));  // checks the index
    FItems[static_cast<size_t>(Index)] = nullptr;
    First = std::min(First, Index);
  }
  // Removes the nulled slots while keeping order. For example, indices {1,3} of five items leave
  // items 0, 2 and 4.
  FItems.erase(std::remove(FItems.begin() + First, FItems.end(), nullptr), FItems.end());
  for (auto& Patch : Gone) Patch.reset();
  Changed();
}

std::unique_ptr<TQuiltPatch> TQuiltPatchList::Extract(TQuiltPatch* Patch) {
  const int Index = IndexOf(Patch);
  // Returns null when Patch is not listed.
  return Index < 0 ? nullptr : ExtractAt(Index);
}

std::unique_ptr<TQuiltPatch> TQuiltPatchList::ExtractAt(int Index) {
  std::unique_ptr<TQuiltPatch> Result = ExtractItem(Index);
  Changed();
  return Result;
}

// Does not notify; callers call Changed after it themselves.
std::unique_ptr<TQuiltPatch> TQuiltPatchList::ExtractItem(int Index) {
  std::unique_ptr<TQuiltPatch> Result(Items(Index));  // checks the index
  FItems.erase(FItems.begin() + Index);
  return Result;
}

int TQuiltPatchList::IndexOf(const TQuiltPatch* Patch) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Patch) return static_cast<int>(i);
  return -1;
}

TQuiltPatch* TQuiltPatchList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw Exception("SListIndexError");
  return FItems[static_cast<size_t>(Index)];
}

const TDataFieldSet* TQuiltPatchList::GetFieldSet() const {
  // The builder runs only when the set is stale, and adds fields patch by patch in list order.
  return FFieldSet.Get([this](TDataFieldSet& Set) {
    for (TQuiltPatch* P : FItems)
      for (TQuiltField* QF : P->Fields().Items()) Set.AddField(QF->GetField());
  });
}

void TQuiltPatchList::Swap(TQuiltPatchList& Other) {
  FItems.swap(Other.FItems);
  // Both lists changed, so both field sets go stale and both listeners are told.
  Changed();
  Other.Changed();
}

std::vector<std::unique_ptr<TQuiltPatch>> TQuiltPatchList::Exchange(
    std::vector<std::unique_ptr<TQuiltPatch>> Items) {
  std::vector<TQuiltPatch*> Taken;
  Taken.reserve(Items.size());
  // The new patches are owned by the list as raw pointers, and the old ones go back out as owned
  // pointers.
  for (auto& P : Items) Taken.push_back(P.release());
  Taken.swap(FItems);
  std::vector<std::unique_ptr<TQuiltPatch>> Result;
  Result.reserve(Taken.size());
  for (TQuiltPatch* P : Taken) Result.emplace_back(P);
  Changed();
  return Result;
}

void TQuiltPatchList::Changed() {
  FFieldSet.MarkStale();
  if (FOnChange) FOnChange();
}

}  // namespace translator
