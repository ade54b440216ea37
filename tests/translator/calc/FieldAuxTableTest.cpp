#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CacheTable.h"
#include "platform/rtl/Classes.h"
#include "support/MessageOf.h"
#include "translator/conditions/Criteria.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/rows/DataRowList.h"
#include "translator/tables/DataField.h"
#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"

namespace translator {
namespace {

using platform::rtl::EAssertionFailed;
using platform::rtl::TStringList;
using testing::TCacheTable;
using testsupport::MessageOf;

using CityList = std::vector<std::string>;

struct ValueListCase {
  const char* Field;           // whose value list
  const char* Pinned;          // the country the field's Criteria pins, or none
  const char* ConditionField;  // "" for no condition
  std::vector<std::string> ConditionValues;
  CityList Expected;
};

// A front table's key City draws its values from the auxiliary table Cities (key City, fields
// Country and Size), whose cache holds four rows; Delivery is another front key that looks its
// values up through City. Note belongs to the front table only.
class AuxTable : public ::testing::Test {
 protected:
  AuxTable() {
    City = std::make_unique<TKeyField>("AuxCity", GetStringType(10, true));
    Country = std::make_unique<TDataField>("AuxCountry", GetStringType(2, true));
    Size = std::make_unique<TDataField>("AuxSize", IntegerType);
    Note = std::make_unique<TDataField>("AuxNote", GetStringType(10, true));
    Delivery = std::make_unique<TKeyField>("AuxDelivery", GetStringType(10, true));
    Cities = TDataTable::CreateTable<TCacheTable>("", nullptr, {City.get()},
                                                  {Country.get(), Size.get()});
    AddCity("Oslo", "NO", 1);
    AddCity("Bergen", "NO", 2);
    AddCity("Lund", "SE", 3);
    AddCity("Malmo", "SE", 4);
    City->SetAuxTable(Cities.get());
    Delivery->SetLookupKey(City.get());
    Delivery->SetAuxTable(Cities.get());
  }

  TDataRow* AddCity(const char* Name, const char* Land, int Rank) {
    return Cities->AddRow({StringValue(Name), StringValue(Land), IntegerValue(Rank)});
  }
  TDataField* FieldNamed(const std::string& Name) {
    for (TDataField* F : std::vector<TDataField*>{City.get(), Country.get(), Size.get(), Note.get(),
                                                  Delivery.get()})
      if (F->FieldName() == "Aux" + Name) return F;
    ADD_FAILURE() << Name;
    return nullptr;
  }
  // A patch restricting the named field to Values (texts converted to the field's type).
  std::unique_ptr<TQuiltPatch> Patch(const std::string& Name,
                                     const std::vector<std::string>& Values) {
    auto Result = std::make_unique<TQuiltPatch>();
    if (Name.empty()) return Result;
    TDataField* Field = FieldNamed(Name);
    TQuiltField* QF = Result->FindOrCreateQuiltField(Field);
    for (const std::string& V : Values)
      QF->AddValue(Field->DataType()->ConvertValue(StringValue(V)));
    return Result;
  }
  void PinCountry(TDataField* Field, const char* Land) {
    if (Land != nullptr) Field->SetCriteria(Patch("Country", {Land}).release());
  }
  // The cities of the rows in List, in order.
  static std::vector<std::string> CitiesOf(const platform::rtl::TStrings& List) {
    std::vector<std::string> Result;
    for (int i = 0; i < List.Count(); ++i) {
      auto* Row = dynamic_cast<TAbstractRow*>(List.GetObject(i));
      Result.push_back(Row != nullptr ? ValueAsString(Row->GetIndexValue(0)) : List.Get(i));
    }
    return Result;
  }

