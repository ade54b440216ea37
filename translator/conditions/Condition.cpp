/*
 * Implements the shared parts of the condition base: change notification with update brackets, the
 * two walk steps a row storage calls on its condition, and the consuming set operations of quilts.
 * Each operation a class must supply has a body here that raises EAbstractError naming the class
 * and the operation. The quilt set operations first run CheckFree to refuse a quilt another
 * condition holds. They then hand the receiver, now owned by the call, to the class's own ...Owned
 * override, whose result is the quilt the caller goes on with.
 */
#include "translator/conditions/Condition.h"

#include "translator/rows/GetRows.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"

namespace translator {

using platform::rtl::Exception;

// ---- Change notification ----------------------------------------------------------------------

void TCondition::Changed() {
  // While a bracket is open the change is dropped, not queued; the closing EndUpdate makes the
  // single notification instead.
  if (FUpdateCount > 0) return;
  if (FOnChange) FOnChange(this);
}

void TCondition::EndUpdate() {
  // Clamping to zero keeps a surplus EndUpdate from driving the count negative, so a later
  // BeginUpdate still opens a real bracket.
  if (--FUpdateCount <= 0) {
    FUpdateCount = 0;
    Changed();
  }
}

// ---- Operations left to the classes
// --------------------------------------------------------------

void TCondition::Abstract(const char* Operation) const {
  // For example, a missing CreateCopy in TCriteria raises "TCriteria.CreateCopy: " followed by
  // SAbstractError.
  throw platform::rtl::EAbstractError(ClassName() + "." + Operation + ": " +
                                      platform::rtl::SAbstractError);
}

// None of these bodies returns, since Abstract is noreturn, so none needs a return value.
bool TCondition::AffectsField(TDataField*) { Abstract("AffectsField"); }
bool TCondition::AffectsTable(TDataTable*) { Abstract("AffectsTable"); }
void TCondition::WriteToStream(TTextStream&, int) { Abstract("WriteToStream"); }
TCriteria* TCondition::GetAsCriteria(bool&) { Abstract("GetAsCriteria"); }
TCriteria* TCondition::GetAsCriteria2(bool&) { Abstract("GetAsCriteria2"); }
bool TCondition::AcceptsRowEx(TAbstractRow*, const TDataFieldSet*) { Abstract("AcceptsRowEx"); }
std::unique_ptr<TCondition> TCondition::CreateCopy() { Abstract("CreateCopy"); }
std::unique_ptr<TCondition> TCondition::CreateFieldTranslatedCopy(const TTranslateFieldFunc&) {
  Abstract("CreateFieldTranslatedCopy");
}
bool TCondition::IsEqual(TCondition*) { Abstract("IsEqual"); }
bool TCondition::IsUnrestricted(TDataTable*) { Abstract("IsUnrestricted"); }
bool TCondition::AcceptsNoRowOf(TDataTable*) { Abstract("AcceptsNoRowOf"); }
bool TCondition::AcceptsNoValue(TDataField*) { Abstract("AcceptsNoValue"); }
void TCondition::ForEachField(const TConditionFieldProc&) { Abstract("ForEachField"); }
TCommonQuilt* TCondition::GetQuilt(bool&) { Abstract("GetQuilt"); }

std::unique_ptr<TCommonQuilt> TCondition::GetOwnedQuilt() {
  bool Owned = false;
  TCommonQuilt* Quilt = GetQuilt(Owned);
  // An owned quilt is handed over as is. One that belongs to the condition is copied, so the
  // caller may free the result without touching the condition.
  if (Owned) return std::unique_ptr<TCommonQuilt>(Quilt);
  return Quilt->CopyQuilt();
}

void TCondition::CollectRows(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  // The level decides from the handler's Sorted flag whether its children must be sorted; only
  // then is a list made to gather them before they are handed on.
  const bool SortNeeded = SubTotal->NeedsSort(Handler->Sorted);
  std::unique_ptr<platform::rtl::TStringList> List;
  if (SortNeeded) List = std::make_unique<platform::rtl::TStringList>();
  // By position, the count read once: rows deleted by the walk leave empty slots, not gaps.
  SubTotal->VisitChildren(Handler, List.get(), SortNeeded);
  // The gathered children are handed on only after every child has been visited.
  if (SortNeeded) SubTotal->HandleSorted(Handler, List.get());
}

bool TCondition::AcceptsSubTotal(TGetRowsHandler* Handler, TSubTotalRow* SubTotal) {
  // The level's key field and whether this is the lowest level decide how each child is tested.
  TRowStorageTreeKey* Level = SubTotal->TreeKey();
  TDataField* KeyField = Level->Field();
  const bool Lowest = SubTotal->IsLowestLevel();
  for (int i = 0; i < SubTotal->GetChildCount(); ++i) {
    TAbstractRow* Child = SubTotal->GetChild(i);
    // Empty slots left by deleted rows are skipped.
    if (!Child) continue;
    bool Accepted;
    // At the lowest level a child is a row. It is tested whole when the handler asks to check rows
    // or the level has no key field, else only by its key value. Higher up a child is a sub-total,
    // so SubTotalAccepted descends into it. When value tests are allowed its key is tested first,
    // and the short-circuit skips descending when the key is refused.
    if (Lowest)
      Accepted = Handler->CheckRows || !KeyField ? AcceptsRow(Child, nullptr)
                                                 : AcceptsValue(KeyField, Level->GetString(Child));
    else if (Handler->CanTestValues)
      Accepted = AcceptsValue(KeyField, Level->GetString(Child)) &&
                 SubTotal->SubTotalAccepted(Child, Handler);
    else
      Accepted = SubTotal->SubTotalAccepted(Child, Handler);
    // The first accepted child settles the answer, so later children are not tested.
    if (Accepted) return true;
  }
  // A sub-total with no children, or only refused or empty ones, accepts nothing.
  return false;
}

// ---- TNiceCondition
// ------------------------------------------------------------------------------

void TNiceCondition::GetCriteriaField(TDataField*, TCriteriaField*&) {
  Abstract("GetCriteriaField");
}

void TNiceCondition::AddTranslatedTo(TCriteria*, TDataTable*, bool) { Abstract("AddTranslatedTo"); }

// ---- TCommonQuilt
// --------------------------------------------------------------------------------

namespace {
[[noreturn]] void NotImplemented() { throw Exception("Not implemented!"); }
}  // namespace

bool TCommonQuilt::AffectsField(TDataField* Field) {
  return TDataFieldSet::Contains(GetFieldSet(), Field);
}

bool TCommonQuilt::AffectsTable(TDataTable* Table) {
  const TDataFieldSet* Fields = GetFieldSet();
  // Fields are checked by index, stopping at the first one in the set; a table with no fields
  // gives false.
  for (int i = 0; i < Table->GetFieldCount(); ++i)
    if (TDataFieldSet::ContainsTableField(Fields, Table, i)) return true;
  return false;
}

// Quilts have no text form and no criteria form, so these raise a plain Exception rather than
// EAbstractError.
void TCommonQuilt::WriteToStream(TTextStream&, int) { NotImplemented(); }
TCriteria* TCommonQuilt::GetAsCriteria(bool&) { NotImplemented(); }
TCriteria* TCommonQuilt::GetAsCriteria2(bool&) { NotImplemented(); }

const TDataFieldSet* TCommonQuilt::GetFieldSet() { Abstract("GetFieldSet"); }
std::unique_ptr<TCommonQuilt> TCommonQuilt::UnionOwned(std::unique_ptr<TCommonQuilt>,
                                                       TQuiltOperand) {
  Abstract("Union");
}
std::unique_ptr<TCommonQuilt> TCommonQuilt::SubtractOwned(std::unique_ptr<TCommonQuilt>,
                                                          TQuiltOperand) {
  Abstract("Subtract");
}
std::unique_ptr<TCommonQuilt> TCommonQuilt::IntersectOwned(std::unique_ptr<TCommonQuilt>,
                                                           TQuiltOperand) {
  Abstract("Intersect");
}
std::unique_ptr<TCommonQuilt> TCommonQuilt::SimplifyOwned(std::unique_ptr<TCommonQuilt>) {
  Abstract("Simplify");
}
std::unique_ptr<TCommonQuilt> TCommonQuilt::CopyQuilt() { Abstract("CopyQuilt"); }
int TCommonQuilt::Compare(TCommonQuilt*, const TDataFieldSet*) { Abstract("Compare"); }
bool TCommonQuilt::Covers(TCondition*) { Abstract("Covers"); }
void TCommonQuilt::Clear() { Abstract("Clear"); }
void TCommonQuilt::RestrictToFields(const TDataFieldSet*) { Abstract("RestrictToFields"); }
bool TCommonQuilt::IsUniversal(const TDataFieldSet*) { Abstract("IsUniversal"); }
bool TCommonQuilt::IsEmptyOn(const TDataFieldSet*) { Abstract("IsEmptyOn"); }

// ---- Consuming set operations
// ---------------------------------------------------------------------

std::unique_ptr<TCommonQuilt> TQuiltOperand::Take() {
  // A held quilt is given away, after which Held() is false. A borrowed one is copied, so the
  // operation always ends up with a quilt it owns.
  if (FHeld) return std::move(FHeld);
  return FQuilt->CopyQuilt();
}

// Releases without freeing, so the quilt stays with the condition that holds it.
void TQuiltOperand::Disown() { (void)FHeld.release(); }

void TCommonQuilt::CheckFree(std::unique_ptr<TCommonQuilt>& Self, TQuiltOperand* Other,
                             const char* Operation) {
  RTL_ASSERT(Self != nullptr, std::string("TCommonQuilt.") + Operation + ": Self <> nil");
  const bool SelfHeld = Self->Owner() != nullptr;
  // A borrowed operand is not checked: it is only read, so it may belong to another condition.
  const bool OtherHeld = Other && Other->Held() && Other->Get()->Owner() != nullptr;
  if (!SelfHeld && !OtherHeld) return;
  const std::string Name = Self->ClassName() + "." + Operation;
  // The refused quilts are released before throwing, so unwinding does not free a quilt another
  // condition still holds. When both are refused, the message names the receiver.
  if (SelfHeld) (void)Self.release();
  if (OtherHeld) Other->Disown();
  throw Exception(Name + (SelfHeld ? ": the receiver" : ": Other") +
                  " is owned by another TCondition!");
}

std::unique_ptr<TCommonQuilt> TCommonQuilt::Union(std::unique_ptr<TCommonQuilt> Self,
                                                  TQuiltOperand Other) {
  CheckFree(Self, &Other, "Union");
  // The raw pointer is taken before Self is moved into the call, because after the move Self is
  // empty.
  TCommonQuilt* Receiver = Self.get();
  return Receiver->UnionOwned(std::move(Self), std::move(Other));
}

std::unique_ptr<TCommonQuilt> TCommonQuilt::Subtract(std::unique_ptr<TCommonQuilt> Self,
                                                     TQuiltOperand Other) {
  CheckFree(Self, &Other, "Subtract");
  TCommonQuilt* Receiver = Self.get();
  return Receiver->SubtractOwned(std::move(Self), std::move(Other));
}

std::unique_ptr<TCommonQuilt> TCommonQuilt::Intersect(std::unique_ptr<TCommonQuilt> Self,
                                                      TQuiltOperand Other) {
  CheckFree(Self, &Other, "Intersect");
  TCommonQuilt* Receiver = Self.get();
  return Receiver->IntersectOwned(std::move(Self), std::move(Other));
}

std::unique_ptr<TCommonQuilt> TCommonQuilt::Simplify(std::unique_ptr<TCommonQuilt> Self) {
  CheckFree(Self, nullptr, "Simplify");
  TCommonQuilt* Receiver = Self.get();
  return Receiver->SimplifyOwned(std::move(Self));
}

}  // namespace translator
