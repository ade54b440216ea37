/*
 * Tests the common calculated fields on the RowsFixture rows. Constant fields give one value on
 * every data row and refuse writes. On sub-total rows they are either summed over the children or
 * kept as is, depending on which constructor made them. Header fields add a tag. The Boolean text
 * field shows a Boolean field as "True" or "False" and lets go of that field when it is freed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/MessageOf.h"
#include "translator/calc/CommonCalcFields.h"
#include "translator/rows/RowsFixture.h"
#include "translator/values/BooleanType.h"
#include "translator/values/StandardTypes.h"

namespace translator::testing {
namespace {

using testsupport::MessageOf;

class CommonCalcFieldRows : public RowsFixture {
 protected:
  CommonCalcFieldRows() { PutFixtureRows(); }
};

TEST_F(CommonCalcFieldRows, ConstantsYieldTheirValueForEveryDataRow) {
  TConstantField Zero(nullptr);
  TConstantField Text("", StringValue("k"));
  // Create makes an integer constant of 0; the value constructor takes its type from the value it
  // is given.
  EXPECT_EQ(Zero.DataType(), IntegerType);
  EXPECT_EQ(Text.DataType(), StringValue("k").DataType);
  for (const RowValues& V : kFixtureRows) {
    TDataRow* Row = Locate(V.Name, V.Number);
    EXPECT_EQ(ValueAsInteger(Row->GetFieldValue(&Zero)), 0) << V.Name << V.Number;
    EXPECT_EQ(Row->GetFieldAsString(&Text), "k") << V.Name << V.Number;
  }
}

TEST_F(CommonCalcFieldRows, ConstantsRefuseWritesAndKeepTheirValue) {
  TConstantField Created(nullptr);            // reaches DistributeValue
  TConstantField Const("", IntegerValue(3));  // read-only by default
  THeaderField Header("", IntegerValue(4), 9);
  TDataRow* Row = Locate("a", 1);
  // All three construction paths answer srReadOnly and keep their value.
  for (TConstantField* Field : {&Created, &Const, static_cast<TConstantField*>(&Header)}) {
    const int Before = ValueAsInteger(Field->Value);
    EXPECT_EQ(Row->SetFieldValueEx(Field, IntegerValue(8), saNoOverwrite), srReadOnly);
    EXPECT_EQ(ValueAsInteger(Field->Value), Before);
  }
  // Only the constructor taking a value makes the field read-only by default.
  EXPECT_FALSE(Created.DefaultReadOnly);
  EXPECT_TRUE(Const.DefaultReadOnly);
}

TEST_F(CommonCalcFieldRows, SubTotalsOfConstants) {
  // Made by Create: summed over the children, as numbers.
  TConstantField Summed(nullptr);
  Summed.Value = IntegerValue(2);
  // Sub-total "a" has two data rows, so 2 + 2 = 4; the root covers three, giving 6.
  EXPECT_EQ(ValueAsInteger(Level1("a")->GetFieldValue(&Summed)), 4);
  EXPECT_EQ(ValueAsInteger(Root()->GetFieldValue(&Summed)), 6);
  // Made by CreateConst: not calculated before aggregating, so the value itself.
  TConstantField Const("", IntegerValue(5));
  EXPECT_EQ(ValueAsInteger(Level1("a")->GetFieldValue(&Const)), 5);
  EXPECT_EQ(ValueAsInteger(Root()->GetFieldValue(&Const)), 5);
}

TEST(HeaderField, ConstructorsSetTagAndFlag) {
  THeaderField Created(nullptr);
  EXPECT_EQ(Created.HeaderTag, 0);
  EXPECT_FALSE(Created.HeaderFlag);
  EXPECT_EQ(ValueAsInteger(Created.Value), 0);
  THeaderField Header("", StringValue(""), 12);
  EXPECT_EQ(Header.HeaderTag, 12);
  EXPECT_FALSE(Header.HeaderFlag);
  EXPECT_TRUE(Header.DefaultReadOnly);
}

TEST_F(CommonCalcFieldRows, BooleanTextShowsTrueAndFalse) {
  TDataField Flag("", BooleanType);
  auto FlagTable = TDataTable::CreateTable("", nullptr, {Name.get()}, {&Flag});
  TBooleanTextField Text("", &Flag);
  // Constructing the text field switches the Boolean field to text-only display and sets itself as
  // that field's description field.
  EXPECT_EQ(Flag.DisplayValues, dvTextOnly);
  EXPECT_EQ(Flag.GetDescriptionField(), &Text);
  EXPECT_TRUE(Text.DefaultReadOnly);

  TDataRow Row(FlagTable.get());
  const struct {
    bool Value;
    const char* Expected;
  } Cases[] = {{true, "True"}, {false, "False"}};
  for (const auto& c : Cases) {
    Row.SetFieldValue(&Flag, BooleanValue(c.Value));
    EXPECT_EQ(Row.GetFieldAsString(&Text), c.Expected);
    // The Boolean field is shown by the text alone.
    EXPECT_EQ(Row.GetDisplayText(&Flag, dvDefault), c.Expected);
  }
  EXPECT_EQ(Row.SetFieldValueEx(&Text, StringValue("True"), saNoOverwrite), srReadOnly);
}

// The Boolean field may go first: the text field lets it go and refuses to read it.
TEST_F(CommonCalcFieldRows, BooleanTextLetsAFreedBooleanFieldGo) {
  auto Flag = std::make_unique<TDataField>("", BooleanType);
  auto FlagTable = TDataTable::CreateTable("", nullptr, {Name.get()}, {Flag.get()});
  TBooleanTextField Text("", Flag.get());
  auto Row = std::make_unique<TDataRow>(FlagTable.get());
  Flag.reset();
  EXPECT_EQ(Text.BooleanField(), nullptr);
  // The message only has to start with the assertion text, which is why rfind is used from
  // position 0.
  EXPECT_EQ(MessageOf<platform::rtl::EAssertionFailed>([&] {
              Row->GetFieldAsString(&Text);
            }).rfind("TBooleanTextField.CalcValue: BooleanField <> nil", 0),
            0u);
}

}  // namespace
}  // namespace translator::testing
