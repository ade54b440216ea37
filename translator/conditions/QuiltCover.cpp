#include "translator/conditions/QuiltCover.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltMirror.h"
#include "translator/tables/DataField.h"

namespace translator {

namespace {

// The intervals of one patch on one field: Count spans from First, or kFree for a patch that
// leaves the field free.
constexpr uint32_t kFree = UINT32_MAX;
struct TRange {
  uint32_t First, Count;
};

// ---- The two forms of bounds. Each gives its bound and span, the two infinities, the bound
// right before a start and right after an end, and per field the orderings the sweep asks.

// Bounds read in place from interval lists: the value stays in its list; its number where the
// field's values are all numbers (QuiltNumberOf), read once.
struct TValueForm {
  struct TBound {
    const TValue* Value;
    int64_t Number;
    bool Inclusive;
    bool Infinite;
  };
  struct TSpan {
    TBound S, E;
  };
  static TBound Low() { return {nullptr, 0, true, true}; }
  static TBound High() { return {nullptr, 0, false, true}; }
  static const TBound& Lo(const TSpan& S) { return S.S; }
  static const TBound& Hi(const TSpan& S) { return S.E; }
  static TBound Opposite(const TBound& B) {
    return B.Infinite ? B : TBound{B.Value, B.Number, !B.Inclusive, false};
  }
  static TBound EndBefore(const TBound& Start) { return Opposite(Start); }
  static TBound StartAfter(const TBound& End) { return Opposite(End); }
  struct TOrder {
    const TDataType* Type;
    bool Numbers;
    int Values(const TBound& A, const TBound& B) const {
      if (Numbers) return A.Number < B.Number ? -1 : (A.Number > B.Number ? 1 : 0);
      return CompareQuiltValues(*Type, *A.Value, *B.Value);
    }
    auto By() const {
      return [this](const TBound& A, const TBound& B) { return Values(A, B); };
    }
    // A start after an end: nothing lies between them.
    bool Apart(const TBound& S, const TBound& E) const {
      return CompareQuiltStartEndBy(By(), S, E) > 0;
    }
    bool StartBefore(const TBound& A, const TBound& B) const {
      return CompareQuiltStartsBy(By(), A, B) < 0;
    }
    bool EndNotBefore(const TBound& A, const TBound& B) const {
      return CompareQuiltEndsBy(By(), A, B) >= 0;
    }
  };
};

// Bounds of numbers as places on their fields' lines (see TQuiltPlace), read from a mirror.
struct TPlaceForm {
  using TBound = TQuiltPlace;
  using TSpan = TQuiltSpan;
  static TBound Low() { return TQuiltPlace::Minus(); }
  static TBound High() { return TQuiltPlace::Plus(); }
  static const TBound& Lo(const TSpan& S) { return S.Lo; }
  static const TBound& Hi(const TSpan& S) { return S.Hi; }
  static TBound EndBefore(TBound Start) { return Start.Previous(); }
  static TBound StartAfter(TBound End) { return End.Next(); }
  struct TOrder {
    bool Apart(TBound S, TBound E) const { return E < S; }
    bool StartBefore(TBound A, TBound B) const { return A < B; }
    bool EndNotBefore(TBound A, TBound B) const { return !(A < B); }
  };
};

}  // namespace

// ---- The sweep ------------------------------------------------------------------------------

class TQuiltCoverTest::TSweep {
 public:
  virtual ~TSweep() = default;
  virtual bool Covers(bool BOverA, bool& Meet) = 0;
  size_t Count[2] = {0, 0};
  bool Universal[2] = {false, false};
};

namespace {

template <class F>
class TSweepOf : public TQuiltCoverTest::TSweep {
 public:
  using TBound = typename F::TBound;
  using TSpan = typename F::TSpan;
  using TOrder = typename F::TOrder;

  bool Covers(bool BOverA, bool& Meet) override;

 protected:
  // One quilt's patches: FieldCount ranges per patch over Spans, and the patches in the order
  // of their outermost start on the sweep's field (with that start and the outermost end).
  struct TSide {
    std::vector<TRange> Ranges;
    std::vector<TSpan> Own;  // the spans, where they are copies
    const TSpan* Spans = nullptr;
    size_t Count = 0;
    bool Universal = false;  // some patch leaves every field free
    std::vector<uint32_t> Order;
    std::vector<TBound> Lo, Hi;  // by patch
  };

