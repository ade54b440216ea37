/*
 * Exercises the TessRt library's settings-file reading and its length-prefixed exports with gtest.
 * Each test gets a fresh TTessRtConfigDir through the fixture, rewrites the settings file with
 * Write, then calls LoadConfig, SettingProblem or an underscore-prefixed export and checks the
 * result or the caller's buffer. Buffers hold a length in byte 0 followed by that many text bytes
 * with no terminator, and Read turns one back into a string. Some tests set TESSRT_CONFIG to
 * choose which file the library reads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/tessrt/TessRt.h"
#include "support/TessRtConfigDir.h"

using namespace platform::tessrt;

namespace {

class TessRtLibraryTest : public ::testing::Test {
 protected:
  // Forwards to the fixture's directory object, so each call replaces the same settings file that
  // the library calls read.
  void Write(const std::string& Text) { Config.Write(Text); }

  // Decodes the length-prefixed layout: Buffer[0] gives the byte count, so {3, 'a', 'b', 'c'}
  // gives "abc" and a zero length byte gives "" whatever follows it.
  static std::string Read(const unsigned char* Buffer) {
    return std::string(reinterpret_cast<const char*>(Buffer + 1), Buffer[0]);
  }

  testsupport::TTessRtConfigDir Config;
};

// The key comes first and the message second, and the expected result is 64 lowercase hex digits.
TEST_F(TessRtLibraryTest, HashIsHmacSha256InLowerCaseHex) {
  // RFC 4231, test case 2.
  EXPECT_EQ(HashPassword("Jefe", "what do ya want for nothing?"),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(TessRtLibraryTest, ConfigurationLinesIgnoreBlanksAroundNamesAndValues) {
  // Covers CRLF endings, a comment, a line with no '=', blanks and tabs around names and values,
  // and a key given twice. LoadConfig takes all of these in stride, while SettingProblem reports
  // the last two as problems.
  Write(
      "# a comment\r\n"
      "Engine = ORACLE \r\n"
      "no equals sign here\n"
      " ConnectionString =u/p=w@host:1:db ; x \t\n"
      "Language=Ing\n"
      "Language=Por\n");
  TTessRtConfig c = LoadConfig();
  EXPECT_EQ(c.Engine, "ORACLE");
  EXPECT_EQ(c.ConnectionString, "u/p=w@host:1:db ; x");  // only the first "=" divides
  EXPECT_EQ(c.Language, "Por");                          // the later line wins
  // The file has no HashKey line, so LoadConfig falls back to the default key.
  EXPECT_EQ(c.HashKey, kDefaultHashKey);
}

TEST_F(TessRtLibraryTest, TextsThatDoNotFitAreNeverCutAndNothingIsWrittenPastTheBuffer) {
  // Length is the size of the configured value, MaxLen is what the caller passes, and Written is
  // the length byte the export is expected to set.
  struct TCase {
    size_t Length;
    int MaxLen;
    int Written;  // the length byte the export writes
  };
  // A value either fits whole or gives length 0. {256, 255} and {3, 2} both give 0 rather than a
  // cut text, and {300, 1000} gives 0 because a length byte can hold at most 255.
  const TCase cases[] = {
      {255, 255, 255}, {256, 255, 0},    {300, 255, 0},
      {300, 1000, 0},  {255, 1000, 255},  // at most 255 whatever the caller says
      {3, 2, 0},       {2, 2, 2},        {0, 255, 0},
  };
  for (const auto& c : cases) {
    Write("ConnectionString=" + std::string(c.Length, 'x') + "\n");
    unsigned char buffer[300];
    // Prefilling with 0xEE makes any byte the export writes detectable.
    std::memset(buffer, 0xEE, sizeof buffer);
    _LoadDirectConnection(buffer, c.MaxLen);
    EXPECT_EQ(buffer[0], c.Written) << c.Length << " into " << c.MaxLen;
    // When Written is 0, Read sees an empty string, so this also proves no partial text is
    // reported.
    EXPECT_EQ(Read(buffer), std::string(static_cast<size_t>(c.Written), 'x'));
    // Index 256 is the first byte past a length byte plus 255 text bytes.
    EXPECT_EQ(buffer[256], 0xEE);  // nothing written past the 256-byte buffer
  }
  _LoadIdioma(nullptr, 255);  // no buffer: nothing happens
}

TEST_F(TessRtLibraryTest, SettingProblemsNameTheFileAndTheSetting) {
  const std::string p = Config.Path();
  // Text appended to every unknown-key message, listing the four keys the file accepts.
  const std::string kKeys = "; its keys are Engine, ConnectionString, Language and HashKey";
  struct TCase {
    std::string Text;
    const char* Setting;
    std::string Problem;
  };
  // Language and HashKey have defaults, so their absence is no problem, while a missing
  // ConnectionString is. An empty file is reported for Engine and ConnectionString but not for
  // Language. Engine is compared case-sensitively ("Oracle" is rejected), and an empty HashKey is
  // reported whichever setting is asked about.
  const TCase cases[] = {
      {"Engine=SQL\nConnectionString=x\n", "Engine", ""},
      {"Engine=ORACLE\nConnectionString=x\n", "ConnectionString", ""},
      {"Engine=SQL\n", "Language", ""},  // the tool has a default language
      {"", "Language", ""},
      {"", "Engine", "settings file '" + p + "' is empty"},
      {"\n# only a comment\n\n", "ConnectionString", "settings file '" + p + "' is empty"},
      {"Engine=SQL\n", "ConnectionString",
       "setting 'ConnectionString' is missing from settings file '" + p + "'"},
      {"Engine= \nConnectionString=x\n", "Engine",
       "setting 'Engine' is empty in settings file '" + p + "'"},
      {"Engine=Oracle\n", "Engine",
       "setting 'Engine' in settings file '" + p + "' is 'Oracle'; it must be SQL or ORACLE"},
      {"Engine=SQL\nLanguage=" + std::string(256, 'E'), "Language",
       "setting 'Language' in settings file '" + p + "' is 256 bytes long; at most 255 fit"},
      {"Engine=SQL\n", "HashKey", ""},  // the default key
      {"Engine=SQL\nConnectionString=x\nHashKey=\n", "Engine",
       "setting 'HashKey' is empty in settings file '" + p + "'"},
      {"Engine=SQL\nConnectionString=x\nHashKey = \t \n", "ConnectionString",
       "setting 'HashKey' is empty in settings file '" + p + "'"},
      {"HashKey=\n", "HashKey", "setting 'HashKey' is empty in settings file '" + p + "'"},
      {"Engine=\nConnectionString=x\nHashKey=\n", "Engine",
       "setting 'Engine' is empty in settings file '" + p + "'"},
      {"Engine=SQL\n", "Setting", "no setting 'Setting' exists"},
      // A key the file does not know is told for every setting, before a missing one: a
      // misspelt key would silently leave its setting at the default. Names keep their case.
      {"Engine=SQL\nConnectionString=x\nHashKy=secret\n", "Engine",
       "settings file '" + p + "' line 3: unknown key 'HashKy'" + kKeys},
      {"Engine=SQL\nConnectionString=x\nhashkey=secret\n", "HashKey",
       "settings file '" + p + "' line 3: unknown key 'hashkey'" + kKeys},
      {"Engine=SQL\nConnectionString=x\nLangauge=Ing\n", "Language",
       "settings file '" + p + "' line 3: unknown key 'Langauge'" + kKeys},
      {"Engin=SQL\nConnectionString=x\n", "Engine",
       "settings file '" + p + "' line 1: unknown key 'Engin'" + kKeys},
      {"# ok\nEngine=SQL\nconnectionstring=x\n", "ConnectionString",
       "settings file '" + p + "' line 3: unknown key 'connectionstring'" + kKeys},
      // A byte-order mark an editor put at the start is no part of the first name.
      {"\xEF\xBB\xBF"
       "Engine=SQL\nConnectionString=x\n",
       "Engine", ""},
  };
  for (const auto& c : cases) {
    Write(c.Text);
    EXPECT_EQ(SettingProblem(c.Setting), c.Problem) << c.Text;
  }
  // With the file gone, Engine reports the system's read error, while Language still reports
  // nothing because its default applies.
  std::filesystem::remove(p);
  EXPECT_EQ(SettingProblem("Engine"),
            "cannot read settings file '" + p + "': No such file or directory");
  EXPECT_EQ(SettingProblem("Language"), "");
}

// A line the library would otherwise skip or take other than meant leaves a setting at its
// default (every login fails under the default key): it is told for every setting, with its
// line.
TEST_F(TessRtLibraryTest, MisreadLinesAreToldForEverySetting) {
  const std::string p = Config.Path();
  const std::string Base = "Engine=SQL\nConnectionString=x\n";
  const struct {
    std::string Text;
    // Holds only the part of the message after the file prefix, which the loop below adds.
    std::string Problem;  // after "settings file 'p' "
  } Cases[] = {
      {Base + "HashKey velmora-demo-key\n", "line 3: 'HashKey ...' has no '='"},
      {Base + "HashKey: velmora-demo-key\n", "line 3: 'HashKey: ...' has no '='"},
      {"Engine SQL\nConnectionString=x\n", "line 1: 'Engine ...' has no '='"},
      {Base + "HashKey=velmora-demo-key\nHashKey=another-key\n",
       "line 4: key 'HashKey' is given again (first on line 3)"},
      {Base + "HashKey=\"velmora-demo-key\"\n",
       "line 3: the value of 'HashKey' is in double quotes, which are not removed: write it "
       "without them"},
  };
  for (const auto& C : Cases) {
    Write(C.Text);
    // Each misread line must be reported for all four settings, Language included, and not only
    // for the setting on that line.
    for (const char* Setting : {"Engine", "ConnectionString", "Language", "HashKey"})
      EXPECT_EQ(SettingProblem(Setting), "settings file '" + p + "' " + C.Problem)
          << C.Text << Setting;
  }
}

TEST_F(TessRtLibraryTest, AnEngineValueShowsItsControlBytesAsEscapes) {
  // The value carries a control byte, which the message must show as a backslash escape rather
  // than pass through raw.
  Write("Engine=SQL\x1b[2J\nConnectionString=x\n");
  EXPECT_EQ(SettingProblem("Engine"), "setting 'Engine' in settings file '" + Config.Path() +
                                          "' is 'SQL\\x1b[2J'; it must be SQL or ORACLE");
}

TEST_F(TessRtLibraryTest, AFifoOrADeviceIsNeverReadAndNeverBlocks) {
  // mkfifo fails if the path already exists, so this relies on no Write having run yet in this
  // test.
  ASSERT_EQ(mkfifo(Config.Path().c_str(), 0600), 0);
  unsigned char buffer[256];
  _LoadEngine(buffer, 255);  // returns at once: nothing opens the FIFO for reading
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(SettingProblem("Engine"),
            "cannot read settings file '" + Config.Path() + "': not a regular file");
  // A character device is also rejected as not being a regular file, since reading it would never
  // end.
  setenv("TESSRT_CONFIG", "/dev/zero", 1);
  _LoadIdioma(buffer, 255);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(SettingProblem("ConnectionString"),
            "cannot read settings file '/dev/zero': not a regular file");
  // An unreadable file leaves LoadConfig on the default key.
  EXPECT_EQ(LoadConfig().HashKey, kDefaultHashKey);
}

TEST_F(TessRtLibraryTest, EncryptDBReadsTheLengthPrefixedInput) {
  // The key matches the hash test's key, so the expected output is the same digest.
  Write("HashKey=Jefe\n");
  unsigned char input[256];
  unsigned char output[256];
  const char* text = "what do ya want for nothing?";
  input[0] = static_cast<unsigned char>(std::strlen(text));
  std::memcpy(input + 1, text, input[0]);
  // The bytes after the stated length must be ignored, or the digest would differ.
  std::memset(input + 1 + input[0], 'Z', 10);  // bytes past the length do not count
  // Reads input[0] bytes of text and writes the hash under the configured key as a length-prefixed
  // string. Its 64 characters fit within 255.
  _EncryptDB(input, output, 255);
  EXPECT_EQ(Read(output), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(TessRtLibraryTest, AnEmptyHashKeyHashesNothingAndAMissingOneIsTheDefault) {
  unsigned char input[256] = {2, 'p', 'w'};
  unsigned char output[256];
  // Three ways to end up with an empty key: nothing after '=', only blanks, and a later empty line
  // that overrides an earlier non-empty one.
  for (const char* text : {"HashKey=\n", "HashKey =  \t\n", "HashKey=k\nHashKey=\n"}) {
    Write(text);
    // A nonzero start value shows that the 0 read below was written by the export.
    output[0] = 99;
    _EncryptDB(input, output, 255);
    EXPECT_EQ(output[0], 0) << text;
  }
  // No HashKey line at all means the default key is used, unlike an empty one, which hashes
  // nothing.
  Write("Engine=SQL\n");
  _EncryptDB(input, output, 255);
  EXPECT_EQ(Read(output), HashPassword(kDefaultHashKey, "pw"));
}

TEST_F(TessRtLibraryTest, EveryChangeOfTheFileTakesEffectOnTheNextCall) {
  struct TCase {
    const char* What;
    // Alters this case's file after the two reads of "Esp". Language is what the next read must
    // then return.
    std::function<void(const testsupport::TTessRtConfigDir&)> Change;
    const char* Language;  // what the call after the change reads
  };
  // Each change is built to defeat a different shortcut. Same-size rewrites keep the byte count,
  // the time-restoring case hides the change from the modification time, the rename swaps in a
  // different file of equal size, and removal must give an empty answer.
  const TCase cases[] = {
      {"rewritten, same size", [](auto& C) { C.Write("Language=Por\n"); }, "Por"},
      {"rewritten, longer", [](auto& C) { C.Write("Language=Ing\nEngine=SQL\n"); }, "Ing"},
      {"rewritten, its time put back",
       [](auto& C) {
         // Saves the access and modification times before the rewrite so they can be put back
         // after it.
         struct stat st;
         stat(C.Path().c_str(), &st);
         C.Write("Language=Por\n");
         timespec times[2] = {st.st_atim, st.st_mtim};
         // Restores both saved times. The library must therefore see the rewrite through something
         // other than the modification time.
         utimensat(AT_FDCWD, C.Path().c_str(), times, 0);
       },
       "Por"},
      {"replaced by another file of the same size",
       [](auto& C) { std::filesystem::rename(C.Dir() + "/other.conf", C.Path()); }, "Ing"},
      {"removed", [](auto& C) { std::filesystem::remove(C.Path()); }, ""},
      {"untouched", [](auto&) {}, "Esp"},
  };
  // Each case gets its own directory, all created before the sleep so every file is older than the
  // clock tick.
  std::vector<std::unique_ptr<testsupport::TTessRtConfigDir>> dirs;
  for (size_t i = 0; i < std::size(cases); ++i) {
    dirs.push_back(std::make_unique<testsupport::TTessRtConfigDir>());
    dirs.back()->Write("Language=Esp\n");
    // "Language=Ing\n" has the same 13 bytes as "Language=Esp\n", so the rename keeps the size
    // unchanged.
    std::ofstream(dirs.back()->Dir() + "/other.conf") << "Language=Ing\n";
  }
  // Past the file systems' clock tick, so the library may keep what it reads.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].What);
    // Points the library at this case's file, replacing whatever the previous iteration set.
    setenv("TESSRT_CONFIG", dirs[i]->Path().c_str(), 1);
    unsigned char buffer[256];
    for (int call = 0; call < 2; ++call) {  // the second call may answer from what it kept
      _LoadIdioma(buffer, 255);
      EXPECT_EQ(Read(buffer), "Esp");
    }
    cases[i].Change(*dirs[i]);
    _LoadIdioma(buffer, 255);
    EXPECT_EQ(Read(buffer), cases[i].Language);
  }
}

TEST_F(TessRtLibraryTest, AFileRewrittenRightAfterAReadIsReadAgain) {
  // Within the file system's clock tick a rewrite of the same size may keep every stamp.
  unsigned char buffer[256];
  // Every value is three letters, so each rewrite keeps the file at the same size, and the last
  // value returns to the first.
  for (const char* language : {"Esp", "Ing", "Por", "Esp"}) {
    Write(std::string("Language=") + language + "\n");
    _LoadIdioma(buffer, 255);
    EXPECT_EQ(Read(buffer), language);
  }
}

TEST_F(TessRtLibraryTest, WithoutTheVariableTheFileIsLookedForBesideTheExecutable) {
  unsetenv("TESSRT_CONFIG");
  // Reading /proc/self/exe is specific to Linux. Cutting after the last '/' keeps the trailing
  // slash, so the expected path is the executable's directory followed by tessrt.conf.
  std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(ConfigPath(), exe.substr(0, exe.rfind('/') + 1) + "tessrt.conf");
}

}  // namespace
