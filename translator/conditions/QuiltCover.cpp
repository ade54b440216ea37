#include "translator/conditions/QuiltCover.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltIndex.h"
#include "translator/conditions/QuiltLines.h"
#include "translator/conditions/QuiltMirror.h"
#include "translator/tables/DataField.h"

namespace translator {

namespace {

using TMirrorRange = TQuiltMirror::TRange;

// A covering quilt of fewer patches than this has them tried in turn: an index would not pay.
constexpr size_t kIndexed = 32;
// A larger one of numbers is first asked through the index its mirror keeps in step with its
// patches, which grows in runs of several sizes, each asked in turn; after a share of its
// patches in questions, through the mirror's settled index (one run, made once until the quilt
// changes). Other quilts try their patches in turn for a few questions, then make an index for
// the test. Either pays for the many questions to come.
constexpr size_t kTriedQuestions = 8;
constexpr size_t kKeptShare = 16;

// The spans of a patch or piece on one field of the test: Count from First, or kFree for a
// field it leaves free.
constexpr uint32_t kFree = UINT32_MAX;
struct TRange {
  uint32_t First, Count;
  bool Free() const { return Count == kFree; }
};

// One quilt's patches seen on the test's fields: its mirror's arrays, or its patch objects
// described on lines made for the values of both quilts (one range for each of the test's
// fields).
struct TSide {
  TQuilt* Quilt = nullptr;
  const TQuiltMirror* Mirror = nullptr;
  std::vector<int> Place;  // by field of the test: its place among a patch's ranges, -1: none
  // Without a mirror: Stride ranges a patch.
  TQuiltLines::TDescription Own;
  size_t Stride = 0;
  size_t Patches = 0;
  bool Empty = true;       // no patch accepts something on every field
  bool Universal = false;  // some patch that accepts something leaves every field seen free
  // The index that lists the patches that may meet a piece (nil: they are tried in turn): the
  // mirror's kept in step, whose records are patches by their place (Kept), or one whose records
  // are the patches' numbers (the mirror's settled one, or OwnIndex). Its fields are the first of
  // a patch's ranges, each the field of the test in IndexField (-1: none). Questions: those asked
  // before the second.
  bool Asked = false;
  const TQuiltIndex* Index = nullptr;
  bool Kept = false;
  std::unique_ptr<TQuiltIndex> OwnIndex;
  std::vector<int> IndexField;
  bool Second = false;
  size_t Questions = 0, Budget = 0;

  const TQuiltSpan* Spans() const { return Mirror ? Mirror->Spans() : Own.Spans.data(); }
  const TMirrorRange* RangesOf(size_t Patch) const {
    return Mirror ? Mirror->RangesOf(Patch) : Own.Ranges.data() + Patch * Stride;
  }
  bool EmptyAt(size_t Patch) const {
    return Mirror ? Mirror->Patch(Patch).Empty : Own.Empties[Patch] != 0;
  }
  size_t PatchOf(uint32_t Record) const {
    return Kept ? static_cast<size_t>(Mirror->Place(Record)) : Record;
  }
  // The patch's spans on a field of the test.
  TRange On(const TMirrorRange* Ranges, size_t Field) const {
    const int m = Place[Field];
    if (m < 0) return {0, kFree};
    const TMirrorRange& R = Ranges[m];
    if (R.Kind != TQuiltMirror::mkList || R.Whole) return {0, kFree};
    return {R.First, R.Count};
  }
};

}  // namespace

struct TQuiltCoverTest::TWork {
  std::vector<TDataField*> Fields;
  TSide Sides[2];
  // The pieces of the patch being cut, Fields.size() ranges each over PieceSpans: Stack holds
  // those still to be tried, Piece the one at hand, Cut its part inside the cutting patch.
  std::vector<TQuiltSpan> PieceSpans, In, Rest;
  std::vector<TRange> Stack, Piece, Cut;
  std::vector<TMirrorRange> Query;

