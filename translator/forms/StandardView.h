// The translator's standard view, as small as the store needs it: a view holds page views,
// a page view holds row views, and a row view holds the list of fields shown as its columns.
// The access routines check their indices with the assertion texts the view's users expect.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/conditions/ListUtils.h"

namespace translator {

class TDataField;
class THeaderField;

// One row of a page: the fields shown as its columns, in order.
class TRowView : public platform::rtl::TObject {
 public:
  explicit TRowView(platform::rtl::TDuplicates ADuplicates = platform::rtl::TDuplicates::dupAccept);

  int ColumnCount() const { return FColumns.Count(); }
  TDataField* Column(int Index) const;  // EListError "List index out of bounds (%d)"
  int IndexOfColumn(const TDataField* Field) const;
  // Inserts Field at Index under the list's duplicates policy.
  void InsertColumn(int Index, TDataField* Field);
  void AddColumn(TDataField* Field) { InsertColumn(ColumnCount(), Field); }
  // Removes the first occurrence of Field; nothing when it is not shown.
  void RemoveColumn(TDataField* Field);

 private:
  platform::rtl::TList FColumns;
  TFieldList FColumnList;
};

// One page of a view: its row views, owned.
class TPageView : public platform::rtl::TObject {
 public:
  int RowViewCount() const { return static_cast<int>(FRowViews.size()); }
  TRowView* RowView(int Index) const;  // EListError "List index out of bounds (%d)"
  TRowView* AddRowView(std::unique_ptr<TRowView> RowView);

 private:
  std::vector<std::unique_ptr<TRowView>> FRowViews;
};

// A view: its page views, owned.
class TStandardView : public platform::rtl::TObject {
 public:
  int PageViewCount() const { return static_cast<int>(FPageViews.size()); }
  TPageView* PageView(int Index) const;  // EListError "List index out of bounds (%d)"
  TPageView* AddPageView(std::unique_ptr<TPageView> PageView);

 private:
  std::vector<std::unique_ptr<TPageView>> FPageViews;
};

// The count of View's page views.
int PageViewCount(const TStandardView& View);
// Page view Index of View; asserts 0 <= Index < PageViewCount.
TPageView* GetPageView(const TStandardView& View, int Index);
// Row view Index of PageView; asserts Index < the row-view count (a negative Index fails
// with the list error).
TRowView* GetCustomRowView(const TPageView& PageView, int Index);

// The shared header field of views, made by the unit's start-up.
extern THeaderField* DefaultHeaderField;

void InitStandardView();
void FinalizeStandardView();

}  // namespace translator
