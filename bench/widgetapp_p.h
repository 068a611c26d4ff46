#pragma once

// The application object of the benchmarks that show the client's window, set
// up as the client sets itself up; offscreen where there is no display.

#include <QApplication>
#include <QStyleFactory>

#include "ui/shell/appearance.h"
#include "ui/theme/fonts.h"

namespace davad::bench {

// Made on the first call, with `name` as the program's name.
inline QApplication& widgetApplication(const char* name) {
  static int argc = 1;
  static QByteArray program(name);
  static char* argv[] = {program.data(), nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QApplication(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    theme::loadFonts();
    QApplication::setFont(theme::font(13, 400));
    ui::applyAppearance(*made);
    return made;
  }();
  return *app;
}

}  // namespace davad::bench
