// SQLite: a procedure is a row of "dac_procedures" (its name and one statement that names
// its parameters ":name") with its declared parameters in "dac_procedure_params".
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "platform/dac/Backends.h"

namespace platform::dac {

namespace {

std::string Upper(const std::string& S) { return platform::rtl::UpperCase(S); }

// Orders procedure names by length, then by their upper-case letters, without making the
// upper-case forms: every call looks its procedure up by the name the caller spelt. Names
// that differ only in case compare equal, as their upper-case keys would.
struct TNameLess {
  using is_transparent = void;
  bool operator()(std::string_view A, std::string_view B) const {
    if (A.size() != B.size()) return A.size() < B.size();
    return platform::rtl::CompareText(A, B) < 0;
  }
};

TFieldType TypeFromDecl(const char* Decl) {
  if (Decl == nullptr) return ftUnknown;
  std::string d = Upper(Decl);
  if (d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos) return ftDateTime;
  if (d.find("INT") != std::string::npos) return ftInteger;
  if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos ||
      d.find("CLOB") != std::string::npos)
    return ftString;
  if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
      d.find("DOUB") != std::string::npos || d.find("NUM") != std::string::npos ||
      d.find("DEC") != std::string::npos)
    return ftFloat;
  return ftString;
}

class TStatement {
 public:
  TStatement() = default;
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  ~TStatement() { sqlite3_finalize(FStmt); }
  sqlite3_stmt*& Handle() { return FStmt; }
  sqlite3_stmt* get() const { return FStmt; }

 private:
  sqlite3_stmt* FStmt = nullptr;
};

// Whether an error of SQLite is the database file's (held by another program, unreadable,
// damaged, full) rather than the statement's.
bool FileError(int Rc) {
  switch (Rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
      return true;
    default:
      return false;
  }
}

class TSQLiteBackend : public IBackend {
 public:
  TSQLiteBackend(sqlite3* Db, std::string Path) : FDb(Db), FPath(std::move(Path)) {}
  ~TSQLiteBackend() override {
    FProcs.clear();
    sqlite3_close_v2(FDb);
  }

  std::shared_ptr<const std::vector<TProcParamDesc>> DescribeProc(
      const std::string& Name) override {
    return Describe(Name).Params;
  }

  TResultSet ExecProc(const std::string& Name, const std::vector<TProcParamDesc>& Params,
                      const std::vector<TVariant>& Values) override {
    const TProc& proc = Describe(Name);
    sqlite3_stmt* stmt = proc.Stmt->get();
    sqlite3_reset(stmt);
    // A call that binds every place of the statement anew needs no clearing first.
    if (!proc.BindsAll || Params.size() < proc.Indexes.size() ||
        Values.size() < proc.Indexes.size())
      sqlite3_clear_bindings(stmt);
    for (size_t i = 0; i < Params.size() && i < Values.size() && i < proc.Indexes.size(); ++i)
      if (proc.Indexes[i] > 0) Bind(stmt, proc.Indexes[i], Params[i].DataType, Values[i]);
    return Fetch(stmt, &proc.Header);
  }

  TResultSet ExecSQL(const std::string& Sql, const std::vector<TVariant>& Params) override {
    TStatement stmt;
    Prepare(Sql, stmt);
    for (size_t i = 0; i < Params.size(); ++i) {
      std::string name = "$";
      name += std::to_string(i + 1);
      int index = sqlite3_bind_parameter_index(stmt.get(), name.c_str());
      if (index > 0) Bind(stmt.get(), index, ftUnknown, Params[i]);
    }
    return Fetch(stmt.get(), nullptr);
  }

  void ExecScript(const std::string& Script) override {
    char* error = nullptr;
    if (const int rc = sqlite3_exec(FDb, Script.c_str(), nullptr, nullptr, &error);
        rc != SQLITE_OK) {
      std::string message = error ? error : sqlite3_errmsg(FDb);
      sqlite3_free(error);
      throw EDAError(Named(rc, message));
    }
  }

