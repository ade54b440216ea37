/*
 * Checks the bound helpers that quilts build their intervals from: the two shared infinite bounds,
 * BoundsEqual, OppositeBound, which value types can hold NaN, and SuccString. It also checks
 * TQuiltField::SetPrefix, which turns a prefix into the interval from the prefix up to its
 * SuccString. Most tests walk a table of cases and stream the case into the failure message. A
 * failing case can then be found without a debugger.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/conditions/QuiltBound.h"
#include "translator/conditions/QuiltField.h"
#include "translator/tables/DataField.h"
#include "translator/values/BooleanType.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
#include "translator/values/StandardTypes.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

TEST(QuiltBound, InfinityBoundsPointOppositeWays) {
  ASSERT_NE(MinusInfinity, nullptr);
  EXPECT_TRUE(MinusInfinity->Infinite);
  EXPECT_TRUE(MinusInfinity->Inclusive);
  EXPECT_TRUE(PlusInfinity->Infinite);
  EXPECT_FALSE(PlusInfinity->Inclusive);
  // Both bounds are infinite, and their Inclusive flags differ, so they must still be told apart.
  EXPECT_FALSE(BoundsEqual(*MinusInfinity, *PlusInfinity));
}

TEST(QuiltBound, BoundsEqualComparesValuesOnlyOfFiniteBounds) {
  const TQuiltBound Closed5 = MakeFiniteQuiltBound(IntegerValue(5), true);
  // MakeQuiltBound takes the infinite flag third; with it false, the bound equals the one
  // MakeFiniteQuiltBound gives for the same value and inclusiveness.
  EXPECT_TRUE(BoundsEqual(Closed5, MakeQuiltBound(IntegerValue(5), true, false)));
  EXPECT_FALSE(BoundsEqual(Closed5, MakeFiniteQuiltBound(IntegerValue(5), false)));
  EXPECT_FALSE(BoundsEqual(Closed5, MakeFiniteQuiltBound(IntegerValue(6), true)));
  // The value of an infinite bound is not consulted.
  EXPECT_TRUE(BoundsEqual(*PlusInfinity, MakeQuiltBound(IntegerValue(9), false, true)));
}

// The types whose values can be floating NaNs, which a quilt refuses as bounds.
TEST(QuiltBound, TheFloatingTypesAreTheOnesThatHoldNaN) {
  struct Case {
    const TDataType* Type;
    bool HoldsNaN;
  };
  // Each string type is built at length 20, once case-sensitive and once without case, so both
  // orders are covered.
  const Case Cases[] = {
      {DoubleType, true},
      {PercentType, true},
      {DateTimeType, true},
      {DateType, true},
      {TimeType, true},
      {IntegerType, false},
      {CurrencyType, false},
      {BooleanType, false},
      {GetStringType(20, true), false},
      {GetStringType(20, false), false},
  };
  for (const Case& c : Cases)
    EXPECT_EQ(QuiltTypeHoldsNaN(*c.Type), c.HoldsNaN) << c.Type->ClassName();
}

TEST(QuiltBound, OppositeBoundFlipsOnlyFiniteBounds) {
  // A closed 5 turns into an open 5 that keeps its value.
  const TQuiltBound Open5 = OppositeBound(MakeFiniteQuiltBound(IntegerValue(5), true));
  EXPECT_FALSE(Open5.Inclusive);
  EXPECT_EQ(ValueAsInteger(Open5.Value), 5);
  // Infinite bounds come back unchanged, so flipping them twice needs no special case.
  EXPECT_TRUE(BoundsEqual(OppositeBound(*PlusInfinity), *PlusInfinity));
  EXPECT_TRUE(BoundsEqual(OppositeBound(*MinusInfinity), *MinusInfinity));
}

// An empty Expected means there is no successor. For example, "\xFF\xFF\xFF" has only top bytes to
// drop, and "" has nothing to raise.
struct SuccCase {
  bool CaseSensitive;
  std::string Text;
  std::string Expected;
};

// At the ends of the byte range and in both case rules.
const SuccCase kSuccCases[] = {
    {true, "", ""},
    {true, "ab", "ac"},
    {true, "a\xFE", "a\xFF"},
    {true, "a\xFF", "b"},
    {true, "a\xFF\xFF", "b"},
    {true, "\xFF", ""},
    {true, "\xFF\xFF\xFF", ""},
    {true, "`", "a"},
    {true, "\x01", "\x02"},
    {false, "", ""},
    {false, "ab", "ac"},
    {false, "Z", "["},
    {false, "@", "A"},
    // The codes a to z sort as A to Z without case: "`" must jump past them.
    {false, "`", "{"},
    {false, "x`", "x{"},
    // Without case "z" sorts as "Z": the next text starts at "[", not at "{", which would let
    // "[" to "`" (between "Z" and "{" once folded) through.
    {false, "z", "["},
    {false, "liz", "li["},
    {false, "LIZ", "LI["},
    {false, "a", "b"},
    {false, "Zz", "Z["},
    {false, "a\xFF", "b"},
    {false, "\xFF\xFF", ""},
};

TEST(QuiltBound, SuccStringRaisesTheLastCharacterAsLittleAsTheOrderAllows) {
  for (const SuccCase& c : kSuccCases) {
    // The case rule is taken from the string type, so one table drives both comparisons.
    const TDataType& Type = *GetStringType(20, c.CaseSensitive);
    EXPECT_EQ(SuccString(Type, c.Text), c.Expected)
        << (c.CaseSensitive ? "case-sensitive " : "without case ") << c.Text;
  }
}

// Only the last character is raised, here from '2' to '3', so "12" becomes "13".
TEST(QuiltBound, SuccStringOfANonTextTypeFollowsThatTypesOrder) {
  // Not a string type: counts as without case, and the type's own comparison decides.
  EXPECT_EQ(SuccString(*IntegerType, "12"), "13");
}

TEST(QuiltBound, SuccStringSortsAfterEveryTextWithThePrefix) {
  for (const bool CaseSensitive : {true, false}) {
    const TDataType& Type = *GetStringType(20, CaseSensitive);
    for (const std::string Prefix : {"ab", "x`", "a\xFF", "Q"}) {
      // Trailing top bytes are dropped before raising. For example, "a\xFF" gives "b", which still
      // sorts above "a\xFF\xFF\xFF".
      const TValue Succ = StringValue(SuccString(Type, Prefix));
      for (const std::string Tail : {"", "\xFF", "zzz", "\xFF\xFF\xFF"})
        EXPECT_GT(Type.Compare(Succ, StringValue(Prefix + Tail)), 0) << Prefix << Tail;
    }
  }
}

struct PrefixCase {
  bool CaseSensitive;
  std::string Prefix;
  std::vector<std::string> Accepted, Refused;
};

// The refused texts sit right next to the prefix in byte order. Without case, "li[" through "li`"
// fall between the folded "liz" and "li{", and each of them must be refused.
const PrefixCase kPrefixCases[] = {
    {false,
     "liz",
     {"liz", "lizard", "LIZARD", "Liz\xFF", "liZ["},
     {"li_x", "li`y", "li[", "li\\", "li]", "li^", "li{", "lj", "li", "lia"}},
    {false, "z", {"z", "Zebra", "z{"}, {"[", "`", "{", "y", "_"}},
    {true, "liz", {"liz", "lizard", "liz\xFF"}, {"LIZ", "li{", "lj", "liZ"}},
    {true, "a\xFF", {"a\xFF", "a\xFF\xFF"}, {"b", "a\xFE"}},
};

TEST(QuiltBound, APrefixAcceptsExactlyTheTextsThatBeginWithIt) {
  for (const PrefixCase& c : kPrefixCases) {
    TDataField Field("", GetStringType(20, c.CaseSensitive));
    TQuiltField QF(&Field);
    // Prefix matching is tested only through AcceptsValue, so it is checked against the field's
    // own comparison.
    QF.SetPrefix(c.Prefix);
    for (const std::string& Text : c.Accepted)
      EXPECT_TRUE(QF.AcceptsValue(&Field, StringValue(Text))) << c.Prefix << " takes " << Text;
    for (const std::string& Text : c.Refused)
      EXPECT_FALSE(QF.AcceptsValue(&Field, StringValue(Text))) << c.Prefix << " refuses " << Text;
  }
}

}  // namespace
}  // namespace translator
