/*
 * Checks how a criteria field on an integer or string data field keeps the values it accepts as
 * sorted, merged entries of single values and intervals, and how it behaves in its empty, All and
 * None states. The fixture owns three data fields and builds criteria fields from lists of steps,
 * each added in order as a value or an interval. A counter hooked onto the change event records
 * notifications. Table-driven cases cover merging, intersection and text quoting. Single tests
 * cover errors, copying between field types, equality, stream text, quilt conversion and
 * translated copies.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/ConditionText.h"
#include "translator/conditions/Criteria.h"
#include "translator/conditions/CriteriaField.h"
#include "translator/conditions/QuiltField.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using test::ExpectMessage;
using test::FieldValue;

// Sentinel for a step without an end: Build treats a To equal to it as a single value, so no case
// can use INT32_MIN as the end of an interval.
constexpr int kValue = INT32_MIN;

// One step of building a criteria field: a value, or an interval when To is given.
struct Step {
  int From;
  int To = kValue;
};

class CriteriaFieldTest : public ::testing::Test {
 protected:
  // Builds on the integer field; no To adds the single value From.
  void Build(TCriteriaField& CF, const std::vector<Step>& Steps) {
    for (const Step& S : Steps) {
      if (S.To == kValue)
        CF.AddValue(IntegerValue(S.From));
      else
        CF.AddInterval(IntegerValue(S.From), IntegerValue(S.To));
    }
  }
  // Returns a fresh criteria field on Number with Steps applied in order; later steps merge with
  // the entries earlier ones left.
  std::unique_ptr<TCriteriaField> Make(const std::vector<Step>& Steps) {
    auto CF = std::make_unique<TCriteriaField>(&Number);
    Build(*CF, Steps);
    return CF;
  }
  // Counts the change notifications of CF.
  void Count(TCriteriaField& CF) {
    // Every change notification bumps Notified; tests that need a clean count reset it by hand.
    CF.SetOnChange([this](platform::rtl::TObject*) { ++Notified; });
  }

  // Number and Other share the integer type, so a criteria field on one can be taken as one on the
  // other; Text has a string type and is used where values need conversion or quoting.
  TDataField Number{"CriteriaFieldTestNumber", IntegerType};
  TDataField Other{"CriteriaFieldTestOther", IntegerType};
  TDataField Text{"CriteriaFieldTestText", GetStringType(20, true)};
  int Notified = 0;
};

struct BuildCase {
  std::vector<Step> Steps;
  std::string Text;
};

// Expected texts separate entries by ", " and interval bounds by "-"; for example 3-5 then 5-7
// share the value 5 and become the single entry 3-7.
const BuildCase kBuilds[] = {
    {{}, ""},
    {{{3, 5}, {5, 7}}, "3-7"},          // a shared end point joins
    {{{3, 5}, {6, 7}}, "3-5, 6-7"},     // neighbours without a shared value stay apart
    {{{3, 5}, {6, 7}, {1, 9}}, "1-9"},  // one wide interval swallows both
    {{{3, 5}, {3, 4}}, "3-5"},          // a present start with a shorter end changes nothing
    {{{3, 5}, {3, 8}}, "3-8"},          // a present start with a longer end widens
    {{{8, 9}, {1, 2}, {4, 8}}, "1-2, 4-9"},
    {{{4}, {3, 5}}, "3-5"},             // an interval covers a value before it
    {{{3, 5}, {4}}, "3-5"},             // a value inside an interval is not added
    {{{3, 5}, {6}}, "3-5, 6"},          // a value just after an end stays its own entry
    {{{6}, {2}, {4}, {2}}, "2, 4, 6"},  // values sorted, once each
    {{{1, 1}}, "1"},                    // an interval of one value is a single value
    {{{-5, -1}}, "'-5'-'-1'"},          // a minus sign is quoted on interval fields
};

// Each case starts from its own fresh field, so no entries leak between cases.
TEST_F(CriteriaFieldTest, ValuesAndIntervalsMergeIntoSortedEntries) {
  for (const BuildCase& c : kBuilds) {
    auto CF = Make(c.Steps);
    EXPECT_EQ(CF->GetValuesText(), c.Text);
  }
}

// An empty field and an All field both accept any value, but only the empty one reports IsEmpty;
// None accepts nothing.
TEST_F(CriteriaFieldTest, StatesAndTheirQueries) {
  TCriteriaField CF(&Number);
  EXPECT_TRUE(CF.IsEmpty());
  EXPECT_TRUE(CF.AcceptsAnyValue());
  EXPECT_TRUE(CF.AcceptsFieldValue(IntegerValue(1)));
  CF.SetAll();
  EXPECT_FALSE(CF.IsEmpty());
  EXPECT_TRUE(CF.AcceptsAnyValue());
  EXPECT_EQ(CF.GetValuesText(), "All");
  CF.SetNone();
  EXPECT_FALSE(CF.AcceptsAnyValue());
  EXPECT_FALSE(CF.AcceptsFieldValue(IntegerValue(1)));
  EXPECT_TRUE(CF.AcceptsNoValue(&Number));
  // AcceptsNoValue holds only for the field the criteria field restricts; Other is left
  // unrestricted.
  EXPECT_FALSE(CF.AcceptsNoValue(&Other));
  EXPECT_EQ(CF.GetValuesText(), "None");
  // A value added to nothing leaves exactly that value.
  CF.AddValue(IntegerValue(4));
  EXPECT_TRUE(CF.HasExactlyOneValue());
  EXPECT_EQ(ValueAsString(CF.OnlyValue()), "4");
  TValue V;
  EXPECT_TRUE(CF.GetOnlyValue(&Number, V));
  EXPECT_FALSE(CF.GetOnlyValue(&Other, V));
  // The restriction binds Number only, so 5 is refused there but accepted for Other.
  EXPECT_TRUE(CF.AcceptsValue(&Other, IntegerValue(5)));
  EXPECT_FALSE(CF.AcceptsValue(&Number, IntegerValue(5)));
  CF.Clear();
  EXPECT_TRUE(CF.IsEmpty());
}

TEST_F(CriteriaFieldTest, ContainsFindsValuesInsideIntervalsOnly) {
  auto CF = Make({{1, 3}, {7}, {10, 12}});
  // The range 0 to 13 includes each value just outside an entry (0, 4, 6, 8, 9, 13) as well as
  // both ends of each interval.
  for (int v = 0; v <= 13; ++v) {
    const bool Expected = (v >= 1 && v <= 3) || v == 7 || (v >= 10 && v <= 12);
    EXPECT_EQ(CF->AcceptsFieldValue(IntegerValue(v)), Expected) << v;
  }
}

TEST_F(CriteriaFieldTest, AnIntervalWhoseStartIsAfterItsEndIsRefusedAndChangesNothing) {
  auto CF = Make({{1, 3}});
  Count(*CF);
  // The start 9 lies after the end 5, so the interval is refused before anything changes.
  ExpectMessage([&] { CF->AddInterval(IntegerValue(9), IntegerValue(5)); },
                "Illegal interval from '9' to '5'!");
  EXPECT_EQ(CF->GetValuesText(), "1-3");
  // No notification fires and UpdateCount is back to 0, so the update bracket opened for the call
  // is closed again on failure.
  EXPECT_EQ(Notified, 0);
  EXPECT_EQ(CF->UpdateCount(), 0);
}

TEST_F(CriteriaFieldTest, FieldsWithoutIntervalsTakeSingleValuesOnly) {
  Number.DisableIntervals = true;
  TCriteriaField CF(&Number);
  // With intervals disabled, an interval whose ends are equal is still taken, as the single value
  // 4.
  CF.AddInterval(IntegerValue(4), IntegerValue(4));
  EXPECT_EQ(CF.GetValuesText(), "4");
  ExpectMessage([&] { CF.AddInterval(IntegerValue(4), IntegerValue(6)); },
                "Intervals not supported!");
  EXPECT_EQ(CF.GetValuesText(), "4");
  EXPECT_EQ(CF.UpdateCount(), 0);
  Number.DisableIntervals = false;
}

// A change notifies even when it leaves the entries as they were, while a field set to All ignores
// additions without notifying.
TEST_F(CriteriaFieldTest, ChangesNotifyAfterTheirBracketButNotWhenAllIsSet) {
  auto CF = Make({{3, 5}});
  Count(*CF);
  CF->AddValue(IntegerValue(4));  // inside: nothing changes, still notified
  EXPECT_EQ(CF->GetValuesText(), "3-5");
  // Adding 4 inside 3-5 changes nothing, yet two notifications arrive.
  EXPECT_EQ(Notified, 2);  // the bracket's end and the call after it
  CF->SetAll();
  // Reset after SetAll so that only the two additions below are counted.
  Notified = 0;
  CF->AddValue(IntegerValue(9));
  CF->AddInterval(IntegerValue(1), IntegerValue(2));
  EXPECT_EQ(Notified, 0);
  EXPECT_EQ(CF->GetValuesText(), "All");
  // A bracket opened by the caller holds every notification back to its end.
  CF->BeginUpdate();
  CF->Clear();
  CF->AddValue(IntegerValue(1));
  EXPECT_EQ(Notified, 0);
  CF->EndUpdate();
  EXPECT_EQ(Notified, 1);
}

TEST_F(CriteriaFieldTest, SingleValueErrors) {
  auto CF = Make({{1, 3}});
  ExpectMessage([&] { CF->GetSingleValue(0); },
                "TCriteriaField.GetSingleValue: Tried to get single value from interval");
  ExpectMessage([&] { CF->OnlyValue(); },
                "TCriteriaField.OnlyValue called when HasExactlyOneValue is False!");
  // The out-parameter is a freshly made null pointer; the call is expected to stop on Other, which
  // is not the field of CF.
  ExpectMessage([&] { CF->GetCriteriaField(&Other, *std::make_unique<TCriteriaField*>()); },
                "Tried to perform a Criteriaoperation on CriteteriaFields of different DataFields");
}

// AAll and BAll set the side to All after its steps are built.
struct IntersectCase {
  std::string Name;
  std::vector<Step> A;
  bool AAll;
  std::vector<Step> B;
  bool BAll;
  std::string Text;
};

// An empty side accepts any value, so it yields the other side, and two empty sides print "All";
// in the sweep, 1-4 with 3-7 gives 3-4, 6-9 gives 6-7 and 9, and 12 meets 9-12 at 12.
const IntersectCase kIntersections[] = {
    {"touching end", {{1, 5}}, false, {{5, 9}}, false, "5"},
    {"apart", {{1, 2}}, false, {{4, 5}}, false, "None"},
    {"with empty", {{1, 2}, {7}}, false, {}, false, "1-2, 7"},
    {"empty with", {}, false, {{1, 2}}, false, "1-2"},
    {"all and empty", {}, true, {}, false, "All"},
    {"both empty", {}, false, {}, false, "All"},
    {"both all", {}, true, {}, true, "All"},
    {"sweep", {{1, 4}, {6, 9}, {12}}, false, {{3, 7}, {9, 12}}, false, "3-4, 6-7, 9, 12"},
    {"value in interval", {{5}}, false, {{1, 9}}, false, "5"},
};

TEST_F(CriteriaFieldTest, IntersectionsSweepBothLists) {
  for (const IntersectCase& c : kIntersections) {
    auto A = Make(c.A);
    auto B = Make(c.B);
    if (c.AAll) A->SetAll();
    if (c.BAll) B->SetAll();
    // The static CreateIntersection and the in-place IntersectWith must give the same text for
    // each case.
    EXPECT_EQ(TCriteriaField::CreateIntersection(&Number, A.get(), B.get())->GetValuesText(),
              c.Text)
        << c.Name;
    A->IntersectWith(B.get());
    EXPECT_EQ(A->GetValuesText(), c.Text) << c.Name;
  }
}

TEST_F(CriteriaFieldTest, UnionAddsEveryEntryOrBecomesAll) {
  auto CF = Make({{1, 2}});
  auto None = Make({});
  None->SetNone();
  // A None source adds nothing to the union.
  CF->UnionAddFrom(None.get());
  EXPECT_EQ(CF->GetValuesText(), "1-2");
  // 2-4 shares the value 2 with 1-2, so they join into 1-4, and 8 stays its own entry.
  CF->UnionAddFrom(Make({{2, 4}, {8}}).get());
  EXPECT_EQ(CF->GetValuesText(), "1-4, 8");
  // A criteria field on another field of the same type counts as one on this field.
  auto OnOther = std::make_unique<TCriteriaField>(&Other);
  OnOther->AddValue(IntegerValue(6));
  CF->UnionAddFrom(OnOther.get());
  EXPECT_EQ(CF->GetValuesText(), "1-4, 6, 8");
  // An empty source accepts any value, so the union becomes All.
  CF->UnionAddFrom(Make({}).get());  // accepts any value
  EXPECT_EQ(CF->GetValuesText(), "All");
  // A criteria without a criteria field for this field accepts any value too.
  auto Other2 = Make({{1}});
  TCriteria Empty;
  Other2->UnionAddFrom(&Empty);
  EXPECT_EQ(Other2->GetValuesText(), "All");
}

TEST_F(CriteriaFieldTest, CopyFromRefusesAnotherTypeWithEntries) {
  TCriteriaField OnText(&Text);
  OnText.AddValueText("9");
  auto CF = Make({{1}});
  // The text source holds an entry, so the copy is refused and CF keeps the value 1.
  ExpectMessage([&] { CF->CopyFrom(&OnText); },
                "TCriteriaField.CopyFrom: Different DataField types!");
  EXPECT_EQ(CF->GetValuesText(), "1");
  // A source without entries has nothing to convert.
  TCriteriaField TextAll(&Text);
  TextAll.SetAll();
  // The All source has no entries to convert: CF takes All but stays on Number.
  CF->CopyFrom(&TextAll);
  EXPECT_EQ(CF->GetValuesText(), "All");
  EXPECT_EQ(CF->Field(), &Number);
}

TEST_F(CriteriaFieldTest, CopyForFieldConvertsEveryValueToTheNewType) {
  TCriteriaField OnText(&Text);
  OnText.AddValueText("9");
  // As text "10" sorts before "9"; once converted to integers the order turns to 9, 10.
  OnText.AddValueText("10");  // sorts before "9" as a text
  EXPECT_EQ(OnText.GetValuesText(), "10, 9");
  auto Copy = OnText.CopyForField(&Number);
  EXPECT_EQ(Copy->GetValuesText(), "9, 10");
  EXPECT_TRUE(Copy->AcceptsFieldValue(IntegerValue(10)));
  EXPECT_EQ(Copy->Owner(), nullptr);
  // No target field gives no copy.
  EXPECT_EQ(OnText.CopyForField(nullptr), nullptr);
  // A value the new type cannot take, or an interval the conversion turns round, is refused.
  TCriteriaField Word(&Text);
  Word.AddValueText("abc");
  ExpectMessage([&] { Word.CopyForField(&Number); },
                "TCriteriaField.CopyFrom: Different DataField types!");
  TCriteriaField Range(&Text);
  // As text, "10" to "9" is a legal interval, but as integers its start 10 lies after its end 9.
  Range.AddInterval(StringValue("10"), StringValue("9"));
  ExpectMessage([&] { Range.CopyForField(&Number); },
                "TCriteriaField.CopyFrom: Different DataField types!");
}

// AddTranslatedFrom with true intersects and with false unites, except that an empty target takes
// a copy of the source.
TEST_F(CriteriaFieldTest, AddTranslatedFromIntersectsOrUnites) {
  auto CF = Make({});
  CF->AddTranslatedFrom(true, Make({{1, 5}}).get());  // empty: a copy
  EXPECT_EQ(CF->GetValuesText(), "1-5");
  // 1-5 intersected with 4-9 leaves 4-5.
  CF->AddTranslatedFrom(true, Make({{4, 9}}).get());
  EXPECT_EQ(CF->GetValuesText(), "4-5");
  CF->AddTranslatedFrom(false, Make({{7}}).get());
  EXPECT_EQ(CF->GetValuesText(), "4-5, 7");
  Count(*CF);
  TCriteriaField Elsewhere(&Other);
  Elsewhere.AddValue(IntegerValue(1));
  // The source restricts Other, not Number, so the entries stay, yet two notifications still fire.
  CF->AddTranslatedFrom(true, &Elsewhere);  // another field: nothing, but notified
  EXPECT_EQ(CF->GetValuesText(), "4-5, 7");
  EXPECT_EQ(Notified, 2);
}

TEST_F(CriteriaFieldTest, IsEqualComparesFlagsAndEntries) {
  auto Empty = Make({});
  auto All = Make({});
  All->SetAll();
  // Both accept any value, but empty and All count as different.
  EXPECT_FALSE(Empty->IsEqual(All.get()));
  // 1-2 and 2-3 share the value 2, join into 1-3, and match the other side entry for entry.
  EXPECT_TRUE(Make({{1, 3}, {5}})->IsEqual(Make({{5}, {1, 2}, {2, 3}}).get()));
  EXPECT_FALSE(Make({{1, 3}})->IsEqual(Make({{1, 4}}).get()));
  TCriteriaField OnOther(&Other);
  EXPECT_FALSE(Empty->IsEqual(&OnOther));
}

struct TextCase {
  std::vector<std::string> Values;
  std::string Text;
};

// Quoting covers a space, the empty string, the word All, the characters - and :, and an
// apostrophe, which is doubled; "a:b" sorts before "x-y".
const TextCase kTextValues[] = {
    {{"abc"}, "abc"},   {{"a b", "c"}, "'a b', c"},       {{""}, "''"},
    {{"All"}, "'All'"}, {{"x-y", "a:b"}, "'a:b', 'x-y'"}, {{"it's"}, "'it''s'"},
};

TEST_F(CriteriaFieldTest, ValuesTextOfStringFieldsQuotesWhatNeedsIt) {
  for (const TextCase& c : kTextValues) {
    TCriteriaField CF(&Text);
    for (const std::string& V : c.Values) CF.AddValueText(V);
    EXPECT_EQ(CF.GetValuesText(), c.Text);
    // The text reads back to the same restriction.
    TCriteriaField Back(&Text);
    // Parsing the written text must rebuild an equal restriction, which checks that quoting
    // round-trips.
    Back.SetAsText(c.Text);
    EXPECT_TRUE(Back.IsEqual(&CF)) << c.Text;
  }
}

TEST_F(CriteriaFieldTest, TextFormWritesClassFieldAndValues) {
  auto CF = Make({{1, 3}, {7}});
  TTextStream Stream;
  CF->WriteToStream(Stream, 0);
  // The written form is the class name, then the field name and the values text in brackets.
  EXPECT_EQ(Stream.Text(), "TCriteriaField(CriteriaFieldTestNumber: 1-3, 7)");
  TTextStream In(Stream.Text());
  std::unique_ptr<TCondition> Back = ReadCondition(In);
  EXPECT_TRUE(Back->IsEqual(CF.get()));
  TTextStream Empty;
  TCriteriaField(&Number).WriteToStream(Empty, 0);
  EXPECT_EQ(Empty.Text(), "TCriteriaField(CriteriaFieldTestNumber: )");
}

TEST_F(CriteriaFieldTest, ToQuiltFieldKeepsTheRestriction) {
  auto CF = Make({{1, 3}, {7}});
  // The quilt field must accept exactly the values the criteria field accepts over 0 to 8.
  auto QF = CF->ToQuiltField();
  for (int v = 0; v <= 8; ++v)
    EXPECT_EQ(QF->AcceptsValue(&Number, IntegerValue(v)), CF->AcceptsFieldValue(IntegerValue(v)))
        << v;
  auto None = Make({});
  None->SetNone();
  // None becomes an empty quilt field and an empty criteria field becomes a universal one.
  EXPECT_TRUE(None->ToQuiltField()->IsEmptyOn(nullptr));
  EXPECT_TRUE(Make({})->ToQuiltField()->IsUniversal(nullptr));
}

TEST_F(CriteriaFieldTest, TranslatedCopiesFollowTheCallback) {
  auto CF = Make({{2, 4}});
  // The callback moves the restriction from Number onto Other.
  auto Copy = CF->CreateFieldTranslatedCopy(
      [&](TDataField*, uint8_t&, bool&) -> TDataField* { return &Other; });
  EXPECT_TRUE(Copy->AcceptsValue(&Other, IntegerValue(3)));
  EXPECT_FALSE(Copy->AcceptsValue(&Other, IntegerValue(5)));
  EXPECT_EQ(CF->CreateFieldTranslatedCopy(
                [](TDataField*, uint8_t&, bool&) -> TDataField* { return nullptr; }),
            nullptr);
  // Translating to Other a field that restricts Number gives All, while translating to Number
  // keeps it equal.
  EXPECT_TRUE(TCriteriaField::CreateTranslated(&Other, CF.get())->All());
  EXPECT_TRUE(TCriteriaField::CreateTranslated(&Number, CF.get())->IsEqual(CF.get()));
}

TEST_F(CriteriaFieldTest, AsCriteriaIsANewCriteriaHoldingACopy) {
  auto CF = Make({{5}});
  bool Owned = false;
  // A criteria field gives a new criteria that the caller owns; a TCriteria instead returns itself
  // with Owned false.
  std::unique_ptr<TCriteria> C(CF->GetAsCriteria(Owned));
  EXPECT_TRUE(Owned);
  EXPECT_TRUE(C->FindCriteriaField(&Number, false)->IsEqual(CF.get()));
  // The criteria holds a separate copy, not CF itself.
  EXPECT_NE(C->FindCriteriaField(&Number, false), CF.get());
}

}  // namespace
}  // namespace translator