  void DescribeMirrors(TQuilt& A, const TQuiltMirror& MA, TQuilt& B, const TQuiltMirror& MB,
                       const TDataFieldSet* Fields);
  void DescribeObjects(TQuilt& A, TQuilt& B, const TDataFieldSet* Fields);
  void Finish(TSide& S) const;
  // The index the side is first asked through, and the one after a few questions.
  void FirstIndex(TSide& K);
  void SecondIndex(TSide& K);
  // A patch of K that holds (Hold) or meets the piece, -1 when there is none.
  int Find(TSide& K, const TRange* P, bool Hold);
  bool Meets(const TRange* P, const TSide& K, size_t Patch) const;
  bool Holds(const TRange* P, const TSide& K, size_t Patch) const;
  // The parts of Piece outside K's patch pushed as pieces of their own (one a span).
  void CutBy(const TSide& K, size_t Patch);
  bool Covers(bool BOverA, bool& Meet);
};

// ---- Views
// ---------------------------------------------------------------------------------------

void TQuiltCoverTest::TWork::DescribeMirrors(TQuilt& A, const TQuiltMirror& MA, TQuilt& B,
                                             const TQuiltMirror& MB, const TDataFieldSet* Seen) {
  for (const TQuiltMirror* M : {&MA, &MB})
    for (TDataField* Field : M->Fields())
      if (TDataFieldSet::Contains(Seen, Field) &&
          std::find(Fields.begin(), Fields.end(), Field) == Fields.end())
        Fields.push_back(Field);
  for (int s = 0; s < 2; ++s) {
    TSide& S = Sides[s];
    S.Quilt = s == 0 ? &A : &B;
    S.Mirror = s == 0 ? &MA : &MB;
    S.Patches = S.Mirror->PatchCount();
    for (TDataField* Field : Fields) S.Place.push_back(S.Mirror->FieldIndex(Field));
    Finish(S);
  }
}

void TQuiltCoverTest::TWork::DescribeObjects(TQuilt& A, TQuilt& B, const TDataFieldSet* Seen) {
  for (TQuilt* Q : {&A, &B})
    for (int i = 0; i < Q->PatchCount(); ++i)
      for (TQuiltField* QF : Q->Patches(i)->Fields().Items()) {
        TDataField* Field = QF->GetField();
        if (TDataFieldSet::Contains(Seen, Field) &&
            std::find(Fields.begin(), Fields.end(), Field) == Fields.end())
          Fields.push_back(Field);
      }
  const size_t FieldCount = Fields.size();
  TQuiltLines Lines(Fields);
  const std::vector<TQuiltPatch*> PA = A.PatchPointers(), PB = B.PatchPointers();
  std::vector<TQuiltLines::TDescription> Described;
  Lines.Describe({&PA, &PB}, Described, false);
  for (int s = 0; s < 2; ++s) {
    TSide& S = Sides[s];
    S.Quilt = s == 0 ? &A : &B;
    S.Stride = FieldCount;
    S.Patches = static_cast<size_t>(S.Quilt->PatchCount());
    S.Place.resize(FieldCount);
    for (size_t f = 0; f < FieldCount; ++f) S.Place[f] = static_cast<int>(f);
    S.Own = std::move(Described[static_cast<size_t>(s)]);
  }
  for (TSide& S : Sides) Finish(S);
}

void TQuiltCoverTest::TWork::Finish(TSide& S) const {
  for (size_t p = 0; p < S.Patches && !(S.Universal && !S.Empty); ++p) {
    if (S.EmptyAt(p)) continue;
    S.Empty = false;
    const TMirrorRange* R = S.RangesOf(p);
    bool Free = true;
    for (size_t f = 0; f < Fields.size() && Free; ++f) Free = S.On(R, f).Free();
    S.Universal = S.Universal || Free;
  }
}

void TQuiltCoverTest::TWork::FirstIndex(TSide& K) {
  K.Asked = true;
  if (K.Patches < kIndexed) return;
  // The mirror's fields and the test's.
  if (K.Mirror)
    for (TDataField* Field : K.Mirror->Fields()) {
      const auto It = std::find(Fields.begin(), Fields.end(), Field);
      K.IndexField.push_back(It == Fields.end() ? -1 : static_cast<int>(It - Fields.begin()));
    }
  else
    for (size_t f = 0; f < std::min(Fields.size(), TQuiltIndex::kMostFields); ++f)
      K.IndexField.push_back(static_cast<int>(f));
  // Patches of no field are all tried.
  K.Budget = K.IndexField.empty() ? SIZE_MAX : kTriedQuestions;
  if (K.IndexField.empty()) return;
  const TQuiltMirror* M = K.Mirror ? K.Quilt->IndexedMirror() : nullptr;
  if (!M || M != K.Mirror) return;
  K.Index = &M->Index();
  K.Kept = true;
  K.Budget = K.Patches / kKeptShare;
}

void TQuiltCoverTest::TWork::SecondIndex(TSide& K) {
  K.Second = true;
  K.Kept = false;
  if (K.Mirror) {
    const TQuiltMirror* M = K.Quilt->SettledMirror();
    K.Index = M == K.Mirror ? &M->Settled() : nullptr;
    return;
  }
  // On as many of the side's fields as an index holds: one that leaves the others out lists a
  // few more patches, which the test passes over.
  K.OwnIndex = std::make_unique<TQuiltIndex>();
  K.OwnIndex->Reset(K.IndexField.size());
  K.OwnIndex->Hold(true);  // one run
  for (size_t p = 0; p < K.Patches; ++p)
    if (!K.EmptyAt(p)) K.OwnIndex->Add(static_cast<uint32_t>(p), K.RangesOf(p), K.Spans());
  K.OwnIndex->Hold(false);
  K.Index = K.OwnIndex.get();
}

// ---- Cutting -----------------------------------------------------------------------------------

bool TQuiltCoverTest::TWork::Meets(const TRange* P, const TSide& K, size_t Patch) const {
  const TMirrorRange* R = K.RangesOf(Patch);
  for (size_t f = 0; f < Fields.size(); ++f) {
    const TRange Q = K.On(R, f);
    if (Q.Free() || P[f].Free()) continue;
    if (!QuiltSpans::Meet(PieceSpans.data() + P[f].First, P[f].Count, K.Spans() + Q.First, Q.Count))
      return false;
  }
  return true;
}

bool TQuiltCoverTest::TWork::Holds(const TRange* P, const TSide& K, size_t Patch) const {
  const TMirrorRange* R = K.RangesOf(Patch);
  for (size_t f = 0; f < Fields.size(); ++f) {
    const TRange Q = K.On(R, f);
    if (Q.Free()) continue;
    if (P[f].Free() || !QuiltSpans::Holds(K.Spans() + Q.First, Q.Count,
                                          PieceSpans.data() + P[f].First, P[f].Count))
      return false;
  }
  return true;
}

int TQuiltCoverTest::TWork::Find(TSide& K, const TRange* P, bool Hold) {
  if (!K.Second && K.Patches >= kIndexed && ++K.Questions > K.Budget) SecondIndex(K);
  if (!K.Index) {
    for (size_t a = 0; a < K.Patches; ++a)
      if (!K.EmptyAt(a) && (Hold ? Holds(P, K, a) : Meets(P, K, a))) return static_cast<int>(a);
    return -1;
  }
  // The piece on the index's fields (a field it leaves free, or one the test does not see,
  // spans the whole line).
  Query.assign(K.IndexField.size(), TMirrorRange());
  for (size_t i = 0; i < Query.size(); ++i) {
    const int f = K.IndexField[i];
    if (f < 0 || P[f].Free()) continue;
    Query[i].Kind = TQuiltMirror::mkList;
    Query[i].First = P[f].First;
    Query[i].Count = P[f].Count;
  }
  struct TAsk {
    TWork& Work;
    const TSide& K;
    const TRange* P;
    bool Hold;
    int Found;
  } Ask{*this, K, P, Hold, -1};
  K.Index->Any(Query.data(), PieceSpans.data(), Hold, [&Ask](uint32_t Record) {
    const size_t a = Ask.K.PatchOf(Record);
    if (!(Ask.Hold ? Ask.Work.Holds(Ask.P, Ask.K, a) : Ask.Work.Meets(Ask.P, Ask.K, a)))
      return false;
    Ask.Found = static_cast<int>(a);
    return true;
  });
  return Ask.Found;
}

void TQuiltCoverTest::TWork::CutBy(const TSide& K, size_t Patch) {
  // On each field the patch restricts in turn: the piece's part outside it goes to the stack,
  // a piece for each of its spans, and the piece goes on with its part inside (it meets the
  // patch on every field). Fields the cut leaves as they were keep reading the spans they had.
  static const TQuiltSpan Whole = QuiltSpans::Whole();
  const size_t FieldCount = Fields.size();
  Cut = Piece;
  const TMirrorRange* R = K.RangesOf(Patch);
  for (size_t f = 0; f < FieldCount; ++f) {
    const TRange Q = K.On(R, f);
    if (Q.Free()) continue;
    const TRange P = Cut[f];
    const TQuiltSpan* Spans = P.Free() ? &Whole : PieceSpans.data() + P.First;
    const uint32_t Count = P.Free() ? 1 : P.Count;
    In.clear();
    Rest.clear();
    QuiltSpans::Intersect(Spans, Count, K.Spans() + Q.First, Q.Count, In);
    QuiltSpans::Subtract(Spans, Count, K.Spans() + Q.First, Q.Count, Rest);
    const uint32_t RestFirst = static_cast<uint32_t>(PieceSpans.size());
    PieceSpans.insert(PieceSpans.end(), Rest.begin(), Rest.end());
    for (uint32_t r = 0; r < Rest.size(); ++r) {
      Stack.insert(Stack.end(), Cut.begin(), Cut.end());
      Stack[Stack.size() - FieldCount + f] = TRange{RestFirst + r, 1};
    }
    Cut[f] = TRange{static_cast<uint32_t>(PieceSpans.size()), static_cast<uint32_t>(In.size())};
    PieceSpans.insert(PieceSpans.end(), In.begin(), In.end());
  }
}

bool TQuiltCoverTest::TWork::Covers(bool BOverA, bool& Meet) {
  TSide& K = Sides[BOverA ? 1 : 0];  // the covering side
  const TSide& C = Sides[BOverA ? 0 : 1];
  if (!K.Asked) FirstIndex(K);
  const size_t FieldCount = Fields.size();
  Meet = false;
  bool Covered = true;
  for (size_t b = 0; b < C.Patches; ++b) {
    if (C.EmptyAt(b)) continue;
    // The patch as the one piece, its spans copied beside those its pieces will have.
    PieceSpans.clear();
    Stack.clear();
    const TMirrorRange* R = C.RangesOf(b);
    for (size_t f = 0; f < FieldCount; ++f) {
      TRange X = C.On(R, f);
      if (!X.Free()) {
        const TQuiltSpan* From = C.Spans() + X.First;
        X.First = static_cast<uint32_t>(PieceSpans.size());
        PieceSpans.insert(PieceSpans.end(), From, From + X.Count);
      }
      Stack.push_back(X);
    }
    if (!Covered) {
      // Only whether the two meet is left to tell.
      if (Find(K, Stack.data(), false) >= 0) {
        Meet = true;
        return false;
      }
      continue;
    }
    while (!Stack.empty()) {
      Piece.assign(Stack.end() - static_cast<std::ptrdiff_t>(FieldCount), Stack.end());
      Stack.resize(Stack.size() - FieldCount);
      // A patch that holds the piece ends it; else one that meets it cuts it.
      if (Find(K, Piece.data(), true) >= 0) {
        Meet = true;
        continue;
      }
      const int a = Find(K, Piece.data(), false);
      if (a < 0) {
        // A piece that no patch meets is left over. Before any cut it is the whole patch,
        // which then meets none.
        Covered = false;
        break;
      }
      Meet = true;
      CutBy(K, static_cast<size_t>(a));
    }
    if (!Covered && Meet) return false;
  }
  return Covered;
}

// ---- The test
// ------------------------------------------------------------------------------------

TQuiltCoverTest::TQuiltCoverTest(TQuilt& A, TQuilt& B, const TDataFieldSet* Fields)
    : FWork(std::make_unique<TWork>()) {
  // Quilts of numbers are read from their mirrors, in flat arrays, instead of their patches.
  const TQuiltMirror* MA = A.NumberMirror();
  const TQuiltMirror* MB = MA ? B.NumberMirror() : nullptr;
  if (MA && MB)
    FWork->DescribeMirrors(A, *MA, B, *MB, Fields);
  else
    FWork->DescribeObjects(A, B, Fields);
}

TQuiltCoverTest::~TQuiltCoverTest() = default;

bool TQuiltCoverTest::Covers(bool BOverA, bool& Meet) { return FWork->Covers(BOverA, Meet); }

bool TQuiltCoverTest::IsEmpty(bool Second) const { return FWork->Sides[Second ? 1 : 0].Empty; }

bool TQuiltCoverTest::IsUniversal(bool Second) const {
  return FWork->Sides[Second ? 1 : 0].Universal;
}

}  // namespace translator
