/*
 * Exercises the calculated field: its constructor settings, its registered properties, and how
 * reads and writes on data rows and sub-total rows reach the OnCalcValue and OnDistributeValue
 * events or raise an error that names the class. Further tests cover closed fields, whose presence
 * on a sub-total row follows their source fields, fictive keys that mirror a calculated field, and
 * value lists built by events or overrides. The CalcFieldRows fixture fills the RowsFixture
 * storage and installs an event that records each row it runs for and returns twice that row's
 * amount.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rtl/TypInfo.h"
#include "support/MessageOf.h"
#include "translator/calc/CalcField.h"
#include "translator/rows/RowsFixture.h"
#include "translator/values/BooleanType.h"
#include "translator/values/StandardTypes.h"

namespace translator::testing {
namespace {

using testsupport::MessageOf;

// A subclass that computes nothing of its own: errors name it.
class TOwnCalcField : public TCalcField {
 public:
  using TCalcField::TCalcField;
};

// A subclass with its own value list.
class TListingCalcField : public TCalcField {
 public:
  using TCalcField::TCalcField;
  // The override claims a list of its own; the "own" line it adds shows in the output when this
  // one ran.
  bool HasOwnGetRows() override { return true; }
  void GetRowsForRow(platform::rtl::TStrings* Results, TDataTable*, TAbstractRow*,
                     TCondition*) override {
    Results->Add("own");
  }
};

// Computed from the two keys, so a sub-total row has it only where both are fixed.
class TKeysClosedField : public TClosedField {
 public:
  // Typed, read-only, and calculated before aggregating, following the flag order the construction
  // cases show.
  TKeysClosedField(TDataField* A, TDataField* B)
      : TClosedField("", IntegerType, true, true), Sources{A, B} {}
  int GetSourceFieldCount() override { return static_cast<int>(Sources.size()); }
  TDataField* GetSourceField(int Index) override { return Sources[static_cast<size_t>(Index)]; }
  std::vector<TDataField*> Sources;
};

TEST(CalcFieldConstruction, ConstructorsSetTheSettings) {
  struct Case {
    const char* What;
    std::unique_ptr<TCalcField> Field;
    bool ReadOnly, BeforeAggregating;
  };
  // Create gives a writable field calculated before aggregating; the typed constructor takes the
  // read-only flag and then the before-aggregating flag.
  Case Cases[] = {
      {"Create", std::make_unique<TCalcField>(nullptr), false, true},
      {"CreateTyped ro", std::make_unique<TCalcField>("", IntegerType, true, false), true, false},
      {"CreateTyped rw", std::make_unique<TCalcField>("", IntegerType, false, true), false, true},
  };
  for (const Case& c : Cases) {
    EXPECT_EQ(c.Field->DefaultReadOnly, c.ReadOnly) << c.What;
    EXPECT_EQ(c.Field->CalcbeforeAggregating, c.BeforeAggregating) << c.What;
    EXPECT_TRUE(c.Field->LegalForSubTotals) << c.What;
    EXPECT_FALSE(c.Field->CalcInTable) << c.What;
    EXPECT_FALSE(c.Field->CanGenerateCondSQL) << c.What;
    EXPECT_FALSE(c.Field->CanGenerateValueSQL) << c.What;
    EXPECT_FALSE(c.Field->IsStorable()) << c.What;
  }
}

TEST(CalcFieldConstruction, ClassesAreRegisteredWithTheirPublishedProperties) {
  using namespace platform::rtl;
  std::vector<std::string> Names;
  // Inherited properties are listed first, so only the tail of the list is compared against the
  // field's own properties.
  for (const TPropInfo* Prop : GetPropInfos(FindClass("TCalcField"))) Names.push_back(Prop->Name);
  // The component's own properties come first; the calculated field's follow in order.
  const std::vector<std::string> Own = {"CanGenerateValueSQL", "CanGenerateCondSQL",
                                        "LegalForSubTotals", "CalcInTable",
                                        "CalcbeforeAggregating"};
  ASSERT_GE(Names.size(), Own.size());
  EXPECT_EQ(std::vector<std::string>(Names.end() - static_cast<long>(Own.size()), Names.end()),
            Own);
  EXPECT_EQ(FindClass("TFictiveField").Parent, &TKeyField::StaticClassInfo());
  EXPECT_EQ(FindClass("TClosedField").Parent, &TCalcField::StaticClassInfo());

  TCalcField Field(nullptr);
  // Setting the property by name through the type info must reach the member itself.
  SetOrdProp(&Field, "LegalForSubTotals", 0);
  EXPECT_FALSE(Field.LegalForSubTotals);
}

class CalcFieldRows : public RowsFixture {
 protected:
  CalcFieldRows() {
    Calc = std::make_unique<TCalcField>("", DoubleType, false, true);
    // Seen lets tests count the calls and check which row each one ran for.
    Calc->OnCalcValue = [this](TCalcField*, TAbstractRow* Row) {
      Seen.push_back(Row);
      return DoubleValue(AmountOf(Row) * 2);
    };
    PutFixtureRows();
  }
  std::unique_ptr<TCalcField> Calc;
  std::vector<TAbstractRow*> Seen;
};

TEST_F(CalcFieldRows, DataRowsAreComputedByTheEvent) {
  TDataRow* Row = Locate("a", 2);
  // Row ("a", 2) has amount 20, which the event doubles to 40, computed once for that row.
  EXPECT_EQ(ValueAsDouble(Row->GetFieldValue(Calc.get())), 40.0);
  EXPECT_EQ(Seen, std::vector<TAbstractRow*>{Row});
}

// Without an event the error message carries the runtime class name, so the subclass reports
// itself and not TCalcField.
TEST_F(CalcFieldRows, MissingHandlersRaiseBehindTheClassName) {
  TCalcField Plain(nullptr);
  TOwnCalcField Own(nullptr);
  TDataRow* Row = Locate("a", 1);
  EXPECT_EQ(MessageOf<platform::rtl::Exception>([&] { Row->GetFieldValue(&Plain); }),
            "TCalcField.CalcValue: Method not implemented!");
  EXPECT_EQ(MessageOf<platform::rtl::Exception>([&] { Row->GetFieldValue(&Own); }),
            "TOwnCalcField.CalcValue: Method not implemented!");
  EXPECT_EQ(
      MessageOf<platform::rtl::Exception>([&] { Row->SetFieldValue(&Plain, IntegerValue(1)); }),
      "TCalcField.DistributeValue: Method not implemented!");
}

TEST_F(CalcFieldRows, WritesGoToDistributeValueUnlessReadOnly) {
  std::vector<double> Distributed;
  Calc->OnDistributeValue = [&](TCalcField*, TAbstractRow*, const TValue& Value) {
    Distributed.push_back(ValueAsDouble(Value));
    return srKeyConflict;  // whatever the handler answers is the write's answer
  };
  TDataRow* Row = Locate("b", 1);
  EXPECT_EQ(Row->SetFieldValueEx(Calc.get(), DoubleValue(3), saNoOverwrite), srKeyConflict);
  Calc->DefaultReadOnly = true;
  // A read-only field refuses the write before the handler is called, so only 3 ever reaches it.
  EXPECT_EQ(Row->SetFieldValueEx(Calc.get(), DoubleValue(4), saNoOverwrite), srReadOnly);
  EXPECT_EQ(Distributed, std::vector<double>{3});
}

TEST_F(CalcFieldRows, SubTotalRowsFollowTheAggregationRules) {
  TSubTotalRow* A = Level1("a");
  struct Case {
    const char* What;
    bool Aggregable, Before, Legal;
    double Expected;
    size_t Calls;  // how often the event ran, always for the sub-total row itself
  };
  // Children of "a" have amounts 10 and 20. Before aggregating, the event runs on both children
  // (20 + 40 = 60). Otherwise it runs once on the sub-total row over the summed amount 30, giving
  // 60. A field that is neither aggregable nor legal gets 0 with no call.
  const Case Cases[] = {
      {"summed before aggregating", true, true, true, 60.0, 2},  // children 20 + 40
      {"computed on the sub-total row", true, false, true, 60.0, 1},
      {"not aggregable, legal", false, true, true, 60.0, 1},
      {"not aggregable, not legal: the type's default", false, true, false, 0.0, 0},
  };
  for (const Case& c : Cases) {
    Seen.clear();
    Calc->IsAggregable = c.Aggregable;
    Calc->CalcbeforeAggregating = c.Before;
    Calc->LegalForSubTotals = c.Legal;
    EXPECT_EQ(ValueAsDouble(A->GetFieldValue(Calc.get())), c.Expected) << c.What;
    EXPECT_EQ(Seen.size(), c.Calls) << c.What;
    // Only the case computed on the sub-total row is checked for which row the event saw.
    if (!c.Before && c.Calls == 1) {
      EXPECT_EQ(Seen[0], A) << c.What;
    }
  }
}

// As a key, the aggregable field is still computed on the root sub-total row: one call giving 7,
// not a sum.
TEST_F(CalcFieldRows, AKeyOfTheTableIsComputedOnSubTotalRows) {
  auto Key = std::make_unique<TCalcField>("", IntegerType, true, true);
  Key->IsAggregable = true;
  int Calls = 0;
  Key->OnCalcValue = [&](TCalcField*, TAbstractRow*) {
    ++Calls;
    return IntegerValue(7);
  };
  auto KeyTable = TDataTable::CreateTable("", nullptr, {Name.get(), Key.get()}, {Amount.get()});
  TTestStorage KeyStorage(KeyTable.get());
  auto Row = std::make_unique<TDataRow>(KeyTable.get());
  Row->SetFieldValue(Name.get(), StringValue("k"));
  KeyStorage.PutRow(Row.release(), paInsert);
  EXPECT_EQ(ValueAsInteger(Key->GetExternValue(KeyStorage.GetRoot())), 7);
  EXPECT_EQ(Calls, 1);
}

TEST_F(CalcFieldRows, TableHeldFieldsReadTheBufferUnlessCalcInTable) {
  auto Held = std::make_unique<TCalcField>("", DoubleType, false, true);
  Held->OnCalcValue = [](TCalcField*, TAbstractRow*) { return DoubleValue(99); };
  auto HeldTable = TDataTable::CreateTable("", nullptr, {Name.get()}, {Held.get()});
  TDataRow Row(HeldTable.get());
  // Slot 1 is Held's place in the row buffer, after Name at slot 0; the read gives that buffer
  // value until CalcInTable sends it to the event.
  Row.SetIndexValue(1, DoubleValue(5));
  EXPECT_EQ(ValueAsDouble(Row.GetFieldValue(Held.get())), 5.0);
  Held->CalcInTable = true;
  EXPECT_EQ(ValueAsDouble(Row.GetFieldValue(Held.get())), 99.0);
}

TEST_F(CalcFieldRows, SubTotalRowsHaveCalculatedFieldsWhereTheirSourcesAre) {
  // A first-level row fixes only Name, so the field needs both sources fixed to have a value; with
  // no sources even the root has one.
  TKeysClosedField Closed(Name.get(), Number.get());
  TSubTotalRow* A = Level1("a");
  EXPECT_FALSE(A->FieldHasValue(&Closed));  // Number is not fixed on a first-level row
  Closed.Sources = {Name.get()};
  EXPECT_TRUE(A->FieldHasValue(&Closed));
  Closed.Sources.clear();
  EXPECT_TRUE(Root()->FieldHasValue(&Closed));

  EXPECT_TRUE(A->FieldHasValue(Calc.get()));
  // A field without sources has a value on sub-total rows only while LegalForSubTotals holds.
  Calc->LegalForSubTotals = false;
  EXPECT_FALSE(A->FieldHasValue(Calc.get()));
}

TEST_F(CalcFieldRows, FictiveKeysTakeTheirCalculatedFieldsValue) {
  auto Fictive = std::make_unique<TFictiveField>(nullptr);
  Fictive->SetDataType(DoubleType);
  Fictive->SetCalcField(Calc.get());
  EXPECT_TRUE(Fictive->DefaultReadOnly);
  EXPECT_FALSE(Fictive->IsStorable());
  auto FictiveTable =
      TDataTable::CreateTable("", nullptr, {Name.get(), Fictive.get()}, {Amount.get()});
  TDataRow Row(FictiveTable.get());
  Row.SetFieldValue(Amount.get(), DoubleValue(4));
  // The fictive key gives Calc's value, amount 4 doubled to 8, both by field and through its
  // buffer slot 1.
  EXPECT_EQ(ValueAsDouble(Row.GetFieldValue(Fictive.get())), 8.0);
  EXPECT_EQ(ValueAsDouble(Row.GetIndexValue(1)), 8.0);

  ErrorLog Log;
  // The failed write is logged, not raised.
  Row.SetIndexValue(1, DoubleValue(1));  // reported, and reads still give the calculated value
  EXPECT_EQ(Log.Lines, std::vector<std::string>{
                           "2 FictiveField: Assignment to fictive fields are not allowed"});
  EXPECT_EQ(ValueAsDouble(Row.GetFieldValue(Fictive.get())), 8.0);

  // Copying defaults skips the fictive key: nothing is reported.
  Log.Lines.clear();
  TDataRow Copy(FictiveTable.get());
  Copy.SetDefaultsFrom(&Row);
  EXPECT_TRUE(Log.Lines.empty());
  EXPECT_EQ(ValueAsDouble(Copy.GetFieldValue(Amount.get())), 4.0);

  // A freed calculated field is let go.
  Calc.reset();
  EXPECT_EQ(Fictive->CalcField(), nullptr);
}

TEST(CalcFieldRowsLists, OwnRowFetchesAnswerForThemselves) {
  TCalcField Plain(nullptr);
  TListingCalcField Listing(nullptr);
  EXPECT_FALSE(Plain.HasOwnGetRows());
  EXPECT_TRUE(Listing.HasOwnGetRows());

  platform::rtl::TStringList Results;
  // The sentinel is never dereferenced; starting from a non-null value lets the final check prove
  // the event got the null condition.
  TCondition* Seen = reinterpret_cast<TCondition*>(1);
  Plain.OnGetValues = [&](TCalcField* Sender, platform::rtl::TStrings* R, TDataTable*,
                          TAbstractRow*, TCondition* Condition) {
    EXPECT_EQ(Sender, &Plain);
    Seen = Condition;
    R->Add("event");
  };
  // Assigning OnGetValues alone makes a plain field count as having its own rows.
  EXPECT_TRUE(Plain.HasOwnGetRows());
  Plain.GetRowsForRow(&Results, nullptr, nullptr, nullptr);
  Listing.GetRowsForRow(&Results, nullptr, nullptr, nullptr);
  // Lines come out in call order, each ended by CR LF.
  EXPECT_EQ(Results.Text(), "event\r\nown\r\n");
  EXPECT_EQ(Seen, nullptr);
}

TEST(CalcFieldRowsLists, AddToListOnlyWhenAllAreAsked) {
  TCalcField Field(nullptr);
  std::vector<TDataField*> List;
  // The field adds itself only when the second argument asks for all fields.
  Field.AddToList(&List, false);
  EXPECT_TRUE(List.empty());
  Field.AddToList(&List, true);
  EXPECT_EQ(List, std::vector<TDataField*>{&Field});
}

}  // namespace
}  // namespace translator::testing
