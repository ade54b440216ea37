#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "auth/DBManagerClass.h"
#include "auth/ULoginVelmora.h"
#include "auth/Unit1.h"
#include "platform/adsi/LdapTestServer.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiTestApplication.h"
#include "support/TessRtConfigDir.h"

using namespace auth;
using platform::gui::TMessageLog;
using platform::gui::TMsgDlgType;

namespace {

// Points the run-time library at a settings file of the test's own and gives every test
// a fresh database manager.
class PorteroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Configure("NONE", "");
    TDBManager::ResetInstance();
    InitializeULoginVelmora();
  }
  void TearDown() override {
    FinalizeULoginVelmora();
    TDBManager::ResetInstance();
  }

  void Configure(const std::string& Engine, const std::string& ConnectionString) {
    Config.Write("Engine=" + Engine + "\nConnectionString=" + ConnectionString +
                 "\nLanguage=Esp\n");
  }

  // The window as the application makes it: constructed, then FormCreate.
  std::unique_ptr<TFRMPortero> Open() {
    return std::unique_ptr<TFRMPortero>(platform::gui::CreateForm<TFRMPortero>(nullptr));
  }

  testsupport::TTessRtConfigDir Config;
  const std::filesystem::path Dir{Config.Dir()};
  TMessageLog Log;
};

TEST_F(PorteroTest, WindowHasTheLayoutOfTheOriginal) {
  auto form = Open();
  EXPECT_EQ(form->Caption(), "FRMPortero");
  EXPECT_EQ(form->Name(), "FRMPortero");
  EXPECT_EQ((std::vector<int>{form->Left(), form->Top(), form->Width(), form->Height()}),
            (std::vector<int>{496, 249, 342, 254}));
  EXPECT_EQ(form->Color(), platform::gui::clBtnFace);
  EXPECT_EQ(form->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(form->Font().Height(), -11);
  EXPECT_EQ(form->Font().Size(), 8);

  struct Case {
    platform::gui::TWinControl* control;
    const char* name;
    std::string caption;
    int left, top, width, height, tab;
  };
  const Case cases[] = {
      {form->Autenticar, "Autenticar", form->Autenticar->Caption(), 248, 112, 75, 25, 0},
      {form->EditName, "EditName", form->EditName->Text(), 80, 40, 241, 21, 1},
      {form->EditDomain, "EditDomain", form->EditDomain->Text(), 80, 64, 241, 21, 2},
      {form->EditPassword, "EditPassword", form->EditPassword->Text(), 80, 88, 241, 21, 3},
      {form->Button1, "Button1", form->Button1->Caption(), 248, 144, 75, 25, 4},
      {form->CheckBoxSSL, "CheckBoxSSL", form->CheckBoxSSL->Caption(), 24, 120, 97, 17, 5},
      {form->EditSecurity, "EditSecurity", form->EditSecurity->Text(), 80, 144, 161, 21, 6},
      {form->Button2, "Button2", form->Button2->Caption(), 232, 176, 75, 25, 7},
  };
  const std::vector<std::string> captions{"Autenticar",    "",    "", "",
                                          "Autenticar DB", "SSL", "", "Button2"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(c.control->Name(), c.name);
    EXPECT_EQ(c.caption, captions[i]) << c.name;
    // A button whose caption needs more room in the font at hand widens to the right, and
    // stays inside the window.
    int left = c.left, width = c.width;
    if (auto* button = dynamic_cast<TButton*>(c.control)) {
      width = std::max(c.width, button->CaptionWidth());
      EXPECT_LE(button->Left() + button->Width(), form->Width()) << c.name;
    }
    // "Seguridad" takes the room its caption needs from the edit beside it, which keeps the
    // form's 8-pixel gap and its right edge.
    if (c.control == form->EditSecurity) {
      left = std::max(c.left, form->Label4->Left() + form->Label4->Width() + 8);
      width = c.left + c.width - left;
    }
    EXPECT_EQ((std::vector<int>{c.control->Left(), c.control->Top(), c.control->Width(),
                                c.control->Height(), c.control->TabOrder()}),
              (std::vector<int>{left, c.top, width, c.height, c.tab}))
        << c.name;
    EXPECT_EQ(c.control->Parent(), form.get()) << c.name;
  }
  EXPECT_EQ(form->TabList().size(), 8u);
  EXPECT_EQ(form->EditPassword->PasswordChar(), '*');
  for (TEdit* edit : {form->EditName, form->EditDomain, form->EditSecurity})
    EXPECT_EQ(edit->PasswordChar(), '\0') << edit->Name();
  EXPECT_FALSE(form->CheckBoxSSL->Checked());

  // Labels size themselves to their text in the font at hand; they keep their place and the
  // gap the form leaves between them and the edits beside them (8 pixels of a wider one),
  // whose right edges stay.
  struct LabelCase {
    TLabel* label;
    const char* caption;
    int left, top, width;
    TEdit* beside;
    int besideRight;
  };
  const LabelCase labels[] = {
      {form->Label1, "Nombre", 24, 48, 37, form->EditName, 321},
      {form->Label2, "Dominio", 24, 72, 38, form->EditDomain, 321},
      {form->Label3, "Clave", 24, 96, 27, form->EditPassword, 321},
      {form->Label4, "Seguridad", 24, 144, 48, form->EditSecurity, 241},
  };
  for (const LabelCase& l : labels) {
    EXPECT_EQ(l.label->Caption(), l.caption);
    EXPECT_EQ(l.label->Left(), l.left) << l.caption;
    EXPECT_EQ(l.label->Top(), l.top) << l.caption;
    EXPECT_GT(l.label->Width(), 0) << l.caption;
    EXPECT_GE(l.beside->Left() - (l.label->Left() + l.label->Width()),
              std::min(80 - (l.left + l.width), TLabel::kCaptionGap))
        << l.caption;
    EXPECT_EQ(l.beside->Left() + l.beside->Width(), l.besideRight) << l.caption;
  }

  // The form declares its twelve controls in this order.
  std::vector<std::string> names;
  for (int i = 0; i < form->ComponentCount(); ++i) names.push_back(form->Components(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Autenticar", "EditName", "EditDomain", "EditPassword",
                                             "Label1", "Label2", "Label3", "Button1", "Label4",
                                             "CheckBoxSSL", "EditSecurity", "Button2"}));
}

