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
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/AppDatabase.h"

namespace testsupport {

class TPrivatePostgres {
 public:
  TPrivatePostgres() = default;
  TPrivatePostgres(const TPrivatePostgres&) = delete;
  TPrivatePostgres& operator=(const TPrivatePostgres&) = delete;
  ~TPrivatePostgres() {
    if (FDir.empty()) return;
    if (FStarted) Run(Script() + " stop " + FDir);
    std::error_code Ignored;
    std::filesystem::remove_all(FDir, Ignored);
  }

  // Creates and starts the cluster; false, with the reason in Problem, when it cannot.
  bool Start() {
    char Template[] = "/tmp/velmora-private-pg.XXXXXX";
    if (mkdtemp(Template) == nullptr) return Fail("mkdtemp failed");
    FDir = Template;
    std::string Exports;
    if (!Read(Script() + " start " + FDir + " 2>&1", Exports)) return Fail(Exports);
    FSettings = {Exported(Exports, "VELMORA_TEST_PGHOST"), Exported(Exports, "VELMORA_TEST_PGPORT"),
                 Exported(Exports, "VELMORA_TEST_PGUSER")};
    if (FSettings.Host.empty() || FSettings.Port.empty() || FSettings.User.empty())
      return Fail("unexpected output: " + Exports);
    FStarted = true;
    return true;
  }
  // Stops the server (ending every session) and starts it again with the same options.
  bool Restart() const {
    const std::string Ctl = Bin() + "/pg_ctl -D " + FDir + "/data -l " + FDir +
                            "/server.log -m fast -w restart >/dev/null 2>&1";
    return Run(getuid() == 0 ? "runuser -u postgres -- " + Ctl : Ctl);
  }

  const TPgServer& Settings() const { return FSettings; }
  const std::string& Problem() const { return FProblem; }

 private:
  static std::string Script() { return SourceDir() + "/scripts/servers/postgres"; }
  // The newest installed PostgreSQL's programs, as the script picks them.
  static std::string Bin() {
    std::string Newest;
    std::error_code Ignored;
    for (const auto& Entry : std::filesystem::directory_iterator("/usr/lib/postgresql", Ignored)) {
      const std::string Version = Entry.path().filename().string();
      if (Newest.empty() || std::stoi(Version) > std::stoi(Newest)) Newest = Version;
    }
    return "/usr/lib/postgresql/" + Newest + "/bin";
  }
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

  std::string FDir;
  bool FStarted = false;
  TPgServer FSettings;
  std::string FProblem;
};

}  // namespace testsupport
