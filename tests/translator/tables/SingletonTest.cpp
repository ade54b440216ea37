/*
 * Checks framework components and data bridges. A name set on any of the six component classes
 * reads back empty, so the owner cannot find it by that name. A TSingleton description picks its
 * text by the global CurrentLanguage. An owner destroys its components, including fields inserted
 * after construction. A TDataBridge refuses writes with messages that start with the runtime class
 * name, and a table forgets a bridge once the bridge is destroyed.
 */
#include <gtest/gtest.h>

#include <memory>

#include "support/MessageOf.h"
#include "translator/tables/DataErrors.h"
#include "translator/tables/DataField.h"
#include "translator/tables/DataTable.h"
#include "translator/tables/Singleton.h"
#include "translator/values/StringType.h"

namespace {

using platform::rtl::Exception;
using platform::rtl::TComponent;
using testsupport::MessageOf;
using namespace translator;

// A bridge of an application that supplies no operation of its own.
class TMyBridge : public TDataBridge {
 public:
  using TDataBridge::TDataBridge;
};

TEST(TSingleton, NameStaysEmptyForEveryFrameworkComponent) {
  TComponent Owner(nullptr);
  std::vector<TComponent*> Components = {new TSingleton(&Owner),     new TDataField(&Owner),
                                         new TKeyField(&Owner),      new TDataTable(&Owner),
                                         new TDataTableType(&Owner), new TDataBridge(&Owner)};
  for (TComponent* Component : Components) {
    Component->SetName("Named");
    EXPECT_EQ(Component->Name(), "") << Component->ClassName();
  }
  EXPECT_EQ(Owner.FindComponent("Named"), nullptr);
  // All six components were constructed with Owner, so the count is six even though none can be
  // found by name.
  EXPECT_EQ(Owner.ComponentCount(), 6);
}

TEST(TSingleton, DescriptionFollowsTheCurrentLanguage) {
  TSingleton Singleton(nullptr);
  EXPECT_EQ(Singleton.ComponentDescription().GetCurrentText(), "");
  Singleton.ComponentDescription().SetTexts({"uno", "one"});
  EXPECT_EQ(Singleton.ComponentDescription().GetCurrentText(), "uno");
  CurrentLanguage = 1;
  EXPECT_EQ(Singleton.ComponentDescription().GetCurrentText(), "one");
  CurrentLanguage = 5;  // no entry: the first one
  EXPECT_EQ(Singleton.ComponentDescription().GetCurrentText(), "uno");
  // CurrentLanguage is global, so it is set back to 0 here to keep later tests from seeing
  // language 1 or 5.
  CurrentLanguage = 0;
}

TEST(TSingleton, OwnerFreesWhatItOwns) {
  auto Owner = std::make_unique<TComponent>(nullptr);
  auto* Field = new TDataField("OwnedField", GetStringType(5, true));
  Owner->InsertComponent(Field);
  new TDataTable(Owner.get());
  // FindField looks the field up by name without any owner, so the later lookup returning null
  // shows that destroying the owner also took the field out of that lookup.
  EXPECT_EQ(TDataField::FindField("OwnedField"), Field);
  Owner.reset();  // the sanitizer build sees a leak otherwise
  EXPECT_EQ(TDataField::FindField("OwnedField"), nullptr);
}

TEST(TDataBridge, RefusesWritesWithItsOwnClassName) {
  struct Case {
    bool CanWrite;
    bool Derived;
    bool Delete;
    const char* Message;
  };
  const Case Cases[] = {
      {false, false, true,
       "TDataBridge.DeleteData: Write is not allowed to this type of DataBridge"},
      {true, false, true, "TDataBridge.DeleteData: Method not implemented"},
      {false, false, false,
       "TDataBridge.UpdateData: Write is not allowed to this type of DataBridge"},
      {true, false, false, "TDataBridge.UpdateData: Method not implemented"},
      {true, true, true, "TMyBridge.DeleteData: Method not implemented"},
      {false, true, false, "TMyBridge.UpdateData: Write is not allowed to this type of DataBridge"},
  };
  for (const Case& c : Cases) {
    std::unique_ptr<TDataBridge> Bridge =
        c.Derived ? std::make_unique<TMyBridge>(nullptr) : std::make_unique<TDataBridge>(nullptr);
    Bridge->CanWrite = c.CanWrite;
    TInterruptable Progress;
    // The message prefix follows the object's dynamic class, TMyBridge for derived cases. CanWrite
    // picks the text: false gives the "not allowed" text, and true reaches the unimplemented base
    // operation.
    std::string Message = MessageOf<Exception>([&] {
      if (c.Delete)
        Bridge->DeleteData(nullptr, nullptr, &Progress);
      else
        Bridge->UpdateData(nullptr, nullptr, nullptr, &Progress, 0);
    });
    EXPECT_EQ(Message, c.Message);
  }
}

TEST(TDataBridge, StartsWithEverythingOffAndReadsNothing) {
  TDataBridge Bridge(nullptr);
  EXPECT_FALSE(Bridge.CanRead);
  EXPECT_FALSE(Bridge.CanWrite);
  EXPECT_FALSE(Bridge.ReuseParameters());
  EXPECT_FALSE(Bridge.OnReadDbData);
  EXPECT_EQ(Bridge.ReadData(), nullptr);
}

TEST(TDataBridge, ATableLetsGoOfAFreedBridge) {
  auto Bridge = std::make_unique<TDataBridge>(nullptr);
  // The table holds the bridge without owning it. After the bridge is reset, DataBridge() returns
  // null instead of the freed address.
  auto Table = TDataTable::CreateNamed("", nullptr, Bridge.get());
  EXPECT_EQ(Table->DataBridge(), Bridge.get());
  Bridge.reset();
  EXPECT_EQ(Table->DataBridge(), nullptr);
}

}  // namespace
