#include "ui/shell/shell.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include "app/appcontroller.h"
#include "ui/shell/trayhost.h"
#include "ui/theme/uistate.h"
#include "update/updateinstaller.h"
#include "update/updater.h"

namespace davad::ui {

Shell::Shell(QObject* parent)
    : QObject(parent),
      m_controller(std::make_unique<AppController>()),
      m_tray(std::make_unique<TrayHost>(m_controller.get())) {
  QCoreApplication* app = QCoreApplication::instance();
  connect(m_tray.get(), &TrayHost::quitRequested, app, &QCoreApplication::quit);
  // No window shows the notices yet: errors reach the user in the tray.
  connect(m_controller.get(), &AppController::notice, m_tray.get(),
          [this](const QString& text, bool isError) {
            if (isError)
              m_tray->showError(text);
          });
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
