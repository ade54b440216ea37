// The rows tests' one storage: keys Name (a case-insensitive string) and Number (an integer),
// an aggregable double Amount and a plain string Note, with three rows under two first-level
// values: (a, 1, 10, x), (a, 2, 20, y), (b, 1, 5, z). Also the small conditions the walks are
// tested with.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestStorage.h"
#include "platform/rtl/Classes.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator::testing {

// Remembers the framework's reports (level, category, message) while a test runs.
class ErrorLog {
 public:
  ErrorLog() {
    DataErrorHook = {
        [](void* Data, uint8_t Level, const std::string& Category, const std::string& Message) {
          static_cast<ErrorLog*>(Data)->Lines.push_back(std::to_string(Level) + " " + Category +
                                                        ": " + Message);
        },
        this};
  }
  ~ErrorLog() { DataErrorHook = {}; }
  std::vector<std::string> Lines;
};

struct RowValues {
  const char* Name;
  int Number;
  double Amount;
  const char* Note;
};

inline const std::vector<RowValues> kFixtureRows = {
    {"a", 1, 10.0, "x"}, {"a", 2, 20.0, "y"}, {"b", 1, 5.0, "z"}};

class RowsFixture : public ::testing::Test {
 protected:
  RowsFixture() {
    Name = std::make_unique<TKeyField>("RowsName", GetStringType(10, false));
    Number = std::make_unique<TKeyField>("RowsNumber", IntegerType);
    Amount = std::make_unique<TDataField>("RowsAmount", DoubleType);
    Amount->IsAggregable = true;
    Note = std::make_unique<TDataField>("RowsNote", GetStringType(20, true));
    Table = TDataTable::CreateTable("Rows", nullptr, {Name.get(), Number.get()},
                                    {Amount.get(), Note.get()});
    Storage = std::make_unique<TTestStorage>(Table.get());
  }
  ~RowsFixture() override {
    Storage.reset();
    Table.reset();
  }

  // A new row outside every storage.
  std::unique_ptr<TDataRow> MakeRow(const RowValues& V) {
    auto Row = std::make_unique<TDataRow>(Table.get());
    // A field a test freed keeps its slot's default value.
    if (Name) Row->SetFieldValue(Name.get(), StringValue(V.Name));
    if (Number) Row->SetFieldValue(Number.get(), IntegerValue(V.Number));
    if (Amount) Row->SetFieldValue(Amount.get(), DoubleValue(V.Amount));
    if (Note) Row->SetFieldValue(Note.get(), StringValue(V.Note));
    return Row;
  }
  // Puts a new row; answers it (owned by the storage when the put took it).
  TDataRow* Put(const RowValues& V, TPutAction Action = paInsert) {
    auto Row = MakeRow(V);
    const TPutResult Result = Storage->PutRow(Row.get(), Action);
    EXPECT_FALSE(FailedPutResults.Contains(Result)) << V.Name << V.Number;
    return Row.release();
  }
  void PutFixtureRows() {
    for (const RowValues& V : kFixtureRows) Put(V);
  }
  // Marks every stored row as read from a database.
  void MarkUnchanged() {
    platform::rtl::TStringList List;
    Storage->GetRows(&List, nullptr, 0);
    for (int i = 0; i < List.Count(); ++i)
      static_cast<TDataRow*>(List.GetObject(i))->SetState(rsUnchanged);
  }
  TDataRow* Locate(const std::string& N, int Num) {
    return static_cast<TDataRow*>(Storage->LocateRow({N, std::to_string(Num)}));
  }
  TSubTotalRow* Root() { return Storage->GetRoot(); }
  TSubTotalRow* Level1(const std::string& N) {
    int Index;
    if (!Root()->FindChild(StringValue(N), Index)) return nullptr;
    return static_cast<TSubTotalRow*>(Root()->GetChild(Index));
  }
  double AmountOf(TAbstractRow* Row) { return ValueAsDouble(Row->GetFieldValue(Amount.get())); }
  // "name/number" of every row a walk in mode 0 returns, in walk order.
  std::vector<std::string> Keys(TCondition* Condition = nullptr) {
    platform::rtl::TStringList List;
    Storage->GetRows(&List, Condition, 0);
    return KeysOf(List);
  }
  std::vector<std::string> KeysOf(const platform::rtl::TStrings& List) {
    std::vector<std::string> Result;
    for (int i = 0; i < List.Count(); ++i) {
      auto* Row = static_cast<TAbstractRow*>(List.GetObject(i));
      if (dynamic_cast<TSubTotalRow*>(Row) && Row->GetLevel() == 0) {
        Result.push_back("root");
      } else if (dynamic_cast<TSubTotalRow*>(Row)) {
        Result.push_back(Row->GetFieldAsString(Name.get()) + "/*");
      } else {
        Result.push_back(Row->GetFieldAsString(Name.get()) + "/" +
                         Row->GetFieldAsString(Number.get()));
      }
    }
    return Result;
  }

  std::unique_ptr<TKeyField> Name, Number;
  std::unique_ptr<TDataField> Amount, Note;
  std::unique_ptr<TDataTable> Table;
  std::unique_ptr<TTestStorage> Storage;
};

// Accepts the rows whose Field equals one value; can pre-test values of that field.
class TEqualsCondition : public TCondition {
 public:
  TEqualsCondition(TDataField* AField, TValue AValue) : Field(AField), Value(std::move(AValue)) {}
  bool CanTestValues() const override { return true; }
  bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet*) override {
    ++RowTests;
    return AcceptsValue(Field, Row->GetFieldValue(Field));
  }
  bool AcceptsValue(TDataField* F, const TValue& V) override {
    return F != Field || Field->DataType()->Compare(V, Value) == 0;
  }
  bool AcceptsAllValues(TDataField* F) override { return F != Field; }
  bool GetOnlyValue(TDataField*, TValue&) override { return false; }
  TDataField* Field;
  TValue Value;
  int RowTests = 0;
};

// Accepts rows whose double Field is at most Limit; tests rows only.
class TAtMostCondition : public TCondition {
 public:
  TAtMostCondition(TDataField* AField, double ALimit) : Field(AField), Limit(ALimit) {}
  bool AcceptsRow(TAbstractRow* Row, const TDataFieldSet*) override {
    return ValueAsDouble(Row->GetFieldValue(Field)) <= Limit;
  }
  bool AcceptsValue(TDataField*, const TValue&) override { return true; }
  bool AcceptsAllValues(TDataField* F) override { return F != Field; }
  bool GetOnlyValue(TDataField*, TValue&) override { return false; }
  TDataField* Field;
  double Limit;
};

}  // namespace translator::testing
