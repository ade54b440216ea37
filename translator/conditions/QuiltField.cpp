/*
 * Holds one data field restricted to a sorted list of intervals (FValues), and the list that keys
 * a patch's quilt fields by data field. Each change to the values runs between BeginUpdate and
 * EndUpdate, and FValues' change notice reaches Changed. The private Sweep serves Split,
 * CompareFields, FieldCovers and FieldsMeet. It settles empty and universal fields first, relates
 * one interval by a search when no output is asked for, and otherwise splits both lists. The quilt
 * operations work in place when the other operand is a quilt field of the same field; otherwise
 * this field goes into a quilt, either the other operand or a one-patch copy of itself.
 * TQuiltFieldList keeps the fields that own their buckets first, sorted by bucket and counted by
 * FOwners; AddQuiltField and Extract keep that order.
 */
#include "translator/conditions/QuiltField.h"

#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltMirror.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/rows/AbstractRow.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::Exception;

TQuiltField::TQuiltField(TDataField* Field) : FValues(Field) {
  // Every edit of the interval list is passed on through Changed to whoever watches this field.
  FValues.SetOnChange([this](platform::rtl::TObject*) { Changed(); });
}

TQuiltField::~TQuiltField() = default;

// ---- Restricting ------------------------------------------------------------------------------

void TQuiltField::SetNone() {
  BeginUpdate();
  FValues.Clear();
  // Restricted with no entries: IsEmptyOn answers true and every row is refused.
  FValues.SetRestricted();
  EndUpdate();
}

void TQuiltField::SetAll() {
  BeginUpdate();
  FValues.Clear();  // the whole line swallows whatever was there
  // One interval with both bounds infinite, the form IsUniversal recognises as accepting every
  // value.
  FValues.AddInterval(*MinusInfinity, *PlusInfinity);
  EndUpdate();
}

void TQuiltField::AddValue(const TValue& Value) {
  const TQuiltBound Bound = MakeFiniteQuiltBound(Value, true);
  AddBounds(Bound, Bound);
}

void TQuiltField::AddInterval(const TQuiltBound& Start, const TQuiltBound& End) {
  // Equal bounds make a point, which a field without intervals still takes; any wider interval on
  // such a field throws, naming the field.
  if (!GetField()->Intervals() && !BoundsEqual(Start, End))
    throw Exception(ClassName() + ".AddInterval: Intervals not supported for the field '" +
                    GetField()->FieldName() + "'!");
  AddBounds(Start, End);
}

