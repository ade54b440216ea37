#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tables/TablesTestSupport.h"
#include "QuiltTestSupport.h"
#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltField.h"
#include "translator/tables/DataField.h"
#include "translator/values/DateTimeType.h"
#include "translator/values/NumericType.h"
#include "translator/values/StandardTypes.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using platform::rtl::Exception;
using test::FieldText;
using test::MakeField;
using test::SetIntervals;

class QuiltFieldTest : public ::testing::Test {
 protected:
  TDataField A{"QuiltFieldTestA", IntegerType};
  TDataField B{"QuiltFieldTestB", IntegerType};
  TDataField Text{"QuiltFieldTestText", GetStringType(20, true)};
};

TEST_F(QuiltFieldTest, StatesFromEverythingToNothing) {
  TQuiltField QF(&A);
  EXPECT_TRUE(QF.AcceptsValue(&A, IntegerValue(42)));
  EXPECT_TRUE(QF.IsUniversal(nullptr));
  EXPECT_FALSE(QF.IsEmptyOn(nullptr));
  QF.SetNone();
  EXPECT_TRUE(QF.IsEmptyOn(nullptr));
  EXPECT_FALSE(QF.AcceptsValue(&A, IntegerValue(42)));
  EXPECT_TRUE(QF.AcceptsValue(&B, IntegerValue(42)));  // another field is not restricted
  EXPECT_TRUE(QF.AcceptsNoValue(&A));
  EXPECT_FALSE(QF.AcceptsNoValue(&B));
  QF.SetAll();
  EXPECT_TRUE(QF.IsUniversal(nullptr));
  EXPECT_EQ(QF.GetCount(), 1);
  EXPECT_TRUE(QF.AcceptsAllValues(&A));
}

TEST_F(QuiltFieldTest, GetOnlyValueNeedsOneClosedPoint) {
  TQuiltField QF(&A);
  TValue V;
  EXPECT_FALSE(QF.GetOnlyValue(&A, V));
  QF.AddValue(IntegerValue(5));
  ASSERT_TRUE(QF.GetOnlyValue(&A, V));
  EXPECT_EQ(ValueAsInteger(V), 5);
  EXPECT_FALSE(QF.GetOnlyValue(&B, V));
  QF.AddValue(IntegerValue(7));
  EXPECT_FALSE(QF.GetOnlyValue(&A, V));
}

struct CompareCase {
  std::string X, Y;
  int Expected;
};

const CompareCase kCompare[] = {
    {"[1,5]", "[1,10]", 4},
    {"[1,10]", "[1,5]", 3},
    {"[1,5]", "[6,9]", 1},
    {"[1,5]", "[3,9]", 2},
    {"[1,5] [7,8]", "[1,5] [7,8]", 0},
    {"", "", 1},  // two fields that accept nothing
    {"*", "[1,5]", 3},
    {"[1,5]", "*", 4},
    {"*", "*", 0},
    {"(-inf,+inf)", "*", 0},
    {"[1,5)", "[5,9]", 1},
    {"[1,5]", "(1,5)", 3},
    {"[1,5]", "[1,5]", 0},
    {"[1,2] [4,5]", "[2,4]", 2},
    {"[1,2] [4,5]", "[1,5]", 4},
    {"[1,2] [4,5]", "[4,5]", 3},
    {"[1,2] [4,5]", "(2,4)", 1},
    {"(2,3]", "[2,2]", 1},
    {"[2,3]", "(2,3]", 3},
    {"(2,3]", "[2,3]", 4},
    {"[3,3] [6,7]", "[0,3)", 1},
    {"(-inf,0] [5,6]", "[1,2]", 1},
    {"(-inf,0] [5,6]", "(-inf,-3]", 3},
    {"[0,+inf)", "(-inf,-1]", 1},
    {"[3,4]", "(-inf,+inf)", 4},
    {"(-inf,+inf)", "(-inf,+inf)", 0},
    {"(-inf,+inf)", "[2,3]", 3},
    {"[1,5]", "", 1},
};

TEST_F(QuiltFieldTest, CompareFieldsGivesTheRelationCode) {
  for (const CompareCase& c : kCompare) {
    auto X = MakeField(A, c.X), Y = MakeField(A, c.Y);
    EXPECT_EQ(TQuiltField::CompareFields(X.get(), Y.get()), c.Expected) << c.X << " | " << c.Y;
  }
  auto X = MakeField(A, "[1,5]"), Y = MakeField(B, "[1,5]");
  EXPECT_EQ(TQuiltField::CompareFields(X.get(), Y.get()), 2);  // different fields
}

