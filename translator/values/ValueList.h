// A string list whose items also carry a typed value: optionally typed (values are converted
// on the way in), sortable by value and searchable by binary search.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/BlockList.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/ItemPool.h"
#include "translator/values/DataType.h"

namespace translator {

using platform::rtl::TDuplicates;

class TValueList : public platform::rtl::TStrings {
 public:
  // An empty, unsorted list accepting no duplicates silently (dupIgnore); DataType may be
  // nil and is never owned.
  explicit TValueList(const TDataType* ADataType = nullptr);
  ~TValueList() override;
  TValueList(const TValueList&) = delete;
  TValueList& operator=(const TValueList&) = delete;

  // ---- Storage operations of the string list.
  int Count() const override { return FItems.Count(); }
  int Capacity() const { return FCapacity; }
  // Reallocates to NewCapacity places; it may not be below Count.
  void SetCapacity(int NewCapacity);
  std::string Get(int Index) const override;
  // Sets the text only: the value and the place stay, also in a sorted list.
  void Put(int Index, const std::string& S) override;
  platform::rtl::TObject* GetObject(int Index) const override;
  void PutObject(int Index, platform::rtl::TObject* AObject) override;
  // Adds S with its string value; placed and checked for duplicates like AddValueObject.
  int Add(const std::string& S) override;
  // Add with an object; an ignored duplicate keeps its own object.
  int AddObject(const std::string& S, platform::rtl::TObject* AObject) override;
  // Refused in a sorted list; Index runs from 0 to Count.
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  // Swaps two whole items (text, object and value).
  void Exchange(int Index1, int Index2) override;
  // Moves a whole item; refused in a sorted list.
  void Move(int CurIndex, int NewIndex) override;
  // From another value list: its texts, values and objects, added by this list's rules; from
  // other strings: texts and objects, each value the text's string value; nil clears.
  void Assign(const platform::rtl::TPersistent* Source) override;

  // ---- Values.
  int AddValue(const TValue& Value);
  // Adds an item and answers its index, or the index of the equal value that had it ignored.
  int AddValueObject(const std::string& S, const TValue& Value, platform::rtl::TObject* AObject);
  TValue GetValue(int Index) const;
  // Refused in a sorted list; stores Value converted to DataType.
  void PutValue(int Index, const TValue& Value);
  // The index of an equal value (binary search in a sorted list), -1 without one.
  int IndexOfValue(const TValue& Value) const;
  // The first index whose value compares equal to Value, by DataType or else Value's own type.
  int LinearIndexOf(const TValue& Value) const;
  // Binary search of a sorted list: true with the index of an equal value (the first one with
  // dupAccept), else false with the place where Value would be inserted.
  bool Find(const TValue& Value, int& Index) const;
  // Sorts by value; a list without a data type cannot be sorted.
  virtual void Sort();

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  const TDataType* DataType() const { return FDataType; }

 private:
  // The value leads, so that a search's comparison finds what it reads in one place.
  struct Item {
    TValue Value;
    std::string Text;
    platform::rtl::TObject* Object = nullptr;
  };

  Item& At(int Index) { return *FItems[Index]; }
  const Item& At(int Index) const { return *FItems[Index]; }
  void CheckIndex(int Index) const;
  // The place for a new item of value Search: the end of an unsorted list, else where Find
  // puts it. An equal value that the duplicates rule refuses raises; one that it ignores comes
  // back in Existing (else -1).
  int PlaceFor(const TValue& Search, int& Existing) const;
  void InsertItem(int Index, Item&& NewItem);
  void Grow();
  void FreeItems();

  // The items in list order, each owned by the list. They live apart from the blocks, so that
  // an insert or a delete moves pointers inside one block: a sorted list filled in any order
  // costs a binary search and a short move per item, not a shift of the whole tail.
  platform::rtl::TBlockList<Item*> FItems;
  // Where the items live: side by side in the list's own chunks, so that a search touches
  // fewer lines of memory and adding or deleting an item calls no allocator.
  platform::rtl::TItemPool<Item> FPool;
  int FCapacity = 0;
  bool FSorted = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  const TDataType* FDataType;
};

}  // namespace translator