void TQuiltField::AddBounds(const TQuiltBound& Start, const TQuiltBound& End) {
  BeginUpdate();
  try {
    FValues.AddInterval(Start, End);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TQuiltField::SetPrefix(const std::string& Text) {
  // Every text begins with the empty text, so the whole line is accepted.
  if (Text.empty()) {
    SetAll();
    return;
  }
  const std::string Succ = SuccString(TDataType::Existing(GetField()->DataType()), Text);
  // The half-open interval [Text, Succ) is added; with no successor text (Succ empty) the end is
  // plus infinity.
  AddBounds(MakeFiniteQuiltBound(StringValue(Text), true),
            Succ.empty() ? *PlusInfinity : MakeFiniteQuiltBound(StringValue(Succ), false));
}

// ---- Copying and combining ----------------------------------------------------------------------

void TQuiltField::CheckSameType(TQuiltField* Src, const char* Message) const {
  // A source with no entries is taken from a field of any type; otherwise differing data types are
  // reported as data error 1.
  if (Src->GetCount() > 0 && Src->GetField()->DataType() != GetField()->DataType())
    HandleDataError(1, "CopyFrom", Message);
}

void TQuiltField::InternalAddFrom(TQuiltField* Src, bool Union) {
  CheckSameType(Src, "TQuiltField.InternalAddFrom: Different DataField types!");
  // Adding from itself: the intervals read must not change under the adding.
  std::unique_ptr<TQuiltField> Own;
  // Reading Src while adding to it would change the entries being read, so a copy is read instead.
  if (Src == this) {
    Own = Copy();
    Src = Own.get();
  }
  // United with every value, a field accepts every value; a field that accepts every value
  // already holds whatever Src adds to it.
  if (!Src->FValues.IsRestricted()) {
    // With Union the field becomes unrestricted. On the copy path the field is left as CopyFrom
    // set it (unrestricted), so the copy is unrestricted too.
    if (Union) Clear();
    return;
  }
  if (Union && !FValues.IsRestricted()) return;
  BeginUpdate();
  // On the copy path this turns CopyFrom's unrestricted field into an empty restricted list before
  // Src's entries are appended.
  FValues.SetRestricted();
  if (Union)
    FValues.AddEntriesOf(Src->FValues);
  else
    FValues.AppendEntriesOf(Src->FValues);
  EndUpdate();
}

void TQuiltField::CopyFrom(TQuiltField* Src) {
  // A field copied from itself is already equal to its source.
  if (Src == this) return;
  CheckSameType(Src, "TQuiltField.CopyFrom: Different DataField types!");
  BeginUpdate();
  FValues.Clear();
  // Starting unrestricted lets InternalAddFrom end in Src's state either way: an unrestricted Src
  // returns early, and a restricted one is appended.
  FValues.SetUnrestricted();
  InternalAddFrom(Src, false);
  EndUpdate();
}

void TQuiltField::UnionWith(TQuiltField* Src) { InternalAddFrom(Src, true); }

void TQuiltField::AssignSpans(const TQuiltSpan* Spans, uint32_t Count) {
  const TDataType& Type = TDataType::Existing(GetField()->DataType());
  // No BeginUpdate or EndUpdate here, so nothing is notified. AppendSorted relies on the spans
  // being sorted and apart; each end is converted by TQuiltMirror for the field's type.
  FValues.Clear();
  FValues.SetRestricted();
  FValues.Reserve(static_cast<int>(Count));
  for (uint32_t i = 0; i < Count; ++i)
    FValues.AppendSorted(TQuiltMirror::StartBound(Type, Spans[i].Lo),
                         TQuiltMirror::EndBound(Type, Spans[i].Hi));
}

void TQuiltField::IntersectField(TQuiltField* Other) {
  RTL_ASSERT(Other->GetField()->DataType() == GetField()->DataType(), "Assertion failure");
  BeginUpdate();
  // The result is built aside, starting from this field's data field. Sweep resets it by SetNone
  // and reads this field, and ExchangeValues then moves the entries in.
  TQuiltField Result(GetField());
  Split(this, Other, &Result, nullptr, nullptr);
  ExchangeValues(Result);
  EndUpdate();
}

void TQuiltField::SubtractField(TQuiltField* Other) {
  RTL_ASSERT(Other->GetField()->DataType() == GetField()->DataType(), "Assertion failure");
  BeginUpdate();
  TQuiltField Result(GetField());
  // Only AOnly is asked for, which gives this field's values outside Other.
  Split(this, Other, nullptr, &Result, nullptr);
  ExchangeValues(Result);
  EndUpdate();
}

// ---- Comparing
// ------------------------------------------------------------------------------------

void TQuiltField::Sweep(TQuiltField* A, TQuiltField* B, TQuiltField* Intersection,
                        TQuiltField* AOnly, TQuiltField* BOnly, bool& Overlap, bool& AHasMore,
                        bool& BHasMore) {
  RTL_ASSERT(A->GetField()->DataType() == B->GetField()->DataType(), "Assertion failure");
  // The flags and every given output are reset first, so whatever they end with comes only from
  // this sweep.
  Overlap = AHasMore = BHasMore = false;
  for (TQuiltField* Out : {Intersection, AOnly, BOnly}) {
    if (!Out) continue;
    RTL_ASSERT(Out->GetField()->DataType() == A->GetField()->DataType(), "Assertion failure");
    Out->SetNone();
  }
  // When both are empty, this branch still raises BHasMore. CompareFields then yields 1, and
  // FieldCovers (which sweeps Y against X) finds that X covers an empty Y.
  if (A->IsEmptyOn(nullptr)) {
    BHasMore = true;
    if (BOnly) BOnly->CopyFrom(B);
  } else if (B->IsEmptyOn(nullptr)) {
    AHasMore = true;
    if (AOnly) AOnly->CopyFrom(A);
  } else if (A->IsUniversal(nullptr) && B->IsUniversal(nullptr)) {
    Overlap = true;
    if (Intersection) Intersection->SetAll();
  } else if (!Intersection && !AOnly && !BOnly && One(A, B)) {
    // A list against one interval: a search tells the three flags.
    B->FValues.RelateInterval(A->GetStartBound(0), A->GetEndBound(0), Overlap, BHasMore, AHasMore);
  } else if (!Intersection && !AOnly && !BOnly && One(B, A)) {
    A->FValues.RelateInterval(B->GetStartBound(0), B->GetEndBound(0), Overlap, AHasMore, BHasMore);
  } else {
    // The general case: one split of both lists fills any outputs given.
    A->FValues.SplitLists(B->FValues, Overlap, AHasMore, BHasMore,
                          Intersection ? &Intersection->FValues : nullptr,
                          AOnly ? &AOnly->FValues : nullptr, BOnly ? &BOnly->FValues : nullptr);
  }
}

bool TQuiltField::One(TQuiltField* X, TQuiltField* Other) {
  // Both restricted with entries (neither accepts nothing: told before); X of one interval.
  return X->FValues.IsRestricted() && Other->FValues.IsRestricted() && X->GetCount() == 1 &&
         Other->GetCount() > 0;
}

void TQuiltField::Split(TQuiltField* A, TQuiltField* B, TQuiltField* Intersection,
                        TQuiltField* AOnly, TQuiltField* BOnly) {
  // BOnly alone is refused.
  if (!Intersection && !AOnly)
    throw Exception(A->ClassName() + ".Split: You have to supply at least one of " +
                    "the TQuiltFields to put the intersection or difference in!");
  bool Overlap, AHasMore, BHasMore;
  Sweep(A, B, Intersection, AOnly, BOnly, Overlap, AHasMore, BHasMore);
}

uint8_t TQuiltField::CompareFields(TQuiltField* X, TQuiltField* Y) {
  // Fields of two data fields are reported as overlapping (2) without looking at the values.
  if (X->GetField() != Y->GetField()) return 2;
  if (HullsApart(X, Y)) return 1;
  bool Overlap, YHasMore, XHasMore;
  // Y is passed as A, so YHasMore receives A's surplus and XHasMore B's.
  Sweep(Y, X, nullptr, nullptr, nullptr, Overlap, YHasMore, XHasMore);
  return CodeOf(Overlap, XHasMore, YHasMore);
}

// Worked case: X=[1,5] and Y=[2,3] overlap, X has more and Y not, giving 3. Neither has more gives
// 0, only Y gives 4, and both give 2.
uint8_t TQuiltField::CodeOf(bool Overlap, bool XHasMore, bool YHasMore) {
  if (!Overlap) return 1;
  if (!YHasMore) return XHasMore ? 3 : 0;
  return XHasMore ? 2 : 4;
}

int TQuiltField::CompareUnite(TQuiltField* X, TQuiltField* Y) {
  TQuiltValueList& XV = X->FValues;
  const TQuiltValueList& YV = Y->FValues;
  // Any other pair returns -1 before the list is searched or changed.
  if (X->GetField() != Y->GetField() || !XV.IsRestricted() || XV.Count() == 0 ||
      !YV.IsRestricted() || YV.Count() != 1)
    return -1;
  const TQuiltBound& S = YV.Get(0);
  const TQuiltBound& E = YV.Get2(0);
  if (!XV.Takes(S, E)) return -1;
  // CompareFields tells this by RelateInterval (the hulls' test only comes sooner to 1).
  const int Place = XV.PlaceOf(S);
  bool Overlap, XHasMore, YHasMore;
  XV.RelateAt(Place, S, E, Overlap, XHasMore, YHasMore);
  const uint8_t Code = CodeOf(Overlap, XHasMore, YHasMore);
  // Y is united only when disjoint (1) or overlapping (2). At 0 and 3 X already holds Y's values;
  // at 4 X is left unchanged.
  if (Code == 1 || Code == 2) {
    // As UnionWith (Y) goes, with the search made.
    X->BeginUpdate();
    XV.SetRestricted();
    XV.AddAt(Place, S, E);
    X->EndUpdate();
  }
  return Code;
}

bool TQuiltField::FieldCovers(TQuiltField* X, TQuiltField* Y, bool& Overlap,
                              const TDataFieldSet* Fields) {
  // A pair of two data fields, a field outside Fields, or a universal X counts as covering, with
  // Overlap set.
  if (X->GetField() != Y->GetField() || !TDataFieldSet::Contains(Fields, X->GetField()) ||
      X->IsUniversal(Fields)) {
    Overlap = true;
    return true;
  }
  if (HullsApart(X, Y)) {  // Y holds values, all outside X
    Overlap = false;
    return false;
  }
  bool YHasMore, XHasMore;
  Sweep(Y, X, nullptr, nullptr, nullptr, Overlap, YHasMore, XHasMore);
  // Y having more means some value of Y lies outside X.
  return !YHasMore;
}

bool TQuiltField::HullsApart(TQuiltField* X, TQuiltField* Y) {
  const TQuiltValueList& XV = X->FValues;
  const TQuiltValueList& YV = Y->FValues;
  // An unrestricted or empty list tells nothing, so the answer is false.
  if (!XV.IsRestricted() || !YV.IsRestricted() || XV.Count() == 0 || YV.Count() == 0) return false;
  // The entries are sorted and apart: the first start is the lowest, the last end the highest.
  return XV.CompareStartEnd(XV.FirstStart(), YV.LastEnd()) > 0 ||
         XV.CompareStartEnd(YV.FirstStart(), XV.LastEnd()) > 0;
}

bool TQuiltField::FieldsMeet(TQuiltField* X, TQuiltField* Y) {
  if (HullsApart(X, Y)) return false;
  bool Overlap, XHasMore, YHasMore;
  Sweep(X, Y, nullptr, nullptr, nullptr, Overlap, XHasMore, YHasMore);
  return Overlap;
}

// ---- Condition interface
// ----------------------------------------------------------------------------

bool TQuiltField::AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) {
  if (!FValues.IsRestricted()) return true;
  // A subtotal row with no value for this field is accepted.
  if (dynamic_cast<TSubTotalRow*>(Row) && !Row->FieldHasValue(GetField())) return true;
  // A field outside Fields is not tested.
  if (Fields && !Fields->Contains(GetField())) return true;
  return FValues.Contains(Row->GetFieldValue(GetField()));
}

bool TQuiltField::AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) {
  try {
    return AcceptsRow(Row, Fields);
  } catch (...) {
    // A failure while testing the row counts as accepting it.
    return true;
  }
}