TEST_F(QuiltFieldTest, CoversAndFieldCovers) {
  auto Wide = MakeField(A, "[1,10]"), Narrow = MakeField(A, "[2,3]");
  EXPECT_TRUE(Wide->Covers(Narrow.get()));
  EXPECT_FALSE(Narrow->Covers(Wide.get()));
  bool Overlap = false;
  EXPECT_TRUE(TQuiltField::FieldCovers(Wide.get(), Narrow.get(), Overlap, nullptr));
  EXPECT_TRUE(Overlap);
  auto Apart = MakeField(A, "[20,30]");
  EXPECT_FALSE(TQuiltField::FieldCovers(Wide.get(), Apart.get(), Overlap, nullptr));
  EXPECT_FALSE(Overlap);
  // Seen on other fields only, any field covers.
  TDataFieldSet OnlyB;
  OnlyB.AddField(&B);
  EXPECT_TRUE(TQuiltField::FieldCovers(Narrow.get(), Wide.get(), Overlap, &OnlyB));
}

TEST_F(QuiltFieldTest, OneIntervalAgainstALongListComparesAndUnitesAsItsValuesSay) {
  // A list long enough to spread over many storage blocks, [4k, 4k + 1] for k < 300, against
  // single intervals; each answer checked on every whole and half value around them.
  TDataField D{"QuiltFieldTestD", DoubleType};
  std::string Long;
  for (int k = 0; k < 300; ++k)
    Long += (k ? " [" : "[") + std::to_string(4 * k) + "," + std::to_string(4 * k + 1) + "]";
  const auto InLong = [](double v) {
    const double k = std::floor(v / 4);
    return k >= 0 && k < 300 && v - 4 * k <= 1;
  };
  const char* const kIntervals[] = {"[8,9]",       "[9,12]",      "[2,3]",    "(1,4)",
                                    "[0,1199]",    "[100,101)",   "[-10,-5]", "[1300,1400]",
                                    "[1196,1197]", "[1196,1198]", "(-inf,0]", "(401,404]",
                                    "[401,404)",   "(5,+inf)"};
  for (const char* Text : kIntervals) {
    auto X = MakeField(D, Long), Y = MakeField(D, Text);
    bool Both = false, XMore = false, YMore = false;
    std::vector<double> Probes;
    for (double v = -12; v <= 1402; v += 0.5) Probes.push_back(v);
    for (double v : Probes) {
      const bool x = InLong(v), y = Y->AcceptsValue(&D, DoubleValue(v));
      Both = Both || (x && y);
      XMore = XMore || (x && !y);
      YMore = YMore || (y && !x);
    }
    const int Code = !Both ? 1 : XMore && YMore ? 2 : XMore ? 3 : YMore ? 4 : 0;
    EXPECT_EQ(TQuiltField::CompareFields(Y.get(), X.get()), Code == 3   ? 4
                                                            : Code == 4 ? 3
                                                                        : Code)
        << Text;
    // A comparison, then the union of the same field, as a quilt adds a key.
    EXPECT_EQ(TQuiltField::CompareFields(X.get(), Y.get()), Code) << Text;
    X->UnionWith(Y.get());
    for (double v : Probes)
      ASSERT_EQ(X->AcceptsValue(&D, DoubleValue(v)),
                InLong(v) || Y->AcceptsValue(&D, DoubleValue(v)))
          << Text << " at " << v;
  }
}

