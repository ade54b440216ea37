/*
 * Keeps a collection's vector of items and each item's back pointer in step. An item joins and
 * leaves only through SetCollection, which calls the collection's InsertItem and RemoveItem; the
 * item's constructor and destructor go through it too. Because deleting an item takes it out of
 * its collection, Delete, Clear and the collection's destructor simply delete items. New items
 * come from the factory given at construction, which must join each item to the collection.
 */
#include "platform/rtl/Collection.h"

#include <algorithm>

#include "platform/rtl/TypInfo.h"

namespace platform::rtl {

// ---- TCollectionItem --------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* ACollection) { SetCollection(ACollection); }

TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

void TCollectionItem::SetCollection(TCollection* Value) {
  // Rejoining the same collection returns here, so the item keeps its position and ID.
  if (Value == FCollection) return;
  if (FCollection != nullptr) FCollection->RemoveItem(this);
  // Each join goes through InsertItem, so an item moved to another collection is placed last there
  // with a new ID.
  if (Value != nullptr) Value->InsertItem(this);
}

int TCollectionItem::Index() const {
  if (FCollection == nullptr) return -1;
  const auto& items = FCollection->FItems;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int Value) {
  const int current = Index();
  // An item outside any collection, or already at Value, is left alone.
  if (current < 0 || Value == current) return;
  // Value is checked against a count that includes this item, so it may be 0 to Count-1. Erasing
  // then inserting puts the item exactly at Value: for A,B,C with A moved to 2, the result is
  // B,C,A.
  FCollection->CheckIndex(Value);
  auto& items = FCollection->FItems;
  items.erase(items.begin() + current);
  items.insert(items.begin() + Value, this);
}

std::string TCollectionItem::DisplayName() const { return ClassName(); }

// ---- TCollection ------------------------------------------------------------------------

TCollection::TCollection(const TClassInfo& AItemClass, TItemFactory AFactory)
    : FItemClass(AItemClass), FFactory(AFactory) {}

TCollection::~TCollection() { Clear(); }

TCollectionItem* TCollection::Items(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add() { return FFactory(this); }

TCollectionItem* TCollection::Insert(int Index) {
  // The check comes before Add because Index may equal the old Count. If it failed after Add, the
  // new item would stay appended.
  if (Index < 0 || Index > Count()) throw EListError(Format(SListIndexError, Index));
  TCollectionItem* item = Add();
  // The new item stands last, so an Index equal to the old Count needs no move.
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) { delete Items(Index); }

void TCollection::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* item : FItems)
    if (item->FID == ID) return item;
  return nullptr;
}

void TCollection::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TCollection*>(Source);
  if (source == nullptr) return TPersistent::Assign(Source);
  // Assigning a collection to itself stops here, since Clear would otherwise free the items about
  // to be copied.
  if (source == this) return;
  Clear();
  // Each copy is made by this collection's own factory and gets a fresh ID.
  for (TCollectionItem* item : source->FItems) Add()->Assign(item);
}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // IDs come from a counter that only grows, so no ID is handed out twice in one collection, even
  // after deletes.
  Item->FID = FNextID++;
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  std::erase(FItems, Item);
  Item->FCollection = nullptr;
}

void TCollection::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, Index));
}

void RegisterCollectionClasses() {
  RegisterClass(TCollectionItem::StaticClassInfo());
  RegisterClass(TCollection::StaticClassInfo());
}

}  // namespace platform::rtl