bool TQuiltField::AcceptsValue(TDataField* Field, const TValue& Value) {
  // A value of another field is not restricted by this quilt field.
  if (Field != GetField() || !FValues.IsRestricted()) return true;
  return FValues.Contains(Value);
}

std::unique_ptr<TQuiltField> TQuiltField::Copy() {
  auto Result = std::make_unique<TQuiltField>(GetField());
  Result->CopyFrom(this);
  return Result;
}

std::unique_ptr<TCondition> TQuiltField::CreateCopy() { return Copy(); }

std::unique_ptr<TCommonQuilt> TQuiltField::CopyQuilt() { return Copy(); }

std::unique_ptr<TCondition> TQuiltField::CreateFieldTranslatedCopy(
    const TTranslateFieldFunc& Translate) {
  uint8_t ConflictAction = 1;
  bool KeepSource = false;
  TDataField* Target = Translate(GetField(), ConflictAction, KeepSource);
  // Without a target field there is no translated copy.
  if (!Target) return nullptr;
  auto Result = std::make_unique<TQuiltField>(Target);
  Result->CopyFrom(this);
  return Result;
}

bool TQuiltField::IsUnrestricted(TDataTable* Table) {
  // A table lacking the field is not restricted by it.
  return !Table->TableHasField(GetField()) || IsUniversal(nullptr);
}

