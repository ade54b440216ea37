// The quilt's shortcuts (the one-field add, the bounds index of subtraction, covering and
// merging) against its plain walks over the patches: random quilts of up to four fields go
// through the same operations twice, once with the shortcuts and once without, and must end
// with the same patches in the same order, holding the same quilt fields (unrestricted ones
// included), answer the same and notify their change handlers as often.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"
#include "translator/values/StandardTypes.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

// Runs Work with the shortcuts on or off and turns them back on afterwards.
template <class F>
auto WithShortcuts(bool On, F Work) {
  struct TRestore {
    ~TRestore() { TQuilt::SetShortcuts(true); }
  } Restore;
  TQuilt::SetShortcuts(On);
  return Work();
}

class QuiltShortcutTest : public ::testing::Test {
 protected:
  static constexpr int kFields = 4;

  // A bound on the domain 0..Domain-1, an infinity one time in InfinityOdds.
  TQuiltBound RandomBound(bool AtStart) {
    if (Random() % InfinityOdds == 0) return AtStart ? *MinusInfinity : *PlusInfinity;
    return MakeFiniteQuiltBound(DoubleValue(static_cast<double>(Random() % Domain)),
                                Random() % 2 == 0);
  }

  TValue TextOf(double Number) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "%04d%c", static_cast<int>(Number), Random() % 2 ? 'a' : 'A');
    return StringValue(Text);
  }

  // A quilt field restricted to 1..MostIntervals random intervals (Domain / 8 long at most); three
  // times in SpecialOdds unrestricted, the whole line or nothing.
  void RandomValues(TQuiltField& QF) {
    switch (Random() % SpecialOdds) {
      case 0:
        return;  // unrestricted
      case 1:
        QF.SetAll();
        return;
      case 2:
        QF.SetNone();
        return;
      default:
        break;
    }
    QF.SetNone();
    const int n = 1 + static_cast<int>(Random() % MostIntervals);
    for (int k = 0; k < n; ++k) {
      TQuiltBound S = RandomBound(true), E = RandomBound(false);
      if (!S.Infinite && !E.Infinite) {
        if (ValueAsDouble(S.Value) > ValueAsDouble(E.Value)) std::swap(S.Value, E.Value);
        // Short intervals on a wide domain, so that most patches lie apart on a field.
        if (Domain > 8 && ValueAsDouble(E.Value) - ValueAsDouble(S.Value) > Domain / 8)
          E.Value = DoubleValue(ValueAsDouble(S.Value) + Random() % (Domain / 8 + 1));
        if (ValueAsDouble(S.Value) == ValueAsDouble(E.Value)) S.Inclusive = E.Inclusive = true;
      }
      if (Texts)
        for (TQuiltBound* B : {&S, &E})
          if (!B->Infinite) B->Value = TextOf(ValueAsDouble(B->Value));
      QF.AddBounds(S, E);
    }
  }

  // A patch of one field one time in SingleOdds, else of each field but one time in LeaveOdds;
  // the fields are made in a random order.
  std::unique_ptr<TQuiltPatch> RandomPatch() {
    auto P = std::make_unique<TQuiltPatch>();
    if (Random() % SingleOdds == 0) {
      RandomValues(*P->FindOrCreateQuiltField(Fields[Random() % kFields]));
      return P;
    }
    std::array<int, kFields> Order = {0, 1, 2, 3};
    std::shuffle(Order.begin(), Order.end(), Random);
    for (int f : Order)
      if (Random() % LeaveOdds != 0) RandomValues(*P->FindOrCreateQuiltField(Fields[f]));
    return P;
  }

  // A quilt of Count random patches, most added with covering and merging, some appended.
  std::unique_ptr<TQuilt> RandomQuilt(int Count) {
    auto Q = std::make_unique<TQuilt>();
    for (int k = 0; k < Count; ++k) {
      if (Random() % 6 == 0)
        Q->InternalAddPatch(RandomPatch());
      else
        Q->AddPatch(RandomPatch());
    }
    return Q;
  }

  std::string Layout(TQuilt& Q) {
    std::string Result = std::to_string(Q.PatchCount()) + ":";
    for (int i = 0; i < Q.PatchCount(); ++i) {
      Result += " |";
      for (int f = 0; f < kFields; ++f) {
        TQuiltField* QF = Q.Patches(i)->FindQuiltField(Fields[f], false);
        Result += ' ';
        Result += QF ? test::FieldText(*QF) : std::string("-");
      }
    }
    return Result;
  }

  // Rounds of a quilt of 300 random patches, with and without the shortcuts: compared with its
  // own patches in another order, less a random quilt, less a random patch, and compared with
  // that quilt.
  void CheckLargeQuilts(int Rounds);

  // The random patches' shape: the domain, the most intervals of a field, and the odds above.
  void Shape(unsigned ADomain, unsigned AMostIntervals, unsigned ASingleOdds, unsigned ALeaveOdds,
             unsigned ASpecialOdds, unsigned AInfinityOdds) {
    Domain = ADomain;
    MostIntervals = AMostIntervals;
    SingleOdds = ASingleOdds;
    LeaveOdds = ALeaveOdds;
    SpecialOdds = ASpecialOdds;
    InfinityOdds = AInfinityOdds;
  }

  TDataField X{"", DoubleType}, Y{"", DoubleType}, Z{"", DoubleType}, W{"", DoubleType};
  // Texts whose case does not count: a bound's value is its number in four digits with a
  // letter of either case.
  TDataField TX{"", GetStringType(10, false)}, TY{"", GetStringType(10, false)},
      TZ{"", GetStringType(10, false)}, TW{"", GetStringType(10, false)};
  std::array<TDataField*, kFields> Fields{&X, &Y, &Z, &W};
  bool Texts = false;
  std::mt19937 Random{20260418};
  unsigned Domain = 8, MostIntervals = 2, SingleOdds = 2, LeaveOdds = 3, SpecialOdds = 20,
           InfinityOdds = 12;
};

