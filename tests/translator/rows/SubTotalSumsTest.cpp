// Sub-total sums read plain number fields straight from the children's buffers and keep the
// children's totals in their parent between writes. These tests hold such sums to the values
// that adding the children's values one by one, in child order, gives, and to the same handler
// calls, lazy computations and errors as reading every child's value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestStorage.h"
#include "support/MessageOf.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/SubTotalHandler.h"
#include "translator/rows/SubTotalRow.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator::testing {
namespace {

using platform::rtl::Exception;
using testsupport::MessageOf;

// An aggregable double whose value is twice the stored one (a field computing its values).
class TTwiceField : public TDataField {
 public:
  TTwiceField() : TDataField("SumsTwice", DoubleType) { IsAggregable = true; }
  TValue GetValue(TAbstractRow* Row, int Index) override {
    return DoubleValue(2 * ValueAsDouble(TDataField::GetValue(Row, Index)));
  }
};

// A sub-total row of its own class: notes every value preparation asked of it.
class TNotingSubTotalRow : public TSubTotalRow {
 public:
  TNotingSubTotalRow(TAbstractRowStorage* Storage, TSubTotalRow* Parent, const TValue& Key,
                     bool Visible, std::vector<std::string>& Log)
      : TSubTotalRow(Storage, Parent, Key, Visible), FLog(Log) {}
  void PrepareFieldValue(TDataField* Field) override {
    FLog.push_back(Field->FieldName());
    TSubTotalRow::PrepareFieldValue(Field);
  }

 private:
  std::vector<std::string>& FLog;
};

class TSumsStorage : public TTestStorage {
 public:
  using TTestStorage::ClearRows;
  using TTestStorage::TTestStorage;
  std::unique_ptr<TSubTotalRow> CreateSubTotalRow(TSubTotalRow* Parent, const TValue& Key,
                                                  bool Visible) override {
    if (NoteRows && Parent)
      return std::make_unique<TNotingSubTotalRow>(this, Parent, Key, Visible, Log);
    return TTestStorage::CreateSubTotalRow(Parent, Key, Visible);
  }
  bool NoteRows = false;
  std::vector<std::string> Log;
};

// Notes the group of every sub-total row it computes ("root" for the root).
class TNotingHandler : public TSubTotalHandler {
 public:
  TNotingHandler() : TSubTotalHandler(true) {}
  void CalcSubTotals(TAbstractRowStorage* Storage, TSubTotalRow* Row,
                     const TSubTotalSetter& Setter) override {
    Log.push_back(Row->GetLevel() == 0 ? "root"
                                       : Row->GetFieldAsString(Row->DataTable()->GetField(0)));
    TSubTotalHandler::CalcSubTotals(Storage, Row, Setter);
  }
  std::vector<std::string> Log;
};

struct SumRow {
  const char* Group;
  int Item;
  double Real;
  int32_t Whole;
  Currency Money;  // ten-thousandths
};

// Keys Group (string) and Item (integer); aggregable Real, Whole, Money and Twice.
class SubTotalSumsTest : public ::testing::Test {
 protected:
  SubTotalSumsTest() {
    Group = std::make_unique<TKeyField>("SumsGroup", GetStringType(10, false));
    Item = std::make_unique<TKeyField>("SumsItem", IntegerType);
    Real = MakeAggregable("SumsReal", DoubleType);
    Whole = MakeAggregable("SumsWhole", IntegerType);
    Money = MakeAggregable("SumsMoney", CurrencyType);
    Table = TDataTable::CreateTable("Sums", nullptr, {Group.get(), Item.get()},
                                    {Real.get(), Whole.get(), Money.get(), &Twice});
    Storage = std::make_unique<TSumsStorage>(Table.get());
    Storage->SetSubTotalHandler(&Handler);
  }
  ~SubTotalSumsTest() override {
    Storage.reset();
    Table.reset();
  }
  static std::unique_ptr<TDataField> MakeAggregable(const char* Name, TDataType* Type) {
    auto Field = std::make_unique<TDataField>(Name, Type);
    Field->IsAggregable = true;
    return Field;
  }