bool TQuiltField::AcceptsNoRowOf(TDataTable* Table) {
  return Table->TableHasField(GetField()) && IsEmptyOn(nullptr);
}

bool TQuiltField::AcceptsAllValues(TDataField* Field) {
  return Field != GetField() || IsUniversal(nullptr);
}

bool TQuiltField::AcceptsNoValue(TDataField* Field) {
  return Field == GetField() && IsEmptyOn(nullptr);
}

bool TQuiltField::GetOnlyValue(TDataField* Field, TValue& Value) {
  // Only a single closed-point interval (equal bounds, as AddValue makes) is an only value.
  if (Field != GetField() || !FValues.IsRestricted() || GetCount() != 1) return false;
  const TQuiltBound& Start = GetStartBound(0);
  if (!BoundsEqual(Start, GetEndBound(0))) return false;
  Value = Start.Value;
  return true;
}

void TQuiltField::ForEachField(const TConditionFieldProc& Proc) {
  Proc(GetField(), IsUniversal(nullptr));
}

// ---- Quilt interface
// ---------------------------------------------------------------------------------

namespace {
// Other as a quilt field of the same field, or nil.
TQuiltField* SameFieldQuilt(TQuiltField* Self, TCommonQuilt* Other) {
  auto* Field = dynamic_cast<TQuiltField*>(Other);
  // A quilt field of another data field gives nil, sending the caller down the quilt path.
  return Field && Field->GetField() == Self->GetField() ? Field : nullptr;
}
}  // namespace

