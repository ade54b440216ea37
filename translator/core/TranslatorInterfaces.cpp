#include "translator/core/TranslatorInterfaces.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <unordered_set>

#include "platform/rtl/SysUtils.h"

namespace translator {

// ---- TDefaultTranslator ------------------------------------------------------------------

TDefaultTranslator::TDefaultTranslator(std::vector<TDoubleStringArray> Pairs)
    : FPairs(std::move(Pairs)) {}

HRESULT TDefaultTranslator::QueryInterface(std::string_view IID, void** Obj) {
  if (IID == IStringTranslator::IID || IID == IInterface::IID) {
    if (Obj) *Obj = static_cast<IStringTranslator*>(this);
    return S_OK;
  }
  if (Obj) *Obj = nullptr;
  return E_NOINTERFACE;
}

std::string TDefaultTranslator::Translate(const std::string& Key) {
  std::string Text;
  TryTranslate(Key, Text);
  return Text;
}

std::string TDefaultTranslator::TranslateFmt(const std::string& Key,
                                             const std::vector<std::string>& Arguments) {
  std::string Text;
  TryTranslateFmt(Key, Arguments, Text);
  return Text;
}

bool TDefaultTranslator::TryTranslate(const std::string& Key, std::string& Text) {
  for (const TDoubleStringArray& Pair : FPairs)
    if (Pair[0] == Key) {
      Text = Pair[1];
      return true;
    }
  Text = Key;
  return false;
}

bool TDefaultTranslator::TryTranslateFmt(const std::string& Key,
                                         const std::vector<std::string>& Arguments,
                                         std::string& Text) {
  if (!TryTranslate(Key, Text)) return false;
  Text = FormatText(Text, Arguments);
  return true;
}

// ---- FormatText --------------------------------------------------------------------------

int PosFrom(int Start, std::string_view Part, std::string_view Text) {
  if (Start < 1) Start = 1;
  if (Part.empty() || static_cast<size_t>(Start) > Text.size()) return 0;
  size_t Found = Text.find(Part, static_cast<size_t>(Start) - 1);
  return Found == std::string_view::npos ? 0 : static_cast<int>(Found) + 1;
}

namespace {
// The search resumes inside inserted text, so an argument that names itself (directly or
// through others) can be inserted again and again. Everything before the search position is
// final, so what is left to do depends only on the text from there on and on the counter (which
// acts alike for every value past the last argument). A run that meets such a state a second
// time cannot end: the placeholder that would repeat it stays in the text and the search goes
// on after it. A run that grows without repeating is cut by the size bound, and a run that
// would take absurdly many insertions by the work bound; every other run gives exactly the
// unbounded rule's result.
constexpr size_t ExtraResultBytes = 65536;
constexpr size_t MaxInsertions = size_t{1} << 20;

// The text still to be searched, kept reversed so that a replacement at its front costs the
// length of what is inserted, with two polynomial hashes (modulo 2^61 - 1) kept in step, so
// that a state can be recognised without keeping its text.
class TPendingText {
 public:
  explicit TPendingText(std::string_view Text) {
    for (auto It = Text.rbegin(); It != Text.rend(); ++It) PushFront(*It);
  }
  size_t Size() const { return FReversed.size(); }
  // The i-th character from the front.
  char At(size_t I) const { return FReversed[FReversed.size() - 1 - I]; }
  char PopFront() {
    const char C = FReversed.back();
    FReversed.pop_back();
    for (int k = 0; k < 2; ++k) FHash[k] = Sub(FHash[k], Mul(Byte(C), Power(k, FReversed.size())));
    return C;
  }
  void PushFront(char C) {
    for (int k = 0; k < 2; ++k) FHash[k] = Add(FHash[k], Mul(Byte(C), Power(k, FReversed.size())));
    FReversed.push_back(C);
  }
  void PushFront(std::string_view Text) {
    for (auto It = Text.rbegin(); It != Text.rend(); ++It) PushFront(*It);
  }
  // The text and a counter value as one key.
  std::array<uint64_t, 4> State(uint64_t Counter) const {
    return {FHash[0], FHash[1], FReversed.size(), Counter};
  }

