// A criteria drives a get-rows walk with its tests settled once per sub-total row (plain number
// and text fields read in the rows' buffers, free levels not read). These tests hold such walks
// to the rows, order, deletions and errors of the same criteria tested row by row: a subclass
// of the criteria takes that road.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/RowStorage.h"

namespace translator::testing {
namespace {

using platform::rtl::Exception;
using platform::rtl::TStringList;
using testsupport::MessageOf;

// The same criteria, tested value by value and row by row.
class TRowByRowCriteria : public TCriteria {};

class CriteriaWalkTest : public RowsFixture {
 protected:
  // Rows over five names and 240 numbers (more than one block of children per name), put in a
  // scattered order, with amounts and notes that repeat.
  CriteriaWalkTest() {
    for (int k = 0; k < 1200; ++k) {
      const int i = (k * 7919) % 1200;
      const std::string N(1, static_cast<char>('a' + i % 5));
      const std::string Text = NoteFor(i);
      Put({N.c_str(), i / 5, ((i * 37) % 101) / 4.0, Text.c_str()});
    }
  }
  static std::string NoteFor(int i) {
    static const char* const kNotes[] = {"apple", "Banana", "cherry", "date", "Elder", "fig", ""};
    return kNotes[i % 7];
  }

  // Keys walked in mode 0 under a criteria of class C made by Fill.
  template <class C>
  std::vector<std::string> Walk(const std::function<void(TCriteria&)>& Fill) {
    C Criteria;
    Fill(Criteria);
    return Keys(&Criteria);
  }
};

TEST_F(CriteriaWalkTest, SettledTestsWalkTheSameRowsInTheSameOrder) {
  struct Case {
    const char* Name;
    std::function<void(TCriteria&)> Fill;
  };
  const std::vector<Case> Cases = {
      {"amount interval",
       [&](TCriteria& C) {
         C.GetCriteriaFieldFor(Amount.get())->AddInterval(DoubleValue(5), DoubleValue(10));
       }},
      {"amount values and an interval",
       [&](TCriteria& C) {
         auto* CF = C.GetCriteriaFieldFor(Amount.get());
         CF->AddValue(DoubleValue(0));
         CF->AddValue(DoubleValue(2.5));
         CF->AddInterval(DoubleValue(20), DoubleValue(22));
       }},
      {"amount given as integers and texts",
       [&](TCriteria& C) {
         auto* CF = C.GetCriteriaFieldFor(Amount.get());
         CF->AddInterval(IntegerValue(3), IntegerValue(4));
         CF->AddValue(StringValue("12.5"));
       }},
      {"amount none", [&](TCriteria& C) { C.GetCriteriaFieldFor(Amount.get())->SetNone(); }},
      {"amount all", [&](TCriteria& C) { C.GetCriteriaFieldFor(Amount.get())->SetAll(); }},
      {"case-sensitive note interval",
       [&](TCriteria& C) {
         C.GetCriteriaFieldFor(Note.get())->AddInterval(StringValue("B"), StringValue("d"));
       }},
      {"empty note",
       [&](TCriteria& C) { C.GetCriteriaFieldFor(Note.get())->AddValue(StringValue("")); }},
      {"one name and an amount interval",
       [&](TCriteria& C) {
         C.GetCriteriaFieldFor(Name.get())->AddValue(StringValue("C"));
         C.GetCriteriaFieldFor(Amount.get())->AddInterval(DoubleValue(0), DoubleValue(12));
       }},
      {"number range and a note",
       [&](TCriteria& C) {
         C.GetCriteriaFieldFor(Number.get())->AddInterval(IntegerValue(30), IntegerValue(170));
         C.GetCriteriaFieldFor(Note.get())->AddValue(StringValue("fig"));
       }},
      {"two names, a number range", [&](TCriteria& C) {
         auto* Names = C.GetCriteriaFieldFor(Name.get());
         Names->AddValue(StringValue("a"));
         Names->AddValue(StringValue("d"));
         C.GetCriteriaFieldFor(Number.get())->AddInterval(IntegerValue(200), IntegerValue(400));
       }}};
  for (const Case& C : Cases) {
    const std::vector<std::string> RowByRow = Walk<TRowByRowCriteria>(C.Fill);
    EXPECT_EQ(Walk<TCriteria>(C.Fill), RowByRow) << C.Name;
  }
  // The cases are not all trivial: an interval keeps some rows and drops others.
  const size_t Some = Walk<TCriteria>(Cases[0].Fill).size();
  EXPECT_GT(Some, 0u);
  EXPECT_LT(Some, 1200u);
}

TEST_F(CriteriaWalkTest, AnEntryTheFieldCannotReadRaisesTheSameError) {
  const auto Fill = [&](TCriteria& C) {
    C.GetCriteriaFieldFor(Amount.get())->AddValue(StringValue("not a number"));
  };
  const std::string RowByRow = MessageOf<Exception>([&] { Walk<TRowByRowCriteria>(Fill); });
  ASSERT_FALSE(RowByRow.empty());
  EXPECT_EQ(MessageOf<Exception>([&] { Walk<TCriteria>(Fill); }), RowByRow);
}

TEST_F(CriteriaWalkTest, ADeletingWalkDeletesTheSameRows) {
  // A second storage with the same rows, walked row by row.
  TTestStorage Other(Table.get());
  TStringList All;
  Storage->GetRows(&All, nullptr, 0);
  for (int i = 0; i < All.Count(); ++i) {
    auto Copy = std::make_unique<TDataRow>(Table.get());
    Copy->CopyContents(static_cast<TDataRow*>(All.GetObject(i)));
    Other.PutRow(Copy.release(), paInsert);
  }
  const auto Fill = [&](TCriteria& C) {
    C.GetCriteriaFieldFor(Amount.get())->AddInterval(DoubleValue(2), DoubleValue(15));
  };
  TCriteria Settled;
  Fill(Settled);
  TRowByRowCriteria RowByRow;
  Fill(RowByRow);
  TStringList Deleted, OtherDeleted;
  Storage->GetRows(&Deleted, &Settled, 2);
  Other.GetRows(&OtherDeleted, &RowByRow, 2);
  EXPECT_EQ(KeysOf(Deleted), KeysOf(OtherDeleted));
  for (TStringList* List : {&Deleted, &OtherDeleted})
    for (int i = 0; i < List->Count(); ++i) delete static_cast<TDataRow*>(List->GetObject(i));
  TStringList Left, OtherLeft;
  Storage->GetRows(&Left, nullptr, 0);
  Other.GetRows(&OtherLeft, nullptr, 0);
  EXPECT_EQ(KeysOf(Left), KeysOf(OtherLeft));
  EXPECT_GT(Deleted.Count(), 0);
  EXPECT_GT(Left.Count(), 0);
}

}  // namespace
}  // namespace translator::testing
