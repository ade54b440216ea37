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

TValueList::~TValueList() = default;

void TValueList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) throw EStringListError(kListIndexError);
}

void TValueList::SetCapacity(int NewCapacity) {
  RTL_ASSERT(NewCapacity >= Count(), "TValueList.SetCapacity: NewCapacity >= Count");
  FItems.reserve(static_cast<size_t>(NewCapacity));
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
  FItems.insert(FItems.begin() + Index, std::make_unique<Item>(std::move(NewItem)));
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
  InsertItem(place, Item{S, AObject, TDataType::ConvertValue(FDataType, value)});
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
  InsertItem(place, Item{S, AObject, std::move(converted)});
  return place;
}

void TValueList::Insert(int Index, const std::string& S) {
  if (FSorted) throw EStringListError(kSortedListError);
  if (Index < 0 || Index > Count()) throw EStringListError(kListIndexError);
  TValue value = TDataType::ConvertValue(FDataType, StringValue(S));
  InsertItem(Index, Item{S, nullptr, std::move(value)});
}

void TValueList::Delete(int Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TValueList::Clear() {
  FItems.clear();
  FItems.shrink_to_fit();
  FCapacity = 0;
}

void TValueList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

void TValueList::Move(int CurIndex, int NewIndex) {
  // Checked before anything is taken out, and the whole item moves: taking it out and
  // inserting its text again would lose it in a sorted list and its value in any list.
  if (CurIndex == NewIndex) return;
  if (FSorted) throw EStringListError(kSortedListError);
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  std::unique_ptr<Item> item = std::move(FItems[static_cast<size_t>(CurIndex)]);
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, std::move(item));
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
    for (const auto& item : source->FItems) AddValueObject(item->Text, item->Value, item->Object);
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
  if (FItems.empty()) return -1;  // an untyped value is only an error when compared
  const TDataType& type = FDataType ? *FDataType : TDataType::TypeOf(Value);
  for (size_t i = 0; i < FItems.size(); ++i)
    if (type.Compare(FItems[i]->Value, Value) == 0) return static_cast<int>(i);
  return -1;
}

bool TValueList::Find(const TValue& Value, int& Index) const {
  if (!FSorted) throw Exception(ClassName() + ".Find: Shouldn't use Find if list isn't sorted!");
  return platform::rtl::FindSorted(
      Count(), [&](int i) { return FDataType->Compare(At(i).Value, Value); }, Index);
}

void TValueList::QuickSort(int L, int R) {
  for (;;) {
    int i = L;
    int j = R;
    const TValue pivot = At(L + (R - L) / 2).Value;
    do {
      // The bounds only matter for a type whose Compare is not a consistent order.
      while (i <= R && FDataType->Compare(At(i).Value, pivot) < 0) ++i;
      while (j >= L && FDataType->Compare(At(j).Value, pivot) > 0) --j;
      if (i <= j) {
        if (i != j) std::swap(FItems[static_cast<size_t>(i)], FItems[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (L < j) QuickSort(L, j);
    if (i >= R) return;
    L = i;
  }
}

void TValueList::Sort() {
  if (FSorted || Count() < 2) return;
  if (FDataType == nullptr) throw Exception("Cannot sort a list with unspecified datatype!");
  QuickSort(0, Count() - 1);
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
