#include "platform/rtl/RtlClasses.h"

#include "platform/rtl/ActnList.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/TypInfo.h"

namespace platform::rtl {

// Runs each registration group in turn, and last registers the picture class through its static
// class information.
void RegisterRtlClasses() {
  RegisterPersistentClasses();
  RegisterComponentClasses();
  RegisterCollectionClasses();
  RegisterActionClasses();
  RegisterClass(TPicture::StaticClassInfo());
}

}  // namespace platform::rtl
