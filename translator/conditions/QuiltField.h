// Quilt fields: one data field restricted to a list of intervals with open, closed or infinite
// bounds; the list of a patch's quilt fields keyed by data field, and its iterator.
//
// Threads: the const members of a quilt field (its tests of values, reads of its list) may run
// on several threads at once; every change needs the field alone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "translator/conditions/CustomQuilt.h"
#include "translator/conditions/QuiltPool.h"
#include "translator/conditions/QuiltValueList.h"
#include "translator/tables/DataField.h"

namespace translator {

// The set of the fields a quilt object restricts, made when first asked for and made anew after
// a change. Threads may ask at once (asking is a read): the first of them makes the set while
// the others wait for it. A change, which needs the object alone, marks it stale.
class TQuiltFieldSetCache {
 public:
  // The set; when it is stale, Fill(Set) adds the fields to it emptied.
  template <class F>
  const TDataFieldSet* Get(const F& Fill) const;
  // The set while it is up to date (nil when stale), for a change to bring up to date in place.
  TDataFieldSet* Current() const {
    return FState.load(std::memory_order_relaxed) == kMade ? FSet.get() : nullptr;
  }
  void MarkStale() { FState.store(kStale, std::memory_order_relaxed); }

 private:
  enum : uint8_t { kStale, kMaking, kMade };
  mutable std::unique_ptr<TDataFieldSet> FSet;
  mutable std::atomic<uint8_t> FState{kStale};
};

template <class F>
const TDataFieldSet* TQuiltFieldSetCache::Get(const F& Fill) const {
  for (;;) {
    uint8_t State = FState.load(std::memory_order_acquire);
    if (State == kMade) return FSet.get();
    if (State == kMaking) {
      // Another thread makes it: a short wait. Should that thread fail, the set is stale
      // again and this one takes its turn.
      std::this_thread::yield();
      continue;
    }
    if (!FState.compare_exchange_strong(State, kMaking, std::memory_order_acquire)) continue;
    try {
      if (FSet)
        FSet->Clear();
      else
        FSet = std::make_unique<TDataFieldSet>();
      Fill(*FSet);
    } catch (...) {
      FState.store(kStale, std::memory_order_release);
      throw;
    }
    FState.store(kMade, std::memory_order_release);
    return FSet.get();
  }
}

// A quilt field is unrestricted (it accepts every value; a new or cleared field is) or
// restricted to its intervals (none: no value). Unrestricted means every value, also in a union:
// every value united with anything stays every value, whichever side it is on, so that a patch
// that holds a field unrestricted never loses rows by a union. A criteria field differs: its
// empty state means "nothing added yet" (see TCriteriaField). To build a quilt field up from
// nothing, start from SetNone, or copy (CopyFrom), as a patch's translated copy does.
class TQuiltField : public TCustomQuilt {
 public:
  // An unrestricted quilt field of Field (it accepts every value).
  explicit TQuiltField(TDataField* Field);
  ~TQuiltField() override;
  TQuiltField(const TQuiltField&) = delete;
  TQuiltField& operator=(const TQuiltField&) = delete;
  static void* operator new(size_t Size) { return TQuiltPooled<TQuiltField>::New(Size); }
  static void operator delete(void* Block, size_t Size) {
    TQuiltPooled<TQuiltField>::Delete(Block, Size);
  }

  TDataField* GetField() const { return FValues.Field(); }
  const TQuiltValueList& Values() const { return FValues; }

  // ---- Restricting.
  void SetNone();                      // restricted to nothing
  void SetAll();                       // restricted to the whole line
  void AddValue(const TValue& Value);  // the closed point [Value, Value]
  // Adds an interval; a field without intervals takes single values only.
  void AddInterval(const TQuiltBound& Start, const TQuiltBound& End);
  // Adds an interval without the intervals check (validated and merged by the list).
  void AddBounds(const TQuiltBound& Start, const TQuiltBound& End);
  // Adds the interval of the texts that begin with Text; an empty Text accepts every value.
  void SetPrefix(const std::string& Text);

  // ---- Copying and combining, in place.
  void CopyFrom(TQuiltField* Src);  // the result equals Src
  // Unites Src into this field; a field that accepts every value keeps accepting every value.
  void UnionWith(TQuiltField* Src);
  // Adds Src's intervals; with Union validated and merged, else appended without validation
  // (merged only with the intervals they meet). Src may be this field itself.
  void InternalAddFrom(TQuiltField* Src, bool Union);
  void IntersectField(TQuiltField* Other);
  void SubtractField(TQuiltField* Other);

