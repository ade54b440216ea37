// Sorting through copied keys must end in exactly the order of the row-by-row road: the same
// places for equal rows, the same pivots drawn from the generator. Each case sorts the same
// rows both ways from the same seed; the row-by-row road is forced by a list of a derived
// class, which the key road never takes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Random.h"
#include "translator/rows/DataRow.h"
#include "translator/rows/RowSortKeys.h"
#include "translator/rows/RowSortOrder.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator::testing {
namespace {

using platform::rtl::TObject;
using platform::rtl::TStringList;

class TPlainList : public TStringList {};
class TOwnRow : public TDataRow {
 public:
  using TDataRow::TDataRow;
};

enum FieldId { kName, kNumber, kAmount, kNote, kPrice, kCode, kLong, kShare, kFieldCount };
// Rule fields that are no field of the table: a field of no table, and a rule let go of.
constexpr int kForeign = -1, kForgotten = -2;
enum RowsKind { kMixed, kMixedWithNaN, kAllEqual, kFewDistinct };

const double kInf = std::numeric_limits<double>::infinity();
const std::vector<std::string> kNames = {
    "", "a", "A", "ab", "aB", "b", "Z", "z", "\xe9", std::string("a\0", 2), "a\x01", "abcdefghij"};
const std::vector<int> kNumbers = {-3, -1, 0, 1, 2, INT32_MIN, INT32_MAX};
const std::vector<double> kAmounts = {0.0, -0.0, 1.5, -1.5, 1e300, -4e-320, kInf, -kInf, 2.0};
const std::vector<std::string> kNotes = {"", "x", "X", "xy", "\xff", std::string("x\0", 2)};
const std::vector<Currency> kPrices = {0, -1, 1, 10000, INT64_MIN, INT64_MAX};
const std::vector<std::string> kCodes = {std::string(255, 'c'), std::string(254, 'c'), "c", "C",
                                         std::string(254, 'c') + "d"};

class RowSortOrderKeysTest : public ::testing::Test {
 protected:
  RowSortOrderKeysTest() {
    Fields[kName] = std::make_unique<TKeyField>("KeysName", GetStringType(10, false));
    Fields[kNumber] = std::make_unique<TKeyField>("KeysNumber", IntegerType);
    Fields[kAmount] = std::make_unique<TDataField>("KeysAmount", DoubleType);
    Fields[kNote] = std::make_unique<TDataField>("KeysNote", GetStringType(20, true));
    Fields[kPrice] = std::make_unique<TDataField>("KeysPrice", CurrencyType);
    Fields[kCode] = std::make_unique<TDataField>("KeysCode", GetStringType(255, true));
    Fields[kLong] = std::make_unique<TDataField>("KeysLong", GetStringType(300, false));
    Fields[kShare] = std::make_unique<TDataField>("KeysShare", PercentType);
    Foreign = std::make_unique<TDataField>("KeysForeign", IntegerType);
    Table =
        TDataTable::CreateTable("Keys", nullptr, {Fields[kName].get(), Fields[kNumber].get()},
                                {Fields[kAmount].get(), Fields[kNote].get(), Fields[kPrice].get(),
                                 Fields[kCode].get(), Fields[kLong].get(), Fields[kShare].get()});
  }

