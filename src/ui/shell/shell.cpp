#include "ui/shell/shell.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include "app/appcontroller.h"
#include "ui/theme/uistate.h"
#include "update/updateinstaller.h"
#include "update/updater.h"

namespace davad::ui {

Shell::Shell(QObject* parent) : QObject(parent), m_controller(std::make_unique<AppController>()) {
  QCoreApplication* app = QCoreApplication::instance();
  // The controller has written its resume marker by now: it connected first.
  connect(m_controller->installer(), &UpdateInstaller::quitRequested, app,
          [app] { QTimer::singleShot(0, app, &QCoreApplication::quit); });
  restoreUpdateState();
  Updater* updater = m_controller->updater();
  connect(updater, &Updater::finished, app, [updater] {
    uiState()->setValue(QStringLiteral("update/lastCheck"), updater->lastCheck().toString(Qt::ISODate));
    uiState()->setValue(QStringLiteral("update/lastStatus"), updater->lastCheckText());
  });
  updater->startSchedule();
  connect(app, &QCoreApplication::aboutToQuit, m_controller.get(), &AppController::shutdown);
}

Shell::~Shell() = default;

void Shell::restoreUpdateState() {
  const QDateTime when =
      QDateTime::fromString(uiState()->value(QStringLiteral("update/lastCheck")).toString(), Qt::ISODate);
  m_controller->updater()->restoreLastCheck(when,
                                            uiState()->value(QStringLiteral("update/lastStatus")).toString());
}

}  // namespace davad::ui
