#include "shelldriver.h"

#include <QApplication>
#include <QSettings>
#include <QtTest>

#include "app/appcontroller.h"
#include "fakecores.h"
#include "platform/testhooks_p.h"
#include "testmain.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/shell.h"
#include "ui/shell/startup.h"
#include "waits.h"

namespace davad::test {

ui::Shell* runningShell() {
  return qApp->findChild<ui::Shell*>();
}

ShellDriver::ShellDriver(DriveOutcome* outcome, QObject* parent) : QObject(parent), m_outcome(outcome) {
  m_poll.setObjectName(QStringLiteral("shellDriverPoll"));
  m_poll.setInterval(20);
  connect(&m_poll, &QTimer::timeout, this, &ShellDriver::poll);
}

void ShellDriver::run(QList<Step> steps) {
  m_steps = std::move(steps);
  m_clock.start();
  m_poll.start();
}

void ShellDriver::poll() {
  if (m_busy || m_steps.isEmpty())
    return;
  const Step& step = m_steps.first();
  if (!step.ready()) {
    if (m_clock.elapsed() > kWaitMs) {
      QString status;
      if (ui::Shell* shell = runningShell())
        status = QStringLiteral(" (status %1, %2)")
                     .arg(int(shell->controller().status()))
                     .arg(shell->controller().statusText());
      m_outcome->failures << QStringLiteral("gave up waiting for: ") + step.name + status;
      m_steps.clear();
      QCoreApplication::exit(2);
    }
    return;
  }
  const Step current = m_steps.takeFirst();
  m_outcome->reached << current.name;
  m_clock.restart();
  // An action may open a modal dialog: polling goes on inside it.
  m_busy = true;
  current.act();
  m_busy = false;
}

void whenClientStarted(void (*drive)()) {
  // Not qApp: with the widgets header it is already a cast to QApplication.
  QTimer::singleShot(0, QCoreApplication::instance(), [drive] {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
      drive();
  });
}

int runClientHere(char** argv, const std::function<bool()>& prepare) {
  prepareEnvironment();
  const QString dataDir = qEnvironmentVariable("DAVAD_DATA_DIR");
  if (!installFakeCores(dataDir + QStringLiteral("/cores")) || (prepare && !prepare()))
    return 1;
  platform::testhooks::setProgramFilePath(dataDir + QStringLiteral("/davad"));
  // The one-time service question is not part of these runs.
  QSettings(dataDir + QStringLiteral("/ui.ini"), QSettings::IniFormat)
      .setValue(QStringLiteral("service/offered"), true);
  return ui::qMain(1, argv);
}

void verifyEndedCleanly(const DriveOutcome& outcome, int steps, int exitCode) {
  QVERIFY2(outcome.failures.isEmpty(), qPrintable(outcome.failures.join(QStringLiteral("; "))));
  QCOMPARE(outcome.reached.size(), steps);
  QCOMPARE(exitCode, 0);
  QVERIFY(!QFile::exists(dataPath(QStringLiteral("instance.lock"))));
  // The normal shut-down put the system proxy back.
  QVERIFY(!QSettings(dataPath(QStringLiteral("state.ini")), QSettings::IniFormat)
               .value(QStringLiteral("proxy/ours"))
               .toBool());
}

}  // namespace davad::test