// Subtractions as the suites run them on both twins, answering the overlap they report.
bool SubtractQuilt(TQuilt& Q, TQuilt* Other) {
  bool Overlap = false;
  Q.SubtractQuilt(Other, Overlap);
  return Overlap;
}
bool SubtractPatch(TQuilt& Q, TQuiltPatch* P) {
  bool Overlap = false;
  Q.SubtractPatch(P, Overlap);
  return Overlap;
}

// A quilt with and without the shortcuts, side by side, with a count of their notifications.
struct TTwin {
  std::unique_ptr<TQuilt> Plain, Short;
  int PlainChanges = 0, ShortChanges = 0;

  // Watch: count the notifications (a quilt with a change handler keeps no bounds records
  // across the patches of a subtracted quilt).
  explicit TTwin(TQuilt& Source, bool Watch = true) : Plain(Source.Copy()), Short(Source.Copy()) {
    if (!Watch) return;
    Plain->SetOnChange([this](platform::rtl::TObject*) { ++PlainChanges; });
    Short->SetOnChange([this](platform::rtl::TObject*) { ++ShortChanges; });
  }
  // Runs Operation on both and compares its answers.
  template <class F>
  void Both(F Operation, const std::string& What) {
    const auto A = WithShortcuts(false, [&] { return Operation(*Plain); });
    const auto B = WithShortcuts(true, [&] { return Operation(*Short); });
    EXPECT_EQ(A, B) << What;
  }
};

