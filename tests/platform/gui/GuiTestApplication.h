// The application object every GUI test program needs, made once before the first test and
// freed after the last (the toolkit allows one per process). Include from exactly one
// source file of a test program.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/gui/Forms.h"

namespace gui_test {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    App = std::make_unique<platform::gui::TApplication>(Argc, Argv);
    App->Initialize();
  }
  void TearDown() override { App.reset(); }

 private:
  int Argc = 1;
  char Name[16] = "velmora-test";
  char* Argv[2] = {Name, nullptr};
  std::unique_ptr<platform::gui::TApplication> App;
};

inline ::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace gui_test
