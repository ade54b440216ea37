/*
 * Runs stored procedures and statements on a backend that a connection opens on demand. A
 * dataset's Prepare asks the backend for the procedure's declared parameters and rebuilds its
 * parameter list in that order. Run then sends one value per declared parameter and copies
 * same-named result columns back into output parameters. Backend replaces a lost session before
 * each command, and Open masks the password in connection errors.
 */
#include "platform/dac/DBAccess.h"

namespace platform::dac {

TCustomDAConnection::~TCustomDAConnection() = default;

void TCustomDAConnection::Open() {
  if (FBackend) return;
  // Any EDAError from Connect, session errors included, becomes EDAConnectionError; other
  // exceptions pass through unchanged.
  try {
    FBackend = Connect();
  } catch (const EDAError& e) {
    throw EDAConnectionError(Scrub(e.Message()));
  }
}

void TCustomDAConnection::Close() { FBackend.reset(); }

IBackend& TCustomDAConnection::Backend() {
  // A session the server ended since the last command (a restart) is replaced before this
  // one runs anything on it.
  if (FBackend && FBackend->Lost()) FBackend.reset();
  Open();
  return *FBackend;
}

TResultSet TCustomDAConnection::ExecSQL(const std::string& Sql,
                                        const std::vector<TVariant>& Params) {
  return Backend().ExecSQL(Sql, Params);
}

void TCustomDAConnection::ExecScript(const std::string& Script) { Backend().ExecScript(Script); }

std::string TCustomDAConnection::Scrub(const std::string& Message) const {
  // An empty password would be found at every position, so the message is returned as it is. After
  // each replacement the search resumes just past "***".
  if (FPassword.empty()) return Message;
  std::string out = Message;
  for (size_t at = out.find(FPassword); at != std::string::npos; at = out.find(FPassword, at + 3))
    out.replace(at, FPassword.size(), "***");
  return out;
}

void TCustomDADataSet::SetStoredProcName(const std::string& Value) {
  if (Value == FStoredProcName) return;
  // Closing the dataset and dropping the description make the next Prepare describe the new
  // procedure.
  Close();
  FDescs.reset();
  FStoredProcName = Value;
}

void TCustomDADataSet::SetDAConnection(TCustomDAConnection* Value) {
  if (Value == FConnection) return;
  Close();
  FDescs.reset();
  FConnection = Value;
}

TCustomDAConnection& TCustomDADataSet::DAConnection() const {
  if (FConnection == nullptr) throw EDatabaseError("Connection is not defined");
  return *FConnection;
}

void TCustomDADataSet::Prepare() {
  if (Prepared()) return;
  auto described = DAConnection().Backend().DescribeProc(FStoredProcName);
  const auto& descs = *described;
  // Values set before preparing survive, as long as the procedure declares the name.
  std::vector<TVariant> kept;
  kept.reserve(descs.size());
  for (const auto& d : descs) {
    // Values are matched by name without regard to case; a name the procedure no longer declares
    // loses its value.
    TParam* old = FParams.FindParam(d.Name);
    kept.push_back(old ? old->Value() : TVariant());
  }
  // The list is rebuilt in declared order, so Items(i) matches descs[i] when Run builds the
  // values.
  FParams.Clear();
  for (size_t i = 0; i < descs.size(); ++i)
    FParams.CreateParam(descs[i].DataType, descs[i].Name, descs[i].ParamType)
        ->SetValue(std::move(kept[i]));
  FDescs = std::move(described);
}

TResultSet TCustomDADataSet::Run() {
  Prepare();
  const auto& descs = *FDescs;
  std::vector<TVariant> values;
  values.reserve(descs.size());
  for (size_t i = 0; i < descs.size(); ++i) {
    const TParam* p = FParams.Items(static_cast<int>(i));
    // Output parameters pass null, as ExecProc expects.
    values.push_back(p->ParamType() == ptOutput ? TVariant() : p->Value());
  }
  TResultSet result = DAConnection().Backend().ExecProc(FStoredProcName, descs, values);
  // Output parameters take the same-named column of the first row.
  for (int i = 0; i < FParams.Count(); ++i) {
    TParam* p = FParams.Items(i);
    if (p->ParamType() != ptOutput && p->ParamType() != ptInputOutput) continue;
    for (size_t c = 0; c < result.ColumnCount(); ++c) {
      if (platform::rtl::CompareText(result.Name(c), p->Name()) != 0) continue;
      // An empty result sets the output parameter to null.
      p->SetValue(result.Rows.empty() ? TVariant() : result.Rows[0][c]);
      break;
    }
  }
  return result;
}

TResultSet TCustomDADataSet::OpenCursor() { return Run(); }

void TCustomDADataSet::Execute() {
  // The dataset stays closed; the result is dropped once the output parameters are filled.
  Close();
  Run();
}

}  // namespace platform::dac
