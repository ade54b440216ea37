/*
 * Core persistent classes: assignment between objects, a list of untyped pointers, abstract string
 * lists and the concrete TStringList. TPersistent::Assign hands copying to the source's AssignTo,
 * which throws by default. TList reports each non-null pointer entering or leaving through Notify.
 * TStrings builds its helpers (objects, name=value lines, text, moves) from the virtual Get, Put,
 * Insert and Delete, and batches changes through BeginUpdate and EndUpdate. TStringList adds
 * storage, sorting with binary search, duplicate handling and OnChanging/OnChange events, which
 * are held back while an update is open.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>

#include "platform/rtl/TypInfo.h"

namespace platform::rtl {

// ---- TPersistent ------------------------------------------------------------------------

void TPersistent::Assign(const TPersistent* Source) {
  // A null Source throws through AssignError, naming "nil", so the next line never dereferences
  // it.
  if (Source == nullptr) AssignError(nullptr);
  Source->AssignTo(*this);
}

void TPersistent::AssignTo(TPersistent& Dest) const { Dest.AssignError(this); }

void TPersistent::AssignError(const TPersistent* Source) const {
  const std::string source = Source ? Source->ClassName() : "nil";
  // For example, assigning a TStrings to a class without its own AssignTo or Assign throws "Cannot
  // assign a TStrings to a TList".
  throw EConvertError(Format("Cannot assign a %s to a %s", source.c_str(), ClassName().c_str()));
}

// ---- TList ------------------------------------------------------------------------------

TList::~TList() {
  // Owning descendants must have cleared in their own destructor: Notify is not virtual here.
}

void TList::CheckIndex(int Index) const {
  // Valid indexes run from 0 to Count - 1.
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, Index));
}

void TList::SetCount(int NewCount) {
  if (NewCount < 0) throw EListError(Format(SListCountError, NewCount));
  while (Count() > NewCount) Delete(Count() - 1);
  FItems.resize(static_cast<size_t>(NewCount), nullptr);
}

void TList::SetCapacity(int NewCapacity) {
  // Capacity can only grow here: a value below Count throws, and one below the current capacity
  // changes nothing.
  if (NewCapacity < Count()) throw EListError(Format(SListCapacityError, NewCapacity));
  if (static_cast<size_t>(NewCapacity) > FItems.capacity())
    FItems.reserve(static_cast<size_t>(NewCapacity));
}

void* TList::Get(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TList::Put(int Index, void* Item) {
  CheckIndex(Index);
  void* old = FItems[static_cast<size_t>(Index)];
  FItems[static_cast<size_t>(Index)] = Item;
  // Storing the same pointer again tells nothing; otherwise only non-null pointers are told, the
  // old one as deleted and the new one as added.
  if (old != Item) {
    if (old) Notify(old, TListNotification::lnDeleted);
    if (Item) Notify(Item, TListNotification::lnAdded);
  }
}

int TList::Add(void* Item) {
  FItems.push_back(Item);
  if (Item) Notify(Item, TListNotification::lnAdded);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) throw EListError(Format(SListIndexError, Index));
  FItems.insert(FItems.begin() + Index, Item);
  if (Item) Notify(Item, TListNotification::lnAdded);
}

void TList::Delete(int Index) {
  CheckIndex(Index);
  void* item = FItems[static_cast<size_t>(Index)];
  // The item is erased before Notify, so a handler sees the list without it.
  FItems.erase(FItems.begin() + Index);
  if (item) Notify(item, TListNotification::lnDeleted);
}

int TList::Remove(void* Item) {
  const int index = IndexOf(Item);
  // Only the first occurrence goes; the answer is its former index, or -1 when absent.
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* Item) {
  const int index = IndexOf(Item);
  if (index < 0) return nullptr;
  FItems.erase(FItems.begin() + index);
  // Extraction is told as lnExtracted rather than lnDeleted, and the pointer is handed back to the
  // caller.
  Notify(Item, TListNotification::lnExtracted);
  return Item;
}

int TList::IndexOf(const void* Item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Deleting from the end avoids shifting and notifies every non-null item, after which the storage
// is released.
void TList::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
  FItems.shrink_to_fit();
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  // Membership does not change, so no notification is sent.
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  // Both indexes are checked before the item is taken out; NewIndex is its place in the final
  // list.
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  void* item = FItems[static_cast<size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
}

// Nulls were never notified, so removing them tells nothing.
void TList::Pack() { std::erase(FItems, nullptr); }

void TList::Sort(const std::function<int(void*, void*)>& Compare) {
  // A stable sort keeps equal items in order; Compare below 0 puts a before b.
  std::stable_sort(FItems.begin(), FItems.end(),
                   [&](void* a, void* b) { return Compare(a, b) < 0; });
}

// ---- TStrings ---------------------------------------------------------------------------

void TStrings::Put(int Index, const std::string& S) {
  // The object is fetched before Delete, so replacing a string keeps the object attached to its
  // line.
  TObject* object = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, object);
}

// The base class keeps no objects: it answers nullptr, and storing one is ignored.
TObject* TStrings::GetObject(int) const { return nullptr; }
void TStrings::PutObject(int, TObject*) {}

int TStrings::Add(const std::string& S) {
  const int index = Count();
  Insert(index, S);
  return index;
}

int TStrings::AddObject(const std::string& S, TObject* Object) {
  // The object is stored at the index Add reports, not assumed to be the end.
  const int index = Add(S);
  PutObject(index, Object);
  return index;
}

void TStrings::InsertObject(int Index, const std::string& S, TObject* Object) {
  Insert(Index, S);
  PutObject(Index, Object);
}

void TStrings::Exchange(int Index1, int Index2) {
  // Running inside one update gives a single changing/changed pair instead of one per Put.
  WithinUpdate([&] {
    const std::string s = Get(Index1);
    TObject* o = GetObject(Index1);
    Put(Index1, Get(Index2));
    PutObject(Index1, GetObject(Index2));
    Put(Index2, s);
    PutObject(Index2, o);
  });
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  WithinUpdate([&] {
    // String and object are saved before Delete removes them, then reinserted at NewIndex.
    const std::string s = Get(CurIndex);
    TObject* o = GetObject(CurIndex);
    Delete(CurIndex);
    InsertObject(NewIndex, s, o);
  });
}

int TStrings::CompareStrings(const std::string& S1, const std::string& S2) const {
  // By default names and lines compare case-insensitively, through CompareText.
  return CompareText(S1, S2);
}

int TStrings::IndexOf(const std::string& S) const {
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(Get(i), S) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(const std::string& Name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string line = Get(i);
    const size_t eq = line.find('=');
    // The name is the text before the first '=', so "a=b=c" has the name "a"; lines without '='
    // never match.
    if (eq != std::string::npos && CompareStrings(line.substr(0, eq), Name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const TObject* Object) const {
  for (int i = 0; i < Count(); ++i)
    if (GetObject(i) == Object) return i;
  return -1;
}

void TStrings::AddStrings(const TStrings& Strings) {
  // Counted once: adding a list to itself doubles it instead of chasing its own growth.
  const int count = Strings.Count();
  WithinUpdate([&] {
    for (int i = 0; i < count; ++i) AddObject(Strings.Get(i), Strings.GetObject(i));
  });
}

std::string TStrings::Names(int Index) const {
  const std::string line = Get(Index);
  const size_t eq = line.find('=');
  // Both "host=" and a line with no '=' give an empty answer here.
  return eq == std::string::npos ? std::string() : line.substr(0, eq);
}

std::string TStrings::ValueFromIndex(int Index) const {
  const std::string line = Get(Index);
  const size_t eq = line.find('=');
  // Everything after the first '=' is kept, so "a=b=c" gives "b=c".
  return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

std::string TStrings::Values(const std::string& Name) const {
  const int index = IndexOfName(Name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValue(const std::string& Name, const std::string& Value) {
  const int index = IndexOfName(Name);
  // An empty Value removes the name's line; for example, SetValue("port", "") deletes "port=389",
  // and does nothing when there is no such line.
  if (!Value.empty()) {
    if (index < 0)
      Add(Name + "=" + Value);
    else
      Put(index, Name + "=" + Value);
  } else if (index >= 0) {
    Delete(index);
  }
}

std::string TStrings::Text() const {
  std::string text;
  // Every line, the last included, ends with "\r\n"; an empty list gives "".
  for (int i = 0; i < Count(); ++i) text += Get(i) + "\r\n";
  return text;
}

void TStrings::SetText(const std::string& Text) {
  WithinUpdate([&] {
    Clear();
    size_t start = 0;
    while (start < Text.size()) {
      // A line ends at CR, LF or CRLF, so "a\r\nb\nc" gives three lines; a final break adds no
      // empty line.
      size_t end = Text.find_first_of("\r\n", start);
      if (end == std::string::npos) end = Text.size();
      Add(Text.substr(start, end - start));
      if (end < Text.size() && Text[end] == '\r') ++end;
      if (end < Text.size() && Text[end] == '\n') ++end;
      start = end;
    }
  });
}

void TStrings::WithinUpdate(const std::function<void()>& Change) {
  BeginUpdate();
  // EndUpdate also runs when Change throws, so the update count is not left raised, and the
  // exception then propagates.
  try {
    Change();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::BeginUpdate() {
  // The state changes while the count is still 0, so the "changing" event is still told.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;  // unbalanced: nothing to close
  // Only the outermost EndUpdate reports the end of the batch.
  if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::Assign(const TPersistent* Source) {
  // Any TStrings source is copied with its objects; anything else goes through TPersistent, which
  // throws unless the source's AssignTo handles it.
  if (const auto* strings = dynamic_cast<const TStrings*>(Source)) {
    // Clearing first would leave nothing to copy from the list itself.
    if (strings == this) return;
    WithinUpdate([&] {
      Clear();
      AddStrings(*strings);
    });
    return;
  }
  TPersistent::Assign(Source);
}

// Strings are compared exactly, with case and whatever CompareStrings says; objects are ignored.
bool TStrings::Equals(const TStrings& Other) const {
  if (Count() != Other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (Get(i) != Other.Get(i)) return false;
  return true;
}

// ---- TStringList ------------------------------------------------------------------------

void TStringList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EStringListError(Format(SListIndexError, Index));
}

std::string TStringList::Get(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].String;
}

void TStringList::Put(int Index, const std::string& S) {
  // A sorted list refuses replacement, since the new string could break its order.
  if (FSorted) throw EStringListError(SSortedListError);
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].String = S;
  Changed();
}

TObject* TStringList::GetObject(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)].Object;
}

void TStringList::PutObject(int Index, TObject* Object) {
  CheckIndex(Index);
  Changing();
  FItems[static_cast<size_t>(Index)].Object = Object;
  Changed();
}

int TStringList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const std::string& S, TObject* Object) {
  int index = Count();
  // In a sorted list Find sets index to where S belongs; otherwise index stays Count, which
  // appends.
  if (FSorted && Find(S, index)) {
    switch (FDuplicates) {
      case TDuplicates::dupIgnore:
        // The existing index is answered; nothing is added and the object is not stored.
        return index;
      case TDuplicates::dupError:
        throw EStringListError(SDuplicateString);
      case TDuplicates::dupAccept:
        break;
    }
  }
  InsertItem(index, S, Object);
  return index;
}

void TStringList::Insert(int Index, const std::string& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const std::string& S, TObject* Object) {
  if (FSorted) throw EStringListError(SSortedListError);
  if (Index < 0 || Index > Count()) throw EStringListError(Format(SListIndexError, Index));
  InsertItem(Index, S, Object);
}

// No sorted-list check here, which lets AddObject insert at the position Find chose.
void TStringList::InsertItem(int Index, const std::string& S, TObject* Object) {
  Changing();
  FItems.insert(FItems.begin() + Index, Item{S, Object});
  Changed();
}

void TStringList::Delete(int Index) {
  CheckIndex(Index);
  Changing();
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list sends no events.
  if (FItems.empty()) return;
  Changing();
  FItems.clear();
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
  Changed();
}

void TStringList::Permute(const std::vector<int>& Order) {
  if (Order.size() != FItems.size())
    throw EStringListError(Format(SListIndexError, static_cast<int>(Order.size())));
  // Checked in full before anything moves, so a refused order loses no item.
  std::vector<bool> pending(FItems.size());
  for (int index : Order) {
    if (index < 0 || index >= Count() || pending[static_cast<size_t>(index)])
      throw EStringListError(Format(SListIndexError, index));
    pending[static_cast<size_t>(index)] = true;
  }
  Changing();
  // Each cycle of the permutation moves round in place: no second array of items.
  for (size_t start = 0; start < FItems.size(); ++start) {
    if (!pending[start]) continue;
    Item first = std::move(FItems[start]);
    size_t at = start;
    for (;;) {
      pending[at] = false;
      // Order[at] names the old index whose item moves to at. For example, on [A,B,C] with
      // {2,0,1}: slot 0 takes C, 2 takes B and 1 takes the saved A, giving [C,A,B].
      const auto from = static_cast<size_t>(Order[at]);
      if (from == start) break;
      FItems[at] = std::move(FItems[from]);
      at = from;
    }
    FItems[at] = std::move(first);
  }
  Changed();
}

void TStringList::Move(int CurIndex, int NewIndex) {
  // Checked before anything is taken out, so a refused move loses no item; a move to the
  // same place is nothing to refuse.
  if (CurIndex == NewIndex) return;
  if (FSorted) throw EStringListError(SSortedListError);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Changing();
  Item item = std::move(FItems[static_cast<size_t>(CurIndex)]);
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, std::move(item));
  Changed();
}

int TStringList::IndexOf(const std::string& S) const {
  if (!FSorted) return TStrings::IndexOf(S);
  int index;
  // The binary search respects the list's case setting; without Find's hit the answer is -1.
  return Find(S, index) ? index : -1;
}

bool TStringList::Find(const std::string& S, int& Index) const {
  // The search asks how each item compares with S, and Index receives the position AddObject uses.
  return FindSorted(
      Count(), [&](int i) { return CompareStrings(FItems[static_cast<size_t>(i)].String, S); },
      Index);
}

// Going through CustomSort means a list already sorted is left as it is.
void TStringList::Sort() { CustomSort(CompareItems); }

int TStringList::CompareItems(TStringList& List, int Index1, int Index2) {
  return List.CompareStrings(List.FItems[static_cast<size_t>(Index1)].String,
                             List.FItems[static_cast<size_t>(Index2)].String);
}

void TStringList::CustomSort(const std::function<int(TStringList&, int, int)>& Compare) {
  // A sorted list keeps its own order: another one would break its binary search.
  if (FSorted) return;
  SortItems(Compare);
}

void TStringList::SortItems(const std::function<int(TStringList&, int, int)>& Compare) {
  // Fewer than two items need no order and send no events.
  if (Count() < 2) return;
  Changing();
  // Sort a permutation, so the comparison sees the list's own indexes as it stands.
  std::vector<int> order(FItems.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // FItems stays untouched while the permutation sorts, so every index Compare receives is a
  // current position.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return Compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(FItems.size());
  for (int i : order) sorted.push_back(std::move(FItems[static_cast<size_t>(i)]));
  FItems = std::move(sorted);
  Changed();
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // Sort runs while FSorted is still false, because CustomSort ignores sorted lists; turning
  // Sorted off keeps the current order.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  // SortItems is called directly because CustomSort would skip a sorted list, whose order under
  // the new comparison may differ.
  if (FSorted) SortItems(CompareItems);
}

int TStringList::CompareStrings(const std::string& S1, const std::string& S2) const {
  return FCaseSensitive ? CompareStr(S1, S2) : CompareText(S1, S2);
}

void TStringList::SetUpdateState(bool Updating) {
  // BeginUpdate calls this while the count is still 0, so OnChanging fires; EndUpdate calls it
  // after the count returns to 0, so OnChange fires. A batch thus yields one pair.
  if (Updating)
    Changing();
  else
    Changed();
}

void TStringList::Changed() {
  // Inside an update both events are held back; the outermost EndUpdate reports the batch.
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void RegisterPersistentClasses() {
  RegisterClass(TPersistent::StaticClassInfo());
  RegisterClass(TStrings::StaticClassInfo());
  RegisterClass(TStringList::StaticClassInfo());
}

}  // namespace platform::rtl