  TDataRow* Put(const SumRow& V) {
    auto Row = std::make_unique<TDataRow>(Table.get());
    Row->SetFieldValue(Group.get(), StringValue(V.Group));
    Row->SetFieldValue(Item.get(), IntegerValue(V.Item));
    Write(Row.get(), V);
    EXPECT_FALSE(FailedPutResults.Contains(Storage->PutRow(Row.get(), paInsert)));
    return Row.release();
  }
  void Write(TDataRow* Row, const SumRow& V) {
    Row->SetFieldValue(Real.get(), DoubleValue(V.Real));
    Row->SetFieldValue(Whole.get(), IntegerValue(V.Whole));
    Row->SetFieldValue(Money.get(), CurrencyValue(V.Money));
    Row->SetFieldValue(&Twice, DoubleValue(V.Real));
  }
  TSubTotalRow* Root() { return Storage->GetRoot(); }
  TSubTotalRow* GroupRow(const std::string& Name) {
    int Index;
    return Root()->FindChild(StringValue(Name), Index)
               ? static_cast<TSubTotalRow*>(Root()->GetChild(Index))
               : nullptr;
  }

  // The totals as the rows' values added one by one: each group's rows in item order, then the
  // groups in name order (the children's order in the tree).
  struct Totals {
    double Real = 0, Twice = 0;
    int32_t Whole = 0;
    Currency Money = 0;
  };
  // Sum := Part for the first part, else Sum + Part (integers wrap).
  static void Add(Totals& Sum, const Totals& Part, bool First) {
    if (First) {
      Sum = Part;
      return;
    }
    Sum.Real += Part.Real;
    Sum.Twice += Part.Twice;
    Sum.Whole =
        static_cast<int32_t>(static_cast<uint32_t>(Sum.Whole) + static_cast<uint32_t>(Part.Whole));
    Sum.Money += Part.Money;
  }
  static Totals Expected(std::vector<SumRow> Rows) {
    std::map<std::string, std::map<int, SumRow>> Groups;
    for (const SumRow& R : Rows) Groups[R.Group][R.Item] = R;
    Totals Root;
    bool FirstGroup = true;
    for (const auto& [Name, Items] : Groups) {
      Totals G;
      bool First = true;
      for (const auto& [Key, R] : Items) {
        Add(G, {R.Real, 2 * R.Real, R.Whole, R.Money}, First);
        First = false;
      }
      // A group's Twice is read through the field: twice its stored sum.
      Add(Root, {G.Real, 2 * G.Twice, G.Whole, G.Money}, FirstGroup);
      FirstGroup = false;
    }
    return Root;
  }
  // The root's totals equal Rows' to the bit.
  void ExpectRootTotals(const std::vector<SumRow>& Rows, const std::string& Why) {
    const Totals E = Expected(Rows);
    const double R = ReadData<double>(Root()->GetFieldValue(Real.get()));
    EXPECT_TRUE(std::memcmp(&R, &E.Real, sizeof R) == 0) << Why << ": " << R << " vs " << E.Real;
    // The root's Twice is read through the field too: twice the stored sum.
    const double T = ReadData<double>(Root()->GetFieldValue(&Twice));
    const double ET = 2 * E.Twice;
    EXPECT_TRUE(std::memcmp(&T, &ET, sizeof T) == 0) << Why << ": " << T << " vs " << ET;
    EXPECT_EQ(ReadData<int32_t>(Root()->GetFieldValue(Whole.get())), E.Whole) << Why;
    EXPECT_EQ(ReadData<Currency>(Root()->GetFieldValue(Money.get())), E.Money) << Why;
  }

