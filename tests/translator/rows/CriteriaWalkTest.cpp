// A criteria drives a get-rows walk with its tests settled once per sub-total row (plain number
// and text fields read in the rows' buffers, free levels not read). These tests hold such walks
// to the rows, order, deletions and errors of the same criteria tested row by row: a subclass
// of the criteria takes that road.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RowsFixture.h"
#include "support/MessageOf.h"
#include "translator/calc/CalcField.h"
#include "translator/conditions/Criteria.h"
#include "translator/rows/CustomRowStorage.h"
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
      {"a non-key field restricted anew, rows not tested one by one",
       [&](TCriteria& C) {
         C.GetCriteriaFieldFor(Number.get())->AddInterval(IntegerValue(0), IntegerValue(5));
       },
       [&](TCriteria& C) { AmountOf(C)->AddInterval(DoubleValue(0), DoubleValue(2)); }, Rows(0, 2)},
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

// ---- Callbacks that change what a walk holds ----------------------------------------------------

// The two roads every callback case takes: the criteria tested value by value and row by row
// (a subclass of it takes that road), and the criteria itself, its tests settled per sub-total
// row.
struct TRoad {
  const char* Name;
  std::unique_ptr<TCriteria> (*Make)();
};
const TRoad kRoads[] = {
    {"row by row", [] { return std::unique_ptr<TCriteria>(new TRowByRowCriteria); }},
    {"settled", [] { return std::make_unique<TCriteria>(); }}};

// Calculated fields held in the table run code of their own whenever a walk reads them, and
// that code may change the very criteria being walked while a row is tested: the walk answers
// as the criteria reads after each read, and holds nothing that the change freed.
class CriteriaChangedInAFieldReadTest : public ::testing::Test {
 protected:
  // Keys Name and Number; fields First (calculated: the row's number), Amount (the number, a
  // plain double) and Second (calculated: the number again), in that order.
  CriteriaChangedInAFieldReadTest()
      : Name(std::make_unique<TKeyField>("ReadName", GetStringType(10, false))),
        Number(std::make_unique<TKeyField>("ReadNumber", IntegerType)),
        First(Calculated("ReadFirst")),
        Amount(std::make_unique<TDataField>("ReadAmount", DoubleType)),
        Second(Calculated("ReadSecond")),
        Table(TDataTable::CreateTable("Read", nullptr, {Name.get(), Number.get()},
                                      {First.get(), Amount.get(), Second.get()})) {}

  std::unique_ptr<TCalcField> Calculated(const char* FieldName) {
    auto Field = std::make_unique<TCalcField>(FieldName, IntegerType, false, false);
    Field->CalcInTable = true;
    Field->OnCalcValue = [this](TCalcField* Sender, TAbstractRow* Row) {
      const int32_t N = ValueAsInteger(Row->GetIndexValue(1));
      // First's read of row 2 changes the criteria, once.
      if (Change && Sender == First.get() && N == 2) std::exchange(Change, nullptr)();
      return IntegerValue(N);
    };
    return Field;
  }

  // The walked criteria restricts First to 0-9 (every row) and Also, when given, to 0-AlsoTo.
  struct Case {
    const char* Name;
    bool FirstIsALevel;  // the levels are Name and First (else Name and Number)
    TDataField* Also;
    int AlsoTo;
    std::function<void(TCriteria&)> Change;
    std::vector<int> Expected;  // the numbers walked
  };

  static void Within(TCriteria& C, TDataField* Field, int From, int To) {
    C.GetCriteriaFieldFor(Field)->AddInterval(IntegerValue(From), IntegerValue(To));
  }
  static std::vector<int> Numbers(int From, int To) {
    std::vector<int> Result;
    for (int i = From; i <= To; ++i) Result.push_back(i);
    return Result;
  }

  // The numbers a walk in mode 0 hands on from rows a/0 to a/9 (amounts 0 to 9).
  std::vector<int> Walk(const TRoad& Road, const Case& Test) {
    TTestStorage Storage(Table.get());
    if (Test.FirstIsALevel) {
      TRowSortOrder Levels;
      Levels.Add(Name.get(), false);
      Levels.Add(First.get(), false);
      Storage.SetTreeKeys(&Levels);
    }
    for (int i = 0; i < 10; ++i) {
      auto Row = std::make_unique<TDataRow>(Table.get());
      Row->SetFieldValue(Name.get(), StringValue("a"));
      Row->SetFieldValue(Number.get(), IntegerValue(i));
      Row->SetFieldValue(Amount.get(), DoubleValue(i));
      EXPECT_EQ(Storage.PutRow(Row.get(), paInsert), prOk);
      Row.release();
    }
    std::unique_ptr<TCriteria> Criteria = Road.Make();
    Within(*Criteria, First.get(), 0, 9);
    if (Test.Also) Within(*Criteria, Test.Also, 0, Test.AlsoTo);
    Change = [&] { Test.Change(*Criteria); };
    TStringList Results;
    Storage.GetRows(&Results, Criteria.get(), 0);
    EXPECT_FALSE(Change) << "the criteria was not changed";
    Change = nullptr;
    std::vector<int> Result;
    for (int i = 0; i < Results.Count(); ++i)
      Result.push_back(
          static_cast<TDataRow*>(Results.GetObject(i))->GetFieldAsInteger(Number.get()));
    return Result;
  }