TEST_F(QuiltFieldTest, CompareUniteAnswersAsCompareFieldsAndUnitesWhereTheyMerge) {
  // A field against one interval, as a quilt of one patch takes keys in: the code of
  // CompareFields and, at 1 or 2, the union, from one search; X unrestricted or accepting
  // nothing, or Y not of one interval, get -1 and nothing changes. Each case also against a
  // list long enough to spread over many storage blocks: the short one, then [100 + 4k,
  // 101 + 4k] for k < 200.
  std::string Far;
  for (int k = 0; k < 200; ++k)
    Far += " [" + std::to_string(100 + 4 * k) + "," + std::to_string(101 + 4 * k) + "]";
  for (const CompareCase& c : kCompare) {
    const bool Applies = c.X != "*" && !c.X.empty() && c.Y != "*" && !c.Y.empty() &&
                         c.Y.find(' ') == std::string::npos;
    for (const bool Long : {false, true}) {
      const std::string XText = Long && !c.X.empty() && c.X != "*" ? c.X + Far : c.X;
      const std::string What = XText + " | " + c.Y;
      auto X = MakeField(A, XText), Plain = MakeField(A, XText), Y = MakeField(A, c.Y);
      int Changes = 0, PlainChanges = 0;
      X->SetOnChange([&](platform::rtl::TObject*) { ++Changes; });
      Plain->SetOnChange([&](platform::rtl::TObject*) { ++PlainChanges; });
      const int Code = TQuiltField::CompareUnite(X.get(), Y.get());
      if (!Applies) {
        EXPECT_EQ(Code, -1) << What;
        EXPECT_EQ(FieldText(*X), FieldText(*Plain)) << What;
        EXPECT_EQ(Changes, 0) << What;
        continue;
      }
      // The plain route: the comparison, then the union where they merge.
      const int PlainCode = TQuiltField::CompareFields(Plain.get(), Y.get());
      if (PlainCode == 1 || PlainCode == 2) Plain->UnionWith(Y.get());
      EXPECT_EQ(Code, PlainCode) << What;
      EXPECT_EQ(FieldText(*X), FieldText(*Plain)) << What;
      EXPECT_EQ(Changes, PlainChanges) << What;
    }
  }
  // Another field's quilt field is of another shape too.
  auto X = MakeField(A, "[1,5]"), Y = MakeField(B, "[3,9]");
  EXPECT_EQ(TQuiltField::CompareUnite(X.get(), Y.get()), -1);
  EXPECT_EQ(FieldText(*X), "[1,5]");
}

struct UnionCase {
  std::string Into, Added, Expected;
};

// Every value stays every value, whichever side it is on.
const UnionCase kUnions[] = {
    {"*", "[1,5]", "*"},         {"[1,5]", "*", "*"},
    {"", "[1,5]", "[1,5]"},      {"[1,2]", "[4,5]", "[1,2] [4,5]"},
    {"[1,3)", "[3,5]", "[1,5]"},
};

TEST_F(QuiltFieldTest, UnionWithKeepsEveryValue) {
  for (const UnionCase& c : kUnions) {
    auto Into = MakeField(A, c.Into), Added = MakeField(A, c.Added);
    Into->UnionWith(Added.get());
    EXPECT_EQ(FieldText(*Into), c.Expected) << c.Into << " + " << c.Added;
  }
}

TEST_F(QuiltFieldTest, CopyFromTakesSrcAsItIs) {
  auto Into = MakeField(A, "[1,2]");
  Into->CopyFrom(MakeField(B, "*").get());
  EXPECT_EQ(FieldText(*Into), "*");
  Into->CopyFrom(MakeField(B, "[3,4] [6,7]").get());  // another field of the same type
  EXPECT_EQ(FieldText(*Into), "[3,4] [6,7]");
  EXPECT_EQ(Into->GetField(), &A);
  test::ExpectMessage([&] { Into->CopyFrom(MakeField(Text, "[a,b]").get()); },
                      "TQuiltField.CopyFrom: Different DataField types!");
  test::ExpectMessage([&] { Into->UnionWith(MakeField(Text, "[a,b]").get()); },
                      "TQuiltField.InternalAddFrom: Different DataField types!");
  // Without intervals the types are not compared.
  Into->CopyFrom(MakeField(Text, "").get());
  EXPECT_EQ(FieldText(*Into), "");
}

struct SplitCase {
  std::string A, B, Both, OnlyA, OnlyB;
};

const SplitCase kSplits[] = {
    {"[1,5]", "[3,8]", "[3,5]", "[1,3)", "(5,8]"},
    {"", "[3,8]", "", "", "[3,8]"},
    {"[1,5]", "", "", "[1,5]", ""},
    {"*", "*", "(-inf,+inf)", "", ""},
    {"*", "[3,8]", "[3,8]", "(-inf,3) (8,+inf)", ""},
};