 private:
  struct TProc {
    std::shared_ptr<const std::vector<TProcParamDesc>> Params;
    std::unique_ptr<TStatement> Stmt;
    std::vector<int> Indexes;  // bind position of each parameter, 0 when the body omits it
    TResultSet Header;         // column names and declared types
    bool BindsAll = false;     // every place of the statement is some parameter's
  };

  // The procedure's description and prepared statement, made on its first use.
  const TProc& Describe(const std::string& Name) {
    if (auto it = FProcs.find(std::string_view(Name)); it != FProcs.end()) return it->second;
    TResultSet body =
        ExecSQL("SELECT body FROM dac_procedures WHERE name = $1 COLLATE NOCASE", {Name});
    if (body.Rows.empty() || !body.Rows[0][0])
      throw EDAUnknownProcedureError("no such procedure: " + Name);
    TResultSet params = ExecSQL(
        "SELECT name, data_type, direction FROM dac_procedure_params "
        "WHERE procedure_name = $1 COLLATE NOCASE ORDER BY position",
        {Name});
    std::vector<TProcParamDesc> descs;
    for (const auto& row : params.Rows) {
      TProcParamDesc d;
      d.Name = VariantAsString(row[0]);
      d.DataType = TypeFromDecl(VariantAsString(row[1]).c_str());
      std::string dir = Upper(VariantAsString(row[2]));
      d.ParamType = dir == "OUT" ? ptOutput : dir == "INOUT" ? ptInputOutput : ptInput;
      descs.push_back(d);
    }
    TProc proc;
    proc.Stmt = std::make_unique<TStatement>();
    Prepare(*body.Rows[0][0], *proc.Stmt);
    sqlite3_stmt* stmt = proc.Stmt->get();
    // Where each declared parameter binds, and the result's columns, are fixed per statement.
    for (const auto& d : descs) {
      int index = 0;
      for (const char* prefix : {":", "@", "$"})
        if (index == 0) index = sqlite3_bind_parameter_index(stmt, (prefix + d.Name).c_str());
      proc.Indexes.push_back(index);
    }
    std::vector<bool> bound(static_cast<size_t>(sqlite3_bind_parameter_count(stmt)) + 1, false);
    for (int index : proc.Indexes) bound[static_cast<size_t>(index)] = true;
    proc.BindsAll = std::find(bound.begin() + 1, bound.end(), false) == bound.end();
    proc.Header = Header(stmt);
    proc.Params = std::make_shared<const std::vector<TProcParamDesc>>(std::move(descs));
    return FProcs[Upper(Name)] = std::move(proc);
  }

  // The message of an error: one of the file names the file, as opening does.
  std::string Named(int Rc, const std::string& Message) const {
    return FileError(Rc) ? "database file '" + FPath + "': " + Message : Message;
  }

  void Prepare(const std::string& Sql, TStatement& Stmt) {
    if (const int rc = sqlite3_prepare_v2(FDb, Sql.c_str(), static_cast<int>(Sql.size()),
                                          &Stmt.Handle(), nullptr);
        rc != SQLITE_OK)
      throw EDAError(Named(rc, sqlite3_errmsg(FDb)));
  }

  static void Bind(sqlite3_stmt* Stmt, int Index, TFieldType Type, const TVariant& Value) {
    if (!Value) {
      sqlite3_bind_null(Stmt, Index);
      return;
    }
    int64_t i = 0;
    if ((Type == ftInteger || Type == ftLargeint) && platform::rtl::TryStrToInt64(*Value, i)) {
      sqlite3_bind_int64(Stmt, Index, i);
      return;
    }
    if (Type == ftFloat) {
      try {
        sqlite3_bind_double(Stmt, Index, VariantAsFloat(Value));
        return;
      } catch (const platform::rtl::EConvertError&) {
      }
    }
    sqlite3_bind_text(Stmt, Index, Value->data(), static_cast<int>(Value->size()),
                      SQLITE_TRANSIENT);
  }

