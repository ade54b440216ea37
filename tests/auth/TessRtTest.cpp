#include <gtest/gtest.h>

#include <filesystem>

#include "auth/TessRt.h"
#include "platform/tessrt/TessRt.h"
#include "support/TessRtConfigDir.h"

using namespace auth;

namespace {

class TessRtWrappersTest : public ::testing::Test {
 protected:
  void Write(const std::string& Text) { Config.Write(Text); }

  testsupport::TTessRtConfigDir Config;
};

TEST_F(TessRtWrappersTest, ReturnTheLibrarysTextsAndAskAnewEachTime) {
  Write("Engine=SQL\nConnectionString=Data Source=/x/app.db;Password=a=b\nLanguage=Esp\n");
  EXPECT_EQ(LoadEngine(), "SQL");
  EXPECT_EQ(LoadDirectConnection(), "Data Source=/x/app.db;Password=a=b");
  EXPECT_EQ(LoadIdioma(), "Esp");
  Write("Engine=ORACLE\nLanguage=Por\n");
  EXPECT_EQ(LoadEngine(), "ORACLE");
  EXPECT_EQ(LoadIdioma(), "Por");
}

TEST_F(TessRtWrappersTest, EmptyResultBecomesAnEmptyString) {
  Write("Engine=\n");
  EXPECT_EQ(LoadEngine(), "");
  EXPECT_EQ(LoadDirectConnection(), "");  // not in the file
  std::filesystem::remove(Config.Path());
  EXPECT_EQ(LoadIdioma(), "");  // no file at all
}

TEST_F(TessRtWrappersTest, EncryptDBHashesWithTheConfiguredKey) {
  Write("HashKey=clave-de-prueba\n");
  std::string hash = EncryptDB("Secreta1");
  EXPECT_EQ(hash, platform::tessrt::HashPassword("clave-de-prueba", "Secreta1"));
  EXPECT_EQ(hash.size(), 64u);
  EXPECT_EQ(hash.find("Secreta1"), std::string::npos);
  EXPECT_NE(EncryptDB(""), "");  // an empty password is scrambled too
  Write("");
  EXPECT_EQ(EncryptDB("Secreta1"),
            platform::tessrt::HashPassword(platform::tessrt::kDefaultHashKey, "Secreta1"));
}

TEST_F(TessRtWrappersTest, EncryptDBSeesOnlyTheFirst255Characters) {
  Write("HashKey=k\n");
  std::string longPassword(255, 'a');
  longPassword += std::string(45, 'b');
  EXPECT_EQ(EncryptDB(longPassword), platform::tessrt::HashPassword("k", std::string(255, 'a')));
  EXPECT_EQ(EncryptDB(longPassword), EncryptDB(longPassword.substr(0, 255)));
}

}  // namespace