void QuiltShortcutTest::CheckLargeQuilts(int Rounds) {
  for (int Round = 0; Round < Rounds; ++Round) {
    auto Source = std::make_unique<TQuilt>();
    for (int k = 0; k < 300; ++k) Source->InternalAddPatch(RandomPatch());
    // Copies of Source's patches in another order: each walk of a covering test runs.
    auto Shuffled = std::make_unique<TQuilt>();
    std::vector<int> Order(static_cast<size_t>(Source->PatchCount()));
    for (size_t i = 0; i < Order.size(); ++i) Order[i] = static_cast<int>(i);
    std::shuffle(Order.begin(), Order.end(), Random);
    for (int i : Order) Shuffled->InternalAddPatch(Source->Patches(i)->Copy());
    auto Other =
        WithShortcuts(false, [&] { return RandomQuilt(10 + static_cast<int>(Random() % 20)); });
    // Handlers on both or on neither: the subtraction of a quilt keeps its records only
    // without one.
    TTwin T(*Source, Round % 2 == 0);
    // Each operation once: the comparison with Source's own patches first, while they are equal
    // (a later one would fall back on a costly subtraction).
    for (int Step = 0; Step < 4; ++Step) {
      const std::string What = "round " + std::to_string(Round) + " step " + std::to_string(Step);
      switch (Step) {
        case 0:
          T.Both(
              [&](TQuilt& Q) {
                return std::make_tuple(TQuilt::CompareQuilts(&Q, Shuffled.get(), nullptr),
                                       TQuilt::CompareQuilts(Shuffled.get(), &Q, nullptr),
                                       Q.Covers(Shuffled.get()));
              },
              What + " compare with its own patches");
          break;
        case 1:
          T.Both([&](TQuilt& Q) { return SubtractQuilt(Q, Other.get()); }, What + " subtract");
          break;
        case 2: {
          auto P = RandomPatch();
          T.Both([&](TQuilt& Q) { return SubtractPatch(Q, P.get()); }, What + " subtract patch");
          break;
        }
        default:
          T.Both([&](TQuilt& Q) { return TQuilt::CompareQuilts(&Q, Other.get(), nullptr); },
                 What + " compare");
          break;
      }
      ASSERT_EQ(Layout(*T.Plain), Layout(*T.Short)) << What;
      ASSERT_EQ(T.PlainChanges, T.ShortChanges) << What;
    }
  }
}

TEST_F(QuiltShortcutTest, OperationsGiveThePlainWalksResults) {
  int Merged = 0, Subtracted = 0;
  for (int Round = 0; Round < 300; ++Round) {
    // Small quilts mostly, larger ones one round in four (where an index pays).
    const int Size =
        Round % 4 == 0 ? 20 + static_cast<int>(Random() % 60) : static_cast<int>(Random() % 8);
    auto Source = WithShortcuts(false, [&] { return RandomQuilt(Size); });
    auto Other = WithShortcuts(false, [&] { return RandomQuilt(1 + Random() % (Size + 2)); });
    TTwin T(*Source);
    for (int Step = 0; Step < 12; ++Step) {
      const std::string What = "round " + std::to_string(Round) + " step " + std::to_string(Step);
      switch (Random() % 9) {
        case 0:
        case 1: {
          // The same new patch into both.
          auto P = RandomPatch();
          auto Q = P->Copy();
          WithShortcuts(false, [&] { return (T.Plain->AddPatch(std::move(P)), 0); });
          WithShortcuts(true, [&] { return (T.Short->AddPatch(std::move(Q)), 0); });
          ++Merged;
          break;
        }
        case 2:
          T.Both([&](TQuilt& Q) { return SubtractQuilt(Q, Other.get()); }, What + " subtract");
          ++Subtracted;
          break;
        case 3: {
          auto P = RandomPatch();
          T.Both([&](TQuilt& Q) { return SubtractPatch(Q, P.get()); }, What + " subtract patch");
          break;
        }
        case 4:
          T.Both([&](TQuilt& Q) { return (Q.UnionWith(Other.get()), 0); }, What + " union");
          break;
        case 5:
          T.Both([&](TQuilt& Q) { return (Q.IntersectWith(Other.get()), 0); }, What + " intersect");
          break;
        case 6: {
          TDataFieldSet Some;
          Some.AddField(&X);
          Some.AddField(&Z);
          for (const TDataFieldSet* F : {static_cast<const TDataFieldSet*>(nullptr),
                                         static_cast<const TDataFieldSet*>(&Some)}) {
            T.Both([&](TQuilt& Q) { return TQuilt::CompareQuilts(&Q, Other.get(), F); },
                   What + " compare");
            T.Both([&](TQuilt& Q) { return TQuilt::CompareQuilts(Other.get(), &Q, F); },
                   What + " compare back");
            T.Both(
                [&](TQuilt& Q) {
                  bool Overlap = false;
                  const bool Covers = TQuilt::CoversQuilt(&Q, Other.get(), Overlap, F);
                  return std::make_pair(Covers, Overlap);
                },
                What + " covers");
          }
          T.Both([&](TQuilt& Q) { return Q.Covers(Other.get()); }, What + " covers all");
          break;
        }
        case 7: {
          // Patches that become empty stay in the quilt.
          auto P = RandomPatch();
          T.Both([&](TQuilt& Q) { return (Q.IntersectWith(P.get()), 0); },
                 What + " intersect patch");
          break;
        }
        default:
          // The quilt against itself.
          T.Both(
              [&](TQuilt& Q) {
                bool Overlap = false;
                Q.SubtractQuilt(&Q, Overlap);
                return std::make_pair(Overlap, Q.PatchCount());
              },
              What + " itself");
          break;
      }
      ASSERT_EQ(Layout(*T.Plain), Layout(*T.Short)) << What;
      ASSERT_EQ(T.PlainChanges, T.ShortChanges) << What;
      if (T.Plain->PatchCount() == 0 && Random() % 2 == 0) {
        auto Fresh = WithShortcuts(false, [&] { return RandomQuilt(Size); });
        T.Plain->AddQuilt(Fresh.get(), false);
        T.Short->AddQuilt(Fresh.get(), false);
      }
    }
  }
  EXPECT_GT(Merged, 500);
  EXPECT_GT(Subtracted, 300);
}

