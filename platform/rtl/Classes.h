// The class library's persistence base and lists: TPersistent, TList, TStrings, TStringList.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Objects that can copy the state of another through Assign.
class TPersistent : public TObject {
  RTL_CLASS_INFO(TPersistent, TObject, "Classes")

 public:
  // Copies Source into this object; a class that cannot raises EConvertError
  // "Cannot assign a <source class> to a <this class>" ("nil" for no source).
  virtual void Assign(const TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent& Dest) const;
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };

// A list of untyped pointers. Index errors raise EListError "List index out of bounds (%d)".
class TList : public TObject {
  RTL_CLASS_INFO(TList, TObject, "Classes")

 public:
  ~TList() override;
  int Count() const { return static_cast<int>(FItems.size()); }
  void SetCount(int NewCount);
  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int NewCapacity);

  void* Get(int Index) const;
  void Put(int Index, void* Item);
  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  int Remove(void* Item);     // index it had, or -1
  void* Extract(void* Item);  // removes without the deleted notification; nullptr if absent
  int IndexOf(const void* Item) const;
  void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }
  void Pack();  // drops nil items
  // Sorts with a three-way comparison (<0, 0, >0).
  void Sort(const std::function<int(void*, void*)>& Compare);
  const std::vector<void*>& List() const { return FItems; }

 protected:
  // Told of every item added, extracted or deleted; owning lists free items here.
  virtual void Notify(void* /*Item*/, TListNotification /*Action*/) {}
  void CheckIndex(int Index) const;

 private:
  std::vector<void*> FItems;
};

// Abstract list of strings, each with an optional object. Names and values are read from
// "name=value" lines; IndexOf and name look-ups ignore a-z case unless a subclass decides.
class TStrings : public TPersistent {
  RTL_CLASS_INFO(TStrings, TPersistent, "Classes")

 public:
  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual TObject* GetObject(int Index) const;
  virtual void PutObject(int Index, TObject* Object);
  virtual int Add(const std::string& S);
  virtual int AddObject(const std::string& S, TObject* Object);
  virtual void Insert(int Index, const std::string& S) = 0;
  virtual void InsertObject(int Index, const std::string& S, TObject* Object);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  virtual int IndexOf(const std::string& S) const;
  int IndexOfName(const std::string& Name) const;
  int IndexOfObject(const TObject* Object) const;
  // Adds every line of Strings with its object; a list added to itself is doubled.
  void AddStrings(const TStrings& Strings);

  std::string operator[](int Index) const { return Get(Index); }
  std::string Names(int Index) const;           // the part before the first "=", "" without one
  std::string ValueFromIndex(int Index) const;  // the part after the first "="
  std::string Values(const std::string& Name) const;
  // Sets the value of Name; an empty value deletes the line, an unknown name adds one.
  void SetValue(const std::string& Name, const std::string& Value);
  // The lines joined by CR LF, each ending with it; SetText splits at CR LF, LF or CR.
  std::string Text() const;
  void SetText(const std::string& Text);

  // Update brackets: only the outermost BeginUpdate and EndUpdate reach SetUpdateState.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // From other strings: Clear, then their lines and objects; from the list itself: nothing.
  void Assign(const TPersistent* Source) override;
  bool Equals(const TStrings& Other) const;

 protected:
  virtual void SetUpdateState(bool /*Updating*/) {}
  virtual int CompareStrings(const std::string& S1, const std::string& S2) const;
  // Runs Change inside an update bracket that is closed also when Change raises, so the
  // list still tells its change events afterwards.
  void WithinUpdate(const std::function<void()>& Change);

 private:
  int FUpdateCount = 0;
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// The search of every sorted list: Index becomes the first of Count items that does not sort
// before the sought one (where it is, or would be inserted); the answer is whether that item
// equals it. CompareAt(i) compares item i with the sought one; with duplicates this finds the
// first of the equal items.
// Ahead(i), when given, is told before each comparison of the two items that the next step
// may compare, so that a list whose items live apart can fetch them meanwhile.
template <class CompareAt, class FetchAhead>
bool FindSorted(int Count, CompareAt Compare, int& Index, FetchAhead Ahead) {
  int lo = 0, hi = Count - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (mid > lo) Ahead(lo + (mid - 1 - lo) / 2);
    if (mid < hi) Ahead(mid + 1 + (hi - mid - 1) / 2);
    const int c = Compare(mid);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  Index = lo;
  return found;
}

template <class CompareAt>
bool FindSorted(int Count, CompareAt Compare, int& Index) {
  return FindSorted(Count, Compare, Index, [](int) {});
}

// The concrete string list: optional sorting with a duplicates policy and change events.
// A sorted list refuses positional inserts, moves and puts with EStringListError
// "Operation not allowed on sorted list".
class TStringList : public TStrings {
  RTL_CLASS_INFO(TStringList, TStrings, "Classes")

 public:
  int Count() const override { return static_cast<int>(FItems.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* Object) override;
  int Add(const std::string& S) override;
  int AddObject(const std::string& S, TObject* Object) override;
  void Insert(int Index, const std::string& S) override;
  void InsertObject(int Index, const std::string& S, TObject* Object) override;
  void Delete(int Index) override;
  void Clear() override;
  void Exchange(int Index1, int Index2) override;
  // Reorders the whole list at once: item i becomes the item (text and object) that stood at
  // Order[i]. Order must name every index exactly once; otherwise EStringListError names the
  // first index out of range or repeated (or the order's length when it is not Count) and the
  // list is unchanged. One Changing and one Changed bracket the move. Like Exchange, it is
  // allowed on a sorted list: the caller answers for the order it leaves.
  void Permute(const std::vector<int>& Order);
  void Move(int CurIndex, int NewIndex) override;
  int IndexOf(const std::string& S) const override;

  // Binary search of a sorted list: true with the index of an equal string, else false with
  // the index where it would be inserted.
  bool Find(const std::string& S, int& Index) const;
  // Both leave a sorted list as it is.
  virtual void Sort();
  void CustomSort(const std::function<int(TStringList& List, int Index1, int Index2)>& Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool Updating) override;
  int CompareStrings(const std::string& S1, const std::string& S2) const override;
  virtual void Changed();
  virtual void Changing();
  void CheckIndex(int Index) const;
  void InsertItem(int Index, const std::string& S, TObject* Object);

 private:
  static int CompareItems(TStringList& List, int Index1, int Index2);
  void SortItems(const std::function<int(TStringList& List, int Index1, int Index2)>& Compare);

  struct Item {
    std::string String;
    TObject* Object;
  };
  std::vector<Item> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

// Registers the type information of the persistence base and the lists, which publish no
// properties of their own; start-up calls it before any other class registration.
void RegisterPersistentClasses();

}  // namespace platform::rtl
