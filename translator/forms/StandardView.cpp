/*
 * Provides the index-checked accessors of the view tree and the shared default header field.
 * GetPageView and GetCustomRowView compare an index with the part count and report through
 * AssertFailed, with the view's path and a fixed line, before reading the part. InitStandardView
 * has to run before anything reads DefaultHeaderField, and FinalizeStandardView frees it.
 */
#include "translator/forms/StandardView.h"

#include <string>

#include "translator/calc/CommonCalcFields.h"
#include "translator/core/TranslatorInterfaces.h"
#include "translator/values/StandardTypes.h"

namespace translator {

THeaderField* DefaultHeaderField = nullptr;

namespace {

// The view's assertions carry the source path and lines its users know them by.
constexpr const char* StandardViewPath = "translator\\StandardView";
constexpr int PageViewTooHighLine = 653;
constexpr int PageViewNegativeLine = 655;
constexpr int RowViewTooHighLine = 1208;

}  // namespace

// FColumnList is the handle onto FColumns that FieldListInsert works through. Its Contains lambda
// captures this, so a row view has to stay at one address.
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
  // Only the upper bound is asserted here. A negative Index goes on to RowView, whose part list
  // throws EListError.
  if (Index >= Count)
    platform::rtl::AssertFailed(PageView.ClassName() + ".GetCustomRowView " +
                                    TranslateMessage("E_IndexOutOfBounds") + " (" +
                                    std::to_string(Index) + " >= " + std::to_string(Count) + ")",
                                StandardViewPath, RowViewTooHighLine);
  return PageView.RowView(Index);
}

// This must run before DefaultHeaderField is read, and FinalizeStandardView is its pair.
void InitStandardView() { DefaultHeaderField = new THeaderField("", StringValue(""), 0); }

void FinalizeStandardView() {
  delete DefaultHeaderField;
  // Setting the pointer back to nullptr makes a second finalize harmless, because deleting a null
  // pointer does nothing.
  DefaultHeaderField = nullptr;
}

}  // namespace translator
