#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/appcontroller.h"
#include "fakecores.h"
#include "platform/testhooks_p.h"
#include "testmain.h"
#include "ui/pages/adddialog.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/shell.h"
#include "ui/shell/startup.h"
#include "ui/shell/trayhost.h"
#include "waits.h"

// The whole client in this process, driven like a user would: started with a
// temporary data folder and a fake core, it gets a share link from a second
// start, connects in proxy mode and quits when a third start says "--quit".
// The checks run after the client's own main has returned.

using namespace davad;
using namespace davad::ui;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QString kShare = u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@127.0.0.1:443?security=tls#E2E"_s;

struct Outcome {
  QStringList failures;
  QStringList reached;
  int handOverExit = -1;
  int quitExit = -1;
} g_outcome;

Shell* shell() {
  return qApp->findChild<Shell*>();
}

// Runs each step when its condition holds, polling; fails the run when a step waits too long.
class Driver : public QObject {
 public:
  struct Step {
    QString name;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  explicit Driver(QObject* parent) : QObject(parent) {
    m_poll.setObjectName(u"endToEndPoll"_s);
    m_poll.setInterval(20);
    connect(&m_poll, &QTimer::timeout, this, &Driver::poll);
  }

  void run(QList<Step> steps) {
    m_steps = std::move(steps);
    m_clock.start();
    m_poll.start();
  }

 private:
  void poll() {
    if (m_busy || m_steps.isEmpty())
      return;
    const Step& step = m_steps.first();
    if (!step.ready()) {
      if (m_clock.elapsed() > kWaitMs) {
        const AppController& controller = shell()->controller();
        g_outcome.failures << u"gave up waiting for: "_s + step.name + u" (status "_s +
                                  QString::number(int(controller.status())) + u", "_s +
                                  controller.statusText() + u")"_s;
        m_steps.clear();
        QCoreApplication::exit(2);
      }
      return;
    }
    const Step current = m_steps.takeFirst();
    g_outcome.reached << current.name;
    m_clock.restart();
    // An action may open a modal dialog: polling goes on inside it.
    m_busy = true;
    current.act();
    m_busy = false;
  }

  QTimer m_poll;
  QElapsedTimer m_clock;
  QList<Step> m_steps;
  bool m_busy = false;
};

QProcess* startClient(const QStringList& arguments, int* exitCode) {
  auto* process = new QProcess(qApp);
  QObject::connect(process, &QProcess::finished, process, [exitCode](int code) { *exitCode = code; });
  process->start(QStringLiteral(DAVAD_CLIENT_EXE), arguments);
  return process;
}

bool windowSays(const QString& text) {
  const MainWindow* window = shell() ? shell()->window() : nullptr;
  if (!window || !window->isVisible())
    return false;
  for (const QLabel* label : window->findChildren<QLabel*>())
    if (label->isVisible() && label->text().contains(text))
      return true;
  return false;
}

bool traySays(const QString& text) {
  auto* icon = shell() ? shell()->tray().findChild<QSystemTrayIcon*>() : nullptr;
  return icon && icon->toolTip().contains(text);
}

void drive() {
  auto* driver = new Driver(qApp);
  driver->run({
      {u"first window"_s, [] { return shell() && shell()->window() && shell()->window()->isVisible(); },
       [] { startClient({kShare}, &g_outcome.handOverExit); }},
      {u"add dialog with the handed-over link"_s,
       [] {
         auto* dialog = qobject_cast<AddDialog*>(QApplication::activeModalWidget());
         return dialog && dialog->text() == kShare;
       },
       [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); }},
      {u"imported server"_s, [] { return shell()->controller().profiles().size() == 1; },
       [] {
         AppController& controller = shell()->controller();
         controller.updateSettings(QJsonObject{{u"mode"_s, u"proxy"_s}});
         controller.selectProfile(controller.profiles().first().id);
         controller.toggleConnection();
         // The import left the servers page in front; the status is on the home page.
         shell()->window()->setCurrentPage(MainWindow::Home);
       }},
      {u"Connected in the window and the tray"_s,
       [] {
         return shell()->controller().status() == ConnStatus::Connected && windowSays(u"Подключено"_s) &&
                (!QSystemTrayIcon::isSystemTrayAvailable() || traySays(u"Подключено"_s));
       },
       [] { startClient({u"--quit"_s}, &g_outcome.quitExit); }},
  });
}

void driveWhenStarted() {
  // Only the running instance's application; hand-over children are other processes.
  // Not qApp: with the widgets header it is already a cast to QApplication.
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
      drive();
  });
}
Q_COREAPP_STARTUP_FUNCTION(driveWhenStarted)

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

  int m_exitCode;

 public:
  explicit EndToEndTest(int exitCode) : m_exitCode(exitCode) {}

 private Q_SLOTS:
  void ranToTheEnd() {
    QVERIFY2(g_outcome.failures.isEmpty(), qPrintable(g_outcome.failures.join(u"; "_s)));
    QCOMPARE(g_outcome.reached.size(), 4);
    QCOMPARE(m_exitCode, 0);
  }

  void leftItsFilesBehind() {
    QVERIFY(QFile::exists(dataPath(u"store.dat"_s)));
    QVERIFY(QFile::exists(dataPath(u"ui.ini"_s)));
    QVERIFY(!QFile::exists(dataPath(u"instance.lock"_s)));
    // The normal shut-down put the system proxy back.
    QVERIFY(!QSettings(dataPath(u"state.ini"_s), QSettings::IniFormat).value(u"proxy/ours"_s).toBool());
  }
};

int main(int argc, char** argv) {
  prepareEnvironment();
  const QString dataDir = qEnvironmentVariable("DAVAD_DATA_DIR");
  if (!installFakeCores(dataDir + u"/cores"_s))
    return 1;
  platform::testhooks::setProgramFilePath(dataDir + u"/davad"_s);
  // The one-time service question is not part of this run.
  QSettings(dataDir + u"/ui.ini"_s, QSettings::IniFormat).setValue(u"service/offered"_s, true);
  const int exitCode = qMain(1, argv);
  QCoreApplication app(argc, argv);
  EndToEndTest test(exitCode);
  return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
