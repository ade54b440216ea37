// The translator on a real window of the GUI layer, shown offscreen: the window's texts are
// scanned through the type information and a language is written back into the widgets.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <memory>

#include "FormsFixture.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GuiTestApplication.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/StdCtrls.h"
#include "translator/forms/TranslatedStrings.h"
#include "translator/forms/Translator.h"
#include "translator/forms/TranslatorComponent.h"
#include "translator/forms/TranslatorFields.h"
#include "translator/rows/DataRow.h"
#include "translator/values/StandardTypes.h"

namespace translator {
namespace {

using namespace platform::gui;
using testing::AddProperty;

TEST(TranslatorWindow, ScansAndTranslatesTheTextsOfARealWindow) {
  RegisterGuiClasses();
  // The label, button and translator below are made with the form as their owner, and the test
  // never deletes them itself.
  std::unique_ptr<TForm> Form(CreateForm<TForm>(nullptr));
  Form->SetName("FRMPortero");
  Form->SetCaption("Portero");
  auto* Label = new TLabel(Form.get());
  Label->SetName("Label1");
  Label->SetParent(Form.get());
  Label->SetCaption("Usuario");
  auto* Button = new TButton(Form.get());
  Button->SetName("Button1");
  Button->SetParent(Form.get());
  Button->SetCaption("Autenticar DB");
  auto* Translator = new TTranslator(Form.get(), {"Espanol", "English"});
  Translator->SetName("Translator1");
  // The translator is set as its own server.
  Translator->SetServer(Translator);
  TTranslatedStrings& Strings = Translator->Strings();
  AddProperty(Strings, "TForm", "Caption", false, false);
  AddProperty(Strings, "TControl", "Caption", true, false);  // labels, buttons and check boxes
  Form->Show();

  // The scan finds three captions: the form's (through the TForm entry) and the label's and
  // button's (through the TControl entry), so the storage holds three rows.
  Strings.Synchronize();
  EXPECT_EQ(Strings.GetStringsStorage()->GetRowListCount(), 3);
  // Each row is located by the translator's GUID, the component's name and the property name.
  const std::string GUID = GetTranslatorGUID(Translator);
  auto RowOf = [&](const char* Component) {
    return Strings.GetStringsStorage()->LocateRow({GUID, Component, "Caption"});
  };
  ASSERT_NE(RowOf("Button1"), nullptr);
  // After the scan, the cell of language 1 holds the text the button showed in the window.
  EXPECT_EQ(RowOf("Button1")->GetFieldAsString(Strings.GetLanguageField(1)), "Autenticar DB");
  EXPECT_EQ(RowOf("Label1")->GetFieldAsString(UnitField), "Forms");

  // Editing the current language's cell shows the text in the window at once.
  Translator->SetLanguageIndex(1);
  EXPECT_EQ(RowOf("Label1")->SetFieldValueEx(Strings.GetLanguageField(1)->DisplayField(),
                                             StringValue("User"), saNoOverwrite),
            srOk);
  EXPECT_EQ(FromQString(qobject_cast<QLabel*>(WidgetOf(*Label))->text()), "User");

  RowOf("Button1")->SetFieldValue(Strings.GetLanguageField(1), StringValue("Authenticate"));
  // The button's row and the form's row are both marked for translation before ApplyLanguage
  // writes language 1 into the window.
  RowOf("Button1")->SetFieldValue(TranslateField, *TrueValue);
  RowOf("FRMPortero")->SetFieldValue(Strings.GetLanguageField(1), StringValue("Gatekeeper"));
  RowOf("FRMPortero")->SetFieldValue(TranslateField, *TrueValue);
  ApplyLanguage(Translator, 1);
  EXPECT_EQ(FromQString(qobject_cast<QAbstractButton*>(WidgetOf(*Button))->text()), "Authenticate");
  EXPECT_EQ(FromQString(WidgetOf(*Form)->windowTitle()), "Gatekeeper");
  // Going back to language 0 brings back the scanned texts in the widgets.
  ApplyLanguage(Translator, 0);
  EXPECT_EQ(FromQString(qobject_cast<QLabel*>(WidgetOf(*Label))->text()), "Usuario");
  // The component's Caption property is checked as well as the Qt widget.
  EXPECT_EQ(Button->Caption(), "Autenticar DB");
}

}  // namespace
}  // namespace translator