TEST_F(PorteroTest, AutenticarChecksOnlyThatTheSecurityValueIsAnInteger) {
  struct Case {
    const char* security;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"12", {}},
      {" -7", {}},
      {"abc", {"'abc' is not a valid integer value"}},
      {"", {"'' is not a valid integer value"}},
      {"12.5", {"'12.5' is not a valid integer value"}},
  };
  auto form = Open();
  form->EditName->SetText("ana");
  form->EditPassword->SetText("pw");
  for (bool ssl : {false, true}) {
    for (const Case& c : cases) {
      Log.Clear();
      form->CheckBoxSSL->SetChecked(ssl);
      form->EditSecurity->SetText(c.security);
      form->Autenticar->SimulateClick();
      EXPECT_EQ(Log.Texts(), c.messages) << "'" << c.security << "' ssl " << ssl;
      for (const auto& box : Log.Boxes()) EXPECT_EQ(box.Type, TMsgDlgType::mtError);
      // Nothing else changes: the command reads the controls and leaves them as they are.
      EXPECT_EQ(form->EditSecurity->Text(), c.security);
      EXPECT_EQ(form->CheckBoxSSL->Checked(), ssl);
      EXPECT_EQ(form->EditName->Text(), "ana");
      EXPECT_EQ(form->EditPassword->Text(), "pw");
    }
  }
}

TEST_F(PorteroTest, PasswordEditShowsOneStarPerCharacter) {
  auto form = Open();
  for (const std::string text : {"", "x", "s3cr3t pw"}) {
    form->EditPassword->SetText(text);
    EXPECT_EQ(form->EditPassword->DisplayText(), std::string(text.size(), '*'));
    EXPECT_EQ(form->EditPassword->Text(), text);
  }
  form->EditName->SetText("ana");
  EXPECT_EQ(form->EditName->DisplayText(), "ana");
}

TEST_F(PorteroTest, RefusedConnectionIsShownAndTheWindowStillOpens) {
  const int port = ldaptest::ClosedPort();
  Configure("SQL", "User ID=sa;Password=pw;Data Source=127.0.0.1," + std::to_string(port) +
                       ";Initial Catalog=app");
  auto form = Open();
  ASSERT_EQ(Log.Boxes().size(), 1u);
  EXPECT_EQ(Log.Boxes()[0].Type, TMsgDlgType::mtError);
  EXPECT_FALSE(Log.Boxes()[0].Text.empty());
  // The password of the connection string never reaches the user's screen.
  EXPECT_EQ(Log.Boxes()[0].Text.find("pw;"), std::string::npos);

  // The manager keeps the unopened connection with the settings it was given.
  TDBManager* manager = TDBManager::GetInstance();
  EXPECT_EQ(manager->Engine, "SQL");
  ASSERT_NE(manager->Connection, nullptr);
  EXPECT_FALSE(manager->Connection->Connected());
  EXPECT_EQ(manager->Connection->Server(), "127.0.0.1," + std::to_string(port));

  form->Show();
  EXPECT_TRUE(form->Visible());
  form->EditSecurity->SetText("12");
  form->Autenticar->SimulateClick();
  EXPECT_EQ(Log.Boxes().size(), 1u);
}

