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

// A walk hands its rows to the caller's list, and the list's change event may change the very
// criteria being walked. From then on the walk answers as the changed criteria does, as the
// same criteria tested row by row reads it.
class CriteriaChangedMidWalkTest : public RowsFixture {
 protected:
  // Sixty rows under a, numbered 0 to 59, the amount equal to the number, the note "even" or
  // "odd"; three under b, walked after them, numbered 0 to 2, amounts from 100, noted "other".
  CriteriaChangedMidWalkTest() {
    for (int i = 0; i < 60; ++i) Put({"a", i, double(i), i % 2 ? "odd" : "even"});
    for (int i = 0; i < 3; ++i) Put({"b", i, 100.0 + i, "other"});
  }

  struct Case {
    const char* Name;
    std::function<void(TCriteria&)> Fill;
    // Runs once, when the first row has reached the results.
    std::function<void(TCriteria&)> Change;
    std::vector<std::string> Expected;
  };

  // Keys walked in mode 0 under a criteria of class C made by Fill and changed by Change.
  template <class C>
  std::vector<std::string> Walk(const Case& Test) {
    C Criteria;
    Test.Fill(Criteria);
    TStringList Results;
    bool Changed = false;
    Results.OnChange = [&](platform::rtl::TObject*) {
      if (Changed) return;
      Changed = true;
      Test.Change(Criteria);
    };
    Storage->GetRows(&Results, &Criteria, 0);
    EXPECT_TRUE(Changed) << Test.Name;
    return KeysOf(Results);
  }

  // "a/From" to "a/To", then a/i for every i of More, then, with B, the three b rows.
  static std::vector<std::string> Rows(int From, int To, std::vector<int> More = {},
                                       bool B = false) {
    std::vector<std::string> Result;
    for (int i = From; i <= To; ++i) Result.push_back("a/" + std::to_string(i));
    for (int i : More) Result.push_back("a/" + std::to_string(i));
    if (B) Result.insert(Result.end(), {"b/0", "b/1", "b/2"});
    return Result;
  }

  TCriteriaField* AmountOf(TCriteria& C) { return C.GetCriteriaFieldFor(Amount.get()); }
  // A restriction on the note that every row passes: the rows are then tested one by one.
  void BothNotes(TCriteria& C) {
    C.GetCriteriaFieldFor(Note.get())->AddValue(StringValue("even"));
    C.GetCriteriaFieldFor(Note.get())->AddValue(StringValue("odd"));
  }
  std::unique_ptr<TCriteriaField> AmountsFrom(int From, int To) {
    auto CF = std::make_unique<TCriteriaField>(Amount.get());
    CF->AddInterval(DoubleValue(From), DoubleValue(To));
    return CF;
  }
};