  std::unique_ptr<TKeyField> Group, Item;
  std::unique_ptr<TDataField> Real, Whole, Money;
  TTwiceField Twice;
  std::unique_ptr<TDataTable> Table;
  TNotingHandler Handler;
  std::unique_ptr<TSumsStorage> Storage;
};

TEST_F(SubTotalSumsTest, TotalsAddTheChildrenInChildOrderToTheBit) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* Name;
    std::vector<SumRow> Rows;
  };
  const std::vector<Case> Cases = {
      {"one row", {{"a", 1, 0.1, 7, 12345}}},
      // Put out of order; added in key order, where rounding makes the order show.
      {"rounding follows the order",
       {{"b", 2, 0.5, 1, 1},
        {"a", 3, 1, 2, 2},
        {"a", 1, 1e16, 3, 3},
        {"b", 1, -1e16, 4, 4},
        {"a", 2, 1, 5, 5},
        {"c", 1, 0.1, 6, 6},
        {"c", 2, 0.2, 7, 7}}},
      {"integers wrap", {{"a", 1, 1, kMax, 1}, {"a", 2, 1, 1, 1}, {"b", 1, 1, kMax, 1}}},
      // A sum with an infinite operand does not raise.
      {"infinities of the data",
       {{"a", 1, HUGE_VAL, 1, 1}, {"a", 2, 5, 1, 1}, {"b", 1, HUGE_VAL, 1, 1}}},
      {"many children",
       [] {
         std::vector<SumRow> Rows;
         for (int i = 0; i < 700; ++i)
           Rows.push_back({i % 3 == 0 ? "a" : "b", i, 1.0 / (i + 1), i * 1000, i * 7});
         return Rows;
       }()},
  };
  for (const Case& C : Cases) {
    Storage->ClearRows();
    for (const SumRow& R : C.Rows) Put(R);
    ExpectRootTotals(C.Rows, C.Name);
  }
}

TEST_F(SubTotalSumsTest, WritesInsertsAndDeletesBetweenReadsKeepTheTotalsCurrent) {
  std::vector<SumRow> Rows = {
      {"a", 1, 1.5, 1, 10}, {"a", 2, 2.25, 2, 20}, {"b", 1, 1e-3, 3, 30}, {"c", 1, 7, 4, 40}};
  std::vector<TDataRow*> Stored;
  for (const SumRow& R : Rows) Stored.push_back(Put(R));
  ExpectRootTotals(Rows, "put");

  Rows[1].Real = 1e17, Rows[1].Money = -5;
  Write(Stored[1], Rows[1]);
  ExpectRootTotals(Rows, "one write");

  Rows[0].Real = 3, Rows[3].Whole = -9;
  Write(Stored[0], Rows[0]);
  Write(Stored[3], Rows[3]);
  ExpectRootTotals(Rows, "writes in two groups");

  Rows.push_back({"ab", 1, 0.3, 5, 50});  // a new group between a and b
  Put(Rows.back());
  ExpectRootTotals(Rows, "a new group");

  Stored[2]->DeleteRow();  // b's only row: b goes
  Rows.erase(Rows.begin() + 2);
  ExpectRootTotals(Rows, "a group deleted");

  Rows[2].Real = -7;  // c's row, now the third child
  Write(Stored[3], Rows[2]);
  ExpectRootTotals(Rows, "a write after the children moved");
}

TEST_F(SubTotalSumsTest, ASpreadIntoASubTotalIsSeenByTheTotalAbove) {
  Put({"a", 1, 1, 1, 1});
  Put({"a", 2, 3, 1, 1});
  Put({"b", 1, 10, 1, 1});
  EXPECT_EQ(ValueAsDouble(Root()->GetFieldValue(Real.get())), 14);
  // a: 4 -> 6, spread evenly over its two rows.
  EXPECT_EQ(
      GroupRow("a")->PutIndexValue(Table->IndexOfField(Real.get()), DoubleValue(6), saNoOverwrite),
      srOk);
  EXPECT_EQ(ValueAsDouble(Root()->GetFieldValue(Real.get())), 16);
}

