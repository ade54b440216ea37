#include "platform/rtl/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/rtl/PrintableText.h"

namespace platform::rtl {

namespace {

[[noreturn]] void Refuse(const std::string& Path, const std::string& Reason) {
  throw ESettingsFileError("cannot read settings file '" + Path + "': " + Reason);
}

// Closes the descriptor on every path.
struct TFd {
  int Fd;
  ~TFd() {
    if (Fd >= 0) close(Fd);
  }
};

// How a problem of a line begins.
std::string LineText(int Line) { return "line " + std::to_string(Line) + ": "; }

std::string Quoted(std::string_view Name) {
  std::string Text(1, '\'');
  Text.append(PrintableName(Name)).push_back('\'');
  return Text;
}

// What a line without "=" is told by: its first word, when more follows it (a name that
// lost its "="); nothing of a single word, which may be a value alone, a password among them.
std::string NoEqualsProblem(int Line, const std::string& Text) {
  const size_t Blank = Text.find_first_of(" \t");
  if (Blank == std::string::npos) return "line " + std::to_string(Line) + " has no '='";
  return LineText(Line) + Quoted(Text.substr(0, Blank) + " ...") + " has no '='";
}

bool WhollyInDoubleQuotes(const std::string& Value) {
  return Value.size() >= 2 && Value.front() == '"' && Value.back() == '"';
}

}  // namespace

TSettingsFile TSettingsFile::Read(const std::string& Path) {
  // Asked before opening, so that a device is never opened at all.
  struct stat st;
  if (stat(Path.c_str(), &st) != 0) Refuse(Path, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) Refuse(Path, "not a regular file");
  // Without waiting: the path may have been swapped for a FIFO since; fstat decides.
  TFd file{open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.Fd < 0) Refuse(Path, std::strerror(errno));
  if (fstat(file.Fd, &st) != 0) Refuse(Path, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) Refuse(Path, "not a regular file");
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(file.Fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      Refuse(Path, std::strerror(errno));
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  return Parse(text);
}

TSettingsFile TSettingsFile::Parse(const std::string& Text) {
  // Editors on some desktops start a UTF-8 file with a byte-order mark; it is no part of the
  // first name.
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  TSettingsFile file;
  std::string section;
  bool nameless = false;  // under a header that names no section
  // Where each name of each section was first given (both a-z folded).
  std::map<std::pair<std::string, std::string>, int> given;
  size_t at = std::string_view(Text).substr(0, kByteOrderMark.size()) == kByteOrderMark
                  ? kByteOrderMark.size()
                  : 0;
  for (int lineNumber = 1; at < Text.size(); ++lineNumber) {
    size_t end = Text.find('\n', at);
    if (end == std::string::npos) end = Text.size();
    const std::string line = Trim(std::string_view(Text).substr(at, end - at));
    at = end + 1;
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    const auto problem = [&](std::string What) {
      file.FProblems.push_back({section, lineNumber, std::move(What)});
    };
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(std::string_view(line).substr(1, line.size() - 2));
      nameless = section.empty();
      // Its lines are in no section, as those before the first header; a reader that took
      // "[]" for a section would have them answer for an empty section name.
      if (nameless)
        problem(LineText(lineNumber) + Quoted(line) +
                " names no section; the lines under it belong to none");
      else
        file.FSections.push_back({section, lineNumber});
      continue;
    }
    // A setting that lost its "=" would leave its default in force with nothing said.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
      problem(NoEqualsProblem(lineNumber, line));
      continue;
    }
    TSettingsItem item{section, Trim(std::string_view(line).substr(0, eq)),
                       Trim(std::string_view(line).substr(eq + 1)), lineNumber};
    // Quotes would become part of the value: a key or a password that is never the one meant.
    if (WhollyInDoubleQuotes(item.Value))
      problem(LineText(lineNumber) + "the value of " + Quoted(item.Name) +
              " is in double quotes, which are not removed: write it without them");
    // The lines under a nameless header are read by nobody; those are told already.
    if (!nameless) {
      const auto [first, isNew] =
          given.try_emplace({LowerCase(section), LowerCase(item.Name)}, lineNumber);
      // One of the two would silently win.
      if (!isNew)
        problem(LineText(lineNumber) + "key " + Quoted(item.Name) +
                " is given again (first on line " + std::to_string(first->second) + ")");
    }
    file.FItems.push_back(std::move(item));
  }
  return file;
}

bool TSettingsFile::HasSection(const std::string& Section) const {
  for (const auto& s : FSections)
    if (SameText(s.Name, Section)) return true;
  return false;
}

std::vector<std::string> TSettingsFile::Problems(const std::string* Section) const {
  std::vector<std::string> problems;
  for (const TProblem& p : FProblems)
    if (Section == nullptr || SameText(p.Section, *Section)) problems.push_back(p.Text);
  return problems;
}

std::vector<std::string> TSettingsFile::KeyProblems(const TSettingsKeys& Keys,
                                                    const std::string* Section) const {
  const auto same = [&Keys](const std::string& A, const std::string& B) {
    return Keys.FoldCase ? SameText(A, B) : A == B;
  };
  const auto inSection = [Section](const std::string& Name) {
    return Section == nullptr || SameText(Name, *Section);
  };
  std::string known = "; its keys are ";
  for (size_t i = 0; i < Keys.Names.size(); ++i) {
    if (i > 0) known += i + 1 == Keys.Names.size() ? " and " : ", ";
    known += Keys.Names[i];
  }
  // Unknown names and mistaken lines, by line; on one line the name first.
  std::vector<std::pair<int, std::string>> byLine;
  std::vector<bool> named(Keys.Required.size(), false);
  for (const TSettingsItem& item : FItems) {
    if (!inSection(item.Section)) continue;
    bool isKey = false;
    for (const std::string& key : Keys.Names) isKey = isKey || same(item.Name, key);
    if (!isKey)
      byLine.emplace_back(item.Line,
                          LineText(item.Line) + "unknown key " + Quoted(item.Name) + known);
    for (size_t i = 0; i < Keys.Required.size(); ++i)
      named[i] = named[i] || same(item.Name, Keys.Required[i]);
  }
  for (const TProblem& p : FProblems)
    if (inSection(p.Section)) byLine.emplace_back(p.Line, p.Text);
  std::stable_sort(byLine.begin(), byLine.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  std::vector<std::string> problems;
  for (auto& [line, text] : byLine) problems.push_back(std::move(text));
  std::string where = "the file has";
  if (Section != nullptr)
    for (const auto& s : FSections)
      if (SameText(s.Name, *Section)) {
        where = LineText(s.Line) + "section [" + PrintableName(s.Name) + "] has";
        break;
      }
  for (size_t i = 0; i < Keys.Required.size(); ++i)
    if (!named[i]) problems.push_back(where + " no key '" + Keys.Required[i] + "'");
  return problems;
}

std::string ExecutablePath() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof path) return "";
  return std::string(path, static_cast<size_t>(n));
}

std::string SettingsFilePath(const char* Variable, const std::string& FileName,
                             const std::string& Beside) {
  if (const char* value = std::getenv(Variable); value != nullptr && *value != '\0') return value;
  const size_t slash = Beside.rfind('/');
  if (slash == std::string::npos) return FileName;
  return Beside.substr(0, slash + 1) + FileName;
}

}  // namespace platform::rtl
