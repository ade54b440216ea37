// The settings files of the platform's pieces (the run-time library's, the COM registry,
// the directory-authentication server's): where one is and how its lines read.
//
// A file holds "name = value" lines, optionally under "[section]" headers; blanks around
// names, values and section names are ignored; a line that starts with "#" or ";", a blank
// line and a line without "=" say nothing. Only an item's first "=" divides the name from
// the value, so a value may hold "=" of its own. A UTF-8 byte-order mark at the start of the
// file is no part of the first line. A header that names no section ("[]", "[ ]") is a
// mistake: it is listed in Problems, and the lines under it belong to no section.
#pragma once

#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace platform::rtl {

// A settings file that cannot be read: missing, unreadable, or not a regular file (a FIFO
// or a device would block the reader, or never end). The message names the file.
RTL_EXCEPTION(ESettingsFileError, Exception)

struct TSettingsItem {
  // "" for no section: before the first header, and under a header that names none.
  std::string Section;
  std::string Name;
  std::string Value;
  int Line = 0;  // where the item stands in the file, from 1
};

// The keys a settings file's format knows, for TSettingsFile::KeyProblems.
struct TSettingsKeys {
  std::vector<std::string> Names;     // in the order the messages list them
  std::vector<std::string> Required;  // those that must be named
  bool FoldCase = false;              // whether names compare with a-z folded
};

class TSettingsFile {
 public:
  // Reads Path whole. Raises ESettingsFileError with the path and the reason; never waits
  // on a FIFO or a device.
  static TSettingsFile Read(const std::string& Path);
  // Reads Text as a file's contents (the parsing rules alone).
  static TSettingsFile Parse(const std::string& Text);

  const std::vector<TSettingsItem>& Items() const { return FItems; }
  // Whether the file holds a "[Section]" header (a-z folded); never for "".
  bool HasSection(const std::string& Section) const;
  // Whether the file holds nothing but blanks and comments.
  bool Empty() const { return FItems.empty() && FSections.empty() && FProblems.empty(); }
  // The lines that are mistakes, each as "line N: what is wrong", in file order.
  const std::vector<std::string>& Problems() const { return FProblems; }
  // The set-up mistakes in the names of Section's items (a-z folded; every item when Section
  // is null), in file order: each name that is no key of Keys, as "line N: unknown key
  // 'name'; its keys are ...", then each required key no item names, as "line N: section [S]
  // has no key 'key'" at the section's first header ("the file has no key 'key'" for the
  // whole file). Only names are quoted: a value may be a password.
  std::vector<std::string> KeyProblems(const TSettingsKeys& Keys,
                                       const std::string* Section = nullptr) const;

 private:
  struct THeader {
    std::string Name;
    int Line;
  };
  std::vector<TSettingsItem> FItems;
  std::vector<THeader> FSections;
  std::vector<std::string> FProblems;
};

// The path of a settings file: the value of the environment variable Variable when it is
// set and not empty, else FileName in the folder of the file at Beside (the executable or
// a library), else FileName itself when Beside is empty or has no folder.
std::string SettingsFilePath(const char* Variable, const std::string& FileName,
                             const std::string& Beside);
// The running executable's path ("" when the system does not say).
std::string ExecutablePath();

}  // namespace platform::rtl
