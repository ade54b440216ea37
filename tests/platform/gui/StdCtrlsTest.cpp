#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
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

TEST(Edit, TextCrossesTheToolkitAsUtf8) {
  TEdit edit(nullptr);
  EXPECT_EQ(edit.Text(), "");
  for (const std::string text : {"usuario", "Jos\xC3\xA9 N\xC3\xBA\xC3\xB1\x65z", " a b ", ""}) {
    edit.SetText(text);
    EXPECT_EQ(edit.Text(), text);
    EXPECT_EQ(edit.DisplayText(), text);
  }
}

TEST(Edit, PasswordCharShowsOneMaskPerTypedCharacter) {
  TEdit edit(nullptr);
  edit.SetPasswordChar('*');
  QTest::keyClicks(static_cast<QLineEdit*>(WidgetOf(edit)), "s3cret");
  EXPECT_EQ(edit.Text(), "s3cret");
  EXPECT_EQ(edit.DisplayText(), "******");
  // One mask per character, not per byte of its UTF-8 form.
  edit.SetText("cl\xC3\xA1ve");
  EXPECT_EQ(edit.DisplayText(), "*****");
  edit.SetText("");
  EXPECT_EQ(edit.DisplayText(), "");

  edit.SetText("abc");
  edit.SetPasswordChar('#');
  EXPECT_EQ(edit.DisplayText(), "###");
  edit.SetPasswordChar('\0');
  EXPECT_EQ(edit.DisplayText(), "abc");
}

TEST(Label, CaptionIsPlainTextNeverMarkup) {
  TLabel label(nullptr);
  label.SetCaption("<b>Nombre</b>");
  EXPECT_EQ(label.Caption(), "<b>Nombre</b>");
  EXPECT_EQ(static_cast<QLabel*>(WidgetOf(label))->textFormat(), Qt::PlainText);
}

// A label whose caption, in the font at hand, needs more than the width the form gave it
// takes the room from the control beside it once the form is complete: that control keeps
// the form's gap to the caption (8 pixels of a wider one) and its own right edge, also when
// the font grows later. Controls of other rows, and a caption with room enough, change
// nothing.
TEST(Label, ACaptionThatNeedsMoreRoomTakesItFromTheControlBesideIt) {
  auto Form = std::unique_ptr<TForm>(CreateForm<TForm>(nullptr));
  const auto Place = [&](auto* Control, int Left, int Top, int Width, int Height) {
    Control->SetParent(Form.get());
    Control->SetBounds(Left, Top, Width, Height);
    return Control;
  };
  auto* Short = Place(new TLabel(Form.get()), 24, 48, 37, 13);
  Short->SetCaption("Nombre");
  auto* Long = Place(new TLabel(Form.get()), 24, 144, 48, 13);
  Long->SetCaption("Seguridad");
  // Made after the labels, as a form declares them.
  auto* NameEdit = Place(new TEdit(Form.get()), 80, 40, 241, 21);
  auto* Edit = Place(new TEdit(Form.get()), 80, 144, 161, 21);
  auto* Below = Place(new TEdit(Form.get()), 80, 176, 161, 21);
  Form->Font().SetSize(12);  // wider than the 48 pixels "Seguridad" was given
  ASSERT_GT(Long->Width(), 48);
  EXPECT_EQ((std::vector<int>{Edit->Left(), Edit->Width()}), (std::vector<int>{80, 161}))
      << "the form is not complete yet";
  Form->AfterConstruction();
  EXPECT_EQ(Edit->Left(), Long->Left() + Long->Width() + 8);
  EXPECT_EQ(Edit->Left() + Edit->Width(), 241);
  EXPECT_EQ((std::vector<int>{Below->Left(), Below->Width()}), (std::vector<int>{80, 161}));
  // Of a wide gap the caption keeps 8 pixels.
  EXPECT_EQ(NameEdit->Left(), std::max(80, Short->Left() + Short->Width() + 8));
  EXPECT_EQ(NameEdit->Left() + NameEdit->Width(), 321);

  Form->Font().SetSize(16);
  EXPECT_EQ(Edit->Left(), Long->Left() + Long->Width() + 8);
  EXPECT_EQ(Edit->Left() + Edit->Width(), 241);
  // Back to a font that fits: the edit is back where the form put it.
  Form->Font().SetSize(6);
  EXPECT_EQ((std::vector<int>{Edit->Left(), Edit->Width()}), (std::vector<int>{80, 161}));
  // The edit goes first: the label forgets it.
  delete Edit;
  Form->Font().SetSize(16);
  EXPECT_EQ((std::vector<int>{Below->Left(), Below->Width()}), (std::vector<int>{80, 161}));
}

