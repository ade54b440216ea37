// A list of texts whose objects are rows (not owned): sorted by text when asked, with its own
// duplicates policy and change events, row access, and selecting, copying, moving out and
// deleting the rows a condition accepts.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "translator/core/DataTypes.h"

namespace translator {

class TCondition;
class TDataField;
class TDataRow;

enum TSelectRowsMode { srmSelect = 0, srmCopy = 1, srmMove = 2, srmDelete = 3 };

class TDataRowList : public platform::rtl::TStrings {
 public:
  TDataRowList() = default;
  // Clears both events first; the rows stay.
  ~TDataRowList() override;

  int Count() const override { return static_cast<int>(FItems.size()); }
  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  // Reallocates to N places; N must not be below Count.
  void SetCapacity(int N);
  std::string Get(int Index) const override;
  platform::rtl::TObject* GetObject(int Index) const override;
  int Add(const std::string& S) override;
  // A duplicate that a sorted list ignores keeps its own row.
  int AddObject(const std::string& S, platform::rtl::TObject* Object) override;
  void Insert(int Index, const std::string& S) override;
  void Put(int Index, const std::string& S) override;
  void PutObject(int Index, platform::rtl::TObject* Object) override;
  void Delete(int Index) override;
  void Exchange(int Index1, int Index2) override;
  // Refused in a sorted list before anything moves.
  void Move(int CurIndex, int NewIndex) override;
  void Clear() override;
  int IndexOf(const std::string& S) const override;

  // Binary search by text; with dupAccept the first of the equal texts.
  virtual bool Find(const std::string& S, int& Index) const;
  virtual void Sort();
  virtual void CustomSort(const std::function<int(TDataRowList& List, int I, int J)>& Compare);

  bool Sorted() const { return FSorted; }
  // Turning sorting on sorts the list once; from then on it stays in text order.
  void SetSorted(bool Value);
  platform::rtl::TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(platform::rtl::TDuplicates Value) { FDuplicates = Value; }

  TDataRow* GetDataRow(int Index) const;
  // Each item with a row gets the row's display text of Field.
  void SetStringsFromField(TDataField* Field, TDisplayValues DisplayValues);
  // Hands the data rows Criteria accepts (nil: every row) to Dest at its front, in this list's
  // order; each row once, items without a data row skipped.
  virtual void SelectRows(platform::rtl::TStrings* Dest, TCondition* Criteria,
                          TSelectRowsMode Mode);

  platform::rtl::TNotifyEvent OnChange;
  platform::rtl::TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool Updating) override;
  virtual void Changed();
  virtual void Changing();

 private:
  struct TItem {
    std::string Text;
    platform::rtl::TObject* Object = nullptr;
  };
  void CheckIndex(int Index) const;
  void InsertItem(int Index, const std::string& S, platform::rtl::TObject* Object);
  void QuickSort(int L, int R, const std::function<int(TDataRowList&, int, int)>& Compare);
  [[noreturn]] static void Error(const char* Text);

  bool FUpdating = false;
  std::vector<TItem> FItems;
  bool FSorted = false;
  platform::rtl::TDuplicates FDuplicates = platform::rtl::TDuplicates::dupIgnore;
};

}  // namespace translator
