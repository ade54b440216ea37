// PostgreSQL: a procedure is a SQL function; its input parameters, in order, come from the
// server's catalogue, and each one is called once through a server-side prepared statement.
#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

#include "platform/dac/Backends.h"

namespace platform::dac {

namespace {

using TClock = std::chrono::steady_clock;

// Waits until the socket is ready for Events; false when Deadline passes first. A failing
// poll answers true: libpq then meets the socket's error itself.
bool WaitFor(int Socket, short Events, TClock::time_point Deadline) {
  for (;;) {
    const auto Left =
        std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count();
    pollfd P{Socket, Events, 0};
    const int Rc = poll(&P, 1, Left > 0 ? static_cast<int>(Left) : 0);
    if (Rc > 0) return true;
    if (Rc == 0) return false;
    if (errno != EINTR) return true;
  }
}

std::string ServerOf(const PGconn* Conn) {
  const char* Host = PQhost(Conn);
  const char* Port = PQport(Conn);
  return std::string("the database server at ") + (Host ? Host : "") + ", port " +
         (Port ? Port : "");
}

constexpr const char* kNoAnswer = "no answer within 10 seconds";
static_assert(kPgTimeoutSeconds == 10, "the messages name the timeout");

std::string Upper(const std::string& S) { return platform::rtl::UpperCase(S); }

// Values travel as NUL-terminated texts, which PostgreSQL's text cannot hold anyway.
const char* TextOf(const TVariant& Value, std::string_view Name) {
  if (!Value) return nullptr;
  RefuseNul(*Value, {"the value of ", Name}, ", which PostgreSQL cannot take");
  return Value->c_str();
}

std::string CleanMessage(const char* Text) {
  std::string m = Text ? Text : "";
  while (!m.empty() && (m.back() == '\n' || m.back() == ' ')) m.pop_back();
  return m;
}

TFieldType TypeFromOid(unsigned Oid) {
  switch (Oid) {
    case 20:  // int8
      return ftLargeint;
    case 21:  // int2
    case 23:  // int4
      return ftInteger;
    case 700:   // float4
    case 701:   // float8
    case 1700:  // numeric
      return ftFloat;
    case 1082:  // date
    case 1114:  // timestamp
    case 1184:  // timestamptz
      return ftDateTime;
    case 16:  // bool
      return ftBoolean;
    default:
      return ftString;
  }
}

struct TPGresultDeleter {
  void operator()(PGresult* R) const { PQclear(R); }
};
using TPgResult = std::unique_ptr<PGresult, TPGresultDeleter>;

class TPgBackend : public IBackend {
 public:
  explicit TPgBackend(PGconn* Conn) : FConn(Conn) {
    PQsetNoticeReceiver(FConn, &TPgBackend::Notice, this);
    // Sending never blocks: a server that stops reading cannot hold a command past its time.
    PQsetnonblocking(FConn, 1);
  }
  // Never waits: unsent bytes of a session in an unknown state are dropped.
  ~TPgBackend() override { PQfinish(FConn); }

  std::shared_ptr<const std::vector<TProcParamDesc>> DescribeProc(
      const std::string& Name) override {
    return Describe(Name).Params;
  }

  bool Lost() override {
    if (FAbandoned || PQstatus(FConn) == CONNECTION_BAD) return true;
    // A server that ends the session (a restart, an administrator) says so while it is
    // idle, then closes its end: either makes the socket readable, and libpq takes note only
    // when it reads. The farewell is no news for standard error.
    FQuiet = true;
    FFarewell = false;
    bool Ended = false;
    for (int Round = 0; Round < 4 && !Ended; ++Round) {
      pollfd P{PQsocket(FConn), POLLIN, 0};
      if (poll(&P, 1, 0) <= 0) break;
      Ended = !PQconsumeInput(FConn);
      PQisBusy(FConn);  // parses what came, handing a farewell to Notice
      Ended = Ended || FFarewell || PQstatus(FConn) == CONNECTION_BAD;
    }
    FQuiet = false;
    return Ended;
  }

  TResultSet ExecProc(const std::string& Name, const std::vector<TProcParamDesc>& Params,
                      const std::vector<TVariant>& Values) override {
    const TProc& proc = Describe(Name);
    std::vector<const char*> values;
    for (size_t i = 0; i < Params.size() && i < Values.size(); ++i) {
      if (Params[i].ParamType == ptOutput) continue;
      values.push_back(TextOf(Values[i], Params[i].Name));
    }
    values.resize(proc.InputOids.size(), nullptr);
    TPgResult result = Run([&](PGconn* C) {
      return PQsendQueryPrepared(C, proc.Statement.c_str(), static_cast<int>(values.size()),
                                 values.data(), nullptr, nullptr, 0);
    });
    return Convert(result.get());
  }