  // ---- Comparing two quilt fields (one sweep over both interval lists).
  // Fills the given fields with A ∩ B, A \ B and B \ A; Intersection or AOnly must be given.
  static void Split(TQuiltField* A, TQuiltField* B, TQuiltField* Intersection, TQuiltField* AOnly,
                    TQuiltField* BOnly);
  // 0 equal, 1 disjoint, 2 overlapping, 3 X strictly wider, 4 Y strictly wider; other fields 2.
  static uint8_t CompareFields(TQuiltField* X, TQuiltField* Y);
  // CompareFields (X, Y) of X restricted to some values and Y of its field holding one interval
  // that X's list takes as it is (see TQuiltValueList::Takes); at 1 or 2 X then takes Y's values
  // in as UnionWith (Y) does. One search of X's values serves both. -1 for any other X or Y,
  // and nothing is done.
  static int CompareUnite(TQuiltField* X, TQuiltField* Y);
  // Whether X accepts every value Y accepts (seen on Fields); Overlap whether they share any.
  static bool FieldCovers(TQuiltField* X, TQuiltField* Y, bool& Overlap,
                          const TDataFieldSet* Fields);
  // Whether X and Y (of one data type) share a value. Fields whose outermost bounds lie apart
  // are told without a sweep.
  static bool FieldsMeet(TQuiltField* X, TQuiltField* Y);
  // Whether X's outermost bounds lie apart from Y's, so that they share no value; false tells
  // nothing. A field that accepts every value is never apart.
  static bool HullsApart(TQuiltField* X, TQuiltField* Y);

  int GetCount() const { return FValues.Count(); }
  const TQuiltBound& GetStartBound(int Index) const { return FValues.Get(Index); }
  const TQuiltBound& GetEndBound(int Index) const { return FValues.Get2(Index); }

  // ---- Condition interface.
  bool CanTestValues() const override { return true; }
  bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet* Fields) override;
  bool AcceptsRowEx(TAbstractRow* Row, const TDataFieldSet* Fields) override;
  bool AcceptsValue(TDataField* Field, const TValue& Value) override;
  std::unique_ptr<TCondition> CreateCopy() override;
  std::unique_ptr<TCondition> CreateFieldTranslatedCopy(
      const TTranslateFieldFunc& Translate) override;
  bool IsUnrestricted(TDataTable* Table) override;
  bool AcceptsNoRowOf(TDataTable* Table) override;
  bool AcceptsAllValues(TDataField* Field) override;
  bool AcceptsNoValue(TDataField* Field) override;
  bool GetOnlyValue(TDataField* Field, TValue& Value) override;
  void ForEachField(const TConditionFieldProc& Proc) override;

  // ---- Quilt interface.
  const TDataFieldSet* GetFieldSet() override;  // made on first use
  std::unique_ptr<TCommonQuilt> CopyQuilt() override;
  bool Covers(TCondition* Other) override;
  void Clear() override;  // unrestricted
  void RestrictToFields(const TDataFieldSet* Fields) override;
  bool IsUniversal(const TDataFieldSet* Fields) override;
  bool IsEmptyOn(const TDataFieldSet* Fields) override;
  TQuilt* AsQuilt(bool& MustFree) override;

  // A new quilt field of the same field with a copy of the values.
  std::unique_ptr<TQuiltField> Copy();
  // The flag the values raise on every change (see TQuiltValueList::Watch).
  void Watch(bool* Flag) { FValues.Watch(Flag); }
  // Replaces the values by the intervals of Spans (sorted and apart), restricted, without
  // notification.
  void AssignSpans(const struct TQuiltSpan* Spans, uint32_t Count);

 protected:
  std::unique_ptr<TCommonQuilt> UnionOwned(std::unique_ptr<TCommonQuilt> Self,
                                           TQuiltOperand Other) override;
  std::unique_ptr<TCommonQuilt> SubtractOwned(std::unique_ptr<TCommonQuilt> Self,
                                              TQuiltOperand Other) override;
  std::unique_ptr<TCommonQuilt> IntersectOwned(std::unique_ptr<TCommonQuilt> Self,
                                               TQuiltOperand Other) override;
  // Itself.
  std::unique_ptr<TCommonQuilt> SimplifyOwned(std::unique_ptr<TCommonQuilt> Self) override {
    return Self;
  }

 private:
  // The code of CompareFields from a sweep's flags.
  static uint8_t CodeOf(bool Overlap, bool XHasMore, bool YHasMore);
  // This field as a new one-patch quilt (a copy).
  std::unique_ptr<TQuilt> OwnQuilt();
  // The sweep of Split, CompareFields and FieldCovers; outputs may be nil.
  static void Sweep(TQuiltField* A, TQuiltField* B, TQuiltField* Intersection, TQuiltField* AOnly,
                    TQuiltField* BOnly, bool& Overlap, bool& AHasMore, bool& BHasMore);
  void CheckSameType(TQuiltField* Src, const char* Message) const;
  // X restricted to one interval against Other restricted to some (a search relates them).
  static bool One(TQuiltField* X, TQuiltField* Other);
  // Takes Other's intervals (and gives it this one's).
  void ExchangeValues(TQuiltField& Other) { FValues.ExchangeEntries(Other.FValues); }