TEST(Label, AutoSizeFollowsCaptionAndFont) {
  TLabel label(nullptr);
  label.SetBounds(24, 48, 37, 13);
  label.SetCaption("Nombre");
  const QFontMetrics metrics(WidgetOf(label)->font());
  EXPECT_EQ(label.Left(), 24);
  EXPECT_EQ(label.Top(), 48);
  EXPECT_EQ(label.Width(), metrics.horizontalAdvance("Nombre"));
  EXPECT_EQ(label.Height(), metrics.height());
  EXPECT_EQ(WidgetOf(label)->width(), label.Width());

  const int width = label.Width();
  label.Font().SetSize(16);
  EXPECT_GT(label.Width(), width);

  label.SetAutoSize(false);
  label.SetBounds(24, 48, 37, 13);
  label.SetCaption("Seguridad");
  EXPECT_EQ(label.Width(), 37);
}

TEST(Label, WindowsDialogFaceIsShownInASansFace) {
  TLabel label(nullptr);
  ASSERT_EQ(label.Font().Name(), "MS Sans Serif");
  const QString family = QFontInfo(WidgetOf(label)->font()).family();
  EXPECT_TRUE(family.contains("Sans")) << family.toStdString();
  EXPECT_FALSE(family.contains("Serif") && !family.contains("Sans")) << family.toStdString();
  EXPECT_EQ(QFontInfo(WidgetOf(label)->font()).pixelSize(), 11);
}

TEST(CheckBox, StartsUncheckedAndAClickToggles) {
  TCheckBox box(nullptr);
  box.SetCaption("SSL");
  EXPECT_EQ(box.Caption(), "SSL");
  EXPECT_FALSE(box.Checked());
  box.SimulateClick();
  EXPECT_TRUE(box.Checked());
  box.SetChecked(false);
  EXPECT_FALSE(box.Checked());
}

struct Button : ::testing::Test {
  TButton Control{nullptr};
  int Clicks = 0;
  TObject* LastSender = nullptr;
};

TEST_F(Button, AUserClickRunsOnClickWithTheButtonAsSender) {
  Control.SetCaption("Autenticar");
  Control.OnClick = [this](TObject* Sender) {
    ++Clicks;
    LastSender = Sender;
  };
  TMessageLog log;
  Control.SimulateClick();
  Control.Click();
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(LastSender, &Control);
  EXPECT_TRUE(log.Boxes().empty());
}

TEST_F(Button, ExceptionOfAUserClickGoesToTheDefaultHandler) {
  Control.OnClick = [](TObject*) { throw platform::rtl::EConvertError("'x' is not valid"); };
  TMessageLog log;
  Control.SimulateClick();  // returns: the command ends, the program goes on
  ASSERT_EQ(log.Boxes().size(), 1u);
  EXPECT_EQ(log.Boxes()[0].Text, "'x' is not valid");
  EXPECT_EQ(log.Boxes()[0].Type, TMsgDlgType::mtError);

  // Called from code, the click raises to its caller like any other call.
  EXPECT_THROW(Control.Click(), platform::rtl::EConvertError);
  EXPECT_EQ(log.Boxes().size(), 1u);
}

TEST_F(Button, ACaptionThatNeedsMoreRoomWidensTheButtonToTheRight) {
  Control.SetBounds(248, 144, 75, 25);
  Control.SetCaption("OK");
  EXPECT_EQ(Control.Width(), 75) << "room enough: the width given";
  const int Text = QFontMetrics(WidgetOf(Control)->font()).horizontalAdvance("OK");
  EXPECT_GT(Control.CaptionWidth(), Text) << "margins and frame come on top of the text";

  Control.SetCaption("Autenticar contra el directorio");
  EXPECT_GT(Control.Width(), 75);
  EXPECT_EQ(Control.Width(), Control.CaptionWidth());
  EXPECT_EQ(WidgetOf(Control)->width(), Control.Width());
  EXPECT_EQ((std::vector<int>{Control.Left(), Control.Top(), Control.Height()}),
            (std::vector<int>{248, 144, 25}));

  // A larger font needs more room still.
  const int Before = Control.Width();
  Control.Font().SetSize(14);
  EXPECT_GT(Control.Width(), Before);
  EXPECT_EQ(Control.Width(), Control.CaptionWidth());
}

TEST_F(Button, DisabledButtonIgnoresAUserClick) {
  Control.OnClick = [this](TObject*) { ++Clicks; };
  Control.SetEnabled(false);
  Control.SimulateClick();
  EXPECT_EQ(Clicks, 0);
  EXPECT_FALSE(Control.Enabled());
}

}  // namespace
