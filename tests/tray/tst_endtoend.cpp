#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QtTest>

#include "app/appcontroller.h"
#include "freeport.h"
#include "shelldriver.h"
#include "testmain.h"
#include "ui/pages/adddialog.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/shell.h"
#include "ui/shell/trayhost.h"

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

DriveOutcome g_outcome;
int g_handOverExit = -1;
int g_quitExit = -1;

QProcess* startClient(const QStringList& arguments, int* exitCode) {
  auto* process = new QProcess(qApp);
  QObject::connect(process, &QProcess::finished, process, [exitCode](int code) { *exitCode = code; });
  process->start(QStringLiteral(DAVAD_CLIENT_EXE), arguments);
  return process;
}

bool windowSays(const QString& text) {
  const MainWindow* window = runningShell() ? runningShell()->window() : nullptr;
  if (!window || !window->isVisible())
    return false;
  for (const QLabel* label : window->findChildren<QLabel*>())
    if (label->isVisible() && label->text().contains(text))
      return true;
  return false;
}

bool traySays(const QString& text) {
  auto* icon = runningShell() ? runningShell()->tray().findChild<QSystemTrayIcon*>() : nullptr;
  return icon && icon->toolTip().contains(text);
}

void drive() {
  auto* driver = new ShellDriver(&g_outcome, qApp);
  driver->run({
      {u"first window"_s,
       [] { return runningShell() && runningShell()->window() && runningShell()->window()->isVisible(); },
       [] { startClient({kShare}, &g_handOverExit); }},
      {u"add dialog with the handed-over link"_s,
       [] {
         auto* dialog = qobject_cast<AddDialog*>(QApplication::activeModalWidget());
         return dialog && dialog->text() == kShare;
       },
       [] { qobject_cast<QDialog*>(QApplication::activeModalWidget())->accept(); }},
      {u"imported server"_s, [] { return runningShell()->controller().profiles().size() == 1; },
       [] {
         AppController& controller = runningShell()->controller();
         // Never the default port: another program on this machine may hold it.
         controller.updateSettings(QJsonObject{{u"mode"_s, u"proxy"_s}, {u"mixedPort"_s, freePort()}});
         controller.selectProfile(controller.profiles().first().id);
         controller.toggleConnection();
         // The import left the servers page in front; the status is on the home page.
         runningShell()->window()->setCurrentPage(MainWindow::Home);
       }},
      {u"Connected in the window and the tray"_s,
       [] {
         return runningShell()->controller().status() == ConnStatus::Connected &&
                windowSays(u"Подключено"_s) &&
                (!QSystemTrayIcon::isSystemTrayAvailable() || traySays(u"Подключено"_s));
       },
       [] { startClient({u"--quit"_s}, &g_quitExit); }},
  });
}

void driveWhenStarted() {
  whenClientStarted(&drive);
}
Q_COREAPP_STARTUP_FUNCTION(driveWhenStarted)

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

  int m_exitCode;

 public:
  explicit EndToEndTest(int exitCode) : m_exitCode(exitCode) {}

 private Q_SLOTS:
  void ranToTheEnd() { verifyEndedCleanly(g_outcome, 4, m_exitCode); }

  void leftItsFilesBehind() {
    QVERIFY(QFile::exists(dataPath(u"store.dat"_s)));
    QVERIFY(QFile::exists(dataPath(u"ui.ini"_s)));
  }
};

int main(int argc, char** argv) {
  const int exitCode = runClientHere(argv);
  QCoreApplication app(argc, argv);
  EndToEndTest test(exitCode);
  return QTest::qExec(&test, argc, argv);
}

#include "tst_endtoend.moc"
