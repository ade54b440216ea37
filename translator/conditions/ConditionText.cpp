/*
 * Reads and writes the text form of conditions and of criteria values. A condition is written as
 * its class name and "(", its contents, then ")". It is read back by looking the name up in a
 * lock-guarded registry and calling the reader registered for it. ReadUntil scans for a delimiter
 * outside quoted runs and rewinds when it finds none, so callers can probe safely. A values text
 * is empty, All, None, or comma-separated values, with optional Start-End intervals. A value is
 * quoted, with quotes doubled inside, whenever a bare reading would misparse it.
 */
#include "translator/conditions/ConditionText.h"

#include <algorithm>

#include "platform/rtl/SyncObjs.h"
#include "platform/rtl/SysUtils.h"
#include "translator/conditions/Condition.h"

namespace translator {

using platform::rtl::Exception;

bool TTextStream::Read(char& C) {
  // At the end of the text C is left unchanged and false is returned.
  if (FPosition >= FText.size()) return false;
  C = FText[FPosition++];
  return true;
}

// ---- The class frame ----------------------------------------------------------------------------

void WriteClassOpen(TTextStream& Stream, const TCondition& Condition) {
  Stream.Write(Condition.ClassName() + "(");
}

void WriteNewLine(TTextStream& Stream, int N) {
  Stream.Write("\r\n");
  // The line break is CR LF; a negative indent gives no spaces.
  Stream.Write(std::string(static_cast<size_t>(std::max(N, 0)), ' '));
}

void WriteClassClose(TTextStream& Stream) { Stream.Write(")"); }

// Text gets everything from the start position up to, but not including, the delimiter, quotes
// kept. For example, "a'x)'b)" with ')' yields "a'x)'b", because the first ')' lies inside quotes.
bool ReadUntil(TTextStream& Stream, char Delimiter, std::string& Text, char Stop) {
  const size_t Start = Stream.Position();
  bool Quoted = false;
  char C;
  while (Stream.Read(C)) {
    if (C == '\'') {
      Quoted = !Quoted;
      continue;
    }
    if (Quoted) continue;
    if (C == Delimiter) {
      Text = Stream.Text().substr(Start, Stream.Position() - 1 - Start);
      return true;
    }
    // Hitting Stop outside quotes, or the end of the text, fails the search.
    if (C == Stop) break;
  }
  // On failure the stream is rewound, so nothing is consumed.
  Stream.SetPosition(Start);
  return false;
}

void InvalidStreamFormat() { throw Exception("Invalid stream format!"); }

// ---- The registry of condition classes
// ------------------------------------------------------------

namespace {
using TConditionClasses = std::vector<TConditionClass>;

// The registered classes; each condition unit enters its own at start-up and takes them out at
// shut-down. Texts are read on any thread, so the list is reached under its lock.
platform::rtl::TGuarded<TConditionClasses>& ConditionClasses() {
  // As a function-local static, the registry is built on first use, so units registering at
  // start-up need not rely on static initialisation order.
  static platform::rtl::TGuarded<TConditionClasses> Registry;
  return Registry;
}

// A copy of the class registered under Name, when there is one.
bool FindConditionClass(const std::string& Name, TConditionClass& Found) {
  return ConditionClasses().With([&](const TConditionClasses& Classes) {
    for (const TConditionClass& Class : Classes)
      if (Class.Name == Name) {
        // A copy is returned so the reader can be called after the lock is released.
        Found = Class;
        return true;
      }
    return false;
  });
}
}  // namespace

void RegisterConditionClass(const std::string& Name, TConditionReader Reader) {
  ConditionClasses().With([&](TConditionClasses& Classes) {
    // Registering a name again replaces its reader in place, so each name appears once.
    for (TConditionClass& Class : Classes) {
      if (Class.Name == Name) {
        Class.Reader = Reader;
        return;
      }
    }
    Classes.push_back({Name, Reader});
  });
}

void UnregisterConditionClass(const std::string& Name) {
  ConditionClasses().With([&](TConditionClasses& Classes) {
    // Removing a name that was never registered does nothing.
    std::erase_if(Classes, [&](const TConditionClass& Class) { return Class.Name == Name; });
  });
}

bool ReadClassOpen(TTextStream& Stream, TConditionClass& Class) {
  std::string Name;
  // A ')' met before any '(' means no class opens here: this returns false with the stream
  // rewound. The name is trimmed, so " TCriteria " is looked up as "TCriteria".
  if (!ReadUntil(Stream, '(', Name, ')')) return false;
  Name = platform::rtl::Trim(Name);
  // Only condition classes can be made from a text: any other name is refused.
  if (!FindConditionClass(Name, Class))
    throw Exception(platform::rtl::Format("Class %s not found", Name.c_str()));
  return true;
}

bool ReadClassClose(TTextStream& Stream) {
  std::string Discarded;
  return ReadUntil(Stream, ')', Discarded, '\0');
}

std::unique_ptr<TCondition> ReadCondition(TTextStream& Stream) {
  TConditionClass Class;
  if (!ReadClassOpen(Stream, Class)) InvalidStreamFormat();
  // The registered reader goes on from just after the '('.
  return Class.Reader(Stream);
}

// ---- The values text
// ---------------------------------------------------------------------------------

namespace {
constexpr const char* kAll = "All";
constexpr const char* kNone = "None";

// Texts the reader could not give back unquoted.
bool NeedsQuotesToReadBack(const std::string& S) {
  return std::any_of(S.begin(), S.end(), [](char c) {
    // A quote, a ')' or a control character forces quoting.
    return c == '\'' || c == ')' || static_cast<unsigned char>(c) < ' ';
  });
}
}  // namespace

std::string QuoteIfNeeded(const std::string& S, std::span<const std::string_view> Specials) {
  bool Quote = NeedsQuotesToReadBack(S);
  // Multi-character specials (All, None) force quotes only on an exact match, so "None" becomes
  // 'None' while "Nones" stays bare. Single characters force quotes wherever they occur. The blank
  // also quotes the empty string, so it is written as '' rather than vanishing.
  for (size_t i = 0; i < Specials.size() && !Quote; ++i) {
    const std::string_view Special = Specials[i];
    if (Special.size() > 1)
      Quote = S == Special;
    else
      Quote = S.find(Special[0]) != std::string::npos || (Special == " " && S.empty());
  }
  if (!Quote) return S;
  std::string Result = "'";
  for (char c : S) {
    Result += c;
    // Quotes inside are doubled, so "it's" is written as 'it''s'.
    if (c == '\'') Result += '\'';
  }
  return Result + "'";
}

std::span<const std::string_view> ValueSpecials(bool Intervals) {
  static constexpr std::string_view Plain[] = {":", ",", " ", kAll, kNone};
  // '-' counts as special only with intervals, since only then does the reader split on it.
  static constexpr std::string_view WithIntervals[] = {":", ",", "-", " ", kAll, kNone};
  if (Intervals) return WithIntervals;
  return Plain;
}

std::string WriteValuesText(const TValuesText& Values, bool Intervals) {
  switch (Values.State) {
    case TValuesText::vsAny:
      return std::string();
    case TValuesText::vsAll:
      return kAll;
    case TValuesText::vsNone:
      return kNone;
    case TValuesText::vsValues:
      break;
  }
  const auto Specials = ValueSpecials(Intervals);
  std::string Result;
  for (const TValuesText::TEntry& Entry : Values.Entries) {
    if (!Result.empty()) Result += ", ";
    Result += QuoteIfNeeded(Entry.Start, Specials);
    // An entry with Start "1" and End "5" is written as "1-5"; entries are joined by ", ".
    if (Intervals && Entry.HasEnd) {
      Result += '-';
      Result += QuoteIfNeeded(Entry.End, Specials);
    }
  }
  // A criteria field with no entries and no flag accepts any value.
  return Result;
}

namespace {
// Reads one value at Pos: a quoted text (quotes doubled inside) or a bare run up to one of
// Ends; blanks around it are skipped.
std::string ReadValue(std::string_view Text, size_t& Pos, std::string_view Ends) {
  while (Pos < Text.size() && Text[Pos] == ' ') ++Pos;
  std::string Value;
  if (Pos < Text.size() && Text[Pos] == '\'') {
    ++Pos;
    for (;;) {
      if (Pos >= Text.size()) InvalidStreamFormat();  // no closing quote
      const char c = Text[Pos++];
      if (c != '\'') {
        Value += c;
      } else if (Pos < Text.size() && Text[Pos] == '\'') {
        Value += '\'';
        ++Pos;
      } else {
        break;
      }
    }
  } else {
    // A bare value runs up to the first end character; a quote inside it is refused.
    while (Pos < Text.size() && Ends.find(Text[Pos]) == std::string_view::npos) {
      if (Text[Pos] == '\'') InvalidStreamFormat();
      Value += Text[Pos++];
    }
    while (!Value.empty() && Value.back() == ' ') Value.pop_back();
    // Trailing blanks are trimmed first, so a run of blanks alone is refused too.
    if (Value.empty()) InvalidStreamFormat();  // an empty value is always quoted
  }
  while (Pos < Text.size() && Text[Pos] == ' ') ++Pos;
  return Value;
}
}  // namespace

TValuesText ReadValuesText(std::string_view Text, bool Intervals) {
  TValuesText Result;
  if (Text.empty()) return Result;
  // Only an exact match is a flag: the quoted text 'All' reads back as a value.
  if (Text == kAll) {
    Result.State = TValuesText::vsAll;
    return Result;
  }
  if (Text == kNone) {
    Result.State = TValuesText::vsNone;
    return Result;
  }
  Result.State = TValuesText::vsValues;
  const std::string_view Ends = Intervals ? std::string_view(",-") : std::string_view(",");
  size_t Pos = 0;
  for (;;) {
    TValuesText::TEntry Entry;
    Entry.Start = ReadValue(Text, Pos, Ends);
    // With intervals, "1-5, 'a,b'" gives the entries 1 to 5 and "a,b", since the quoted comma does
    // not split.
    if (Intervals && Pos < Text.size() && Text[Pos] == '-') {
      ++Pos;
      Entry.End = ReadValue(Text, Pos, Ends);
      Entry.HasEnd = true;
    }
    Result.Entries.push_back(std::move(Entry));
    if (Pos >= Text.size()) break;
    // Anything after a value but a comma, as in "1 2", is refused.
    if (Text[Pos] != ',') InvalidStreamFormat();
    ++Pos;
  }
  return Result;
}

}  // namespace translator
