#include "translator/values/ValueList.h"

#include <utility>

namespace translator {

using platform::rtl::EStringListError;
using platform::rtl::Exception;
using platform::rtl::TObject;

namespace {
// The framework's lists raise with these very texts, not with the class library's messages.
constexpr const char* kListIndexError = "SListIndexError";
constexpr const char* kDuplicateString = "SDuplicateString";
constexpr const char* kSortedListError = "SSortedListError";
}  // namespace

TValueList::TValueList(const TDataType* ADataType) : FDataType(ADataType) {}

TValueList::~TValueList() { FreeItems(); }

void TValueList::FreeItems() {
  FItems.Clear();
  FPool.Clear();
}

void TValueList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EStringListError(kListIndexError);
}

void TValueList::SetCapacity(int NewCapacity) {
  RTL_ASSERT(NewCapacity >= Count(), "TValueList.SetCapacity: NewCapacity >= Count");
  // Only counted: the blocks hold the items whatever the capacity.
  FCapacity = NewCapacity;
}

void TValueList::Grow() { SetCapacity(FCapacity < 16 ? 16 : FCapacity * 2); }

std::string TValueList::Get(int Index) const {
  CheckIndex(Index);
  return At(Index).Text;
}

void TValueList::Put(int Index, const std::string& S) {
  CheckIndex(Index);
  At(Index).Text = S;
}

TObject* TValueList::GetObject(int Index) const {
  CheckIndex(Index);
  return At(Index).Object;
}

void TValueList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  At(Index).Object = AObject;
}

void TValueList::InsertItem(int Index, Item&& NewItem) {
  if (Count() == FCapacity) Grow();
  Item* item = FPool.New(std::move(NewItem));
  try {
    FItems.Insert(Index, item);
  } catch (...) {
    FPool.Delete(item);
    throw;
  }
}

int TValueList::PlaceFor(const TValue& Search, int& Existing) const {
  Existing = -1;
  if (!FSorted) return Count();
  int index = 0;
  if (Find(Search, index)) {
    switch (FDuplicates) {
      case TDuplicates::dupIgnore:
        Existing = index;
        break;
      case TDuplicates::dupError:
        throw EStringListError(kDuplicateString);
      case TDuplicates::dupAccept:
        break;
    }
  }
  return index;
}

int TValueList::Add(const std::string& S) { return AddObject(S, nullptr); }

int TValueList::AddObject(const std::string& S, TObject* AObject) {
  // Searched with the string value itself; converted only when the item is stored.
  const TValue value = StringValue(S);
  int existing;
  const int place = PlaceFor(value, existing);
  if (existing >= 0) return existing;
  InsertItem(place, Item{TDataType::ConvertValue(FDataType, value), S, AObject});
  return place;
}

int TValueList::AddValue(const TValue& Value) {
  return AddValueObject(std::string(), Value, nullptr);
}

int TValueList::AddValueObject(const std::string& S, const TValue& Value, TObject* AObject) {
  TValue converted = TDataType::ConvertValue(FDataType, Value);
  int existing;
  const int place = PlaceFor(converted, existing);
  if (existing >= 0) return existing;
  InsertItem(place, Item{std::move(converted), S, AObject});
  return place;
}

void TValueList::Insert(int Index, const std::string& S) {
  if (FSorted) throw EStringListError(kSortedListError);
  if (Index < 0 || Index > Count()) throw EStringListError(kListIndexError);
  TValue value = TDataType::ConvertValue(FDataType, StringValue(S));
  InsertItem(Index, Item{std::move(value), S, nullptr});
}

void TValueList::Delete(int Index) {
  CheckIndex(Index);
  FPool.Delete(FItems.Erase(Index));
}

void TValueList::Clear() {
  FreeItems();
  FCapacity = 0;
}

void TValueList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[Index1], FItems[Index2]);
}

void TValueList::Move(int CurIndex, int NewIndex) {
  // Checked before anything is taken out, and the whole item moves: taking it out and
  // inserting its text again would lose it in a sorted list and its value in any list.
  if (CurIndex == NewIndex) return;
  if (FSorted) throw EStringListError(kSortedListError);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  Item* item = FItems.Erase(CurIndex);
  try {
    FItems.Insert(NewIndex, item);
  } catch (...) {
    FPool.Delete(item);
    throw;
  }
}

