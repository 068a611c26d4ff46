// The start-up benchmark's baseline: a QApplication with one empty window,
// linked with Qt Widgets only. It quits once the window is shown; with
// "--idle" it reports its resident memory first.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstring>

#include "childreport_p.h"

int main(int argc, char** argv) {
  const bool idle = argc > 1 && std::strcmp(argv[1], "--idle") == 0;
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  app.installEventFilter(new davad::bench::FirstShow(
      [idle](QWidget*) {
        QTimer::singleShot(0, qApp, [idle] {
          if (idle)
            davad::bench::writeMemory();
          QCoreApplication::quit();
        });
      },
      &app));
  QWidget window;
  window.resize(430, 800);
  window.show();
  return QApplication::exec();
}