  // Once both sides are described: the axis, the bounds on it and the order.
  void Finish();
  // Whether the field's values order each other (else the sweep cannot order the patches on
  // it, and every patch of one side is walked for each of the other).
  virtual bool Orderable(size_t) const { return true; }
  void ChooseAxis();
  void Bound(TSide& Side);
  virtual void Sort(TSide& Side) = 0;
  const TRange* RangesOf(const TSide& Side, uint32_t Patch) const {
    return Side.Ranges.data() + static_cast<size_t>(Patch) * FFields.size();
  }
  // Whether the piece (ranges over FPieceSpans) meets the patch on every field.
  bool Meets(const TRange* Piece, const TSide& Side, uint32_t Patch) const;
  bool MeetsOn(size_t Field, const TSpan* P, uint32_t PCount, const TSpan* Q,
               uint32_t QCount) const;
  // The pieces of the piece at Offset (in FPieces) outside the patch, appended to Out.
  void Cut(size_t Offset, const TSide& Side, uint32_t Patch, std::vector<TRange>& Out);
  // P ∩ Q and P \ Q on one field, appended to FPieceSpans (P may be the whole line).
  void Split(size_t Field, TRange P, const TSpan* Q, uint32_t QCount, TRange& In, TRange& Out);

  std::vector<TDataField*> FFields;
  std::vector<TOrder> FOrders;  // by field
  size_t FAxis = 0;             // the sweep's field
  bool FSorted = false;
  TSide FA, FB;
  // The pieces of the patch being cut: FieldCount ranges each, over FPieceSpans.
  std::vector<TSpan> FPieceSpans, FInSpans;
  std::vector<TRange> FPieces, FNext, FCut;
};

template <class F>
void TSweepOf<F>::Finish() {
  Count[0] = FA.Count;
  Count[1] = FB.Count;
  Universal[0] = FA.Universal;
  Universal[1] = FB.Universal;
  if (FFields.empty()) return;
  ChooseAxis();
  FSorted = Orderable(FAxis);
  Bound(FA);
  Bound(FB);
  Sort(FA);
  Sort(FB);
}

template <class F>
void TSweepOf<F>::ChooseAxis() {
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
    const TOrder& Order = FOrders[f];
    size_t Reaching = 0;
    for (uint32_t a : SA) {
      const TRange RA = RangesOf(FA, a)[f];
      for (uint32_t b : SB) {
        const TRange RB = RangesOf(FB, b)[f];
        Reaching +=
            RA.Count == kFree || RB.Count == kFree ||
            (!Order.Apart(F::Lo(FA.Spans[RA.First]), F::Hi(FB.Spans[RB.First + RB.Count - 1])) &&
             !Order.Apart(F::Lo(FB.Spans[RB.First]), F::Hi(FA.Spans[RA.First + RA.Count - 1])));
      }
    }
    if (Reaching < Best) {
      Best = Reaching;
      FAxis = f;
    }
  }
}

template <class F>
void TSweepOf<F>::Bound(TSide& Side) {
  Side.Lo.resize(Side.Count);
  Side.Hi.resize(Side.Count);
  for (uint32_t p = 0; p < Side.Count; ++p) {
    const TRange R = RangesOf(Side, p)[FAxis];
    Side.Lo[p] = R.Count == kFree ? F::Low() : F::Lo(Side.Spans[R.First]);
    Side.Hi[p] = R.Count == kFree ? F::High() : F::Hi(Side.Spans[R.First + R.Count - 1]);
  }
}

template <class F>
bool TSweepOf<F>::MeetsOn(size_t Field, const TSpan* P, uint32_t PCount, const TSpan* Q,
                          uint32_t QCount) const {
  const TOrder& Order = FOrders[Field];
  uint32_t i = 0, j = 0;
  while (i < PCount && j < QCount) {
    if (Order.Apart(F::Lo(Q[j]), F::Hi(P[i])))
      ++i;  // Q's interval starts after P's ends
    else if (Order.Apart(F::Lo(P[i]), F::Hi(Q[j])))
      ++j;
    else
      return true;
  }
  return false;
}

template <class F>
bool TSweepOf<F>::Meets(const TRange* Piece, const TSide& Side, uint32_t Patch) const {
  const TRange* Other = RangesOf(Side, Patch);
  for (size_t f = 0; f < FFields.size(); ++f) {
    if (Piece[f].Count == kFree || Other[f].Count == kFree) continue;
    if (!MeetsOn(f, FPieceSpans.data() + Piece[f].First, Piece[f].Count,
                 Side.Spans + Other[f].First, Other[f].Count))
      return false;
  }
  return true;
}

template <class F>
void TSweepOf<F>::Split(size_t Field, TRange P, const TSpan* Q, uint32_t QCount, TRange& In,
                        TRange& Out) {
  const TOrder& Order = FOrders[Field];
  // The results go to the end of the spans, which may move them: P's are read by place.
  std::vector<TSpan>& InSpans = FInSpans;
  InSpans.clear();
  const size_t OutFirst = FPieceSpans.size();
  const uint32_t PCount = P.Count == kFree ? 1 : P.Count;
  uint32_t j = 0;
  for (uint32_t i = 0; i < PCount; ++i) {
    const TSpan X = P.Count == kFree ? TSpan{F::Low(), F::High()} : FPieceSpans[P.First + i];
    TBound Start = F::Lo(X);
    bool Left = true;
    while (j < QCount && Order.Apart(Start, F::Hi(Q[j]))) ++j;
    uint32_t k = j;
    // Every interval of Q that starts before X ends takes its part of X.
    while (Left && k < QCount && !Order.Apart(F::Lo(Q[k]), F::Hi(X))) {
      const TSpan& Y = Q[k];
      const bool Before = Order.StartBefore(Start, F::Lo(Y));
      if (Before) FPieceSpans.push_back(TSpan{Start, F::EndBefore(F::Lo(Y))});
      const TBound Later = Before ? F::Lo(Y) : Start;
      if (Order.EndNotBefore(F::Hi(Y), F::Hi(X))) {
        InSpans.push_back(TSpan{Later, F::Hi(X)});
        Left = false;
      } else {
        InSpans.push_back(TSpan{Later, F::Hi(Y)});
        Start = F::StartAfter(F::Hi(Y));
        ++k;
      }
    }
    if (Left) FPieceSpans.push_back(TSpan{Start, F::Hi(X)});
    j = k;
  }
  Out = {static_cast<uint32_t>(OutFirst), static_cast<uint32_t>(FPieceSpans.size() - OutFirst)};
  In = {static_cast<uint32_t>(FPieceSpans.size()), static_cast<uint32_t>(InSpans.size())};
  FPieceSpans.insert(FPieceSpans.end(), InSpans.begin(), InSpans.end());
}

template <class F>
void TSweepOf<F>::Cut(size_t Offset, const TSide& Side, uint32_t Patch, std::vector<TRange>& Out) {
  // On each field the other patch restricts in turn: the piece's part outside it becomes a
  // piece of its own, and the piece goes on with its part inside (it meets on every field).
  const size_t FieldCount = FFields.size();
  FCut.assign(FPieces.begin() + static_cast<std::ptrdiff_t>(Offset),
              FPieces.begin() + static_cast<std::ptrdiff_t>(Offset + FieldCount));
  const TRange* Other = RangesOf(Side, Patch);
  for (size_t f = 0; f < FieldCount; ++f) {
    if (Other[f].Count == kFree) continue;
    TRange In, Rest;
    Split(f, FCut[f], Side.Spans + Other[f].First, Other[f].Count, In, Rest);
    if (Rest.Count > 0) {
      const size_t First = Out.size();
      Out.insert(Out.end(), FCut.begin(), FCut.end());
      Out[First + f] = Rest;
    }
    FCut[f] = In;
  }
}

template <class F>
bool TSweepOf<F>::Covers(bool BOverA, bool& Meet) {
  const TSide& K = BOverA ? FB : FA;  // the covering side
  const TSide& C = BOverA ? FA : FB;  // the covered one
  const size_t FieldCount = FFields.size();
  Meet = false;
  bool Covered = true;
  // The covering patches whose outermost bounds on the sweep's field may still reach the
  // covered patch at hand: those that end before it starts end before every later one starts.
  std::vector<uint32_t> Active;
  size_t Next = 0;
  const TOrder Axis = FFields.empty() ? TOrder() : FOrders[FAxis];
  if (!FSorted)
    for (uint32_t a = 0; a < K.Count; ++a) Active.push_back(a);
  for (size_t q = 0; q < C.Count; ++q) {
    const uint32_t b = FSorted ? C.Order[q] : static_cast<uint32_t>(q);
    if (FSorted) {
      size_t Kept = 0;
      for (uint32_t a : Active)
        if (!Axis.Apart(C.Lo[b], K.Hi[a])) Active[Kept++] = a;
      Active.resize(Kept);
      for (; Next < K.Count && !Axis.Apart(K.Lo[K.Order[Next]], C.Hi[b]); ++Next)
        if (!Axis.Apart(C.Lo[b], K.Hi[K.Order[Next]])) Active.push_back(K.Order[Next]);
    }
    // B's patch as the one piece to cut.
    FPieceSpans.clear();
    FPieces.assign(RangesOf(C, b), RangesOf(C, b) + FieldCount);
    for (TRange& R : FPieces) {
      if (R.Count == kFree) continue;
      const uint32_t First = static_cast<uint32_t>(FPieceSpans.size());
      FPieceSpans.insert(FPieceSpans.end(), C.Spans + R.First, C.Spans + R.First + R.Count);
      R.First = First;
    }
    for (uint32_t a : Active) {
      if (FSorted && Axis.Apart(K.Lo[a], C.Hi[b])) continue;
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

// ---- Views of the patch objects ---------------------------------------------------------------

bool IsNaN(const TValueForm::TBound& B) {
  return !B.Infinite && B.Value->DataType &&
         B.Value->DataType->NumberBytes() == TDataType::nbDouble &&
         std::isnan(ReadData<double>(*B.Value));
}

class TValueSweep : public TSweepOf<TValueForm> {
 public:
  TValueSweep(TQuilt& A, TQuilt& B, const TDataFieldSet* Fields) {
    for (TQuilt* Q : {&A, &B})
      for (int i = 0; i < Q->PatchCount(); ++i)
        for (TQuiltField* QF : Q->Patches(i)->Fields().Items()) {
          TDataField* Field = QF->GetField();
          if (TDataFieldSet::Contains(Fields, Field) &&
              std::find(FFields.begin(), FFields.end(), Field) == FFields.end())
            FFields.push_back(Field);
        }
    for (TDataField* Field : FFields)
      FOrders.push_back({&TDataType::Existing(Field->DataType()), true});
    FNaN.assign(FFields.size(), 0);
    Describe(A, FA);
    Describe(B, FB);
    Finish();
  }

 private:
  // A NaN orders against nothing.
  bool Orderable(size_t Field) const override { return !FNaN[Field]; }
  void Describe(TQuilt& Q, TSide& Side);
  TBound Flat(size_t Field, const TQuiltBound& B);
  void Sort(TSide& Side) override;

  std::vector<uint8_t> FNaN;  // by field: some value orders against nothing
};

void TValueSweep::Describe(TQuilt& Q, TSide& Side) {
  const size_t FieldCount = FFields.size();
  Side.Ranges.reserve(static_cast<size_t>(Q.PatchCount()) * FieldCount);
  Side.Own.reserve(static_cast<size_t>(Q.PatchCount()) * FieldCount);
  for (int i = 0; i < Q.PatchCount(); ++i) {
    const size_t SpanCount = Side.Own.size();
    const size_t First = Side.Ranges.size();
    Side.Ranges.resize(First + FieldCount, TRange{0, kFree});
    bool Empty = false, Free = true;
    for (TQuiltField* QF : Q.Patches(i)->Fields().Items()) {
      const auto It = std::find(FFields.begin(), FFields.end(), QF->GetField());
      const TQuiltValueList& V = QF->Values();
      if (!V.IsRestricted()) continue;
      const int Count = V.Count();
      // A patch that accepts nothing on any field, seen or not, accepts no row.
      if (Count == 0) {
        Empty = true;
        break;
      }
      if (It == FFields.end()) continue;  // a field the test does not see
      if (Count == 1 && V.Get(0).Infinite && V.Get2(0).Infinite) continue;  // the whole line
      Free = false;
      TRange& R = Side.Ranges[First + static_cast<size_t>(It - FFields.begin())];
      R.First = static_cast<uint32_t>(Side.Own.size());
      R.Count = static_cast<uint32_t>(Count);
      const size_t f = static_cast<size_t>(It - FFields.begin());
      for (int k = 0; k < Count; ++k) Side.Own.push_back({Flat(f, V.Get(k)), Flat(f, V.Get2(k))});
    }
    if (Empty) {  // accepts nothing: it takes no part
      Side.Own.resize(SpanCount);
      Side.Ranges.resize(First);
      continue;
    }
    Side.Universal = Side.Universal || Free;
    ++Side.Count;
  }
  Side.Spans = Side.Own.data();
}

TValueSweep::TBound TValueSweep::Flat(size_t Field, const TQuiltBound& B) {
  TBound Result{&B.Value, 0, B.Inclusive, B.Infinite};
  if (!B.Infinite && !QuiltNumberOf(*FOrders[Field].Type, B.Value, Result.Number)) {
    FOrders[Field].Numbers = false;
    if (IsNaN(Result)) FNaN[Field] = 1;
  }
  return Result;
}

void TValueSweep::Sort(TSide& Side) {
  Side.Order.resize(Side.Count);
  for (uint32_t p = 0; p < Side.Count; ++p) Side.Order[p] = p;
  if (!FSorted) return;
  const TOrder& Order = FOrders[FAxis];
  std::sort(Side.Order.begin(), Side.Order.end(),
            [&](uint32_t a, uint32_t b) { return Order.StartBefore(Side.Lo[a], Side.Lo[b]); });
}

// ---- Views of the mirrors ----------------------------------------------------------------------

class TPlaceSweep : public TSweepOf<TPlaceForm> {
 public:
  TPlaceSweep(const TQuiltMirror& A, const TQuiltMirror& B, const TDataFieldSet* Fields) {
    for (const TQuiltMirror* M : {&A, &B})
      for (TDataField* Field : M->Fields())
        if (TDataFieldSet::Contains(Fields, Field) &&
            std::find(FFields.begin(), FFields.end(), Field) == FFields.end())
          FFields.push_back(Field);
    FOrders.resize(FFields.size());
    Describe(A, FA);
    Describe(B, FB);
    Finish();
  }

 private:
  void Describe(const TQuiltMirror& M, TSide& Side);
  void Sort(TSide& Side) override;
};

void TPlaceSweep::Describe(const TQuiltMirror& M, TSide& Side) {
  // The mirror's fields in their places among the sweep's (none: outside the fields seen). The
  // ranges read the mirror's spans where they are.
  const size_t MirrorFields = M.FieldCount();
  std::vector<int> Place(MirrorFields);
  for (size_t m = 0; m < MirrorFields; ++m) {
    const auto It = std::find(FFields.begin(), FFields.end(), M.Fields()[m]);
    Place[m] = It == FFields.end() ? -1 : static_cast<int>(It - FFields.begin());
  }
  const size_t FieldCount = FFields.size();
  Side.Ranges.assign(M.PatchCount() * FieldCount, TRange{0, kFree});
  Side.Spans = M.Spans();
  TRange* Out = Side.Ranges.data();
  for (size_t i = 0; i < M.PatchCount(); ++i) {
    const TQuiltMirror::TRange* R = M.RangesOf(i);
    bool Empty = false, Free = true;
    // The fields in the patch's own order, as the view of the objects walks them.
    for (size_t m = 0; m < MirrorFields; ++m) {
      const TQuiltMirror::TRange& G = R[m];
      if (G.Kind != TQuiltMirror::mkList) continue;
      // A patch that accepts nothing on any field, seen or not, accepts no row.
      if (G.Count == 0) {
        Empty = true;
        break;
      }
      if (Place[m] < 0) continue;
      if (G.Whole) continue;
      Free = false;
      Out[Place[m]] = TRange{G.First, G.Count};
    }
    if (Empty) {  // accepts nothing: it takes no part
      std::fill(Out, Out + FieldCount, TRange{0, kFree});
      continue;
    }
    Side.Universal = Side.Universal || Free;
    ++Side.Count;
    Out += FieldCount;
  }
  Side.Ranges.resize(Side.Count * FieldCount);
}

void TPlaceSweep::Sort(TSide& Side) {
  // Places sort as they compare; with each its patch beside it.
  struct TKey {
    TQuiltPlace Place;
    uint32_t Patch;
  };
  std::vector<TKey> Keys(Side.Count);
  for (uint32_t p = 0; p < Side.Count; ++p) Keys[p] = {Side.Lo[p], p};
  std::sort(Keys.begin(), Keys.end(),
            [](const TKey& a, const TKey& b) { return a.Place < b.Place; });
  Side.Order.resize(Side.Count);
  for (uint32_t p = 0; p < Side.Count; ++p) Side.Order[p] = Keys[p].Patch;
}

}  // namespace

// ---- The test --------------------------------------------------------------------------------

TQuiltCoverTest::TQuiltCoverTest(TQuilt& A, TQuilt& B, const TDataFieldSet* Fields) {
  // Quilts of numbers are read from their mirrors, in flat arrays, instead of their patches.
  const TQuiltMirror* MA = A.NumberMirror();
  const TQuiltMirror* MB = MA ? B.NumberMirror() : nullptr;
  if (MA && MB)
    FSweep = std::make_unique<TPlaceSweep>(*MA, *MB, Fields);
  else
    FSweep = std::make_unique<TValueSweep>(A, B, Fields);
}

TQuiltCoverTest::~TQuiltCoverTest() = default;

bool TQuiltCoverTest::Covers(bool BOverA, bool& Meet) { return FSweep->Covers(BOverA, Meet); }

bool TQuiltCoverTest::IsEmpty(bool Second) const { return FSweep->Count[Second ? 1 : 0] == 0; }

bool TQuiltCoverTest::IsUniversal(bool Second) const { return FSweep->Universal[Second ? 1 : 0]; }

}  // namespace translator
