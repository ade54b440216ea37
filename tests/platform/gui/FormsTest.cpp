#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "GuiTestApplication.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/StdCtrls.h"

using namespace platform::gui;

namespace {

// A form whose OnCreate is its own method, set in the constructor as a form class does.
class TSampleForm : public TForm {
 public:
  explicit TSampleForm(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Sample");
    SetBounds(496, 249, 342, 254);
    Edit = new TEdit(this);
    Edit->SetParent(this);
    OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  }
  void FormCreate(TObject* Sender) {
    CreateSender = Sender;
    EditAtCreate = Edit->Text();
    if (!Failure.empty()) throw platform::rtl::Exception(Failure);
    Edit->SetText("created");
  }

  TEdit* Edit;
  TObject* CreateSender = nullptr;
  std::string EditAtCreate = "unset";
  static inline std::string Failure;
};

struct Forms : ::testing::Test {
  TMessageLog Log;
  void TearDown() override { TSampleForm::Failure.clear(); }
};

TEST_F(Forms, CreateFormRunsOnCreateOnTheCompleteForm) {
  std::unique_ptr<TSampleForm> form(CreateForm<TSampleForm>(nullptr));
  EXPECT_EQ(form->CreateSender, form.get());
  EXPECT_EQ(form->EditAtCreate, "");
  EXPECT_EQ(form->Edit->Text(), "created");
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(Log.Boxes().empty());
  EXPECT_EQ(WidgetOf(*form)->windowTitle().toStdString(), "Sample");
  EXPECT_EQ(WidgetOf(*form)->pos(), QPoint(496, 249));
  EXPECT_EQ(WidgetOf(*form)->size(), QSize(342, 254));
}

TEST_F(Forms, OnCreateErrorIsShownAndTheFormStays) {
  TSampleForm::Failure = "Connection refused";
  std::unique_ptr<TSampleForm> form(CreateForm<TSampleForm>(nullptr));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(Log.Texts(), std::vector<std::string>{"Connection refused"});
  EXPECT_EQ(Log.Boxes()[0].Caption, Application()->Title());
  EXPECT_EQ(form->Edit->Text(), "");  // OnCreate stopped at the error
  form->Show();
  EXPECT_TRUE(WidgetOf(*form)->isVisible());
}

TEST_F(Forms, ApplicationOwnsItsFormsAndTheFirstIsTheMainForm) {
  // A second application object is not allowed; the test program's is shared, and every
  // test leaves it without a main form.
  TApplication& app = *Application();
  ASSERT_EQ(app.MainForm(), nullptr);
  TSampleForm* first = nullptr;
  TSampleForm* second = nullptr;
  app.CreateForm(first);
  app.CreateForm(second);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Owner(), &app);
  EXPECT_EQ(app.MainForm(), first);
  // Freeing the main form clears it instead of leaving a dangling main form.
  delete first;
  EXPECT_EQ(app.MainForm(), nullptr);
  delete second;
}

TEST_F(Forms, RunShowsTheMainFormAndEndsWhenItIsClosed) {
  TApplication& app = *Application();
  TSampleForm* form = nullptr;
  app.CreateForm(form);
  ASSERT_EQ(app.MainForm(), form);
  bool shownInLoop = false;
  // Posted events run once the loop is up: check the window, then close it as a user would.
  QTimer::singleShot(0, [&] {
    shownInLoop = WidgetOf(*form)->isVisible();
    WidgetOf(*form)->close();
  });
  app.Run();
  EXPECT_TRUE(shownInLoop);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(form->Visible());
  delete form;
  EXPECT_EQ(app.MainForm(), nullptr);
}

TEST(Application, OnlyOneLivesAtATime) {
  int argc = 1;
  char name[] = "second";
  char* argv[] = {name, nullptr};
  EXPECT_THROW(TApplication(argc, argv), platform::rtl::EAssertionFailed);
  EXPECT_NE(Application(), nullptr);
}

struct NotAnException {};

TEST_F(Forms, HandleExceptionShowsEveryKindAndNeverRaises) {
  struct Case {
    std::function<void()> raise;
    const char* text;
  };
  const Case cases[] = {
      {[] { throw platform::rtl::EConvertError("'' is not a valid integer value"); },
       "'' is not a valid integer value"},
      {[] { throw std::runtime_error("library failure"); }, "library failure"},
      {[] { throw NotAnException{}; }, "Unknown exception"},
  };
  for (const Case& c : cases) {
    Log.Clear();
    try {
      c.raise();
    } catch (...) {
      HandleException(nullptr);
    }
    EXPECT_EQ(Log.Texts(), std::vector<std::string>{c.text});
  }
  // A failing box is swallowed: the handler sits between the event loop and the program.
  SetMessageSink([](const TMessageBox&) { throw std::runtime_error("no display"); });
  try {
    throw std::runtime_error("x");
  } catch (...) {
    EXPECT_NO_THROW(HandleException(nullptr));
  }
  HandleException(nullptr);  // outside a catch block: nothing to show, no crash
}

TEST(Dialogs, ShowMessageIsAPlainBoxWithTheApplicationTitle) {
  TMessageLog log;
  ShowMessage("autenticado con exito");
  ASSERT_EQ(log.Boxes().size(), 1u);
  EXPECT_EQ(log.Boxes()[0].Text, "autenticado con exito");
  EXPECT_EQ(log.Boxes()[0].Caption, Application()->Title());
  EXPECT_EQ(log.Boxes()[0].Type, TMsgDlgType::mtCustom);
}

TEST(Dialogs, NestedLogsRestoreTheOuterSink) {
  TMessageLog outer;
  {
    TMessageLog inner;
    ShowMessage("inner");
    EXPECT_EQ(inner.Texts(), std::vector<std::string>{"inner"});
  }
  ShowMessage("outer");
  EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer"});
}

}  // namespace
