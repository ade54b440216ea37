// A PostgreSQL cluster of the test's own, for tests that restart the server: the shared test
// server serves other tests at the same time. Started and stopped with the project's script
// (scripts/servers/postgres) in a temporary folder that goes with the object; restarted in
// place, on the same port, as an administrator's "pg_ctl restart" does.
//
//   testsupport::TPrivatePostgres Server;
//   if (!Server.Start()) GTEST_SKIP() << Server.Problem();
//   auto Db = TAppDatabase::CreateOn(Server.Settings());
//   Server.Restart();
#pragma once

#include <stdio.h>

#include <cstdlib>
#include <string>

#include "support/AppDatabase.h"
#include "support/TempDir.h"

namespace testsupport {

class TPrivatePostgres {
 public:
  TPrivatePostgres() = default;
  TPrivatePostgres(const TPrivatePostgres&) = delete;
  TPrivatePostgres& operator=(const TPrivatePostgres&) = delete;
  ~TPrivatePostgres() {
    if (FStarted) Run(Script() + " stop " + FDir.Path());
  }

  // Creates and starts the cluster; false, with the reason in Problem, when it cannot.
  bool Start() {
    if (!FDir.Made()) return Fail("mkdtemp failed");
    std::string Exports;
    if (!Read(Script() + " start " + FDir.Path() + " 2>&1", Exports)) return Fail(Exports);
    FSettings = {Exported(Exports, "VELMORA_TEST_PGHOST"), Exported(Exports, "VELMORA_TEST_PGPORT"),
                 Exported(Exports, "VELMORA_TEST_PGUSER")};
    if (FSettings.Host.empty() || FSettings.Port.empty() || FSettings.User.empty())
      return Fail("unexpected output: " + Exports);
    FStarted = true;
    return true;
  }
  // Stops the server (ending every session) and starts it again with the same options.
  bool Restart() const { return Run(Script() + " restart " + FDir.Path()); }

  const TPgServer& Settings() const { return FSettings; }
  const std::string& Problem() const { return FProblem; }

 private:
  static std::string Script() { return SourceDir() + "/scripts/servers/postgres"; }
  // The value of NAME=value in the script's export line.
  static std::string Exported(const std::string& Exports, const std::string& Name) {
    const size_t At = Exports.find(Name + "=");
    if (At == std::string::npos) return "";
    const size_t From = At + Name.size() + 1;
    return Exports.substr(From, Exports.find_first_of(" \n", From) - From);
  }
  static bool Run(const std::string& Command) { return std::system(Command.c_str()) == 0; }
  static bool Read(const std::string& Command, std::string& Output) {
    FILE* Pipe = popen(Command.c_str(), "r");
    if (Pipe == nullptr) return false;
    char Buffer[512];
    for (size_t N; (N = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Output.append(Buffer, N);
    return pclose(Pipe) == 0;
  }
  bool Fail(const std::string& Why) {
    FProblem = "no private PostgreSQL server: " + Why;
    return false;
  }

  TTempDir FDir{"velmora-private-pg"};
  bool FStarted = false;
  TPgServer FSettings;
  std::string FProblem;
};

}  // namespace testsupport
