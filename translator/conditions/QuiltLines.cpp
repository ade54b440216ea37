/*
 * Places the bounds of quilt patches on one line of numbers per field, so that patches of any data
 * type can be described as ranges over spans. The constructor fixes the fields and their data
 * types. Describe first counts and reserves, then turns each patch of each list into ranges and
 * spans whose numbers are still zero, collecting every finite bound by field. Rank then writes
 * each field's numbers into those spans. With Keep set, Describe leaves the ranked values behind,
 * and Outline later places one more patch on the same lines through NumberOf.
 */
#include "translator/conditions/QuiltLines.h"

#include <algorithm>

#include "translator/conditions/QuiltPatch.h"
#include "translator/tables/DataField.h"

namespace translator {

namespace {
// The places of an interval's ends, numbers aside: a start [v lies at v and (v just above it; an
// end v] at v and v) just below it.
TQuiltSpan SpanOf(const TQuiltBound& Lo, const TQuiltBound& Hi) {
  // Numbers stay 0 here and only the side of each finite end is settled. Describe has Rank fill
  // the numbers in; Outline has NumberOf fill them in.
  return {Lo.Infinite ? TQuiltPlace::Minus()
                      : TQuiltPlace{0, Lo.Inclusive ? TQuiltPlace::psAt : TQuiltPlace::psAbove},
          Hi.Infinite ? TQuiltPlace::Plus()
                      : TQuiltPlace{0, Hi.Inclusive ? TQuiltPlace::psAt : TQuiltPlace::psBelow}};
}

// Whether a list restricted to something is the one interval of the whole line.
bool WholeLine(const TQuiltValueList& V) {
  // Such a list constrains nothing, so both callers skip it and leave the field absent from the
  // patch's ranges.
  return V.Count() == 1 && V.Get(0).Infinite && V.Get2(0).Infinite;
}
}  // namespace

TQuiltLines::TQuiltLines(std::vector<TDataField*> Fields)
    : FFields(std::move(Fields)), FNumbers(FFields.size(), 0), FRanked(FFields.size()) {
  for (size_t f = 0; f < FFields.size(); ++f) {
    FTypes.push_back(&TDataType::Existing(FFields[f]->DataType()));
    FLookup.emplace_back(FFields[f], f);
  }
  // Sorted by address, then by position, so that FieldIndex can binary-search.
  std::sort(FLookup.begin(), FLookup.end());
}

int TQuiltLines::FieldIndex(const TDataField* Field) const {
  const auto It = std::lower_bound(FLookup.begin(), FLookup.end(),
                                   std::pair<const TDataField*, size_t>(Field, 0));
  // The search key has position 0, the least any entry carries, so lower_bound lands on Field's
  // entry whenever it is present.
  return It == FLookup.end() || It->first != Field ? -1 : static_cast<int>(It->second);
}

void TQuiltLines::Describe(const std::vector<const std::vector<TQuiltPatch*>*>& Lists,
                           std::vector<TDescription>& Out, bool Keep) {
  const size_t FieldCount = FFields.size();
  Out.assign(Lists.size(), TDescription());
  // Every array in one block, counted first: long ones grown step by step cost more than the
  // counting.
  std::vector<std::vector<TBoundAt>> Bounds(FieldCount);
  {
    std::vector<size_t> BoundCount(FieldCount, 0);
    for (size_t l = 0; l < Lists.size(); ++l) {
      size_t SpanCount = 0;
      for (TQuiltPatch* P : *Lists[l])
        for (TQuiltField* QF : P->Fields().Items()) {
          const size_t Count = static_cast<size_t>(QF->Values().Count());
          const int f = FieldIndex(QF->GetField());
          SpanCount += Count;
          // Every field item is counted, even those the second pass skips, so the counts only
          // bound from above what is pushed: two bounds and one span an interval.
          if (f >= 0) BoundCount[static_cast<size_t>(f)] += 2 * Count;
        }
      Out[l].Spans.reserve(SpanCount);
    }
    for (size_t f = 0; f < FieldCount; ++f) Bounds[f].reserve(BoundCount[f]);
  }
  for (size_t l = 0; l < Lists.size(); ++l) {
    const std::vector<TQuiltPatch*>& Patches = *Lists[l];
    TDescription& D = Out[l];
    D.Ranges.assign(Patches.size() * FieldCount, TRange());
    D.Empties.assign(Patches.size(), 0);
    for (size_t i = 0; i < Patches.size(); ++i) {
      for (TQuiltField* QF : Patches[i]->Fields().Items()) {
        const TQuiltValueList& V = QF->Values();
        if (!V.IsRestricted()) continue;
        const int Count = V.Count();
        // A patch that accepts nothing on any field, seen or not, accepts no row.
        if (Count == 0) {
          D.Empties[i] = 1;
          // The patch's later fields are left undescribed; Empties marks that its ranges are not
          // to be read.
          break;
        }
        const int f = FieldIndex(QF->GetField());
        if (f < 0 || WholeLine(V)) continue;
        TRange& R = D.Ranges[i * FieldCount + static_cast<size_t>(f)];
        R.Kind = TQuiltMirror::mkList;
        R.First = static_cast<uint32_t>(D.Spans.size());
        R.Count = static_cast<uint32_t>(Count);
        std::vector<TBoundAt>& FieldBounds = Bounds[static_cast<size_t>(f)];
        for (int k = 0; k < Count; ++k) {
          const TQuiltBound &Lo = V.Get(k), &Hi = V.Get2(k);
          const uint32_t Span = static_cast<uint32_t>(D.Spans.size());
          D.Spans.push_back(SpanOf(Lo, Hi));
          const uint32_t List = static_cast<uint32_t>(l);
          // A bound is kept as its list and twice its span index (plus one for an end), not as a
          // pointer into Spans, which is still growing. The value pointers point into the patches,
          // which therefore must not change before Rank has run.
          if (!Lo.Infinite) FieldBounds.push_back({&Lo.Value, List, 2 * Span});
          if (!Hi.Infinite) FieldBounds.push_back({&Hi.Value, List, 2 * Span + 1});
        }
      }
    }
  }
  for (size_t f = 0; f < FieldCount; ++f) Rank(f, Bounds[f], Out, Keep);
}

void TQuiltLines::Rank(size_t Field, std::vector<TBoundAt>& Bounds, std::vector<TDescription>& Out,
                       bool Keep) {
  const TDataType& Type = *FTypes[Field];
  const auto PlaceOf = [&Out](const TBoundAt& B) -> TQuiltPlace& {
    TQuiltSpan& S = Out[B.List].Spans[B.Bound / 2];
    return B.Bound % 2 == 0 ? S.Lo : S.Hi;
  };
  // Values of a standard number type, all its own, keep their numbers. A field without values
  // ranks none: whatever is placed later shares the one gap of its line.
  bool Numbers = !Bounds.empty();
  // QuiltNumberOf writes straight into each place. If one value fails, the numbers already written
  // are overwritten by the ranking below.
  for (const TBoundAt& B : Bounds)
    if (!QuiltNumberOf(Type, *B.Value, PlaceOf(B).Number)) {
      Numbers = false;
      break;
    }
  // An empty Bounds leaves the field on ranks with nothing kept, so NumberOf later gives every
  // value 0.
  FNumbers[Field] = Numbers;
  if (Numbers) return;
  std::sort(Bounds.begin(), Bounds.end(), [&](const TBoundAt& a, const TBoundAt& b) {
    return CompareQuiltValues(Type, *a.Value, *b.Value) < 0;
  });
  // Equal values share a rank, and only the first of each is kept, so FRanked holds distinct
  // values in order. For example, text bounds c, a, c, f sort to a, c, c, f and get ranks 0, 1, 1,
  // 2, that is numbers 1, 3, 3, 5.
  int64_t Rank = 0;
  for (size_t k = 0; k < Bounds.size(); ++k) {
    const bool New =
        k == 0 || CompareQuiltValues(Type, *Bounds[k - 1].Value, *Bounds[k].Value) != 0;
    if (New && k > 0) ++Rank;
    if (New && Keep) FRanked[Field].push_back(*Bounds[k].Value);
    PlaceOf(Bounds[k]).Number = 2 * Rank + 1;
  }
}

bool TQuiltLines::NumberOf(size_t Field, const TValue& Value, int64_t& Number) const {
  const TDataType& Type = *FTypes[Field];
  // On a line of numbers the value's own number serves, and the call fails when it has none.
  if (FNumbers[Field]) return QuiltNumberOf(Type, Value, Number);
  const std::vector<TValue>& Values = FRanked[Field];
  const auto It = std::partition_point(Values.begin(), Values.end(), [&](const TValue& V) {
    return CompareQuiltValues(Type, V, Value) < 0;
  });
  // Rank counts the kept values below Value. With a, c, f kept, c gets 3 as when it was ranked; b,
  // unseen, gets 2, between a's 1 and c's 3; z gets 6, above f's 5.
  const int64_t Rank = It - Values.begin();
  Number =
      It != Values.end() && CompareQuiltValues(Type, *It, Value) == 0 ? 2 * Rank + 1 : 2 * Rank;
  return true;
}

bool TQuiltLines::Outline(TQuiltPatch& P, TRange* Ranges, std::vector<TQuiltSpan>& Spans,
                          bool& Empty) const {
  std::fill(Ranges, Ranges + FFields.size(), TRange());
  Empty = false;
  for (TQuiltField* QF : P.Fields().Items()) {
    const TQuiltValueList& V = QF->Values();
    if (!V.IsRestricted()) continue;
    const int Count = V.Count();
    if (Count == 0) {
      Empty = true;
      // An empty restriction decides the patch at once, as in Describe.
      return true;
    }
    const int f = FieldIndex(QF->GetField());
    if (f < 0 || WholeLine(V)) continue;
    TRange& R = Ranges[f];
    R.Kind = TQuiltMirror::mkList;
    R.First = static_cast<uint32_t>(Spans.size());
    R.Count = static_cast<uint32_t>(Count);
    for (int k = 0; k < Count; ++k) {
      const TQuiltBound &Lo = V.Get(k), &Hi = V.Get2(k);
      TQuiltSpan S = SpanOf(Lo, Hi);
      // Returns false as soon as a finite bound has no number; the spans of earlier intervals have
      // been appended by then.
      if ((!Lo.Infinite && !NumberOf(static_cast<size_t>(f), Lo.Value, S.Lo.Number)) ||
          (!Hi.Infinite && !NumberOf(static_cast<size_t>(f), Hi.Value, S.Hi.Number)))
        return false;
      Spans.push_back(S);
    }
  }
  return true;
}

}  // namespace translator