TEST_F(QuiltShortcutTest, LargeQuiltsGiveThePlainWalksResults) {
  // Quilts of hundreds of patches on a wide domain, where subtraction, merging and covering ask
  // the index of patch bounds instead of walking every patch. Most patches restrict every field
  // to one interval, so that few are free or wide on a field.
  Shape(400, 1, 10, 12, 150, 12);
  CheckLargeQuilts(10);
}

TEST_F(QuiltShortcutTest, LargeTextQuiltsGiveThePlainWalksResults) {
  // Quilts of texts have no mirror: their subtraction walks the patch objects and asks the index
  // on lines of ranked texts, where texts that differ in case only are one value. Fields of two
  // intervals now and then.
  Fields = {&TX, &TY, &TZ, &TW};
  Texts = true;
  Shape(400, 2, 10, 12, 150, 12);
  CheckLargeQuilts(6);
}

TEST_F(QuiltShortcutTest, QuiltsOfMoreFieldsThanTheIndexHoldsGiveThePlainWalksResults) {
  // Forty fields: no mirror holds them, and the index of the patches' bounds asks on the first
  // ones only (the walk passes over the patches the others would rule out). Each patch restricts
  // the first field to a short interval on a long line, where most patches lie apart, and two
  // random fields to short intervals.
  constexpr unsigned kWide = 40;
  std::vector<std::unique_ptr<TDataField>> Owned;
  for (unsigned f = 0; f < kWide; ++f)
    Owned.push_back(std::make_unique<TDataField>("", DoubleType));
  const auto Patch = [&] {
    auto P = std::make_unique<TQuiltPatch>();
    for (int k = 0; k < 3; ++k) {
      TDataField* F = Owned[k == 0 ? 0 : Random() % kWide].get();
      TQuiltField* QF = P->FindQuiltField(F, false);
      if (!QF) {
        QF = P->FindOrCreateQuiltField(F);
        QF->SetNone();
      }
      const double Lo = Random() % (k == 0 ? 3000 : 100);
      QF->AddBounds(MakeFiniteQuiltBound(DoubleValue(Lo), true),
                    MakeFiniteQuiltBound(DoubleValue(Lo + 1 + Random() % 20), Random() % 2 == 0));
    }
    return P;
  };
  const auto WideLayout = [&](TQuilt& Q) {
    std::string Result = std::to_string(Q.PatchCount()) + ":";
    for (int i = 0; i < Q.PatchCount(); ++i) {
      Result += " |";
      for (const auto& F : Owned) {
        TQuiltField* QF = Q.Patches(i)->FindQuiltField(F.get(), false);
        Result += ' ';
        Result += QF ? test::FieldText(*QF) : std::string("-");
      }
    }
    return Result;
  };
  for (int Round = 0; Round < 4; ++Round) {
    TQuilt Source, Other;
    for (int k = 0; k < 300; ++k) Source.InternalAddPatch(Patch());
    for (int k = 0; k < 20; ++k) Other.InternalAddPatch(Patch());
    TTwin T(Source, Round % 2 == 0);
    const std::string What = "round " + std::to_string(Round);
    T.Both([&](TQuilt& Q) { return SubtractQuilt(Q, &Other); }, What + " subtract");
    ASSERT_EQ(WideLayout(*T.Plain), WideLayout(*T.Short)) << What;
    auto P = Patch();
    T.Both([&](TQuilt& Q) { return SubtractPatch(Q, P.get()); }, What + " subtract patch");
    ASSERT_EQ(WideLayout(*T.Plain), WideLayout(*T.Short)) << What;
    T.Both([&](TQuilt& Q) { return TQuilt::CompareQuilts(&Q, &Other, nullptr); },
           What + " compare");
    EXPECT_EQ(T.PlainChanges, T.ShortChanges) << What;
    EXPECT_GT(T.Plain->PatchCount(), 300) << What;
  }
}

