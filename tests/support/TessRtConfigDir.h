// A temporary folder whose "tessrt.conf" the run-time library reads: TESSRT_CONFIG points at
// it while the object lives; the variable and the folder go with the object.
//
//   testsupport::TTessRtConfigDir Config;
//   Config.Write("Engine=SQL\nLanguage=Esp\n");
#pragma once

#include <stdlib.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

class TTessRtConfigDir {
 public:
  TTessRtConfigDir() {
    if (!FDir.Made()) throw std::runtime_error("mkdtemp failed");
    setenv("TESSRT_CONFIG", Path().c_str(), 1);
  }
  ~TTessRtConfigDir() { unsetenv("TESSRT_CONFIG"); }
  TTessRtConfigDir(const TTessRtConfigDir&) = delete;
  TTessRtConfigDir& operator=(const TTessRtConfigDir&) = delete;

  // The folder, for files a test keeps beside the configuration.
  const std::string& Dir() const { return FDir.Path(); }
  std::string Path() const { return Dir() + "/tessrt.conf"; }
  // Replaces the configuration with Text.
  void Write(const std::string& Text) const { std::ofstream(Path()) << Text; }

 private:
  TTempDir FDir{"velmora-tessrt"};
};

}  // namespace testsupport