  TQuiltFieldSetCache FFieldSet;
  TQuiltValueList FValues;
};

// The quilt fields of a patch keyed by their data fields; it owns them. They are kept in one
// small array in the order of a hashed set of the fields: each field's bucket is its serial
// number modulo 101, the fields that own their buckets come first by bucket, and a field whose
// bucket another field took follows them in the order of its adding (it takes the bucket over
// when that field leaves). Patches hold a few fields: a look-up walks the array.
// The quilt fields of a patch: mostly one to four, their array from the quilts' lists of freed
// blocks (a patch is made and freed for every key a quilt takes in).
using TQuiltFieldItems = std::vector<TQuiltField*, TQuiltAllocator<TQuiltField*>>;

// How one patch stands to another, folded field by field from the codes of
// TQuiltField::CompareFields (0 equal, 1 disjoint, 2 overlapping, 3 the first wider, 4 the
// second wider): Differing is the place of the first field whose code is not 0, Single whether
// it is the only one.
struct TPatchRelation {
  int Code = 0;
  bool Single = false;
  int Differing = -1;
  // Takes the code of the field at Place; false once two fields differ and the code is 1 or 2,
  // when no merge can follow and the rest need not be compared.
  bool Take(uint8_t FieldCode, int Place) {
    if (FieldCode == 0) return true;
    Single = Differing < 0;
    if (Differing < 0) Differing = Place;
    if (Code == 0 || FieldCode == 1)
      Code = FieldCode;
    else if (FieldCode != Code)
      Code = 2;
    return Single || (Code != 1 && Code != 2);
  }
};

class TQuiltFieldList : public platform::rtl::TObject {
 public:
  TQuiltFieldList() = default;
  ~TQuiltFieldList() override;
  TQuiltFieldList(const TQuiltFieldList&) = delete;
  TQuiltFieldList& operator=(const TQuiltFieldList&) = delete;

  // The quilt field of Field, or nil.
  TQuiltField* Find(const TDataField* Field) const {
    for (TQuiltField* QF : FItems)
      if (QF->GetField() == Field) return QF;
    return nullptr;
  }
  // Adds QF under its field; a quilt field the list holds for that field already is replaced
  // in its place (not freed: the caller removes it first).
  void AddQuiltField(TQuiltField* QF);
  void Remove(const TDataField* Field);  // frees the quilt field
  // Takes Field's quilt field out without freeing it (nil when there is none).
  TQuiltField* Extract(const TDataField* Field);
  void FreeDataAndClear();
  bool IsEmpty() const { return FItems.empty(); }
  // Room for Count quilt fields.
  void Reserve(size_t Count) { FItems.reserve(Count); }

  // The data fields of the list; made anew after a change.
  const TDataFieldSet* GetFieldSet() const;
  // The quilt fields in the set's order. A walk that may change the list takes an iterator.
  const TQuiltFieldItems& Items() const { return FItems; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Told after every change; the owning patch passes it on to its quilt.
  std::function<void()> OnChange;

 private:
  static constexpr uint64_t kBuckets = 101;
  static uint64_t BucketOf(const TQuiltField* QF) {
    return QF->GetField()->SerialNumber() % kBuckets;
  }
  void Changed();

  TQuiltFieldItems FItems;
  size_t FOwners = 0;  // the first FOwners items own their buckets
  TQuiltFieldSetCache FFieldSet;
};

// Walks a quilt field list; the current item may be removed during the walk (the walk goes on
// with the one that took its place), none may be added.
class TQuiltFieldIterator {
 public:
  explicit TQuiltFieldIterator(const TQuiltFieldList* List) : FList(List) { Load(); }
  bool Eof() const { return FCurrent == nullptr; }
  TQuiltField* QuiltField() const { return FCurrent; }
  void Next() {
    const TQuiltFieldItems& Items = FList->Items();
    if (FPosition < Items.size() && Items[FPosition]->GetField() == FKey) ++FPosition;
    Load();
  }

 private:
  void Load() {
    const TQuiltFieldItems& Items = FList->Items();
    FCurrent = FPosition < Items.size() ? Items[FPosition] : nullptr;
    FKey = FCurrent ? FCurrent->GetField() : nullptr;
  }

  const TQuiltFieldList* FList;
  size_t FPosition = 0;
  TQuiltField* FCurrent = nullptr;
  const TDataField* FKey = nullptr;
};

}  // namespace translator