  std::function<void()> Change;  // run by First's read of row 2
  std::unique_ptr<TKeyField> Name, Number;
  std::unique_ptr<TCalcField> First;
  std::unique_ptr<TDataField> Amount;
  std::unique_ptr<TCalcField> Second;
  std::unique_ptr<TDataTable> Table;
};

TEST_F(CriteriaChangedInAFieldReadTest, TheRowIsTestedAsTheCriteriaReadsAfterEachRead) {
  const auto Free = [](TDataField* Field) {
    return [Field](TCriteria& C) { delete C.FindCriteriaField(Field, false); };
  };
  const auto SetNone = [](TDataField* Field) {
    return [Field](TCriteria& C) { C.FindCriteriaField(Field, false)->SetNone(); };
  };
  const auto Restrict = [](TDataField* Field) {
    return [Field](TCriteria& C) { Within(C, Field, 0, 1); };
  };
  const std::vector<Case> Cases = {
      {"a later calculated field's criteria field freed", false, Second.get(), 1,
       Free(Second.get()), Numbers(0, 9)},
      {"a later plain number field set to none", false, Amount.get(), 9, SetNone(Amount.get()),
       Numbers(0, 1)},
      {"a later field restricted anew", false, nullptr, 0, Restrict(Amount.get()), Numbers(0, 1)},
      {"the read field's own criteria field freed", false, Second.get(), 5, Free(First.get()),
       Numbers(0, 5)},
      {"the level's criteria field freed while its value is read", true, nullptr, 0,
       Free(First.get()), Numbers(0, 9)},
      {"the level's values narrowed while its value is read", true, nullptr, 0,
       SetNone(First.get()), Numbers(0, 1)},
      {"a later field restricted while the level's value is read", true, nullptr, 0,
       Restrict(Second.get()), Numbers(0, 1)}};
  for (const Case& C : Cases)
    for (const TRoad& Road : kRoads)
      EXPECT_EQ(Walk(Road, C), C.Expected) << C.Name << ", " << Road.Name;
}

// A walk hands a row to the results, whose change event then changes the storage: deletes or
// moves a row, or empties the storage with a new criteria. The walk goes on with what is left,
// never reading what the change freed; the keys are noted as the rows arrive, since a row
// handed on may be freed by the change.
class StorageChangedMidWalkTest : public RowsFixture {
 protected:
  // Notes "name/number" of every row as it reaches Results and runs Change once, when the
  // row At has arrived.
  std::vector<std::string> Walk(TAbstractRowStorage& S, TCondition* Condition, int Mode,
                                const std::string& At, const std::function<void()>& Change) {
    TStringList Results;
    std::vector<std::string> Arrived;
    bool Changed = false;
    Results.OnChange = [&](platform::rtl::TObject*) {
      TStringList Last;
      Last.AddObject("", Results.GetObject(Results.Count() - 1));
      Arrived.push_back(KeysOf(Last).front());
      if (Changed || Arrived.back() != At) return;
      Changed = true;
      Change();
    };
    S.GetRows(&Results, Condition, Mode);
    EXPECT_TRUE(Changed) << "no row " << At;
    if (Mode == 1 || Mode == 2)
      for (int i = 0; i < Results.Count(); ++i) delete static_cast<TDataRow*>(Results.GetObject(i));
    return Arrived;
  }
  std::vector<std::string> Left(TAbstractRowStorage& S) {
    TStringList List;
    S.GetRows(&List, nullptr, 0);
    return KeysOf(List);
  }
  TDataRow* LocateIn(TAbstractRowStorage& S, const std::string& N, int Num) {
    return static_cast<TDataRow*>(S.LocateRow({N, std::to_string(Num)}));
  }
  // The walk's criteria restricts nothing, or (RowsTested) the note to every note there is, so
  // that each row is tested one by one.
  static std::unique_ptr<TCriteria> Criteria(const TRoad& Road, bool RowsTested, TDataField* Note) {
    std::unique_ptr<TCriteria> C = Road.Make();
    if (RowsTested)
      for (const char* Text : {"x", "y", "z"})
        C->GetCriteriaFieldFor(Note)->AddValue(StringValue(Text));
    return C;
  }
};

