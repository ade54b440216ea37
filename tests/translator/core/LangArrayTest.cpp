/*
 * Tests the language arrays. TLangArray holds texts with a default text, TCommonLangArray has an
 * empty default, and TLangFieldArray holds object pointers and gets its default from an event.
 * Lookup by language number takes the own entry, then entry 0, then the default. The current
 * language is asked from OnGetLanguage on each call, and is 0 without a handler. Negative numbers
 * raise the list index error, and Assign copies the default text only between two TLangArrays.
 */
#include <gtest/gtest.h>

#include <functional>

#include "translator/core/LangArray.h"

namespace translator {
namespace {

using platform::rtl::EStringListError;

// Which text a language number gets: its own entry, else entry 0, else the default text.
TEST(LangArray, TextFallsBackToTheFirstEntryThenToTheDefault) {
  struct Case {
    std::vector<std::string> texts;
    int lang;
    const char* expected;
  };
  // An empty list answers the default for any language. An index past the end falls back to entry
  // 0, even when entry 0 is the empty string.
  const Case cases[] = {
      {{}, 0, "Name"},
      {{}, 7, "Name"},
      {{"Customer", "Cliente"}, 0, "Customer"},
      {{"Customer", "Cliente"}, 1, "Cliente"},
      {{"Customer", "Cliente"}, 5, "Customer"},
      {{"Customer", ""}, 1, ""},  // an empty text is an entry, not a missing one
      {{"", "Cliente"}, 2, ""},
  };
  for (const Case& c : cases) {
    TLangArray array("Name");
    array.SetTexts(c.texts);
    EXPECT_EQ(array.GetText(c.lang), c.expected)
        << c.texts.size() << " entries, language " << c.lang;
  }
  // TCommonLangArray has an empty default, so an empty list answers "".
  TCommonLangArray plain;
  EXPECT_EQ(plain.GetText(3), "");
}

TEST(LangArray, CurrentLanguageIsAskedOnEveryCall) {
  TLangArray array("Name");
  array.SetTexts({"Customer", "Cliente", "Kunde"});
  EXPECT_EQ(array.GetCurrentText(), "Customer");  // no event: language 0
  int language = 1;
  int asked = 0;
  // The handler gets the array as Sender and LangIndex preset to 0, and overwrites it with the
  // chosen language.
  array.OnGetLanguage = [&](TObject* Sender, int& LangIndex) {
    EXPECT_EQ(Sender, &array);
    EXPECT_EQ(LangIndex, 0);
    ++asked;
    LangIndex = language;
  };
  EXPECT_EQ(array.GetCurrentText(), "Cliente");
  language = 2;
  EXPECT_EQ(array.GetCurrentText(), "Kunde");
  language = 9;
  // Language 9 is past the three entries, so entry 0 answers.
  EXPECT_EQ(array.GetCurrentText(), "Customer");
  EXPECT_EQ(array.GetCurrentLangIndex(), 9);
  // Four asks: the three GetCurrentText calls after the handler was set, plus GetCurrentLangIndex.
  // The call before the handler does not count.
  EXPECT_EQ(asked, 4);
}

// Texts and objects alike, with entries and without (no fallback to the default).
TEST(LangArray, NegativeLanguageRaisesTheListIndexError) {
  for (const bool withEntries : {false, true}) {
    TLangArray texts("Name");
    TLangFieldArray objects;
    // The event always supplies an object, so the throw cannot come from a missing fallback.
    objects.OnGetDefaultObject = [&](TObject*, TObject*& AObject) { AObject = &texts; };
    if (withEntries) {
      texts.AddText("Customer");
      objects.AddObject(&texts);
    }
    const struct {
      const char* what;
      std::function<void()> action;
    } cases[] = {
        {"GetText", [&] { texts.GetText(-1); }},
        {"GetObject", [&] { objects.GetObject(-1); }},
    };
    for (const auto& c : cases) {
      try {
        c.action();
        ADD_FAILURE() << c.what << ": no exception, entries " << withEntries;
      } catch (const EStringListError& e) {
        // The message must match exactly, with the index in parentheses.
        EXPECT_EQ(e.Message(), "List index out of bounds (-1)") << c.what;
      }
    }
  }
}

TEST(LangArray, SetTextsReplacesEntriesAndAddTextAppends) {
  TLangArray array("Name");
  array.SetTexts({"Customer", "Cliente"});
  array.AddText("Kunde");
  EXPECT_EQ(array.GetCount(), 3);
  EXPECT_EQ(array.GetText(2), "Kunde");
  array.SetTexts({});
  EXPECT_EQ(array.GetCount(), 0);
  // After clearing, any index goes to the default "Name".
  EXPECT_EQ(array.GetText(1), "Name");
}

// Assign copies the entries always and the default text only between two TLangArrays.
TEST(LangArray, AssignCopiesTheDefaultTextOnlyBetweenLangArrays) {
  TLangArray source("Source default");
  source.SetTexts({"Customer", "Cliente"});
  TCommonLangArray plainSource;
  plainSource.SetTexts({"Plain"});

  TLangArray fromLang("Own default");
  // Both sides are TLangArrays, so the default "Source default" is copied along with the entries.
  fromLang.Assign(&source);
  EXPECT_EQ(fromLang.DefaultText(), "Source default");
  EXPECT_EQ(fromLang.GetText(1), "Cliente");

  TLangArray fromPlain("Own default");
  fromPlain.AddText("old");
  // A plain source replaces the entries ("old" is gone) but leaves this array's own default.
  fromPlain.Assign(&plainSource);
  EXPECT_EQ(fromPlain.DefaultText(), "Own default");
  EXPECT_EQ(fromPlain.GetCount(), 1);
  EXPECT_EQ(fromPlain.GetText(0), "Plain");

  TCommonLangArray toPlain;
  toPlain.Assign(&source);
  EXPECT_EQ(toPlain.GetText(1), "Cliente");
  toPlain.SetTexts({});
  EXPECT_EQ(toPlain.GetText(0), "");

  // Assigning to itself and assigning null both leave the entries and the default unchanged.
  source.Assign(&source);
  source.Assign(nullptr);
  EXPECT_EQ(source.GetCount(), 2);
  EXPECT_EQ(source.DefaultText(), "Source default");
}

TEST(LangFieldArray, ObjectFallsBackToTheFirstEntryThenToTheEvent) {
  TObject english, spanish, fallback;
  TLangFieldArray array;
  // With no entries and no handler, the answer is nullptr.
  EXPECT_EQ(array.GetObject(0), nullptr);
  array.OnGetDefaultObject = [&](TObject* Sender, TObject*& AObject) {
    EXPECT_EQ(Sender, &array);
    // The handler gets AObject preset to null and the array as Sender.
    EXPECT_EQ(AObject, nullptr);
    AObject = &fallback;
  };
  EXPECT_EQ(array.GetObject(3), &fallback);

  array.SetObjects({&english, &spanish});
  array.OnGetLanguage = [](TObject*, int& LangIndex) { LangIndex = 1; };
  EXPECT_EQ(array.GetCurrentObject(), &spanish);
  EXPECT_EQ(array.GetObject(0), &english);
  // Index 4 is beyond the two entries, so entry 0 answers and the event is not used.
  EXPECT_EQ(array.GetObject(4), &english);
  // Setting objects gives no text: index 1 reads as the empty string.
  EXPECT_EQ(array.GetText(1), "");

  array.AddObject(nullptr);  // a nil entry is an entry: no fallback
  EXPECT_EQ(array.GetObject(2), nullptr);

  TLangFieldArray copy;
  // Assign copies all three object entries, the nil one included.
  copy.Assign(&array);
  EXPECT_EQ(copy.GetObject(1), &spanish);
  EXPECT_EQ(copy.GetCount(), 3);
}

}  // namespace
}  // namespace translator
