// The process entry: unit start-up, the application object, the main window, the message
// loop, and the shut-down in reverse.
#include "auth/ULoginVelmora.h"
#include "auth/Unit1.h"
#include "platform/com/ActiveX.h"
#include "platform/gui/Forms.h"
#include "translator/Framework.h"

int main(int argc, char** argv) {
  // The framework's units first, then the tool's. Of the tool's units only the login unit
  // keeps state; the database manager and the users catalogue are made on first use.
  translator::InitializeFramework();
  auth::InitializeULoginVelmora();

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
  auth::FinalizeULoginVelmora();
  translator::FinalizeFramework();
  return status;
}
