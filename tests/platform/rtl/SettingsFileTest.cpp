/*
 * Checks TSettingsFile, which parses name=value lines under optional [section] headers. It trims
 * blanks, skips comments, blank lines and a leading byte order mark, and records each item with
 * its section and line number. Lines that would be misread become problems: a missing '=', a key
 * given again in the same section, a value in double quotes. KeyProblems compares items with a
 * TSettingsKeys of known and required names, for the whole file or one section. Read refuses any
 * path that is no regular file, and SettingsFilePath takes the path from an environment variable
 * or from beside a program.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/rtl/SettingsFile.h"

using namespace platform::rtl;

namespace {

// An expected item, compared field by field with a parsed one.
struct TItem {
  const char* Section;
  const char* Name;
  const char* Value;
  friend bool operator==(const TItem& A, const TSettingsItem& B) {
    return A.Section == B.Section && A.Name == B.Name && A.Value == B.Value;
  }
};

// The size is asserted first so the loop never indexes past the parsed items; each mismatch prints
// the parsed item.
void ExpectItems(const TSettingsFile& File, const std::vector<TItem>& Expected) {
  ASSERT_EQ(File.Items().size(), Expected.size());
  for (size_t i = 0; i < Expected.size(); ++i)
    EXPECT_TRUE(Expected[i] == File.Items()[i])
        << "item " << i << ": [" << File.Items()[i].Section << "] '" << File.Items()[i].Name
        << "' = '" << File.Items()[i].Value << "'";
}

TEST(SettingsFile, BlanksAroundNamesValuesAndSectionsAreIgnored) {
  // Blanks, tabs and the \r are removed around names, values and section names. Only the first '='
  // splits a line, so a value may keep further '=' signs and inner blanks, and an empty value is
  // kept. A last line without a newline still counts.
  ExpectItems(TSettingsFile::Parse("  Engine =  SQL \r\n"
                                   "\tConnectionString=Data Source=/a b/c=d.db ;x\t\n"
                                   "Key=\n"
                                   "[ VELMORA ]\n"
                                   "uri = ldap://h:1\n"
                                   "last=no newline"),
              {{"", "Engine", "SQL"},
               {"", "ConnectionString", "Data Source=/a b/c=d.db ;x"},
               {"", "Key", ""},
               {"VELMORA", "uri", "ldap://h:1"},
               {"VELMORA", "last", "no newline"}});
}

TEST(SettingsFile, CommentsAndBlankLinesSayNothing) {
  const TSettingsFile File = TSettingsFile::Parse(
      "# Engine=SQL\n; Engine=ORACLE\n\n   \n"
      "  # indented comment = x\n");
  EXPECT_TRUE(File.Items().empty());
  EXPECT_TRUE(File.Empty());
  EXPECT_TRUE(File.Problems().empty());
  EXPECT_TRUE(TSettingsFile::Parse("").Empty());
  // A header alone makes a file non-empty though it has no items, and HasSection compares section
  // names regardless of case.
  EXPECT_FALSE(TSettingsFile::Parse("[SECTION]\n").Empty());
  EXPECT_TRUE(TSettingsFile::Parse("[Velmora]\n").HasSection("VELMORA"));
  EXPECT_FALSE(TSettingsFile::Parse("[Velmora]\n").HasSection("OTHER"));
}

TEST(SettingsFile, AByteOrderMarkAtTheStartIsNoPartOfTheFirstLine) {
  const std::string Bom = "\xEF\xBB\xBF";
  // The mark is dropped only at the very start of the text; later, as a value, it stays as it is.
  ExpectItems(TSettingsFile::Parse(Bom + "Engine=SQL\nName=" + Bom + "\n"),
              {{"", "Engine", "SQL"}, {"", "Name", Bom.c_str()}});  // only at the very start
  ExpectItems(TSettingsFile::Parse(Bom + "[VELMORA]\nuri = x\n"), {{"VELMORA", "uri", "x"}});
  EXPECT_TRUE(TSettingsFile::Parse(Bom + "# comment\n").Empty());
  EXPECT_TRUE(TSettingsFile::Parse(Bom).Empty());
}

TEST(SettingsFile, AHeaderThatNamesNoSectionIsAProblemAndItsLinesAreInNone) {
  // A blank header, even one of blanks, puts the lines below it into no section until the next
  // named header. Each such header is a problem quoted with its line.
  const TSettingsFile File =
      TSettingsFile::Parse("top = 1\n[A]\na = 1\n[]\nx = 2\n  [  ]  \ny = 3\n[B]\nb = 1\n");
  ExpectItems(File,
              {{"", "top", "1"}, {"A", "a", "1"}, {"", "x", "2"}, {"", "y", "3"}, {"B", "b", "1"}});
  EXPECT_EQ(File.Problems(),
            (std::vector<std::string>{
                "line 4: '[]' names no section; the lines under it belong to none",
                "line 6: '[  ]' names no section; the lines under it belong to none"}));
  // HasSection("") is false even though items lie outside any section.
  EXPECT_FALSE(File.HasSection(""));
  EXPECT_TRUE(File.HasSection("b"));
  EXPECT_FALSE(TSettingsFile::Parse("[]\n").Empty());
  EXPECT_TRUE(TSettingsFile::Parse("[A]\nx=1\n").Problems().empty());
}

// Lines a reader would otherwise skip or take other than meant: each is a problem told with
// its line, and nothing of a line that may be a secret (a value alone) is quoted.
TEST(SettingsFile, LinesThatWouldBeMisreadAreProblemsWithTheirLines) {
  const std::string Quotes = "is in double quotes, which are not removed: write it without them";
  // Problems come in file order with 1-based line numbers. A name is quoted but never a value, and
  // a one-word line is not quoted at all because it may be a value alone. A key repeated in a
  // section named again in other case counts as given twice. Only a value wholly inside quotes is
  // a problem.
  const struct {
    const char* What;
    std::string Text;
    std::vector<std::string> Problems;
  } Cases[] = {
      {"a name and a value without '='",
       "Engine=SQL\nHashKey velmora-demo-key\n",
       {"line 2: 'HashKey ...' has no '='"}},
      {"a colon for '='", "HashKey: velmora-demo-key\n", {"line 1: 'HashKey: ...' has no '='"}},
      {"blanks and a tab around it",
       "\t cacert \t /path/ca.pem \r\n",
       {"line 1: 'cacert ...' has no '='"}},
      {"one word, which may be a value alone", "# key\nvelmora-demo-key\n", {"line 2 has no '='"}},
      {"a key given twice",
       "HashKey=a\nEngine=SQL\nHashKey=b\n",
       {"line 3: key 'HashKey' is given again (first on line 1)"}},
      {"and a third time",
       "k=1\nk=2\nk=3\n",
       {"line 2: key 'k' is given again (first on line 1)",
        "line 3: key 'k' is given again (first on line 1)"}},
      {"a key given twice in other case",
       "[A]\nuri=x\n URI = y\n",
       {"line 3: key 'URI' is given again (first on line 2)"}},
      {"a section given twice",
       "[A]\nuri=x\n[B]\nuri=y\n[a]\nuri=z\n",
       {"line 6: key 'uri' is given again (first on line 2)"}},
      {"the same key in two sections", "uri=w\n[A]\nuri=x\n[B]\nuri=y\n", {}},
      {"under a header that names none, only the header",
       "uri=x\n[]\nuri=y\n",
       {"line 2: '[]' names no section; the lines under it belong to none"}},
      {"a value in double quotes",
       "HashKey=\"velmora-demo-key\"\n",
       {"line 1: the value of 'HashKey' " + Quotes}},
      {"an empty one",
       "bind_password = \"\" \n",
       {"line 1: the value of 'bind_password' " + Quotes}},
      {"quotes inside a value", "a=\"x\" y\nb=x \"y\"\nc=\"\nd=\"x\n", {}},
      {"in file order",
       "x y\nk=\"v\"\nk=w\n",
       {"line 1: 'x ...' has no '='", "line 2: the value of 'k' " + Quotes,
        "line 3: key 'k' is given again (first on line 2)"}},
  };
  for (const auto& C : Cases) {
    const TSettingsFile File = TSettingsFile::Parse(C.Text);
    EXPECT_EQ(File.Problems(), C.Problems) << C.What;
    // Each case text has at least one line, so no file here is empty.
    EXPECT_EQ(File.Empty(), false) << C.What;
  }
  // The lines that have "=" are still items; those without are none.
  ExpectItems(TSettingsFile::Parse("k=1\nx y\nk=\"2\"\n"), {{"", "k", "1"}, {"", "k", "\"2\""}});
}

TEST(SettingsFile, NamesInProblemsShowTheirControlBytesAsEscapes) {
  // HashKey is the only known key and none is required.
  const TSettingsKeys Keys{{"HashKey"}, {}, false};
  // The literal is split after each \x01 so that the following B is not read as part of the
  // escape. The text holds a zero byte, so its length comes from sizeof minus the final
  // terminator.
  const char Text[] =
      "Hash\x1b[2JKey=x\nA\x01"
      "B=1\nA\x01"
      "B=2\nNu\0l value\n";
  EXPECT_EQ(TSettingsFile::Parse(std::string(Text, sizeof Text - 1)).KeyProblems(Keys),
            (std::vector<std::string>{"line 1: unknown key 'Hash\\x1b[2JKey'; its keys are HashKey",
                                      "line 2: unknown key 'A\\x01B'; its keys are HashKey",
                                      "line 3: unknown key 'A\\x01B'; its keys are HashKey",
                                      "line 3: key 'A\\x01B' is given again (first on line 2)",
                                      "line 4: 'Nu\\x00l ...' has no '='"}));
}

// A reader asks for the mistakes of the part it reads: the mistaken lines there, among its
// unknown keys in file order, then the keys it lacks.
TEST(SettingsFile, KeyProblemsTellTheMistakenLinesOfTheSectionInFileOrder) {
  // Tool knows two keys, requires none and compares names exactly; Gate knows three, requires uri
  // and base, and folds case.
  const TSettingsKeys Tool{{"Engine", "HashKey"}, {}, false};
  const TSettingsKeys Gate{{"uri", "base", "cacert"}, {"uri", "base"}, true};
  const std::string ToolKeys = "; its keys are Engine and HashKey";
  EXPECT_EQ(TSettingsFile::Parse("HashKy=x\nEngine SQL\nEngine=SQL\n").KeyProblems(Tool),
            (std::vector<std::string>{"line 1: unknown key 'HashKy'" + ToolKeys,
                                      "line 2: 'Engine ...' has no '='"}));
  const TSettingsFile File =
      TSettingsFile::Parse("top words\n[A]\nuri=x\ncacert /p\nbase=y\n[B]\nfoo bar\n");
  // None is an empty name and selects the lines outside any section.
  const std::string A = "a", B = "B", None;
  // Section 'a' finds [A] regardless of case. Both required keys are there, so only its line
  // without '=' is left.
  EXPECT_EQ(File.KeyProblems(Gate, &A),
            (std::vector<std::string>{"line 4: 'cacert ...' has no '='"}));
  EXPECT_EQ(File.KeyProblems(Gate, &B),
            (std::vector<std::string>{"line 7: 'foo ...' has no '='",
                                      "line 6: section [B] has no key 'uri'",
                                      "line 6: section [B] has no key 'base'"}));
  EXPECT_EQ(File.Problems(&None), (std::vector<std::string>{"line 1: 'top ...' has no '='"}));
  EXPECT_EQ(File.Problems(&A), (std::vector<std::string>{"line 4: 'cacert ...' has no '='"}));
  // Without a section, the three lines without '=' all count.
  EXPECT_EQ(File.Problems().size(), 3u);
}

TEST(SettingsFile, ItemsKnowTheirLines) {
  const TSettingsFile File = TSettingsFile::Parse("# c\na = 1\n\n[S]\nb=2\r\nno equals\nc =\n");
  std::vector<int> Lines;
  for (const TSettingsItem& Item : File.Items()) Lines.push_back(Item.Line);
  EXPECT_EQ(Lines, (std::vector<int>{2, 5, 7}));
}

// A format's keys: a name it does not know, or a key a section must give and lacks, is told
// with its line and the name, never the value.
TEST(SettingsFile, KeyProblemsNameTheLineAndTheKey) {
  // Each case gives a text, a key set and an optional section. For a section, missing keys are
  // told against its first header's line; for the whole file, without a line.
  const TSettingsKeys Gate{{"uri", "base", "tls"}, {"uri", "base"}, true};
  const TSettingsKeys Tool{{"Engine", "HashKey"}, {}, false};
  const TSettingsKeys ToolNeedsEngine{{"Engine", "HashKey"}, {"Engine"}, false};
  const std::string GateKeys = "; its keys are uri, base and tls";
  const std::string ToolKeys = "; its keys are Engine and HashKey";
  const struct {
    const char* Text;
    const TSettingsKeys* Keys;
    const char* Section;  // nullptr: the whole file
    std::vector<std::string> Problems;
  } Cases[] = {
      {"[A]\nuri = x\nbase = y\n", &Gate, "A", {}},
      {"[A]\nURI = x\n Base = y\nTLS=none\n", &Gate, "a", {}},  // names fold, as the section's
      {"[A]\nuri = x\n", &Gate, "A", {"line 1: section [A] has no key 'base'"}},
      {"[A]\nuri = x\nbse = secret\n",
       &Gate,
       "A",
       {"line 3: unknown key 'bse'" + GateKeys, "line 1: section [A] has no key 'base'"}},
      {"# c\n[A]\n[B]\nuri = x\n[a]\nbase = y\n",
       &Gate,
       "A",
       {"line 2: section [A] has no key 'uri'"}},                     // the first header counts
      {"[A]\nuri=x\nbase=y\n[B]\natribute = uid\n", &Gate, "A", {}},  // other sections aside
      {"[A]\nuri=x\nbase=y\n[B]\natribute = uid\n",
       &Gate,
       "B",
       {"line 5: unknown key 'atribute'" + GateKeys, "line 4: section [B] has no key 'uri'",
        "line 4: section [B] has no key 'base'"}},
      {"Engine=SQL\nHashKey=k\n", &Tool, nullptr, {}},
      {"Engine=SQL\nHashKy=k\nhashkey=k\n",
       &Tool,
       nullptr,
       {"line 2: unknown key 'HashKy'" + ToolKeys, "line 3: unknown key 'hashkey'" + ToolKeys}},
      {"Engine=SQL\n[X]\nLanguage=Esp\n",
       &Tool,
       nullptr,
       {"line 3: unknown key 'Language'" + ToolKeys}},
      {"", &Tool, nullptr, {}},
      {"HashKey=k\n", &ToolNeedsEngine, nullptr, {"the file has no key 'Engine'"}},
      {"engine=SQL\n",
       &ToolNeedsEngine,
       nullptr,
       {"line 1: unknown key 'engine'; its keys are Engine and HashKey",
        "the file has no key 'Engine'"}},
  };
  for (const auto& C : Cases) {
    const TSettingsFile File = TSettingsFile::Parse(C.Text);
    const std::string Section = C.Section ? C.Section : "";
    // A null section asks about the whole file; otherwise the name is passed by pointer.
    EXPECT_EQ(File.KeyProblems(*C.Keys, C.Section ? &Section : nullptr), C.Problems) << C.Text;
  }
}

// Each test gets a fresh directory from mkdtemp, removed with everything in it afterwards. Message
// returns the text of the error Read raises, or an empty string when Read succeeds.
class SettingsFileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the template must be a writable array.
    char Template[] = "/tmp/velmora-settings.XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
  }
  void TearDown() override { std::filesystem::remove_all(Dir); }
  std::string Message(const std::string& Path) {
    try {
      TSettingsFile::Read(Path);
    } catch (const ESettingsFileError& E) {
      return E.Message();
    }
    return "";
  }
  std::string Dir;
};

TEST_F(SettingsFileReadTest, ReadsARegularFileWhole) {
  // A value of 10000 characters shows that a long line is read whole.
  std::string Text = "Name = " + std::string(10000, 'v') + "\nOther=1\n";
  std::ofstream(Dir + "/big.conf") << Text;
  ExpectItems(TSettingsFile::Read(Dir + "/big.conf"),
              {{"", "Name", std::string(10000, 'v').c_str()}, {"", "Other", "1"}});
}

TEST_F(SettingsFileReadTest, RefusesWhatIsNoRegularFileWithoutWaitingOnIt) {
  ASSERT_EQ(mkfifo((Dir + "/fifo").c_str(), 0600), 0);
  std::filesystem::create_directory(Dir + "/folder");
  std::ofstream(Dir + "/plain").close();
  // Each refusal names the path and a reason: the system's error text for a missing path, or 'not
  // a regular file' for a FIFO, a directory or a device.
  const std::pair<std::string, std::string> Cases[] = {
      {Dir + "/missing", "No such file or directory"},
      {Dir + "/fifo", "not a regular file"},  // opening it would wait for a writer
      {Dir + "/folder", "not a regular file"},
      {"/dev/zero", "not a regular file"},  // reading it would never end
      {"/dev/null", "not a regular file"},
      {Dir + "/plain/below", "Not a directory"},
      {"", "No such file or directory"},
  };
  for (const auto& [Path, Reason] : Cases)
    EXPECT_EQ(Message(Path), "cannot read settings file '" + Path + "': " + Reason);
  // A symbolic link to the FIFO is judged by its target, so it is refused too.
  std::filesystem::create_symlink(Dir + "/fifo", Dir + "/link");
  EXPECT_EQ(Message(Dir + "/link"),
            "cannot read settings file '" + Dir + "/link': not a regular file");
}

// With the variable unset or empty, the file name goes in the directory of the given program path,
// or stands alone when that path has none. A set variable is used as given, even if relative.
TEST(SettingsFilePath, TheVariableWinsElseTheFileBesideTheGivenOne) {
  unsetenv("VELMORA_TEST_SETTINGS");
  EXPECT_EQ(SettingsFilePath("VELMORA_TEST_SETTINGS", "x.conf", "/opt/app/bin/tool"),
            "/opt/app/bin/x.conf");
  EXPECT_EQ(SettingsFilePath("VELMORA_TEST_SETTINGS", "x.conf", "tool"), "x.conf");
  EXPECT_EQ(SettingsFilePath("VELMORA_TEST_SETTINGS", "x.conf", ""), "x.conf");
  setenv("VELMORA_TEST_SETTINGS", "", 1);  // an empty variable names nothing
  EXPECT_EQ(SettingsFilePath("VELMORA_TEST_SETTINGS", "x.conf", "/b/tool"), "/b/x.conf");
  setenv("VELMORA_TEST_SETTINGS", "rel/y.conf", 1);
  EXPECT_EQ(SettingsFilePath("VELMORA_TEST_SETTINGS", "x.conf", "/b/tool"), "rel/y.conf");
  unsetenv("VELMORA_TEST_SETTINGS");
}

TEST(SettingsFilePath, ExecutablePathIsThisProgram) {
  // The expected value comes from /proc/self/exe, so this check needs a system that provides it.
  EXPECT_EQ(ExecutablePath(), std::filesystem::read_symlink("/proc/self/exe").string());
}

}  // namespace
