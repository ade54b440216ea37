// The tool's one database manager: the engine name, the user's language code and the one
// connection of the run, which every stored-procedure wrapper is bound to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "auth/MyStoredProc.h"
#include "platform/dac/DBAccess.h"

namespace auth {

// A connection string that does not split as its engine needs. The message names the item
// or the form at fault, never a value (a value may be a password or a piece of one).
class EConnectionStringError : public platform::rtl::Exception {
 public:
  using Exception::Exception;
};

class TDBManager : public platform::rtl::TObject {
 public:
  // The process-wide manager, created on first use and kept until the process ends.
  static TDBManager* GetInstance();

  // Stores the engine, reads the language from the run-time library, splits the connection
  // string and opens a TMSConnection ("SQL") or a TOraSession ("ORACLE"); any other engine
  // (case-sensitive) opens nothing and raises nothing. A string that does not split, or a
  // value of it that holds a NUL byte, raises EConnectionStringError before any connection
  // is made. Errors of opening reach the caller; Connection then keeps the unopened
  // connection with its settings.
  void Connect(const std::string& ConnectionString, const std::string& EngineName);
  // A new wrapper for the procedure on Connection: TMySqlStoredProc for "SQL", else
  // TMyOracleStoredProc. The caller owns it. Without a connection because start-up failed
  // (StartUpProblem), it raises EDatabaseError "no database connection: " and the problem;
  // it opens a connection that is not open (or whose session ended) first, and one that
  // cannot be opened raises EDAConnectionError with the same words before the reason.
  std::unique_ptr<TMyStoredProc> CreateStoredProc(const std::string& Name);
  const std::string& GetLanguage() const { return Language; }

  std::string Engine;
  std::string Language;
  std::unique_ptr<platform::dac::TCustomDAConnection> Connection;
  // What kept the main window from connecting at start-up; "" when nothing did.
  std::string StartUpProblem;

  // For tests: drops the process-wide manager so the next GetInstance makes a new one.
  static void ResetInstance();
};

// Splits Text into its maximal non-empty runs of characters not in Separators.
std::vector<std::string> SplitItems(const std::string& Text, const std::string& Separators);
// The name and the value of a connection-string item: only its first "=" divides them, so
// a value (a path, a password) keeps every "=" of its own; false when the item has no "="
// or nothing after it.
bool SplitItem(const std::string& Item, std::string& Name, std::string& Value);

// The keys of a "SQL" connection string: an item sets each key its name holds (blanks
// kept); a later item wins; an item without a value leaves the keys as they were; blank
// items say nothing. An item whose name holds no key (a misspelt key, a bare path) raises
// EConnectionStringError: left out, it would leave the server to the machine's default.
struct TSqlConnectionSettings {
  std::string UserID, Password, DataSource, InitialCatalog;
};
TSqlConnectionSettings SplitSqlConnectionString(const std::string& ConnectionString);

// 1 for "Esp", 2 for "Ing", 3 for "Por" (exact, case-sensitive). Any other code gives 1,
// the default language, so that the catalogue still finds the user's record.
int LanguageCodeToId(const std::string& Code);

}  // namespace auth
