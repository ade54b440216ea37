// Helpers of the condition tests. Interval lists are written as text: "[1,5) (6,+inf)", "" for no
// interval,
// "*" for an unrestricted list; -inf and +inf stand for the infinity bounds.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/MessageOf.h"
#include "translator/conditions/Quilt.h"
#include "translator/conditions/QuiltBound.h"
#include "translator/conditions/QuiltField.h"
#include "translator/conditions/QuiltPatch.h"
#include "translator/conditions/QuiltValueList.h"
#include "translator/tables/DataField.h"
#include "translator/values/StringType.h"

namespace translator::test {

// Expects Action to raise an E whose message is Message.
template <class E = platform::rtl::Exception, class F>
void ExpectMessage(F Action, const std::string& Message, const std::string& What = "") {
  EXPECT_EQ(testsupport::MessageOf<E>(Action), Message) << What;
}

// A value of the field's type from its text.
inline TValue FieldValue(const TDataField& Field, const std::string& Text) {
  return Field.DataType()->ConvertValue(StringValue(Text));
}

// One interval "[a,b)" as its two bounds in Field's type.
inline std::pair<TQuiltBound, TQuiltBound> Interval(const TDataField& Field,
                                                    const std::string& Text) {
  const size_t Comma = Text.find(',');
  const std::string A = Text.substr(1, Comma - 1);
  const std::string B = Text.substr(Comma + 1, Text.size() - Comma - 2);
  auto Bound = [&](const std::string& V, bool Inclusive) {
    if (V == "-inf") return *MinusInfinity;
    if (V == "+inf") return *PlusInfinity;
    return MakeFiniteQuiltBound(FieldValue(Field, V), Inclusive);
  };
  return {Bound(A, Text.front() == '['), Bound(B, Text.back() == ']')};
}

// Adds every interval of a blank-separated text; "*" leaves the list as it is, "" (or "-")
// restricts it to nothing.
inline void AddIntervals(TQuiltValueList& List, const std::string& Text) {
  if (Text == "*") return;
  List.SetRestricted();
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find(' ', Pos);
    if (End == std::string::npos) End = Text.size();
    if (End > Pos && Text.substr(Pos, End - Pos) != "-") {
      const auto [S, E] = Interval(*List.Field(), Text.substr(Pos, End - Pos));
      List.AddInterval(S, E);
    }
    Pos = End + 1;
  }
}

inline std::string BoundText(const TQuiltBound& B) {
  if (B.Infinite) return B.Inclusive ? "-inf" : "+inf";
  return ValueAsString(B.Value);
}

// The list as text, in the form AddIntervals reads.
inline std::string ListText(const TQuiltValueList& List) {
  if (!List.IsRestricted()) return "*";
  std::string Result;
  for (int i = 0; i < List.Count(); ++i) {
    const TQuiltBound& S = List.Get(i);
    const TQuiltBound& E = List.Get2(i);
    if (!Result.empty()) Result += ' ';
    Result += (S.Inclusive && !S.Infinite) ? '[' : '(';
    Result += BoundText(S) + ',' + BoundText(E);
    Result += (E.Inclusive && !E.Infinite) ? ']' : ')';
  }
  return Result;
}

// A quilt field restricted as the text says ("*": unrestricted, "": nothing).
inline void SetIntervals(TQuiltField& QF, const std::string& Text) {
  if (Text == "*") {
    QF.Clear();
    return;
  }
  QF.SetNone();
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find(' ', Pos);
    if (End == std::string::npos) End = Text.size();
    const auto [S, E] = Interval(*QF.GetField(), Text.substr(Pos, End - Pos));
    QF.AddBounds(S, E);
    Pos = End + 1;
  }
}

inline std::unique_ptr<TQuiltField> MakeField(TDataField& Field, const std::string& Text) {
  auto QF = std::make_unique<TQuiltField>(&Field);
  SetIntervals(*QF, Text);
  return QF;
}

inline std::string FieldText(const TQuiltField& QF) { return ListText(QF.Values()); }

// A patch of the given fields, each restricted as its text says.
inline std::unique_ptr<TQuiltPatch> MakePatch(
    const std::vector<std::pair<TDataField*, std::string>>& Fields) {
  auto P = std::make_unique<TQuiltPatch>();
  for (const auto& [Field, Text] : Fields) SetIntervals(*P->FindOrCreateQuiltField(Field), Text);
  return P;
}

// A patch as "A=[1,5] B=(2,3)" over the named fields in the order given, without the fields it
// does not hold.
inline std::string PatchText(TQuiltPatch& P,
                             const std::vector<std::pair<TDataField*, std::string>>& Names) {
  std::string Result;
  for (const auto& [Field, Name] : Names) {
    TQuiltField* QF = P.FindQuiltField(Field, false);
    if (!QF) continue;
    if (!Result.empty()) Result += ' ';
    Result += Name + "=" + FieldText(*QF);
  }
  return Result;
}

// Two threads at once, in rounds that both begin together so that their work overlaps: each
// calls Right(Thread, Round) for Round 0 to Rounds - 1. Answers how many calls answered false
// or raised.
inline int WrongOnTwoThreads(int Rounds, const std::function<bool(int Thread, int Round)>& Right) {
  std::barrier Together(2);
  std::atomic<int> Wrong{0};
  const auto Run = [&](int Thread) {
    for (int Round = 0; Round < Rounds; ++Round) {
      Together.arrive_and_wait();
      bool Answered = false;
      try {
        Answered = Right(Thread, Round);
      } catch (...) {
      }
      if (!Answered) ++Wrong;
    }
  };
  std::thread First(Run, 0), Second(Run, 1);
  First.join();
  Second.join();
  return Wrong;
}

// WrongOnTwoThreads where each thread steps Steps times a round over the places 0 to Count - 1,
// in a stride of its own (so that one thread's last place is rarely where the other reads next),
// and calls Right(Place, Step) at each.
inline int WrongWalkingOnTwoThreads(int Count, int Rounds, int Steps,
                                    const std::array<int, 2>& Strides,
                                    const std::function<bool(int Place, int Step)>& Right) {
  std::array<int, 2> Place = {0, 0};
  return WrongOnTwoThreads(Rounds, [&](int Thread, int) {
    bool All = true;
    for (int n = 0; n < Steps && All; ++n) {
      Place[Thread] = (Place[Thread] + Strides[Thread]) % Count;
      All = Right(Place[Thread], n);
    }
    return All;
  });
}

// The relation code of CompareQuilts between two sets of probed points ([x][y]: accepted):
// 0 equal, 1 disjoint, 2 overlapping, 3 H strictly wider (an empty G included), 4 G strictly
// wider.
template <size_t N>
int Relation(const std::array<std::array<bool, N>, N>& G,
             const std::array<std::array<bool, N>, N>& H) {
  bool GOnly = false, HOnly = false, Both = false;
  for (size_t i = 0; i < N; ++i)
    for (size_t j = 0; j < N; ++j) {
      GOnly |= G[i][j] && !H[i][j];
      HOnly |= H[i][j] && !G[i][j];
      Both |= G[i][j] && H[i][j];
    }
  if (!GOnly && !HOnly) return 0;
  if (!GOnly) return 3;
  if (!HOnly) return 4;
  return Both ? 2 : 1;
}

}  // namespace translator::test