// A settings file that cannot serve: the window still opens, after one error box that
// names the file and the setting at fault; the database command then fails with an error.
struct BrokenSettingsCase {
  const char* what;
  std::function<void(const std::string& Path, const std::string& Db)> make;
  std::string message;  // "<conf>", where it is, stands for the settings file's path
};

TEST_F(PorteroTest, BrokenSettingsOpenTheWindowWithAMessageNamingTheFileAndTheSetting) {
  const std::string longText(256 - std::string("Data Source=").size(), 'x');
  auto write = [](const std::string& Text) {
    return [Text](const std::string& Path, const std::string& Db) {
      std::string t = Text;
      for (size_t at; (at = t.find("<db>")) != std::string::npos;) t.replace(at, 4, Db);
      std::ofstream(Path) << t;
    };
  };
  const BrokenSettingsCase cases[] = {
      {"no file", [](const std::string&, const std::string&) {},
       "cannot read settings file '<conf>': No such file or directory"},
      {"a FIFO", [](const std::string& Path, const std::string&) { mkfifo(Path.c_str(), 0600); },
       "cannot read settings file '<conf>': not a regular file"},
      {"a folder",
       [](const std::string& Path, const std::string&) { std::filesystem::create_directory(Path); },
       "cannot read settings file '<conf>': not a regular file"},
      {"an empty file", write(""), "settings file '<conf>' is empty"},
      {"only comments", write("# nothing yet\n"), "settings file '<conf>' is empty"},
      {"no engine", write("ConnectionString=Data Source=<db>\n"),
       "setting 'Engine' is missing from settings file '<conf>'"},
      {"empty engine", write("Engine=\nConnectionString=Data Source=<db>\n"),
       "setting 'Engine' is empty in settings file '<conf>'"},
      {"unknown engine", write("Engine=NONE\nConnectionString=Data Source=<db>\n"),
       "setting 'Engine' in settings file '<conf>' is 'NONE'; it must be SQL or ORACLE"},
      {"lower-case engine", write("Engine=sql\nConnectionString=Data Source=<db>\n"),
       "setting 'Engine' in settings file '<conf>' is 'sql'; it must be SQL or ORACLE"},
      {"no connection string", write("Engine=SQL\n"),
       "setting 'ConnectionString' is missing from settings file '<conf>'"},
      {"empty connection string", write("Engine = SQL\nConnectionString =  \n"),
       "setting 'ConnectionString' is empty in settings file '<conf>'"},
      {"connection string of 256 bytes",
       write("Engine=SQL\nConnectionString=Data Source=" + longText),
       "setting 'ConnectionString' in settings file '<conf>' is 256 bytes long; at most 255 fit"},
      {"engine of 256 bytes", write("Engine=" + std::string(256, 'S') + "\nConnectionString=x\n"),
       "setting 'Engine' in settings file '<conf>' is 256 bytes long; at most 255 fit"},
      {"language of 256 bytes",
       write("Engine=SQL\nConnectionString=Data Source=<db>\nLanguage=" + std::string(256, 'E')),
       "setting 'Language' in settings file '<conf>' is 256 bytes long; at most 255 fit"},
      // An empty key would hash every password without a key; a missing one is the default.
      {"empty hash key", write("Engine=SQL\nConnectionString=Data Source=<db>\nHashKey=\n"),
       "setting 'HashKey' is empty in settings file '<conf>'"},
      {"blank hash key", write("Engine=SQL\nConnectionString=Data Source=<db>\nHashKey = \t\n"),
       "setting 'HashKey' is empty in settings file '<conf>'"},
      // A misspelt key would leave its setting at the default: every login would fail.
      {"misspelt hash key", write("Engine=SQL\nConnectionString=Data Source=<db>\nHashKy=k\n"),
       "settings file '<conf>' line 3: unknown key 'HashKy'; its keys are Engine, "
       "ConnectionString, Language and HashKey"},
      {"hash key in lower case",
       write("Engine=SQL\nConnectionString=Data Source=<db>\nhashkey=k\n"),
       "settings file '<conf>' line 3: unknown key 'hashkey'; its keys are Engine, "
       "ConnectionString, Language and HashKey"},
      // Never a silent fall-back to the default server. The string is named with its file.
      {"unknown key in a SQL string", write("Engine=SQL\nConnectionString=DataSource=<db>\n"),
       "setting 'ConnectionString' in settings file '<conf>': the SQL connection string names an "
       "unknown key 'DataSource'; its keys are User ID, Password, Data Source and Initial "
       "Catalog"},
      {"bare path as a SQL string", write("Engine=SQL\nConnectionString=<db>\n"),
       "setting 'ConnectionString' in settings file '<conf>': item 1 of the SQL connection "
       "string is no key=value pair; its keys are User ID, Password, Data Source and Initial "
       "Catalog"},
      {"ORACLE string without a server", write("Engine=ORACLE\nConnectionString=scott/tiger\n"),
       "setting 'ConnectionString' in settings file '<conf>': the ORACLE connection string does "
       "not split into user, password and server (user/password@server)"},
      // Cut at the NUL, it would name another database.
      {"a NUL in the catalogue",
       write(std::string("Engine=SQL\nConnectionString=Data Source=127.0.0.1,1;Initial "
                         "Catalog=app") +
             '\0' + "x\n"),
       "setting 'ConnectionString' in settings file '<conf>': the SQL connection string's "
       "Initial Catalog holds a NUL byte"},
      // Lines the library would otherwise skip or misread.
      {"a line without '='", write("Engine SQL\nConnectionString=Data Source=<db>\n"),
       "settings file '<conf>' line 1: 'Engine ...' has no '='"},
      {"a key given twice",
       write("Engine=SQL\nConnectionString=Data Source=<db>\nHashKey=a\nHashKey=b\n"),
       "settings file '<conf>' line 4: key 'HashKey' is given again (first on line 3)"},
      {"a key in double quotes",
       write("Engine=SQL\nConnectionString=Data Source=<db>\nHashKey=\"velmora-demo-key\"\n"),
       "settings file '<conf>' line 3: the value of 'HashKey' is in double quotes, which are not "
       "removed: write it without them"},
  };
  const std::string db = (Dir / "app.db").string();
  std::ofstream(db).close();
  for (const auto& c : cases) {
    TDBManager::ResetInstance();
    std::filesystem::remove(Config.Path());
    c.make(Config.Path(), db);
    std::string expected = c.message;
    if (const size_t at = expected.find("<conf>"); at != std::string::npos)
      expected.replace(at, 6, Config.Path());

    auto form = Open();
    ASSERT_NE(form, nullptr) << c.what;
    ASSERT_EQ(Log.Boxes().size(), 1u) << c.what;
    EXPECT_EQ(Log.Boxes()[0].Type, TMsgDlgType::mtError) << c.what;
    EXPECT_EQ(Log.Boxes()[0].Text, expected) << c.what;
    EXPECT_EQ(TDBManager::GetInstance()->Connection, nullptr) << c.what;

    // The database command then fails with the start-up problem in words, never with a
    // result.
    Log.Clear();
    form->EditName->SetText("ana");
    form->Button1->SimulateClick();
    ASSERT_EQ(Log.Boxes().size(), 1u) << c.what;
    EXPECT_EQ(Log.Boxes()[0].Type, TMsgDlgType::mtError) << c.what;
    EXPECT_EQ(Log.Boxes()[0].Text, "no database connection: " + expected) << c.what;
    Log.Clear();
    std::filesystem::remove(Config.Path());
  }
}

