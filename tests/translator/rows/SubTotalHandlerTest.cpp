#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "support/ThreadsTogether.h"
#include "translator/rows/CustomRowStorage.h"
#include "translator/rows/RowStorage.h"
#include "translator/rows/SubTotalHandler.h"

namespace translator::testing {
namespace {

using platform::rtl::Exception;
using testsupport::MessageOf;

// The fixture with a writable handler (undo enabled) on its storage.
class SubTotalHandlerTest : public RowsFixture {
 protected:
  SubTotalHandlerTest() : Handler(true) {
    Storage->SetSubTotalHandler(&Handler);
    PutFixtureRows();
    MarkUnchanged();
  }
  ~SubTotalHandlerTest() override { Storage->SetSubTotalHandler(nullptr); }
  TSubTotalHandler Handler;
};

TEST_F(SubTotalHandlerTest, ATwoLevelSpreadReachesEveryDataRow) {
  // Root 35 -> 45: +5 to each of a and b; a spreads +2.5 to each of its rows.
  EXPECT_EQ(Root()->PutIndexValue(2, DoubleValue(45), saNoOverwrite), srOk);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 1)), 12.5);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 2)), 22.5);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("b", 1)), 10);
  EXPECT_DOUBLE_EQ(AmountOf(Level1("a")), 35);
  EXPECT_DOUBLE_EQ(AmountOf(Root()), 45);
  EXPECT_EQ(Locate("a", 1)->State(), rsModified);
  EXPECT_EQ(Handler.MarkCount(), 0);
}

TEST_F(SubTotalHandlerTest, ASpreadOfASubTotalOnlyTouchesItsBranch) {
  EXPECT_EQ(Level1("a")->PutIndexValue(2, DoubleValue(36), saNoOverwrite), srOk);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 1)), 13);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 2)), 23);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("b", 1)), 5);
  EXPECT_EQ(Locate("b", 1)->State(), rsUnchanged);
}

TEST_F(SubTotalHandlerTest, ASpreadThatFailsHalfWayIsUndoneExactly) {
  // The storage refuses amounts above 20: a/1 takes 10 + 6 = 16, a/2 would take 26.
  TAtMostCondition AtMost(Amount.get(), 20);
  Storage->KeyCriteria = &AtMost;
  EXPECT_EQ(
      MessageOf<Exception>([&] { Level1("a")->PutIndexValue(2, DoubleValue(42), saNoOverwrite); }),
      "Cannot set value 26 to Row Rows, Field RowsAmount");
  Storage->KeyCriteria = nullptr;
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 1)), 10);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 2)), 20);
  EXPECT_EQ(Locate("a", 1)->State(), rsUnchanged);
  EXPECT_EQ(Locate("a", 2)->State(), rsUnchanged);
  EXPECT_DOUBLE_EQ(AmountOf(Level1("a")), 30);
  EXPECT_EQ(Handler.MarkCount(), 0);
}

TEST_F(SubTotalHandlerTest, RefusedWritesNameTheirReason) {
  TDataField Plain("RowsPlainCount", IntegerType);
  struct Case {
    TDataField* Field;
    const char* Reason;
  };
  const Case Cases[] = {
      {Name.get(), "The subtotalrow's keys cannot be updated."},
      {Note.get(), "RowsNote isn't aggregable."},
  };
  for (const Case& C : Cases) {
    std::string Reason;
    EXPECT_FALSE(Level1("a")->CanModifyField(C.Field, Reason));
    EXPECT_EQ(Reason, C.Reason);
    EXPECT_EQ(MessageOf<Exception>([&] {
                Handler.SetSubTotalValue(Storage.get(), Level1("a"), C.Field, StringValue("1"));
              }),
              C.Reason);
  }
  std::string Reason;
  EXPECT_FALSE(Handler.CheckSetValue(nullptr, Level1("a"), Amount.get(), Reason));
  EXPECT_EQ(Reason, "The subtotalrow isn't in a storage.");
  EXPECT_TRUE(Level1("a")->CanModifyField(Amount.get(), Reason));
}

TEST_F(SubTotalHandlerTest, AnEmptySubTotalCannotDistribute) {
  std::unique_ptr<TDataRow> B1(Locate("b", 1));
  Level1("b")->RemoveChild(B1.get(), false);
  std::string Reason;
  EXPECT_FALSE(Level1("b")->CanModifyField(Amount.get(), Reason));
  EXPECT_EQ(Reason, "Cannot distribute value because the subtotal has no child rows!");
  // With no children the sums are the zero value.
  EXPECT_DOUBLE_EQ(AmountOf(Level1("b")), 0);
}

