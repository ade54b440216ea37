// The quilt's shortcuts (the one-field add, the bounds index of subtraction, covering and
// merging) against its plain walks over the patches: random quilts of up to four fields go
// through the same operations twice, once with the shortcuts and once without, and must end
// with the same patches in the same order, holding the same quilt fields (unrestricted ones
// included), answer the same and notify their change handlers as often.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"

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

  // A bound on the small domain 0..7, an infinity one time in twelve.
  TQuiltBound RandomBound(bool AtStart) {
    if (Random() % 12 == 0) return AtStart ? *MinusInfinity : *PlusInfinity;
    return MakeFiniteQuiltBound(DoubleValue(static_cast<double>(Random() % 8)), Random() % 2 == 0);
  }

  // A quilt field restricted to one or two random intervals; now and then unrestricted, the
  // whole line or nothing.
  void RandomValues(TQuiltField& QF) {
    switch (Random() % 20) {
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
    const int n = 1 + static_cast<int>(Random() % 2);
    for (int k = 0; k < n; ++k) {
      TQuiltBound S = RandomBound(true), E = RandomBound(false);
      if (!S.Infinite && !E.Infinite) {
        if (ValueAsDouble(S.Value) > ValueAsDouble(E.Value)) std::swap(S.Value, E.Value);
        if (ValueAsDouble(S.Value) == ValueAsDouble(E.Value)) S.Inclusive = E.Inclusive = true;
      }
      QF.AddBounds(S, E);
    }
  }

  // A patch of one field half of the time, else of each field with a chance; the fields are
  // made in a random order.
  std::unique_ptr<TQuiltPatch> RandomPatch() {
    auto P = std::make_unique<TQuiltPatch>();
    if (Random() % 2 == 0) {
      RandomValues(*P->FindOrCreateQuiltField(Fields[Random() % kFields]));
      return P;
    }
    std::array<int, kFields> Order = {0, 1, 2, 3};
    std::shuffle(Order.begin(), Order.end(), Random);
    for (int f : Order)
      if (Random() % 3 != 0) RandomValues(*P->FindOrCreateQuiltField(Fields[f]));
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

  TDataField X{"", DoubleType}, Y{"", DoubleType}, Z{"", DoubleType}, W{"", DoubleType};
  std::array<TDataField*, kFields> Fields{&X, &Y, &Z, &W};
  std::mt19937 Random{20260418};
};

// A quilt with and without the shortcuts, side by side, with a count of their notifications.
struct TTwin {
  std::unique_ptr<TQuilt> Plain, Short;
  int PlainChanges = 0, ShortChanges = 0;

  explicit TTwin(TQuilt& Source) : Plain(Source.Copy()), Short(Source.Copy()) {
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
      switch (Random() % 8) {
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
          T.Both(
              [&](TQuilt& Q) {
                bool Overlap = false;
                Q.SubtractQuilt(Other.get(), Overlap);
                return Overlap;
              },
              What + " subtract");
          ++Subtracted;
          break;
        case 3: {
          auto P = RandomPatch();
          T.Both(
              [&](TQuilt& Q) {
                bool Overlap = false;
                Q.SubtractPatch(P.get(), Overlap);
                return Overlap;
              },
              What + " subtract patch");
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

}  // namespace
}  // namespace translator
