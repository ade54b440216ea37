// The text form of conditions that have one (the criteria): the stream it is written to and read
// from, the class frame "Name(...)" with its readers, the registry of condition classes that a
// reader may make, and the values text of one field with its quoting.
//
// Values are quoted so that every text reads back to what was written: besides the specials of
// each kind of field, a value that contains a single quote, a ")" or a control character is
// quoted, and a quote inside quotes is doubled. A field that accepts no value is written
// "None" (a value "None" is quoted), apart from a field that accepts any value (empty text).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"

namespace translator {

class TCondition;

// 8-bit text with a read position; writes append at the end.
class TTextStream : public platform::rtl::TObject {
 public:
  TTextStream() = default;
  explicit TTextStream(std::string Text) : FText(std::move(Text)) {}

  void Write(std::string_view Text) { FText.append(Text); }
  // The next character, or false at the end.
  bool Read(char& C);
  size_t Position() const { return FPosition; }
  void SetPosition(size_t Position) { FPosition = Position; }
  const std::string& Text() const { return FText; }

 private:
  std::string FText;
  size_t FPosition = 0;
};

// ---- Writing the class frame.
void WriteClassOpen(TTextStream& Stream, const TCondition& Condition);  // class name and "("
void WriteNewLine(TTextStream& Stream, int N);                          // CR LF and N blanks
void WriteClassClose(TTextStream& Stream);                              // ")"

// ---- Reading.
// Reads up to Delimiter outside single quotes: true with the text before it (quotes included),
// the delimiter read past; false when Stop (outside quotes) or the end comes first, and then
// nothing is consumed and Text keeps its content.
bool ReadUntil(TTextStream& Stream, char Delimiter, std::string& Text, char Stop);

// Makes a condition from the rest of its text, after its class name and "(".
using TConditionReader = std::unique_ptr<TCondition> (*)(TTextStream& Stream);
struct TConditionClass {
  std::string Name;
  TConditionReader Reader = nullptr;
};
// Enters a condition class that a text may name; a second registration of a name replaces it.
// The registry is process-wide and safe from any thread.
void RegisterConditionClass(const std::string& Name, TConditionReader Reader);
// Takes a registered class out again (its unit's shut-down); an unknown name changes nothing.
void UnregisterConditionClass(const std::string& Name);
// Reads a class name up to "(" (false when ")" or the end comes first): trimmed of blanks and
// control characters, it must name a registered condition class, else "Class <name> not found".
// Class receives a copy of the registered entry.
bool ReadClassOpen(TTextStream& Stream, TConditionClass& Class);
bool ReadClassClose(TTextStream& Stream);  // up to and past ")"
// A whole condition: its class frame and its reader; "Invalid stream format!" without a class.
std::unique_ptr<TCondition> ReadCondition(TTextStream& Stream);
[[noreturn]] void InvalidStreamFormat();  // raises "Invalid stream format!"

// ---- The values text of one field.
// S in single quotes when a special asks for it (one of several characters: S contains it, " "
// also when S is empty; a longer special: S equals it) or when S holds a quote, a ")" or a
// control character; quotes inside are doubled.
std::string QuoteIfNeeded(const std::string& S, std::span<const std::string_view> Specials);
// The specials of a field with or without intervals, in the order they are tried.
std::span<const std::string_view> ValueSpecials(bool Intervals);

struct TValuesText {
  enum TState { vsAny, vsAll, vsNone, vsValues };
  struct TEntry {
    std::string Start;
    std::string End;  // the interval's end when HasEnd
    bool HasEnd = false;
  };
  TState State = vsAny;
  std::vector<TEntry> Entries;  // vsValues only
};

// "" for any value, "All", "None", or the entries joined by ", " (an interval "start-end").
std::string WriteValuesText(const TValuesText& Values, bool Intervals);
// The inverse of WriteValuesText; a text it cannot have written raises "Invalid stream format!".
TValuesText ReadValuesText(std::string_view Text, bool Intervals);

}  // namespace translator
