#include "platform/com/ActiveX.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/com/ComObj.h"
#include "platform/rtl/SettingsFile.h"

namespace platform::com {

namespace {

thread_local int InitCount = 0;
thread_local std::string CreateProblem;

std::string FolderOf(const std::string& Path) {
  const size_t Slash = Path.rfind('/');
  return Slash == std::string::npos ? std::string(".") : Path.substr(0, Slash);
}

// The library path registered for Clsid in the registry File, or empty when the file does
// not list it or cannot be read (which leaves every class unregistered; CreateProblem says
// which).
std::string RegisteredLibrary(const CLSID& Clsid, const std::string& File) {
  rtl::TSettingsFile Registry;
  try {
    Registry = rtl::TSettingsFile::Read(File);
  } catch (const rtl::ESettingsFileError& E) {
    CreateProblem = E.Message();
    return "";
  }
  // A mistaken line may be the one meant for the class (or give it a second library): the
  // registry serves no class until it is mended.
  if (const std::vector<std::string> Problems = Registry.Problems(); !Problems.empty()) {
    CreateProblem = "COM registry '" + File + "' " + Problems.front();
    return "";
  }
  std::string Found;
  for (const rtl::TSettingsItem& Item : Registry.Items()) {
    GUID G;
    if (TryStringToGUID(Item.Name, G) && G == Clsid) Found = Item.Value;
  }
  if (Found.empty())
    CreateProblem = "COM registry '" + File + "' lists no class " + GUIDToString(Clsid);
  if (!Found.empty() && Found[0] != '/') Found = FolderOf(File) + "/" + Found;
  return Found;
}

// Servers stay loaded for the rest of the run, as COM keeps them until it is told to
// free unused libraries; the handle map is shared by every thread.
std::mutex LibrariesLock;
std::map<std::string, void*>& Libraries() {
  static auto* Map = new std::map<std::string, void*>;
  return *Map;
}

// Loads the server Path, registered for Clsid in the registry File; CreateProblem says
// what is wrong with a library that fails.
HRESULT LoadServer(const std::string& Path, const CLSID& Clsid, const std::string& File,
                   TDllGetClassObject& Entry) {
  std::lock_guard Lock(LibrariesLock);
  void*& Handle = Libraries()[Path];
  if (!Handle) Handle = dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // Every problem of the library names it and where it is registered.
  const std::string Library =
      "library '" + Path + "', registered for " + GUIDToString(Clsid) + " in '" + File + "'";
  if (!Handle) {
    Libraries().erase(Path);
    if (access(Path.c_str(), F_OK) != 0) {
      CreateProblem = Library;
      return HResultFromWin32(126);
    }
    // The loader's own words say what is wrong with the file; they begin with its path.
    const char* Raw = dlerror();
    std::string Why = Raw ? Raw : "";
    if (Why.compare(0, Path.size() + 2, Path + ": ") == 0) Why.erase(0, Path.size() + 2);
    CreateProblem = Library + ": " + (Why.empty() ? "it cannot be loaded" : Why);
    return CO_E_ERRORINDLL;
  }
  void* Symbol = dlsym(Handle, DllGetClassObjectName);
  if (!Symbol) {
    CreateProblem = Library + " exports no " + DllGetClassObjectName;
    return CO_E_ERRORINDLL;
  }
  Entry = reinterpret_cast<TDllGetClassObject>(Symbol);
  return S_OK;
}

}  // namespace

HRESULT CoInitialize(void*) { return ++InitCount == 1 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (InitCount > 0) --InitCount;
}

int CoInitializeCount() { return InitCount; }

std::string ComRegistryPath() {
  return rtl::SettingsFilePath(ComRegistryVariable, "com-registry", rtl::ExecutablePath());
}

std::string CoCreateInstanceProblem() { return CreateProblem; }

HRESULT CoCreateInstance(const CLSID& Clsid, IUnknown* Outer, uint32_t Context, const IID& Iid,
                         void** Object) {
  CreateProblem.clear();
  if (!Object) return E_POINTER;
  *Object = nullptr;
  if (InitCount == 0) return CO_E_NOTINITIALIZED;
  // Only in-process servers exist here; a class asked for in another context alone is
  // one that is not registered for it.
  if ((Context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  const std::string File = ComRegistryPath();
  const std::string Path = RegisteredLibrary(Clsid, File);
  if (Path.empty()) return REGDB_E_CLASSNOTREG;
  TDllGetClassObject Entry = nullptr;
  if (HRESULT Hr = LoadServer(Path, Clsid, File, Entry); Failed(Hr)) return Hr;
  IClassFactory* Factory = nullptr;
  HRESULT Hr = Entry(&Clsid, &IID_IClassFactory, reinterpret_cast<void**>(&Factory));
  if (Failed(Hr)) return Hr;
  if (!Factory) return E_UNEXPECTED;
  Hr = Factory->CreateInstance(Outer, Iid, Object);
  Factory->Release();
  if (Failed(Hr)) *Object = nullptr;
  return Hr;
}

}  // namespace platform::com