  template <class Pool>
  static const typename Pool::value_type& Pick(const Pool& Values, std::minstd_rand& Rng) {
    return Values[Rng() % Values.size()];
  }
  // Rows drawn from small pools, so that every rule meets ties.
  void MakeRows(RowsKind Kind, int Count) {
    std::minstd_rand Rng(11);
    for (int i = 0; i < Count; ++i) {
      auto Row = std::make_unique<TDataRow>(Table.get());
      const bool Same = Kind == kAllEqual;
      const unsigned Few = Kind == kFewDistinct ? i % 3 : 0;
      const std::string& Name = Same ? kNames[1] : Few ? kNames[Few] : Pick(kNames, Rng);
      double Amount = Same ? 1.5 : Pick(kAmounts, Rng);
      if (Kind == kMixedWithNaN && i % 7 == 3) Amount = std::nan("");
      Row->SetFieldValue(Fields[kName].get(), StringValue(Name));
      Row->SetFieldValue(Fields[kNumber].get(), IntegerValue(Same ? 1 : Pick(kNumbers, Rng)));
      // The raw write: a NaN compares equal to the slot's old value, so a plain write skips it.
      Row->WriteIndexValue(Table->IndexOfField(Fields[kAmount].get()), DoubleValue(Amount));
      Row->SetFieldValue(Fields[kNote].get(), StringValue(Same ? "x" : Pick(kNotes, Rng)));
      Row->SetFieldValue(Fields[kPrice].get(), CurrencyValue(Same ? 1 : Pick(kPrices, Rng)));
      Row->SetFieldValue(Fields[kCode].get(), StringValue(Same ? "c" : Pick(kCodes, Rng)));
      Row->SetFieldValue(Fields[kLong].get(), StringValue(Name));
      Row->SetFieldValue(Fields[kShare].get(), PercentValue(Same ? 1 : Pick(kAmounts, Rng)));
      Rows.push_back(std::move(Row));
    }
  }
  void MakeOrder(const std::vector<std::pair<int, bool>>& Rules) {
    Order = std::make_unique<TRowSortOrder>();
    for (auto [Field, Descending] : Rules) {
      TDataField* Target =
          Field == kForeign ? Foreign.get() : Fields[Field == kForgotten ? kAmount : Field].get();
      Order->Add(Target, Descending);
      if (Field == kForgotten) Order->GetRule(Order->GetCount() - 1)->ForgetField();
    }
  }
  // The key road from the same seed; when it refuses, the list must be untouched and no pivot
  // drawn, and the order's own Sort goes on by the other road.
  bool SortAsOrderDoes(TStringList& List) {
    const std::vector<const TObject*> Before = Places(List);
    platform::rtl::SetRandSeed(kSeed);
    Order->SetDataTable(Table.get());
    const bool ByKeys = SortByKeys(*Order, Table.get(), List);
    if (!ByKeys) {
      EXPECT_EQ(Places(List), Before);
      EXPECT_EQ(platform::rtl::RandSeed(), kSeed);
      Order->Sort(Table.get(), List);
    }
    return ByKeys;
  }
  void Fill(TStringList& List) const {
    for (const auto& Row : Rows) List.AddObject("", Row.get());
  }
  static std::vector<const TObject*> Places(const TStringList& List) {
    std::vector<const TObject*> Result;
    for (int i = 0; i < List.Count(); ++i) Result.push_back(List.GetObject(i));
    return Result;
  }
  // The row-by-row road's order, and the generator's state after it.
  std::pair<std::vector<const TObject*>, int32_t> PlainOrder(
      const std::function<void(TStringList&)>& Prepare = [](TStringList&) {}) {
    TPlainList List;
    Fill(List);
    Prepare(List);
    platform::rtl::SetRandSeed(kSeed);
    Order->Sort(Table.get(), List);
    return {Places(List), platform::rtl::RandSeed()};
  }

