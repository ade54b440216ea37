#include "translator/conditions/QuiltCover.h"

#include <algorithm>
#include <cmath>

#include "translator/conditions/Quilt.h"
#include "translator/tables/DataField.h"

namespace translator {

using TBound = TQuiltCoverTest::TBound;
using TSpan = TQuiltCoverTest::TSpan;

inline const TValue& ValueOf(const TBound& B) { return *B.Value; }

namespace {
constexpr TBound kLow{nullptr, 0, true, true};
constexpr TBound kHigh{nullptr, 0, false, true};

TBound Opposite(const TBound& B) {
  return B.Infinite ? B : TBound{B.Value, B.Number, !B.Inclusive, false};
}

bool IsNaN(const TBound& B) {
  return !B.Infinite && B.Value->DataType &&
         B.Value->DataType->NumberBytes() == TDataType::nbDouble &&
         std::isnan(ReadData<double>(*B.Value));
}
}  // namespace

TQuiltCoverTest::TQuiltCoverTest(TQuilt& A, TQuilt& B, const TDataFieldSet* Fields) {
  for (TQuilt* Q : {&A, &B})
    for (int i = 0; i < Q->PatchCount(); ++i)
      for (TQuiltField* QF : Q->Patches(i)->Fields().Items()) {
        TDataField* F = QF->GetField();
        if (TDataFieldSet::Contains(Fields, F) &&
            std::find(FFields.begin(), FFields.end(), F) == FFields.end())
          FFields.push_back(F);
      }
  for (TDataField* F : FFields) FTypes.push_back(&TDataType::Existing(F->DataType()));
  FNumbers.assign(FFields.size(), 1);
  FNaN.assign(FFields.size(), 0);
  Describe(A, FA);
  Describe(B, FB);
  if (FFields.empty()) return;
  ChooseAxis();
  // Values that do not order each other leave the sweep without a usable order.
  FSorted = !FNaN[FAxis];
  Bound(FA);
  Bound(FB);
  Sort(FA);
  Sort(FB);
}

void TQuiltCoverTest::ChooseAxis() {
  // The sweep runs on the field where the fewest patches of the two quilts reach each other:
  // that of a few patches of each, spread over the quilts, is counted.
  constexpr size_t kSample = 16;
  auto Sample = [&](const TSide& S) {
    std::vector<uint32_t> Result;
    const size_t Step = std::max<size_t>(1, S.Count / kSample);
    for (size_t p = 0; p < S.Count && Result.size() < kSample; p += Step)
      Result.push_back(static_cast<uint32_t>(p));
    return Result;
  };
  const std::vector<uint32_t> SA = Sample(FA), SB = Sample(FB);
  size_t Best = SIZE_MAX;
  for (size_t f = 0; f < FFields.size(); ++f) {
    const auto Values = ValuesOf(f);
    size_t Reaching = 0;
    for (uint32_t a : SA) {
      const TRange RA = RangesOf(FA, a)[f];
      for (uint32_t b : SB) {
        const TRange RB = RangesOf(FB, b)[f];
        Reaching += RA.Count == kFree || RB.Count == kFree ||
                    (CompareQuiltStartEndBy(Values, FA.Spans[RA.First].S,
                                            FB.Spans[RB.First + RB.Count - 1].E) <= 0 &&
                     CompareQuiltStartEndBy(Values, FB.Spans[RB.First].S,
                                            FA.Spans[RA.First + RA.Count - 1].E) <= 0);
      }
    }
    if (Reaching < Best) {
      Best = Reaching;
      FAxis = f;
    }
  }
}

TQuiltCoverTest::~TQuiltCoverTest() = default;

void TQuiltCoverTest::Describe(TQuilt& Q, TSide& Side) {
  const size_t FieldCount = FFields.size();
  Side.Ranges.reserve(static_cast<size_t>(Q.PatchCount()) * FieldCount);
  Side.Spans.reserve(static_cast<size_t>(Q.PatchCount()) * FieldCount);
  for (int i = 0; i < Q.PatchCount(); ++i) {
    const size_t SpanCount = Side.Spans.size();
    const size_t First = Side.Ranges.size();
    Side.Ranges.resize(First + FieldCount, TRange{0, kFree});
    bool Empty = false, Free = true;
    for (TQuiltField* QF : Q.Patches(i)->Fields().Items()) {
      const auto It = std::find(FFields.begin(), FFields.end(), QF->GetField());
      const TQuiltValueList& V = QF->Values();
      if (It == FFields.end()) {  // a field the test does not see
        FHiddenEmpty = FHiddenEmpty || (V.IsRestricted() && V.Count() == 0);
        continue;
      }
      if (!V.IsRestricted()) continue;
      const int Count = V.Count();
      if (Count == 0) {
        Empty = true;
        break;
      }
      if (Count == 1 && V.Get(0).Infinite && V.Get2(0).Infinite) continue;  // the whole line
      Free = false;
      TRange& R = Side.Ranges[First + static_cast<size_t>(It - FFields.begin())];
      R.First = static_cast<uint32_t>(Side.Spans.size());
      R.Count = static_cast<uint32_t>(Count);
      const size_t f = static_cast<size_t>(It - FFields.begin());
      for (int k = 0; k < Count; ++k) Side.Spans.push_back({Flat(f, V.Get(k)), Flat(f, V.Get2(k))});
    }
    if (Empty) {  // accepts nothing: it takes no part
      Side.Spans.resize(SpanCount);
      Side.Ranges.resize(First);
      continue;
    }
    Side.Universal = Side.Universal || Free;
    ++Side.Count;
  }
}

TBound TQuiltCoverTest::Flat(size_t Field, const TQuiltBound& B) {
  TBound Result{&B.Value, 0, B.Inclusive, B.Infinite};
  if (!B.Infinite && !QuiltNumberOf(*FTypes[Field], B.Value, Result.Number)) {
    FNumbers[Field] = 0;
    if (IsNaN(Result)) FNaN[Field] = 1;
  }
  return Result;
}

void TQuiltCoverTest::Bound(TSide& Side) {
  Side.Lo.resize(Side.Count);
  Side.Hi.resize(Side.Count);
  for (uint32_t p = 0; p < Side.Count; ++p) {
    const TRange R = RangesOf(Side, p)[FAxis];
    Side.Lo[p] = R.Count == kFree ? kLow : Side.Spans[R.First].S;
    Side.Hi[p] = R.Count == kFree ? kHigh : Side.Spans[R.First + R.Count - 1].E;
  }
}

void TQuiltCoverTest::Sort(TSide& Side) {
  Side.Order.resize(Side.Count);
  for (uint32_t p = 0; p < Side.Count; ++p) Side.Order[p] = p;
  if (!FSorted) return;
  const auto Values = ValuesOf(FAxis);
  std::sort(Side.Order.begin(), Side.Order.end(), [&](uint32_t a, uint32_t b) {
    return CompareQuiltStartsBy(Values, Side.Lo[a], Side.Lo[b]) < 0;
  });
}

bool TQuiltCoverTest::MeetsOn(size_t Field, const TSpan* P, uint32_t PCount, const TSpan* Q,
                              uint32_t QCount) const {
  const auto Values = ValuesOf(Field);
  uint32_t i = 0, j = 0;
  while (i < PCount && j < QCount) {
    if (CompareQuiltStartEndBy(Values, Q[j].S, P[i].E) > 0)
      ++i;  // Q's interval starts after P's ends
    else if (CompareQuiltStartEndBy(Values, P[i].S, Q[j].E) > 0)
      ++j;
    else
      return true;
  }
  return false;
}

bool TQuiltCoverTest::Meets(const TRange* Piece, const TSide& Side, uint32_t Patch) const {
  const TRange* Other = RangesOf(Side, Patch);
  for (size_t f = 0; f < FFields.size(); ++f) {
    if (Piece[f].Count == kFree || Other[f].Count == kFree) continue;
    if (!MeetsOn(f, FPieceSpans.data() + Piece[f].First, Piece[f].Count,
                 Side.Spans.data() + Other[f].First, Other[f].Count))
      return false;
  }
  return true;
}

void TQuiltCoverTest::Split(size_t Field, TRange P, const TSpan* Q, uint32_t QCount, TRange& In,
                            TRange& Out) {
  const auto Values = ValuesOf(Field);
  // The results go to the end of the spans, which may move them: P's are read by place.
  std::vector<TSpan>& InSpans = FInSpans;
  InSpans.clear();
  const size_t OutFirst = FPieceSpans.size();
  const uint32_t PCount = P.Count == kFree ? 1 : P.Count;
  uint32_t j = 0;
  for (uint32_t i = 0; i < PCount; ++i) {
    const TSpan X = P.Count == kFree ? TSpan{kLow, kHigh} : FPieceSpans[P.First + i];
    TBound Start = X.S;
    bool Left = true;
    while (j < QCount && CompareQuiltStartEndBy(Values, Start, Q[j].E) > 0) ++j;
    uint32_t k = j;
    // Every interval of Q that starts before X ends takes its part of X.
    while (Left && k < QCount && CompareQuiltStartEndBy(Values, Q[k].S, X.E) <= 0) {
      const TSpan& Y = Q[k];
      const bool Before = CompareQuiltStartsBy(Values, Start, Y.S) < 0;
      if (Before) FPieceSpans.push_back({Start, Opposite(Y.S)});
      const TBound& Later = Before ? Y.S : Start;
      if (CompareQuiltEndsBy(Values, Y.E, X.E) >= 0) {
        InSpans.push_back({Later, X.E});
        Left = false;
      } else {
        InSpans.push_back({Later, Y.E});
        Start = Opposite(Y.E);
        ++k;
      }
    }
    if (Left) FPieceSpans.push_back({Start, X.E});
    j = k;
  }
  Out = {static_cast<uint32_t>(OutFirst), static_cast<uint32_t>(FPieceSpans.size() - OutFirst)};
  In = {static_cast<uint32_t>(FPieceSpans.size()), static_cast<uint32_t>(InSpans.size())};
  FPieceSpans.insert(FPieceSpans.end(), InSpans.begin(), InSpans.end());
}

void TQuiltCoverTest::Cut(size_t Offset, const TSide& Side, uint32_t Patch,
                          std::vector<TRange>& Out) {
  // On each field the other patch restricts in turn: the piece's part outside it becomes a
  // piece of its own, and the piece goes on with its part inside (it meets on every field).
  const size_t FieldCount = FFields.size();
  FCut.assign(FPieces.begin() + static_cast<std::ptrdiff_t>(Offset),
              FPieces.begin() + static_cast<std::ptrdiff_t>(Offset + FieldCount));
  const TRange* Other = RangesOf(Side, Patch);
  for (size_t f = 0; f < FieldCount; ++f) {
    if (Other[f].Count == kFree) continue;
    TRange In, Rest;
    Split(f, FCut[f], Side.Spans.data() + Other[f].First, Other[f].Count, In, Rest);
    if (Rest.Count > 0) {
      const size_t First = Out.size();
      Out.insert(Out.end(), FCut.begin(), FCut.end());
      Out[First + f] = Rest;
    }
    FCut[f] = In;
  }
}

bool TQuiltCoverTest::Covers(bool BOverA, bool& Meet) {
  const TSide& K = BOverA ? FB : FA;  // the covering side
  const TSide& C = BOverA ? FA : FB;  // the covered one
  const size_t FieldCount = FFields.size();
  Meet = false;
  bool Covered = true;
  // The covering patches whose outermost bounds on the sweep's field may still reach the
  // covered patch at hand: those that end before it starts end before every later one starts.
  std::vector<uint32_t> Active;
  size_t Next = 0;
  const auto Axis = ValuesOf(FAxis);
  if (!FSorted)
    for (uint32_t a = 0; a < K.Count; ++a) Active.push_back(a);
  for (size_t q = 0; q < C.Count; ++q) {
    const uint32_t b = FSorted ? C.Order[q] : static_cast<uint32_t>(q);
    if (FSorted) {
      size_t Kept = 0;
      for (uint32_t a : Active)
        if (CompareQuiltStartEndBy(Axis, C.Lo[b], K.Hi[a]) <= 0) Active[Kept++] = a;
      Active.resize(Kept);
      for (; Next < K.Count && CompareQuiltStartEndBy(Axis, K.Lo[K.Order[Next]], C.Hi[b]) <= 0;
           ++Next)
        if (CompareQuiltStartEndBy(Axis, C.Lo[b], K.Hi[K.Order[Next]]) <= 0)
          Active.push_back(K.Order[Next]);
    }
    // B's patch as the one piece to cut.
    FPieceSpans.clear();
    FPieces.assign(RangesOf(C, b), RangesOf(C, b) + FieldCount);
    for (TRange& R : FPieces) {
      if (R.Count == kFree) continue;
      const uint32_t First = static_cast<uint32_t>(FPieceSpans.size());
      FPieceSpans.insert(FPieceSpans.end(), C.Spans.begin() + R.First,
                         C.Spans.begin() + R.First + R.Count);
      R.First = First;
    }
    for (uint32_t a : Active) {
      if (FSorted && CompareQuiltStartEndBy(Axis, K.Lo[a], C.Hi[b]) > 0) continue;
      if (!Covered) {
        // Only whether the two meet is left to tell.
        if (Meets(FPieces.data(), K, a)) {
          Meet = true;
          return false;
        }
        continue;
      }
      FNext.clear();
      for (size_t o = 0; o < FPieces.size(); o += FieldCount) {
        if (!Meets(FPieces.data() + o, K, a)) {
          FNext.insert(FNext.end(), FPieces.begin() + static_cast<std::ptrdiff_t>(o),
                       FPieces.begin() + static_cast<std::ptrdiff_t>(o + FieldCount));
          continue;
        }
        Meet = true;
        Cut(o, K, a, FNext);
      }
      FPieces.swap(FNext);
      if (FPieces.empty()) break;
    }
    if (Covered && !FPieces.empty()) {
      // A piece is left: not covered. Whether they meet may still be open.
      Covered = false;
      if (Meet) return false;
    }
  }
  return Covered;
}

}  // namespace translator
