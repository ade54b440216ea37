// A temporary folder whose "tessrt.conf" the run-time library reads: TESSRT_CONFIG points at
// it while the object lives; the variable and the folder go with the object.
//
//   testsupport::TTessRtConfigDir Config;
//   Config.Write("Engine=SQL\nLanguage=Esp\n");
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace testsupport {

class TTessRtConfigDir {
 public:
  TTessRtConfigDir() {
    char Template[] = "/tmp/velmora-tessrt.XXXXXX";
    if (mkdtemp(Template) == nullptr) throw std::runtime_error("mkdtemp failed");
    FDir = Template;
    setenv("TESSRT_CONFIG", Path().c_str(), 1);
  }
  ~TTessRtConfigDir() {
    unsetenv("TESSRT_CONFIG");
    std::error_code Ignored;
    std::filesystem::remove_all(FDir, Ignored);
  }
  TTessRtConfigDir(const TTessRtConfigDir&) = delete;
  TTessRtConfigDir& operator=(const TTessRtConfigDir&) = delete;

  // The folder, for files a test keeps beside the configuration.
  const std::string& Dir() const { return FDir; }
  std::string Path() const { return FDir + "/tessrt.conf"; }
  // Replaces the configuration with Text.
  void Write(const std::string& Text) const { std::ofstream(Path()) << Text; }

 private:
  std::string FDir;
};

}  // namespace testsupport