  // Fetches C's value list with Fetch (GetRows or GetRowsUnfiltered) and compares its cities.
  void ExpectValueList(const ValueListCase& C,
                       void (TDataField::*Fetch)(platform::rtl::TStrings*, TCondition*)) {
    TDataField* Field = FieldNamed(C.Field);
    PinCountry(Field, C.Pinned);
    std::unique_ptr<TQuiltPatch> Condition;
    if (*C.ConditionField) Condition = Patch(C.ConditionField, C.ConditionValues);
    TDataRowList Rows;
    (Field->*Fetch)(&Rows, Condition.get());
    EXPECT_EQ(CitiesOf(Rows), C.Expected)
        << C.Field << " pinned " << (C.Pinned ? C.Pinned : "-") << " on " << C.ConditionField;
    Field->SetCriteria<TQuiltPatch>(nullptr);
  }

  // Fields first: the table goes before them, and they let go of it.
  std::unique_ptr<TKeyField> City;
  std::unique_ptr<TDataField> Country, Size, Note;
  std::unique_ptr<TKeyField> Delivery;
  std::unique_ptr<TCacheTable> Cities;
};

// ---- Value lists ------------------------------------------------------------------------

TEST_F(AuxTable, GetRowsTranslatesTheConditionAndAppliesTheCriteria) {
  const ValueListCase Cases[] = {
      {"City", nullptr, "", {}, {"Bergen", "Lund", "Malmo", "Oslo"}},
      {"City", "NO", "", {}, {"Bergen", "Oslo"}},
      // Its own lookup key: the condition is already on the auxiliary key, and taken alone.
      {"City", "NO", "City", {"Lund", "Oslo"}, {"Lund", "Oslo"}},
      {"Delivery", nullptr, "Delivery", {"Lund"}, {"Lund"}},
      // A restriction on the lookup key itself is not the field's and is dropped.
      {"Delivery", nullptr, "City", {"Lund"}, {"Bergen", "Lund", "Malmo", "Oslo"}},
      {"Delivery", "NO", "City", {"Lund"}, {"Bergen", "Oslo"}},
      {"Delivery", nullptr, "Country", {"SE"}, {"Lund", "Malmo"}},
      // Both a condition and a Criteria: the rows that satisfy both.
      {"Delivery", "NO", "Size", {"2", "3"}, {"Bergen"}},
      {"Delivery", "SE", "Delivery", {"Oslo", "Lund"}, {"Lund"}},
  };
  for (const ValueListCase& C : Cases) ExpectValueList(C, &TDataField::GetRows);
}

TEST_F(AuxTable, GetRowsUnfilteredTakesTheConditionAsItIs) {
  const ValueListCase Cases[] = {
      {"Delivery", nullptr, "", {}, {"Bergen", "Lund", "Malmo", "Oslo"}},
      {"Delivery", "NO", "", {}, {"Bergen", "Oslo"}},
      // Not dropped, as GetRows would: the condition is not translated.
      {"Delivery", nullptr, "City", {"Lund"}, {"Lund"}},
      {"Delivery", nullptr, "Country", {"SE"}, {"Lund", "Malmo"}},
      {"Delivery", "NO", "Size", {"1", "3"}, {"Oslo"}},
      {"City", "SE", "City", {"Oslo", "Lund"}, {"Lund"}},
  };
  for (const ValueListCase& C : Cases) ExpectValueList(C, &TDataField::GetRowsUnfiltered);
}

TEST_F(AuxTable, ValueListsAppendToWhatResultsHold) {
  TStringList Rows;
  Rows.Add("kept");
  auto Condition = Patch("Country", {"SE"});
  Delivery->GetRows(&Rows, Condition.get());
  Delivery->GetRowsUnfiltered(&Rows, Condition.get());
  EXPECT_EQ(CitiesOf(Rows), (CityList{"kept", "Lund", "Malmo", "Lund", "Malmo"}));
}

TEST_F(AuxTable, ValueListsWithoutResultsFailTheirAssertion) {
  for (bool Unfiltered : {false, true}) {
    const std::string Message = MessageOf<EAssertionFailed>([&] {
      if (Unfiltered)
        City->GetRowsUnfiltered(nullptr, nullptr);
      else
        City->GetRows(nullptr, nullptr);
    });
    EXPECT_EQ(Message.rfind("TDataField.GetRows: Results <> nil (", 0), 0u) << Message;
  }
}

TEST(AuxTableWithoutCache, APlainTableOffersNoRowsAndNeverChanges) {
  TKeyField Key("PlainAuxKey", IntegerType);
  TDataField Value("PlainAuxValue", IntegerType);
  auto Plain = TDataTable::CreateTable("", nullptr, {&Key}, {&Value});
  Key.SetAuxTable(Plain.get());
  TStringList Rows;
  Key.GetRows(&Rows, nullptr);
  Key.GetRowsUnfiltered(&Rows, nullptr);
  EXPECT_EQ(Rows.Count(), 0);
  EXPECT_FALSE(Key.AuxStorageChangedSince(1));
  Key.RefillType = rtNever;
  EXPECT_FALSE(Key.NeedsRefill(nullptr, nullptr, 1));
}

// ---- Dependent fields --------------------------------------------------------------------

TEST_F(AuxTable, DependentFieldsAreTheFieldsTheCriteriaLeavesOpen) {
  struct Case {
    const char* Pinned;
    std::vector<TDataField*> Dependents;
  };
  const Case Cases[] = {{nullptr, {Country.get(), Size.get()}}, {"NO", {Size.get()}}};
  for (const Case& C : Cases) {
    PinCountry(City.get(), C.Pinned);
    std::vector<TDataField*> Found;
    for (int i = 0; i < City->GetDependentFieldCount(); ++i)
      Found.push_back(City->GetDependentField(i));
    EXPECT_EQ(Found, C.Dependents) << (C.Pinned ? C.Pinned : "-");
    EXPECT_EQ(City->GetDependentField(static_cast<int>(C.Dependents.size())), nullptr);
    EXPECT_EQ(City->IsDependentField(Country.get()), C.Pinned == nullptr);
    EXPECT_EQ(City->FindDependentOf(Size.get()), Size.get());
    // A pinned field has no dependent.
    EXPECT_EQ(City->FindDependentOf(Country.get()), C.Pinned ? nullptr : Country.get());
    City->SetCriteria<TQuiltPatch>(nullptr);
  }
}

TEST(AuxTableFreedField, AFreedFieldOfALockedTableIsNoDependentField) {
  TKeyField Key("FreedAuxKey", IntegerType);
  auto Gone = std::make_unique<TDataField>("FreedAuxGone", IntegerType);
  TDataField Kept("FreedAuxKept", IntegerType);
  auto Aux = TDataTable::CreateTable<TCacheTable>("", nullptr, {&Key}, {Gone.get(), &Kept});
  Aux->Cache();  // locks the table: the freed field leaves an empty slot
  Key.SetAuxTable(Aux.get());
  Gone.reset();
  ASSERT_EQ(Key.GetDependentFieldCount(), 1);
  EXPECT_EQ(Key.GetDependentField(0), &Kept);
}

// ---- Refill ------------------------------------------------------------------------------

// A field that fills its value lists itself, and says so.
class TOwnListField : public TKeyField {
 public:
  using TKeyField::TKeyField;
  bool HasOwnGetRows() override { return true; }
  void GetRowsForRow(platform::rtl::TStrings* Results, TDataTable*, TAbstractRow*,
                     TCondition*) override {
    Results->Add("own");
  }
};

TEST_F(AuxTable, CriteriaChangedComparesOnTheAuxiliaryFieldsOnly) {
  auto Norway = Patch("Country", {"NO"});
  auto Sweden = Patch("Country", {"SE"});
  auto NorwayWithNote = Patch("Country", {"NO"});
  NorwayWithNote->FindOrCreateQuiltField(Note.get())->AddValue(StringValue("x"));
  // A criteria gives a quilt of its own that the comparison frees.
  TCriteria NorwayCriteria;
  NorwayCriteria.GetCriteriaFieldFor(Country.get())->AddValue(StringValue("NO"));
  struct Case {
    TCondition* Old;
    TCondition* New;
    bool Changed;
  };
  const Case Cases[] = {
      {nullptr, Norway.get(), true},
      {Norway.get(), nullptr, true},
      {Norway.get(), Norway.get(), false},
      {Norway.get(), Sweden.get(), true},
      {Norway.get(), NorwayWithNote.get(), false},
      {&NorwayCriteria, Norway.get(), false},
      {&NorwayCriteria, Sweden.get(), true},
  };
  for (size_t i = 0; i < std::size(Cases); ++i)
    EXPECT_EQ(City->CriteriaChanged(Cases[i].Old, Cases[i].New), Cases[i].Changed) << i;

  // Without an auxiliary table, always.
  EXPECT_TRUE(Note->CriteriaChanged(Norway.get(), Norway.get()));
  EXPECT_FALSE(City->HasOwnGetRows());
}

TEST(AuxTableOwnList, AFieldWithItsOwnListAlwaysCountsTheCriteriaAsChanged) {
  TOwnListField Own("AuxOwnKey", IntegerType);
  TDataField Value("AuxOwnValue", IntegerType);
  auto Table = TDataTable::CreateTable<TCacheTable>("", nullptr, {&Own}, {&Value});
  Own.SetAuxTable(Table.get());
  TQuiltPatch Same;
  EXPECT_TRUE(Own.CriteriaChanged(&Same, &Same));
  TStringList Rows;
  Own.GetRowsForRow(&Rows, Table.get(), nullptr, nullptr);
  EXPECT_EQ(Rows.Count(), 1);
}

TEST_F(AuxTable, NeedsRefillAfterTheCacheChangesAndNotBefore) {
  auto Norway = Patch("Country", {"NO"});
  auto Sweden = Patch("Country", {"SE"});
  struct Case {
    TRefillType Refill;
    TCondition* Old;
    TCondition* New;
    bool CacheChanges;
    bool Expected;
  };
  const Case Cases[] = {
      {rtAlways, Norway.get(), Norway.get(), false, true},
      {rtNever, Norway.get(), Sweden.get(), false, false},
      {rtNever, Norway.get(), Norway.get(), true, true},
      {rtDependentChange, Norway.get(), Norway.get(), false, false},
      {rtDependentChange, Norway.get(), Sweden.get(), false, true},
      {rtDependentChange, Norway.get(), Norway.get(), true, true},
      {rtDependentChange, nullptr, Norway.get(), false, true},
  };
  int Added = 0;
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    City->RefillType = C.Refill;
    const TChangeStamp Since = Cities->Cache()->ChangeTime();
    if (C.CacheChanges) AddCity(("New" + std::to_string(++Added)).c_str(), "DK", 9);
    EXPECT_EQ(City->NeedsRefill(C.Old, C.New, Since), C.Expected) << i;
  }
  // A list never fetched (stamp 0) is not stale by the cache.
  City->RefillType = rtNever;
  AddCity("Aarhus", "DK", 9);
  EXPECT_FALSE(City->NeedsRefill(nullptr, nullptr, 0));
}

TEST_F(AuxTable, EveryChangeOfTheCacheMovesItsChangeTimeOn) {
  // Changes within one clock tick still count: the stamps strictly increase.
  TRowStorage* Cache = Cities->Cache();
  TDataRow* Row = AddCity("Aarhus", "DK", 5);
  const std::vector<std::function<void()>> Changes = {
      [&] { AddCity("Odense", "DK", 6); },
      [&] { Row->SetFieldValue(Size.get(), IntegerValue(7)); },
      [&] { Row->Delete(true); },
  };
  for (size_t i = 0; i < Changes.size(); ++i) {
    const TChangeStamp Before = Cache->ChangeTime();
    EXPECT_FALSE(City->AuxStorageChangedSince(Before)) << i;
    Changes[i]();
    EXPECT_GT(Cache->ChangeTime(), Before) << i;
    EXPECT_TRUE(City->AuxStorageChangedSince(Before)) << i;
  }
}

// ---- Translation onto the auxiliary table -------------------------------------------------

TEST(AuxTableTranslation, RestrictionsMoveOntoTheAuxiliaryFields) {
  // Aux keys Region and Code, fields Name and Alias (Alias looks up through Name); the front
  // field Part looks its values up through Code; the Criteria pins Name, so that Alias is the
  // one dependent field and Name is left to it.
  TKeyField Region("TrRegion", IntegerType), Code("TrCode", IntegerType);
  TDataField Name("TrName", GetStringType(10, true)), Alias("TrAlias", GetStringType(10, true));
  TDataField Outside("TrOutside", IntegerType);
  TKeyField Part("TrPart", IntegerType);
  Alias.SetLookupKey(&Name);
  auto Aux = TDataTable::CreateTable<TCacheTable>("", nullptr, {&Region, &Code}, {&Name, &Alias});
  Part.SetLookupKey(&Code);
  Part.SetAuxTable(Aux.get());
  auto Pin = std::make_unique<TQuiltPatch>();
  Pin->FindOrCreateQuiltField(&Name)->AddValue(StringValue("n"));
  Part.SetCriteria(Pin.release());
  ASSERT_EQ(Part.GetDependentFieldCount(), 1);
  ASSERT_EQ(Part.GetDependentField(0), &Alias);
  struct Case {
    TDataField* Field;
    TDataField* Expected;
  };
  const Case Cases[] = {
      {&Region, &Region},    // a leading key stays
      {&Part, &Code},        // the field itself: its lookup key
      {&Code, nullptr},      // its lookup key: dropped
      {&Alias, &Name},       // a dependent field: its lookup key, which the table has
      {&Outside, &Outside},  // not the auxiliary table's: stays
      {&Name, nullptr},      // a field a dependent field looks up: dropped
  };
  for (const Case& C : Cases) {
    uint8_t Conflict = 0;
    bool Keep = true;
    EXPECT_EQ(Part.TranslateToAuxField(C.Field, Conflict, Keep), C.Expected)
        << C.Field->FieldName();
    EXPECT_EQ(Conflict, 3) << C.Field->FieldName();
    EXPECT_FALSE(Keep) << C.Field->FieldName();
  }
}

// ---- Criteria on a key through its auxiliary table ---------------------------------------

TEST_F(AuxTable, ACriteriaOnDependentFieldsBecomesTheKeysOfTheMatchingRows) {
  struct Case {
    const char* Pinned;  // City's own Criteria
    bool Intersect;
    std::vector<std::pair<const char*, std::vector<std::string>>> Criteria;
    std::string Expected;  // the criteria field's values text
  };
  const Case Cases[] = {
      // A dependent field restricted: the keys of the auxiliary rows the criteria accepts.
      {nullptr, true, {{"Country", {"SE"}}}, "Lund, Malmo"},
      {nullptr, true, {{"Country", {"SE"}}, {"City", {"Lund", "Oslo"}}}, "Lund"},
      {nullptr, true, {{"Size", {"9"}}}, "None"},
      // No dependent field restricted: the criteria's own entry for the key.
      {nullptr, true, {{"City", {"Oslo"}}}, "Oslo"},
      {nullptr, true, {{"Note", {"x"}}}, ""},
      // Country pinned by City's Criteria is no dependent field.
      {"NO", true, {{"Country", {"SE"}}, {"City", {"Bergen"}}}, "Bergen"},
      // United: only the entry for the key counts.
      {nullptr, false, {{"Country", {"SE"}}, {"City", {"Oslo"}}}, "Oslo"},
  };
  for (size_t i = 0; i < std::size(Cases); ++i) {
    const Case& C = Cases[i];
    PinCountry(City.get(), C.Pinned);
    TCriteria Criteria;
    for (const auto& [Name, Values] : C.Criteria) {
      TDataField* Field = FieldNamed(Name);
      for (const std::string& V : Values)
        Criteria.GetCriteriaFieldFor(Field)->AddValue(
            Field->DataType()->ConvertValue(StringValue(V)));
    }
    std::unique_ptr<TCriteriaField> Result =
        TCriteriaField::CreateForCondition(City.get(), &Criteria, C.Intersect);
    EXPECT_EQ(Result->Field(), City.get()) << i;
    EXPECT_EQ(Result->GetValuesText(), C.Expected) << i;
    City->SetCriteria<TQuiltPatch>(nullptr);
  }
}

}  // namespace
}  // namespace translator
