// Collections: an owning list of items of one class, published as a property of its owner
// (the columns of a list view, the panels of a status bar). Index errors raise EListError
// "List index out of bounds (%d)".
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/Classes.h"

namespace platform::rtl {

class TCollection;

class TCollectionItem : public TPersistent {
  RTL_CLASS_INFO(TCollectionItem, TPersistent, "Classes")

 public:
  // Joins ACollection (when given) as its last item.
  explicit TCollectionItem(TCollection* ACollection);
  // Leaves its collection.
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return FCollection; }
  // Moves the item from its collection to another (or to none).
  void SetCollection(TCollection* Value);
  // Position in the collection; -1 without one. Setting it moves the item there.
  int Index() const;
  void SetIndex(int Value);
  // A number unique in the collection, given when the item joins it.
  int ID() const { return FID; }
  // The name an editor shows; the class name unless a descendant has a better one.
  virtual std::string DisplayName() const;

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  RTL_CLASS_INFO(TCollection, TPersistent, "Classes")

 public:
  // Makes a new item of the collection's item class joined to the collection.
  using TItemFactory = TCollectionItem* (*)(TCollection* Collection);

  TCollection(const TClassInfo& AItemClass, TItemFactory AFactory);
  // Frees the items, the last first.
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  // The class of the items, as the type information knows it.
  const TClassInfo& ItemClass() const { return FItemClass; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int Index) const;
  // A new item at the end, or at Index.
  TCollectionItem* Add();
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  // The item whose ID is ID, or nullptr.
  TCollectionItem* FindItemID(int ID) const;

  // From another collection: Clear, then one new item per source item, each assigned from
  // its source item.
  void Assign(const TPersistent* Source) override;

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  void CheckIndex(int Index) const;

  const TClassInfo& FItemClass;
  TItemFactory FFactory;
  std::vector<TCollectionItem*> FItems;
  int FNextID = 0;
};

// The factory of a collection whose items are of class TItem.
template <class TItem>
TCollectionItem* NewCollectionItem(TCollection* Collection) {
  return new TItem(Collection);
}

// Registers TCollection and TCollectionItem, which publish nothing of their own; after
// RegisterPersistentClasses.
void RegisterCollectionClasses();

}  // namespace platform::rtl
