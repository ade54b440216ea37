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

// One row of a page: the fields shown as its columns, in order. Its column list refers to the
// row view itself, so a row view is neither copied nor moved.
class TRowView : public platform::rtl::TObject {
 public:
  explicit TRowView(platform::rtl::TDuplicates ADuplicates = platform::rtl::TDuplicates::dupAccept);
  TRowView(const TRowView&) = delete;
  TRowView& operator=(const TRowView&) = delete;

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

// The owning list of a view's parts (page views, row views): counted, added, read by index.
template <class T>
class TViewPartList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  T* Item(int Index) const;  // EListError "List index out of bounds (%d)"
  T* Add(std::unique_ptr<T> Item) {
    FItems.push_back(std::move(Item));
    return FItems.back().get();
  }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

// One page of a view: its row views, owned.
class TPageView : public platform::rtl::TObject {
 public:
  int RowViewCount() const { return FRowViews.Count(); }
  TRowView* RowView(int Index) const { return FRowViews.Item(Index); }
  TRowView* AddRowView(std::unique_ptr<TRowView> RowView) {
    return FRowViews.Add(std::move(RowView));
  }

 private:
  TViewPartList<TRowView> FRowViews;
};

// A view: its page views, owned.
class TStandardView : public platform::rtl::TObject {
 public:
  int PageViewCount() const { return FPageViews.Count(); }
  TPageView* PageView(int Index) const { return FPageViews.Item(Index); }
  TPageView* AddPageView(std::unique_ptr<TPageView> PageView) {
    return FPageViews.Add(std::move(PageView));
  }

 private:
  TViewPartList<TPageView> FPageViews;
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

template <class T>
T* TViewPartList<T>::Item(int Index) const {
  if (Index < 0 || Index >= Count())
    throw platform::rtl::EListError(platform::rtl::Format(platform::rtl::SListIndexError, Index));
  return FItems[static_cast<size_t>(Index)].get();
}

void InitStandardView();
void FinalizeStandardView();

}  // namespace translator