  // The columns of a statement, without rows.
  static TResultSet Header(sqlite3_stmt* Stmt) {
    TResultSet header;
    auto names = std::make_shared<std::vector<std::string>>();
    for (int c = 0; c < sqlite3_column_count(Stmt); ++c) {
      names->emplace_back(sqlite3_column_name(Stmt, c));
      header.Types.push_back(TypeFromDecl(sqlite3_column_decltype(Stmt, c)));
    }
    header.Names = std::move(names);
    return header;
  }

  TResultSet Fetch(sqlite3_stmt* Stmt, const TResultSet* Header) {
    TResultSet result;
    int columns = sqlite3_column_count(Stmt);
    result = Header != nullptr ? *Header : this->Header(Stmt);
    int rc;
    while ((rc = sqlite3_step(Stmt)) == SQLITE_ROW) {
      std::vector<TVariant> row(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        auto& cell = row[static_cast<size_t>(c)];
        auto& type = result.Types[static_cast<size_t>(c)];
        // One look-up of the cell, then plain reads of it: the connection has no lock to
        // take (see OpenSQLite) and the value lives until the next step.
        sqlite3_value* value = sqlite3_column_value(Stmt, c);
        switch (sqlite3_value_type(value)) {
          case SQLITE_NULL:
            break;
          case SQLITE_INTEGER:
            cell = std::to_string(sqlite3_value_int64(value));
            if (type == ftUnknown) type = ftInteger;
            break;
          case SQLITE_FLOAT:
            cell = FloatText(sqlite3_value_double(value));
            if (type == ftUnknown) type = ftFloat;
            break;
          default: {
            auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            cell.emplace(text, static_cast<size_t>(sqlite3_value_bytes(value)));
            if (type == ftUnknown) type = ftString;
          }
        }
      }
      result.Rows.push_back(std::move(row));
    }
    std::string error = rc == SQLITE_DONE ? std::string() : Named(rc, sqlite3_errmsg(FDb));
    sqlite3_reset(Stmt);
    if (rc != SQLITE_DONE) throw EDAError(error);
    for (auto& t : result.Types)
      if (t == ftUnknown) t = ftString;
    return result;
  }

  sqlite3* FDb;
  std::string FPath;
  std::map<std::string, TProc, TNameLess> FProcs;
};

}  // namespace

std::unique_ptr<IBackend> OpenSQLite(const std::string& Path) {
  RefuseNul(Path, {"the connection's database file name"});
  // SQLite's own "unable to open database file" names neither the file nor the reason.
  struct stat st;
  if (stat(Path.c_str(), &st) != 0) {
    if (errno == ENOENT) throw EDAError("no such database file '" + Path + "'");
    throw EDAError("unable to open database file '" + Path + "': " + std::strerror(errno));
  }
  if (!S_ISREG(st.st_mode))
    throw EDAError("unable to open database file '" + Path + "': not a regular file");
  sqlite3* db = nullptr;
  // One backend serves one thread at a time (nothing in it is guarded), so SQLite's own
  // per-call connection lock would only cost.
  int rc = sqlite3_open_v2(Path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const int error = db ? sqlite3_system_errno(db) : 0;
    std::string message =
        "unable to open database file '" + Path + "': " +
        (error != 0 ? std::strerror(error) : (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close_v2(db);
    throw EDAError(message);
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 1);
  // SQLite reads the file only when asked: a file that is no database would otherwise be
  // met by the first procedure, in words that do not name it. (An empty file is an empty
  // database.)
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    std::string message = "unable to open database file '" + Path + "': " + sqlite3_errmsg(db);
    sqlite3_close_v2(db);
    throw EDAError(message);
  }
  return std::make_unique<TSQLiteBackend>(db, Path);
}

}  // namespace platform::dac
