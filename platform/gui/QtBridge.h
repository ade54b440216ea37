// The toolkit side of the GUI layer, for the layer's own sources and its tests only: the
// widget behind a control, text conversion, and the guard around every call from the
// toolkit into the program.
#pragma once

#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

namespace platform::gui {

QWidget* WidgetOf(const TControl& Control);

// Texts cross into the toolkit as UTF-8.
inline QString ToQString(std::string_view Text) {
  return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}
inline std::string FromQString(const QString& Text) { return Text.toUtf8().toStdString(); }

// Runs a handler the toolkit calls. No exception may cross the toolkit's event loop, so one
// that escapes the handler goes to the application's default handler and the command ends.
template <class Fn>
void Dispatch(TObject* Sender, Fn&& Handler) noexcept {
  try {
    Handler();
  } catch (...) {
    HandleException(Sender);
  }
}

}  // namespace platform::gui
