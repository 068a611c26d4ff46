#pragma once

class QCoreApplication;

namespace davad::theme {

// Puts Qt's own texts (the buttons of message boxes and input dialogs, the
// context menus of text fields) into Russian, from the copy the resource
// collection carries. Returns false when that copy cannot be read; the
// texts then stay English.
bool installQtTranslation(QCoreApplication& app);

}  // namespace davad::theme
