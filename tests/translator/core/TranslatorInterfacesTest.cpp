/*
 * Tests the message table and the translators. It covers the fixed table of 31 key and text pairs,
 * TranslateMessage with its fallback to the invalid-value text, and TDefaultTranslator's
 * case-sensitive lookup and interface answers. It also checks that an installed translator is
 * preferred over the table, and that the default table is made once when threads first ask at the
 * same time. FormatText's placeholder rules are checked by fixed cases and against
 * UnboundedFormatText, which states the substitution rule step by step without bounds. Random
 * cases compare the two wherever that rule ends.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>

#include "platform/rtl/SysUtils.h"
#include "support/ThreadsTogether.h"
#include "translator/core/TranslatorInterfaces.h"

namespace translator {
namespace {

TEST(MessageTable, HoldsTheThirtyOnePairsInOrder) {
  const std::vector<TDoubleStringArray> Table = MessageTable();
  ASSERT_EQ(Table.size(), 31u);
  EXPECT_EQ(Table.front()[0], "E_ValueInvalidType");
  EXPECT_EQ(Table.front()[1], "The given value '<$>' is not valid!");
  EXPECT_EQ(Table[13][1], "An error occured while freeing objects!");
  EXPECT_EQ(Table[29][0], "Q_OverwriteOld");
  // The texts are checked exactly as stored, spelling included.
  EXPECT_EQ(Table[29][1], "Do you want to owerwrite the old row?");
  EXPECT_EQ(Table.back()[0], "Q_SaveChanges");
  EXPECT_EQ(Table.back()[1], "Save changes to");
}

struct TranslateCase {
  const char* Key;
  const char* Expected;
};
const TranslateCase kTranslateCases[] = {
    {"E_ValueInvalidPercent", "The given value '<$>' is not a valid percent value!"},
    {"E_IndexOutOfBounds", "Index out of bounds"},
    {"E_FieldReadOnly", "Field is ReadOnly!"},
    {"E_OnlyTKeyFieldCanHaveCombo", "Only fields of type TKeyField can have combos!"},
    {"I_CanNotDeleteRowsContainingLocked", "You can not delete rows containing locked months"},
    {"I_YouCanNotLockMoreColsThanSpace",
     "You can not lock more columns than there is space on the screen!"},
    {"I_KeyCombinationExists", "This key combination already exists for a row."},
    {"Q_DeleteSelectedRows", "Do you want to delete the selected rows?"},
    // Unknown keys fall back to the invalid-value text, placeholder kept.
    {"e_fieldreadonly", "The given value '<$>' is not valid!"},
    {"NoSuchKey", "The given value '<$>' is not valid!"},
};

TEST(TranslateMessage, AnswersTableTextsAndFallsBackForUnknownKeys) {
  for (const auto& c : kTranslateCases) EXPECT_EQ(TranslateMessage(c.Key), c.Expected) << c.Key;
}

TEST(TranslateMessageFmt, FormatsFoundAndFallbackTexts) {
  EXPECT_EQ(TranslateMessageFmt("E_ValueInvalidDate", {"31.02.2024"}),
            "The given value '31.02.2024' is not a valid date!");
  EXPECT_EQ(TranslateMessageFmt("Unknown", {"x"}), "The given value 'x' is not valid!");
  // With no arguments, "<$>" has nothing to take and is removed, leaving ''.
  EXPECT_EQ(TranslateMessageFmt("E_CouldntSetValue", {}), "Could not set the value to ''!");
}

TEST(TDefaultTranslator, LooksUpKeysCaseSensitively) {
  // The key "A" appears twice, and the lookup below shows that the first pair wins.
  TDefaultTranslator Translator({{"A", "first <$>"}, {"A", "second"}, {"b", "bee"}});
  std::string Text;
  EXPECT_TRUE(Translator.TryTranslate("A", Text));
  EXPECT_EQ(Text, "first <$>");
  EXPECT_FALSE(Translator.TryTranslate("a", Text));
  // A failed lookup returns false and sets Text to the key itself.
  EXPECT_EQ(Text, "a");
  EXPECT_EQ(Translator.Translate("B"), "B");
  EXPECT_EQ(Translator.TranslateFmt("A", {"1"}), "first 1");
  // The key "<$>" is unknown, so it comes back as is, without the argument substituted.
  EXPECT_EQ(Translator.TranslateFmt("<$>", {"1"}), "<$>");  // unknown key stays unformatted
  EXPECT_FALSE(Translator.TryTranslateFmt("zz", {"1"}, Text));
  EXPECT_EQ(Text, "zz");
}

TEST(TDefaultTranslator, CountsNoReferencesAndAnswersItsInterfacesOnly) {
  TDefaultTranslator Translator(std::vector<TDoubleStringArray>{});
  // Both answer -1, so nothing is counted; the translator lives for its scope.
  EXPECT_EQ(Translator._AddRef(), -1);
  EXPECT_EQ(Translator._Release(), -1);
  void* Obj = &Translator;
  EXPECT_EQ(Translator.QueryInterface(IStringTranslator::IID, &Obj), S_OK);
  EXPECT_EQ(Obj, static_cast<IStringTranslator*>(&Translator));
  // An unknown interface id answers E_NOINTERFACE and clears Obj.
  EXPECT_EQ(Translator.QueryInterface("{11111111-2222-3333-4444-555555555555}", &Obj),
            E_NOINTERFACE);
  EXPECT_EQ(Obj, nullptr);
}

TEST(CurrentTranslator, PrefersTheInstalledTranslatorAndFallsBackToTheTable) {
  TDefaultTranslator Spanish(
      std::vector<TDoubleStringArray>{{"E_FieldReadOnly", "Campo de solo lectura"}});
  SetInstalledTranslator(&Spanish);
  EXPECT_EQ(CurrentTranslator(), &Spanish);
  EXPECT_EQ(TranslateMessage("E_FieldReadOnly"), "Campo de solo lectura");
  // Keys that the installed translator lacks are answered from the default table.
  EXPECT_EQ(TranslateMessage("E_NegativeIndex"), "Negative index");
  EXPECT_EQ(TranslateMessageFmt("E_ValueInvalidTime", {"25:00"}),
            "The given value '25:00' is not a valid time!");
  // The installed translator is process-wide, so it must be removed before Spanish goes out of
  // scope.
  SetInstalledTranslator(nullptr);
  EXPECT_EQ(CurrentTranslator(), DefaultMessages());
}

// Threads that first ask for the default table at the same moment all get the one table (made
// once), and read their texts from it.
TEST(DefaultMessages, IsMadeOnceWhenThreadsFirstAskAtOnce) {
  constexpr int kThreads = 4;
  for (int Round = 0; Round < 100; ++Round) {
    // Drops the default table, so each round starts with no table made and the threads race to
    // make it.
    FinalizeMessages();
    std::array<IStringTranslator*, kThreads> Seen{};
    std::array<bool, kThreads> Right{};
    testsupport::RunTogether(kThreads, [&](int t) {
      Seen[static_cast<size_t>(t)] = DefaultMessages();
      Right[static_cast<size_t>(t)] = TranslateMessage("E_NoSuchType") == "No such type!";
    });
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(Seen[static_cast<size_t>(t)], Seen[0]) << "round " << Round;
      ASSERT_TRUE(Right[static_cast<size_t>(t)]) << "round " << Round;
    }
    // A later call still answers the table made during the round.
    ASSERT_EQ(DefaultMessages(), Seen[0]);
  }
}

TEST(PosFrom, FindsFromAStartCountingFromOne) {
  // Positions count from 1 and 0 means not found. From start 3, the second "<$" at 5 is found.
  EXPECT_EQ(PosFrom(1, "<$", "a<$b<$"), 2);
  EXPECT_EQ(PosFrom(3, "<$", "a<$b<$"), 5);
  // A start below 1 searches from the beginning; a start past the text's length finds nothing.
  EXPECT_EQ(PosFrom(-4, "a", "xa"), 2);
  EXPECT_EQ(PosFrom(3, "a", "xa"), 0);
  EXPECT_EQ(PosFrom(1, "q", "xa"), 0);
}

struct FormatCase {
  const char* Text;
  std::vector<std::string> Arguments;
  const char* Expected;
};
const FormatCase kFormatCases[] = {
    {"plain", {"A"}, "plain"},
    {"<$> and <$>", {"A", "B"}, "A and B"},
    {"<$2> before <$>", {"A", "B"}, "B before B"},  // the numbered one raises the counter
    {"<$> <$> <$>", {"A", "B"}, "A B "},            // no third argument: removed
    {"<$x> <$>", {"A"}, "<$x> A"},                  // no integer: kept, counter unchanged
    {"<$0>|<$3>|<$-1>", {"A", "B"}, "||"},          // out of range: removed
    {"open <$ never closed", {"A"}, "open <$ never closed"},
    {"<$>", {"<$2>", "B"}, "B"},       // placeholders in an argument are handled too
    {"<$2>", {"A", "<$>"}, ""},        // the inner "<$>" takes 2, then 3: removed
    {"<$2>", {"A", "<$>", "C"}, "C"},  // an argument met again inside itself still ends
    {"<$>", {"x<$>y", "Q"}, "xQy"},    // the inserted text is scanned from its start
};

TEST(FormatText, SubstitutesPlaceholders) {
  for (const auto& c : kFormatCases)
    EXPECT_EQ(FormatText(c.Text, c.Arguments), c.Expected) << c.Text;
}

// Each substituted "<$1" closes on the next ">" and is replaced by "<$1" again. The last copy has
// no ">" after it, so it stays as text before "x".
TEST(FormatText, FinishesRunsThatEndHoweverDeepTheyNest) {
  // Each insertion of "<$1" closes on the next ">", so every pass consumes one.
  EXPECT_EQ(FormatText("<$>>>>>>>>>>>x", {"<$1"}), "<$1x");
  // With 200 ">" there are 200 passes, and the run must still end with "<$1end".
  std::string Deep = "<$>" + std::string(200, '>') + "end";
  EXPECT_EQ(FormatText(Deep, {"<$1"}), "<$1end");
  // A chain through every argument, each one level deeper than the last.
  EXPECT_EQ(FormatText("<$1>", {"a<$2>", "b<$3>", "c<$4>", "d"}), "abcd");
}

TEST(FormatText, CutsOnlyRunsThatCannotEnd) {
  // The second visit of a state leaves its placeholder as text.
  EXPECT_EQ(FormatText("<$1>", {"<$1>"}), "<$1>");
  // "<$1>" becomes "a<$2>" and "<$2>" becomes "b<$1>", giving "[ab<$1>]". A second pass reaches
  // "[abab<$1>]", where that state repeats and the placeholder is left as text.
  EXPECT_EQ(FormatText("[<$1>]", {"a<$2>", "b<$1>"}), "[abab<$1>]");
  EXPECT_EQ(FormatText("<$1>|<$2>", {"<$1>", "B"}), "<$1>|B");  // the search goes on after it
  // Runs that grow for ever are cut by the size bound: the input plus 64 KiB.
  const size_t Bound = 65536;
  // Each pass adds three copies of "<$1>", so only the size bound stops it.
  EXPECT_LE(FormatText("<$1>", {"<$1><$1><$1><$1>"}).size(), 4 + Bound);
  EXPECT_LE(FormatText("<$1>", {"<$1>x"}).size(), 4 + Bound);
  const std::string Wide(4000, 'x');
  const std::string Text = "<$1><$1><$1><$1><$1>";
  // A wide argument reaches the bound in fewer passes; the result must still stay within the input
  // plus the bound.
  EXPECT_LE(FormatText(Text, {Wide + "<$1><$1><$1><$1><$1><$1><$1><$1>"}).size(),
            Text.size() + Bound);
}

// The substitution exactly as described, without bounds, given up after MaxSteps.
std::optional<std::string> UnboundedFormatText(const std::string& Text,
                                               const std::vector<std::string>& Arguments,
                                               int MaxSteps) {
  // Position is 1-based and stays at the replaced spot, so inserted text is scanned again from its
  // start.
  std::string Result = Text;
  int Counter = 1, Position = 1;
  for (int Step = 0; Step < MaxSteps; ++Step) {
    Position = PosFrom(Position, "<$", Result);
    if (Position == 0) return Result;
    const int Close = PosFrom(Position, ">", Result);
    if (Close == 0) return Result;
    int Number = Counter;
    // Close - Position > 2 means some text sits between "<$" and ">". If that text is not an
    // integer, the placeholder is kept and the search goes on from Close.
    if (Close - Position > 2 &&
        !platform::rtl::TryStrToInt(Result.substr(Position + 1, Close - Position - 2), Number)) {
      Position = Close;
      continue;
    }
    const size_t Start = static_cast<size_t>(Position) - 1, Length = Close - Position + 1;
    // Numbers outside 1..argument count erase the placeholder instead of replacing it.
    if (Number >= 1 && static_cast<size_t>(Number) <= Arguments.size())
      Result.replace(Start, Length, Arguments[static_cast<size_t>(Number) - 1]);
    else
      Result.erase(Start, Length);
    // The counter rises on each replacement or erasure, but not when a placeholder is kept.
    ++Counter;
  }
  // Not finished within MaxSteps: no result, and the case is not compared.
  return std::nullopt;
}

TEST(FormatText, AgreesWithTheUnboundedRuleWheneverThatEnds) {
  const char* const Pieces[] = {"<$",   ">",    "1",    "2", "3", "<$>",
                                "<$1>", "<$2>", "<$3>", "x", " ", "<"};
  // A fixed seed makes every run draw the same cases.
  std::mt19937 Random(20240229);
  auto Piece = [&] { return std::string(Pieces[Random() % std::size(Pieces)]); };
  auto Sequence = [&](size_t MaxPieces) {
    std::string S;
    for (size_t n = Random() % (MaxPieces + 1); n > 0; --n) S += Piece();
    return S;
  };
  const int CaseCount = 4000;
  int Compared = 0;
  for (int Case = 0; Case < CaseCount; ++Case) {
    const std::string Text = Sequence(6);
    std::vector<std::string> Arguments(Random() % 4);
    for (std::string& Argument : Arguments) Argument = Sequence(4);
    // FormatText runs on every case, including those the unbounded rule never finishes.
    const std::string Bounded = FormatText(Text, Arguments);  // must end on every input
    if (auto Expected = UnboundedFormatText(Text, Arguments, 5000)) {
      ++Compared;
      std::string Shown = Text;
      for (const std::string& Argument : Arguments) Shown += " | " + Argument;
      ASSERT_EQ(Bounded, *Expected) << Shown;
    }
  }
  // More than three quarters of the cases must end within 5000 steps, so the comparison covers
  // most inputs.
  EXPECT_GT(Compared, CaseCount * 3 / 4);
}

TEST(FormatText, AgreesWithTheUnboundedRuleOnDeepRunsThatEnd) {
  // Unclosed placeholders in arguments that close on ">" further on nest deeper with every
  // pass: the runs that end must still give the unbounded rule's result.
  const char* const Pieces[] = {"<$", "<$1", "<$2", "<$>", ">", ">>>", "x", "<$1>"};
  std::mt19937 Random(7741);
  auto Sequence = [&](size_t MaxPieces) {
    std::string S;
    for (size_t n = Random() % (MaxPieces + 1); n > 0; --n)
      S += Pieces[Random() % std::size(Pieces)];
    return S;
  };
  const int CaseCount = 3000;
  int Compared = 0;
  for (int Case = 0; Case < CaseCount; ++Case) {
    const std::string Text = Sequence(10);
    std::vector<std::string> Arguments(1 + Random() % 2);
    for (std::string& Argument : Arguments) Argument = Sequence(3);
    const std::string Bounded = FormatText(Text, Arguments);
    // A budget of 20000 steps, four times the one above, lets deeper runs finish.
    if (auto Expected = UnboundedFormatText(Text, Arguments, 20000)) {
      ++Compared;
      std::string Shown = Text;
      for (const std::string& Argument : Arguments) Shown += " | " + Argument;
      ASSERT_EQ(Bounded, *Expected) << Shown;
    }
  }
  // At least half of these deeper cases must end and be compared.
  EXPECT_GT(Compared, CaseCount / 2);
}

}  // namespace
}  // namespace translator