TEST_F(QuiltShortcutTest, ALongSubtractionGivesThePlainLayout) {
  // Two large quilts of boxes restricted on every field: the other quilt's boxes cut many, the
  // pieces are cut again and again, and the subtraction's records move into fresh arrays on the
  // way, while much of the quilt is left.
  Shape(40, 1, 1000, 1000, 1000, 1000);
  for (int Round = 0; Round < 2; ++Round) {
    auto Source = std::make_unique<TQuilt>();
    for (int k = 0; k < 400; ++k) Source->InternalAddPatch(RandomPatch());
    auto Other = std::make_unique<TQuilt>();
    for (int k = 0; k < 1200; ++k) Other->InternalAddPatch(RandomPatch());
    TTwin T(*Source, false);
    const std::string What = "round " + std::to_string(Round);
    T.Both([&](TQuilt& Q) { return SubtractQuilt(Q, Other.get()); }, What);
    ASSERT_GT(T.Short->PatchCount(), 400) << What;  // much is left: the result shows the records
    ASSERT_EQ(Layout(*T.Plain), Layout(*T.Short)) << What;
    ASSERT_EQ(T.PlainChanges, T.ShortChanges) << What;
  }
}

TEST_F(QuiltShortcutTest, SubtractingAPatchFromALargeQuiltGivesThePlainLayout) {
  // Quilts large enough for the bounds index, and the cases it must not pass over.
  struct TCase {
    const char* Name;
    // Patch k of the quilt (300 of them), and the subtracted patch.
    std::function<std::unique_ptr<TQuiltPatch>(int)> Patch;
    std::unique_ptr<TQuiltPatch> Cut;
    int Patches;  // the plain walk's count afterwards
  };
  const auto Point = [](int k) {
    const std::string Value = std::to_string(2 * k);
    return std::string("[").append(Value).append(",").append(Value).append("]");
  };
  // X and Z in the order a patch of both walks them (the order of their buckets).
  TDataFieldSet Both;
  Both.AddField(&X);
  Both.AddField(&Z);
  TDataFieldSetIterator It(&Both);
  TDataField* First = It.Field();
  It.Next();
  TDataField* Second = It.Field();
  TCase Cases[] = {
      // Each piece lies apart from the pieces before it on X and equals them on Y: all merge.
      {"pieces merge across a field where they lie apart",
       [&](int k) {
         return test::MakePatch({{&X, Point(k)}, {&Y, "[0,10]"}});
       },
       test::MakePatch({{&X, "[0,600]"}, {&Y, "[5,10]"}}), 1},
      // The cut makes its first field in every patch before it finds the second apart: all
      // patches gain it.
      {"patches gain the cut's field they lack",
       [&](int k) {
         return test::MakePatch({{Second, Point(k)}});
       },
       test::MakePatch({{First, "[0,1]"}, {Second, "[0,10]"}}), 295},
  };
  for (TCase& C : Cases) {
    TQuilt Source;
    for (int k = 0; k < 300; ++k) Source.InternalAddPatch(C.Patch(k));
    TTwin T(Source);
    T.Both(
        [&](TQuilt& Q) {
          bool Overlap = false;
          Q.SubtractPatch(C.Cut.get(), Overlap);
          return Overlap;
        },
        C.Name);
    EXPECT_EQ(T.Plain->PatchCount(), C.Patches) << C.Name;
    EXPECT_EQ(Layout(*T.Plain), Layout(*T.Short)) << C.Name;
    EXPECT_EQ(T.PlainChanges, T.ShortChanges) << C.Name;
  }
}

