/*
 * Tests of TValueList, a list whose items each hold a text, a value and an object pointer, with
 * values converted to the list's data type, kept in order when the list is sorted and checked
 * against a duplicates rule. Fill and Ints build integer lists and read their values back in index
 * order, and ExpectRaises checks both the exception type and its message. The cases cover
 * conversion, duplicates, Find and IndexOfValue, sorting, refusals on sorted lists, index checks,
 * capacity growth and Assign. Two long cases compare a sorted list against a std::vector kept
 * sorted with std::lower_bound.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "translator/values/NumericType.h"
#include "translator/values/StringType.h"
#include "translator/values/ValueList.h"

namespace translator {
namespace {

using platform::rtl::EAssertionFailed;
using platform::rtl::EConvertError;
using platform::rtl::EStringListError;
using platform::rtl::Exception;
using platform::rtl::TObject;
using platform::rtl::TStringList;

// Typed lists here use the integer type, so comparing DataType() or a value's DataType with this
// pointer checks that the same type object is used.
const TDataType* Int() { return IntegerType; }

// A sorted integer list holding Values, with the given duplicates rule.
void Fill(TValueList& List, const std::vector<int>& Values, TDuplicates Dup, bool Sorted = true) {
  // The duplicates rule is set before any value is added, so every add is judged by it; with
  // Sorted true, values given in any order end up ascending.
  List.SetDuplicates(Dup);
  List.SetSorted(Sorted);
  for (int v : Values) List.AddValue(IntegerValue(v));
}

// Values are read in index order, so comparing the result with a vector checks both the contents
// and their order.
std::vector<int> Ints(const TValueList& List) {
  std::vector<int> result;
  for (int i = 0; i < List.Count(); ++i) result.push_back(ValueAsInteger(List.GetValue(i)));
  return result;
}

template <class E>
void ExpectRaises(const std::function<void()>& Action, const std::string& Message,
                  const std::string& What) {
  // An exception of another type than E is not caught here and leaves the test, which gtest
  // reports as a failure.
  try {
    Action();
    ADD_FAILURE() << What << ": no exception";
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), Message) << What;
  }
}

TEST(ValueList, StartsEmptyUnsortedAndIgnoringDuplicates) {
  // A list made with a type starts with no items and no allocated capacity.
  TValueList list(Int());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(list.Duplicates(), TDuplicates::dupIgnore);
  EXPECT_EQ(list.DataType(), Int());
}

TEST(ValueList, AddConvertsTheTextToTheListsType) {
  TValueList list(Int());
  // Add returns the new index. Get keeps the text as given, while GetValue holds the value
  // converted to the integer type.
  EXPECT_EQ(list.Add("42"), 0);
  EXPECT_EQ(list.Get(0), "42");
  EXPECT_EQ(list.GetValue(0).DataType, Int());
  EXPECT_EQ(ValueAsInteger(list.GetValue(0)), 42);
  // Both failed conversions leave Count at 1, so nothing is stored on failure.
  EXPECT_THROW(list.Add("abc"), EConvertError);
  EXPECT_THROW(list.Insert(0, "abc"), EConvertError);
  EXPECT_EQ(list.Count(), 1);

  TValueList untyped;
  // An untyped list keeps the text as a string value.
  untyped.Add("abc");
  EXPECT_EQ(ValueAsString(untyped.GetValue(0)), "abc");
}

// A text that is not a number fails in the integer type's conversion before anything is
// stored, in sorted and unsorted lists alike.
TEST(ValueList, ConversionErrorsLeaveTheListUnchanged) {
  // IndexOfValue is among the cases because it converts the sought value before it searches.
  for (const bool sorted : {false, true}) {
    TValueList list(Int());
    Fill(list, {1, 3}, TDuplicates::dupAccept, sorted);
    const struct {
      const char* what;
      std::function<void()> action;
    } cases[] = {
        {"Add", [&] { list.Add("abc"); }},
        {"AddObject", [&] { list.AddObject("abc", nullptr); }},
        {"AddValue", [&] { list.AddValue(StringValue("abc")); }},
        {"AddValueObject", [&] { list.AddValueObject("x", StringValue("abc"), nullptr); }},
        {"IndexOfValue", [&] { list.IndexOfValue(StringValue("abc")); }},
    };
    for (const auto& c : cases) {
      EXPECT_THROW(c.action(), EConvertError) << c.what << (sorted ? " sorted" : " unsorted");
      EXPECT_EQ(Ints(list), (std::vector<int>{1, 3})) << c.what;
    }
  }
}

// Adding 3 or 4 to the sorted list 1, 3, 5 under each duplicates rule.
TEST(ValueList, SortedAddFollowsTheDuplicatesRule) {
  struct Case {
    TDuplicates dup;
    int added;
    int expectedIndex;
    std::vector<int> expected;
  };
  // Fill turns 5, 1, 3 into 1, 3, 5. dupIgnore adding 3 returns 1, the index of the existing 3,
  // and changes nothing. dupAccept adding 3 also returns 1, because the new 3 goes before its
  // equal. dupError adding 6, which is absent, appends it at 3.
  const Case cases[] = {
      {TDuplicates::dupIgnore, 3, 1, {1, 3, 5}},    {TDuplicates::dupIgnore, 4, 2, {1, 3, 4, 5}},
      {TDuplicates::dupAccept, 3, 1, {1, 3, 3, 5}}, {TDuplicates::dupAccept, 0, 0, {0, 1, 3, 5}},
      {TDuplicates::dupError, 6, 3, {1, 3, 5, 6}},
  };
  for (const Case& c : cases) {
    TValueList list(Int());
    Fill(list, {5, 1, 3}, c.dup);
    TObject object;
    EXPECT_EQ(list.AddValueObject("new", IntegerValue(c.added), &object), c.expectedIndex)
        << static_cast<int>(c.dup) << " add " << c.added;
    EXPECT_EQ(Ints(list), c.expected) << static_cast<int>(c.dup) << " add " << c.added;
  }
}

TEST(ValueList, RefusedDuplicateLeavesTheListUnchanged) {
  TValueList list(Int());
  // The refusal carries the message "SDuplicateString". Add("5") converts the text first and is
  // then refused as a duplicate.
  Fill(list, {1, 3, 5}, TDuplicates::dupError);
  ExpectRaises<EStringListError>([&] { list.AddValue(IntegerValue(3)); }, "SDuplicateString",
                                 "AddValue");
  ExpectRaises<EStringListError>([&] { list.Add("5"); }, "SDuplicateString", "Add");
  EXPECT_EQ(Ints(list), (std::vector<int>{1, 3, 5}));
}

// An ignored duplicate keeps its own text and object, whichever way it is added.
TEST(ValueList, IgnoredDuplicateKeepsItsObject) {
  TValueList list(Int());
  list.SetSorted(true);
  TObject first, second;
  // The sorted list keeps the first item with its text "7" and object &first. Both later adds
  // return 0, the existing index, and store nothing.
  list.AddObject("7", &first);
  EXPECT_EQ(list.AddObject("7", &second), 0);
  EXPECT_EQ(list.AddValueObject("seven", IntegerValue(7), &second), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.GetObject(0), &first);
  EXPECT_EQ(list.Get(0), "7");
}

// Find on sorted lists: the found index or the insertion place.
TEST(ValueList, FindSearchesASortedListByValue) {
  struct Case {
    std::vector<int> values;
    TDuplicates dup;
    int sought;
    bool found;
    int index;
  };
  // On 1, 3, 3, 3, 5, seeking 3 finds index 1, the first of the equals. A value that is absent
  // gives its insertion place: 0 goes at 0, 4 goes at 4 before the 5, and 9 goes at 5, past the
  // end. An empty list gives false and 0.
  const Case cases[] = {
      {{}, TDuplicates::dupIgnore, 3, false, 0},
      {{1, 3, 3, 3, 5}, TDuplicates::dupAccept, 3, true, 1},
      {{1, 3, 3, 3, 5}, TDuplicates::dupAccept, 0, false, 0},
      {{1, 3, 3, 3, 5}, TDuplicates::dupAccept, 4, false, 4},
      {{1, 3, 3, 3, 5}, TDuplicates::dupAccept, 9, false, 5},
      {{1, 3, 5}, TDuplicates::dupIgnore, 5, true, 2},
      {{1, 3, 5}, TDuplicates::dupError, 1, true, 0},
  };
  for (const Case& c : cases) {
    TValueList list(Int());
    list.SetDuplicates(TDuplicates::dupAccept);
    Fill(list, c.values, TDuplicates::dupAccept);
    // The case's rule is set only after filling, because dupIgnore or dupError would have refused
    // the repeated 3s; Find then searches under that rule.
    list.SetDuplicates(c.dup);
    int index = -1;
    EXPECT_EQ(list.Find(IntegerValue(c.sought), index), c.found) << c.sought;
    EXPECT_EQ(index, c.index) << c.sought;
  }
  // With dupIgnore the search stops at whichever equal value it meets first.
  TValueList list(Int());
  Fill(list, {1, 3, 3, 3, 5}, TDuplicates::dupAccept);
  list.SetDuplicates(TDuplicates::dupIgnore);
  int index = -1;
  EXPECT_TRUE(list.Find(IntegerValue(3), index));
  EXPECT_EQ(ValueAsInteger(list.GetValue(index)), 3);
}

TEST(ValueList, FindOnAnUnsortedListIsRefused) {
  // Find needs a sorted list and raises even when the value is present.
  TValueList list(Int());
  list.Add("1");
  int index;
  ExpectRaises<Exception>([&] { list.Find(IntegerValue(1), index); },
                          "TValueList.Find: Shouldn't use Find if list isn't sorted!", "Find");
}

// IndexOfValue converts first, then searches by binary search or linearly.
TEST(ValueList, IndexOfValueOnSortedAndUnsortedLists) {
  struct Case {
    bool sorted;
    TValue sought;
    int expected;
  };
  // An unsorted list is searched linearly and a sorted one by Find. StringValue("3") is converted
  // to 3 before comparing, and the absent 4 gives -1.
  const Case cases[] = {
      {false, IntegerValue(3), 1}, {false, StringValue("3"), 1}, {false, IntegerValue(4), -1},
      {true, IntegerValue(3), 1},  {true, StringValue("5"), 2},  {true, IntegerValue(4), -1},
  };
  for (const Case& c : cases) {
    TValueList list(Int());
    Fill(list, {1, 3, 5}, TDuplicates::dupIgnore, c.sorted);
    EXPECT_EQ(list.IndexOfValue(c.sought), c.expected)
        << (c.sorted ? "sorted " : "unsorted ") << ValueAsString(c.sought);
  }
  TValueList list(Int());
  Fill(list, {1, 3}, TDuplicates::dupIgnore, false);
  // The conversion error is raised on an unsorted list too, before any search.
  EXPECT_THROW(list.IndexOfValue(StringValue("x")), EConvertError);
}

TEST(ValueList, LinearIndexOfUsesTheValuesOwnTypeInAnUntypedList) {
  // The untyped list mixes string and integer values; each comparison uses the sought value's own
  // type, so "a" is found at 2.
  TValueList list;
  list.AddValue(StringValue("b"));
  list.AddValue(IntegerValue(2));
  list.AddValue(StringValue("a"));
  EXPECT_EQ(list.LinearIndexOf(StringValue("a")), 2);
  EXPECT_EQ(list.LinearIndexOf(StringValue("z")), -1);
  EXPECT_EQ(list.IndexOfValue(StringValue("b")), 0);
  // A value without a type cannot be compared, which matters only when there is something to
  // compare it with.
  EXPECT_THROW(list.LinearIndexOf(TValue()), Exception);
  // An empty list returns -1 without comparing anything, so the untyped value raises nothing here.
  EXPECT_EQ(TValueList().LinearIndexOf(TValue()), -1);
}

TEST(ValueList, SortingNeedsADataType) {
  // Both refusals leave the list unsorted and in its order, so "b" stays first.
  TValueList untyped;
  untyped.Add("b");
  untyped.Add("a");
  const std::string message = "Cannot sort a list with unspecified datatype!";
  ExpectRaises<Exception>([&] { untyped.SetSorted(true); }, message, "SetSorted");
  ExpectRaises<Exception>([&] { untyped.Sort(); }, message, "Sort");
  EXPECT_FALSE(untyped.Sorted());
  EXPECT_EQ(untyped.Get(0), "b");
}

TEST(ValueList, SetSortedSortsItemsWithTheirTextsAndObjects) {
  TValueList list(Int());
  TObject five, one, three;
  list.AddValueObject("five", IntegerValue(5), &five);
  list.AddValueObject("one", IntegerValue(1), &one);
  list.AddValueObject("three", IntegerValue(3), &three);
  // Sorting by value moves each text and object with it: "one" goes to index 0 and &five to index
  // 2.
  list.SetSorted(true);
  EXPECT_EQ(Ints(list), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(list.Get(0), "one");
  EXPECT_EQ(list.GetObject(2), &five);
  // Turning Sorted off keeps the current order and does not restore the order of adding.
  list.SetSorted(false);
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(Ints(list), (std::vector<int>{1, 3, 5}));
}

TEST(ValueList, SortOrdersManyValuesWithDuplicates) {
  TValueList list(Int());
  std::vector<int> expected;
  for (int i = 0; i < 500; ++i) {
    // The values fall in 0..96, so 500 of them repeat several times each.
    const int v = (i * 7919) % 97;
    list.AddValue(IntegerValue(v));
    expected.push_back(v);
  }
  list.Sort();
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Ints(list), expected);
}

// What a sorted list refuses, and what it still allows.
TEST(ValueList, SortedListRefusesPositionalChanges) {
  TValueList list(Int());
  Fill(list, {1, 3, 5}, TDuplicates::dupIgnore);
  // Insert, PutValue, Move and InsertObject could break the order, so a sorted list refuses each
  // with "SSortedListError" and keeps 1, 3, 5.
  ExpectRaises<EStringListError>([&] { list.Insert(0, "2"); }, "SSortedListError", "Insert");
  ExpectRaises<EStringListError>([&] { list.PutValue(0, IntegerValue(9)); }, "SSortedListError",
                                 "PutValue");
  ExpectRaises<EStringListError>([&] { list.Move(0, 2); }, "SSortedListError", "Move");
  ExpectRaises<EStringListError>([&] { list.InsertObject(0, "2", nullptr); }, "SSortedListError",
                                 "InsertObject");
  EXPECT_EQ(Ints(list), (std::vector<int>{1, 3, 5}));

  // Put changes only the text, and order depends on values, so a sorted list allows it.
  list.Put(0, "renamed");
  EXPECT_EQ(list.Get(0), "renamed");
  EXPECT_EQ(Ints(list), (std::vector<int>{1, 3, 5}));
}

TEST(ValueList, PutValueConvertsToTheListsType) {
  TValueList list(Int());
  list.Add("1");
  // The string "7" is stored as the integer 7, and the text "1" from Add stays.
  list.PutValue(0, StringValue("7"));
  EXPECT_EQ(list.GetValue(0).DataType, Int());
  EXPECT_EQ(ValueAsInteger(list.GetValue(0)), 7);
  EXPECT_EQ(list.Get(0), "1");
  // The failed conversion keeps the earlier value 7.
  EXPECT_THROW(list.PutValue(0, StringValue("x")), EConvertError);
  EXPECT_EQ(ValueAsInteger(list.GetValue(0)), 7);
}

TEST(ValueList, MoveAndExchangeCarryWholeItems) {
  TValueList list(Int());
  TObject a, b, c;
  list.AddValueObject("a", IntegerValue(10), &a);
  list.AddValueObject("b", IntegerValue(20), &b);
  list.AddValueObject("c", IntegerValue(30), &c);
  // Move(0, 2) takes item 0 out and puts it at 2: 10, 20, 30 becomes 20, 30, 10, with the text "a"
  // and &a moving along.
  list.Move(0, 2);
  EXPECT_EQ(Ints(list), (std::vector<int>{20, 30, 10}));
  EXPECT_EQ(list.Get(2), "a");
  EXPECT_EQ(list.GetObject(2), &a);
  // Exchange swaps the items at 0 and 2 whole: 20, 30, 10 becomes 10, 30, 20.
  list.Exchange(0, 2);
  EXPECT_EQ(Ints(list), (std::vector<int>{10, 30, 20}));
  EXPECT_EQ(list.GetObject(0), &a);
  EXPECT_EQ(list.GetObject(2), &b);
  list.Delete(1);
  EXPECT_EQ(Ints(list), (std::vector<int>{10, 20}));
}

// Every operation that takes an index refuses one outside the list.
TEST(ValueList, IndexesOutsideTheListAreRefused) {
  // Access needs an index in 0..Count-1 and Insert one in 0..Count. Move's target must also be
  // below Count, so Move(0, 2) on two items is refused.
  TValueList list(Int());
  list.Add("1");
  list.Add("2");
  const struct {
    const char* what;
    std::function<void()> action;
  } cases[] = {
      {"Get -1", [&] { list.Get(-1); }},
      {"Get Count", [&] { list.Get(2); }},
      {"Put", [&] { list.Put(2, "x"); }},
      {"GetObject", [&] { list.GetObject(-1); }},
      {"PutObject", [&] { list.PutObject(5, nullptr); }},
      {"GetValue", [&] { list.GetValue(2); }},
      {"PutValue", [&] { list.PutValue(-1, IntegerValue(1)); }},
      {"Delete", [&] { list.Delete(2); }},
      {"Exchange", [&] { list.Exchange(0, 2); }},
      {"Insert past Count", [&] { list.Insert(3, "3"); }},
      {"Insert -1", [&] { list.Insert(-1, "3"); }},
      {"Move from", [&] { list.Move(-1, 0); }},
      {"Move to", [&] { list.Move(0, 2); }},
  };
  for (const auto& c : cases) ExpectRaises<EStringListError>(c.action, "SListIndexError", c.what);
  EXPECT_EQ(Ints(list), (std::vector<int>{1, 2}));
  list.Insert(2, "3");  // Count itself is a place to insert at
  EXPECT_EQ(Ints(list), (std::vector<int>{1, 2, 3}));
}

// Thousands of adds in shuffled order with many equal values, with deletes between them,
// against the plain sorted array of the same items: the same indexes answered, the same order
// (equal values newest first, as each goes before its equals), the same refusals.
TEST(ValueList, LongSortedListsAnswerAsAPlainSortedArray) {
  for (const TDuplicates dup :
       {TDuplicates::dupAccept, TDuplicates::dupIgnore, TDuplicates::dupError}) {
    TValueList list(Int());
    list.SetSorted(true);
    list.SetDuplicates(dup);
    std::vector<std::pair<int, std::string>> model;
    // place gives the first model index whose value is not below v; a new value lands there
    // because it goes before its equals.
    const auto place = [&](int v) {
      return static_cast<int>(
          std::lower_bound(model.begin(), model.end(), v,
                           [](const auto& item, int x) { return item.first < x; }) -
          model.begin());
    };
    for (int i = 0; i < 5000; ++i) {
      // Values fall in 0..1499 over 5000 adds, so equal values recur often.
      const int v = (i * 7919) % 1500;
      const std::string text = std::to_string(i);
      const int at = place(v);
      const bool present = at < static_cast<int>(model.size()) && model[at].first == v;
      // Under dupError a present value must be refused; under dupIgnore the add returns the
      // existing index at and the model is left unchanged.
      if (present && dup == TDuplicates::dupError) {
        ExpectRaises<EStringListError>([&] { list.AddValueObject(text, IntegerValue(v), nullptr); },
                                       "SDuplicateString", "AddValueObject");
      } else {
        ASSERT_EQ(list.AddValueObject(text, IntegerValue(v), nullptr), at) << i;
        if (!present || dup == TDuplicates::dupAccept) model.insert(model.begin() + at, {v, text});
      }
      if (i % 3 == 0) {  // a delete somewhere
        // The deleted index is reduced modulo the model's size, so list and model lose the same
        // item.
        const int gone = (i * 31) % static_cast<int>(model.size());
        list.Delete(gone);
        model.erase(model.begin() + gone);
      }
      // Every 500th step, Find must agree with the model on found and on index, where index is the
      // first equal or the insertion place.
      if (i % 500 == 0) {
        int index = -1;
        EXPECT_EQ(list.Find(IntegerValue(v), index),
                  place(v) < static_cast<int>(model.size()) && model[place(v)].first == v);
        EXPECT_EQ(index, place(v));
      }
    }
    ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
    // Both values and texts are checked, so equal values must also sit in the model's newest-first
    // order.
    for (int i = 0; i < list.Count(); ++i) {
      ASSERT_EQ(ValueAsInteger(list.GetValue(i)), model[i].first) << i;
      ASSERT_EQ(list.Get(i), model[i].second) << i;
    }
  }
}

// Sorting a long list moves texts and objects with their values.
TEST(ValueList, SortingALongListKeepsItemsWhole) {
  TValueList list(Int());
  std::vector<TObject> objects(3000);
  // Values fall in 0..699, each item's text is its value in decimal, and item i's object is
  // objects[i].
  for (int i = 0; i < 3000; ++i)
    list.AddValueObject(std::to_string((i * 7919) % 700), IntegerValue((i * 7919) % 700),
                        &objects[i]);
  list.SetSorted(true);
  std::vector<bool> seen(objects.size());
  for (int i = 0; i < list.Count(); ++i) {
    const int v = ValueAsInteger(list.GetValue(i));
    if (i > 0) {
      ASSERT_LE(ValueAsInteger(list.GetValue(i - 1)), v) << i;
    }
    ASSERT_EQ(list.Get(i), std::to_string(v));
    // The pointer's offset into objects gives k, the item's original index, whose value is
    // recomputed to check that the object stayed with its value.
    const auto k = static_cast<size_t>(list.GetObject(i) - objects.data());
    ASSERT_EQ((k * 7919) % 700, static_cast<size_t>(v));
    seen[k] = true;
  }
  // All 3000 objects were seen, so sorting lost or doubled none of them.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 3000);
}

TEST(ValueList, GrowsTo16ThenDoubles) {
  const struct {
    int items;
    int capacity;
  } cases[] = {{1, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}};
  for (const auto& c : cases) {
    TValueList list(Int());
    for (int i = 0; i < c.items; ++i) list.AddValue(IntegerValue(i));
    EXPECT_EQ(list.Capacity(), c.capacity) << c.items << " items";
  }
  TValueList list(Int());
  // Growth from a capacity of 5 jumps to 16, not to 10.
  list.SetCapacity(5);
  for (int i = 0; i < 6; ++i) list.AddValue(IntegerValue(i));
  EXPECT_EQ(list.Capacity(), 16);
  // A capacity below the current Count or below zero fails an assertion and keeps the items.
  EXPECT_THROW(list.SetCapacity(5), EAssertionFailed);
  EXPECT_THROW(list.SetCapacity(-1), EAssertionFailed);
  EXPECT_EQ(list.Count(), 6);
  // Clear releases the capacity as well as the items.
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
}

TEST(ValueList, AssignFromAValueListAddsByThisListsRules) {
  TValueList source;  // untyped: string values
  TObject x;
  source.AddValueObject("five", StringValue("5"), &x);
  source.AddValueObject("one", StringValue("1"), nullptr);
  source.AddValueObject("again", StringValue("5"), nullptr);

  // The target is sorted with dupIgnore and holds 99. Assign clears it, then adds "5" as 5 and "1"
  // as 1, and ignores the second "5", leaving 1, 5 with the first item's text and object.
  TValueList target(Int());
  Fill(target, {99}, TDuplicates::dupIgnore);
  target.Assign(&source);
  EXPECT_EQ(Ints(target), (std::vector<int>{1, 5}));
  EXPECT_EQ(target.GetValue(0).DataType, Int());
  EXPECT_EQ(target.Get(1), "five");
  EXPECT_EQ(target.GetObject(1), &x);
  // UpdateCount is back at 0 after Assign, and the untyped source keeps no type.
  EXPECT_EQ(target.UpdateCount(), 0);
  EXPECT_EQ(source.DataType(), nullptr);

  // Assigning a list to itself leaves its items unchanged.
  target.Assign(&target);
  EXPECT_EQ(Ints(target), (std::vector<int>{1, 5}));

  TValueList refusing(Int());
  Fill(refusing, {}, TDuplicates::dupError);
  // The second "5" is refused under dupError, and UpdateCount still returns to 0 after the
  // exception.
  EXPECT_THROW(refusing.Assign(&source), EStringListError);
  EXPECT_EQ(refusing.UpdateCount(), 0);

  // Assigning nullptr empties the list.
  target.Assign(nullptr);
  EXPECT_EQ(target.Count(), 0);
}

TEST(ValueList, AssignFromPlainStringsGivesStringValues) {
  TStringList strings;
  TObject x;
  strings.AddObject("12", &x);
  strings.Add("3");
  TValueList list(Int());
  // Plain strings become string values converted to integers. The unsorted list keeps the order
  // 12, 3, and each object comes along.
  list.Assign(&strings);
  EXPECT_EQ(Ints(list), (std::vector<int>{12, 3}));
  EXPECT_EQ(list.GetObject(0), &x);
  EXPECT_EQ(list.Get(1), "3");
}

}  // namespace
}  // namespace translator
