/*
 * Checks that text is tidied before a box shows it. Line endings are normalized, each line is
 * trimmed and blank lines are dropped, while a tab inside a line stays. ShowMessage, DialogText
 * and the application's default exception handler all give the same result.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "GuiTestApplication.h"
#include "platform/gui/Dialogs.h"
#include "platform/rtl/SysUtils.h"

using namespace platform::gui;

namespace {

// A server's text shown in a box lines up: libpq indents the second line of its messages
// with a tab and ends them with a line break.
TEST(Dialogs, BoxesShowTextOnCleanLines) {
  const struct {
    std::string Text;
    std::string Shown;
  } Cases[] = {
      {"connection to server at \"127.0.0.1\", port 5 failed: Connection refused\n\tIs the "
       "server running on that host and accepting TCP/IP connections?\n",
       "connection to server at \"127.0.0.1\", port 5 failed: Connection refused\nIs the server "
       "running on that host and accepting TCP/IP connections?"},
      {"first\r\n\r\n   \n  second  \t\n", "first\nsecond"},
      {"autenticado con exito", "autenticado con exito"},
      {"'a\tb' is not a valid integer value", "'a\tb' is not a valid integer value"},
      {"\n\t\n", ""},
  };
  TMessageLog Log;
  for (const auto& C : Cases) {
    // One log serves every case, so it is cleared before each box.
    Log.Clear();
    ShowMessage(C.Text);
    EXPECT_EQ(Log.Texts(), std::vector<std::string>{C.Shown}) << C.Shown;
    EXPECT_EQ(DialogText(C.Text), C.Shown);
  }
}

TEST(Dialogs, TheDefaultHandlerShowsAnExceptionsTextOnCleanLines) {
  TMessageLog Log;
  try {
    throw platform::rtl::Exception("no database connection: refused\n\tIs the server running?\n");
  } catch (...) {
    // Called inside the catch, so the handler has an exception in flight whose message it can
    // show.
    Application()->HandleException(nullptr);
  }
  EXPECT_EQ(Log.Texts(),
            std::vector<std::string>{"no database connection: refused\nIs the server running?"});
}

}  // namespace