  static constexpr int32_t kSeed = 4242;
  std::unique_ptr<TDataField> Fields[kFieldCount];
  std::unique_ptr<TDataField> Foreign;
  std::unique_ptr<TDataTable> Table;
  std::vector<std::unique_ptr<TDataRow>> Rows;
  std::unique_ptr<TRowSortOrder> Order;
};

struct KeysCase {
  const char* Title;
  std::vector<std::pair<int, bool>> Rules;  // field, descending
  RowsKind Kind;
  bool ByKeys;  // whether the rules and rows allow the key road
};

TEST_F(RowSortOrderKeysTest, KeyRoadOrdersAsTheRowByRowRoad) {
  const std::vector<KeysCase> Cases = {
      {"string ignoring case, integer descending, double",
       {{kName, false}, {kNumber, true}, {kAmount, false}},
       kMixed,
       true},
      {"string descending ignoring case, integer", {{kName, true}, {kNumber, false}}, kMixed, true},
      {"case-sensitive strings both ways, the longest short string",
       {{kNote, false}, {kCode, true}},
       kMixed,
       true},
      {"currency descending, double descending", {{kPrice, true}, {kAmount, true}}, kMixed, true},
      {"currency, note, name, number, double (a wide key)",
       {{kPrice, false}, {kNote, false}, {kName, false}, {kNumber, false}, {kAmount, true}},
       kMixed,
       true},
      {"every row equal", {{kName, false}, {kNumber, true}, {kAmount, false}}, kAllEqual, true},
      {"three distinct rows", {{kName, false}}, kFewDistinct, true},
      {"no rules", {}, kMixed, true},
      {"a rule let go of its field", {{kForgotten, false}, {kNumber, false}}, kMixed, true},
      {"a double that is not a number", {{kAmount, false}, {kNumber, false}}, kMixedWithNaN, false},
      {"a string longer than 255", {{kLong, false}}, kMixed, false},
      {"a percent field", {{kShare, false}}, kMixed, false},
      {"a field of no table", {{kNumber, false}, {kForeign, false}}, kMixed, false},
  };
  for (const KeysCase& C : Cases) {
    SCOPED_TRACE(C.Title);
    Rows.clear();
    MakeRows(C.Kind, 300);
    MakeOrder(C.Rules);
    const auto [Expected, SeedAfter] = PlainOrder();
    TStringList List;
    Fill(List);
    EXPECT_EQ(SortAsOrderDoes(List), C.ByKeys);
    EXPECT_EQ(Places(List), Expected);
    EXPECT_EQ(platform::rtl::RandSeed(), SeedAfter);
  }
}

struct ListCase {
  const char* Title;
  std::function<void(TStringList&, int& Events)> Prepare;
  bool ByKeys;
  bool Told;  // whether the sort tells change events
};

// The list's change events and the rows' classes and tables decide the road too; where
// events are told, both roads tell the same number of them.
TEST_F(RowSortOrderKeysTest, ListsWhoseExchangesShowOrWhoseRowsDifferKeepTheRowByRowRoad) {
  MakeRows(kMixed, 200);
  MakeOrder({{kName, false}, {kNumber, true}});
  // One row of a derived class, and one of another table, to replace a row each below.
  TDataField OtherField("KeysOtherField", IntegerType);
  auto OtherTable = TDataTable::CreateTable("KeysOther", nullptr, {}, {&OtherField});
  auto Derived = std::make_unique<TOwnRow>(Table.get());
  Derived->SetFieldValue(Fields[kName].get(), StringValue("b"));
  auto Alien = std::make_unique<TDataRow>(OtherTable.get());
  const std::vector<ListCase> Cases = {
      {"no handler", [](TStringList&, int&) {}, true, false},
      {"a change handler", [](TStringList& L, int& N) { L.OnChange = [&N](TObject*) { ++N; }; },
       false, true},
      {"a changing handler", [](TStringList& L, int& N) { L.OnChanging = [&N](TObject*) { ++N; }; },
       false, true},
      {"handlers inside an update bracket",
       [](TStringList& L, int& N) {
         L.OnChange = L.OnChanging = [&N](TObject*) { ++N; };
         L.BeginUpdate();
         N = 0;
       },
       true, false},
      // Exchanges move a sorted list's items too (all texts are empty: its order stays).
      {"a sorted list", [](TStringList& L, int&) { L.SetSorted(true); }, true, false},
      {"a row of a derived class", [&](TStringList& L, int&) { L.PutObject(5, Derived.get()); },
       false, false},
      {"a row of another table", [&](TStringList& L, int&) { L.PutObject(7, Alien.get()); }, false,
       false},
  };
  for (const ListCase& C : Cases) {
    SCOPED_TRACE(C.Title);
    int PlainEvents = 0, KeyEvents = 0;
    const auto [Expected, SeedAfter] =
        PlainOrder([&](TStringList& L) { C.Prepare(L, PlainEvents); });
    TStringList List;
    Fill(List);
    C.Prepare(List, KeyEvents);
    EXPECT_EQ(SortAsOrderDoes(List), C.ByKeys);
    EXPECT_EQ(Places(List), Expected);
    EXPECT_EQ(platform::rtl::RandSeed(), SeedAfter);
    EXPECT_EQ(KeyEvents, PlainEvents);
    EXPECT_EQ(KeyEvents > 0, C.Told);
  }
}

}  // namespace
}  // namespace translator::testing
