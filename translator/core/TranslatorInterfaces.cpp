#include "translator/core/TranslatorInterfaces.h"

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
// through others) would be inserted again and again. Every "<$>" takes a new counter value,
// so after as many replacements as there are arguments only numbered placeholders still
// insert; a terminating run therefore never nests insertions deeper than twice the number of
// arguments. Deeper insertions are left as they stand, and the result and the work are capped
// besides, for chains that branch.
constexpr size_t ExtraResultBytes = 65536;
constexpr size_t MaxReplacements = 65536;
}  // namespace

std::string FormatText(const std::string& Text, const std::vector<std::string>& Arguments) {
  std::string Result = Text;
  const size_t MaxDepth = 2 * Arguments.size() + 1;
  const size_t MaxSize = Text.size() + ExtraResultBytes;
  const size_t MaxWork = Text.size() + MaxReplacements;
  // Ends of the inserted texts that enclose the search position, innermost last, each kept as
  // its distance from the end of Result: edits inside a region leave that distance alone.
  std::vector<size_t> RegionEnds;
  int64_t Counter = 1;
  size_t Work = 0;
  int Position = 1;
  for (;;) {
    Position = PosFrom(Position, "<$", Result);
    if (Position == 0) break;
    int Close = PosFrom(Position, ">", Result);
    if (Close == 0) break;
    const size_t Start = static_cast<size_t>(Position) - 1;  // 0-based "<"
    const size_t End = static_cast<size_t>(Close);           // 0-based one past ">"
    while (!RegionEnds.empty() && Result.size() - RegionEnds.back() <= Start) RegionEnds.pop_back();

    int64_t Number = Counter;
    if (Close - Position > 2) {
      int32_t Parsed = 0;
      if (!platform::rtl::TryStrToInt(
              std::string_view(Result).substr(Start + 2, End - 1 - (Start + 2)), Parsed)) {
        Position = Close;
        continue;
      }
      Number = Parsed;
    }
    const bool Inserts = Number >= 1 && static_cast<uint64_t>(Number) <= Arguments.size();
    const std::string* Argument = Inserts ? &Arguments[static_cast<size_t>(Number) - 1] : nullptr;
    const size_t NewSize = Result.size() - (End - Start) + (Argument ? Argument->size() : 0);
    if (++Work > MaxWork || (Argument && (RegionEnds.size() >= MaxDepth || NewSize > MaxSize))) {
      Position = Close;  // left in the text
      continue;
    }
    if (Argument) {
      // A region whose end fell inside the placeholder now ends after the inserted text.
      for (size_t& Distance : RegionEnds)
        if (Result.size() - Distance < End) Distance = NewSize - (Start + Argument->size());
      Result.replace(Start, End - Start, *Argument);
      RegionEnds.push_back(Result.size() - (Start + Argument->size()));
    } else {
      Result.erase(Start, End - Start);
    }
    ++Counter;
  }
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

TDefaultTranslator* Default = nullptr;  // owned; freed by FinalizeMessages
IStringTranslator* InstalledTranslator = nullptr;
}  // namespace

std::vector<TDoubleStringArray> MessageTable() {
  std::vector<TDoubleStringArray> Table;
  for (const TMessagePair& Pair : Messages) Table.push_back({Pair.Key, Pair.Text});
  return Table;
}

IStringTranslator* DefaultMessages() {
  if (!Default) Default = new TDefaultTranslator(MessageTable());
  return Default;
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
  delete Default;
  Default = nullptr;
  InstalledTranslator = nullptr;
}

}  // namespace translator
