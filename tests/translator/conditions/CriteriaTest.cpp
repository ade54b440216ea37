/*
 * Checks how a criteria combines one criteria field per data field into a condition on rows: a row
 * passes only when every held field's restriction accepts its value. Fields outside the table
 * restrict nothing, and neither do empty or All fields. The fixture builds a table keyed on A with
 * B as a second field, keeps the string field Name outside it, and sets restrictions from values
 * text. Tests cover who owns a criteria field, text round trips and malformed input, agreement
 * with quilt patches on random criteria, copies, translation with conflict actions, operations
 * whose argument is the target itself, and the list helpers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QuiltTestSupport.h"
#include "translator/conditions/ConditionText.h"
#include "translator/conditions/Criteria.h"
#include "translator/conditions/ListUtils.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/rows/DataRow.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using test::ExpectMessage;

// Expects Action to fail the assertion Text (followed by where it sits).
template <class F>
void ExpectAssertion(F Action, const std::string& Text) {
  // The message ends with where the assertion sits, so only its start is compared.
  const std::string Message = testsupport::MessageOf<platform::rtl::EAssertionFailed>(Action);
  // The 2 extra characters are the " (" that opens the location part after the assertion text.
  EXPECT_EQ(Message.substr(0, Text.size() + 2), Text + " (") << Message;
}

class CriteriaTest : public ::testing::Test {
 protected:
  // A becomes the key and B a plain field; Name stays out of the table so tests can restrict a
  // field the table does not hold.
  CriteriaTest() {
    Table.AddKey(&A);
    Table.AddField(&B);
  }
  // Sets the criteria field of F from its values text.
  static void Restrict(TCriteria& C, TDataField* F, const std::string& Values) {
    // GetCriteriaFieldFor creates the field when none is held, so even an empty Values leaves a
    // criteria field for F.
    C.GetCriteriaFieldFor(F)->SetAsText(Values);
  }
  std::string Written(TCondition& C) {
    TTextStream Stream;
    C.WriteToStream(Stream, 0);
    return Stream.Text();
  }

  TDataField A{"CriteriaTestA", IntegerType};
  TDataField B{"CriteriaTestB", IntegerType};
  TDataField Name{"CriteriaTestName", GetStringType(20, true)};
  TDataTable Table{nullptr};
};

TEST_F(CriteriaTest, RowsMustSatisfyEveryCriteriaField) {
  TDataRow Row(&Table);
  Row.SetFieldValue(&A, IntegerValue(3));
  Row.SetFieldValue(&B, IntegerValue(7));
  TCriteria C;
  // A criteria without fields accepts the row with A = 3 and B = 7.
  EXPECT_TRUE(C.AcceptsRow(&Row, nullptr));
  Restrict(C, &A, "1-5");
  EXPECT_TRUE(C.AcceptsRow(&Row, nullptr));
  // 7 is not among 8 and 9, so this one field refuses the row although A still accepts 3.
  Restrict(C, &B, "8, 9");
  EXPECT_FALSE(C.AcceptsRow(&Row, nullptr));
  EXPECT_FALSE(C.AcceptsRowEx(&Row, nullptr));
  // A field the table does not hold restricts nothing here.
  TCriteria OnName;
  Restrict(OnName, &Name, "x");
  EXPECT_TRUE(OnName.AcceptsRow(&Row, nullptr));
  EXPECT_TRUE(OnName.IsUnrestricted(&Table));
  EXPECT_FALSE(OnName.AffectsTable(&Table));
  // Both AcceptsRow and AcceptsRowEx refuse a null row with the same assertion text.
  ExpectAssertion([&] { C.AcceptsRow(nullptr, nullptr); }, "TCriteria.AcceptsRow: ARow <> nil");
  ExpectAssertion([&] { C.AcceptsRowEx(nullptr, nullptr); }, "TCriteria.AcceptsRow: ARow <> nil");
}

// A field freed while its table's layout is fixed leaves an empty slot, which the walks over
// the table's fields pass over.
TEST_F(CriteriaTest, AFreedFieldsSlotIsPassedOver) {
  auto Freed = std::make_unique<TDataField>("CriteriaTestFreed", IntegerType);
  TDataTable Locked{nullptr};
  Locked.AddKey(&A);
  Locked.AddField(Freed.get());
  Locked.AddField(&B);
  // Once the layout is locked, freeing the field leaves slot 1 empty instead of moving B down, as
  // the assertion below confirms.
  Locked.Lock();
  TDataRow Row(&Locked);
  Row.SetFieldValue(&B, IntegerValue(7));
  Freed.reset();
  ASSERT_EQ(Locked.GetField(1), nullptr);
  TCriteria C;
  Restrict(C, &B, "7");
  EXPECT_TRUE(C.AcceptsRow(&Row, nullptr));
  EXPECT_FALSE(C.IsUnrestricted(&Locked));
  TCriteria Dest;
  // Translation walks the table's slots, skips the empty one and still carries B's restriction
  // over.
  C.AddTranslatedTo(&Dest, &Locked, true);
  EXPECT_EQ(Dest.FindCriteriaField(&B, false)->GetValuesText(), "7");
  Restrict(C, &B, "8");
  EXPECT_FALSE(C.AcceptsRow(&Row, nullptr));
}

// At the criteria level an empty field and an All field both equal a criteria without fields,
// whereas two criteria fields compare empty and All as different.
TEST_F(CriteriaTest, EmptyAndAllFieldsRestrictNothing) {
  TCriteria Empty;
  TCriteria WithEmpty;
  WithEmpty.GetCriteriaFieldFor(&A);
  TCriteria WithAll;
  WithAll.GetCriteriaFieldFor(&A)->SetAll();
  for (TCriteria* C : {&WithEmpty, &WithAll}) {
    EXPECT_TRUE(C->IsUnrestricted(&Table));
    EXPECT_TRUE(C->IsEqual(&Empty));
    EXPECT_TRUE(Empty.IsEqual(C));
    EXPECT_TRUE(C->AcceptsAllValues(&A));
  }
  // Only the All field counts as affecting A or as criteria for A; the empty one does not.
  EXPECT_FALSE(WithEmpty.AffectsField(&A));
  EXPECT_TRUE(WithAll.AffectsField(&A));
  EXPECT_FALSE(WithEmpty.HasCriteriaFor(&A));
  EXPECT_TRUE(WithAll.HasCriteriaFor(&A));
  TCriteria Restricting;
  Restrict(Restricting, &A, "1");
  EXPECT_FALSE(Restricting.IsEqual(&WithAll));
  EXPECT_FALSE(WithAll.IsEqual(&Restricting));
  EXPECT_FALSE(Restricting.IsUnrestricted(&Table));
}

TEST_F(CriteriaTest, OneFieldWithoutValuesMakesTheTableEmpty) {
  TCriteria C;
  Restrict(C, &A, "1-9");
  EXPECT_FALSE(C.AcceptsNoRowOf(&Table));
  C.GetCriteriaFieldFor(&B)->SetNone();
  // A single field that accepts nothing is enough for the whole table to accept no row, whatever A
  // allows.
  EXPECT_TRUE(C.AcceptsNoRowOf(&Table));
  EXPECT_TRUE(C.AcceptsNoValue(&B));
  EXPECT_FALSE(C.AcceptsNoValue(&A));
}

TEST_F(CriteriaTest, ACriteriaFieldLeavesItsCriteriaWhenFreed) {
  TCriteria C;
  TCriteriaField* CF = C.GetCriteriaFieldFor(&A);
  EXPECT_EQ(CF->GetCriteria(), &C);
  EXPECT_EQ(C.FindCriteriaField(&A, false), CF);
  // Deleting the criteria field removes it from its criteria, so the lookup below finds nothing.
  delete CF;
  EXPECT_EQ(C.FindCriteriaField(&A, false), nullptr);
  ExpectAssertion([&] { C.FindCriteriaField(nullptr, false); },
                  "TCriteria.FindCriteriaField: Field <> nil");
}

// RemoveCriteriaField hands the criteria field to the caller: it names no criteria any more, so
// freeing it after its former criteria reads nothing of that criteria.
TEST_F(CriteriaTest, ACriteriaFieldTakenOutBelongsToNoCriteria) {
  auto C = std::make_unique<TCriteria>();
  TCriteriaField* CF = C->GetCriteriaFieldFor(&A);
  CF->AddValue(IntegerValue(3));
  // After removal the field has no criteria and no owner, and the criteria neither finds it nor
  // restricts A.
  C->RemoveCriteriaField(CF);
  EXPECT_EQ(CF->GetCriteria(), nullptr);
  EXPECT_EQ(CF->Owner(), nullptr);
  EXPECT_EQ(C->FindCriteriaField(&A, false), nullptr);
  EXPECT_FALSE(C->RestrictsField(&A));
  // Another criteria field of the same criteria stays where it is.
  TCriteriaField* Other = C->GetCriteriaFieldFor(&B);
  std::unique_ptr<TCriteriaField> Taken(CF);
  // Removing a field the criteria no longer holds leaves B's field and its owner link as they
  // were.
  C->RemoveCriteriaField(Taken.get());  // no longer held: nothing changes
  EXPECT_EQ(C->FindCriteriaField(&B, false), Other);
  EXPECT_EQ(Other->GetCriteria(), C.get());
  // The former criteria is freed first; the taken field still works on its own value.
  C.reset();
  EXPECT_TRUE(Taken->AcceptsFieldValue(IntegerValue(3)));
  Taken.reset();  // the sanitizer build checks that nothing freed is read
}

// Whole criteria written and read back.
const std::vector<std::vector<std::string>> kTexts = {
    {},
    {"1-3, 7"},
    {"None", "All"},
    {"", "'-4'-2, 5"},
};

TEST_F(CriteriaTest, TextFormReadsBackToAnEqualCriteria) {
  for (const auto& Values : kTexts) {
    TCriteria C;
    TDataField* Fields[] = {&A, &B};
    for (size_t i = 0; i < Values.size(); ++i) Restrict(C, Fields[i], Values[i]);
    const std::string Text = Written(C);
    TTextStream In(Text);
    std::unique_ptr<TCondition> Back = ReadCondition(In);
    EXPECT_TRUE(Back->IsEqual(&C)) << Text;
    // Writing the read-back criteria must reproduce the text exactly, not only an equal condition.
    EXPECT_EQ(Written(*Back), Text);
  }
  TCriteria Two;
  Restrict(Two, &A, "1");
  Restrict(Two, &Name, "a b");
  const std::string Text = Written(Two);
  // The second field goes on a new line indented past the class name.
  EXPECT_NE(Text.find(")\r\n          TCriteriaField("), std::string::npos) << Text;
  EXPECT_EQ(Written(*std::make_unique<TCriteria>()), "TCriteria()");
}

TEST_F(CriteriaTest, MalformedTextsAreRefused) {
  // The three texts hold a criteria nested as a field, an unterminated criteria field, and a
  // criteria without its closing bracket.
  for (const std::string Text : {"TCriteria(TCriteria())", "TCriteria(TCriteriaField(x",
                                 "TCriteria(TCriteriaField(CriteriaTestA: 1)"}) {
    TTextStream In(Text);
    ExpectMessage([&] { ReadCondition(In); }, "Invalid stream format!", Text);
  }
}

TEST_F(CriteriaTest, PatchesAcceptTheSameRowsAsTheirCriteria) {
  // Random criteria over two fields on the values 0 to 7, checked row by row.
  std::mt19937 Random(14);
  std::uniform_int_distribution<int> Value(0, 7);
  // Kind 0 holds no field, 1 is All, 2 is None, 3 adds single values, and 4 or 5 add intervals, so
  // intervals come up twice as often.
  std::uniform_int_distribution<int> Kind(0, 5);
  TDataRow Row(&Table);
  for (int Round = 0; Round < 200; ++Round) {
    TCriteria C;
    for (TDataField* F : {&A, &B}) {
      const int K = Kind(Random);
      if (K == 0) continue;  // no criteria field
      TCriteriaField* CF = C.GetCriteriaFieldFor(F);
      if (K == 1) CF->SetAll();
      if (K == 2) CF->SetNone();
      // n starts at 0, 1 or 2 and the loop runs while n is at least 0, adding 1 to 3 entries; for
      // kinds 0 to 2 it does not run at all.
      for (int n = Value(Random) % 3; K > 2 && n >= 0; --n) {
        int S = Value(Random);
        int E = Value(Random);
        // Swapping keeps each interval's start at or before its end, so AddInterval never refuses
        // one.
        if (S > E) std::swap(S, E);
        if (K == 3)
          CF->AddValue(IntegerValue(S));
        else
          CF->AddInterval(IntegerValue(S), IntegerValue(E));
      }
    }
    std::unique_ptr<TQuiltPatch> Patch = C.ToQuiltPatch();
    // Every pair of values 0 to 7 for A and B is tried, 64 rows a round; the first mismatch stops
    // the test and prints the criteria and the pair.
    for (int a = 0; a <= 7; ++a) {
      for (int b = 0; b <= 7; ++b) {
        Row.SetFieldValue(&A, IntegerValue(a));
        Row.SetFieldValue(&B, IntegerValue(b));
        ASSERT_EQ(Patch->AcceptsRow(&Row, nullptr), C.AcceptsRow(&Row, nullptr))
            << Written(C) << " at " << a << "," << b;
      }
    }
  }
}

TEST_F(CriteriaTest, CopiesAreIndependent) {
  TCriteria C;
  Restrict(C, &A, "1-3");
  std::unique_ptr<TCondition> Copy = C.CreateCopy();
  EXPECT_TRUE(Copy->IsEqual(&C));
  C.GetCriteriaFieldFor(&A)->AddValue(IntegerValue(9));
  EXPECT_FALSE(Copy->IsEqual(&C));
  auto* CopyC = dynamic_cast<TCriteria*>(Copy.get());
  ASSERT_NE(CopyC, nullptr);
  // The copied criteria field names the copy, not C, as its criteria.
  EXPECT_EQ(CopyC->FindCriteriaField(&A, false)->GetCriteria(), CopyC);
}

struct TranslateCase {
  uint8_t ConflictAction;
  std::string Text;  // what B is restricted to after moving A and B onto B
};

TEST_F(CriteriaTest, TranslatedCopiesSettleConflictsAsTold) {
  // From the expected texts: 0 keeps what the target already holds, 1 takes the incoming field, 2
  // unites them and 3 intersects them; A gives 1-3 and B gives 2-5.
  const TranslateCase Cases[] = {{0, "1-3"}, {1, "2-5"}, {2, "1-5"}, {3, "2-3"}};
  for (const TranslateCase& c : Cases) {
    TCriteria C;
    Restrict(C, &A, "1-3");
    Restrict(C, &B, "2-5");
    TDataField* First = nullptr;
    // The field met first keeps action 1 (nothing to conflict with); the second one asks c's.
    auto Copy = C.CreateFieldTranslatedCopy([&](TDataField* F, uint8_t& Action, bool&) {
      if (!First) First = F;
      // Only the second field met changes Action, since only it meets a restriction already placed
      // on B.
      if (F != First) Action = c.ConflictAction;
      return &B;
    });
    auto* R = dynamic_cast<TCriteria*>(Copy.get());
    // The order in which the fields are met is not fixed here, so when B comes first the actions
    // swap roles: 0 keeps 2-5 and 1 takes 1-3.
    const std::string Expected =
        First == &A ? c.Text
                    : std::vector<std::string>{"2-5", "1-3", "1-5", "2-3"}[c.ConflictAction];
    EXPECT_EQ(R->FindCriteriaField(&B, false)->GetValuesText(), Expected);
    EXPECT_EQ(R->FindCriteriaField(&A, false), nullptr);
  }
  TCriteria C;
  Restrict(C, &A, "1");
  Restrict(C, &B, "2");
  ExpectMessage(
      [&] {
        C.CreateFieldTranslatedCopy([&](TDataField*, uint8_t& Action, bool&) {
          // 7 is outside the actions 0 to 3.
          Action = 7;
          return &B;
        });
      },
      "TCriteria.CreateFieldTranslatedCopy: Unknown ConflictAction!");
  // A nil target drops the restriction; KeepSource keeps the original as well.
  auto Dropped = C.CreateFieldTranslatedCopy([](TDataField*, uint8_t&, bool&) { return nullptr; });
  EXPECT_TRUE(Dropped->IsUnrestricted(&Table));
  TCriteria OnA;
  Restrict(OnA, &A, "4");
  // Keep is set, so A keeps its restriction while a copy also goes onto B: A accepts 4 and not 5,
  // and B refuses 5.
  auto Kept = OnA.CreateFieldTranslatedCopy([&](TDataField*, uint8_t&, bool& Keep) {
    Keep = true;
    return &B;
  });
  EXPECT_TRUE(Kept->AcceptsValue(&A, IntegerValue(4)));
  EXPECT_FALSE(Kept->AcceptsValue(&A, IntegerValue(5)));
  EXPECT_FALSE(Kept->AcceptsValue(&B, IntegerValue(5)));
}

TEST_F(CriteriaTest, AddTranslatedToIntersectsWhatTheTargetRestricts) {
  TCriteria Source;
  Restrict(Source, &A, "1-5");
  Restrict(Source, &Name, "x");  // not a field of the table
  TCriteria Dest;
  Restrict(Dest, &A, "4-9");
  // Intersecting 1-5 into 4-9 leaves 4-5; Name is not a field of the table, so it is not carried
  // over.
  Source.AddTranslatedTo(&Dest, &Table, true);
  EXPECT_EQ(Dest.FindCriteriaField(&A, false)->GetValuesText(), "4-5");
  EXPECT_EQ(Dest.FindCriteriaField(&Name, false), nullptr);
  // Uniting 1-5 into 4-5 gives 1-5.
  Source.AddTranslatedTo(&Dest, &Table, false);
  EXPECT_EQ(Dest.FindCriteriaField(&A, false)->GetValuesText(), "1-5");
  // A target without a restriction of the field takes a copy.
  TCriteria Fresh;
  Fresh.GetCriteriaFieldFor(&A);
  // Fresh holds an empty field for A, which takes a copy of 1-5 rather than becoming All, and the
  // copy belongs to Fresh.
  Source.AddTranslatedTo(&Fresh, &Table, false);
  EXPECT_EQ(Fresh.FindCriteriaField(&A, false)->GetValuesText(), "1-5");
  EXPECT_EQ(Fresh.FindCriteriaField(&A, false)->GetCriteria(), &Fresh);
}

// A criteria field's state as text: its values, or which of the empty, all and none states.
std::string State(const TCriteriaField* CF) {
  // "(none held)" stands for a criteria that no longer holds a field for the one asked about.
  if (!CF) return "(none held)";
  if (CF->All()) return "All";
  if (CF->IsNone()) return "None";
  if (CF->IsEmpty()) return "Empty";
  return CF->GetValuesText();
}

// Operations of a criteria whose argument is the criteria itself (OfCriteria) or one of its
// fields; each acts as on a copy of the argument.
struct AliasCase {
  const char* Name;
  bool OfCriteria;
  // Run gets the criteria to change, the argument of the operation and the table the translation
  // walks.
  std::function<void(TCriteria& Dest, TCondition& Argument, TDataTable& Table)> Run;
};

// The argument added translated to Dest, intersected or united.
AliasCase AddTranslatedCase(const char* Name, bool OfCriteria, bool Intersect) {
  return {Name, OfCriteria, [Intersect](TCriteria& D, TCondition& Arg, TDataTable& T) {
            // Intersect is captured by value, so each returned case keeps its own choice.
            static_cast<TNiceCondition&>(Arg).AddTranslatedTo(&D, &T, Intersect);
          }};
}

// Each case runs once with a copy of the argument and once with the argument taken from Dest
// itself; A must end in the same state both ways, while B keeps 3 and A's field, when one is held,
// still belongs to Dest.
TEST_F(CriteriaTest, OperationsWithTheirOwnCriteriaOrFieldActAsOnACopy) {
  const AliasCase Cases[] = {
      AddTranslatedCase("field added translated, united", false, false),
      AddTranslatedCase("field added translated, intersected", false, true),
      AddTranslatedCase("criteria added translated, united", true, false),
      AddTranslatedCase("criteria added translated, intersected", true, true),
      {"field set", false,
       [](TCriteria& D, TCondition& Arg, TDataTable&) {
         auto& CF = static_cast<TCriteriaField&>(Arg);
         // The criteria field is set back onto the very criteria that holds it.
         D.SetCriteriaField(CF.Field(), &CF);
       }},
  };
  for (const char* Values : {"", "All", "1-5", "2, 7-8"}) {
    for (const AliasCase& c : Cases) {
      // Expected: the same operation with a copy of the argument.
      TCriteria Expected;
      Restrict(Expected, &A, Values);
      Restrict(Expected, &B, "3");
      // The copy is taken before Run, so the expected result uses the argument as it was.
      std::unique_ptr<TCondition> Copy = c.OfCriteria
                                             ? Expected.CreateCopy()
                                             : Expected.FindCriteriaField(&A, false)->CreateCopy();
      c.Run(Expected, *Copy, Table);

      TCriteria Dest;
      Restrict(Dest, &A, Values);
      Restrict(Dest, &B, "3");
      // Own is Dest itself or Dest's own field for A.
      TCondition& Own = c.OfCriteria ? static_cast<TCondition&>(Dest)
                                     : static_cast<TCondition&>(*Dest.FindCriteriaField(&A, false));
      c.Run(Dest, Own, Table);
      const std::string What = std::string(c.Name) + " of '" + Values + "'";
      EXPECT_EQ(State(Dest.FindCriteriaField(&A, false)),
                State(Expected.FindCriteriaField(&A, false)))
          << What;
      EXPECT_EQ(State(Dest.FindCriteriaField(&B, false)), "3") << What;
      if (TCriteriaField* CF = Dest.FindCriteriaField(&A, false)) {
        EXPECT_EQ(CF->GetCriteria(), &Dest) << What;
      }
    }
  }
}

TEST_F(CriteriaTest, ACriteriaFieldCombinedWithItselfKeepsItsValues) {
  // The values cover empty, All, an interval and mixed entries.
  for (const char* Values : {"", "All", "1-5", "2, 7-8"}) {
    TCriteria C;
    Restrict(C, &A, Values);
    TCriteriaField* CF = C.FindCriteriaField(&A, false);
    const std::string Before = State(CF);
    CF->UnionAddFrom(CF);
    const std::string AfterUnion = State(CF);
    CF->IntersectWith(CF);
    const std::string AfterIntersection = State(CF);
    CF->CopyFrom(CF);
    CF->AddTranslatedFrom(true, CF);
    CF->AddTranslatedFrom(false, CF);
    // United with itself an empty field accepts any value, as with any other empty one.
    EXPECT_EQ(AfterUnion, std::string(Values).empty() ? "All" : Before) << Values;
    EXPECT_EQ(AfterIntersection, AfterUnion) << Values;
    EXPECT_EQ(State(CF), AfterUnion) << Values;
  }
}

TEST_F(CriteriaTest, KeyValueQueries) {
  TCriteria C;
  Restrict(C, &A, "5");
  Restrict(C, &B, "1-2");
  TValue V;
  // A holds the single value 5, B holds an interval, and Name holds no field at all, so only A
  // gives an only value.
  ASSERT_TRUE(C.GetOnlyValue(&A, V));
  EXPECT_EQ(ValueAsString(V), "5");
  EXPECT_FALSE(C.GetOnlyValue(&B, V));
  EXPECT_FALSE(C.GetOnlyValue(&Name, V));
  // Name has no field and accepts anything, while B's 1-2 refuses 3.
  EXPECT_TRUE(C.AcceptsValue(&Name, IntegerValue(1)));
  EXPECT_FALSE(C.AcceptsValue(&B, IntegerValue(3)));
  int Calls = 0;
  // The callback runs once for each held field, and Any is false for each because both A and B
  // restrict.
  C.ForEachField([&](TDataField*, bool Any) {
    ++Calls;
    EXPECT_FALSE(Any);
  });
  EXPECT_EQ(Calls, 2);
  bool Owned = true;
  // A criteria is already one, so it returns itself and the caller owns nothing new.
  EXPECT_EQ(C.GetAsCriteria(Owned), &C);
  EXPECT_FALSE(Owned);
}

TEST(ListUtils, CopyFreeAndInsert) {
  platform::rtl::TList From;
  platform::rtl::TList To;
  // Null source and null target lists are each refused with their own message.
  ExpectMessage([&] { CopyListContent(nullptr, &To); },
                "CopyListContent: Invalid parameter: FromList = nil");
  ExpectMessage([&] { CopyListContent(&From, nullptr); },
                "CopyListContent: Invalid parameter: ToList = nil");
  std::vector<int> Order;
  struct TTracked : platform::rtl::TObject {
    TTracked(std::vector<int>& O, int I) : Order(O), Id(I) {}
    ~TTracked() override { Order.push_back(Id); }
    std::vector<int>& Order;
    int Id;
  };
  // Each tracked object records its Id in Order when it is destroyed.
  for (int i = 0; i < 3; ++i) From.Add(new TTracked(Order, i));
  CopyListContent(&From, &To);
  EXPECT_EQ(To.Count(), 3);
  // The copy holds the same pointers, not new objects.
  EXPECT_EQ(To.Get(2), From.Get(2));
  // Clearing To frees nothing: only FreeListContent below adds to Order.
  To.Clear();
  FreeListContent(&From);
  // Objects are freed from the last to the first, and the list is left empty.
  EXPECT_EQ(Order, (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(From.Count(), 0);

  platform::rtl::TList Items;
  int X = 0;
  int Y = 0;
  // The predicate tells whether an item is already present; the Duplicates mode decides what
  // happens then.
  TFieldList List{&Items, platform::rtl::TDuplicates::dupError,
                  [&](void* Item) { return Items.IndexOf(Item) >= 0; }};
  FieldListInsert(List, 0, &X);
  FieldListInsert(List, 0, &Y);
  EXPECT_EQ(Items.Get(0), &Y);
  // With dupError a present item is refused with a message.
  ExpectMessage([&] { FieldListInsert(List, 0, &X); }, "FieldList doesn't allow duplicates!");
  List.Duplicates = platform::rtl::TDuplicates::dupIgnore;
  // With dupIgnore a present item is skipped, so the count stays 2.
  FieldListInsert(List, 0, &X);
  EXPECT_EQ(Items.Count(), 2);
  List.Duplicates = platform::rtl::TDuplicates::dupAccept;
  // With dupAccept the present item is inserted again at the given index.
  FieldListInsert(List, 1, &X);
  EXPECT_EQ(Items.Count(), 3);
  EXPECT_EQ(Items.Get(1), &X);
}

}  // namespace
}  // namespace translator
