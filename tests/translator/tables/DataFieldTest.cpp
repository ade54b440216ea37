/*
 * Checks the defaults and behaviour of TDataField, TKeyField and TDataFieldSet. It covers what the
 * constructors give, how renames move registry entries and descriptions, and how display modes,
 * intervals and SQL expressions are worked out. It also covers how key parents, dependent children
 * and auxiliary tables link fields together. Many tests free a field and then check that fields
 * which pointed at it fall back to themselves or to null, which shows the links are kept in both
 * directions. Errors are read through MessageOf, and through DataErrorRecorder where the category
 * or level matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/MessageOf.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/tables/TablesTestSupport.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace {

using platform::rtl::EAssertionFailed;
using platform::rtl::Exception;
using testsupport::DataErrorCall;
using testsupport::DataErrorRecorder;
using testsupport::MessageOf;
using testsupport::StartsWith;
using testsupport::Str;
using namespace translator;

// The one-argument form gives an empty name and a 30-character string type. SortField, LookupKey
// and DerivedFrom each point at the field itself until set, which is also the state that freed
// references return to later.
TEST(TDataField, CreateGivesAnUnnamedThirtyCharacterCaseSensitiveStringField) {
  TDataField Field(nullptr);
  EXPECT_EQ(Field.FieldName(), "");
  EXPECT_EQ(Field.DataType(), Str(30));
  EXPECT_EQ(Field.DisplayWidth, -1);
  EXPECT_FALSE(Field.IsAggregable);
  EXPECT_EQ(Field.SortField(), &Field);
  EXPECT_EQ(Field.LookupKey(), &Field);
  EXPECT_EQ(Field.DerivedFrom(), &Field);
  EXPECT_EQ(Field.RefillType, rtDependentChange);
  EXPECT_EQ(Field.DisplayValues, dvKeyOnly);
  EXPECT_TRUE(Field.CanGenerateCondSQL);
  EXPECT_TRUE(Field.Intervals());
  EXPECT_FALSE(Field.IsRunningNumber());
  EXPECT_EQ(ValueAsString(Field.DefaultValue), "");
}

// Aggregability and display width come from the type at construction. With no type, the width
// stays -1 and the default value is empty.
TEST(TDataField, CreateFieldTakesAggregabilityAndWidthFromTheType) {
  TDataField Amount("Amount", DoubleType);
  EXPECT_TRUE(Amount.IsAggregable);
  EXPECT_EQ(Amount.DisplayWidth, DoubleType->GetDisplayWidth());
  EXPECT_EQ(Amount.GetShortDescription(), "Amount");
  EXPECT_EQ(Amount.GetLongDescription(), "Amount");
  EXPECT_EQ(Amount.ComponentDescription().GetCurrentText(), "Amount");
  EXPECT_EQ(TDataField::FindField("Amount"), &Amount);

  TDataField Untyped("Untyped", nullptr);
  EXPECT_EQ(Untyped.DataType(), nullptr);
  EXPECT_EQ(ValueAsString(Untyped.DefaultValue), "");
  EXPECT_EQ(Untyped.DisplayWidth, -1);
}

TEST(TKeyField, CreateKeyDefaults) {
  TKeyField Key("K", IntegerType);
  // A key built from name and type gets width 29 and no combo. One built from the single argument
  // gets a combo and width -1, so the two constructors differ there.
  EXPECT_EQ(Key.DisplayWidth, 29);
  EXPECT_FALSE(Key.IsAggregable);
  EXPECT_FALSE(Key.HasCombo);
  EXPECT_TRUE(Key.AllowSelections);
  EXPECT_TRUE(Key.IsReportable);
  EXPECT_EQ(Key.DisplayValues, dvKeyOnly);
  // The description-field list keeps one slot even when no description field is set, and
  // GetDescriptionField then answers null.
  EXPECT_EQ(Key.DescriptionFields().GetCount(), 1);
  EXPECT_EQ(Key.GetDescriptionField(), nullptr);
  EXPECT_EQ(Key.DependentParent(), nullptr);

  TKeyField Plain(nullptr);
  EXPECT_TRUE(Plain.HasCombo);
  EXPECT_TRUE(Plain.AllowSelections);
  EXPECT_EQ(Plain.DisplayWidth, -1);
}

TEST(TKeyField, CreateFullTakesWhatItIsGiven) {
  TDataField Text("KFText", Str(20));
  TKeyField Parent("KFParent", IntegerType);
  // The full constructor takes the text fields, display mode, combo flag, width and parent. Giving
  // a parent also adds the key to the parent's dependent children.
  TKeyField Key("KFKey", Str(10), {&Text}, dvKeyAndText, true, 7, &Parent);
  EXPECT_EQ(Key.DisplayWidth, 7);
  EXPECT_TRUE(Key.HasCombo);
  EXPECT_EQ(Key.DisplayValues, dvKeyAndText);
  EXPECT_EQ(Key.GetDescriptionField(), &Text);
  EXPECT_EQ(Key.SecondDescriptionFields().GetCurrentObject(), &Text);
  EXPECT_EQ(Key.DependentParent(), &Parent);
  ASSERT_EQ(Parent.GetDependentChildCount(), 1);
  EXPECT_EQ(Parent.GetDependentChild(0), &Key);
}

// Descriptions that still showed the old name follow the rename. A long description that was given
// its own text keeps it.
TEST(TDataField, RenameMovesTheEntryAndTheDescriptionsThatShowedTheName) {
  TDataField Field("OldName", IntegerType);
  Field.LongDescriptions().SetDefaultText("Custom");
  Field.SetFieldName("NewName");
  EXPECT_EQ(TDataField::FindField("NewName"), &Field);
  EXPECT_EQ(TDataField::FindField("OldName"), nullptr);
  EXPECT_EQ(Field.GetShortDescription(), "NewName");
  EXPECT_EQ(Field.ComponentDescription().DefaultText(), "NewName");
  EXPECT_EQ(Field.GetLongDescription(), "Custom");
}

// Only the type and the default value change, while width and IsAggregable keep their values. A
// caller switching to a type that needs other settings must set them itself.
TEST(TDataField, SetDataTypeBringsTheDefaultValueOnly) {
  TDataField Field("Typed", IntegerType);
  const int Width = Field.DisplayWidth;
  Field.IsAggregable = false;
  Field.SetDataType(DoubleType);
  EXPECT_EQ(Field.DataType(), static_cast<const TDataType*>(DoubleType));
  EXPECT_EQ(Field.DefaultValue.DataType, static_cast<const TDataType*>(DoubleType));
  EXPECT_EQ(Field.DisplayWidth, Width);
  EXPECT_FALSE(Field.IsAggregable);
}

// Intervals hold only while the field sorts by itself and DisableIntervals is false. Either
// condition alone switches them off.
TEST(TDataField, IntervalsEndWhenSortedByAnotherField) {
  TDataField Field("Sorted", IntegerType), Other("SortedBy", IntegerType);
  EXPECT_TRUE(Field.Intervals());
  Field.SetSortField(&Other);
  EXPECT_FALSE(Field.Intervals());
  Field.SetSortField(&Field);
  Field.DisableIntervals = true;
  EXPECT_FALSE(Field.Intervals());
}

TEST(TDataField, EffectiveDisplayValues) {
  struct Case {
    bool StringType;
    TDisplayValues Mode;
    bool WithDescription;
    TDisplayValues Expected;
  };
  // dvDefault becomes key-and-text only for a string field that has a description field, and
  // key-only otherwise. dvTextOnly with no description falls back to key-only. An integer field
  // with a description keeps dvTextOnly.
  const Case Cases[] = {
      {true, dvDefault, true, dvKeyAndText}, {true, dvDefault, false, dvKeyOnly},
      {false, dvDefault, true, dvKeyOnly},   {false, dvTextOnly, true, dvTextOnly},
      {true, dvTextOnly, false, dvKeyOnly},  {true, dvKeyAndText, true, dvKeyAndText},
  };
  // One description field serves every case. A new Field is made on each pass, so no setting
  // carries over between cases.
  TDataField Description("", Str(40));
  for (const Case& c : Cases) {
    TDataField Field("", c.StringType ? Str(8) : static_cast<const TDataType*>(IntegerType));
    Field.DisplayValues = c.Mode;
    if (c.WithDescription) Field.SetTextFields({&Description});
    EXPECT_EQ(Field.GetEffectiveDisplayValues(), c.Expected)
        << c.StringType << " " << c.Mode << " " << c.WithDescription;
  }
}

TEST(TDataField, SQLExpressionSumsWhenAggregated) {
  TDataField Field("Expr", DoubleType);
  // The callback decides how the column is named. GetSQLExpression wraps it in SUM only when asked
  // for the aggregated form.
  auto NameFunc = [](TDataField* Named, std::string& Name) { Name = "t." + Named->FieldName(); };
  std::string Expr;
  Field.GetSQLExpression(true, Expr, NameFunc);
  EXPECT_EQ(Expr, "SUM(t.Expr)");
  Field.GetSQLExpression(false, Expr, NameFunc);
  EXPECT_EQ(Expr, "t.Expr");
}

TEST(TDataField, DescriptionsPerLanguage) {
  TDataField Field("Desc", IntegerType);
  // Short and long descriptions are given as separate lists. At language 1 the short list has
  // "s1", but the long list has only one entry and "l0" is returned, so a missing language falls
  // back to entry 0.
  Field.SetDescriptions2({"s0", "s1"}, {"l0"});
  CurrentLanguage = 1;
  EXPECT_EQ(Field.GetShortDescription(), "s1");
  EXPECT_EQ(Field.GetLongDescription(), "l0");
  // Reset so later tests run at language 0.
  CurrentLanguage = 0;
  Field.SetDescriptions({"both"});
  EXPECT_EQ(Field.GetShortDescription(), "both");
  EXPECT_EQ(Field.GetLongDescription(), "both");
}

// The chain K3 → K2 → K1 puts K3 at parent level 2, and GetParentAtLevel counts from the top.
// Level 0 is K1, a level past the chain gives K3 itself, and a negative level gives null. Giving
// K3 the parent K1 takes K3 out of K2's children, so K1 then holds both K2 and K3.
TEST(TKeyField, ParentLevels) {
  TKeyField K1("PL1", IntegerType), K2("PL2", IntegerType), K3("PL3", IntegerType);
  K2.SetParent(&K1);
  K3.SetParent(&K2);
  EXPECT_EQ(K3.GetParentLevel(), 2);
  EXPECT_EQ(K1.GetParentLevel(), 0);
  struct Case {
    int Level;
    TDataField* Expected;
  };
  for (const Case& c : {Case{0, &K1}, Case{1, &K2}, Case{2, &K3}, Case{5, &K3}, Case{-1, nullptr}})
    EXPECT_EQ(K3.GetParentAtLevel(c.Level), c.Expected) << c.Level;
  K3.SetParent(&K1);
  EXPECT_EQ(K2.GetDependentChildCount(), 0);
  EXPECT_EQ(K1.GetDependentChildCount(), 2);
}

TEST(TKeyField, SetParentRefusesAParentChainBackToTheKey) {
  TKeyField K1("Cy1", IntegerType), K2("Cy2", IntegerType), K3("Cy3", IntegerType);
  K2.SetParent(&K1);
  K3.SetParent(&K2);
  DataErrorRecorder Recorder;
  struct Case {
    TKeyField* Key;
    TKeyField* Parent;
    const char* Message;
  };
  // A key's parent may not be the key itself or any key below it in its chain. The message names
  // the key being changed, not the parent that was offered.
  const Case Cases[] = {
      {&K1, &K1, "TKeyField.SetParent: Cy1 cannot be a parent of itself"},
      {&K1, &K3, "TKeyField.SetParent: Cy1 cannot be a parent of itself"},
      {&K2, &K3, "TKeyField.SetParent: Cy2 cannot be a parent of itself"},
  };
  for (const Case& c : Cases) {
    EXPECT_EQ(MessageOf<Exception>([&] { c.Key->SetParent(c.Parent); }), c.Message);
  }
  // All three refusals left the links as they were, and each refusal also reached the hook as a
  // "SetParent" error.
  EXPECT_EQ(K1.DependentParent(), nullptr);
  EXPECT_EQ(K2.DependentParent(), &K1);
  EXPECT_EQ(K3.GetParentLevel(), 2);
  ASSERT_EQ(Recorder.Calls.size(), 3u);
  EXPECT_EQ(Recorder.Calls[0].Category, "SetParent");
}

// Freeing the middle key detaches it both ways: K1 loses its child, and K3 loses its parent and
// drops to level 0.
TEST(TKeyField, FreedKeysLeaveTheirParentsAndChildren) {
  auto K1 = std::make_unique<TKeyField>("Fr1", IntegerType);
  auto K2 = std::make_unique<TKeyField>("Fr2", IntegerType);
  auto K3 = std::make_unique<TKeyField>("Fr3", IntegerType);
  K2->SetParent(K1.get());
  K3->SetParent(K2.get());
  K2.reset();
  EXPECT_EQ(K1->GetDependentChildCount(), 0);
  EXPECT_EQ(K3->DependentParent(), nullptr);
  EXPECT_EQ(K3->GetParentLevel(), 0);
}

TEST(TDataField, ChildAndDerivedIndexAssertions) {
  TKeyField Key("Asserted", IntegerType);
  struct Case {
    std::function<void()> Action;
    const char* Text;
  };
  // Out-of-range indices and nil arguments raise EAssertionFailed. Only the text up to "(" is
  // compared, because the message goes on past the condition and its values.
  const Case Cases[] = {
      {[&] { Key.GetDependentChild(0); },
       "TKeyField.GetDependentChild: (idx >= 0) and (idx < FDependentChildren.Count), idx: 0 ("},
      {[&] { Key.GetDerivedField(-1); },
       "TKeyField.GetDerivedField: (idx >= 0) and (idx < FDerivedFields.Count), idx: -1 ("},
      {[&] { Key.AddToList(nullptr, false); }, "TDataField.AddToList: AList <> nil ("},
      {[&] { Key.GetDependentField(-2); }, "TKeyField.GetDependentField: idx >= 0, idx: -2 ("},
  };
  for (const Case& c : Cases) {
    const std::string Message = MessageOf<EAssertionFailed>(c.Action);
    EXPECT_TRUE(StartsWith(Message, c.Text)) << Message;
  }
}

// Once the fields it refers to are freed, sort, lookup and derivation point back at the field
// itself. The description field becomes null, but the list keeps its single slot.
TEST(TDataField, FreedReferencesFallBack) {
  TDataField Field("Refs", IntegerType);
  auto Other = std::make_unique<TDataField>("RefOther", IntegerType);
  auto Text = std::make_unique<TDataField>("RefText", Str(10));
  Field.SetSortField(Other.get());
  Field.SetLookupKey(Other.get());
  Field.SetDerivedFrom(Other.get());
  Field.SetTextFields({Text.get()});
  Other.reset();
  Text.reset();
  EXPECT_EQ(Field.SortField(), &Field);
  EXPECT_EQ(Field.LookupKey(), &Field);
  EXPECT_EQ(Field.DerivedFrom(), &Field);
  EXPECT_EQ(Field.GetDescriptionField(), nullptr);
  EXPECT_EQ(Field.DescriptionFields().GetCount(), 1);
}

// SetAuxTable accepts only a table that has the key among its keys. OtherTab holds AuxKey as a
// plain field, so it is refused and the earlier auxiliary table stays.
TEST(TDataField, SetAuxTableNeedsTheLookupKeyAmongTheKeys) {
  TKeyField Key("AuxKey", IntegerType);
  TDataField Value("AuxValue", Str(10));
  auto Aux = TDataTable::CreateTable("AuxTab", nullptr, {&Key}, {&Value});
  auto Other = TDataTable::CreateTable("OtherTab", nullptr, {}, {&Key});
  Key.SetLookupKey(&Key);
  Key.SetAuxTable(Aux.get());
  EXPECT_EQ(Key.AuxTable(), Aux.get());
  EXPECT_EQ(Aux->GetOwnKeyField(), &Key);
  EXPECT_EQ(MessageOf<Exception>([&] { Key.SetAuxTable(Other.get()); }),
            "OtherTab doesn't have AuxKey as a key!");
  EXPECT_EQ(Key.AuxTable(), Aux.get());
  // The auxiliary table's non-key fields become the key's dependent fields. An index past them
  // answers null rather than asserting.
  EXPECT_EQ(Key.GetDependentFieldCount(), 1);
  EXPECT_EQ(Key.GetDependentField(0), &Value);
  EXPECT_EQ(Key.GetDependentField(1), nullptr);
  EXPECT_TRUE(Key.IsDependentField(&Value));
  uint8_t Conflict = 0;
  bool Keep = true;
  EXPECT_EQ(Key.TranslateToAuxField(&Key, Conflict, Keep), &Key);  // itself: its lookup key
  EXPECT_EQ(Conflict, 3);
  EXPECT_FALSE(Keep);
  // Letting go of the auxiliary table also drops its dependent fields. With no table,
  // CriteriaChanged and NeedsRefill answer true unless RefillType is rtNever.
  Aux.reset();  // a freed auxiliary table is let go
  EXPECT_EQ(Key.AuxTable(), nullptr);
  EXPECT_NO_THROW(Key.SetAuxTable(nullptr));
  EXPECT_EQ(Key.GetDependentFieldCount(), 0);
  EXPECT_TRUE(Key.CriteriaChanged(nullptr, nullptr));
  EXPECT_TRUE(Key.NeedsRefill(nullptr, nullptr, 0));
  Key.RefillType = rtNever;
  EXPECT_FALSE(Key.NeedsRefill(nullptr, nullptr, 0));
}

// A null set stands for every field: Contains answers true for it, and its iterator is at Eof at
// once. A real empty set contains nothing.
TEST(TDataFieldSet, NilStandsForEveryField) {
  TDataField Field("SetField", IntegerType);
  EXPECT_TRUE(TDataFieldSet::Contains(nullptr, &Field));
  TDataFieldSetIterator Nil(nullptr);
  EXPECT_TRUE(Nil.Eof());
  TDataFieldSet Empty;
  EXPECT_FALSE(TDataFieldSet::Contains(&Empty, &Field));
}

// AddField skips a field that is already present, and assigning a set to itself leaves it as it
// was. AddSet merges the sets. The walk checks membership and a count of two, not order.
TEST(TDataFieldSet, AddsOnceAssignsAndWalks) {
  TDataField A("SetA", IntegerType), B("SetB", IntegerType);
  TDataFieldSet Set;
  Set.AddField(&A);
  Set.AddField(&A);
  EXPECT_EQ(Set.GetCount(), 1);
  Set.Assign(&Set);
  EXPECT_EQ(Set.GetCount(), 1);
  TDataFieldSet Other;
  Other.AddField(&B);
  Other.AddSet(&Set);
  EXPECT_EQ(Other.GetCount(), 2);
  Set.Assign(&Other);
  EXPECT_TRUE(Set.Contains(&A));
  EXPECT_TRUE(Set.Contains(&B));
  int Walked = 0;
  for (TDataFieldSetIterator it(&Set); !it.Eof(); it.Next()) {
    EXPECT_TRUE(it.Field() == &A || it.Field() == &B);
    ++Walked;
  }
  EXPECT_EQ(Walked, 2);
  Set.Clear();
  EXPECT_EQ(Set.GetCount(), 0);
}

// Each area of the table can be added on its own. ContainsTableField with index 0 asks about the
// table's first key K, so it answers true exactly in the cases that took keys.
TEST(TDataFieldSet, AddTableFieldsByArea) {
  TKeyField K("AtK", IntegerType);
  TDataField F("AtF", IntegerType), I("AtI", IntegerType);
  auto Table = TDataTable::CreateTable("", nullptr, {&K}, {&F});
  Table->AddIgnore(&I);
  struct Case {
    bool Keys, Fields, Ignored;
    std::vector<TDataField*> In;
  };
  const Case Cases[] = {{true, false, false, {&K}},
                        {false, true, false, {&F}},
                        {false, false, true, {&I}},
                        {true, true, true, {&K, &F, &I}}};
  for (const Case& c : Cases) {
    TDataFieldSet Set;
    Set.AddTableFields(Table.get(), c.Keys, c.Fields, c.Ignored);
    EXPECT_EQ(Set.GetCount(), static_cast<int>(c.In.size()));
    for (TDataField* Field : c.In) EXPECT_TRUE(Set.Contains(Field)) << Field->FieldName();
    EXPECT_EQ(TDataFieldSet::ContainsTableField(&Set, Table.get(), 0), c.Keys);
  }
}

}  // namespace
