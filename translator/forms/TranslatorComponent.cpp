/*
 * Builds the translator with a store of its own and keeps its server link sound. Any other
 * translator named as server gets a free notification, so when that server is destroyed,
 * Notification clears the pointer before it can dangle.
 */
#include "translator/forms/TranslatorComponent.h"

#include "platform/rtl/TypInfo.h"
#include "translator/forms/TranslatedStrings.h"

namespace translator {

TTranslator::TTranslator(platform::rtl::TComponent* AOwner,
                         const std::vector<std::string>& LanguageNames)
    : TComponent(AOwner), FStrings(std::make_unique<TTranslatedStrings>(this, LanguageNames)) {}

TTranslator::~TTranslator() {
  // Other translators that name this one their server drop it while it still
  // stands.
  SendFreeNotifications();
  FStrings.reset();
}

void TTranslator::SetServer(TTranslator* Value) {
  if (FServer == Value) return;
  // A translator serving itself registers no notification on itself, and the same test on both
  // sides keeps each removal matching an earlier registration.
  if (FServer != nullptr && FServer != this) FServer->RemoveFreeNotification(this);
  FServer = Value;
  if (FServer != nullptr && FServer != this) FServer->FreeNotification(this);
}

void TTranslator::Notification(platform::rtl::TComponent* AComponent,
                               platform::rtl::TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only the current server's removal clears the link; removal of any other component leaves it as
  // it is.
  if (Operation == platform::rtl::opRemove && AComponent == FServer) FServer = nullptr;
}

void RegisterTranslatorClasses() { platform::rtl::RegisterClass(TTranslator::StaticClassInfo()); }

}  // namespace translator
