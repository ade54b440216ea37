// The database base classes as the tool uses them: parameters and parameter lists filled by
// name, datasets whose fields are read by name, and the database error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace platform::dac {

using platform::rtl::Exception;
using platform::rtl::TObject;

enum TFieldType {
  ftUnknown,
  ftString,
  ftInteger,
  ftLargeint,
  ftFloat,
  ftDateTime,
  ftBoolean,
  ftMemo,
  ftOraClob
};
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// A nullable value in its text form, as the components hand values around. Numbers are
// written with "." and date-times as "YYYY-MM-DD HH:MM:SS[.zzz]", whatever the locale.
using TVariant = std::optional<std::string>;

// Errors of the data access layer: unknown parameters and fields, and every backend error
// (whose message is the backend's own).
RTL_EXCEPTION(EDatabaseError, Exception)
RTL_EXCEPTION(EDAError, EDatabaseError)
// A connection that could not be opened (the server or file cannot be reached, the login
// is refused); the backend's message, never the password.
RTL_EXCEPTION(EDAConnectionError, EDAError)
// An open session that failed under a command: the server closed it (a restart, an
// administrator) or gave no answer in time. What the server made of the command is unknown;
// the next command opens a new session. The message names the server, never the statement.
RTL_EXCEPTION(EDASessionError, EDAError)
// A stored procedure the database does not know; the backend's message.
RTL_EXCEPTION(EDAUnknownProcedureError, EDAError)

// Readers shared by parameters and fields. A null reads as "", 0 or the date-time 0.
std::string VariantAsString(const TVariant& Value);
int32_t VariantAsInteger(const TVariant& Value);  // EConvertError for a text that is no integer
double VariantAsFloat(const TVariant& Value);
// Days since 30 December 1899; a date-time text or a plain number.
double VariantAsDateTime(const TVariant& Value);
std::string FloatText(double Value);
std::string DateTimeText(double Value);

class TParam : public TObject {
 public:
  explicit TParam(std::string Name, TFieldType DataType = ftUnknown,
                  TParamType ParamType = ptInput);

  const std::string& Name() const { return FName; }
  void SetName(const std::string& Name) { FName = Name; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType Value) { FParamType = Value; }

  bool IsNull() const { return !FValue.has_value(); }
  void Clear() { FValue.reset(); }
  // The value without its data type.
  const TVariant& Value() const { return FValue; }
  void SetValue(const TVariant& Value) { FValue = Value; }
  void SetValue(TVariant&& Value) { FValue = std::move(Value); }

  // Typed setters also set the data type, as the platform's parameters do.
  std::string AsString() const { return VariantAsString(FValue); }
  void SetAsString(const std::string& Value);
  int32_t AsInteger() const { return VariantAsInteger(FValue); }
  void SetAsInteger(int32_t Value);
  double AsFloat() const { return VariantAsFloat(FValue); }
  void SetAsFloat(double Value);
  double AsDateTime() const { return VariantAsDateTime(FValue); }
  void SetAsDateTime(double Value);

 private:
  std::string FName;
  TFieldType FDataType;
  TParamType FParamType;
  TVariant FValue;
};

// An owning, ordered parameter list. Names compare without regard to a-z case; with two
// parameters of one name the first counts.
class TParams : public TObject {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TParam* Items(int Index) const;  // EListError "List index out of bounds (%d)"
  TParam* CreateParam(TFieldType DataType, const std::string& Name, TParamType ParamType);
  TParam* FindParam(const std::string& Name) const;    // nullptr when absent
  TParam* ParamByName(const std::string& Name) const;  // EDatabaseError "Parameter '%s' not found"
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TParam>> FItems;
};

class TDataSet;

// One column of a dataset, reading the current record.
class TField : public TObject {
 public:
  // FieldName is the dataset's own copy and lives as long as the field.
  TField(TDataSet* DataSet, int Index, const std::string& FieldName, TFieldType DataType);
  const std::string& FieldName() const { return *FFieldName; }
  TFieldType DataType() const { return FDataType; }
  // Null also when the dataset has no current record.
  const TVariant& Value() const;
  bool IsNull() const { return !Value().has_value(); }
  std::string AsString() const { return VariantAsString(Value()); }
  int32_t AsInteger() const { return VariantAsInteger(Value()); }
  double AsFloat() const { return VariantAsFloat(Value()); }
  double AsDateTime() const { return VariantAsDateTime(Value()); }

 private:
  TDataSet* FDataSet;
  int FIndex;
  const std::string* FFieldName;
  TFieldType FDataType;
};

// What a backend hands back: the columns, their types and every row.
// The column names are shared between the results of one prepared statement.
struct TResultSet {
  std::shared_ptr<const std::vector<std::string>> Names;
  std::vector<TFieldType> Types;
  std::vector<std::vector<TVariant>> Rows;

  size_t ColumnCount() const { return Names ? Names->size() : 0; }
  const std::string& Name(size_t Column) const { return (*Names)[Column]; }
};

// A dataset that fetches all its records when opened and walks them in memory.
class TDataSet : public TObject {
 public:
  ~TDataSet() override = default;

  void Open();
  virtual void Close();
  bool Active() const { return FActive; }

  void First() { FRecNo = 0; }
  void Next();
  bool Eof() const { return FRecNo >= RecordCount(); }
  bool IsEmpty() const { return RecordCount() == 0; }
  int RecordCount() const { return static_cast<int>(FResult.Rows.size()); }
  // 1-based number of the current record; every dataset here is sequenced.
  int RecNo() const { return IsEmpty() ? 0 : FRecNo + 1; }
  bool IsSequenced() const { return true; }

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField* Fields(int Index) const;
  // Names are views: callers mostly pass literals, which need no string made of them.
  TField* FindField(std::string_view FieldName) const;
  TField* FieldByName(std::string_view FieldName) const;  // EDatabaseError "Field '%s' not found"

 protected:
  // Runs the query and returns its records; Open keeps them.
  virtual TResultSet OpenCursor() = 0;
  void SetResult(TResultSet Result);

 private:
  friend class TField;
  const TVariant& CurrentValue(int Index) const;

  bool FActive = false;
  int FRecNo = 0;
  TResultSet FResult;
  mutable std::vector<TField> FFields;  // handed out as TField* by const look-ups
  mutable size_t FLastFound = 0;        // where FindField starts looking
};

}  // namespace platform::dac
