/*
 * Checks TPresentationList against a std::vector model. Rows are distinct addresses in a char
 * pool, since the list only stores and compares them. 400 random Replace calls change the list:
 * each removes up to 699 entries at any place, including the end, and inserts 0 to 699 entries, or
 * exactly one on every third step. Get and IndexOf must then match the model at each position.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "translator/rows/PresentationList.h"

namespace translator {
namespace {

// Stand-ins for rows: the list only keeps and compares their addresses.
std::vector<TAbstractRow*> Rows(std::vector<char>& Pool, size_t From, size_t Count) {
  std::vector<TAbstractRow*> Result;
  for (size_t i = From; i < From + Count; ++i)
    Result.push_back(reinterpret_cast<TAbstractRow*>(&Pool[i]));
  return Result;
}

void ExpectSame(TPresentationList& List, const std::vector<TAbstractRow*>& Model) {
  ASSERT_EQ(List.Count(), static_cast<int>(Model.size()));
  for (size_t i = 0; i < Model.size(); ++i) {
    ASSERT_EQ(List.Get(static_cast<int>(i)), Model[i]) << i;
    ASSERT_EQ(List.IndexOf(Model[i]), static_cast<int>(i)) << i;
  }
}

TEST(PresentationListTest, ReplacesStretchesLikeAVector) {
  std::vector<char> Pool(200000);
  size_t Next = 0;
  TPresentationList List;
  std::vector<TAbstractRow*> Model = Rows(Pool, Next, 3000);
  Next += 3000;
  List.Assign(Model);
  ExpectSame(List, Model);
  std::mt19937 Random(5);
  // Replacements of every size at every place: at the ends, inside one chunk, across many.
  for (int Step = 0; Step < 400; ++Step) {
    // Position may equal the size, which appends at the end.
    const size_t Position = Random() % (Model.size() + 1);
    // Remove is clipped so that Position + Remove never passes the end.
    const size_t Remove = std::min<size_t>(Model.size() - Position, Random() % 700);
    const size_t Insert = Step % 3 == 0 ? 1 : Random() % 700;
    std::vector<TAbstractRow*> Added = Rows(Pool, Next, Insert);
    Next += Insert;
    List.Replace(static_cast<int>(Position), static_cast<int>(Remove), Added);
    Model.erase(Model.begin() + static_cast<std::ptrdiff_t>(Position),
                Model.begin() + static_cast<std::ptrdiff_t>(Position + Remove));
    Model.insert(Model.begin() + static_cast<std::ptrdiff_t>(Position), Added.begin(), Added.end());
    // The full comparison is costly, so it runs every 40th step; the count is checked on every
    // step.
    if (Step % 40 == 0) ExpectSame(List, Model);
    ASSERT_EQ(List.Count(), static_cast<int>(Model.size()));
  }
  ExpectSame(List, Model);
  // Pool[Next] was never inserted, so IndexOf must miss it.
  EXPECT_EQ(List.IndexOf(reinterpret_cast<TAbstractRow*>(&Pool[Next])), -1);
  // Replacing the whole range with nothing empties the list.
  List.Replace(0, List.Count(), {});
  EXPECT_EQ(List.Count(), 0);
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
}

}  // namespace
}  // namespace translator