TEST_F(CriteriaChangedMidWalkTest, TheWalkAnswersAsTheChangedCriteria) {
  std::vector<int> Odd;
  for (int i = 1; i < 60; i += 2) Odd.push_back(i);
  const std::vector<Case> Cases = {
      {"values added to the amount (2 -> 40 entries)",
       [&](TCriteria& C) {
         AmountOf(C)->AddValue(DoubleValue(0));
         AmountOf(C)->AddValue(DoubleValue(1));
       },
       [&](TCriteria& C) {
         for (int i = 2; i < 40; ++i) AmountOf(C)->AddValue(DoubleValue(i));
       },
       Rows(0, 39)},
      {"a new value list set in",
       [&](TCriteria& C) {
         AmountOf(C)->AddValue(DoubleValue(0));
         AmountOf(C)->AddValue(DoubleValue(1));
       },
       [&](TCriteria& C) { C.SetCriteriaField(Amount.get(), AmountsFrom(0, 30).get()); },
       Rows(0, 30)},
      {"an empty field restricted",
       [&](TCriteria& C) {
         BothNotes(C);
         AmountOf(C);
       },
       [&](TCriteria& C) { AmountOf(C)->AddValue(DoubleValue(3)); }, Rows(0, 0, {3})},
      {"an interval widened",
       [&](TCriteria& C) { C.SetCriteriaField(Amount.get(), AmountsFrom(0, 2).get()); },
       [&](TCriteria& C) { AmountOf(C)->AddInterval(DoubleValue(0), DoubleValue(9)); }, Rows(0, 9)},
      {"the amount cleared", [&](TCriteria& C) { AmountOf(C)->AddValue(DoubleValue(0)); },
       [&](TCriteria& C) { AmountOf(C)->Clear(); }, Rows(0, 59, {}, true)},
      {"the amount set to none",
       [&](TCriteria& C) { C.SetCriteriaField(Amount.get(), AmountsFrom(0, 59).get()); },
       [&](TCriteria& C) { AmountOf(C)->SetNone(); }, Rows(0, 0)},
      {"the amount set to all", [&](TCriteria& C) { AmountOf(C)->AddValue(DoubleValue(0)); },
       [&](TCriteria& C) { AmountOf(C)->SetAll(); }, Rows(0, 59, {}, true)},
      {"the amount intersected",
       [&](TCriteria& C) { C.SetCriteriaField(Amount.get(), AmountsFrom(0, 59).get()); },
       [&](TCriteria& C) { AmountOf(C)->IntersectWith(AmountsFrom(0, 4).get()); }, Rows(0, 4)},
      {"the amount united", [&](TCriteria& C) { AmountOf(C)->AddValue(DoubleValue(0)); },
       [&](TCriteria& C) { AmountOf(C)->UnionAddFrom(AmountsFrom(10, 12).get()); },
       Rows(0, 0, {10, 11, 12})},
      {"the amount set from a text", [&](TCriteria& C) { AmountOf(C)->AddValue(DoubleValue(0)); },
       [&](TCriteria& C) { AmountOf(C)->SetAsText("5-7"); }, Rows(0, 0, {5, 6, 7})},
      {"the note's text changed",
       [&](TCriteria& C) { C.GetCriteriaFieldFor(Note.get())->AddValue(StringValue("even")); },
       [&](TCriteria& C) {
         C.GetCriteriaFieldFor(Note.get())->Clear();
         C.GetCriteriaFieldFor(Note.get())->AddValue(StringValue("odd"));
       },
       Rows(0, 0, Odd)},
      {"the amount's criteria field freed",
       [&](TCriteria& C) {
         AmountOf(C)->AddValue(DoubleValue(0));
         AmountOf(C)->AddValue(DoubleValue(1));
       },
       [&](TCriteria& C) { delete C.FindCriteriaField(Amount.get(), false); },
       Rows(0, 59, {}, true)},
      {"the level's criteria field freed",
       [&](TCriteria& C) {
         BothNotes(C);
         C.GetCriteriaFieldFor(Number.get())->AddInterval(IntegerValue(0), IntegerValue(9));
       },
       [&](TCriteria& C) { delete C.FindCriteriaField(Number.get(), false); }, Rows(0, 59)},
      {"a field restricted anew", [&](TCriteria& C) { BothNotes(C); },
       [&](TCriteria& C) { C.SetCriteriaField(Amount.get(), AmountsFrom(0, 5).get()); },
       Rows(0, 5)},
      {"the level restricted anew", [&](TCriteria& C) { BothNotes(C); },
       [&](TCriteria& C) {
         C.GetCriteriaFieldFor(Number.get())->AddInterval(IntegerValue(0), IntegerValue(3));
       },
       Rows(0, 3)},
      {"the level restricted anew, rows not tested one by one", [](TCriteria&) {},
       [&](TCriteria& C) {
         C.GetCriteriaFieldFor(Number.get())->AddInterval(IntegerValue(0), IntegerValue(3));
       },
       Rows(0, 3, {}, true)},
      {"the level above restricted anew", [](TCriteria&) {},
       [&](TCriteria& C) { C.GetCriteriaFieldFor(Name.get())->AddValue(StringValue("a")); },
       Rows(0, 59)},
      {"an unrestricting entry replaced by a carried-over one",
       [&](TCriteria& C) {
         BothNotes(C);
         AmountOf(C);
       },
       [&](TCriteria& C) {
         TCriteria Other;
         Other.SetCriteriaField(Amount.get(), AmountsFrom(0, 2).get());
         Other.AddTranslatedTo(&C, Table.get(), false);
       },
       Rows(0, 2)}};
  for (const Case& C : Cases) {
    EXPECT_EQ(Walk<TRowByRowCriteria>(C), C.Expected) << C.Name;
    EXPECT_EQ(Walk<TCriteria>(C), C.Expected) << C.Name;
  }
}

}  // namespace
}  // namespace translator::testing
