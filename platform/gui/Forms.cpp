#include "platform/gui/Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPalette>
#include <cstdio>
#include <memory>

#include "platform/gui/Dialogs.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/StdCtrls.h"
#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/TypInfo.h"

namespace platform::gui {

namespace {

TApplication* gApplication = nullptr;

QColor ToQColor(TColor Color) {
  if ((static_cast<uint32_t>(Color) & 0xFF000000u) == 0xFF000000u) {
    const QPalette palette = QApplication::palette();
    return palette.color(Color == clWindow ? QPalette::Base : QPalette::Button);
  }
  return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

// Shows the exception being handled; nothing may escape, since callers sit between the
// toolkit's event loop and the program.
void ShowCurrentException(TApplication* App) noexcept {
  if (!std::current_exception()) return;  // called outside a catch block: nothing to show
  std::string text;
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      text = e.what();
      if (App) return App->ShowException(e);
    } catch (...) {
      text = "Unknown exception";
      if (App) return App->ShowException(rtl::Exception(text));
    }
    ShowMessageBox({std::string(), text, TMsgDlgType::mtError});
  } catch (...) {
    std::fprintf(stderr, "%s\n", text.empty() ? "Unknown exception" : text.c_str());
  }
}

}  // namespace

// The form's window: a user's close goes to the form like Close does.
class TFormWidget : public QWidget {
 public:
  explicit TFormWidget(TForm* Form) : FForm(Form) {}

 protected:
  void closeEvent(QCloseEvent* Event) override {
    Event->ignore();  // the form hides itself
    Dispatch(FForm, [this] { FForm->Close(); });
  }

 private:
  TForm* FForm;
};

// ---- TForm ------------------------------------------------------------------------------

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner, new TFormWidget(this)) {
  SetVisible(false);
  SetColor(FColor);
}

TForm::~TForm() {
  if (gApplication != nullptr && gApplication->FMainForm == this) gApplication->FMainForm = nullptr;
}

void TForm::SetCaption(const std::string& Value) {
  FCaption = Value;
  Widget()->setWindowTitle(ToQString(Value));
}

void TForm::SetColor(TColor Value) {
  FColor = Value;
  if (QApplication::instance() == nullptr) return;
  QPalette palette = Widget()->palette();
  palette.setColor(QPalette::Window, ToQColor(Value));
  Widget()->setPalette(palette);
  Widget()->setAutoFillBackground(true);
}

void TForm::Close() {
  Hide();
  if (gApplication != nullptr) gApplication->FormClosed(this);
}

void TForm::AfterConstruction() {
  Loaded();
  Dispatch(this, [this] {
    if (OnCreate) OnCreate(this);
  });
}

void TForm::ApplyBounds() {
  // Left and Top place the window's frame on the screen; Width and Height its inside.
  Widget()->move(Left(), Top());
  Widget()->resize(Width(), Height());
}

// ---- TApplication -----------------------------------------------------------------------

struct TApplication::TToolkit {
  std::unique_ptr<QApplication> Owned;
};

TApplication::TApplication(int& Argc, char** Argv) : TComponent(nullptr) {
  RTL_ASSERT(gApplication == nullptr, "TApplication.Create: Application = nil");
  FToolkit = std::make_unique<TToolkit>();
  // A toolkit application made by the host (a test program) is shared, not replaced.
  if (QApplication::instance() == nullptr)
    FToolkit->Owned = std::make_unique<QApplication>(Argc, Argv);
  FTitle = FromQString(QCoreApplication::applicationName());
  gApplication = this;
  rtl::SetApplicationComponent(this);
}

TApplication::~TApplication() {
  // The forms go first: their widgets need the toolkit.
  DestroyComponents();
  FMainForm = nullptr;
  gApplication = nullptr;
  rtl::SetApplicationComponent(nullptr);
  FToolkit.reset();
}

void TApplication::Initialize() {
  // Only closing the main form ends the loop, not closing the last of several windows.
  QApplication::setQuitOnLastWindowClosed(false);
}

void TApplication::Run() {
  if (FMainForm == nullptr) return;
  FMainForm->Show();
  if (FTerminated) return;
  QApplication::exec();
}

void TApplication::Terminate() {
  FTerminated = true;
  QCoreApplication::quit();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::FormClosed(TForm* Form) {
  if (Form == FMainForm) Terminate();
}

void TApplication::HandleException(TObject*) { ShowCurrentException(this); }

void TApplication::ShowException(const std::exception& E) {
  ShowMessageBox({FTitle, E.what(), TMsgDlgType::mtError});
}

TApplication* Application() { return gApplication; }

void HandleException(TObject* Sender) {
  if (gApplication != nullptr)
    gApplication->HandleException(Sender);
  else
    ShowCurrentException(nullptr);
}

void RegisterFormsClasses() {
  rtl::RegisterClass(TForm::StaticClassInfo(),
                     {rtl::StringProperty<TForm>("Caption", &TForm::Caption, &TForm::SetCaption)});
}

void RegisterGuiClasses() {
  rtl::RegisterRtlClasses();
  RegisterControlsClasses();
  RegisterStdCtrlsClasses();
  RegisterFormsClasses();
}

}  // namespace platform::gui
