#include "translator/forms/StandardView.h"

#include <string>

#include "translator/calc/CommonCalcFields.h"
#include "translator/core/TranslatorInterfaces.h"
#include "translator/values/StandardTypes.h"

namespace translator {

using platform::rtl::EListError;
using platform::rtl::Format;
using platform::rtl::SListIndexError;

THeaderField* DefaultHeaderField = nullptr;

namespace {

// The view's assertions carry the source path and lines its users know them by.
constexpr const char* StandardViewPath = "translator\\StandardView";
constexpr int PageViewTooHighLine = 653;
constexpr int PageViewNegativeLine = 655;
constexpr int RowViewTooHighLine = 1208;

template <class T>
T* Entry(const std::vector<std::unique_ptr<T>>& List, int Index) {
  if (Index < 0 || Index >= static_cast<int>(List.size()))
    throw EListError(Format(SListIndexError, Index));
  return List[static_cast<size_t>(Index)].get();
}

}  // namespace

TRowView::TRowView(platform::rtl::TDuplicates ADuplicates) {
  FColumnList.Items = &FColumns;
  FColumnList.Duplicates = ADuplicates;
  FColumnList.Contains = [this](void* Item) { return FColumns.IndexOf(Item) >= 0; };
}

TDataField* TRowView::Column(int Index) const {
  return static_cast<TDataField*>(FColumns.Get(Index));
}

int TRowView::IndexOfColumn(const TDataField* Field) const { return FColumns.IndexOf(Field); }

void TRowView::InsertColumn(int Index, TDataField* Field) {
  FieldListInsert(FColumnList, Index, Field);
}

void TRowView::RemoveColumn(TDataField* Field) { FColumns.Remove(Field); }

TRowView* TPageView::RowView(int Index) const { return Entry(FRowViews, Index); }

TRowView* TPageView::AddRowView(std::unique_ptr<TRowView> RowView) {
  FRowViews.push_back(std::move(RowView));
  return FRowViews.back().get();
}

TPageView* TStandardView::PageView(int Index) const { return Entry(FPageViews, Index); }

TPageView* TStandardView::AddPageView(std::unique_ptr<TPageView> PageView) {
  FPageViews.push_back(std::move(PageView));
  return FPageViews.back().get();
}

int PageViewCount(const TStandardView& View) { return View.PageViewCount(); }

TPageView* GetPageView(const TStandardView& View, int Index) {
  const int Count = PageViewCount(View);
  if (Index >= Count)
    platform::rtl::AssertFailed(View.ClassName() + ".GetPageView: iPageView(" +
                                    std::to_string(Index) + ") >= PageViewCount(" +
                                    std::to_string(Count) + ")",
                                StandardViewPath, PageViewTooHighLine);
  if (Index < 0)
    platform::rtl::AssertFailed(
        View.ClassName() + ".GetPageView: iPageView (" + std::to_string(Index) + ") <0",
        StandardViewPath, PageViewNegativeLine);
  return View.PageView(Index);
}

TRowView* GetCustomRowView(const TPageView& PageView, int Index) {
  const int Count = PageView.RowViewCount();
  if (Index >= Count)
    platform::rtl::AssertFailed(PageView.ClassName() + ".GetCustomRowView " +
                                    TranslateMessage("E_IndexOutOfBounds") + " (" +
                                    std::to_string(Index) + " >= " + std::to_string(Count) + ")",
                                StandardViewPath, RowViewTooHighLine);
  return PageView.RowView(Index);
}

void InitStandardView() { DefaultHeaderField = new THeaderField("", StringValue(""), 0); }

void FinalizeStandardView() {
  delete DefaultHeaderField;
  DefaultHeaderField = nullptr;
}

}  // namespace translator