TEST_F(QuiltFieldTest, SplitFillsTheFieldsItIsGiven) {
  for (const SplitCase& c : kSplits) {
    auto X = MakeField(A, c.A), Y = MakeField(A, c.B);
    TQuiltField Both(&A), OnlyA(&A), OnlyB(&A);
    TQuiltField::Split(X.get(), Y.get(), &Both, &OnlyA, &OnlyB);
    EXPECT_EQ(FieldText(Both), c.Both) << c.A << " | " << c.B;
    EXPECT_EQ(FieldText(OnlyA), c.OnlyA) << c.A << " | " << c.B;
    EXPECT_EQ(FieldText(OnlyB), c.OnlyB) << c.A << " | " << c.B;
  }
  TQuiltField X(&A), Y(&A), Rest(&A);
  test::ExpectMessage(
      [&] { TQuiltField::Split(&X, &Y, nullptr, nullptr, &Rest); },
      "TQuiltField.Split: You have to supply at least one of the TQuiltFields to put "
      "the intersection or difference in!");
}

TEST_F(QuiltFieldTest, IntersectAndSubtractInPlaceKeepNotifying) {
  auto X = MakeField(A, "[1,10]");
  int Changes = 0;
  X->SetOnChange([&](platform::rtl::TObject*) { ++Changes; });
  X->SubtractField(MakeField(A, "[3,4]").get());
  EXPECT_EQ(FieldText(*X), "[1,3) (4,10]");
  EXPECT_EQ(Changes, 1);
  X->IntersectField(MakeField(A, "[2,6]").get());
  EXPECT_EQ(FieldText(*X), "[2,3) (4,6]");
  EXPECT_EQ(Changes, 2);
  // The exchanged list reports to this field: a further change is heard once.
  X->AddValue(IntegerValue(8));
  EXPECT_EQ(Changes, 3);
}

TEST_F(QuiltFieldTest, IntervalsOnlyWhereTheFieldAllowsThem) {
  A.DisableIntervals = true;
  TQuiltField QF(&A);
  const auto [S, E] = test::Interval(A, "[1,5]");
  test::ExpectMessage([&] { QF.AddInterval(S, E); },
                      "TQuiltField.AddInterval: Intervals not supported for the field "
                      "'QuiltFieldTestA'!");
  EXPECT_TRUE(QF.IsUniversal(nullptr));
  QF.AddValue(IntegerValue(3));
  const auto [P, Q] = test::Interval(A, "[3,3]");
  QF.AddInterval(P, Q);
  EXPECT_EQ(FieldText(QF), "[3,3]");
  A.DisableIntervals = false;
}

TEST_F(QuiltFieldTest, RestrictToFieldsWithoutTheFieldFreesIt) {
  auto QF = MakeField(A, "[1,2]");
  TDataFieldSet OnlyB;
  OnlyB.AddField(&B);
  QF->RestrictToFields(&OnlyB);
  EXPECT_EQ(FieldText(*QF), "*");
}

struct PrefixCase {
  std::string Prefix, Expected;
};

const PrefixCase kPrefixes[] = {
    {"", "(-inf,+inf)"},
    {"ab", "[ab,ac)"},
    {"a\xFF", "[a\xFF,b)"},
    {"\xFF\xFF", "[\xFF\xFF,+inf)"},
};

TEST_F(QuiltFieldTest, SetPrefixRestrictsToTheTextsThatBeginWithIt) {
  for (const PrefixCase& c : kPrefixes) {
    TQuiltField QF(&Text);
    QF.SetPrefix(c.Prefix);
    EXPECT_EQ(FieldText(QF), c.Expected) << c.Prefix;
  }
}

TEST_F(QuiltFieldTest, SetOperationsWithOtherFieldsGiveQuilts) {
  std::unique_ptr<TCommonQuilt> R =
      TCommonQuilt::Union(MakeField(A, "[1,5]"), MakeField(B, "[7,7]"));
  auto* Q = dynamic_cast<TQuilt*>(R.get());
  ASSERT_NE(Q, nullptr);
  EXPECT_EQ(Q->PatchCount(), 2);
  EXPECT_TRUE(Q->AcceptsValue(&B, IntegerValue(7)));

  // The same field stays a quilt field.
  R = TCommonQuilt::Union(MakeField(A, "[1,5]"), MakeField(A, "[6,9]"));
  ASSERT_NE(dynamic_cast<TQuiltField*>(R.get()), nullptr);
  EXPECT_EQ(FieldText(*static_cast<TQuiltField*>(R.get())), "[1,5] [6,9]");

  // An intersection over two fields simplifies to a patch of both.
  auto Other = MakeField(B, "[1,2]");
  R = TCommonQuilt::Intersect(MakeField(A, "[1,5]"), *Other);
  auto* P = dynamic_cast<TQuiltPatch*>(R.get());
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(FieldText(*P->FindQuiltField(&A, false)), "[1,5]");
  EXPECT_EQ(FieldText(*P->FindQuiltField(&B, false)), "[1,2]");
  EXPECT_EQ(FieldText(*Other), "[1,2]");  // borrowed: not freed, not changed

  R = TCommonQuilt::Subtract(MakeField(A, "[1,10]"), MakeField(A, "[3,4]"));
  EXPECT_EQ(FieldText(*static_cast<TQuiltField*>(R.get())), "[1,3) (4,10]");
}

