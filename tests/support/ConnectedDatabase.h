// A fresh application database per test, with the database manager connected to it as the
// main window connects it, for each backend and engine the tool runs on:
//
//   class WrapperTest : public testsupport::TConnectedDatabaseTest {};
//   TEST_P(WrapperTest, ...) { auto proc = TDBManager::GetInstance()->CreateStoredProc(...); }
//   INSTANTIATE_TEST_SUITE_P(Backends, WrapperTest, testsupport::BackendEngines(),
//                            testsupport::BackendEngineName);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "auth/DBManagerClass.h"
#include "support/AppDatabase.h"

namespace testsupport {

using TBackendEngine = std::tuple<TBackend, const char*>;

// SQLite and PostgreSQL behind engine "SQL", PostgreSQL behind engine "ORACLE".
inline auto BackendEngines() {
  return ::testing::Values(TBackendEngine(TBackend::SQLite, "SQL"),
                           TBackendEngine(TBackend::PostgreSQL, "SQL"),
                           TBackendEngine(TBackend::PostgreSQL, "ORACLE"));
}

inline std::string BackendEngineName(const ::testing::TestParamInfo<TBackendEngine>& Info) {
  return std::string(BackendName(std::get<0>(Info.param))) + std::get<1>(Info.param);
}

class TConnectedDatabaseTest : public ::testing::TestWithParam<TBackendEngine> {
 protected:
  void SetUp() override {
    Db = TAppDatabase::Create(std::get<0>(GetParam()));
    if (!Db) GTEST_SKIP() << TAppDatabase::SkipReason();
    Connect(std::get<1>(GetParam()), "Esp");
  }
  void TearDown() override { auth::TDBManager::ResetInstance(); }

  // A new manager connected with Engine, the run-time library answering Language.
  void Connect(const std::string& Engine, const std::string& Language) {
    auth::TDBManager::ResetInstance();
    const std::string Cs =
        Engine == "SQL" ? Db->SqlConnectionString() : Db->OracleConnectionString();
    Db->WriteTessRtConfig(Engine, Cs, Language);
    auth::TDBManager::GetInstance()->Connect(Cs, Engine);
  }

  bool IsSqlite() const { return std::get<0>(GetParam()) == TBackend::SQLite; }
  bool IsSqlEngine() const { return std::get<1>(GetParam()) == std::string("SQL"); }

  std::unique_ptr<TAppDatabase> Db;
};

}  // namespace testsupport
