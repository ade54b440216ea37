// Rows read and write through their fields' virtual operations, so that a field class of its own
// (a calculated field) answers for the values rows ask of it.
#include <gtest/gtest.h>

#include "RowsFixture.h"

namespace translator::testing {
namespace {

// A field the table does not hold: it answers twice the row's Number and takes writes into Note.
class TDoublingField : public TDataField {
 public:
  TDoublingField(TDataField* Number, TDataField* Note)
      : TDataField("RowsDoubling", IntegerType), FNumber(Number), FNote(Note) {}
  TValue GetExternValue(TAbstractRow* Row) override {
    return IntegerValue(2 * Row->GetFieldAsInteger(FNumber));
  }
  TSetResult SetExternValue(TAbstractRow* Row, const TValue& Value, TSetAction) override {
    return Row->SetFieldValueEx(FNote, StringValue("set " + ValueAsString(Value)), saOverwrite);
  }

 private:
  TDataField* FNumber;
  TDataField* FNote;
};

// A field the table holds whose read is its own: the stored text in upper case.
class TShoutingField : public TDataField {
 public:
  using TDataField::TDataField;
  TValue GetValue(TAbstractRow* Row, int Index) override {
    std::string Text = ValueAsString(TDataField::GetValue(Row, Index));
    for (char& C : Text) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return StringValue(Text);
  }
};

class FieldRowAccess : public RowsFixture {};

TEST_F(FieldRowAccess, AFieldTheTableDoesNotHoldAnswersForItsReadsAndWrites) {
  TDoublingField Doubling(Number.get(), Note.get());
  auto Row = MakeRow({"a", 21, 1.0, "x"});
  EXPECT_EQ(ValueAsInteger(Row->GetFieldValue(&Doubling)), 42);
  EXPECT_EQ(Row->SetFieldValueEx(&Doubling, IntegerValue(7), saNoOverwrite), srOk);
  EXPECT_EQ(Row->GetFieldAsString(Note.get()), "set 7");
}

TEST_F(FieldRowAccess, AFieldOfTheTableReadsThroughItsOwnGetValue) {
  TShoutingField Shout("RowsShout", GetStringType(10, true));
  auto ShoutTable = TDataTable::CreateTable("Shouts", nullptr, {Name.get()}, {&Shout});
  TDataRow Row(ShoutTable.get());
  Row.SetFieldValue(Name.get(), StringValue("k"));
  Row.SetFieldValue(&Shout, StringValue("quiet"));
  EXPECT_EQ(Row.GetFieldAsString(&Shout), "QUIET");
  EXPECT_EQ(Row.GetFieldAsString(Name.get()), "k");  // other fields read their buffer as before
}

}  // namespace
}  // namespace translator::testing