TEST_F(QuiltShortcutTest, BuildingAQuiltPatchByPatchGivesThePlainLayout) {
  // Long runs of adds of one-field and other patches, as criteria and caches build quilts.
  for (int Round = 0; Round < 40; ++Round) {
    auto Plain = std::make_unique<TQuilt>();
    auto Short = std::make_unique<TQuilt>();
    for (int k = 0; k < 150; ++k) {
      auto P = RandomPatch();
      auto Q = P->Copy();
      WithShortcuts(false, [&] { return (Plain->AddPatch(std::move(P)), 0); });
      WithShortcuts(true, [&] { return (Short->AddPatch(std::move(Q)), 0); });
      ASSERT_EQ(Layout(*Plain), Layout(*Short)) << "round " << Round << " patch " << k;
    }
  }
}

TEST_F(QuiltShortcutTest, AddingKeysToAQuiltOfOnePatchGivesThePlainLayout) {
  // A quilt of one patch that restricts X alone takes a patch of one interval on X by one search
  // of its values: keys it holds, keys that hold it and keys beside or across its intervals, on
  // a narrow domain (many meet) and a wide one (its list grows long).
  for (int Round = 0; Round < 24; ++Round) {
    Shape(12, 1, 2, 3, 400, 80);
    auto MakeKey = [&] {
      auto P = std::make_unique<TQuiltPatch>();
      TQuiltField* QF = P->FindOrCreateQuiltField(&X);
      if (Round % 2 == 0) {
        RandomValues(*QF);
        return P;
      }
      // Points and short intervals on a wide domain, most apart.
      const double a = Random() % 4000, b = a + Random() % 3;
      QF->AddBounds(MakeFiniteQuiltBound(DoubleValue(a), a == b || Random() % 2 == 0),
                    MakeFiniteQuiltBound(DoubleValue(b), a == b || Random() % 2 == 0));
      return P;
    };
    auto Start = WithShortcuts(false, [&] {
      auto Q = std::make_unique<TQuilt>();
      Q->AddPatch(MakeKey());
      return Q;
    });
    TTwin T(*Start);
    for (int k = 0; k < 400; ++k) {
      const std::string What = "round " + std::to_string(Round) + " key " + std::to_string(k);
      auto P = MakeKey();
      auto Q = P->Copy();
      const TQuiltPatch* PlainFirst = T.Plain->PatchCount() ? T.Plain->Patches(0) : nullptr;
      const TQuiltPatch* ShortFirst = T.Short->PatchCount() ? T.Short->Patches(0) : nullptr;
      WithShortcuts(false, [&] { return (T.Plain->AddPatch(std::move(P)), 0); });
      WithShortcuts(true, [&] { return (T.Short->AddPatch(std::move(Q)), 0); });
      ASSERT_EQ(Layout(*T.Plain), Layout(*T.Short)) << What;
      ASSERT_EQ(T.PlainChanges, T.ShortChanges) << What;
      // The patch kept is the one the walk keeps (the quilt's, or the new one that holds it).
      ASSERT_EQ(T.Plain->PatchCount() && T.Plain->Patches(0) == PlainFirst,
                T.Short->PatchCount() && T.Short->Patches(0) == ShortFirst)
          << What;
    }
  }
}

