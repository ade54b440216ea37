// The framework's named components: TSingleton, the base of fields, tables, table types, data
// bridges and cache-load policies, and TDataBridge, a table's way to its database.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/rtl/Component.h"
#include "translator/core/Interruptable.h"
#include "translator/core/LangArray.h"
#include "translator/values/DataType.h"

namespace translator {

class TDataTable;
class TCondition;

// A component known by its field or table name: the component name always stays empty, and
// its description is per language, following CurrentLanguage.
class TSingleton : public platform::rtl::TComponent {
  RTL_CLASS_INFO(TSingleton, platform::rtl::TComponent, "DataElements")

 public:
  explicit TSingleton(platform::rtl::TComponent* AOwner);
  ~TSingleton() override;

  // Does nothing: a framework object is known by its field or table name.
  void SetName(const std::string& NewName) override;

  TLangArray& ComponentDescription() const { return *FComponentDescription; }

 protected:
  // Makes a description array whose language is CurrentLanguage.
  static std::unique_ptr<TLangArray> MakeDescriptions(const std::string& DefaultText);

 private:
  std::unique_ptr<TLangArray> FComponentDescription;
};

// Hook for a value read from or about to be written to the database.
using TOnBridgeDataEvent = std::function<void(const TDataType* DataType, TValue& Value)>;

// The base data bridge: reads nothing and refuses every write and delete. Concrete bridges
// override the operations they support.
class TDataBridge : public TSingleton {
 public:
  using TSingleton::TSingleton;
  ~TDataBridge() override;

  // Base: nothing read, nil.
  virtual platform::rtl::TObject* ReadData();
  // Base: raises "<class>.UpdateData: Write is not allowed to this type of DataBridge" when
  // CanWrite is false, else "<class>.UpdateData: Method not implemented".
  virtual void UpdateData(TDataTable* Table, platform::rtl::TObject* Rows, TCondition* Condition,
                          TInterruptable* Progress, int Options);
  // Base: as UpdateData, with ".DeleteData". A bridge that deletes reports the number of rows
  // in Progress's counter 3.
  virtual void DeleteData(TDataTable* Table, TCondition* Condition, TInterruptable* Progress);

  bool ReuseParameters() const { return false; }

  TOnBridgeDataEvent OnReadDbData;
  TOnBridgeDataEvent OnWriteDbData;
  bool CanRead = false;
  bool CanWrite = false;

 private:
  [[noreturn]] void RefuseWrite(const char* Operation) const;
};

}  // namespace translator
