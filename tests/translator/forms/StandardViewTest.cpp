/*
 * Checks index access to a standard view's page views and a page view's row views, the exact
 * exceptions raised for bad indices, and a row view's column list under its duplicates policy. The
 * fixture builds one page view holding one row view, so index 0 is valid and index 1 equals the
 * count.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "translator/forms/StandardView.h"
#include "translator/tables/DataField.h"
#include "translator/values/BooleanType.h"
#include "translator/values/StandardTypes.h"

namespace translator {
namespace {

using platform::rtl::EAssertionFailed;
using platform::rtl::EListError;
using platform::rtl::TDuplicates;

// A view with one page view that holds one row view.
class StandardViewAccess : public ::testing::Test {
 public:
  StandardViewAccess() {
    // Each unique_ptr is moved into the view or page, and the answered raw pointer is kept to
    // compare with what the index accessors return.
    Page = View.AddPageView(std::make_unique<TPageView>());
    Row = Page->AddRowView(std::make_unique<TRowView>());
  }
  TStandardView View;
  TPageView* Page;
  TRowView* Row;
};

template <class F>
std::string FailureOf(F&& Call) {
  try {
    Call();
  } catch (const platform::rtl::Exception& E) {
    // The exception's dynamic type name leads the message, so the right text from the wrong
    // exception class still fails; typeid names differ between compilers, so expected texts are
    // built with typeid too.
    return std::string(typeid(E).name()) + ": " + E.Message();
  }
  return "no failure";
}

TEST_F(StandardViewAccess, GivesPageAndRowViewsByIndex) {
  EXPECT_EQ(PageViewCount(View), 1);
  EXPECT_EQ(GetPageView(View, 0), Page);
  EXPECT_EQ(GetCustomRowView(*Page, 0), Row);
}

TEST_F(StandardViewAccess, RefusesIndicesWithTheViewsAssertionTexts) {
  struct Case {
    const char* Title;
    std::function<void(StandardViewAccess&)> Call;
    std::string Expected;
  };
  const std::string Assertion = typeid(EAssertionFailed).name();
  const std::string ListError = typeid(EListError).name();
  const Case kCases[] = {
      {"page view at the count", [](auto& t) { GetPageView(t.View, 1); },
       Assertion + ": TStandardView.GetPageView: iPageView(1) >= PageViewCount(1) "
                   "(translator\\StandardView, line 653)"},
      {"negative page view", [](auto& t) { GetPageView(t.View, -1); },
       Assertion +
           ": TStandardView.GetPageView: iPageView (-1) <0 (translator\\StandardView, line 655)"},
      {"row view at the count", [](auto& t) { GetCustomRowView(*t.Page, 1); },
       Assertion + ": TPageView.GetCustomRowView Index out of bounds (1 >= 1) "
                   "(translator\\StandardView, line 1208)"},
      // No assertion guards a negative row view: the list refuses it.
      {"negative row view", [](auto& t) { GetCustomRowView(*t.Page, -1); },
       ListError + ": List index out of bounds (-1)"},
  };
  for (const Case& c : kCases) EXPECT_EQ(FailureOf([&] { c.Call(*this); }), c.Expected) << c.Title;
}

TEST(RowView, InsertsAndRemovesColumnsUnderItsDuplicatesPolicy) {
  TDataField A("", BooleanType), B("", BooleanType);
  TRowView Accepting;
  Accepting.AddColumn(&A);
  // The default row view accepts duplicates, so the list becomes B, A, A; each RemoveColumn drops
  // one A, leaving B, A and then B alone, and removing an absent column does nothing.
  Accepting.InsertColumn(0, &B);
  Accepting.AddColumn(&A);
  ASSERT_EQ(Accepting.ColumnCount(), 3);
  EXPECT_EQ(Accepting.Column(0), &B);
  Accepting.RemoveColumn(&A);
  EXPECT_EQ(Accepting.ColumnCount(), 2);
  EXPECT_EQ(Accepting.IndexOfColumn(&A), 1);
  Accepting.RemoveColumn(&A);
  Accepting.RemoveColumn(&A);  // not shown: nothing happens
  EXPECT_EQ(Accepting.ColumnCount(), 1);

  TRowView Ignoring(TDuplicates::dupIgnore);
  Ignoring.AddColumn(&A);
  Ignoring.AddColumn(&A);
  EXPECT_EQ(Ignoring.ColumnCount(), 1);
  TRowView Refusing(TDuplicates::dupError);
  Refusing.AddColumn(&A);
  // dupError throws on the second add, and the list keeps only the first column.
  EXPECT_THROW(Refusing.AddColumn(&A), platform::rtl::Exception);
  EXPECT_EQ(Refusing.ColumnCount(), 1);
}

// A row view's column list refers to the row view itself: a copy would add to the original's
// columns and outlive it. Row views are neither copied nor moved.
TEST(RowView, IsNeitherCopiedNorMoved) {
  EXPECT_FALSE(std::is_copy_constructible_v<TRowView>);
  EXPECT_FALSE(std::is_copy_assignable_v<TRowView>);
  EXPECT_FALSE(std::is_move_constructible_v<TRowView>);
  EXPECT_FALSE(std::is_move_assignable_v<TRowView>);
}

}  // namespace
}  // namespace translator