TEST_F(QuiltShortcutTest, GrowingALargeQuiltGivesThePlainLayout) {
  // Quilts of hundreds of patches built by AddPatch on a wide domain, where covering and merging
  // ask the index of the mirror for the patches a new one can meet. Between the adds, patches
  // change in place (the index is then made anew), are taken out, or are merged into directly.
  Shape(300, 2, 50, 15, 150, 200);
  int Changed = 0, Extracted = 0, MergedDirectly = 0;
  for (int Round = 0; Round < 8; ++Round) {
    TQuilt Source;
    TTwin T(Source, Round % 2 == 0);
    for (int k = 0; k < 500; ++k) {
      const std::string What = "round " + std::to_string(Round) + " step " + std::to_string(k);
      const int Count = T.Plain->PatchCount();
      const unsigned Step = Random() % 40;
      if (Step == 0 && Count > 0) {
        // A patch changes in place: a field gains an interval, or accepts nothing.
        const int i = static_cast<int>(Random() % static_cast<unsigned>(Count));
        TDataField* F = Fields[Random() % kFields];
        const bool None = Random() % 3 == 0;
        const double Start = Random() % Domain;
        for (TQuilt* Q : {T.Plain.get(), T.Short.get()}) {
          TQuiltField* QF = Q->Patches(i)->FindOrCreateQuiltField(F);
          if (None)
            QF->SetNone();
          else
            QF->AddInterval(MakeFiniteQuiltBound(DoubleValue(Start), true),
                            MakeFiniteQuiltBound(DoubleValue(Start + 3), true));
        }
        ++Changed;
      } else if (Step == 1 && Count > 0) {
        const int i = static_cast<int>(Random() % static_cast<unsigned>(Count));
        T.Both([&](TQuilt& Q) { return Q.ExtractPatch(Q.Patches(i)) != nullptr; },
               What + " extract");
        ++Extracted;
      } else if (Step == 2) {
        auto P = RandomPatch();
        T.Both([&](TQuilt& Q) { return Q.MergePatch(*P->Copy()); }, What + " merge");
        ++MergedDirectly;
      } else if (Step == 3) {
        auto P = RandomPatch();
        T.Both([&](TQuilt& Q) { return Q.CoversPatch(P.get(), nullptr); }, What + " covers");
      } else {
        auto P = RandomPatch();
        auto Q = P->Copy();
        WithShortcuts(false, [&] { return (T.Plain->AddPatch(std::move(P)), 0); });
        WithShortcuts(true, [&] { return (T.Short->AddPatch(std::move(Q)), 0); });
      }
      // The whole layout now and then (it is long), the counts every time.
      ASSERT_EQ(T.Plain->PatchCount(), T.Short->PatchCount()) << What;
      if (k % 20 == 19) {
        ASSERT_EQ(Layout(*T.Plain), Layout(*T.Short)) << What;
      }
      ASSERT_EQ(T.PlainChanges, T.ShortChanges) << What;
    }
    EXPECT_GT(T.Plain->PatchCount(), 50) << "round " << Round;
  }
  EXPECT_GT(Changed, 50);
  EXPECT_GT(Extracted, 50);
  EXPECT_GT(MergedDirectly, 50);
}