 private:
  static constexpr uint64_t Modulus = (uint64_t{1} << 61) - 1;
  static constexpr uint64_t Bases[2] = {1000003, 911382323};
  static uint64_t Byte(char C) { return static_cast<unsigned char>(C) + 1u; }
  static uint64_t Add(uint64_t A, uint64_t B) {
    const uint64_t R = A + B;
    return R >= Modulus ? R - Modulus : R;
  }
  static uint64_t Sub(uint64_t A, uint64_t B) { return A >= B ? A - B : A + Modulus - B; }
  static uint64_t Mul(uint64_t A, uint64_t B) {
    const unsigned __int128 P = static_cast<unsigned __int128>(A) * B;
    const uint64_t R = static_cast<uint64_t>(P & Modulus) + static_cast<uint64_t>(P >> 61);
    return R >= Modulus ? R - Modulus : R;
  }
  uint64_t Power(int K, size_t N) {
    std::vector<uint64_t>& Table = FPowers[K];
    if (Table.empty()) Table.push_back(1);
    while (Table.size() <= N) Table.push_back(Mul(Table.back(), Bases[K]));
    return Table[N];
  }

  std::string FReversed;
  uint64_t FHash[2] = {0, 0};
  std::vector<uint64_t> FPowers[2];
};

struct TStateHash {
  size_t operator()(const std::array<uint64_t, 4>& S) const {
    return static_cast<size_t>(S[0] ^ (S[1] * 0x9E3779B97F4A7C15ull) ^ (S[2] << 20) ^ S[3]);
  }
};
}  // namespace

std::string FormatText(const std::string& Text, const std::vector<std::string>& Arguments) {
  std::string Result;  // final: the search never goes back
  TPendingText Rest(Text);
  const size_t MaxSize = Text.size() + ExtraResultBytes;
  std::unordered_set<std::array<uint64_t, 4>, TStateHash> Seen;
  size_t Insertions = 0;
  uint64_t Counter = 1;
  auto Keep = [&](size_t Count) {
    for (; Count > 0; --Count) Result += Rest.PopFront();
  };
  for (;;) {
    // Find "<$"; none ends the work.
    while (Rest.Size() >= 2 && !(Rest.At(0) == '<' && Rest.At(1) == '$')) Result += Rest.PopFront();
    if (Rest.Size() < 2) break;
    // Find ">"; none ends the work.
    size_t Close = 2;
    while (Close < Rest.Size() && Rest.At(Close) != '>') ++Close;
    if (Close == Rest.Size()) break;

    int64_t Number = static_cast<int64_t>(Counter);
    if (Close > 2) {
      std::string Digits;
      for (size_t i = 2; i < Close; ++i) Digits += Rest.At(i);
      int32_t Parsed = 0;
      if (!platform::rtl::TryStrToInt(Digits, Parsed)) {
        Keep(Close);  // left in the text, counter unchanged; the search goes on at ">"
        continue;
      }
      Number = Parsed;
    }
    const size_t Length = Close + 1;
    if (Number >= 1 && static_cast<uint64_t>(Number) <= Arguments.size()) {
      const std::string& Argument = Arguments[static_cast<size_t>(Number) - 1];
      const uint64_t Effective = std::min<uint64_t>(Counter, Arguments.size() + 1);
      const size_t NewSize = Result.size() + Rest.Size() - Length + Argument.size();
      if (NewSize > MaxSize || ++Insertions > MaxInsertions ||
          !Seen.insert(Rest.State(Effective)).second) {
        Keep(Close);  // this run cannot end (or is too large): the placeholder stays
        continue;
      }
      for (size_t i = 0; i < Length; ++i) Rest.PopFront();
      Rest.PushFront(Argument);
    } else {
      for (size_t i = 0; i < Length; ++i) Rest.PopFront();
    }
    ++Counter;
  }
  Keep(Rest.Size());
  return Result;
}

// ---- The message table -------------------------------------------------------------------

namespace {
struct TMessagePair {
  const char* Key;
  const char* Text;
};
constexpr TMessagePair Messages[] = {
    {"E_ValueInvalidType", "The given value '<$>' is not valid!"},
    {"E_ValueInvalidDate", "The given value '<$>' is not a valid date!"},
    {"E_ValueInvalidTime", "The given value '<$>' is not a valid time!"},
    {"E_ValueInvalidInteger", "The given value '<$>' is not a valid integer!"},
    {"E_ValueInvalidNumber", "The given value '<$>' is not a valid number!"},
    {"E_ValueInvalidPercent", "The given value '<$>' is not a valid percent value!"},
    {"E_ValueInvalidCurrency", "The given value '<$>' is not a valid currency value!"},
    {"E_CouldntSetValue", "Could not set the value to '<$>'!"},
    {"E_RestoringOldValue", "Restoring old value!"},
    {"E_RestoreOldValue", "Restore old value?"},
    {"E_IndexOutOfBounds", "Index out of bounds"},
    {"E_InvalidParameter", "Invalid parameter!"},
    {"E_InvalidValue", "Invalid Value!"},
    {"E_ErrorOccuredWhileFreeing", "An error occured while freeing objects!"},
    {"E_FieldReadOnly", "Field is ReadOnly!"},
    {"E_NegativeIndex", "Negative index"},
    {"E_NoSuchType", "No such type!"},
    {"E_OnlyTDataRowCanHaveCombo", "Only rows of type TDataRow can have combos!"},
    {"E_OnlyTKeyFieldCanHaveCombo", "Only fields of type TKeyField can have combos!"},
    {"E_ThisIsA", "This is a"},
    {"E_TooLargeIndex", "Too large index"},
    {"I_CanNotDeleteRowsContainingLocked", "You can not delete rows containing locked months"},
    {"I_CanNotDeleteSubtotal", "You can not delete a subtotal row!"},
    {"I_StillHaveInvalidKeys", "You still have rows with invalid key values!"},
    {"I_YouCanNotLockMoreColsThanSpace",
     "You can not lock more columns than there is space on the screen!"},
    {"I_KeyCombinationExists", "This key combination already exists for a row."},
    {"I_OldRowCanNotBeOverwritten", "The old row can not be overwritten!"},
    {"Q_DeleteSelectedRow", "Do you want to delete the selected row?"},
    {"Q_DeleteSelectedRows", "Do you want to delete the selected rows?"},
    {"Q_OverwriteOld", "Do you want to owerwrite the old row?"},
    {"Q_SaveChanges", "Save changes to"},
};

// Owned; made on first use, on whichever thread asks first; freed by FinalizeMessages.
std::atomic<TDefaultTranslator*> Default{nullptr};
IStringTranslator* InstalledTranslator = nullptr;
}  // namespace

std::vector<TDoubleStringArray> MessageTable() {
  std::vector<TDoubleStringArray> Table;
  for (const TMessagePair& Pair : Messages) Table.push_back({Pair.Key, Pair.Text});
  return Table;
}

IStringTranslator* DefaultMessages() {
  TDefaultTranslator* Table = Default.load(std::memory_order_acquire);
  if (Table) [[likely]]
    return Table;
  // Threads that ask first at the same moment all take the table that lands first.
  auto Made = std::make_unique<TDefaultTranslator>(MessageTable());
  if (Default.compare_exchange_strong(Table, Made.get(), std::memory_order_acq_rel,
                                      std::memory_order_acquire))
    return Made.release();
  return Table;
}

IStringTranslator* CurrentTranslator() {
  return InstalledTranslator ? InstalledTranslator : DefaultMessages();
}

void SetInstalledTranslator(IStringTranslator* Translator) { InstalledTranslator = Translator; }

std::string TranslateMessage(const std::string& Key) {
  std::string Text;
  if (CurrentTranslator()->TryTranslate(Key, Text)) return Text;
  if (DefaultMessages()->TryTranslate(Key, Text)) return Text;
  return DefaultMessages()->Translate("E_ValueInvalidType");
}

std::string TranslateMessageFmt(const std::string& Key, const std::vector<std::string>& Arguments) {
  std::string Text;
  if (CurrentTranslator()->TryTranslateFmt(Key, Arguments, Text)) return Text;
  if (DefaultMessages()->TryTranslateFmt(Key, Arguments, Text)) return Text;
  return DefaultMessages()->TranslateFmt("E_ValueInvalidType", Arguments);
}

void FinalizeMessages() {
  delete Default.exchange(nullptr, std::memory_order_acq_rel);
  InstalledTranslator = nullptr;
}

}  // namespace translator