TEST_F(QuiltFieldTest, TranslatedCopyMovesTheRestriction) {
  auto QF = MakeField(A, "[1,5]");
  auto Copy = QF->CreateFieldTranslatedCopy([&](TDataField*, uint8_t&, bool&) { return &B; });
  auto* Moved = dynamic_cast<TQuiltField*>(Copy.get());
  ASSERT_NE(Moved, nullptr);
  EXPECT_EQ(Moved->GetField(), &B);
  EXPECT_EQ(FieldText(*Moved), "[1,5]");
  EXPECT_EQ(QF->CreateFieldTranslatedCopy([](TDataField*, uint8_t&, bool&) { return nullptr; }),
            nullptr);
}

TEST_F(QuiltFieldTest, ComparesAndEqualsThroughQuilts) {
  auto X = MakeField(A, "[1,10]"), Y = MakeField(A, "[2,3]");
  EXPECT_EQ(X->Compare(Y.get(), nullptr), 4);
  EXPECT_EQ(Y->Compare(X.get(), nullptr), 3);
  EXPECT_FALSE(X->IsEqual(Y.get()));
  EXPECT_TRUE(X->IsEqual(MakeField(A, "[1,10]").get()));
}

// A field that takes another's intervals without merging them (appended as they are) answers
// every read as the intervals it took hold.
TEST_F(QuiltFieldTest, IntervalsAppendedOntoOthersAnswerAsTheyHold) {
  struct Case {
    std::string Into, Added, Equal;
    std::vector<std::pair<int, bool>> Probes;
  };
  const Case Cases[] = {
      {"[1,10]", "[3,4]", "[1,10]", {{7, true}, {4, true}, {11, false}}},
      {"[1,5]", "(5,7]", "[1,7]", {{5, true}, {7, true}, {8, false}}},
      {"[1,2] [8,9]", "[2,8]", "[1,9]", {{5, true}, {0, false}}},
      {"(-inf,3]", "[2,+inf)", "(-inf,+inf)", {{-50, true}, {50, true}}},
  };
  for (const Case& c : Cases) {
    const std::string What = c.Into + " + " + c.Added;
    auto X = MakeField(A, c.Into);
    X->InternalAddFrom(MakeField(A, c.Added).get(), false);
    for (const auto& [Value, Held] : c.Probes)
      EXPECT_EQ(X->AcceptsValue(&A, IntegerValue(Value)), Held) << What << " at " << Value;
    auto Equal = MakeField(A, c.Equal);
    EXPECT_EQ(TQuiltField::CompareFields(X.get(), Equal.get()), 0) << What;
    EXPECT_EQ(X->IsUniversal(nullptr), Equal->IsUniversal(nullptr)) << What;
    // Against a field inside the first interval but past the appended one: X strictly wider.
    auto Inside = MakeField(A, "[6,6]");
    EXPECT_EQ(TQuiltField::CompareFields(X.get(), Inside.get()),
              TQuiltField::CompareFields(Equal.get(), Inside.get()))
        << What;
  }
}

