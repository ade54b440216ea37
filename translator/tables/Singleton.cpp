/*
 * Gives framework components a per-language description and no component name, and gives data
 * bridges their base behaviour. Each description made here asks for its language on every lookup,
 * so it follows CurrentLanguage as it changes. The base bridge reads nothing and turns every
 * update and delete into an exception whose text depends on CanWrite.
 */
#include "translator/tables/Singleton.h"

#include "translator/tables/DataErrors.h"

namespace translator {

TSingleton::TSingleton(platform::rtl::TComponent* AOwner)
    : TComponent(AOwner), FComponentDescription(MakeDescriptions("")) {}

TSingleton::~TSingleton() = default;

void TSingleton::SetName(const std::string& /*NewName*/) {}

std::unique_ptr<TLangArray> TSingleton::MakeDescriptions(const std::string& DefaultText) {
  auto Result = std::make_unique<TLangArray>(DefaultText);
  Result->OnGetLanguage = [](platform::rtl::TObject*, int& LangIndex) {
    LangIndex = CurrentLanguage;
  };
  return Result;
}

// Tables that use the bridge let go of it while it is still whole.
TDataBridge::~TDataBridge() { SendFreeNotifications(); }

platform::rtl::TObject* TDataBridge::ReadData() { return nullptr; }

void TDataBridge::UpdateData(TDataTable* /*Table*/, platform::rtl::TObject* /*Rows*/,
                             TCondition* /*Condition*/, TInterruptable* /*Progress*/,
                             int /*Options*/) {
  RefuseWrite("UpdateData");
}

void TDataBridge::DeleteData(TDataTable* /*Table*/, TCondition* /*Condition*/,
                             TInterruptable* /*Progress*/) {
  RefuseWrite("DeleteData");
}

// Both branches raise; CanWrite only chooses the message, so a bridge with CanWrite true that does
// not override the operation still fails, as not implemented.
void TDataBridge::RefuseWrite(const char* Operation) const {
  if (!CanWrite)
    throw platform::rtl::Exception(ClassName() + "." + Operation +
                                   ": Write is not allowed to this type of DataBridge");
  throw platform::rtl::Exception(ClassName() + "." + Operation + ": Method not implemented");
}

}  // namespace translator