TEST_F(SubTotalSumsTest, AnOverflowOrAnInvalidSumRaisesWhatTheTypesSumRaises) {
  struct Case {
    const char* Name;
    std::vector<SumRow> Rows;
    TValue A, B;  // the overflowing addition
  };
  constexpr Currency kMaxCount = std::numeric_limits<Currency>::max();
  const std::vector<Case> Cases = {
      {"double in a group",
       {{"a", 1, 1e308, 1, 1}, {"a", 2, 1e308, 1, 1}},
       DoubleValue(1e308),
       DoubleValue(1e308)},
      {"double across groups",
       {{"a", 1, 1e308, 1, 1}, {"b", 1, 1e308, 1, 1}},
       DoubleValue(1e308),
       DoubleValue(1e308)},
      {"opposite infinities",
       {{"a", 1, HUGE_VAL, 1, 1}, {"b", 1, -HUGE_VAL, 1, 1}},
       DoubleValue(HUGE_VAL),
       DoubleValue(-HUGE_VAL)},
      {"count in a group",
       {{"a", 1, 1, 1, kMaxCount}, {"a", 2, 1, 1, 1}},
       CurrencyValue(kMaxCount),
       CurrencyValue(1)},
      {"count across groups",
       {{"a", 1, 1, 1, kMaxCount}, {"b", 1, 1, 1, 1}},
       CurrencyValue(kMaxCount),
       CurrencyValue(1)},
  };
  for (const Case& C : Cases) {
    Storage->ClearRows();
    for (const SumRow& R : C.Rows) Put(R);
    TDataField* Field = C.A.DataType == DoubleType ? Real.get() : Money.get();
    const std::string Expected = MessageOf<Exception>([&] { Field->DataType()->Sum(C.A, C.B); });
    ASSERT_FALSE(Expected.empty()) << C.Name;
    EXPECT_EQ(MessageOf<Exception>([&] { Root()->GetFieldValue(Field); }), Expected) << C.Name;
  }
}

TEST_F(SubTotalSumsTest, StaleChildrenAreComputedOnceInChildOrder) {
  std::vector<TDataRow*> Rows;
  for (const char* G : {"a", "b", "c", "d"}) Rows.push_back(Put({G, 1, 1, 1, 1}));
  Root()->GetFieldValue(Real.get());
  EXPECT_EQ(Handler.Log, (std::vector<std::string>{"root", "a", "b", "c", "d"}));

  struct Case {
    std::vector<int> Written;  // rows written, in this order
    std::vector<std::string> Computed;
  };
  const std::vector<Case> Cases = {
      {{}, {}},
      {{3, 1}, {"root", "b", "d"}},
      {{2, 2, 0}, {"root", "a", "c"}},
  };
  for (const Case& C : Cases) {
    for (int i : C.Written) Write(Rows[static_cast<size_t>(i)], {"", 0, 2, 2, 2});
    Handler.Log.clear();
    for (TDataField* F : {Real.get(), Whole.get(), Money.get(), static_cast<TDataField*>(&Twice)})
      Root()->GetFieldValue(F);
    EXPECT_EQ(Handler.Log, C.Computed);
    EXPECT_TRUE(Root()->Computed());
    for (const char* G : {"a", "b", "c", "d"}) EXPECT_TRUE(GroupRow(G)->Computed()) << G;
  }
}

TEST_F(SubTotalSumsTest, ASubTotalRowOfItsOwnClassIsAskedForEveryValue) {
  TSubTotalHandler Plain(true);  // reads nothing of the rows it computes
  Storage->SetSubTotalHandler(&Plain);
  Storage->NoteRows = true;
  Put({"a", 1, 1, 1, 1});
  Put({"b", 1, 2, 2, 2});
  Put({"b", 2, 4, 2, 2});
  Storage->Log.clear();
  EXPECT_EQ(ValueAsDouble(Root()->GetFieldValue(Real.get())), 7);
  // The root computes every aggregable field from each child's prepared value.
  const std::vector<std::string> Fields = {"SumsReal", "SumsWhole", "SumsMoney", "SumsTwice"};
  std::vector<std::string> Expected;
  for (const std::string& F : Fields) Expected.insert(Expected.end(), {F, F});
  EXPECT_EQ(Storage->Log, Expected);
  Storage->SetSubTotalHandler(&Handler);
}

}  // namespace
}  // namespace translator::testing
