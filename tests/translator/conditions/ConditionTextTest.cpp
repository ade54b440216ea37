#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <string>

#include "QuiltTestSupport.h"
#include "support/ThreadsTogether.h"
#include "translator/conditions/Condition.h"
#include "translator/conditions/ConditionText.h"
#include "translator/conditions/Criteria.h"

namespace translator {
namespace {

using platform::rtl::Exception;

struct QuoteCase {
  std::string Value;
  bool Intervals;
  std::string Written;
};

// The form every value has that needs no quoting for reading back, and the mended quoting.
const QuoteCase kQuotes[] = {
    {"1", true, "1"},           {"abc", false, "abc"},    {"a b", false, "'a b'"},
    {"a:b", false, "'a:b'"},    {"a,b", true, "'a,b'"},   {"-5", true, "'-5'"},
    {"-5", false, "-5"},        {"", false, "''"},        {"All", false, "'All'"},
    {"Alla", false, "Alla"},    {"None", true, "'None'"}, {"a)b", false, "'a)b'"},
    {"it's", false, "'it''s'"}, {"'", true, "''''"},      {"tab\there", false, "'tab\there'"},
    {"(x", false, "(x"},
};

TEST(ConditionText, QuoteIfNeededQuotesWhatCouldNotBeReadBack) {
  for (const QuoteCase& c : kQuotes)
    EXPECT_EQ(QuoteIfNeeded(c.Value, ValueSpecials(c.Intervals)), c.Written) << c.Value;
}

TValuesText Values(std::vector<TValuesText::TEntry> Entries) {
  TValuesText V;
  V.State = TValuesText::vsValues;
  V.Entries = std::move(Entries);
  return V;
}

TValuesText State(TValuesText::TState S) {
  TValuesText V;
  V.State = S;
  return V;
}

struct RoundTrip {
  TValuesText Values;
  bool Intervals;
  std::string Written;
};

const RoundTrip kRoundTrips[] = {
    {State(TValuesText::vsAny), true, ""},
    {State(TValuesText::vsAll), true, "All"},
    // No value at all and one empty value are told apart from each other and from "any value".
    {State(TValuesText::vsNone), false, "None"},
    {Values({{"", "", false}}), false, "''"},
    {Values({{"None", "", false}}), false, "'None'"},
    {Values({{"All", "", false}}), true, "'All'"},
    {Values({{"1", "", false}, {"3", "5", true}}), true, "1, 3-5"},
    {Values({{"-5", "-1", true}}), true, "'-5'-'-1'"},
    {Values({{"-5", "", false}, {"x-y", "", false}}), false, "-5, x-y"},
    {Values({{"a)b", "", false}, {"it's", "", false}}), false, "'a)b', 'it''s'"},
    {Values({{"a b", "", false}, {"c,d", "", false}}), false, "'a b', 'c,d'"},
    {Values({{"'", "''", true}}), true, "''''-''''''"},
};

TEST(ConditionText, ValuesTextsReadBackToWhatWasWritten) {
  for (const RoundTrip& c : kRoundTrips) {
    const std::string Text = WriteValuesText(c.Values, c.Intervals);
    EXPECT_EQ(Text, c.Written);
    const TValuesText Back = ReadValuesText(Text, c.Intervals);
    EXPECT_EQ(Back.State, c.Values.State) << Text;
    ASSERT_EQ(Back.Entries.size(), c.Values.Entries.size()) << Text;
    for (size_t i = 0; i < Back.Entries.size(); ++i) {
      EXPECT_EQ(Back.Entries[i].Start, c.Values.Entries[i].Start) << Text;
      EXPECT_EQ(Back.Entries[i].HasEnd, c.Values.Entries[i].HasEnd) << Text;
      EXPECT_EQ(Back.Entries[i].End, c.Values.Entries[i].End) << Text;
    }
    // Inside a criteria field's frame the values text ends at the first ")" outside quotes.
    TTextStream Stream(Text + ")rest");
    std::string Read;
    ASSERT_TRUE(ReadUntil(Stream, ')', Read, '\0')) << Text;
    EXPECT_EQ(Read, Text);
  }
}

TEST(ConditionText, MalformedValuesTextsAreRefused) {
  for (const std::string Text : {"'abc", "1,", ", 1", "1-", "-1", "a'b", "1 2-", "'a'b"}) {
    test::ExpectMessage([&] { ReadValuesText(Text, true); }, "Invalid stream format!", Text);
  }
}

TEST(ConditionText, ReadUntilConsumesNothingWhenItFails) {
  TTextStream Stream("ab'c)d'e)f");
  std::string Text = "old";
  EXPECT_FALSE(ReadUntil(Stream, ':', Text, ')'));  // stop outside quotes comes first
  EXPECT_EQ(Text, "old");
  EXPECT_EQ(Stream.Position(), 0u);
  EXPECT_FALSE(ReadUntil(Stream, 'z', Text, '\0'));  // the end comes first
  EXPECT_EQ(Stream.Position(), 0u);
  EXPECT_TRUE(ReadUntil(Stream, ')', Text, '\0'));  // the ")" inside quotes does not count
  EXPECT_EQ(Text, "ab'c)d'e");
  EXPECT_EQ(Stream.Position(), 9u);
  EXPECT_TRUE(ReadUntil(Stream, 'f', Text, 'f'));  // the delimiter is tested first
  EXPECT_EQ(Text, "");
}

TEST(ConditionText, FramesAreWrittenAsNameParenthesesAndIndentedLines) {
  class TFrameCondition : public TCondition {
   public:
    bool AcceptsRow(TAbstractRow*, const TDataFieldSet*) override { return true; }
    bool AcceptsValue(TDataField*, const TValue&) override { return true; }
    bool AcceptsAllValues(TDataField*) override { return true; }
    bool GetOnlyValue(TDataField*, TValue&) override { return false; }
  } C;
  TTextStream Stream;
  WriteClassOpen(Stream, C);
  WriteNewLine(Stream, 3);
  WriteClassClose(Stream);
  EXPECT_EQ(Stream.Text(), "TFrameCondition(\r\n   )");
}

// A registered condition class that reads its frame to the closing ")".
class TTextCondition : public TCondition {
 public:
  bool AcceptsRow(TAbstractRow*, const TDataFieldSet*) override { return true; }
  bool AcceptsValue(TDataField*, const TValue&) override { return true; }
  bool AcceptsAllValues(TDataField*) override { return true; }
  bool GetOnlyValue(TDataField*, TValue&) override { return false; }
  static std::unique_ptr<TCondition> Read(TTextStream& Stream) {
    if (!ReadClassClose(Stream)) InvalidStreamFormat();
    return std::make_unique<TTextCondition>();
  }
};

TEST(ConditionText, TheReaderMakesRegisteredConditionClassesOnly) {
  RegisterConditionClass("TTextCondition", &TTextCondition::Read);
  TTextStream Good("\r\n  TTextCondition( ignored )");
  const auto C = ReadCondition(Good);
  ASSERT_NE(C, nullptr);
  EXPECT_EQ(C->ClassName(), "TTextCondition");
  EXPECT_EQ(Good.Position(), Good.Text().size());

  // A class that is no condition class (or no class at all) is refused by name.
  for (const std::string Name : {"TStringList", "TDataField", "TTextConditionX"}) {
    TTextStream Stream(Name + "(x)");
    test::ExpectMessage([&] { ReadCondition(Stream); }, "Class " + Name + " not found", Name);
  }
  TTextStream NoFrame(")");
  test::ExpectMessage([&] { ReadCondition(NoFrame); }, "Invalid stream format!", "no frame");
  TTextStream Unclosed("TTextCondition(x");
  test::ExpectMessage([&] { ReadCondition(Unclosed); }, "Invalid stream format!", "unclosed");
  // Taken out again, the class is unknown.
  UnregisterConditionClass("TTextCondition");
  TTextStream Gone("TTextCondition()");
  test::ExpectMessage([&] { ReadCondition(Gone); }, "Class TTextCondition not found", "gone");
}

TEST(ConditionText, TheCriteriaUnitTakesOutTheClassesItEntered) {
  FinalizeCriteria();
  TTextStream Text("TCriteria()");
  test::ExpectMessage([&] { ReadCondition(Text); }, "Class TCriteria not found");
  InitCriteria();
  TTextStream Again("TCriteria()");
  EXPECT_NE(ReadCondition(Again), nullptr);
}

// Texts read on some threads while another enters and takes out condition classes: a read
// finds a class exactly when it is registered, and makes it.
TEST(ConditionText, ClassesComeAndGoWhileOtherThreadsRead) {
  constexpr int kThreads = 4;
  std::array<int, kThreads> Wrong{};
  testsupport::RunTogether(kThreads, [&](int t) {
    int& W = Wrong[static_cast<size_t>(t)];
    for (int n = 0; n < 3000; ++n) {
      if (t == 0) {
        // Many names, so that the registry grows and shrinks under the readers.
        const std::string Name = "TPassingCondition" + std::to_string(n % 40);
        if (n % 80 < 40)
          RegisterConditionClass(Name, &TTextCondition::Read);
        else
          UnregisterConditionClass(Name);
        continue;
      }
      TTextStream Criteria("TCriteria()");
      const auto Made = ReadCondition(Criteria);
      if (Made == nullptr || Made->ClassName() != "TCriteria") ++W;
      TTextStream Passing("TPassingCondition" + std::to_string(n % 40) + "()");
      try {
        if (ReadCondition(Passing)->ClassName() != "TTextCondition") ++W;
      } catch (const Exception& E) {
        if (E.Message().rfind("Class TPassingCondition", 0) != 0) ++W;
      }
    }
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(Wrong[static_cast<size_t>(t)], 0) << t;
  for (int n = 0; n < 40; ++n) UnregisterConditionClass("TPassingCondition" + std::to_string(n));
}

bool SameValues(const TValuesText& X, const TValuesText& Y) {
  if (X.State != Y.State || X.Entries.size() != Y.Entries.size()) return false;
  for (size_t i = 0; i < X.Entries.size(); ++i) {
    const auto &a = X.Entries[i], &b = Y.Entries[i];
    if (a.Start != b.Start || a.HasEnd != b.HasEnd || (a.HasEnd && a.End != b.End)) return false;
  }
  return true;
}

// Random texts over the characters that matter to the form: reading never fails otherwise
// than with the format error, and what was read writes a text that reads back the same.
TEST(ConditionText, RandomTextsReadOrFailCleanlyAndRoundTrip) {
  const std::string Alphabet = ",- '()a1:AlNone\r\t";
  std::mt19937 Random(99);
  auto RandomText = [&](size_t MaxLength) {
    std::string T(Random() % (MaxLength + 1), ' ');
    for (char& c : T) c = Alphabet[Random() % Alphabet.size()];
    return T;
  };
  for (int round = 0; round < 20000; ++round) {
    const bool Intervals = Random() % 2 == 0;
    const std::string Text = RandomText(12);
    TValuesText Read;
    try {
      Read = ReadValuesText(Text, Intervals);
    } catch (const Exception& e) {
      ASSERT_EQ(e.Message(), "Invalid stream format!") << Text;
      continue;
    }
    const std::string Written = WriteValuesText(Read, Intervals);
    const TValuesText Again = ReadValuesText(Written, Intervals);
    ASSERT_TRUE(SameValues(Read, Again)) << Text << " -> " << Written;
    ASSERT_EQ(WriteValuesText(Again, Intervals), Written) << Text;
  }
  // And random values written and read back.
  for (int round = 0; round < 20000; ++round) {
    const bool Intervals = Random() % 2 == 0;
    TValuesText Values;
    Values.State = TValuesText::vsValues;
    for (size_t n = 1 + Random() % 3; n > 0; --n) {
      TValuesText::TEntry E{RandomText(4), RandomText(4), Intervals && Random() % 2 == 0};
      if (!E.HasEnd) E.End.clear();
      Values.Entries.push_back(E);
    }
    const std::string Written = WriteValuesText(Values, Intervals);
    ASSERT_TRUE(SameValues(ReadValuesText(Written, Intervals), Values)) << Written;
    // Inside a frame the values text ends where the writer ended it.
    TTextStream Stream(Written + ")");
    std::string Back;
    ASSERT_TRUE(ReadUntil(Stream, ')', Back, '\0')) << Written;
    ASSERT_EQ(Back, Written);
  }
}

}  // namespace
}  // namespace translator