const TDataFieldSet* TQuiltField::GetFieldSet() {
  // Made when first asked: most quilt fields live inside patches that never ask.
  return FFieldSet.Get([this](TDataFieldSet& Set) { Set.AddField(GetField()); });
}

std::unique_ptr<TQuilt> TQuiltField::OwnQuilt() {
  bool MustFree = false;
  // AsQuilt always returns a new quilt and sets MustFree, so owning the result is right.
  return std::unique_ptr<TQuilt>(AsQuilt(MustFree));
}

std::unique_ptr<TCommonQuilt> TQuiltField::UnionOwned(std::unique_ptr<TCommonQuilt> Self,
                                                      TQuiltOperand Other) {
  // Into a quilt (Other itself when held, else a copy), which absorbs this field.
  if (dynamic_cast<TQuilt*>(Other.Get())) return Union(Other.Take(), std::move(Self));
  if (TQuiltField* Same = SameFieldQuilt(this, Other.Get())) {
    UnionWith(Same);
    return Self;
  }
  // Other is neither a quilt nor a quilt field of this field, so a one-patch copy of this field is
  // united with it. Self is freed on return.
  return Union(OwnQuilt(), std::move(Other));
}

std::unique_ptr<TCommonQuilt> TQuiltField::SubtractOwned(std::unique_ptr<TCommonQuilt> Self,
                                                         TQuiltOperand Other) {
  if (TQuiltField* Same = SameFieldQuilt(this, Other.Get())) {
    SubtractField(Same);
    return Self;
  }
  return Subtract(OwnQuilt(), std::move(Other));
}

std::unique_ptr<TCommonQuilt> TQuiltField::IntersectOwned(std::unique_ptr<TCommonQuilt> Self,
                                                          TQuiltOperand Other) {
  std::unique_ptr<TCommonQuilt> Result;
  // A quilt or a patch operand absorbs this field.
  if (dynamic_cast<TQuilt*>(Other.Get()) || dynamic_cast<TQuiltPatch*>(Other.Get())) {
    Result = Intersect(Other.Take(), std::move(Self));
  } else if (TQuiltField* Same = SameFieldQuilt(this, Other.Get())) {
    IntersectField(Same);
    Result = std::move(Self);
  } else {
    Result = Intersect(OwnQuilt(), std::move(Other));
  }
  // Every path's result is simplified.
  return Simplify(std::move(Result));
}

bool TQuiltField::Covers(TCondition* Other) {
  auto* Field = dynamic_cast<TQuiltField*>(Other);
  if (!Field) return false;
  const uint8_t Code = CompareFields(this, Field);
  // Covering means equal (0) or strictly wider (3).
  return Code == 0 || Code == 3;
}

void TQuiltField::Clear() {
  BeginUpdate();
  FValues.SetUnrestricted();
  EndUpdate();
}

void TQuiltField::RestrictToFields(const TDataFieldSet* Fields) {
  // Seen from Fields, a field outside them restricts nothing, so it is made unrestricted.
  if (!TDataFieldSet::Contains(Fields, GetField())) Clear();
}

bool TQuiltField::IsUniversal(const TDataFieldSet* Fields) {
  if (!FValues.IsRestricted() || !TDataFieldSet::Contains(Fields, GetField())) return true;
  // The restricted universal form is SetAll's single interval with both bounds infinite.
  return GetCount() == 1 && GetStartBound(0).Infinite && GetEndBound(0).Infinite;
}