// A NaN bound is refused with the data error that names it, on every field type whose values
// can be NaN; the field stays as it was, and the comparisons and subtractions on both roads
// (the quilt fields' own and the quilts') answer as for the field it stayed.
TEST_F(QuiltFieldTest, NaNBoundsAreRefusedAndChangeNothing) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  TDataField D{"QuiltFieldTestDouble", DoubleType};
  TDataField P{"QuiltFieldTestPercent", PercentType};
  TDataField T{"QuiltFieldTestDate", DateTimeType};
  struct Typed {
    TDataField* Field;
    std::function<TValue(double)> Make;
  };
  const Typed Types[] = {{&D, DoubleValue},
                         {&P, PercentValue},
                         {&T, [](double X) { return DateTimeType->MakeValue(X); }}};
  struct Way {
    const char* Name;
    std::function<void(TQuiltField&, const TValue& NaN, const TValue& Two)> Action;
    const char* Message;
  };
  const Way Ways[] = {
      {"AddValue", [](TQuiltField& F, const TValue& N, const TValue&) { F.AddValue(N); },
       "Interval start is not a number!"},
      {"AddInterval [NaN,2]",
       [](TQuiltField& F, const TValue& N, const TValue& Two) {
         F.AddInterval(MakeFiniteQuiltBound(N, true), MakeFiniteQuiltBound(Two, true));
       },
       "Interval start is not a number!"},
      {"AddBounds [2,NaN)",
       [](TQuiltField& F, const TValue& N, const TValue& Two) {
         F.AddBounds(MakeFiniteQuiltBound(Two, true), MakeFiniteQuiltBound(N, false));
       },
       "Interval end is not a number!"},
  };
  for (const Typed& Ty : Types) {
    for (const Way& W : Ways) {
      const std::string What = std::string(W.Name) + " on " + Ty.Field->FieldName();
      // Y was meant to be [NaN, NaN]: it stays restricted to nothing.
      TQuiltField Y(Ty.Field);
      Y.SetNone();
      testsupport::DataErrorRecorder Errors;
      test::ExpectMessage([&] { W.Action(Y, Ty.Make(NaN), Ty.Make(2)); }, W.Message, What);
      EXPECT_EQ(Errors.Calls,
                (std::vector<testsupport::DataErrorCall>{{1, "Intervals", W.Message}}))
          << What;
      EXPECT_TRUE(Y.IsEmptyOn(nullptr)) << What;
      EXPECT_FALSE(Y.AcceptsValue(Ty.Field, Ty.Make(1.5))) << What;
      TQuiltField X(Ty.Field);
      X.AddBounds(MakeFiniteQuiltBound(Ty.Make(1), true), MakeFiniteQuiltBound(Ty.Make(2), true));
      // Fields: disjoint; quilts: X strictly wider than the quilt that accepts nothing.
      EXPECT_EQ(TQuiltField::CompareFields(&X, &Y), 1) << What;
      EXPECT_EQ(X.Compare(&Y, nullptr), 4) << What;
      // [1, 2] less Y: on the fields' road and on the quilts' (shortcuts on and off).
      auto Rest = X.Copy();
      Rest->SubtractField(&Y);
      EXPECT_TRUE(Rest->AcceptsValue(Ty.Field, Ty.Make(1.5))) << What;
      for (const bool Shortcuts : {true, false}) {
        TQuilt::SetShortcuts(Shortcuts);
        bool MustFree = false;
        std::unique_ptr<TQuilt> QX(X.AsQuilt(MustFree));
        std::unique_ptr<TQuilt> QY(Y.AsQuilt(MustFree));
        bool Overlap = false;
        QX->SubtractQuilt(QY.get(), Overlap);
        EXPECT_TRUE(QX->AcceptsValue(Ty.Field, Ty.Make(1.5))) << What << Shortcuts;
        EXPECT_EQ(TQuilt::CompareQuilts(QX.get(), QY.get(), nullptr), 4) << What << Shortcuts;
      }
      TQuilt::SetShortcuts(true);
    }
  }
}

