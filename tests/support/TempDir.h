// A fresh folder under /tmp that goes, with everything in it, with the object: the one
// place the test helpers make and clean up their scratch folders.
//
//   testsupport::TTempDir Dir("velmora-example");
//   if (!Dir.Made()) ...;
//   std::ofstream(Dir.Path() + "/file") << "...";
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace testsupport {

class TTempDir {
 public:
  // Prefix starts the folder's name; the folder is not made (Path empty) when mkdtemp fails.
  explicit TTempDir(const std::string& Prefix) {
    std::string Template = "/tmp/" + Prefix + ".XXXXXX";
    if (mkdtemp(Template.data()) != nullptr) FPath = Template;
  }
  ~TTempDir() {
    std::error_code Ignored;
    if (!FPath.empty()) std::filesystem::remove_all(FPath, Ignored);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  bool Made() const { return !FPath.empty(); }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

}  // namespace testsupport