void TValueList::Assign(const platform::rtl::TPersistent* Source) {
  if (Source == this) return;  // clearing first would leave nothing to copy
  if (Source == nullptr) {
    Clear();
    return;
  }
  const auto* source = dynamic_cast<const TValueList*>(Source);
  if (source == nullptr) {
    TStrings::Assign(Source);
    return;
  }
  WithinUpdate([&] {
    Clear();
    source->FItems.ForEach(
        [&](const Item* item) { AddValueObject(item->Text, item->Value, item->Object); });
  });
}

TValue TValueList::GetValue(int Index) const {
  CheckIndex(Index);
  return At(Index).Value;
}

void TValueList::PutValue(int Index, const TValue& Value) {
  if (FSorted) throw EStringListError(kSortedListError);
  CheckIndex(Index);
  At(Index).Value = TDataType::ConvertValue(FDataType, Value);
}

int TValueList::IndexOfValue(const TValue& Value) const {
  const TValue converted = TDataType::ConvertValue(FDataType, Value);
  if (!FSorted) return LinearIndexOf(converted);
  int index;
  return Find(converted, index) ? index : -1;
}

int TValueList::LinearIndexOf(const TValue& Value) const {
  if (Count() == 0) return -1;  // an untyped value is only an error when compared
  const TDataType& type = FDataType ? *FDataType : TDataType::TypeOf(Value);
  for (int i = 0; i < Count(); ++i)
    if (type.Compare(At(i).Value, Value) == 0) return i;
  return -1;
}

bool TValueList::Find(const TValue& Value, int& Index) const {
  if (!FSorted) throw Exception(ClassName() + ".Find: Shouldn't use Find if list isn't sorted!");
  return FItems.FindSorted([&](const Item* item) { return FDataType->Compare(item->Value, Value); },
                           Index,
                           [](const Item* item) {
                             // Items lie scattered in memory: fetching the next candidates' values
                             // while one compares hides most of the wait for them.
                             const char* value = reinterpret_cast<const char*>(&item->Value);
                             __builtin_prefetch(value);
                             __builtin_prefetch(value + sizeof(TValue) - 1);
                           });
}

namespace {

// The quicksort of the list's items by value: equal values end up in the order this very
// algorithm leaves them in, so it is kept step for step.
template <class Items, class CompareValues>
void QuickSortItems(Items& List, int L, int R, const CompareValues& Compare) {
  for (;;) {
    int i = L;
    int j = R;
    const TValue pivot = List[static_cast<size_t>(L + (R - L) / 2)]->Value;
    const auto at = [&](int k) -> const TValue& { return List[static_cast<size_t>(k)]->Value; };
    do {
      // The bounds only matter for a type whose Compare is not a consistent order.
      while (i <= R && Compare(at(i), pivot) < 0) ++i;
      while (j >= L && Compare(at(j), pivot) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(List[static_cast<size_t>(i)], List[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (L < j) QuickSortItems(List, L, j, Compare);
    if (i >= R) return;
    L = i;
  }
}

}  // namespace

void TValueList::Sort() {
  if (FSorted || Count() < 2) return;
  if (FDataType == nullptr) throw Exception("Cannot sort a list with unspecified datatype!");
  // Sorted as one array, then laid into blocks again; a Compare that raises leaves the items
  // as far as they got, as sorting in place would.
  std::vector<Item*> items = FItems.TakeAll();
  try {
    QuickSortItems(items, 0, static_cast<int>(items.size()) - 1,
                   [&](const TValue& A, const TValue& B) { return FDataType->Compare(A, B); });
  } catch (...) {
    FItems.Assign(items);
    throw;
  }
  FItems.Assign(items);
}

void TValueList::SetSorted(bool Value) {
  if (Value == FSorted) return;
  if (Value) {
    if (FDataType == nullptr) throw Exception("Cannot sort a list with unspecified datatype!");
    Sort();
  }
  FSorted = Value;
}

}  // namespace translator
