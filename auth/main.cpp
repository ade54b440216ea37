// The process entry: unit start-up, the application object, the main window, the message
// loop, and the shut-down in reverse.
#include "auth/Unit1.h"
#include "platform/com/ActiveX.h"
#include "platform/gui/Forms.h"
#include "translator/Framework.h"

int main(int argc, char** argv) {
  // The framework's units first, then the tool's; the tool's database manager and users
  // catalogue are made on first use, so its units have nothing to build here.
  translator::InitializeFramework();

  int status = 0;
  bool comInitialized = false;
  {
    platform::gui::TApplication application(argc, argv);
    try {
      application.Initialize();
      // COM on the user-interface thread: the directory COM command relies on it.
      platform::com::CoInitialize(nullptr);
      comInitialized = true;
      application.CreateForm(auth::FRMPortero);
      application.Run();
    } catch (...) {
      // Only a form that could not be built at all gets here; OnCreate errors are shown
      // by the application and the window still opens.
      application.HandleException(nullptr);
      status = 1;
    }
    auth::FRMPortero = nullptr;  // freed with the application
  }
  if (comInitialized) platform::com::CoUninitialize();
  translator::FinalizeFramework();
  return status;
}