TEST_F(StorageChangedMidWalkTest, TheWalkGoesOnWithWhatIsLeft) {
  struct Case {
    const char* Name;
    std::vector<RowValues> Rows;  // put into a criteria-filtered storage
    int Mode;
    const char* At;
    std::function<void(TRowStorage&)> Change;
    std::vector<std::string> Expected;  // as the rows arrived
    std::vector<std::string> Left;      // the storage's rows afterwards
  };
  const auto NewCriteria = [](TRowStorage& S) { S.SetCriteria(std::make_unique<TCriteria>()); };
  const std::vector<Case> Cases = {
      {"the only row under b deleted",
       kFixtureRows,
       0,
       "b/1",
       [&](TRowStorage& S) { LocateIn(S, "b", 1)->DeleteRow(); },
       {"a/1", "a/2", "b/1"},
       {"a/1", "a/2"}},
      {"the only row under b moved to c",
       kFixtureRows,
       0,
       "b/1",
       [&](TRowStorage& S) {
         EXPECT_EQ(
             LocateIn(S, "b", 1)->SetFieldValueEx(Name.get(), StringValue("c"), saNoOverwrite),
             srOk);
       },
       {"a/1", "a/2", "b/1"},
       {"a/1", "a/2", "c/1"}},
      {"the storage given a new criteria at its last row",
       kFixtureRows,
       0,
       "b/1",
       NewCriteria,
       {"a/1", "a/2", "b/1"},
       {}},
      {"the storage given a new criteria at the first of two rows under a",
       {{"a", 1, 10, "x"}, {"a", 2, 20, "y"}},
       0,
       "a/1",
       NewCriteria,
       {"a/1"},
       {}},
      {"copies: the storage given a new criteria at its last row",
       kFixtureRows,
       1,
       "b/1",
       NewCriteria,
       {"a/1", "a/2", "b/1"},
       {}},
      {"copies and delete: the copied row deleted once more",
       kFixtureRows,
       2,
       "b/1",
       [&](TRowStorage& S) {
         if (TDataRow* Row = LocateIn(S, "b", 1)) Row->DeleteRow();
       },
       {"a/1", "a/2", "b/1"},
       {}}};
  for (const Case& C : Cases)
    for (const TRoad& Road : kRoads)
      for (bool RowsTested : {false, true}) {
        SCOPED_TRACE(std::string(C.Name) + ", " + Road.Name + (RowsTested ? ", rows tested" : ""));
        TRowStorage S(Table.get());
        for (const RowValues& V : C.Rows) {
          auto Row = MakeRow(V);
          ASSERT_EQ(S.PutRow(Row.get(), paInsert), prOk);
          Row.release();
        }
        std::unique_ptr<TCriteria> Walked = Criteria(Road, RowsTested, Note.get());
        EXPECT_EQ(Walk(S, Walked.get(), C.Mode, C.At, [&] { C.Change(S); }), C.Expected);
        EXPECT_EQ(Left(S), C.Left);
      }
}

// A level ordered by another field than its own hands its children on in that order, from a
// list made before the first of them is handed on: a child that the results' change event has
// deleted or moved since is not handed on.
TEST_F(StorageChangedMidWalkTest, AnOrderedLevelHandsOnNoChildTheChangeTookAway) {
  struct Case {
    const char* Name;
    TDataField* Ordered;  // the level ordered by the amount
    const char* At;
    std::function<void()> Change;
    std::vector<std::string> Expected;
    std::vector<std::string> Left;
  };
  const std::vector<Case> Cases = {
      {"a later row deleted",
       Number.get(),
       "a/1",
       [&] { Locate("a", 2)->DeleteRow(); },
       {"a/1", "b/1"},
       {"a/1", "b/1"}},
      {"a later row deleted, its slot kept",
       Number.get(),
       "a/1",
       [&] { Locate("a", 2)->Delete(false); },
       {"a/1", "b/1"},
       {"a/1", "b/1"}},
      {"a later row moved under another first-level value",
       Number.get(),
       "a/1",
       [&] {
         EXPECT_EQ(Locate("a", 2)->SetFieldValueEx(Name.get(), StringValue("c"), saNoOverwrite),
                   srOk);
       },
       {"a/1", "b/1"},
       {"a/1", "b/1", "c/2"}},
      {"a later sub-total emptied",
       Name.get(),
       "b/1",
       [&] {
         Locate("a", 1)->DeleteRow();
         Locate("a", 2)->DeleteRow();
       },
       {"b/1"},
       {"b/1"}}};
  for (const Case& C : Cases)
    for (const TRoad& Road : kRoads)
      for (bool RowsTested : {false, true}) {
        SCOPED_TRACE(std::string(C.Name) + ", " + Road.Name + (RowsTested ? ", rows tested" : ""));
        C.Ordered->SetSortField(Amount.get());
        Storage = std::make_unique<TTestStorage>(Table.get());
        PutFixtureRows();
        C.Ordered->SetSortField(C.Ordered);
        std::unique_ptr<TCriteria> Walked = Criteria(Road, RowsTested, Note.get());
        EXPECT_EQ(Walk(*Storage, Walked.get(), 0, C.At, C.Change), C.Expected);
        EXPECT_EQ(Left(*Storage), C.Left);
      }
}

}  // namespace
}  // namespace translator::testing
