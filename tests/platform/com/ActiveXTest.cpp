/*
 * Tests the COM layer's per-thread initialization count, its creation of objects through a
 * registry file that maps class GUIDs to shared libraries, and how that file's path is found. The
 * fixture points the registry variable at a per-test file under the temp directory and initializes
 * COM in SetUp, then undoes both in TearDown. Each TEST_F must therefore call Register before
 * creating anything. LiveObjects reads the test server's own count of live objects through dlsym,
 * so tests can check that the last Release frees every object. The failure table pairs each
 * HRESULT with the text CoCreateInstanceProblem reports for that call.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/com/ActiveX.h"
#include "platform/com/ComObj.h"
#include "server/TestServer.h"

using namespace platform::com;
namespace fs = std::filesystem;

namespace {

// A registry file of the test's own, named through the environment for its duration.
class CoCreateInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test's name keep apart the directories of parallel test processes and of
    // successive tests in one process.
    Dir = fs::temp_directory_path() /
          ("velmora-com-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
    // Overwrites any value already set and comes before CoInitialize, so every lookup in the test
    // reads this directory's file; the file itself does not exist until Register writes it.
    setenv(ComRegistryVariable, (Dir / "com-registry").c_str(), 1);
    CoInitialize();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: COM first, then the variable, then the directory with the
    // registry file and any copied library.
    CoUninitialize();
    unsetenv(ComRegistryVariable);
    fs::remove_all(Dir);
  }
  // Replaces the whole file each time; the temporary stream is flushed and closed at the end of
  // the statement, before any creation can read it.
  void Register(const std::string& Lines) { std::ofstream(Dir / "com-registry") << Lines; }
  static int LiveObjects() {
    // RTLD_NOLOAD only finds a library that is already loaded, so a server never loaded counts as
    // zero live objects instead of being loaded here.
    void* Lib = dlopen(COM_TEST_SERVER, RTLD_NOW | RTLD_NOLOAD);
    if (!Lib) return 0;
    auto Fn = reinterpret_cast<comtest::TLiveObjects>(dlsym(Lib, "LiveObjects"));
    // This drops only the reference this dlopen added; the reference that let RTLD_NOLOAD succeed
    // keeps the library loaded, so Fn stays callable.
    dlclose(Lib);
    return Fn();
  }
  fs::path Dir;
};

// The class's braced text form, used as the key of registry lines.
const std::string kDoubler = GUIDToString(comtest::CLASS_Doubler);

}  // namespace

// The first call on a thread answers S_OK and later ones S_FALSE, each adding to that thread's
// count; a new thread starts at zero.
TEST(CoInitialize, CountsPerThread) {
  EXPECT_EQ(CoInitialize(), S_OK);
  EXPECT_EQ(CoInitialize(), S_FALSE);
  EXPECT_EQ(CoInitializeCount(), 2);
  std::thread([] {
    EXPECT_EQ(CoInitializeCount(), 0);
    EXPECT_EQ(CoInitialize(), S_OK);
    CoUninitialize();
  }).join();
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitializeCount(), 0);
  CoUninitialize();  // one too many is ignored
  EXPECT_EQ(CoInitializeCount(), 0);
  // Once the count is back at zero, initializing again answers S_OK as a first call does.
  EXPECT_EQ(CoInitialize(), S_OK);
  CoUninitialize();
}

TEST_F(CoCreateInstanceTest, CreatesThroughTheServersFunctionTable) {
  // A '#' line and a blank line before the entry, and spaces around '=', still leave the class
  // registered.
  Register("# test servers\n\n" + kDoubler + " = " + COM_TEST_SERVER + "\n");
  comtest::IDoubler* Obj = nullptr;
  // Asking for the local context as well still succeeds, through the in-process server.
  ASSERT_EQ(
      CoCreateInstance(comtest::CLASS_Doubler, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                       comtest::IID_IDoubler, reinterpret_cast<void**>(&Obj)),
      S_OK);
  ASSERT_NE(Obj, nullptr);
  int32_t Result = 0;
  EXPECT_EQ(Obj->Twice(21, &Result), S_OK);
  EXPECT_EQ(Result, 42);
  // The server counts an object in its constructor, so one creation shows as exactly one live
  // object.
  EXPECT_EQ(LiveObjects(), 1);
  // A count of 0 returned by Release shows the caller held the only reference; the destructor then
  // brings the live count back to zero.
  EXPECT_EQ(Obj->Release(), 0u);
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(CoCreateInstanceTest, RelativeLibraryPathIsTakenFromTheRegistryFolder) {
  // A relative value is resolved against the registry file's directory, not the working directory,
  // so the copy beside the file is what gets loaded.
  fs::copy_file(COM_TEST_SERVER, Dir / "copy.so");
  Register(kDoubler + "=copy.so\n");
  IUnknown* Obj = nullptr;
  ASSERT_EQ(CoCreateInstance(comtest::CLASS_Doubler, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&Obj)),
            S_OK);
  Obj->Release();
}

// Each failure with its code, and what CoCreateInstanceProblem names: the registry file or
// the library at fault ("" when the server itself refused).
TEST_F(CoCreateInstanceTest, FailuresReturnTheirCodeAndNoObjectAndNameTheFileAtFault) {
  struct Case {
    const char* Name;
    std::string Registry;
    uint32_t Context;
    IID Iid;
    HRESULT Expected;
    std::string Problem;
  };
  // A GUID the server is registered under in no case; it serves as the listed other class and as
  // an IID the server does not offer.
  const GUID Other = StringToGUID("{11111111-2222-3333-4444-555555555555}");
  const std::string Registry = (Dir / "com-registry").string();
  const Case kCases[] = {
      {"no registry file", "", CLSCTX_INPROC_SERVER, comtest::IID_IDoubler, REGDB_E_CLASSNOTREG,
       "cannot read settings file '" + Registry + "': No such file or directory"},
      {"other class listed", GUIDToString(Other) + "=" + COM_TEST_SERVER, CLSCTX_INPROC_SERVER,
       comtest::IID_IDoubler, REGDB_E_CLASSNOTREG,
       "COM registry '" + Registry + "' lists no class " + kDoubler},
      {"local server only", kDoubler + "=" + COM_TEST_SERVER, CLSCTX_LOCAL_SERVER,
       comtest::IID_IDoubler, REGDB_E_CLASSNOTREG, ""},
      {"missing library", kDoubler + "=/nonexistent/server.so", CLSCTX_INPROC_SERVER,
       comtest::IID_IDoubler, HResultFromWin32(126),
       "library '/nonexistent/server.so', registered for " + kDoubler + " in '" + Registry + "'"},
      {"a file that is no library", kDoubler + "=" + Registry, CLSCTX_INPROC_SERVER,
       comtest::IID_IDoubler, CO_E_ERRORINDLL,
       "library '" + Registry + "', registered for " + kDoubler + " in '" + Registry +
           "': invalid ELF header"},
      // Lines the registry would skip or take other than meant: it serves no class.
      {"a line without '='", kDoubler + " " + COM_TEST_SERVER, CLSCTX_INPROC_SERVER,
       comtest::IID_IDoubler, REGDB_E_CLASSNOTREG,
       "COM registry '" + Registry + "' line 1: '" + kDoubler + " ...' has no '='"},
      {"a class given twice",
       kDoubler + "=" + COM_TEST_SERVER + "\n" + kDoubler + "=/elsewhere/server.so",
       CLSCTX_INPROC_SERVER, comtest::IID_IDoubler, REGDB_E_CLASSNOTREG,
       "COM registry '" + Registry + "' line 2: key '" + kDoubler +
           "' is given again (first on line 1)"},
      {"a library in double quotes", kDoubler + "=\"" + COM_TEST_SERVER + "\"",
       CLSCTX_INPROC_SERVER, comtest::IID_IDoubler, REGDB_E_CLASSNOTREG,
       "COM registry '" + Registry + "' line 1: the value of '" + kDoubler +
           "' is in double quotes, which are not removed: write it without them"},
      {"interface not offered", kDoubler + "=" + COM_TEST_SERVER, CLSCTX_INPROC_SERVER, Other,
       E_NOINTERFACE, ""},
      // An editor's byte-order mark does not hide the first line.
      {"created after all", "\xEF\xBB\xBF" + kDoubler + "=" + COM_TEST_SERVER, CLSCTX_INPROC_SERVER,
       IID_IUnknown, S_OK, ""},
  };
  for (const auto& C : kCases) {
    // An empty Registry entry deletes the file, giving the missing-file case.
    if (C.Registry.empty())
      fs::remove(Dir / "com-registry");
    else
      Register(C.Registry + "\n");
    // Seeded with a non-null value, so the failing cases prove that CoCreateInstance writes
    // nullptr to the out pointer.
    void* Obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(comtest::CLASS_Doubler, nullptr, C.Context, C.Iid, &Obj), C.Expected)
        << C.Name;
    // Checked after every call, the success included, whose problem is empty, so a text left from
    // the case before would fail here.
    EXPECT_EQ(CoCreateInstanceProblem(), C.Problem) << C.Name;
    if (Succeeded(C.Expected)) {
      ASSERT_NE(Obj, nullptr) << C.Name;
      static_cast<IUnknown*>(Obj)->Release();
    } else {
      EXPECT_EQ(Obj, nullptr) << C.Name;
    }
  }
  // No case, failed or not, leaves an object alive.
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(CoCreateInstanceTest, NeedsCoInitializeOnTheCallingThread) {
  Register(kDoubler + "=" + COM_TEST_SERVER + "\n");
  // A fresh thread's count is zero, so creation there fails although the fixture initialized COM
  // on the main thread.
  std::thread([] {
    void* Obj = nullptr;
    EXPECT_EQ(CoCreateInstance(comtest::CLASS_Doubler, nullptr, CLSCTX_INPROC_SERVER,
                               comtest::IID_IDoubler, &Obj),
              CO_E_NOTINITIALIZED);
  }).join();
  // A null out pointer is refused with E_POINTER, on a thread that is initialized and has the
  // class registered.
  EXPECT_EQ(CoCreateInstance(comtest::CLASS_Doubler, nullptr, CLSCTX_INPROC_SERVER,
                             comtest::IID_IDoubler, nullptr),
            E_POINTER);
}

// The variable wins when set; otherwise the path is the file com-registry in the running
// executable's directory.
TEST(ComRegistryPath, IsNamedByTheEnvironmentOrLiesBesideTheExecutable) {
  setenv(ComRegistryVariable, "/etc/velmora/com-registry", 1);
  EXPECT_EQ(ComRegistryPath(), "/etc/velmora/com-registry");
  unsetenv(ComRegistryVariable);
  // On Linux this link gives the absolute path of the executable.
  const fs::path Exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(ComRegistryPath(), (Exe.parent_path() / "com-registry").string());
}
