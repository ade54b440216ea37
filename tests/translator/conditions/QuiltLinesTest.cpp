// Quilt fields' values as places on lines of numbers: texts ranked as their type compares them,
// numbers as they are, texts placed after the ranking between their neighbours, and the patches
// and fields whose ranges tell nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/QuiltLines.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"
#include "translator/values/StandardTypes.h"

namespace translator {
namespace {

using TRange = TQuiltLines::TRange;

class QuiltLinesTest : public ::testing::Test {
 protected:
  // The places of a description's spans on field f of patch p, as "number side" pairs.
  static std::string PlacesOf(const TQuiltLines::TDescription& D, size_t FieldCount, size_t p,
                              size_t f) {
    const TRange& R = D.Ranges[p * FieldCount + f];
    if (R.Kind != TQuiltMirror::mkList) return "-";
    return PlacesOf(R, D.Spans.data());
  }
  static std::string PlacesOf(const TRange& R, const TQuiltSpan* Spans) {
    std::string Result;
    for (uint32_t k = R.First; k < R.First + R.Count; ++k)
      for (const TQuiltPlace& P : {Spans[k].Lo, Spans[k].Hi})
        Result += (Result.empty() ? "" : " ") +
                  (P.Infinite() ? std::string(P.Side == TQuiltPlace::psMinus ? "-inf" : "+inf")
                                : std::to_string(P.Number) + "/" + std::to_string(P.Side));
    return Result;
  }

  // Lines of Field kept for one patch of Intervals, and that patch's places on them.
  static std::unique_ptr<TQuiltLines> LinesFor(TDataField& Field, const std::string& Intervals,
                                               std::string& Places) {
    auto P = test::MakePatch({{&Field, Intervals}});
    const std::vector<TQuiltPatch*> Own{P.get()};
    auto Lines = std::make_unique<TQuiltLines>(std::vector<TDataField*>{&Field});
    std::vector<TQuiltLines::TDescription> D;
    Lines->Describe({&Own}, D, true);
    Places = PlacesOf(D[0], 1, 0, 0);
    return Lines;
  }
  // The places of a later patch of one field on lines of that field.
  static std::string Outlined(const TQuiltLines& Lines, TDataField& Field,
                              const std::string& Intervals) {
    auto P = test::MakePatch({{&Field, Intervals}});
    TRange R;
    std::vector<TQuiltSpan> Spans;
    bool Empty = true;
    if (!Lines.Outline(*P, &R, Spans, Empty)) return "no place";
    return Empty ? "nothing" : PlacesOf(R, Spans.data());
  }

  // Case-insensitive texts: "b" and "B" are one value.
  TDataField Text{"QuiltLinesTestText", GetStringType(10, false)};
  TDataField Number{"QuiltLinesTestNumber", IntegerType};
  TDataField Other{"QuiltLinesTestOther", IntegerType};
};

TEST_F(QuiltLinesTest, TextsArePlacedInTheOrderTheirTypeGivesThem) {
  std::vector<std::unique_ptr<TQuiltPatch>> Own, Others;
  Own.push_back(test::MakePatch({{&Text, "[b,D]"}}));
  Own.push_back(test::MakePatch({{&Text, "[a,B) (c,+inf)"}}));
  Others.push_back(test::MakePatch({{&Text, "(-inf,C]"}}));
  const std::vector<TQuiltPatch*> A{Own[0].get(), Own[1].get()}, B{Others[0].get()};
  TQuiltLines Lines({&Text});
  std::vector<TQuiltLines::TDescription> D;
  Lines.Describe({&A, &B}, D, false);
  ASSERT_EQ(D.size(), 2u);
  // a b c d at 1 3 5 7; a closed bound at the value (1), an open start above it (2) and an open
  // end below it (0).
  EXPECT_EQ(PlacesOf(D[0], 1, 0, 0), "3/1 7/1");
  EXPECT_EQ(PlacesOf(D[0], 1, 1, 0), "1/1 3/0 5/2 +inf");
  EXPECT_EQ(PlacesOf(D[1], 1, 0, 0), "-inf 5/1");
}

TEST_F(QuiltLinesTest, NumbersKeepTheirOwnNumbers) {
  std::string Places;
  const auto Lines = LinesFor(Number, "[-3,5) [7,7]", Places);
  EXPECT_EQ(Places, "-3/1 5/0 7/1 7/1");
  // A number the lines never saw keeps its own too.
  EXPECT_EQ(Outlined(*Lines, Number, "(6,100]"), "6/2 100/1");
}

TEST_F(QuiltLinesTest, TextsPlacedLaterLieBetweenTheRankedOnes) {
  std::string Places;
  const auto Lines = LinesFor(Text, "[b,d]", Places);
  EXPECT_EQ(Places, "1/1 3/1");
  struct TCase {
    const char* Intervals;
    const char* Places;
  };
  const TCase Cases[] = {
      {"[B,D]", "1/1 3/1"},   // ranked values, in another case
      {"[a,c)", "0/1 2/0"},   // before the first, and between the two
      {"(bb,e]", "2/2 4/1"},  // between, and after the last
      {"[c,ca]", "2/1 2/1"},  // two values of one gap share its number
      {"(-inf,b] [e,+inf)", "-inf 1/1 4/1 +inf"},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Outlined(*Lines, Text, C.Intervals), C.Places) << C.Intervals;
}

TEST_F(QuiltLinesTest, PatchesThatAcceptNothingAndFieldsThatAcceptAllAreMarked) {
  std::vector<std::unique_ptr<TQuiltPatch>> Patches;
  Patches.push_back(test::MakePatch({{&Number, "[1,2]"}, {&Other, ""}}));  // nothing on Other
  Patches.push_back(test::MakePatch({{&Number, "(-inf,+inf)"}, {&Text, "*"}}));
  Patches.push_back(test::MakePatch({{&Other, "[3,4]"}, {&Number, "[1,2]"}}));
  const std::vector<TQuiltPatch*> Own{Patches[0].get(), Patches[1].get(), Patches[2].get()};
  // The lines lack Other: it is not seen, but a patch that accepts nothing there accepts no row.
  TQuiltLines Lines({&Number, &Text});
  std::vector<TQuiltLines::TDescription> D;
  Lines.Describe({&Own}, D, true);
  EXPECT_EQ(D[0].Empties, (std::vector<uint8_t>{1, 0, 0}));
  // The whole line and an unrestricted field are absent from the ranges.
  EXPECT_EQ(PlacesOf(D[0], 2, 1, 0), "-");
  EXPECT_EQ(PlacesOf(D[0], 2, 1, 1), "-");
  EXPECT_EQ(PlacesOf(D[0], 2, 2, 0), "1/1 2/1");
  std::vector<TRange> Ranges(2);
  std::vector<TQuiltSpan> Spans;
  bool Empty = false;
  ASSERT_TRUE(Lines.Outline(*Patches[0], Ranges.data(), Spans, Empty));
  EXPECT_TRUE(Empty);
  ASSERT_TRUE(Lines.Outline(*Patches[2], Ranges.data(), Spans, Empty));
  EXPECT_FALSE(Empty);
  EXPECT_EQ(PlacesOf(Ranges[0], Spans.data()), "1/1 2/1");
  EXPECT_EQ(Ranges[1].Kind, TQuiltMirror::mkAbsent);
}

}  // namespace
}  // namespace translator