TEST_F(QuiltShortcutTest, AddingToALargeQuiltVisitsThePatchesTheWalkWould) {
  // Patches an added one must reach though their bounds do not meet its own, in a quilt large
  // enough for the index.
  struct TCase {
    const char* Name;
    // Patch k of the quilt (100 of them, added one by one), and the patch added then.
    std::function<std::unique_ptr<TQuiltPatch>(int)> Patch;
    std::function<std::unique_ptr<TQuiltPatch>()> Added;
    // Patch 40 changed in place after the quilt is built (nil: none).
    std::function<void(TQuiltPatch&)> Change;
    int Patches;  // the plain walk's count afterwards
  };
  const auto Interval = [](int Lo, int Hi) {
    return "[" + std::to_string(Lo) + "," + std::to_string(Hi) + "]";
  };
  TCase Cases[] = {
      // Equal to patch 40 on Y and apart on X: the two merge.
      {"a patch merges across a field where the two lie apart",
       [&](int k) {
         return test::MakePatch(
             {{&X, Interval(10 * k, 10 * k + 1)}, {&Y, Interval(10 * k, 10 * k + 1)}});
       },
       [&] {
         return test::MakePatch({{&X, Interval(405, 406)}, {&Y, Interval(400, 401)}});
       },
       nullptr, 100},
      // Patch 40 accepts nothing on Y; the new patch, which leaves Y free and is wider on X (and
      // holds an unrestricted Z), deletes it.
      {"a patch that accepts nothing on a field is covered",
       [&](int k) {
         return test::MakePatch(
             {{&X, Interval(10 * k, 10 * k + 1)}, {&Y, Interval(10 * k, 10 * k + 1)}});
       },
       [&] {
         return test::MakePatch({{&X, Interval(395, 409)}, {&Z, "*"}});
       },
       [&](TQuiltPatch& P) { P.FindQuiltField(&Y, false)->SetNone(); }, 100},
      {"a patch that accepts nothing on a field is covered by a one-field patch",
       [&](int k) {
         return test::MakePatch(
             {{&X, Interval(10 * k, 10 * k + 1)}, {&Y, Interval(10 * k, 10 * k + 1)}});
       },
       [&] {
         return test::MakePatch({{&X, Interval(395, 409)}});
       },
       [&](TQuiltPatch& P) { P.FindQuiltField(&Y, false)->SetNone(); }, 100},
      // One-field patches: patch 40 takes the new values of X, which lie apart from its own.
      {"a one-field patch merges across its field",
       [&](int k) {
         return k == 40 ? test::MakePatch({{&X, Interval(400, 401)}})
                        : test::MakePatch({{&X, Interval(10 * k, 10 * k + 1)},
                                           {&Y, Interval(10 * k, 10 * k + 1)}});
       },
       [&] {
         return test::MakePatch({{&X, Interval(405, 406)}});
       },
       nullptr, 100},
  };
  for (TCase& C : Cases) {
    TQuilt Source;
    for (int k = 0; k < 100; ++k) Source.AddPatch(C.Patch(k));
    TTwin T(Source);
    if (C.Change) {
      C.Change(*T.Plain->Patches(40));
      C.Change(*T.Short->Patches(40));
    }
    WithShortcuts(false, [&] { return (T.Plain->AddPatch(C.Added()), 0); });
    WithShortcuts(true, [&] { return (T.Short->AddPatch(C.Added()), 0); });
    EXPECT_EQ(T.Plain->PatchCount(), C.Patches) << C.Name;
    EXPECT_EQ(Layout(*T.Plain), Layout(*T.Short)) << C.Name;
    EXPECT_EQ(T.PlainChanges, T.ShortChanges) << C.Name;
  }
}

// Covering a patch is a read: several threads may ask a large quilt at once, also when a patch
// changed in place since it was last read (the first reader then makes the index of the patches
// anew, the others must not see that work half done).
TEST_F(QuiltShortcutTest, ALargeQuiltChangedInPlaceCoversRightOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  const auto Interval = [](int Lo, int Hi) {
    return "[" + std::to_string(Lo) + "," + std::to_string(Hi) + "]";
  };
  std::vector<std::unique_ptr<TQuiltPatch>> Asked;
  for (int k = 0; k < 120; ++k)
    Asked.push_back(test::MakePatch({{&X, Interval(10 * k + 1, 10 * k + 2)},
                                     {&Y, Interval(10 * k + 1 + k % 3, 10 * k + 2 + k % 3)}}));
  for (int Round = 0; Round < 10; ++Round) {
    TQuilt Q;
    for (int k = 0; k < 100; ++k)
      Q.AddPatch(test::MakePatch(
          {{&X, Interval(10 * k, 10 * k + 3)}, {&Y, Interval(10 * k, 10 * k + 3)}}));
    (void)Q.CoversPatch(Asked[0].get(), nullptr);  // the index is made
    TQuiltField* Changed = Q.Patches(10 * Round + 5)->FindQuiltField(&Y, false);
    Changed->SetNone();
    Changed->AddBounds(MakeFiniteQuiltBound(DoubleValue(0), true),
                       MakeFiniteQuiltBound(DoubleValue(2000), true));
    std::vector<int> Expected;
    for (auto& P : Asked)
      Expected.push_back(WithShortcuts(false, [&] { return Q.CoversPatch(P.get(), nullptr); }));
    std::array<std::vector<int>, kThreads> Got;
    std::vector<std::thread> Threads;
    for (int t = 0; t < kThreads; ++t)
      Threads.emplace_back([&, t] {
        for (auto& P : Asked)
          Got[static_cast<size_t>(t)].push_back(Q.CoversPatch(P.get(), nullptr));
      });
    for (std::thread& T : Threads) T.join();
    for (int t = 0; t < kThreads; ++t)
      EXPECT_EQ(Got[static_cast<size_t>(t)], Expected) << "round " << Round << " thread " << t;
  }
}

}  // namespace
}  // namespace translator