TEST_F(SubTotalHandlerTest, IntegerSharesAreTruncated) {
  // A table with an aggregable integer Count under one key with three rows.
  TDataField Count("RowsCount", IntegerType);
  Count.IsAggregable = true;
  auto Counts = TDataTable::CreateTable("Counts", nullptr, {Name.get(), Number.get()}, {&Count});
  TTestStorage Store(Counts.get());
  Store.SetSubTotalHandler(&Handler);
  for (int i = 1; i <= 3; ++i) {
    auto Row = std::make_unique<TDataRow>(Counts.get());
    Row->SetFieldValue(Name.get(), StringValue("k"));
    Row->SetFieldValue(Number.get(), IntegerValue(i));
    Row->SetFieldValue(&Count, IntegerValue(i == 1 ? 4 : 3));
    Store.PutRow(Row.release(), paInsert);
  }
  TAbstractRow* Group = Store.GetRoot()->GetChild(0);
  struct Case {
    int Target, First, Total;
  };
  const Case Cases[] = {{16, 6, 16}, {17, 6, 16}};
  for (const Case& C : Cases) {
    EXPECT_EQ(Group->PutIndexValue(2, IntegerValue(C.Target), saNoOverwrite), srOk);
    EXPECT_EQ(Store.LocateRow({"k", "1"})->GetFieldAsInteger(&Count), C.First);
    EXPECT_EQ(Group->GetFieldAsInteger(&Count), C.Total);
  }
  Store.SetSubTotalHandler(nullptr);
}

TEST_F(SubTotalHandlerTest, UndoRemovesAndFreesTheRowsTheSpreadCreated) {
  // A spread that creates a row (the key is missing) and then fails: the created row goes.
  TSubTotalHandlerMark Mark(Storage.get(), Level1("a"), Amount.get());
  auto New = Storage->CreateRow();
  New->SetFieldValue(Name.get(), StringValue("a"));
  New->SetFieldValue(Number.get(), IntegerValue(9));
  TDataRow* Created = New.release();
  Level1("a")->AddChild(IntegerValue(9), Created);
  Created->SetTreeLinks(Storage.get(), Level1("a"));
  Mark.AddCommand(std::make_unique<TCallbackCommandRemoveRow>(Created));
  Mark.AddCommand(std::make_unique<TCallbackCommandRestoreValue>(Locate("a", 1), Amount.get(),
                                                                 DoubleValue(1), rsUnchanged));
  Locate("a", 1)->SetFieldValue(Amount.get(), DoubleValue(7));
  Mark.Undo();
  EXPECT_EQ(Mark.CommandCount(), 0);
  EXPECT_EQ(Locate("a", 9), nullptr);
  EXPECT_DOUBLE_EQ(AmountOf(Locate("a", 1)), 1);
  EXPECT_EQ(Locate("a", 1)->State(), rsUnchanged);
}

// A handler that spreads a write into a new child of the written sub-total row, as a handler of
// an application may: the storage's presentation list shows the row it made.
class NewChildHandler : public TSubTotalHandler {
 public:
  NewChildHandler() : TSubTotalHandler(true) {}
  void DistributeValue(TAbstractRowStorage*, TSubTotalRow*, TDataField*,
                       const TValue& Value) override {
    SetChildValue(IntegerValue(9), Value);
  }
};

TEST(SubTotalHandlerLists, ARowASpreadMakesIsPresented) {
  TKeyField Name("SpreadName", GetStringType(4, true)), Number("SpreadNumber", IntegerType);
  TDataField Amount("SpreadAmount", DoubleType);
  Amount.IsAggregable = true;
  auto Table = TDataTable::CreateTable("Spread", nullptr, {&Name, &Number}, {&Amount});
  TRowStorage Rs(Table.get());
  NewChildHandler Handler;
  Rs.SetSubTotalHandler(&Handler);
  auto Row = std::make_unique<TDataRow>(Table.get());
  Row->SetFieldValue(&Name, StringValue("a"));
  Row->SetFieldValue(&Number, IntegerValue(1));
  ASSERT_EQ(Rs.PutRow(Row.release(), paInsert), prOk);
  ASSERT_EQ(Rs.GetRowListCount(), 1);
  auto* A = static_cast<TSubTotalRow*>(Rs.GetRoot()->GetChild(0));
  EXPECT_EQ(A->PutIndexValue(2, DoubleValue(4), saNoOverwrite), srOk);
  ASSERT_EQ(Rs.GetRowListCount(), 2);
  EXPECT_EQ(Rs.GetRow(1)->GetFieldAsInteger(&Number), 9);
  Rs.SetSubTotalHandler(nullptr);
}

