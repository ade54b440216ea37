// Value lists freed late in a thread's or the program's life, after the thread's thread-local
// objects are gone: a global list freed at exit, a worker thread's thread-local list, and the
// framework's registries freed by an exit handler. Run with the case's name; it exits with 0 when
// everything was freed soundly, and a use of freed memory or a leak fails it (the sanitizer
// build reports and exits with an error, the normal build may abort).
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "translator/Framework.h"
#include "translator/tables/DataField.h"
#include "translator/values/StandardTypes.h"
#include "translator/values/StringType.h"
#include "translator/values/ValueList.h"

using namespace translator;

namespace {

// Enough items for more than one of the list's chunks.
void Fill(TValueList& List) {
  for (int i = 0; i < 600; ++i)
    List.Add("a text long enough to live apart, number " + std::to_string(i));
}

// A list made and freed: its chunks stay with the thread as spares, so that the thread has
// spares to let go of when it ends.
void LeaveSpares() {
  TValueList passing;
  Fill(passing);
}

// Made before main and freed after the main thread's thread-local objects.
TValueList GlobalList;

// Made on a worker's first use of it, before the worker's spares, so freed after them.
thread_local TValueList WorkerList;

void GlobalListCase() {
  Fill(GlobalList);
  LeaveSpares();
}

void WorkerListCase() {
  std::thread worker([] {
    Fill(WorkerList);  // made on its first use, before the thread's spares
    LeaveSpares();
  });
  worker.join();
}

// As a program that finalizes the framework from an exit handler: the field registry, which
// the fields' names entered, is freed after the thread's spares.
void FrameworkAtExitCase() {
  InitializeFramework();
  std::atexit(FinalizeFramework);
  {
    std::vector<std::unique_ptr<TDataField>> fields;
    for (int i = 0; i < 600; ++i)
      fields.push_back(
          std::make_unique<TDataField>("LateField" + std::to_string(i), GetStringType(20, true)));
  }
  LeaveSpares();
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = argc == 2 ? argv[1] : "";
  if (std::strcmp(name, "global") == 0) {
    GlobalListCase();
  } else if (std::strcmp(name, "thread") == 0) {
    WorkerListCase();
  } else if (std::strcmp(name, "framework") == 0) {
    FrameworkAtExitCase();
  } else {
    std::cerr << "usage: " << argv[0] << " global|thread|framework\n";
    return 2;
  }
  return 0;
}
