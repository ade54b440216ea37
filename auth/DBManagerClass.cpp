#include "auth/DBManagerClass.h"

#include "auth/MyOracleStoredProc.h"
#include "auth/MySqlStoredProc.h"
#include "auth/TessRt.h"
#include "platform/dac/MSAccess.h"
#include "platform/dac/Ora.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/PrintableText.h"

namespace auth {

namespace {

TDBManager*& Instance() {
  static TDBManager* instance = nullptr;
  return instance;
}

// What a command without a database says before the reason, whatever the reason.
constexpr const char* kNoConnection = "no database connection: ";

// A value cut at a NUL would name another file, server or database (or be another
// password): refused by its key as the connection string spells it, never by its value.
void RefuseNul(const char* Engine, const char* Key, const std::string& Value) {
  if (Value.find('\0') != std::string::npos)
    throw EConnectionStringError(std::string("the ") + Engine + " connection string's " + Key +
                                 " holds a NUL byte");
}

// host:port:service, that is a match of "[^:]*:[^:]*:[^:]*": at least two ":".
bool IsDirectServer(const std::string& Server) {
  size_t first = Server.find(':');
  return first != std::string::npos && Server.find(':', first + 1) != std::string::npos;
}

}  // namespace

TDBManager* TDBManager::GetInstance() {
  if (Instance() == nullptr) Instance() = new TDBManager();
  return Instance();
}

void TDBManager::ResetInstance() {
  delete Instance();
  Instance() = nullptr;
}

std::vector<std::string> SplitItems(const std::string& Text, const std::string& Separators) {
  std::vector<std::string> items;
  size_t at = 0;
  while (at < Text.size()) {
    size_t start = Text.find_first_not_of(Separators, at);
    if (start == std::string::npos) break;
    size_t end = Text.find_first_of(Separators, start);
    if (end == std::string::npos) end = Text.size();
    items.push_back(Text.substr(start, end - start));
    at = end;
  }
  return items;
}

bool SplitItem(const std::string& Item, std::string& Name, std::string& Value) {
  const size_t Eq = Item.find('=');
  if (Eq == std::string::npos || Eq + 1 == Item.size()) return false;
  Name = Item.substr(0, Eq);
  Value = Item.substr(Eq + 1);
  return true;
}

TSqlConnectionSettings SplitSqlConnectionString(const std::string& ConnectionString) {
  static constexpr const char* kKeys =
      "; its keys are User ID, Password, Data Source and Initial Catalog";
  TSqlConnectionSettings s;
  const std::pair<const char*, std::string*> keys[] = {{"User ID", &s.UserID},
                                                       {"Password", &s.Password},
                                                       {"Data Source", &s.DataSource},
                                                       {"Initial Catalog", &s.InitialCatalog}};
  int number = 0;
  for (const std::string& item : SplitItems(ConnectionString, ";")) {
    ++number;
    if (platform::rtl::Trim(item).empty()) continue;
    const size_t eq = item.find('=');
    const std::string name = item.substr(0, eq);
    bool named = false;
    for (const auto& [key, target] : keys) named = named || name.find(key) != std::string::npos;
    // Only the name is told: an item without "=" may be a piece of a password that held ";".
    if (!named && eq == std::string::npos)
      throw EConnectionStringError("item " + std::to_string(number) +
                                   " of the SQL connection string is no key=value pair" + kKeys);
    if (!named)
      throw EConnectionStringError("the SQL connection string names an unknown key '" +
                                   platform::rtl::PrintableName(name) + "'" + kKeys);
    std::string itemName, value;
    if (!SplitItem(item, itemName, value)) continue;
    for (const auto& [key, target] : keys)
      if (itemName.find(key) != std::string::npos) *target = value;
  }
  return s;
}

void TDBManager::Connect(const std::string& ConnectionString, const std::string& EngineName) {
  Engine = EngineName;
  Language = LoadIdioma();
  if (Engine == "SQL") {
    TSqlConnectionSettings s = SplitSqlConnectionString(ConnectionString);
    RefuseNul("SQL", "User ID", s.UserID);
    RefuseNul("SQL", "Password", s.Password);
    RefuseNul("SQL", "Data Source", s.DataSource);
    RefuseNul("SQL", "Initial Catalog", s.InitialCatalog);
    auto* connection = new platform::dac::TMSConnection();
    Connection.reset(connection);
    connection->SetLoginPrompt(false);
    connection->SetServer(s.DataSource);
    connection->SetUsername(s.UserID);
    connection->SetPassword(s.Password);
    connection->SetDatabase(s.InitialCatalog);
    connection->Open();
  }
  if (Engine == "ORACLE") {
    platform::rtl::TStringList items;
    for (const std::string& item : SplitItems(ConnectionString, "/@")) items.Add(item);
    // Said in words rather than as the list's index error; the string holds the password.
    if (items.Count() < 3)
      throw EConnectionStringError(
          "the ORACLE connection string does not split into user, password and server "
          "(user/password@server)");
    RefuseNul("ORACLE", "user", items[0]);
    RefuseNul("ORACLE", "password", items[1]);
    RefuseNul("ORACLE", "server", items[2]);
    auto* session = new platform::dac::TOraSession();
    Connection.reset(session);
    session->SetLoginPrompt(false);
    session->SetUsername(items[0]);
    session->SetPassword(items[1]);
    session->SetServer(items[2]);
    session->SetAutoCommit(true);
    session->Options.Direct = IsDirectServer(session->Server());
    session->Open();
  }
}

std::unique_ptr<TMyStoredProc> TDBManager::CreateStoredProc(const std::string& Name) {
  // Said in words: a wrapper without a connection would only fail on its first parameter.
  if (!Connection && !StartUpProblem.empty())
    throw platform::dac::EDatabaseError(kNoConnection + StartUpProblem);
  // A connection that did not open at start-up (or whose session ended) is opened here, so
  // that a database that cannot be opened now is said in the same words.
  if (Connection) {
    try {
      Connection->Backend();
    } catch (const platform::dac::EDAConnectionError& e) {
      throw platform::dac::EDAConnectionError(kNoConnection + e.Message());
    }
  }
  if (Engine == "SQL") return std::make_unique<TMySqlStoredProc>(Name, Connection.get());
  return std::make_unique<TMyOracleStoredProc>(Name, Connection.get());
}

int LanguageCodeToId(const std::string& Code) {
  if (Code == "Esp") return 1;
  if (Code == "Ing") return 2;
  if (Code == "Por") return 3;
  return 1;
}

}  // namespace auth