  TResultSet ExecSQL(const std::string& Sql, const std::vector<TVariant>& Params) override {
    std::vector<const char*> values;
    for (size_t i = 0; i < Params.size(); ++i) values.push_back(TextOf(Params[i], "a parameter"));
    TPgResult result = Run([&](PGconn* C) {
      return PQsendQueryParams(C, Sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    });
    return Convert(result.get());
  }

  void ExecScript(const std::string& Script) override {
    TPgResult result = Run([&](PGconn* C) { return PQsendQuery(C, Script.c_str()); });
    Check(result.get());
  }

 private:
  struct TProc {
    std::shared_ptr<const std::vector<TProcParamDesc>> Params;
    std::vector<unsigned> InputOids;
    std::string Statement;
  };

  // The procedure's description and prepared statement, made on its first use.
  const TProc& Describe(const std::string& Name) {
    std::string key = Upper(Name);
    if (auto it = FProcs.find(key); it != FProcs.end()) return it->second;
    TResultSet head = ExecSQL(
        "SELECT to_regproc(quote_ident($1))::oid::text, to_regproc(quote_ident($1))::text", {Name});
    // The server's own wording for a function it cannot find.
    if (head.Rows.empty() || !head.Rows[0][0])
      throw EDAUnknownProcedureError("function \"" + Name + "\" does not exist");
    std::string oid = VariantAsString(head.Rows.at(0)[0]);
    TResultSet args = ExecSQL(
        "SELECT a.name, a.mode, a.typ::text FROM pg_proc p, LATERAL unnest("
        "COALESCE(p.proallargtypes, p.proargtypes::oid[]), "
        "COALESCE(p.proargnames, '{}'::text[]), "
        "COALESCE(p.proargmodes, array_fill('i'::\"char\", "
        "ARRAY[cardinality(p.proargtypes::oid[])]))) WITH ORDINALITY AS a(typ, name, mode, ord) "
        "WHERE p.oid = $1::oid ORDER BY a.ord",
        {oid});
    TProc proc;
    std::vector<TProcParamDesc> descs;
    std::string call = "SELECT * FROM " + VariantAsString(head.Rows[0][1]) + "(";
    int inputs = 0;
    for (const auto& row : args.Rows) {
      std::string mode = VariantAsString(row[1]);
      if (mode == "t") continue;  // a column of the returned table, not a parameter
      TProcParamDesc d;
      d.Name = VariantAsString(row[0]);
      d.TypeOid = static_cast<unsigned>(std::stoul(VariantAsString(row[2])));
      d.DataType = TypeFromOid(d.TypeOid);
      d.ParamType = mode == "o" ? ptOutput : mode == "b" ? ptInputOutput : ptInput;
      descs.push_back(d);
      if (d.ParamType == ptOutput) continue;
      call += (inputs ? ", $" : "$") + std::to_string(inputs + 1);
      proc.InputOids.push_back(d.TypeOid);
      ++inputs;
    }
    call += ")";
    proc.Params = std::make_shared<const std::vector<TProcParamDesc>>(std::move(descs));
    proc.Statement = "velmora_proc_" + std::to_string(FProcs.size() + 1);
    TPgResult prepared = Run([&](PGconn* C) {
      return PQsendPrepare(C, proc.Statement.c_str(), call.c_str(), inputs,
                           reinterpret_cast<const Oid*>(proc.InputOids.data()));
    });
    Check(prepared.get());
    return FProcs[key] = std::move(proc);
  }

  // Notices go to standard error, as libpq's own receiver writes them, except while Lost
  // looks for a farewell: an error the server sends unasked ends the session.
  static void Notice(void* Self, const PGresult* Result) {
    auto* Backend = static_cast<TPgBackend*>(Self);
    if (!Backend->FQuiet) {
      std::fputs(PQresultErrorMessage(Result), stderr);
      return;
    }
    const char* Severity = PQresultErrorField(Result, PG_DIAG_SEVERITY_NONLOCALIZED);
    const std::string Level = Severity ? Severity : "";
    if (Level == "FATAL" || Level == "PANIC") Backend->FFarewell = true;
  }

  static bool Succeeded(const PGresult* Result) {
    const ExecStatusType Status = PQresultStatus(Result);
    return Status == PGRES_COMMAND_OK || Status == PGRES_TUPLES_OK;
  }

  // Why libpq could not go on. A session the server closed (a restart, an administrator) is
  // told as such: libpq's account would add its guesses, and the server's farewell may quote
  // the whole statement it was running.
  [[noreturn]] void Failed() {
    if (PQstatus(FConn) == CONNECTION_BAD)
      throw EDASessionError(ServerOf(FConn) + " closed the connection");
    throw EDAError(CleanMessage(PQerrorMessage(FConn)));
  }

  [[noreturn]] void GiveUp() {
    // What the server does with the command is unknown: the session is not used again.
    FAbandoned = true;
    throw EDASessionError(ServerOf(FConn) + " gave " + kNoAnswer);
  }

  // Sends one command with Send and collects its results, waiting for the server at most
  // the timeout however it stalls. Answers the first failed result, else the last one.
  TPgResult Run(const std::function<int(PGconn*)>& Send) {
    if (FAbandoned) GiveUp();
    const auto Deadline = TClock::now() + std::chrono::seconds(kPgTimeoutSeconds);
    if (!Send(FConn)) Failed();
    for (int Pending; (Pending = PQflush(FConn)) != 0;) {
      if (Pending < 0) Failed();
      if (!WaitFor(PQsocket(FConn), POLLIN | POLLOUT, Deadline)) GiveUp();
      if (!PQconsumeInput(FConn)) Failed();
    }
    TPgResult Kept;
    for (;;) {
      while (PQisBusy(FConn)) {
        if (!WaitFor(PQsocket(FConn), POLLIN, Deadline)) GiveUp();
        if (!PQconsumeInput(FConn)) Failed();
      }
      TPgResult Next(PQgetResult(FConn));
      if (!Next) break;
      if (!Kept || Succeeded(Kept.get())) Kept = std::move(Next);
    }
    return Kept;
  }

  void Check(PGresult* Result) {
    if (Succeeded(Result)) return;
    if (PQstatus(FConn) == CONNECTION_BAD) Failed();
    const char* primary = Result ? PQresultErrorField(Result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw EDAError(CleanMessage(primary ? primary : PQerrorMessage(FConn)));
  }

  TResultSet Convert(PGresult* Result) {
    Check(Result);
    TResultSet out;
    int columns = PQnfields(Result);
    auto names = std::make_shared<std::vector<std::string>>();
    for (int c = 0; c < columns; ++c) {
      names->emplace_back(PQfname(Result, c));
      out.Types.push_back(TypeFromOid(PQftype(Result, c)));
    }
    out.Names = std::move(names);
    int rows = PQntuples(Result);
    out.Rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
      std::vector<TVariant> row(static_cast<size_t>(columns));
      for (int c = 0; c < columns; ++c)
        if (!PQgetisnull(Result, r, c))
          row[static_cast<size_t>(c)] =
              std::string(PQgetvalue(Result, r, c), static_cast<size_t>(PQgetlength(Result, r, c)));
      out.Rows.push_back(std::move(row));
    }
    return out;
  }

  PGconn* FConn;
  std::map<std::string, TProc> FProcs;
  bool FAbandoned = false;  // a command got no answer in time
  bool FQuiet = false;      // notices are not written out
  bool FFarewell = false;   // the server said it ends the session
};

}  // namespace

std::unique_ptr<IBackend> OpenPostgres(const TPgSettings& Settings) {
  std::vector<const char*> keys, values;
  auto add = [&](const char* Key, const std::string& Value) {
    if (Value.empty()) return;
    RefuseNul(Value, {"the connection's ", Key});
    keys.push_back(Key);
    values.push_back(Value.c_str());
  };
  add("service", Settings.Service);
  add("host", Settings.Host);
  add("port", Settings.Port);
  add("dbname", Settings.Database);
  add("user", Settings.User);
  add("password", Settings.Password);
  keys.push_back(nullptr);
  values.push_back(nullptr);
  // Step by step, so that the whole of it (every address, a refused TLS request and the
  // plain try after it) has one deadline: libpq's own timeout counts per try.
  const auto deadline = TClock::now() + std::chrono::seconds(kPgTimeoutSeconds);
  PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 0);
  if (conn == nullptr) throw EDAError("out of memory");
  const auto fail = [conn](const std::string& Message) {
    PQfinish(conn);
    throw EDAError(Message);
  };
  PostgresPollingStatusType status =
      PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
  while (status != PGRES_POLLING_OK) {
    if (status == PGRES_POLLING_FAILED) fail(CleanMessage(PQerrorMessage(conn)));
    if (!WaitFor(PQsocket(conn), status == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline))
      fail("could not connect to " + ServerOf(conn) + ": " + kNoAnswer);
    status = PQconnectPoll(conn);
  }
  return std::make_unique<TPgBackend>(conn);
}

}  // namespace platform::dac