TEST_F(SubTotalHandlerTest, TheMarkStackKeepsRowsInOrder) {
  Handler.PushMark(Storage.get(), Root(), Amount.get());
  TSubTotalHandlerMark* Mark = Handler.CurrentMark();
  Mark->PushRow(Level1("a"));
  EXPECT_EQ(Handler.CurrentRow(), Level1("a"));
  EXPECT_EQ(Handler.CurrentKeyField(), Number.get());
  EXPECT_EQ(Handler.FindChildByKey(IntegerValue(2)), Locate("a", 2));
  EXPECT_EQ(Handler.FindChildByKey(IntegerValue(5)), nullptr);
  EXPECT_EQ(Mark->PopRow(), Level1("a"));
  EXPECT_EQ(Mark->PopRow(), Root());
  EXPECT_EQ(Mark->PopRow(), nullptr);
  Handler.PopMark();
  Handler.PopMark();
  EXPECT_EQ(Handler.CurrentMark(), nullptr);
}

TEST(DefaultSubTotalHandlerTest, RefusesEveryWriteWithItsReason) {
  std::string Reason;
  EXPECT_FALSE(DefaultSubTotalHandler()->CanModify(nullptr, 0, Reason));
  EXPECT_EQ(
      Reason,
      "Subtotals are by default read-only. Subclass TSubTotalHandler for writable subtotals!");
  EXPECT_FALSE(DefaultSubTotalHandler()->UndoEnabled());
}

// Distinct threads, each with its own table and storage, compute sub-totals at once through the
// one shared default handler: every sum read is the sum of the amounts the thread wrote.
TEST(DefaultSubTotalHandlerTest, ServesStoragesOnSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kGroups = 3;
  constexpr int kItems = 20;
  struct Store {
    std::unique_ptr<TKeyField> Group, Item;
    std::unique_ptr<TDataField> Amount;
    std::unique_ptr<TDataTable> Table;
    std::unique_ptr<TTestStorage> Storage;
  };
  std::array<Store, kThreads> Stores;
  for (int t = 0; t < kThreads; ++t) {
    Store& S = Stores[static_cast<size_t>(t)];
    const std::string Prefix = "HandlerThread" + std::to_string(t);
    S.Group = std::make_unique<TKeyField>(Prefix + "Group", IntegerType);
    S.Item = std::make_unique<TKeyField>(Prefix + "Item", IntegerType);
    S.Amount = std::make_unique<TDataField>(Prefix + "Amount", IntegerType);
    S.Amount->IsAggregable = true;
    S.Table =
        TDataTable::CreateTable(Prefix, nullptr, {S.Group.get(), S.Item.get()}, {S.Amount.get()});
    S.Storage = std::make_unique<TTestStorage>(S.Table.get());
    for (int g = 0; g < kGroups; ++g)
      for (int i = 0; i < kItems; ++i) {
        auto Row = std::make_unique<TDataRow>(S.Table.get());
        Row->SetFieldValue(S.Group.get(), IntegerValue(g));
        Row->SetFieldValue(S.Item.get(), IntegerValue(i));
        Row->SetFieldValue(S.Amount.get(), IntegerValue(0));
        S.Storage->PutRow(Row.release(), paInsert);
      }
  }
  std::array<int, kThreads> WrongSums{};
  testsupport::RunTogether(kThreads, [&](int t) {
    Store& S = Stores[static_cast<size_t>(t)];
    std::vector<int> Amounts(kGroups * kItems, 0);
    int Total = 0;
    for (int n = 0; n < 3000; ++n) {
      const int g = n % kGroups;
      const int i = (n * 7) % kItems;
      const int Value = (n * 13 + t) % 100;
      Total += Value - Amounts[static_cast<size_t>(g * kItems + i)];
      Amounts[static_cast<size_t>(g * kItems + i)] = Value;
      S.Storage->LocateRow({std::to_string(g), std::to_string(i)})
          ->SetFieldValue(S.Amount.get(), IntegerValue(Value));
      if (S.Storage->GetRoot()->GetFieldAsInteger(S.Amount.get()) != Total) ++WrongSums[t];
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(WrongSums[static_cast<size_t>(t)], 0) << t;
}

}  // namespace
}  // namespace translator::testing
