/*
 * Checks how the default cache load policy builds the condition that decides which rows go into a
 * table's cache, from a condition, from key texts or from a row. The fixture builds a table with
 * three keys and two fields, and a front table that reaches the first key only through its lookup
 * field Ref. Each test sets NoCriteriaKeyCount before it asks the policy. Results are compared
 * through Describe, which renders every table field in table order, keys first, as "*" when open,
 * as its one accepted value, or as "?" otherwise.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "translator/calc/CacheLoadPolicy.h"
#include "translator/calc/DataElementsStartUp.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/DataRow.h"
#include "translator/tables/DataTable.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using Restrictions = std::vector<std::string>;

// "v0", "v1", ... (one digit is enough for these tables).
std::string Mark(char Prefix, int Index) { return {Prefix, static_cast<char>('0' + Index)}; }

// A table with the keys K1, K2, K3 and the fields F1, F2; Front is another table that holds
// K2 itself and knows K1 only through its field Ref, whose lookup key K1 is.
class CacheLoadPolicy : public ::testing::Test {
 protected:
  CacheLoadPolicy() {
    for (const char* Name : {"PolK1", "PolK2", "PolK3"})
      Keys.push_back(std::make_unique<TKeyField>(Name, GetStringType(5, true)));
    for (const char* Name : {"PolF1", "PolF2"})
      Fields.push_back(std::make_unique<TDataField>(Name, GetStringType(5, true)));
    Table = TDataTable::CreateTable("", nullptr, {Keys[0].get(), Keys[1].get(), Keys[2].get()},
                                    {Fields[0].get(), Fields[1].get()});
    // Ref names K1 as its lookup key, so a Front row's Ref value can stand in for K1 when a row
    // condition is built.
    Ref.SetLookupKey(Keys[0].get());
    Front = TDataTable::CreateTable("", nullptr, {&Ref, Keys[1].get()}, {Fields[1].get()});
  }

  // Field indexes run over the keys first, then the fields: 0 to 2 are K1 to K3, and 3 and 4 are
  // F1 and F2.
  TDataField* F(int Index) { return Table->GetField(Index); }
  // Per field of Table, "*" when the condition leaves it open, else its one accepted value.
  Restrictions Describe(TCondition* Condition) {
    Restrictions Result;
    for (int i = 0; i < Table->GetFieldCount(); ++i) {
      TValue Only;
      if (Condition->AcceptsAllValues(F(i)))
        Result.push_back("*");
      else if (Condition->GetOnlyValue(F(i), Only))
        Result.push_back(ValueAsString(Only));
      else
        Result.push_back("?");
    }
    return Result;
  }

  // These are declared before Table and Front, so both tables are destroyed before the keys and
  // fields they point at.
  std::vector<std::unique_ptr<TKeyField>> Keys;
  std::vector<std::unique_ptr<TDataField>> Fields;
  TDataField Ref{"PolRef", GetStringType(5, true)};
  TDataField Outside{"PolOutside", GetStringType(5, true)};
  std::unique_ptr<TDataTable> Table, Front;
  // The policy has no owner; each test sets NoCriteriaKeyCount itself.
  TDefaultCacheLoadPolicy Policy{nullptr};
};

// The restricted count is the key count minus NoCriteriaKeyCount, never below zero: with 3 keys, 1
// gives 2 and 5 gives 0.
TEST_F(CacheLoadPolicy, RestrictsTheKeysBeforeTheLastNoCriteriaKeyCount) {
  EXPECT_EQ(Policy.NoCriteriaKeyCount, 0);
  const std::pair<int, int> Cases[] = {{0, 3}, {1, 2}, {3, 0}, {5, 0}};
  for (auto [NoCriteria, Restricted] : Cases) {
    Policy.NoCriteriaKeyCount = NoCriteria;
    EXPECT_EQ(Policy.RestrictedKeyCount(Table.get()), Restricted) << NoCriteria;
  }
}

TEST_F(CacheLoadPolicy, ForKeysRestrictsTheLeadingKeysToTheTexts) {
  struct Case {
    int NoCriteria;
    std::vector<std::string> Texts;
    Restrictions Expected;
  };
  // With NoCriteria 1 only two keys take texts, so "C" is ignored; with four texts "D" has no key
  // left; no texts leaves every key open.
  const Case Cases[] = {
      {1, {"A", "B", "C"}, {"A", "B", "*", "*", "*"}},
      {5, {"A", "B", "C"}, {"*", "*", "*", "*", "*"}},
      {0, {"A"}, {"A", "*", "*", "*", "*"}},
      {0, {"A", "B", "C", "D"}, {"A", "B", "C", "*", "*"}},
      {0, {}, {"*", "*", "*", "*", "*"}},
  };
  for (const Case& C : Cases) {
    Policy.NoCriteriaKeyCount = C.NoCriteria;
    std::unique_ptr<TQuiltPatch> Patch = Policy.GetLoadConditionForKeys(Table.get(), C.Texts);
    EXPECT_EQ(Describe(Patch.get()), C.Expected) << C.NoCriteria << " " << C.Texts.size();
  }
}

TEST_F(CacheLoadPolicy, LoadConditionKeepsRestrictedKeysAndChosenFields) {
  // The condition restricts every key and field, and a field the table lacks.
  auto Condition = std::make_unique<TQuiltPatch>();
  for (int i = 0; i < Table->GetFieldCount(); ++i)
    Condition->FindOrCreateQuiltField(F(i))->AddValue(StringValue(Mark('v', i)));
  Condition->FindOrCreateQuiltField(&Outside)->AddValue(StringValue("out"));
  TCriteria Criteria;  // the same as a criteria, whose quilt is a new one
  for (int i = 0; i < Table->GetFieldCount(); ++i)
    Criteria.GetCriteriaFieldFor(F(i))->AddValue(StringValue(Mark('v', i)));
  Criteria.GetCriteriaFieldFor(&Outside)->AddValue(StringValue("out"));

  TDataFieldSet OnlyF1, NoField;
  OnlyF1.AddField(Fields[0].get());
  struct Case {
    int NoCriteria;
    const TDataFieldSet* Fields;
    Restrictions Expected;
  };
  // A null field set keeps every field restriction, OnlyF1 keeps only F1 (index 3), and an empty
  // set keeps none; keys stay restricted only up to the restricted count.
  const Case Cases[] = {
      {0, nullptr, {"v0", "v1", "v2", "v3", "v4"}},
      {1, &OnlyF1, {"v0", "v1", "*", "v3", "*"}},
      {3, &OnlyF1, {"*", "*", "*", "v3", "*"}},
      {3, &NoField, {"*", "*", "*", "*", "*"}},
  };
  // Both kinds of condition, a bare quilt patch and a criteria, must translate the same way.
  for (TCondition* Source :
       {static_cast<TCondition*>(Condition.get()), static_cast<TCondition*>(&Criteria)}) {
    for (const Case& C : Cases) {
      Policy.NoCriteriaKeyCount = C.NoCriteria;
      std::unique_ptr<TCondition> Load = Policy.GetLoadCondition(Table.get(), Source, C.Fields);
      ASSERT_NE(Load, nullptr);
      // The load condition is always a new object, and the field outside the table never reaches
      // it.
      EXPECT_NE(Load.get(), Source);
      EXPECT_EQ(Describe(Load.get()), C.Expected) << C.NoCriteria;
      EXPECT_TRUE(Load->AcceptsAllValues(&Outside)) << C.NoCriteria;
    }
  }
  // The source keeps its own restrictions.
  EXPECT_FALSE(Condition->AcceptsAllValues(&Outside));
  EXPECT_FALSE(Criteria.AcceptsAllValues(&Outside));
}

// Without a source condition the policy still answers a quilt patch, one that leaves every field
// open.
TEST_F(CacheLoadPolicy, LoadConditionWithoutConditionAcceptsEveryRow) {
  std::unique_ptr<TCondition> Load = Policy.GetLoadCondition(Table.get(), nullptr, nullptr);
  ASSERT_NE(dynamic_cast<TQuiltPatch*>(Load.get()), nullptr);
  EXPECT_EQ(Describe(Load.get()), (Restrictions{"*", "*", "*", "*", "*"}));
}

TEST_F(CacheLoadPolicy, ForARowOfTheTableRestrictsTheKeysToItsOwnValues) {
  TDataRow Row(Table.get());
  for (int i = 0; i < Table->GetFieldCount(); ++i)
    Row.SetFieldValue(F(i), StringValue(Mark('r', i)));
  // A row of the table itself restricts only its leading keys to its own values; F1 stays open
  // even though OnlyF1 names it.
  const std::pair<int, Restrictions> Cases[] = {
      {0, {"r0", "r1", "r2", "*", "*"}},
      {1, {"r0", "r1", "*", "*", "*"}},
      {4, {"*", "*", "*", "*", "*"}},
  };
  TDataFieldSet OnlyF1;
  OnlyF1.AddField(Fields[0].get());
  for (const auto& [NoCriteria, Expected] : Cases) {
    Policy.NoCriteriaKeyCount = NoCriteria;
    // Fields and lookup fields play no part for the table's own rows.
    auto Patch = Policy.GetLoadConditionForRow(Table.get(), &Row, {&Ref}, &OnlyF1);
    EXPECT_EQ(Describe(Patch.get()), Expected) << NoCriteria;
  }
}

TEST_F(CacheLoadPolicy, ForARowOfAnotherTableTakesValuesThroughLookupFields) {
  TDataRow Row(Front.get());
  Row.SetFieldValue(&Ref, StringValue("ref"));
  Row.SetFieldValue(Keys[1].get(), StringValue("k2"));
  Row.SetFieldValue(Fields[1].get(), StringValue("f2"));
  TDataFieldSet OnlyF2;
  OnlyF2.AddField(Fields[1].get());
  struct Case {
    int NoCriteria;
    std::vector<TDataField*> LookupFields;
    const TDataFieldSet* Fields;
    Restrictions Expected;
  };
  // A lookup field serves the key it names as its lookup key, and the null entry is passed over.
  // K2 comes straight from the row, F2 is kept whether the field set is OnlyF2 or null, and
  // NoCriteria 2 leaves only K1 restricted.
  const Case Cases[] = {
      // K1 through Ref; K3, which the row has no value for, is skipped.
      {0, {nullptr, &Ref}, &OnlyF2, {"ref", "k2", "*", "*", "f2"}},
      {2, {&Ref}, &OnlyF2, {"ref", "*", "*", "*", "f2"}},
      // Without Ref the row has no value for K1.
      {0, {}, &OnlyF2, {"*", "k2", "*", "*", "f2"}},
      {0, {&Ref}, nullptr, {"ref", "k2", "*", "*", "f2"}},
  };
  for (const Case& C : Cases) {
    Policy.NoCriteriaKeyCount = C.NoCriteria;
    auto Patch = Policy.GetLoadConditionForRow(Table.get(), &Row, C.LookupFields, C.Fields);
    EXPECT_EQ(Describe(Patch.get()), C.Expected) << C.NoCriteria << " " << C.LookupFields.size();
  }
}

// The start-up makes a policy that has no owner and leaves no key free of criteria.
TEST(DefaultCacheLoadPolicy, StartUpMakesOneWithNoCriteriaKeyCountZero) {
  ASSERT_NE(DefaultCacheLoadPolicy, nullptr);
  EXPECT_EQ(DefaultCacheLoadPolicy->NoCriteriaKeyCount, 0);
  EXPECT_EQ(DefaultCacheLoadPolicy->Owner(), nullptr);
  EXPECT_EQ(DefaultCacheLoadPolicy->ClassName(), "TDefaultCacheLoadPolicy");
}

}  // namespace
}  // namespace translator
