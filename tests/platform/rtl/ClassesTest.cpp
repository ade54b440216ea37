/*
 * Exercises the runtime library's list, string-list, sorted-search and random-number helpers.
 * TList and TStringList are driven through indexed operations, sorting, the duplicates policy,
 * update brackets, notifications and permutation. Each refused call is checked for its exception
 * class and for the exact message it carries. Lines turns a TStrings into a vector so that whole
 * contents compare in one expectation. FindSorted is checked for every count from 0 to 40, and the
 * generator against a fixed seed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Random.h"

using namespace platform::rtl;

namespace {

// Copies each string of s by index into a vector, so a whole list compares with one EXPECT_EQ; an
// empty list gives an empty vector.
std::vector<std::string> Lines(const TStrings& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.Count(); ++i) out.push_back(s.Get(i));
  return out;
}

TEST(TList, RaisesTheListIndexErrorOutOfRange) {
  TList list;
  int a = 1, b = 2;
  list.Add(&a);
  list.Add(&b);
  EXPECT_EQ(list.Get(1), &b);
  // -1 lies below the range and 2 is one past the last index of this two-item list; each must
  // raise EListError naming that exact index.
  for (int bad : {-1, 2, 100}) {
    try {
      list.Get(bad);
      // Reached only if Get returned instead of raising; the index is streamed so the failing
      // value is named.
      ADD_FAILURE() << bad;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(bad) + ")");
    }
  }
  EXPECT_THROW(list.Delete(2), EListError);
  EXPECT_THROW(list.Insert(3, &a), EListError);
  // Capacity 1 is below the current count of 2, so it is refused.
  EXPECT_THROW(list.SetCapacity(1), EListError);
  // Remove returns the index the item had (0) and -1 once the item is gone, leaving only &b in the
  // list.
  EXPECT_EQ(list.Remove(&a), 0);
  EXPECT_EQ(list.Remove(&a), -1);
  EXPECT_EQ(list.Count(), 1);
}

// Every indexed operation of the lists names the refused index (or count, or capacity).
TEST(TList, IndexedOperationsNameTheRefusedNumber) {
  TList list;
  int a = 1, b = 2;
  list.Add(&a);
  list.Add(&b);
  TStringList strings;
  strings.Add("a");
  strings.Add("b");
  // Each case pairs a label for failure output with an action that must raise and the exact
  // message expected.
  const struct {
    const char* what;
    std::function<void()> action;
    const char* message;
  } cases[] = {
      {"TList.Put", [&] { list.Put(2, &a); }, "List index out of bounds (2)"},
      {"TList.Insert", [&] { list.Insert(-1, &a); }, "List index out of bounds (-1)"},
      {"TList.Exchange", [&] { list.Exchange(0, 5); }, "List index out of bounds (5)"},
      {"TList.Move", [&] { list.Move(3, 0); }, "List index out of bounds (3)"},
      {"TList.SetCount", [&] { list.SetCount(-1); }, "List count out of bounds (-1)"},
      {"TList.SetCapacity", [&] { list.SetCapacity(1); }, "List capacity out of bounds (1)"},
      {"TStringList.Put", [&] { strings.Put(2, "x"); }, "List index out of bounds (2)"},
      {"TStringList.GetObject", [&] { strings.GetObject(-1); }, "List index out of bounds (-1)"},
      {"TStringList.PutObject", [&] { strings.PutObject(2, nullptr); },
       "List index out of bounds (2)"},
      {"TStringList.InsertObject", [&] { strings.InsertObject(3, "x", nullptr); },
       "List index out of bounds (3)"},
      {"TStringList.Exchange", [&] { strings.Exchange(-2, 0); }, "List index out of bounds (-2)"},
      {"TStringList.Move", [&] { strings.Move(0, 2); }, "List index out of bounds (2)"},
  };
  for (const auto& c : cases) {
    try {
      c.action();
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
  }
  // None of the refused calls changed either list, so the counts and contents are still those
  // added above.
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(Lines(strings), (std::vector<std::string>{"a", "b"}));
}

// Logs each notification that TList sends through Notify, in call order.
class TRecordingList : public TList {
 public:
  std::vector<std::pair<void*, TListNotification>> Log;
  // Clear runs in the derived destructor, so any notifications it sends still reach this override
  // and not the base one.
  ~TRecordingList() override { Clear(); }

 protected:
  void Notify(void* Item, TListNotification Action) override { Log.emplace_back(Item, Action); }
};

TEST(TList, NotifiesAddsDeletesAndExtracts) {
  TRecordingList list;
  int a, b;
  list.Add(&a);
  list.Add(&b);
  list.Extract(&a);
  list.Delete(0);
  ASSERT_EQ(list.Log.size(), 4u);
  // Extract logs &a as lnExtracted rather than lnDeleted; after it &b sits at index 0, which
  // Delete(0) removes and logs as lnDeleted.
  EXPECT_EQ(list.Log[2], std::make_pair(static_cast<void*>(&a), TListNotification::lnExtracted));
  EXPECT_EQ(list.Log[3], std::make_pair(static_cast<void*>(&b), TListNotification::lnDeleted));
}

TEST(TStringList, SortsCaseInsensitivelyByDefault) {
  TStringList list;
  for (const char* s : {"pear", "Apple", "banana", "apple2", "Zoo", "_x"}) list.Add(s);
  list.SetSorted(true);
  // The default comparison ignores case, so "Apple" precedes "apple2"; "Zoo" before "_x" matches
  // comparing letters as upper case, since '_' lies above 'Z' in ASCII.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"Apple", "apple2", "banana", "pear", "Zoo",
                                                   "_x"}));  // "Z" sorts before "_"
  int index;
  EXPECT_TRUE(list.Find("BANANA", index));
  EXPECT_EQ(index, 2);
  // A failed Find still sets index to the insertion point: "cherry" belongs after "banana" at 3,
  // and Add then returns that same place.
  EXPECT_FALSE(list.Find("cherry", index));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.Add("cherry"), 3);
  // Switching to case-sensitive comparison re-sorts the list by byte order, bringing "Zoo" ahead
  // of every lowercase entry.
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.Get(0), "Apple");
  EXPECT_EQ(list.Get(1), "Zoo");  // "Z" < "_" < "a" in byte order
}

TEST(TStringList, CustomSortLeavesASortedListInItsOrder) {
  // Compares item b with item a, which reverses the CompareText order.
  const auto reversed = [](TStringList& l, int a, int b) { return CompareText(l[b], l[a]); };
  TStringList list;
  for (const char* s : {"b", "c", "a"}) list.Add(s);
  // On an unsorted list CustomSort applies the comparator, giving c, b, a.
  list.CustomSort(reversed);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"c", "b", "a"}));
  // SetSorted re-sorts into the default ascending order, and a later CustomSort leaves that order
  // alone, so Find's search still holds.
  list.SetSorted(true);
  list.CustomSort(reversed);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c"}));
  int index;
  EXPECT_TRUE(list.Find("c", index));
  EXPECT_EQ(index, 2);
}

TEST(TStringList, AppliesTheDuplicatesPolicyWhenSorted) {
  struct Case {
    TDuplicates policy;
    int count;
    bool raises;
  } cases[] = {{TDuplicates::dupIgnore, 2, false},
               {TDuplicates::dupAccept, 3, false},
               {TDuplicates::dupError, 2, true}};
  for (const auto& c : cases) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(c.policy);
    list.Add("a");
    list.Add("b");
    if (c.raises) {
      try {
        // "A" equals "a" under the default case-insensitive comparison, so it counts as a
        // duplicate.
        list.Add("A");
        ADD_FAILURE();
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), "String list does not allow duplicates");
      }
    } else {
      list.Add("A");
    }
    EXPECT_EQ(list.Count(), c.count) << static_cast<int>(c.policy);
  }
  TStringList unsorted;
  unsorted.SetDuplicates(TDuplicates::dupError);
  unsorted.Add("a");
  EXPECT_NO_THROW(unsorted.Add("a"));  // the policy applies only to sorted lists
}

TEST(TStringList, SortedListRefusesPositionalChangesWithoutLosingItems) {
  TStringList list;
  list.SetSorted(true);
  list.Add("a");
  list.Add("b");
  // Insert, Put and Move at a given position each raise on a sorted list, since each could break
  // its order.
  for (auto op : std::vector<std::function<void()>>{
           [&] { list.Insert(0, "c"); }, [&] { list.Put(0, "c"); }, [&] { list.Move(0, 1); }}) {
    try {
      op();
      ADD_FAILURE();
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), "Operation not allowed on sorted list");
    }
  }
  list.Move(1, 1);  // no move at all
  // None of the refused calls lost or reordered an item.
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b"}));
}

TEST(TStringList, UpdateBracketsNotifyOnceAtTheOutermostEnd) {
  TStringList list;
  int changes = 0, changing = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.OnChanging = [&](TObject*) { ++changing; };
  // Outside any bracket each change fires OnChanging and OnChange once.
  list.Add("x");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(changing, 1);
  list.BeginUpdate();
  list.BeginUpdate();
  // Inside the brackets neither the Add nor the Delete fires OnChange.
  list.Add("y");
  list.Delete(0);
  // Closing only the inner bracket leaves the depth at 1 and tells nothing.
  list.EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.UpdateCount(), 1);
  // Closing the outermost bracket tells once for both changes made inside it.
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(changing, 2);
  list.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(changes, 2);
}

// A bulk change that raises half-way still closes its update bracket: the list goes on
// telling its changes.
TEST(TStrings, BulkChangesCloseTheirUpdateBracketWhenTheyRaise) {
  // "b" and "B" are duplicates for a sorted dupError list, so adding or assigning this list raises
  // on its second item.
  TStringList refusing;
  refusing.Add("b");
  refusing.Add("B");  // unsorted: both kept
  // SetText, AddStrings and Assign each feed a duplicate pair, so each raises partway through its
  // bulk change.
  const struct {
    const char* what;
    std::function<void(TStringList&)> action;
  } cases[] = {
      {"SetText", [](TStringList& l) { l.SetText("a\r\nA"); }},
      {"AddStrings", [&](TStringList& l) { l.AddStrings(refusing); }},
      {"Assign", [&](TStringList& l) { l.Assign(&refusing); }},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(TDuplicates::dupError);
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    EXPECT_THROW(c.action(list), EStringListError) << c.what;
    // The bracket opened by the bulk change is closed despite the exception.
    EXPECT_EQ(list.UpdateCount(), 0) << c.what;
    changes = 0;
    // One more Add must fire OnChange, which would not happen if an update were still open.
    list.Add("z");
    EXPECT_EQ(changes, 1) << c.what;
  }
}

TEST(TStrings, AddingOrAssigningAListToItself) {
  TStringList list;
  TObject marker;
  list.AddObject("a", &marker);
  list.Add("b");
  // Assigning a list to itself keeps its contents rather than clearing them first.
  list.Assign(&list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b"}));
  // Appending itself adds the two items present at the start, once each, with their objects, so
  // index 2 is the copied "a" carrying marker.
  list.AddStrings(list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "a", "b"}));
  EXPECT_EQ(list.GetObject(2), &marker);
}

TEST(TStrings, ReadsNamesAndValuesIgnoringCase) {
  TStringList list;
  // Lines may end in CR LF, a lone LF or a lone CR; all three split, giving four lines.
  list.SetText("User ID=sa\r\nPassword=a=b\nnovalue\rData Source=H\\I");
  EXPECT_EQ(list.Count(), 4);
  // The name is matched ignoring case.
  EXPECT_EQ(list.Values("user id"), "sa");
  // Only the first '=' separates name from value, so the value keeps "a=b".
  EXPECT_EQ(list.Values("Password"), "a=b");
  // A line with no '=' has an empty name, yet IndexOf still finds it as a whole line.
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.IndexOf("NOVALUE"), 2);
  // Setting an absent name appends a name=value line; setting an empty value below removes the
  // Password line.
  list.SetValue("Initial Catalog", "APP");
  list.SetValue("Password", "");
  // Text ends every line, the last included, with CR LF.
  EXPECT_EQ(list.Text(), "User ID=sa\r\nnovalue\r\nData Source=H\\I\r\nInitial Catalog=APP\r\n");
}

TEST(TStrings, AssignCopiesStringsAndObjectsAndRefusesOtherClasses) {
  TStringList source, dest;
  TObject marker;
  source.AddObject("one", &marker);
  source.Add("two");
  dest.Add("old");
  // Assign replaces the old contents and copies each object pointer along with its string.
  dest.Assign(&source);
  EXPECT_EQ(Lines(dest), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(dest.GetObject(0), &marker);
  TPersistent other;
  try {
    // A TPersistent that is not a string list is refused with EConvertError naming both class
    // names.
    dest.Assign(&other);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TPersistent to a TStringList");
  }
  EXPECT_THROW(dest.Assign(nullptr), EConvertError);
}

// TStringList index errors raise EStringListError with the same message text as TList's.
TEST(TStringList, IndexErrorsUseTheListText) {
  TStringList list;
  list.Add("a");
  try {
    list.Get(1);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
  EXPECT_THROW(list.Delete(-1), EStringListError);
  EXPECT_THROW(list.Insert(2, "x"), EStringListError);
}

TEST(TStringList, PermuteMovesTextsWithTheirObjectsAndTellsOneChange) {
  // Each order gives, for every new position i, the old index of the item placed there.
  const std::vector<int> orders[] = {
      {2, 0, 1, 3, 4, 5},  // one cycle
      {1, 0, 2, 5, 3, 4},  // two cycles and a fixed item
      {0, 1, 2, 3, 4, 5},  // nothing moves
      {5, 4, 3, 2, 1, 0},  // reversed: three swaps
  };
  for (const std::vector<int>& order : orders) {
    TStringList list;
    TObject objects[6];
    for (int i = 0; i < 6; ++i) list.AddObject(std::string(1, char('a' + i)), &objects[i]);
    int changing = 0, changes = 0;
    list.OnChanging = [&](TObject*) { ++changing; };
    list.OnChange = [&](TObject*) {
      ++changes;
      // OnChanging must already have fired once before each OnChange.
      EXPECT_EQ(changing, changes);
      EXPECT_EQ(list.GetObject(0), &objects[order[0]]);  // told after the items moved
    };
    list.Permute(order);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(list.Get(i), std::string(1, char('a' + order[i]))) << i;
      EXPECT_EQ(list.GetObject(i), &objects[order[i]]) << i;
    }
    // The whole permutation tells exactly one change, however many cycles it moves.
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changes, 1);
  }
}

TEST(TStringList, PermuteOfAnEmptyListAndOfASortedList) {
  TStringList empty;
  EXPECT_NO_THROW(empty.Permute({}));
  EXPECT_EQ(empty.Count(), 0);
  // As Exchange does, a permutation moves the items of a sorted list too.
  TStringList sorted;
  sorted.SetSorted(true);
  sorted.Add("a");
  sorted.Add("b");
  // {1, 0} swaps the two items even though that breaks the sorted order.
  sorted.Permute({1, 0});
  EXPECT_EQ(Lines(sorted), (std::vector<std::string>{"b", "a"}));
}

TEST(TStringList, PermuteRefusesAnOrderThatIsNoPermutationAndKeepsTheList) {
  const struct {
    std::vector<int> order;
    const char* message;
  } cases[] = {
      {{0, 1}, "List index out of bounds (2)"},        // too short: names its length
      {{0, 1, 2, 0}, "List index out of bounds (4)"},  // too long
      {{0, 3, 1}, "List index out of bounds (3)"},     // past the end
      {{-1, 0, 1}, "List index out of bounds (-1)"},   // negative
      {{2, 0, 2}, "List index out of bounds (2)"},     // repeated: the second occurrence
  };
  for (const auto& c : cases) {
    TStringList list;
    TObject o;
    list.AddObject("a", &o);
    list.Add("b");
    list.Add("c");
    int changing = 0;
    list.OnChanging = [&](TObject*) { ++changing; };
    try {
      list.Permute(c.order);
      ADD_FAILURE() << c.message;
    } catch (const EStringListError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    // The order is checked before anything moves: strings, the object and the OnChanging count are
    // untouched after a refusal.
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "b", "c"})) << c.message;
    EXPECT_EQ(list.GetObject(0), &o) << c.message;
    EXPECT_EQ(changing, 0) << c.message;
  }
}

// Every item the search compares after the first was announced to Ahead the step before, and
// Ahead is never told of a place outside the list.
TEST(FindSorted, AnnouncesTheNextCandidatesWithinTheList) {
  // Each count from 0 to 40 is paired with every sought value from -1 to 2*count+1, which covers
  // below the first item, every item, every gap and past the last.
  for (int count = 0; count <= 40; ++count) {
    for (int sought = -1; sought <= 2 * count + 1; ++sought) {
      std::vector<int> announced, before;  // told during this step and during the last one
      bool first = true;
      int index = -1;
      const bool found = FindSorted(
          count,
          [&](int i) {
            // After the first comparison, the compared index must be one that was announced before
            // the previous comparison.
            EXPECT_TRUE(first || std::find(before.begin(), before.end(), i) != before.end())
                << count << " items, item " << i;
            first = false;
            // Announcements made since the previous comparison become the set that the next
            // comparison is checked against.
            before = announced;
            announced.clear();
            // Item i has the value 2*i; the result is negative while that item lies below sought.
            return 2 * i - sought;  // the items are 0, 2, 4, ...
          },
          index,
          [&](int i) {
            EXPECT_GE(i, 0);
            EXPECT_LT(i, count);
            announced.push_back(i);
          });
      // The insertion point is (sought+1)/2 clamped to 0..count: for count 3, sought 3 gives 2,
      // the place of item 4, and sought -1 gives 0.
      EXPECT_EQ(index, std::min(count, std::max(0, (sought + 1) / 2))) << count << " " << sought;
      // Found only for even values from 0 to 2*(count-1), which are the items present.
      EXPECT_EQ(found, sought >= 0 && sought % 2 == 0 && sought < 2 * count);
    }
  }
}

TEST(Random, RepeatsForTheSameSeedAndStaysInRange) {
  SetRandSeed(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random(10));
  // Reseeding with the same value must repeat the same sequence.
  SetRandSeed(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random(10), first[static_cast<size_t>(i)]);
  for (int i = 0; i < 1000; ++i) {
    const int r = Random(7);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 7);
    const double f = RandomFloat();
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
  }
  // Random(0) returns 0.
  EXPECT_EQ(Random(0), 0);
  SetRandSeed(0);
  Random(100);
  EXPECT_EQ(RandSeed(), 1);  // seed * 0x08088405 + 1
}

}  // namespace
