/*
 * Tests the runtime library's item collection, using test column items made by a factory function.
 * Columns builds a collection and captions each added item. Captions joins the captions in index
 * order, so a whole order compares as one string. The cases cover indexes and IDs, reordering,
 * index errors, moving items between collections and Assign.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TestClasses.h"
#include "platform/rtl/Collection.h"

using namespace platform::rtl;
using namespace test_classes;

namespace {

std::unique_ptr<TCollection> Columns(std::initializer_list<const char*> Captions) {
  // The collection gets the column class info and a factory for its items; Add's result is cast to
  // the column class to set its caption.
  auto c = std::make_unique<TCollection>(TTestListColumn::StaticClassInfo(),
                                         &NewCollectionItem<TTestListColumn>);
  for (const char* caption : Captions) static_cast<TTestListColumn*>(c->Add())->SetCaption(caption);
  return c;
}

std::string Captions(const TCollection& C) {
  std::string result;
  for (int i = 0; i < C.Count(); ++i) {
    if (i > 0) result += ',';
    result += static_cast<TTestListColumn*>(C.Items(i))->Caption();
  }
  return result;
}

TEST(Collection, ItemsJoinInOrderWithIndexAndUniqueID) {
  auto c = Columns({"A", "B", "C"});
  ASSERT_EQ(c->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(c->Items(i)->Index(), i);
    EXPECT_EQ(c->Items(i)->Collection(), c.get());
    EXPECT_EQ(c->FindItemID(c->Items(i)->ID()), c->Items(i));
  }
  c->Delete(0);
  auto* d = c->Add();
  // After IDs 0 to 2, the new item takes 3 even though item 0 was deleted.
  EXPECT_EQ(d->ID(), 3);  // IDs are never given twice
  EXPECT_EQ(c->FindItemID(0), nullptr);
  // With no caption set, DisplayName gives the item's class name.
  EXPECT_EQ(d->DisplayName(), "TTestListColumn");
}

TEST(Collection, InsertMoveAndDeleteKeepTheOrder) {
  auto c = Columns({"A", "B", "C"});
  static_cast<TTestListColumn*>(c->Insert(1))->SetCaption("X");
  EXPECT_EQ(Captions(*c), "A,X,B,C");
  // SetIndex(3) moves A to the last place and shifts the other items down.
  c->Items(0)->SetIndex(3);
  EXPECT_EQ(Captions(*c), "X,B,C,A");
  c->Delete(1);
  EXPECT_EQ(Captions(*c), "X,C,A");
  delete c->Items(0);  // a freed item leaves its collection
  EXPECT_EQ(Captions(*c), "C,A");
  c->Clear();
  EXPECT_EQ(c->Count(), 0);
}

TEST(Collection, IndexErrorsRaiseTheListError) {
  auto c = Columns({"A"});
  struct Case {
    std::function<void()> action;
    const char* message;
  };
  // Each index past either end is refused, SetIndex(1) in a one-item collection included, and the
  // single item stays.
  const Case cases[] = {
      {[&] { c->Items(1); }, "List index out of bounds (1)"},
      {[&] { c->Items(-1); }, "List index out of bounds (-1)"},
      {[&] { c->Delete(2); }, "List index out of bounds (2)"},
      {[&] { c->Insert(3); }, "List index out of bounds (3)"},
      {[&] { c->Items(0)->SetIndex(1); }, "List index out of bounds (1)"},
  };
  for (const Case& k : cases) {
    try {
      k.action();
      ADD_FAILURE() << "nothing raised: " << k.message;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), k.message);
    }
  }
  EXPECT_EQ(Captions(*c), "A");
}

TEST(Collection, ItemsMoveBetweenCollections) {
  auto a = Columns({"A1", "A2"});
  auto b = Columns({"B1"});
  // SetCollection takes the item out of a and appends it to b.
  a->Items(0)->SetCollection(b.get());
  EXPECT_EQ(Captions(*a), "A2");
  EXPECT_EQ(Captions(*b), "B1,A1");
  auto* loose = a->Items(0);
  // A detached item has index -1 and is no longer freed by any collection, so the test deletes it.
  loose->SetCollection(nullptr);
  EXPECT_EQ(loose->Index(), -1);
  EXPECT_EQ(a->Count(), 0);
  delete loose;
}

TEST(Collection, AssignCopiesEveryItem) {
  auto source = Columns({"Codigo", "Nombre"});
  static_cast<TTestListColumn*>(source->Items(1))->SetWidth(200);
  auto target = Columns({"Old"});
  target->Assign(source.get());
  EXPECT_EQ(Captions(*target), "Codigo,Nombre");
  EXPECT_EQ(static_cast<TTestListColumn*>(target->Items(1))->Width(), 200);
  // Assign creates new items in target rather than sharing those of source.
  EXPECT_NE(target->Items(0), source->Items(0));
  target->Assign(target.get());
  EXPECT_EQ(Captions(*target), "Codigo,Nombre");
  TStringList notACollection;
  // A string list is no collection, so Assign refuses it.
  EXPECT_THROW(target->Assign(&notACollection), EConvertError);
}

}  // namespace