bool TQuiltField::IsEmptyOn(const TDataFieldSet* Fields) {
  if (!FValues.IsRestricted() || !TDataFieldSet::Contains(Fields, GetField())) return false;
  return GetCount() == 0;
}

TQuilt* TQuiltField::AsQuilt(bool& MustFree) {
  auto Patch = std::make_unique<TQuiltPatch>();
  // The patch holds a copy; this field stays with its owner.
  Patch->InternalAddQuiltField(Copy());
  auto Result = std::make_unique<TQuilt>();
  Result->InternalAddPatch(std::move(Patch));
  MustFree = true;
  return Result.release();
}

// ---- TQuiltFieldList
// --------------------------------------------------------------------------------

TQuiltFieldList::~TQuiltFieldList() {
  // OnChange is cleared so that freeing the fields tells the owner nothing.
  OnChange = nullptr;
  // Out of the list first: a quilt field's destruction must not find itself listed.
  TQuiltFieldItems Fields;
  Fields.swap(FItems);
  FOwners = 0;
  for (TQuiltField* QF : Fields) delete QF;
}

void TQuiltFieldList::AddQuiltField(TQuiltField* QF) {
  const TDataField* Field = QF->GetField();
  // A bucket is a division: a patch's first field, the usual case, needs none.
  const uint64_t Bucket = FItems.empty() ? 0 : BucketOf(QF);
  size_t Place = FOwners;  // an owner's place among the owners, by bucket
  bool Taken = false;
  // One walk finds a field to replace and, among the owners, whether the bucket is taken and the
  // first larger bucket. Example: owner buckets 3, 7, 40 and a new bucket 10 give Place 2 and four
  // owners; a new bucket of 7 waits at the end.
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (FItems[i]->GetField() == Field) {
      // The replaced quilt field is not freed, and FOwners stays the same because the bucket is
      // the same.
      FItems[i] = QF;
      Changed();
      return;
    }
    if (i < FOwners) {
      const uint64_t b = BucketOf(FItems[i]);
      if (b == Bucket) Taken = true;
      if (b > Bucket && Place == FOwners) Place = i;
    }
  }
  if (Taken) {
    FItems.push_back(QF);  // after every field before it
  } else {
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(Place), QF);
    ++FOwners;
  }
  Changed();
}

TQuiltField* TQuiltFieldList::Extract(const TDataField* Field) {
  for (size_t i = 0; i < FItems.size(); ++i) {
    TQuiltField* QF = FItems[i];
    if (QF->GetField() != Field) continue;
    // Detaching the flag keeps the extracted field from marking the patch after it leaves.
    QF->Watch(nullptr);  // no longer a part of the patch's quilt
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
    if (i < FOwners) {
      // The first field that waits for this bucket takes it over, in the same place.
      const uint64_t Bucket = BucketOf(QF);
      --FOwners;
      // The earliest-added waiter with the same bucket moves into the freed place, keeping the
      // owners sorted by bucket.
      for (size_t k = FOwners; k < FItems.size(); ++k) {
        if (BucketOf(FItems[k]) != Bucket) continue;
        TQuiltField* Waiting = FItems[k];
        FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(k));
        FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(i), Waiting);
        ++FOwners;
        break;
      }
    }
    Changed();
    return QF;
  }
  // Changed runs even when Field was not found.
  Changed();
  return nullptr;
}

void TQuiltFieldList::Remove(const TDataField* Field) { delete Extract(Field); }

void TQuiltFieldList::FreeDataAndClear() {
  TQuiltFieldItems Fields;
  // As in the destructor, the fields leave the list before they are freed; OnChange is kept here
  // and told once at the end.
  Fields.swap(FItems);
  FOwners = 0;
  for (TQuiltField* QF : Fields) delete QF;
  Changed();
}

void TQuiltFieldList::Changed() {
  // The next GetFieldSet rebuilds the set from the items.
  FFieldSet.MarkStale();
  if (OnChange) OnChange();
}

const TDataFieldSet* TQuiltFieldList::GetFieldSet() const {
  return FFieldSet.Get([this](TDataFieldSet& Set) {
    for (TQuiltField* QF : FItems) Set.AddField(QF->GetField());
  });
}

}  // namespace translator