// Threads may test values against one field and compare it with others at once: each answer
// is the one a single thread gets. The field's intervals lie in many storage blocks, and the
// threads read them in different orders.
TEST_F(QuiltFieldTest, ThreadsTestAndCompareOneFieldAtOnce) {
  constexpr int kIntervals = 2000;  // [4k, 4k + 1]
  constexpr int kRounds = 10;
  constexpr int kStepsPerRound = 1500;
  TDataField D{"QuiltFieldTestThreads", DoubleType};
  TQuiltField Shared(&D);
  Shared.SetNone();
  for (int k = 0; k < kIntervals; ++k)
    Shared.AddBounds(MakeFiniteQuiltBound(DoubleValue(4 * k), true),
                     MakeFiniteQuiltBound(DoubleValue(4 * k + 1), true));
  // Others to compare with, made by each thread: one interval over an entry (a search relates
  // it), a point of an entry and an interval in the gap after it (a sweep).
  const auto Closed = [](double a, double b) {
    return std::make_pair(MakeFiniteQuiltBound(DoubleValue(a), true),
                          MakeFiniteQuiltBound(DoubleValue(b), true));
  };
  const auto Made = [&](const std::vector<std::pair<TQuiltBound, TQuiltBound>>& Intervals) {
    auto QF = std::make_unique<TQuiltField>(&D);
    QF->SetNone();
    for (const auto& [S, E] : Intervals) QF->AddBounds(S, E);
    return QF;
  };
  const auto Inside = [&](int k) { return Made({Closed(4 * k, 4 * k + 1)}); };
  const auto Across = [&](int k) {
    return Made({Closed(4 * k, 4 * k), Closed(4 * k + 2, 4 * k + 3)});
  };
  const int Wrong = test::WrongWalkingOnTwoThreads(
      kIntervals, kRounds, kStepsPerRound, {89, kIntervals - 113}, [&](int e, int n) {
        if (!Shared.AcceptsValue(&D, DoubleValue(4 * e + 1)) ||
            Shared.AcceptsValue(&D, DoubleValue(4 * e + 1.5)))
          return false;
        if (n % 8 != 0) return true;
        auto One = Inside(e), Two = Across(e);
        bool Overlap = false;
        return TQuiltField::CompareFields(&Shared, One.get()) == 3 &&
               TQuiltField::CompareFields(Two.get(), &Shared) == 2 &&
               TQuiltField::FieldCovers(&Shared, One.get(), Overlap, nullptr) && Overlap;
      });
  EXPECT_EQ(Wrong, 0);
}

// Threads may ask one quilt field, or one list of a patch's quilt fields, for its fields at
// once, also the first time, when the set is made: each finds the one set, holding the fields.
TEST_F(QuiltFieldTest, ThreadsAskForTheFieldSetAtOnce) {
  constexpr int kRounds = 300;
  std::vector<std::unique_ptr<TQuiltField>> Fields;
  std::vector<std::unique_ptr<TQuiltFieldList>> Lists;
  for (int r = 0; r < kRounds; ++r) {
    Fields.push_back(MakeField(A, "[1,2]"));
    Lists.push_back(std::make_unique<TQuiltFieldList>());
    Lists.back()->AddQuiltField(MakeField(A, "[1,2]").release());
    Lists.back()->AddQuiltField(MakeField(B, "[3,4]").release());
  }
  std::vector<const TDataFieldSet*> Seen[2];
  // Both threads ask the same fresh field and list in each round.
  const int Wrong = test::WrongOnTwoThreads(kRounds, [&](int Thread, int r) {
    const TDataFieldSet* FieldSet = Fields[r]->GetFieldSet();
    const TDataFieldSet* ListSet = Lists[r]->GetFieldSet();
    Seen[Thread].push_back(FieldSet);
    Seen[Thread].push_back(ListSet);
    return FieldSet->Contains(&A) && FieldSet->GetCount() == 1 && ListSet->Contains(&A) &&
           ListSet->Contains(&B) && ListSet->GetCount() == 2 && Fields[r]->AffectsField(&A) &&
           !Fields[r]->AffectsField(&B);
  });
  EXPECT_EQ(Wrong, 0);
  EXPECT_EQ(Seen[0], Seen[1]);  // one set each, whichever thread asked first
}

// A thread that waits for another to make the set takes its turn when the other one fails.
TEST(QuiltFieldSetCacheTest, AWaiterMakesTheSetWhenTheMakerFails) {
  TDataField A{"QuiltFieldSetCacheA", IntegerType};
  TQuiltFieldSetCache Cache;
  std::atomic<bool> MakerStarted{false}, WaiterAsked{false};
  const TDataFieldSet* WaiterGot = nullptr;
  std::thread Maker([&] {
    EXPECT_THROW(Cache.Get([&](TDataFieldSet&) {
      MakerStarted = true;
      while (!WaiterAsked) std::this_thread::yield();
      // Let the waiter reach its wait before this making fails.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      throw Exception("out of memory");
    }),
                 Exception);
  });
  while (!MakerStarted) std::this_thread::yield();
  std::thread Waiter([&] {
    WaiterAsked = true;
    WaiterGot = Cache.Get([&](TDataFieldSet& Set) { Set.AddField(&A); });
  });
  Maker.join();
  Waiter.join();
  ASSERT_NE(WaiterGot, nullptr);
  EXPECT_TRUE(WaiterGot->Contains(&A));
  EXPECT_EQ(Cache.Current(), WaiterGot);
}

}  // namespace
}  // namespace translator
