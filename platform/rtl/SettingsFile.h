// The settings files of the platform's pieces (the run-time library's, the COM registry,
// the directory-authentication server's): where one is and how its lines read.
//
// A file holds "name = value" lines, optionally under "[section]" headers; blanks around
// names, values and section names are ignored; a line that starts with "#" or ";" and a
// blank line say nothing. Only an item's first "=" divides the name from the value, so a
// value may hold "=" of its own. A UTF-8 byte-order mark at the start of the file is no part
// of the first line.
//
// Lines a reader would skip or take other than meant are mistakes, listed in Problems with
// their line: a line without "=" (told by its first word when more follows, never by a
// single word, which may be a value alone); a name given twice in one section (a-z folded;
// the lines above the first header are one section); a value wholly in double quotes (they
// are not removed); a header that names no section ("[]", "[ ]"), whose lines then belong to
// no section and are not checked for names given twice. Names in problems show control
// bytes as escapes (PrintableName).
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
  // The lines that are mistakes, each as "line N: what is wrong" (or "line N has no '='"),
  // in file order: those in Section (a-z folded; "" for the lines of no section) or, when
  // Section is null, all of them.
  std::vector<std::string> Problems(const std::string* Section = nullptr) const;
  // Every set-up mistake of Section's lines (a-z folded; every line when Section is null):
  // the mistaken lines (Problems) and each name that is no key of Keys, as "line N: unknown
  // key 'name'; its keys are ...", in file order; then each required key no item names, as
  // "line N: section [S] has no key 'key'" at the section's first header ("the file has no
  // key 'key'" for the whole file). Only names are quoted: a value may be a password.
  std::vector<std::string> KeyProblems(const TSettingsKeys& Keys,
                                       const std::string* Section = nullptr) const;

 private:
  struct THeader {
    std::string Name;
    int Line;
  };
  struct TProblem {
    std::string Section;  // "" for the lines of no section
    int Line;
    std::string Text;
  };
  std::vector<TSettingsItem> FItems;
  std::vector<THeader> FSections;
  std::vector<TProblem> FProblems;
};

// The path of a settings file: the value of the environment variable Variable when it is
// set and not empty, else FileName in the folder of the file at Beside (the executable or
// a library), else FileName itself when Beside is empty or has no folder.
std::string SettingsFilePath(const char* Variable, const std::string& FileName,
                             const std::string& Beside);
// The running executable's path ("" when the system does not say).
std::string ExecutablePath();

}  // namespace platform::rtl
