/*
 * Tests the auth wrappers over the run-time settings library. LoadEngine, LoadDirectConnection and
 * LoadIdioma read keys from the settings file in the fixture's folder, and EncryptDB hashes a
 * password with the configured HashKey. Each call reads the file anew, so a test can rewrite it
 * between calls. Failures come back as ERunTimeLibraryError carrying the library's own wording,
 * which the tests compare whole.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "auth/TessRt.h"
#include "platform/tessrt/TessRt.h"
#include "support/MessageOf.h"
#include "support/TessRtConfigDir.h"

using namespace auth;

namespace {

class TessRtWrappersTest : public ::testing::Test {
 protected:
  void Write(const std::string& Text) { Config.Write(Text); }

  testsupport::TTessRtConfigDir Config;
};

TEST_F(TessRtWrappersTest, ReturnTheLibrarysTextsAndAskAnewEachTime) {
  // The value is everything after the first equals sign, so Password=a=b stays intact.
  Write("Engine=SQL\nConnectionString=Data Source=/x/app.db;Password=a=b\nLanguage=Esp\n");
  EXPECT_EQ(LoadEngine(), "SQL");
  EXPECT_EQ(LoadDirectConnection(), "Data Source=/x/app.db;Password=a=b");
  EXPECT_EQ(LoadIdioma(), "Esp");
  // Rewritten without ConnectionString; only the keys read afterwards are checked.
  Write("Engine=ORACLE\nLanguage=Por\n");
  EXPECT_EQ(LoadEngine(), "ORACLE");
  EXPECT_EQ(LoadIdioma(), "Por");
}

TEST_F(TessRtWrappersTest, EmptyLanguageBecomesAnEmptyString) {
  Write("Engine=SQL\nLanguage=\n");
  EXPECT_EQ(LoadIdioma(), "");
  std::filesystem::remove(Config.Path());
  EXPECT_EQ(LoadIdioma(), "");  // no file at all: the tool's default language
}

TEST_F(TessRtWrappersTest, SettingsTheLibraryCannotHandOutRaiseWithTheLibrarysReason) {
  const std::string p = Config.Path();
  struct TCase {
    std::string Text;
    std::string (*Load)();
    std::string Message;
  };
  // The limit is 255 bytes: "Data Source=" takes 12, so 244 x's make 256 and are refused, while
  // the 243 below make exactly 255 and pass.
  const TCase cases[] = {
      {"Engine=\n", LoadEngine, "setting 'Engine' is empty in settings file '" + p + "'"},
      {"Engine=SQL\n", LoadDirectConnection,
       "setting 'ConnectionString' is missing from settings file '" + p + "'"},
      {"Engine=SQL\nConnectionString=Data Source=" + std::string(244, 'x'), LoadDirectConnection,
       "setting 'ConnectionString' in settings file '" + p +
           "' is 256 bytes long; at most 255 fit"},
      {"Language=" + std::string(300, 'E'), LoadIdioma,
       "setting 'Language' in settings file '" + p + "' is 300 bytes long; at most 255 fit"},
  };
  for (const auto& c : cases) {
    Write(c.Text);
    EXPECT_EQ(testsupport::MessageOf<ERunTimeLibraryError>(c.Load), c.Message) << c.Text;
  }
  Write("Engine=SQL\nConnectionString=Data Source=" + std::string(243, 'x'));
  EXPECT_EQ(LoadDirectConnection(), "Data Source=" + std::string(243, 'x'));  // 255 bytes fit
}

TEST_F(TessRtWrappersTest, EncryptDBHashesWithTheConfiguredKey) {
  Write("HashKey=clave-de-prueba\n");
  std::string hash = EncryptDB("Secreta1");
  EXPECT_EQ(hash, platform::tessrt::HashPassword("clave-de-prueba", "Secreta1"));
  // The hash is 64 characters long and must not contain the password's text.
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_EQ(hash.find("Secreta1"), std::string::npos);
  EXPECT_NE(EncryptDB(""), "");  // an empty password is scrambled too
  // An empty file falls back to the library's default key instead of raising.
  Write("");
  EXPECT_EQ(EncryptDB("Secreta1"),
            platform::tessrt::HashPassword(platform::tessrt::kDefaultHashKey, "Secreta1"));
}

TEST_F(TessRtWrappersTest, EncryptDBRefusesAnEmptyHashKey) {
  // A key of spaces and tabs only counts as empty too, so blanks do not make a key.
  for (const char* text : {"HashKey=\n", "HashKey = \t \n"}) {
    Write(text);
    EXPECT_EQ(testsupport::MessageOf<ERunTimeLibraryError>([] { EncryptDB("Secreta1"); }),
              "setting 'HashKey' is empty in settings file '" + Config.Path() + "'")
        << text;
  }
}

TEST_F(TessRtWrappersTest, EncryptDBTakesEveryByteAndRefusesWhatDoesNotFit) {
  Write("HashKey=k\n");
  const std::string fits(255, 'a');
  // 255 bytes is the longest password taken.
  EXPECT_EQ(EncryptDB(fits), platform::tessrt::HashPassword("k", fits));
  // Never cut: a password one byte longer is refused, not taken as its first 255 bytes.
  for (const std::string& tooLong : {fits + "b", fits + std::string(45, 'b')})
    EXPECT_EQ(testsupport::MessageOf<ERunTimeLibraryError>([&] { EncryptDB(tooLong); }),
              kPasswordTooLong)
        << tooLong.size();
  // The length is passed so the NUL byte and what follows stay part of the password, which must
  // hash apart from the text before it.
  const std::string withNul("right-password\0anything", 23);
  EXPECT_EQ(EncryptDB(withNul), platform::tessrt::HashPassword("k", withNul));
  EXPECT_NE(EncryptDB(withNul), EncryptDB("right-password"));
}

}  // namespace