TEST_F(PorteroTest, BlanksAByteOrderMarkAndLongestValuesThatFitStartCleanly) {
  // A connection string of exactly 255 bytes: a database in a folder with a long name.
  const std::string prefix = "Data Source=" + Dir.string() + "/";
  const std::string db = Dir.string() + "/" + std::string(255 - prefix.size() - 3, 'd') + ".db";
  std::ofstream(db).close();
  ASSERT_EQ(("Data Source=" + db).size(), 255u);
  // Saved by an editor that starts the file with a byte-order mark.
  Config.Write("\xEF\xBB\xBF  Engine  =  SQL  \r\n\tConnectionString = Data Source=" + db +
               "  \r\n Language= Ing \n");
  auto form = Open();
  EXPECT_EQ(Log.Texts(), std::vector<std::string>{});
  TDBManager* manager = TDBManager::GetInstance();
  EXPECT_EQ(manager->Engine, "SQL");
  EXPECT_EQ(manager->Language, "Ing");
  ASSERT_NE(manager->Connection, nullptr);
  EXPECT_EQ(manager->Connection->Server(), db);
  EXPECT_TRUE(manager->Connection->Connected());
}

TEST_F(PorteroTest, FormCreateHandsTheConnectionStringFirstAndTheEngineSecond) {
  // An embedded database file opens without a server: a clean start shows nothing.
  std::ofstream(Dir / "app.db").close();  // an empty file is an empty database
  Configure("SQL", "Data Source=" + (Dir / "app.db").string());
  auto form = Open();
  EXPECT_EQ(Log.Texts(), std::vector<std::string>{});
  TDBManager* manager = TDBManager::GetInstance();
  EXPECT_EQ(manager->Engine, "SQL");
  EXPECT_EQ(manager->Language, "Esp");
  ASSERT_NE(manager->Connection, nullptr);
  EXPECT_TRUE(manager->Connection->Connected());
}

}  // namespace
