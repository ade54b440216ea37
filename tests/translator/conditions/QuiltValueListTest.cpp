/*
 * Tests TQuiltValueList, a sorted list of intervals over one field's type, by building lists from
 * text with the support helpers and reading them back with ListText. Table cases check how
 * AddInterval merges, which intervals it refuses, Contains, and SplitLists into an intersection,
 * the two rests and three flags. Random and long lists are checked against brute-force models of
 * the points they should hold, while inserts, appends, merges and deletions push them across many
 * storage blocks. A subclass checks that every way in refuses a NaN bound, and a last test reads
 * one list from two threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "../tables/TablesTestSupport.h"
#include "QuiltTestSupport.h"
#include "translator/conditions/QuiltValueList.h"
#include "translator/tables/DataField.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
#include "translator/values/StandardTypes.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using platform::rtl::EAssertionFailed;
using platform::rtl::Exception;
using test::AddIntervals;
using test::Interval;
using test::ListText;

// The fields carry empty names; each test picks the type it needs: integers, doubles, or texts of
// length 20 that are case-sensitive (TextCS) or case-insensitive (TextCI), as the case-rule test
// below bears out.
class QuiltValueListTest : public ::testing::Test {
 protected:
  TDataField IntField{"", IntegerType};
  TDataField DoubleField{"", DoubleType};
  TDataField TextCS{"", GetStringType(20, true)};
  TDataField TextCI{"", GetStringType(20, false)};

  // Builds one integer list from several texts in turn, so the result shows how later additions
  // merge with earlier entries; each AddIntervals call also marks the list restricted. E.g.
  // {"[1,3]", "[3,5)"} reads back as "[1,5)".
  std::string Built(const std::vector<std::string>& Intervals) {
    TQuiltValueList List(&IntField);
    for (const std::string& I : Intervals) AddIntervals(List, I);
    return ListText(List);
  }
};

// One merge case: the interval texts added in order and the list text expected after all of them.
struct MergeCase {
  std::vector<std::string> Added;
  std::string Expected;
};

// Touching at a point merges only when one side holds that point: (4,5) and [5,5] give (4,5]. The
// list does not merge by whole-number adjacency, so on the integer field (4,5) and (5,6) stay two
// entries. An added interval reaching into several entries swallows them: (2,4) over [1,2] [4,5]
// [7,8] joins the first two into [1,5] and leaves [7,8].
const MergeCase kMergeCases[] = {
    {{"[1,3]", "[3,5)"}, "[1,5)"},
    {{"[1,3)", "[3,5]"}, "[1,5]"},
    // Both open at 3: the single point stays out.
    {{"[1,3)", "(3,5]"}, "[1,3) (3,5]"},
    {{"(4,5)", "(5,6)"}, "(4,5) (5,6)"},
    {{"(3,5]", "[3,4]"}, "[3,5]"},
    {{"[5,5]", "(5,6)"}, "[5,6)"},
    {{"(4,5)", "[5,5]"}, "(4,5]"},
    {{"[5,8]", "[1,2]", "[3,4]"}, "[1,2] [3,4] [5,8]"},
    {{"[1,2]", "[4,5]", "[7,8]", "[2,7]"}, "[1,8]"},
    {{"[1,2]", "[4,5]", "[7,8]", "(2,7)"}, "[1,8]"},
    {{"[1,2]", "[4,5]", "[7,8]", "(2,4)"}, "[1,5] [7,8]"},
    {{"[1,2]", "[4,5]", "[7,8]", "(0,9)"}, "(0,9)"},
    {{"[1,2]", "[4,5]", "[7,8]", "[4,4]"}, "[1,2] [4,5] [7,8]"},
    {{"[1,2]", "[4,5]", "[7,8]", "(3,6)"}, "[1,2] (3,6) [7,8]"},
    {{"(-inf,3]", "[5,+inf)"}, "(-inf,3] [5,+inf)"},
    {{"(-inf,3]", "[5,+inf)", "(3,5)"}, "(-inf,+inf)"},
    {{"[1,2]", "(-inf,+inf)"}, "(-inf,+inf)"},
    {{"[1,2]", "(-inf,0]"}, "(-inf,0] [1,2]"},
};

// Each case runs on a fresh list, and the added texts are streamed as context when it fails.
TEST_F(QuiltValueListTest, AddIntervalMergesWhatOverlapsOrTouches) {
  for (const MergeCase& c : kMergeCases) {
    std::string What;
    for (const std::string& I : c.Added) What += I + " ";
    EXPECT_EQ(Built(c.Added), c.Expected) << What;
  }
}

// An interval AddInterval must refuse, with the exact message of the exception it must raise.
struct RefusedCase {
  std::string Interval;
  std::string Message;
};

// An infinite bound prints as '0' in the message, so [5,-inf) reads "from '5' to '0'". Empty
// intervals such as [3,3) are refused like reversed ones. Only two infinities on the same side get
// the separate message; (+inf,-inf) gets the ordinary one.
const RefusedCase kRefused[] = {
    {"[3,1]", "Illegal interval from '3' to '1'!"},
    {"[3,3)", "Illegal interval from '3' to '3'!"},
    {"(3,3]", "Illegal interval from '3' to '3'!"},
    {"(3,3)", "Illegal interval from '3' to '3'!"},
    {"[5,-inf)", "Illegal interval from '5' to '0'!"},
    {"(+inf,5]", "Illegal interval from '0' to '5'!"},
    {"(+inf,-inf)", "Illegal interval from '0' to '0'!"},
    {"(+inf,+inf)", "Interval can not have both end points in positive or negative infinity!"},
    {"(-inf,-inf)", "Interval can not have both end points in positive or negative infinity!"},
};

TEST_F(QuiltValueListTest, AnIntervalOfTheListsOwnBoundsIsAddedAsTheyWere) {
  // The bounds passed are the list's entries themselves, which the addition moves or rewrites.
  struct Case {
    int Start, End;  // entry indices: Start's end bound taken as a start, End's start as an end
    std::string Expected;
  };
  // Case {0,1}: Get2(0) is the exclusive end 2, taken as an exclusive start, and Get(1) is the
  // closed start 5, taken as a closed end, so (2,5] is added and joins [5,6] into (2,6]. Case
  // {1,2} adds [6,8], which joins [5,6] and [8,9] into [5,9].
  const Case kCases[] = {{0, 1, "[1,2) (2,6] [8,9]"}, {0, 2, "[1,2) (2,9]"}, {1, 2, "[1,2) [5,9]"}};
  for (const Case& c : kCases) {
    TQuiltValueList List(&DoubleField);
    AddIntervals(List, "[1,2) [5,6] [8,9]");
    List.AddInterval(List.Get2(c.Start), List.Get(c.End));
    EXPECT_EQ(ListText(List), c.Expected) << c.Start << "," << c.End;
  }
}

// Each refused interval is tried on an unrestricted, an empty restricted and a one-entry list; the
// message must match, the text must read as before and the change handler must not run, which
// requires the refusal to come before any entry or the restricted state changes.
TEST_F(QuiltValueListTest, ARefusedIntervalChangesNothing) {
  for (const RefusedCase& c : kRefused) {
    // For "" AddIntervals leaves the list restricted with no entries, and ListText prints that
    // back as "", so the comparison with Before holds for all three.
    for (const std::string Before : {"*", "", "[7,9]"}) {
      TQuiltValueList List(&IntField);
      AddIntervals(List, Before);
      int Changes = 0;
      List.SetOnChange([&](platform::rtl::TObject*) { ++Changes; });
      const auto [S, E] = Interval(IntField, c.Interval);
      test::ExpectMessage<Exception>([&] { List.AddInterval(S, E); }, c.Message, c.Interval);
      EXPECT_EQ(ListText(List), Before) << c.Interval << " on " << Before;
      EXPECT_EQ(Changes, 0) << c.Interval;
    }
  }
}

// A text bound on the integer field: the call must raise (any exception is accepted), and the list
// must still be unrestricted, so it still accepts 1.
TEST_F(QuiltValueListTest, AValueTheTypeCannotTakeChangesNothing) {
  TQuiltValueList List(&IntField);
  EXPECT_ANY_THROW(List.AddInterval(MakeFiniteQuiltBound(StringValue("abc"), true),
                                    MakeFiniteQuiltBound(IntegerValue(3), true)));
  EXPECT_FALSE(List.IsRestricted());
  EXPECT_TRUE(List.Contains(IntegerValue(1)));
}

// A list text, an integer probe and whether Contains should accept it.
struct ContainsCase {
  std::string List;
  int Value;
  bool Expected;
};

// The cases cover open and closed ends on both sides, the unrestricted "*" beside the full line
// (-inf,+inf), the empty restricted list that accepts nothing, a gap of one excluded point, and
// half-infinite lists.
const ContainsCase kContains[] = {
    {"(3,5]", 3, false},       {"(3,5]", 4, true},        {"(3,5]", 5, true},
    {"(3,5]", 6, false},       {"[3,5]", 3, true},        {"[3,5)", 5, false},
    {"*", 42, true},           {"(-inf,+inf)", 42, true}, {"", 42, false},
    {"[1,3) (3,5]", 3, false}, {"[1,3) (3,5]", 2, true},  {"[1,3) (3,5]", 0, false},
    {"(-inf,3]", -100, true},  {"[5,+inf)", 100, true},   {"[5,+inf)", 4, false},
};

TEST_F(QuiltValueListTest, ContainsHonoursEveryBoundKind) {
  for (const ContainsCase& c : kContains) {
    TQuiltValueList List(&IntField);
    AddIntervals(List, c.List);
    EXPECT_EQ(List.Contains(IntegerValue(c.Value)), c.Expected) << c.List << " " << c.Value;
  }
}

// Two list texts, the three lists SplitLists should produce (points in both, only in A, only in B)
// and its three flags: whether anything is shared and whether each side holds something the other
// lacks.
struct SplitCase {
  std::string A, B;
  std::string Both, OnlyA, OnlyB;
  bool Overlap, AHasMore, BHasMore;
};

// A worked case: [1,5] against [3,8] leaves [3,5] shared, [1,3) only in A and (5,8] only in B,
// each rest taking the opposite closedness of the bound where it was cut. An unrestricted side
// acts as (-inf,+inf), so [1,5] against "*" leaves (-inf,1) (5,+inf) only in B. An empty
// restricted side shares nothing and leaves the other side whole.
const SplitCase kSplits[] = {
    {"[1,5]", "[3,8]", "[3,5]", "[1,3)", "(5,8]", true, true, true},
    {"[3,8]", "[1,5]", "[3,5]", "(5,8]", "[1,3)", true, true, true},
    {"[1,2]", "[4,5]", "", "[1,2]", "[4,5]", false, true, true},
    {"[4,5]", "[1,2]", "", "[4,5]", "[1,2]", false, true, true},
    {"[1,5)", "[5,8]", "", "[1,5)", "[5,8]", false, true, true},
    {"[1,5]", "[5,8]", "[5,5]", "[1,5)", "(5,8]", true, true, true},
    {"[1,5]", "(5,8]", "", "[1,5]", "(5,8]", false, true, true},
    {"(1,5)", "[1,5]", "(1,5)", "", "[1,1] [5,5]", true, false, true},
    {"[1,5]", "(1,5)", "(1,5)", "[1,1] [5,5]", "", true, true, false},
    {"[1,5]", "[1,5]", "[1,5]", "", "", true, false, false},
    {"[1,10]", "[2,3] [5,6]", "[2,3] [5,6]", "[1,2) (3,5) (6,10]", "", true, true, false},
    {"[2,3] [5,6]", "[1,10]", "[2,3] [5,6]", "", "[1,2) (3,5) (6,10]", true, false, true},
    {"[1,3] [5,7]", "[3,5]", "[3,3] [5,5]", "[1,3) (5,7]", "(3,5)", true, true, true},
    {"[1,3] [5,7]", "(3,5)", "", "[1,3] [5,7]", "(3,5)", false, true, true},
    {"(-inf,3]", "[2,+inf)", "[2,3]", "(-inf,2)", "(3,+inf)", true, true, true},
    {"(-inf,3]", "(-inf,5]", "(-inf,3]", "", "(3,5]", true, false, true},
    {"[5,+inf)", "[1,+inf)", "[5,+inf)", "", "[1,5)", true, false, true},
    {"[1,5]", "*", "[1,5]", "", "(-inf,1) (5,+inf)", true, false, true},
    {"*", "[1,5]", "[1,5]", "(-inf,1) (5,+inf)", "", true, true, false},
    {"*", "*", "(-inf,+inf)", "", "", true, false, false},
    {"", "[1,2]", "", "", "[1,2]", false, false, true},
    {"[1,2]", "", "", "[1,2]", "", false, true, false},
    {"[1,2] [4,5] [7,8]", "[2,7]", "[2,2] [4,5] [7,7]", "[1,2) (7,8]", "(2,4) (5,7)", true, true,
     true},
};

// The result lists start restricted and empty so that a result receiving nothing prints as ""
// rather than "*".
TEST_F(QuiltValueListTest, SplitListsGivesIntersectionRestsAndFlags) {
  for (const SplitCase& c : kSplits) {
    const std::string What = c.A + " | " + c.B;
    TQuiltValueList A(&IntField), B(&IntField);
    AddIntervals(A, c.A);
    AddIntervals(B, c.B);
    TQuiltValueList Both(&IntField), OnlyA(&IntField), OnlyB(&IntField);
    Both.SetRestricted();
    OnlyA.SetRestricted();
    OnlyB.SetRestricted();
    bool Overlap, AHasMore, BHasMore;
    // The full sweep, with all three result lists passed.
    A.SplitLists(B, Overlap, AHasMore, BHasMore, &Both, &OnlyA, &OnlyB);
    EXPECT_EQ(ListText(Both), c.Both) << What;
    EXPECT_EQ(ListText(OnlyA), c.OnlyA) << What;
    EXPECT_EQ(ListText(OnlyB), c.OnlyB) << What;
    EXPECT_EQ(Overlap, c.Overlap) << What;
    EXPECT_EQ(AHasMore, c.AHasMore) << What;
    EXPECT_EQ(BHasMore, c.BHasMore) << What;
    // The flags alone, with the early stop, agree with the full sweep.
    bool O2, A2, B2;
    A.SplitLists(B, O2, A2, B2, nullptr, nullptr, nullptr);
    EXPECT_EQ(O2, c.Overlap) << What;
    EXPECT_EQ(A2, c.AHasMore) << What;
    EXPECT_EQ(B2, c.BHasMore) << What;
    // An unrestricted side took part as the whole line without being changed.
    EXPECT_EQ(ListText(A), c.A) << What;
    EXPECT_EQ(ListText(B), c.B) << What;
  }
}

// Out-of-range indices raise one of two kinds: Get and PutStart raise an exception whose message
// is SListIndexError, while Get2 and Delete raise EAssertionFailed naming the method, the
// condition and the index. None of the four may alter the list, as the last check shows.
TEST_F(QuiltValueListTest, IndexErrorsHaveTheirTexts) {
  TQuiltValueList List(&IntField);
  AddIntervals(List, "[1,2] [4,5]");
  test::ExpectMessage<Exception>([&] { List.Get(2); }, "SListIndexError", "Get");
  test::ExpectMessage<Exception>([&] { List.PutStart(-1, *MinusInfinity); }, "SListIndexError",
                                 "PutStart");
  // EXPECT_NE with find only requires the quoted text somewhere in the message, so text around it
  // may vary.
  try {
    List.Get2(2);
    ADD_FAILURE() << "Get2";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find("TQuiltValueList.Get2: (Index >= 0) and (Index < FCount), Index: 2"),
              std::string::npos)
        << e.Message();
  }
  try {
    List.Delete(-1);
    ADD_FAILURE() << "Delete";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(
        e.Message().find("TQuiltValueList.Delete: (Index >= 0) and (Index < FCount), Index: -1"),
        std::string::npos)
        << e.Message();
  }
  EXPECT_EQ(ListText(List), "[1,2] [4,5]");
}

// AddStartPoint returns the index the new start took. (3 goes in at 0; [3 also at 0, pushing (3 to
// 1; [1 at 0 again, so the order ends [1, [3, (3, with an inclusive start ahead of the exclusive
// one at the same value. A start equal in value and closedness to one present is refused, and the
// count stays 3.
TEST_F(QuiltValueListTest, AddStartPointPlacesAnExclusiveStartAfterTheInclusiveOne) {
  TQuiltValueList List(&IntField);
  const TQuiltBound Closed3 = MakeFiniteQuiltBound(IntegerValue(3), true);
  const TQuiltBound Open3 = MakeFiniteQuiltBound(IntegerValue(3), false);
  EXPECT_EQ(List.AddStartPoint(Open3), 0);
  EXPECT_EQ(List.AddStartPoint(Closed3), 0);
  EXPECT_EQ(List.AddStartPoint(MakeFiniteQuiltBound(IntegerValue(1), true)), 0);
  EXPECT_TRUE(List.Get(1).Inclusive);
  EXPECT_FALSE(List.Get(2).Inclusive);
  for (const TQuiltBound& B : {Closed3, Open3})
    test::ExpectMessage<Exception>([&] { List.AddStartPoint(B); },
                                   "TQuiltValueList.AddStartPoint: Start point already exists!",
                                   B.Inclusive ? "[3" : "(3");
  EXPECT_EQ(List.Count(), 3);
}

// Checks which calls notify: the first AddIntervals (its SetRestricted and AddInterval together)
// brings the count to one, Clear adds none, and SetUnrestricted adds one only when it changes the
// state. The handler must receive the list itself as sender.
TEST_F(QuiltValueListTest, RestrictedAndUnrestrictedStates) {
  TQuiltValueList List(&IntField);
  int Changes = 0;
  List.SetOnChange([&](platform::rtl::TObject* Sender) {
    EXPECT_EQ(Sender, &List);
    ++Changes;
  });
  EXPECT_FALSE(List.IsRestricted());
  List.SetUnrestricted();  // already unrestricted: nothing, no notification
  EXPECT_EQ(Changes, 0);
  AddIntervals(List, "[1,2]");
  EXPECT_EQ(Changes, 1);
  List.Clear();  // empties without a notification; a restricted empty list accepts nothing
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(List.IsRestricted());
  EXPECT_FALSE(List.Contains(IntegerValue(1)));
  List.SetUnrestricted();
  EXPECT_EQ(Changes, 2);
  EXPECT_TRUE(List.Contains(IntegerValue(1)));
  EXPECT_EQ(ListText(List), "*");
}

// The same [b,d] holds "C" only on the case-insensitive field, so both bounds and probe are
// compared by the field's type.
TEST_F(QuiltValueListTest, TextsFollowTheirTypesCaseRule) {
  TQuiltValueList CS(&TextCS), CI(&TextCI);
  AddIntervals(CS, "[b,d]");
  AddIntervals(CI, "[b,d]");
  EXPECT_FALSE(CS.Contains(StringValue("C")));
  EXPECT_TRUE(CI.Contains(StringValue("C")));
}

// Prefix intervals, made as a quilt field's SetPrefix makes them, at the ends of the byte range.
struct PrefixCase {
  bool CaseSensitive;
  std::string Prefix;
  std::vector<std::string> In, Out;
};

const PrefixCase kPrefixes[] = {
    {true, "a\xFF", {"a\xFF", "a\xFF\xFF", "a\xFFzz"}, {"a\xFE", "b", "A\xFF"}},
    {true, "\xFF", {"\xFF", "\xFF\xFF"}, {"\xFE", "\xFE\xFF"}},
    {true, "\x01", {"\x01", "\x01\xFF"}, {"\x02", "", "\x00\xFF"}},
    {false, "`", {"`", "`A", "`\xFF"}, {"a", "A", "{", "_"}},
    {false, "ab", {"ab", "AB", "aBc"}, {"ac", "aa", "b"}},
    {false,
     "\xFF\xFF",
     {"\xFF\xFF",
      "\xFF\xFF"
      "a"},
     {"\xFF\xFE", "\xFF"}},
};

// Builds [prefix, SuccString(prefix)) as the quilt field does; an empty successor text means the
// interval is left open up to +inf. Each case then lists texts that must fall inside and outside
// it.
TEST_F(QuiltValueListTest, PrefixIntervalsHoldExactlyTheTextsWithThePrefix) {
  for (const PrefixCase& c : kPrefixes) {
    TDataField& Field = c.CaseSensitive ? TextCS : TextCI;
    TQuiltValueList List(&Field);
    const std::string Succ = SuccString(*Field.DataType(), c.Prefix);
    List.AddInterval(MakeFiniteQuiltBound(StringValue(c.Prefix), true),
                     Succ.empty() ? *PlusInfinity : MakeFiniteQuiltBound(StringValue(Succ), false));
    for (const std::string& S : c.In)
      EXPECT_TRUE(List.Contains(StringValue(S))) << c.Prefix << " " << S;
    for (const std::string& S : c.Out)
      EXPECT_FALSE(List.Contains(StringValue(S))) << c.Prefix << " " << S;
  }
}

// Random lists over a small domain against a brute-force evaluation: ends at whole numbers
// 0 to 6 (or infinite), probed at every whole and half number between -1 and 7.
class RandomLists {
 public:
  explicit RandomLists(TDataField& Field) : FField(Field) {}

  // A random list and the intervals it was built from.
  struct Made {
    // The intervals actually added, kept so that Holds can evaluate them without the list.
    std::vector<std::pair<TQuiltBound, TQuiltBound>> Intervals;
    // False for about one list in eight, which stays unrestricted with no intervals.
    bool Restricted;
  };

  // Draws up to seven intervals with ends among 0 to 6, ordered so that a <= b, each end closed at
  // random and turned into an infinity one time in six. An a == b interval not closed at both ends
  // is skipped, as AddInterval refuses it; with an infinite end it is kept, as it is then not
  // empty. Zero draws leave an empty restricted list.
  Made Make(TQuiltValueList& List) {
    Made Result{{}, FRandom() % 8 != 0};
    if (!Result.Restricted) return Result;
    List.SetRestricted();
    const int n = static_cast<int>(FRandom() % 8);
    for (int k = 0; k < n; ++k) {
      int a = static_cast<int>(FRandom() % 7), b = static_cast<int>(FRandom() % 7);
      if (a > b) std::swap(a, b);
      TQuiltBound S = MakeFiniteQuiltBound(DoubleValue(a), FRandom() % 2 == 0);
      TQuiltBound E = MakeFiniteQuiltBound(DoubleValue(b), FRandom() % 2 == 0);
      if (FRandom() % 6 == 0) S = *MinusInfinity;
      if (FRandom() % 6 == 0) E = *PlusInfinity;
      if (a == b && !(S.Inclusive && E.Inclusive) && !S.Infinite && !E.Infinite) continue;
      List.AddInterval(S, E);
      Result.Intervals.emplace_back(S, E);
    }
    return Result;
  }

  // Brute-force membership: x is held when some recorded interval has x after its start and before
  // its end, each end compared by value and closedness and infinite ends always passing. For
  // (2,5], x = 2 fails the start test and x = 5 passes the end test.
  static bool Holds(const Made& M, double x) {
    if (!M.Restricted) return true;
    for (const auto& [S, E] : M.Intervals) {
      const bool AfterStart =
          S.Infinite || x > ValueAsDouble(S.Value) || (S.Inclusive && x == ValueAsDouble(S.Value));
      const bool BeforeEnd =
          E.Infinite || x < ValueAsDouble(E.Value) || (E.Inclusive && x == ValueAsDouble(E.Value));
      if (AfterStart && BeforeEnd) return true;
    }
    return false;
  }

  // k from -2 to 14 over 2 gives -1, -0.5, ..., 7: whole numbers hit the ends, halves fall inside
  // every stretch between two ends, and -1 and 7 lie beyond every finite end.
  static std::vector<double> Probes() {
    std::vector<double> p;
    for (int k = -2; k <= 14; ++k) p.push_back(k / 2.0);
    return p;
  }

 private:
  TDataField& FField;
  // A fixed seed, so every run draws the same lists.
  std::mt19937 FRandom{20261214};
};

// Sorted, disjoint and apart: every start after the previous end with a gap.
void ExpectWellFormed(const TQuiltValueList& List, const std::string& What) {
  // Each entry's start must not pass its end, and a start against the previous entry's end must
  // give EndTouchesStart's code 2, the one for a start past that end with a gap; touching or
  // overlapping entries fail here.
  for (int i = 0; i < List.Count(); ++i) {
    EXPECT_LE(List.CompareStartEnd(List.Get(i), List.Get2(i)), 0) << What;
    if (i > 0) {
      EXPECT_EQ(List.EndTouchesStart(List.Get(i), List.Get2(i - 1)), 2) << What;
    }
  }
}

// A list of whole-number points beside the points it should hold, checked one by one.
struct TPointModel {
  TQuiltValueList& List;
  // Held[v] is 1 when the whole number v should be in the list.
  std::vector<char> Held;
  TPointModel(TQuiltValueList& L, int Size) : List(L), Held(static_cast<size_t>(Size), 0) {}
  // Adds v as the point [v,v] to list and model alike; the model records no removals, so callers
  // clear Held themselves when they delete or swallow entries.
  void Point(int v) {
    List.AddInterval(MakeFiniteQuiltBound(DoubleValue(v), true),
                     MakeFiniteQuiltBound(DoubleValue(v), true));
    Held[static_cast<size_t>(v)] = 1;
  }
  // ASSERT_EQ stops this helper at the first wrong point and leaves the caller's test running.
  void Expect(const std::string& What) const {
    ExpectWellFormed(List, What);
    for (size_t v = 0; v < Held.size(); ++v)
      ASSERT_EQ(List.Contains(DoubleValue(static_cast<int>(v))), Held[v] != 0) << What << v;
  }
};

// Four hundred rounds of two random lists; A's membership, the three SplitLists results and the
// three flags are checked at every probe against Holds.
TEST_F(QuiltValueListTest, RandomListsAgreeWithBruteForce) {
  RandomLists Random(DoubleField);
  for (int round = 0; round < 400; ++round) {
    TQuiltValueList A(&DoubleField), B(&DoubleField);
    const auto MA = Random.Make(A);
    const auto MB = Random.Make(B);
    const std::string What = ListText(A) + " | " + ListText(B);
    ExpectWellFormed(A, What);
    // Left unrestricted here, unlike in the table test; the In lambda below accounts for that.
    TQuiltValueList Both(&DoubleField), OnlyA(&DoubleField), OnlyB(&DoubleField);
    bool Overlap, AHasMore, BHasMore;
    A.SplitLists(B, Overlap, AHasMore, BHasMore, &Both, &OnlyA, &OnlyB);
    bool SawBoth = false, SawA = false, SawB = false;
    for (const double x : RandomLists::Probes()) {
      const bool InA = RandomLists::Holds(MA, x), InB = RandomLists::Holds(MB, x);
      ASSERT_EQ(A.Contains(DoubleValue(x)), InA) << What << " at " << x;
      // A result list that received nothing stays unrestricted: it holds nothing here.
      auto In = [&](const TQuiltValueList& L) {
        return L.IsRestricted() && L.Contains(DoubleValue(x));
      };
      ASSERT_EQ(In(Both), InA && InB) << What << " at " << x;
      ASSERT_EQ(In(OnlyA), InA && !InB) << What << " at " << x;
      ASSERT_EQ(In(OnlyB), InB && !InA) << What << " at " << x;
      SawBoth |= InA && InB;
      SawA |= InA && !InB;
      SawB |= InB && !InA;
    }
    // The probes see every piece: each piece holds a whole or a half number.
    EXPECT_EQ(Overlap, SawBoth) << What;
    EXPECT_EQ(AHasMore, SawA) << What;
    EXPECT_EQ(BHasMore, SawB) << What;
    // Sweeps that fill fewer lists (and skip what they need not list) agree.
    for (int Wanted = 0; Wanted < 8; ++Wanted) {
      TQuiltValueList Both2(&DoubleField), OnlyA2(&DoubleField), OnlyB2(&DoubleField);
      bool O, AM, BM;
      A.SplitLists(B, O, AM, BM, Wanted & 1 ? &Both2 : nullptr, Wanted & 2 ? &OnlyA2 : nullptr,
                   Wanted & 4 ? &OnlyB2 : nullptr);
      EXPECT_EQ(O, Overlap) << What << " lists " << Wanted;
      EXPECT_EQ(AM, AHasMore) << What << " lists " << Wanted;
      EXPECT_EQ(BM, BHasMore) << What << " lists " << Wanted;
      if (Wanted & 1) {
        EXPECT_EQ(ListText(Both2), ListText(Both)) << What;
      }
      if (Wanted & 2) {
        EXPECT_EQ(ListText(OnlyA2), ListText(OnlyA)) << What;
      }
      if (Wanted & 4) {
        EXPECT_EQ(ListText(OnlyB2), ListText(OnlyB)) << What;
      }
    }
  }
}

// 1500 points at multiples of 4 added in shuffled order, then up to 400 random intervals of width
// 1 to 9 starting anywhere in 0 to 5989, each end closed at random.
TEST_F(QuiltValueListTest, LongListsKeepTheirOrderAcrossManyInsertsAndMerges) {
  // Enough entries that inserts and merges reach across many storage blocks.
  std::mt19937 Random(7);
  TQuiltValueList List(&DoubleField);
  std::vector<int> Points(1500);
  for (int k = 0; k < 1500; ++k) Points[k] = 4 * k;
  std::shuffle(Points.begin(), Points.end(), Random);
  // Closed[v] says whether the whole number v is held and Gap[v] whether the stretch (v, v + 1)
  // is, probed at v + 0.5; an interval from a to b fills Gap for each v from a to b - 1 whatever
  // its closedness.
  std::vector<char> Closed(6001, 0), Gap(6001, 0);  // value v; the open stretch (v, v + 1)
  auto Add = [&](int a, int b, bool SIn, bool EIn) {
    List.AddInterval(MakeFiniteQuiltBound(DoubleValue(a), SIn),
                     MakeFiniteQuiltBound(DoubleValue(b), EIn));
    for (int v = a; v <= b; ++v) {
      if ((v > a || SIn) && (v < b || EIn)) Closed[v] = 1;
      if (v < b) Gap[v] = 1;
    }
  };
  // Points lie 4 apart, so none merge and the count is exactly 1500, with entry i starting at 4i
  // as the next line checks every 97th entry.
  for (int p : Points) Add(p, p, true, true);
  ASSERT_EQ(List.Count(), 1500);
  for (int i = 0; i < 1500; i += 97) EXPECT_EQ(ValueAsDouble(List.Get(i).Value), 4.0 * i);
  for (int round = 0; round < 400; ++round) {
    const int a = static_cast<int>(Random() % 5990);
    const int b = a + static_cast<int>(Random() % 10);
    // A zero-width draw is skipped, whatever closedness it would get.
    if (a == b) continue;
    Add(a, b, Random() % 2 == 0, Random() % 2 == 0);
  }
  ExpectWellFormed(List, "long list");
  // A short list against the long one: the sweeps that skip runs agree with the full one.
  TQuiltValueList Short(&DoubleField);
  // The last entry [5990,+inf) overlaps the end of the long list and reaches past its last entry.
  AddIntervals(Short, "[10,12] (2000,2100) [5990,+inf)");
  // Each order is tried so the long list is once A and once B.
  for (const bool LongFirst : {true, false}) {
    const TQuiltValueList& A = LongFirst ? List : Short;
    const TQuiltValueList& B = LongFirst ? Short : List;
    TQuiltValueList Both(&DoubleField), OnlyA(&DoubleField), OnlyB(&DoubleField);
    bool Overlap, AHasMore, BHasMore;
    A.SplitLists(B, Overlap, AHasMore, BHasMore, &Both, &OnlyA, &OnlyB);
    for (int Wanted = 0; Wanted < 8; ++Wanted) {
      TQuiltValueList Both2(&DoubleField), OnlyA2(&DoubleField), OnlyB2(&DoubleField);
      bool O, AM, BM;
      A.SplitLists(B, O, AM, BM, Wanted & 1 ? &Both2 : nullptr, Wanted & 2 ? &OnlyA2 : nullptr,
                   Wanted & 4 ? &OnlyB2 : nullptr);
      EXPECT_EQ(std::make_tuple(O, AM, BM), std::make_tuple(Overlap, AHasMore, BHasMore));
      if (Wanted & 1) {
        EXPECT_EQ(ListText(Both2), ListText(Both)) << Wanted;
      }
      if (Wanted & 2) {
        EXPECT_EQ(ListText(OnlyA2), ListText(OnlyA)) << Wanted;
      }
      if (Wanted & 4) {
        EXPECT_EQ(ListText(OnlyB2), ListText(OnlyB)) << Wanted;
      }
    }
  }
  // After all merges every whole number and every half point from 0 to 6000 must match the model.
  for (int v = 0; v < 6000; ++v) {
    ASSERT_EQ(List.Contains(DoubleValue(v)), Closed[v] != 0) << v;
    ASSERT_EQ(List.Contains(DoubleValue(v + 0.5)), Gap[v] != 0) << v + 0.5;
  }
}

TEST_F(QuiltValueListTest, LongListsOfEveryNumberTypeAnswerContainsForValuesOfAnyType) {
  // Points and short intervals over many storage blocks, asked for values of the list's own
  // type (compared as numbers) and of another number type (compared through the type).
  TDataField CurrencyField{"", CurrencyType};
  // Each of the three number types in turn, each with a fresh list and the same seed.
  for (TDataField* Field : {&IntField, &DoubleField, &CurrencyField}) {
    TQuiltValueList List(Field);
    std::mt19937 Random(5);
    std::vector<int> Starts(600);
    for (int k = 0; k < 600; ++k) Starts[k] = 5 * k;
    std::shuffle(Starts.begin(), Starts.end(), Random);
    std::vector<char> Held(3005, 0);
    for (int a : Starts) {
      // b is a, a + 1 or a + 2 and starts are 5 apart, so even [a, a + 2] ends two short of the
      // next start.
      const int b = a + static_cast<int>(Random() % 3);  // [a, b], apart from the next
      List.AddInterval(
          MakeFiniteQuiltBound(Field->DataType()->ConvertValue(IntegerValue(a)), true),
          MakeFiniteQuiltBound(Field->DataType()->ConvertValue(IntegerValue(b)), true));
      for (int v = a; v <= b; ++v) Held[static_cast<size_t>(v)] = 1;
    }
    const std::string Name = Field->DataType()->ClassName();
    for (int v = -2; v < 3003; ++v) {
      const bool Expected = v >= 0 && Held[static_cast<size_t>(v)] != 0;
      ASSERT_EQ(List.Contains(Field->DataType()->ConvertValue(IntegerValue(v))), Expected)
          << Name << " " << v;
      // The other type: doubles for the integer field, integers for the double and currency
      // fields.
      ASSERT_EQ(List.Contains(Field == &IntField ? DoubleValue(v) : IntegerValue(v)), Expected)
          << Name << " other type " << v;
    }
  }
  // The outermost numbers of the currency type, asked for and held.
  TQuiltValueList List(&CurrencyField);
  // Entries [4k, 4k + 1] in currency units for k below 600, the last ending at 2397.
  for (int k = 0; k < 600; ++k)
    List.AddInterval(MakeFiniteQuiltBound(CurrencyValue(4 * k), true),
                     MakeFiniteQuiltBound(CurrencyValue(4 * k + 1), true));
  // The extreme values of Currency; neither is held until the two intervals below reach them.
  const Currency Lowest = std::numeric_limits<Currency>::min();
  const Currency Highest = std::numeric_limits<Currency>::max();
  EXPECT_FALSE(List.Contains(CurrencyValue(Lowest)));
  EXPECT_FALSE(List.Contains(CurrencyValue(Highest)));
  List.AddInterval(MakeFiniteQuiltBound(CurrencyValue(Lowest), true),
                   MakeFiniteQuiltBound(CurrencyValue(-5), true));
  // (5000, Highest]: 5000 itself stays out, as the check below expects.
  List.AddInterval(MakeFiniteQuiltBound(CurrencyValue(5000), false),
                   MakeFiniteQuiltBound(CurrencyValue(Highest), true));
  EXPECT_TRUE(List.Contains(CurrencyValue(Lowest)));
  EXPECT_TRUE(List.Contains(CurrencyValue(Highest)));
  EXPECT_FALSE(List.Contains(CurrencyValue(5000)));
  // 1197 is 4 * 299 + 1, the closed end of entry 299.
  EXPECT_TRUE(List.Contains(CurrencyValue(1197)));
}

TEST_F(QuiltValueListTest, ALongListWithStartsOfAnotherTypeAnswersContainsBeforeAndAfterTheyGo) {
  // Entries of the list's own type and entries appended as they are in another number type, in
  // random order over many storage blocks, and the infinities at both ends; then the other
  // type's entries deleted: the searches that compare the blocks' last starts as numbers take
  // them up again.
  TQuiltValueList List(&IntField);
  std::mt19937 Random(9);
  std::vector<int> Keys(600);
  for (int k = 0; k < 600; ++k) Keys[k] = k;
  std::shuffle(Keys.begin(), Keys.end(), Random);
  std::vector<char> Held(3010, 0);
  auto Integer = [](int v, bool In) { return MakeFiniteQuiltBound(IntegerValue(v), In); };
  for (int k : Keys) {
    const int a = 5 * k;
    // Odd keys are appended with double bounds and even keys added with integer bounds, so
    // neighbouring entries differ in type.
    if (k % 2 == 1)
      List.AppendInterval(MakeFiniteQuiltBound(DoubleValue(a), true),
                          MakeFiniteQuiltBound(DoubleValue(a + 1), true));
    else
      List.AddInterval(Integer(a, true), Integer(a + 1, true));
    Held[static_cast<size_t>(a)] = Held[static_cast<size_t>(a) + 1] = 1;
  }
  // (-inf,-10] lies ahead of every key (which start at 0) and (3005,+inf) after the last entry
  // [2995,2996].
  List.AddInterval(*MinusInfinity, Integer(-10, true));
  List.AddInterval(Integer(3005, false), *PlusInfinity);
  auto Expect = [&](const std::string& What) {
    ASSERT_TRUE(List.Contains(IntegerValue(-1000))) << What;
    ASSERT_FALSE(List.Contains(IntegerValue(-9))) << What;
    ASSERT_TRUE(List.Contains(IntegerValue(100000))) << What;
    for (int v = -2; v < 3005; ++v)
      ASSERT_EQ(List.Contains(IntegerValue(v)), v >= 0 && Held[static_cast<size_t>(v)] != 0)
          << What << " " << v;
  };
  Expect("both types");
  // Walks backwards so that a deletion never shifts the indices still to visit; it skips the
  // infinite first entry and every integer entry, removing the 300 double ones.
  for (int i = List.Count() - 1; i >= 0; --i) {
    const TQuiltBound& Start = List.Get(i);
    if (Start.Infinite || Start.Value.DataType == IntegerType) continue;
    const int a = static_cast<int>(ValueAsDouble(Start.Value));
    Held[static_cast<size_t>(a)] = Held[static_cast<size_t>(a) + 1] = 0;
    List.Delete(i);
  }
  // The 300 integer entries and the two infinite ones.
  ASSERT_EQ(List.Count(), 302);
  Expect("own type only");
}

TEST_F(QuiltValueListTest, LongListsOfTextsKeepEveryTextAcrossInsertsAndMerges) {
  // Points of texts put in random order across many storage blocks, the empty text first (a
  // list whose bounds carry no text yet), then short intervals that join neighbours; and the
  // same after the list was cleared of them and filled with empty texts again.
  auto Key = [](int k) {
    std::string Text = std::to_string(k);
    return std::string(5 - Text.size(), '0') + Text;
  };
  auto Bound = [&](const std::string& Text, bool Inclusive) {
    return MakeFiniteQuiltBound(StringValue(Text), Inclusive);
  };
  std::mt19937 Random(11);
  TQuiltValueList List(&TextCS);
  std::vector<int> Keys(900);
  for (int k = 0; k < 900; ++k) Keys[k] = 2 * k;
  std::shuffle(Keys.begin(), Keys.end(), Random);
  std::vector<std::string> Expected;
  // The empty text goes in as a point before any other text.
  List.AddInterval(Bound("", true), Bound("", true));
  for (int k : Keys) List.AddInterval(Bound(Key(k), true), Bound(Key(k), true));
  Expected.push_back("[,]");
  for (int k = 0; k < 900; ++k) Expected.push_back("[" + Key(2 * k) + "," + Key(2 * k) + "]");
  // For k a multiple of 50 the point Key(2k) is widened to Key(2k + 1); that odd key is not itself
  // present, so the entry stays apart from Key(2k + 2). Expected takes it at k + 1 because the
  // empty text holds index 0.
  for (int k = 0; k < 900; k += 50) {
    // Widened to the odd key after it, short of the next one.
    List.AddInterval(Bound(Key(2 * k), true), Bound(Key(2 * k + 1), true));
    Expected[static_cast<size_t>(k) + 1] = "[" + Key(2 * k) + "," + Key(2 * k + 1) + "]";
  }
  std::string Text;
  for (const std::string& E : Expected) Text += (Text.empty() ? "" : " ") + E;
  EXPECT_EQ(ListText(List), Text);
  ExpectWellFormed(List, "texts");
  // Held are every even key and the odd keys 2k + 1 for k a multiple of 50, which are 1, 101, 201,
  // ..., exactly those with k % 100 == 1.
  for (int k = 0; k < 1800; ++k)
    ASSERT_EQ(List.Contains(StringValue(Key(k))), k % 2 == 0 || k % 100 == 1) << k;
  List.Clear();
  // A hundred additions of the same empty point merge into one entry.
  for (int k = 0; k < 100; ++k) List.AddInterval(Bound("", true), Bound("", true));
  EXPECT_EQ(ListText(List), "[,]");
}

TEST_F(QuiltValueListTest, AListBuiltInOrderTakesEntriesAnywhereAfterwards) {
  // Appended in order, as a sweep fills its results, then points put between the entries and
  // entries deleted, in random order, across the storage blocks the appends filled.
  TQuiltValueList List(&DoubleField);
  constexpr int kEntries = 700;
  std::vector<char> Held(4 * kEntries, 0);
  // 700 entries [4k, 4k + 1], appended in ascending order.
  for (int k = 0; k < kEntries; ++k) {
    List.AppendInterval(MakeFiniteQuiltBound(DoubleValue(4 * k), true),
                        MakeFiniteQuiltBound(DoubleValue(4 * k + 1), true));
    Held[static_cast<size_t>(4 * k)] = Held[static_cast<size_t>(4 * k + 1)] = 1;
  }
  std::vector<int> Points(kEntries);
  // 4k + 3 lies two past the end 4k + 1 and one short of the next start 4k + 4, so each point
  // becomes its own entry and the count doubles to 1400.
  for (int k = 0; k < kEntries; ++k) Points[static_cast<size_t>(k)] = 4 * k + 3;
  std::shuffle(Points.begin(), Points.end(), std::mt19937(11));
  for (int p : Points) {
    List.AddInterval(MakeFiniteQuiltBound(DoubleValue(p), true),
                     MakeFiniteQuiltBound(DoubleValue(p), true));
    Held[static_cast<size_t>(p)] = 1;
  }
  ASSERT_EQ(List.Count(), 2 * kEntries);
  for (int k = 0; k < 200; ++k) {
    // Indices step by 7919 modulo the current count, scattering the 200 deletions over the list.
    const int i = static_cast<int>((k * 7919) % List.Count());
    const int v = static_cast<int>(ValueAsDouble(List.Get(i).Value));
    Held[static_cast<size_t>(v)] = 0;
    // An entry starting at a multiple of 4 is [v, v + 1], so v + 1 goes too; a point 4k + 3 holds
    // only itself.
    if (v % 4 == 0) Held[static_cast<size_t>(v + 1)] = 0;
    List.Delete(i);
  }
  ExpectWellFormed(List, "built in order");
  for (int v = 0; v < 4 * kEntries; ++v)
    ASSERT_EQ(List.Contains(DoubleValue(v)), Held[static_cast<size_t>(v)] != 0) << v;
}

TEST_F(QuiltValueListTest, AVeryLongListShrinksAndGrowsAgain) {
  // Past some ten thousand entries a list keeps bigger blocks; deleted down below that, its
  // big blocks take inserts again.
  TQuiltValueList List(&DoubleField);
  constexpr int kPoints = 24000;
  // The model covers 0 to 47999: even points first, odd ones after the shrink.
  TPointModel Model(List, 2 * kPoints);
  std::vector<int> Points(kPoints);
  for (int k = 0; k < kPoints; ++k) Points[static_cast<size_t>(k)] = 2 * k;
  std::mt19937 Random(13);
  std::shuffle(Points.begin(), Points.end(), Random);
  for (int p : Points) Model.Point(p);
  Model.Expect("grown");
  // Random deletions down to 4000 entries, each cleared in the model by its start, which for a
  // point is its only value.
  while (List.Count() > 4000) {
    const int i = static_cast<int>(Random() % static_cast<unsigned>(List.Count()));
    Model.Held[static_cast<size_t>(ValueAsDouble(List.Get(i).Value))] = 0;
    List.Delete(i);
  }
  Model.Expect("shrunk");
  // 3000 odd points; a repeated one merges into the point already present.
  for (int k = 0; k < 3000; ++k) Model.Point(static_cast<int>(Random() % kPoints) * 2 + 1);
  Model.Expect("grown again");
}

TEST_F(QuiltValueListTest, ALongListThatMergesDownToAFewEntriesGrowsAgain) {
  // Hundreds of points spread over several storage blocks, swallowed by one interval down to
  // a handful of entries, then points and deletions again on both sides of it.
  TQuiltValueList List(&DoubleField);
  TPointModel Model(List, 1000);
  // Every third number from 0 to 999: 334 separate points.
  for (int v = 0; v < 1000; v += 3) Model.Point(v);
  Model.Expect("spread");
  // [10,990] swallows the points 12 to 990 and leaves 0, 3, 6, 9 before it (9 stays apart from 10)
  // and 993, 996, 999 after it, so 4 + 1 + 3 = 8 entries.
  List.AddInterval(MakeFiniteQuiltBound(DoubleValue(10), true),
                   MakeFiniteQuiltBound(DoubleValue(990), true));
  for (int v = 10; v <= 990; ++v) Model.Held[static_cast<size_t>(v)] = 1;
  EXPECT_EQ(List.Count(), 8);
  Model.Expect("swallowed");
  // New odd points on both sides, 3, 9, 993 and 999 among them already present; then entry 0, the
  // point 0, is deleted.
  for (int v = 991; v < 1000; v += 2) Model.Point(v);
  for (int v = 1; v < 10; v += 2) Model.Point(v);
  List.Delete(0);
  Model.Held[0] = 0;
  Model.Expect("grown again");
}

// Appended intervals that meet the list's entries (overlapping or touching them) merge with
// them, so that every read answers what the appended intervals hold.
struct AppendCase {
  std::string Before, Appended, Expected;
  std::vector<std::pair<int, bool>> Probes;  // value, held
};

// Out-of-order appends are taken: (5,7] then [1,5] still gives [1,7], and [3,4] on (3,5] brings in
// the closed 3.
const AppendCase kAppends[] = {
    {"[1,10]", "[3,4]", "[1,10]", {{7, true}, {3, true}, {10, true}, {11, false}}},
    {"[1,5]", "(5,7]", "[1,7]", {{5, true}, {6, true}, {7, true}, {8, false}}},
    {"(5,7]", "[1,5]", "[1,7]", {{5, true}, {0, false}}},
    {"[1,5)", "(5,7]", "[1,5) (5,7]", {{5, false}, {4, true}, {6, true}}},
    {"[1,2] [4,5] [7,8]", "[2,7]", "[1,8]", {{3, true}, {6, true}, {9, false}}},
    {"[1,2] [8,9]", "[4,5]", "[1,2] [4,5] [8,9]", {{3, false}, {4, true}, {8, true}}},
    {"[3,5]", "(-inf,4]", "(-inf,5]", {{-100, true}, {5, true}, {6, false}}},
    {"(3,5]", "[3,4]", "[3,5]", {{3, true}, {5, true}}},
};

// Each append must notify exactly once and leave the list well formed.
TEST_F(QuiltValueListTest, AppendedIntervalsThatMeetEntriesAnswerAsTheyHold) {
  for (const AppendCase& c : kAppends) {
    const std::string What = c.Before + " + " + c.Appended;
    TQuiltValueList List(&IntField);
    AddIntervals(List, c.Before);
    int Changes = 0;
    List.SetOnChange([&](platform::rtl::TObject*) { ++Changes; });
    const auto [S, E] = Interval(IntField, c.Appended);
    List.AppendInterval(S, E);
    EXPECT_EQ(ListText(List), c.Expected) << What;
    EXPECT_EQ(Changes, 1) << What;
    for (const auto& [Value, Held] : c.Probes)
      EXPECT_EQ(List.Contains(IntegerValue(Value)), Held) << What << " at " << Value;
    ExpectWellFormed(List, What);
  }
  // A start already present with the same closedness is refused as before.
  TQuiltValueList List(&IntField);
  AddIntervals(List, "[1,10]");
  const auto [S, E] = Interval(IntField, "[1,4]");
  // [1,4] has the same closed start 1 as [1,10], so AppendInterval raises AddStartPoint's message,
  // where AddInterval would have merged, and the list stays [1,10].
  test::ExpectMessage<Exception>([&] { List.AppendInterval(S, E); },
                                 "TQuiltValueList.AddStartPoint: Start point already exists!");
  EXPECT_EQ(ListText(List), "[1,10]");
}

// A bound that orders against nothing (a floating NaN) is refused with a data error naming the
// bound, by every operation that takes a bound in, and the list stays as it was.
class QuiltNaNBoundTest : public QuiltValueListTest {
 protected:
  // Percent and date-time fields, whose values like doubles are built from a NaN below.
  TDataField PercentField{"", PercentType};
  TDataField DateField{"", DateTimeType};
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  // One field, the NaN value offered to it, and the values 1 and 2 of its type for the list's
  // entry before each attempt.
  struct Typed {
    TDataField* Field;
    TValue NaNValue;
    TValue One, Two;
  };
  std::vector<Typed> Types() {
    return {{&DoubleField, DoubleValue(NaN), DoubleValue(1), DoubleValue(2)},
            {&PercentField, PercentValue(NaN), PercentValue(1), PercentValue(2)},
            {&DateField, DateTimeType->MakeValue(NaN), DateTimeType->MakeValue(1),
             DateTimeType->MakeValue(2)},
            // A double NaN offered to an integer field is refused by the conversion.
            {&IntField, DoubleValue(NaN), IntegerValue(1), IntegerValue(2)}};
  }
};

TEST_F(QuiltNaNBoundTest, EveryWayInRefusesANaNBoundAndChangesNothing) {
  using TAction = std::function<void(TQuiltValueList&, const TQuiltBound&, const TQuiltBound&)>;
  struct Way {
    const char* Name;
    TAction Action;
    bool NaNStart, NaNEnd;  // which of the two bounds is NaN
  };
  // Each way feeds a NaN as start, end or both; PutStart and PutEnd target entry 0, the list's
  // single entry.
  const Way Ways[] = {
      {"AddInterval [NaN,NaN]", [](auto& L, auto& S, auto& E) { L.AddInterval(S, E); }, true, true},
      {"AddInterval [NaN,2]", [](auto& L, auto& S, auto& E) { L.AddInterval(S, E); }, true, false},
      {"AddInterval [1,NaN]", [](auto& L, auto& S, auto& E) { L.AddInterval(S, E); }, false, true},
      {"AddInterval (-inf,NaN]", [](auto& L, auto&, auto& E) { L.AddInterval(*MinusInfinity, E); },
       false, true},
      {"AppendInterval [NaN,2]", [](auto& L, auto& S, auto& E) { L.AppendInterval(S, E); }, true,
       false},
      {"AppendInterval [1,NaN]", [](auto& L, auto& S, auto& E) { L.AppendInterval(S, E); }, false,
       true},
      {"AddStartPoint NaN", [](auto& L, auto& S, auto&) { L.AddStartPoint(S); }, true, false},
      {"PutStart NaN", [](auto& L, auto& S, auto&) { L.PutStart(0, S); }, true, false},
      {"PutEnd NaN", [](auto& L, auto&, auto& E) { L.PutEnd(0, E); }, false, true},
  };
  for (const Typed& T : Types()) {
    // True only for the integer field, whose NaN is a double: only the AddInterval ways are run
    // there and any exception is accepted; the other types must raise the exact NaN message and
    // report one data error under "Intervals".
    const bool Converted = T.Field->DataType() != T.NaNValue.DataType;
    for (const Way& W : Ways) {
      if (Converted && std::string(W.Name).rfind("AddInterval", 0) != 0) continue;
      const std::string What = std::string(W.Name) + " on " + T.Field->DataType()->ClassName();
      TQuiltValueList List(T.Field);
      // [1,2) is the list before every attempt, so PutStart and PutEnd find an entry 0.
      List.AddInterval(MakeFiniteQuiltBound(T.One, true), MakeFiniteQuiltBound(T.Two, false));
      const std::string Before = ListText(List);
      int Changes = 0;
      List.SetOnChange([&](platform::rtl::TObject*) { ++Changes; });
      const TQuiltBound S = MakeFiniteQuiltBound(W.NaNStart ? T.NaNValue : T.One, true);
      const TQuiltBound E = MakeFiniteQuiltBound(W.NaNEnd ? T.NaNValue : T.Two, true);
      // Made for each attempt, so its Calls hold only that attempt's data errors.
      testsupport::DataErrorRecorder Errors;
      if (Converted) {
        EXPECT_ANY_THROW(W.Action(List, S, E)) << What;
      } else {
        // With both bounds NaN the start is named, so the start is the one reported first.
        const std::string Message =
            W.NaNStart ? "Interval start is not a number!" : "Interval end is not a number!";
        test::ExpectMessage<Exception>([&] { W.Action(List, S, E); }, Message, What);
        EXPECT_EQ(Errors.Calls,
                  (std::vector<testsupport::DataErrorCall>{{1, "Intervals", Message}}))
            << What;
      }
      EXPECT_EQ(ListText(List), Before) << What;
      EXPECT_EQ(Changes, 0) << What;
    }
  }
}

// Threads may read one list at once: every entry read by index, every test of a value and
// every relation of an interval answers as on a list no other thread reads. The list is long
// enough to lie in many storage blocks, and the threads jump from block to block in different
// orders, so that one thread's last block is rarely where the other's next read lies.
TEST_F(QuiltValueListTest, ThreadsReadOneListAtOnce) {
  // Entry e is [4e, 4e + 1], so 4e + 0.5 lies inside it and 4e + 2 in the gap after it.
  constexpr int kEntries = 3000;  // [4k, 4k + 1]
  constexpr int kRounds = 20;
  constexpr int kReadsPerRound = 4000;
  // Filled before any thread starts; the threads see it only through the const reference List.
  TQuiltValueList Filled(&DoubleField);
  Filled.SetRestricted();
  for (int k = 0; k < kEntries; ++k)
    Filled.AddInterval(MakeFiniteQuiltBound(DoubleValue(4 * k), true),
                       MakeFiniteQuiltBound(DoubleValue(4 * k + 1), true));
  const TQuiltValueList& List = Filled;
  // Strides 97 and kEntries - 131 (a step back of 131) walk the entries in different orders, 4000
  // reads per round over 20 rounds that both threads begin together.
  const int Wrong = test::WrongWalkingOnTwoThreads(
      kEntries, kRounds, kReadsPerRound, {97, kEntries - 131}, [&](int e, int) {
        // An interval's relation (which leaves a hint for the search that mostly follows),
        // then the search.
        bool Overlap, AHasMore, BHasMore;
        // [4e + 0.5, 4e + 0.75] lies inside entry e, so it overlaps, the list holds more than it,
        // and it holds nothing the list lacks.
        List.RelateInterval(MakeFiniteQuiltBound(DoubleValue(4 * e + 0.5), true),
                            MakeFiniteQuiltBound(DoubleValue(4 * e + 0.75), true), Overlap,
                            AHasMore, BHasMore);
        // Find of the entry's closed start must succeed and give back the index e.
        int Index = -1;
        return ValueAsDouble(List.Get(e).Value) == 4 * e &&
               ValueAsDouble(List.Get2(e).Value) == 4 * e + 1 &&
               List.Contains(DoubleValue(4 * e + 0.5)) && !List.Contains(DoubleValue(4 * e + 2)) &&
               Overlap && AHasMore && !BHasMore &&
               List.Find(MakeFiniteQuiltBound(DoubleValue(4 * e), true), Index) && Index == e;
      });
  // Counts the rounds, out of 40 over both threads, in which any read went wrong.
  EXPECT_EQ(Wrong, 0) << "of " << 2 * kRounds << " rounds of reads";
}

}  // namespace
}  // namespace translator
