/*
 * Tests the base behaviour that conditions and quilts share: change notification through update
 * brackets, the owner link, the errors raised by operations a subclass leaves out, and how a
 * common quilt decides which fields and tables it restricts. TWalkCondition and TSetQuilt supply
 * only the four acceptance tests (plus the field set for the quilt), so the calls made here reach
 * base code. Counter records how often the change handler fired and with which sender.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "translator/conditions/Condition.h"
#include "translator/conditions/ConditionText.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"

namespace translator {
namespace {

using platform::rtl::EAbstractError;
using platform::rtl::Exception;

// A condition with only the tests a walk needs: the rest of the interface is left out.
class TWalkCondition : public TCondition {
 public:
  bool AcceptsRow(TAbstractRow*, const TDataFieldSet*) override { return true; }
  bool AcceptsValue(TDataField*, const TValue&) override { return true; }
  bool AcceptsAllValues(TDataField*) override { return true; }
  bool GetOnlyValue(TDataField*, TValue&) override { return false; }
};

// A quilt restricting exactly the fields of its set.
class TSetQuilt : public TCommonQuilt {
 public:
  bool AcceptsRow(TAbstractRow*, const TDataFieldSet*) override { return true; }
  bool AcceptsValue(TDataField*, const TValue&) override { return true; }
  bool AcceptsAllValues(TDataField*) override { return true; }
  bool GetOnlyValue(TDataField*, TValue&) override { return false; }
  const TDataFieldSet* GetFieldSet() override { return Fields; }
  TDataFieldSet* Fields = nullptr;
};

// The handler captures this, so it must not be fired after the Counter is gone; each call counts
// once and keeps the latest sender.
struct Counter {
  int Calls = 0;
  platform::rtl::TObject* Sender = nullptr;
  platform::rtl::TNotifyEvent Handler() {
    return [this](platform::rtl::TObject* S) {
      ++Calls;
      Sender = S;
    };
  }
};

TEST(ConditionBase, ChangedNotifiesOutsideBracketsOnly) {
  TWalkCondition C;
  Counter Seen;
  C.Changed();  // no handler: nothing happens
  C.SetOnChange(Seen.Handler());
  C.Changed();
  EXPECT_EQ(Seen.Calls, 1);
  EXPECT_EQ(Seen.Sender, &C);
  // Inside a bracket Changed is held back; closing that bracket with EndUpdate fires the
  // notification once, bringing the count to 2.
  C.BeginUpdate();
  C.Changed();
  EXPECT_EQ(Seen.Calls, 1);
  C.EndUpdate();
  EXPECT_EQ(Seen.Calls, 2);
}

TEST(ConditionBase, NestedBracketsNotifyOnceAtTheOuterEnd) {
  TWalkCondition C;
  Counter Seen;
  C.SetOnChange(Seen.Handler());
  C.BeginUpdate();
  C.BeginUpdate();
  C.Changed();
  C.Changed();
  C.EndUpdate();
  EXPECT_EQ(Seen.Calls, 0);
  // Two Changed calls and only the inner bracket closed: the count drops from 2 to 1 and nothing
  // is notified yet.
  EXPECT_EQ(C.UpdateCount(), 1);
  C.EndUpdate();
  EXPECT_EQ(Seen.Calls, 1);
  EXPECT_EQ(C.UpdateCount(), 0);
}

TEST(ConditionBase, ASurplusEndUpdateOnlyNotifies) {
  TWalkCondition C;
  Counter Seen;
  C.SetOnChange(Seen.Handler());
  // An EndUpdate with no open bracket still notifies but leaves the count at 0 rather than -1.
  C.EndUpdate();
  EXPECT_EQ(Seen.Calls, 1);
  EXPECT_EQ(C.UpdateCount(), 0);
  C.BeginUpdate();  // the count did not go below 0: one bracket is open again
  C.Changed();
  EXPECT_EQ(Seen.Calls, 1);
}

TEST(ConditionBase, OwnerIsKeptNotOwned) {
  TWalkCondition Holder;
  TWalkCondition C;
  // Owner starts null and afterwards returns exactly the pointer given to SetOwner.
  EXPECT_EQ(C.Owner(), nullptr);
  C.SetOwner(&Holder);
  EXPECT_EQ(C.Owner(), &Holder);
}

TEST(ConditionBase, OperationsAClassLeavesOutRaiseNamingIt) {
  TWalkCondition C;
  bool Owned = false;
  struct Case {
    const char* Operation;
    std::function<void()> Call;
  };
  // Each entry names the operation expected in the message, which is built as class name, a dot,
  // the operation and then ": Abstract Error", for example "TWalkCondition.IsEqual: Abstract
  // Error".
  const Case Cases[] = {
      {"AffectsField", [&] { C.AffectsField(nullptr); }},
      {"IsEqual", [&] { C.IsEqual(&C); }},
      {"GetQuilt", [&] { C.GetQuilt(Owned); }},
      {"CreateCopy", [&] { C.CreateCopy(); }},
      {"ForEachField", [&] { C.ForEachField([](TDataField*, bool) {}); }},
  };
  for (const Case& c : Cases) {
    try {
      c.Call();
      // Reached only if the call returned normally, which fails the test and names the operation.
      ADD_FAILURE() << c.Operation;
    } catch (const EAbstractError& e) {
      EXPECT_EQ(e.Message(), std::string("TWalkCondition.") + c.Operation + ": Abstract Error");
    }
  }
  // CanTestValues is the one query here that does not raise; for this class it answers false.
  EXPECT_FALSE(C.CanTestValues());
}

TEST(CommonQuilt, HasNoTextOrCriteriaForm) {
  TSetQuilt Q;
  TTextStream Stream;
  bool Owned = false;
  // Writing to a stream and both criteria forms raise "Not implemented!"; the stream must still be
  // empty afterwards, so nothing is written before the raise.
  for (const auto& Call : std::vector<std::function<void()>>{[&] { Q.WriteToStream(Stream, 0); },
                                                             [&] { Q.GetAsCriteria(Owned); },
                                                             [&] { Q.GetAsCriteria2(Owned); }}) {
    try {
      Call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Not implemented!");
    }
  }
  EXPECT_EQ(Stream.Text(), "");
}

TEST(CommonQuilt, AffectsWhatItsFieldSetHolds) {
  // A is a key, B a plain field and C an ignored field; AffectsTable is judged against these
  // roles.
  TDataField A("", IntegerType), B("", IntegerType), C("", IntegerType);
  TDataTable Table(nullptr);
  Table.AddKey(&A);
  Table.AddField(&B);
  Table.AddIgnore(&C);
  TDataFieldSet Set;
  TSetQuilt Q;
  // Without a set every field counts as restricted.
  EXPECT_TRUE(Q.AffectsField(&C));
  EXPECT_TRUE(Q.AffectsTable(&Table));
  Q.Fields = &Set;
  // An empty set restricts nothing, neither a field nor the table.
  EXPECT_FALSE(Q.AffectsField(&A));
  EXPECT_FALSE(Q.AffectsTable(&Table));
  Set.AddField(&C);  // an ignored field of the table
  EXPECT_TRUE(Q.AffectsField(&C));
  // The ignored field C alone does not make the table affected, while adding the plain field B
  // does.
  EXPECT_FALSE(Q.AffectsTable(&Table));
  Set.AddField(&B);
  EXPECT_TRUE(Q.AffectsTable(&Table));
}

}  // namespace
}  // namespace translator
