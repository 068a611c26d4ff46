#include <QApplication>
#include <QSystemTrayIcon>
#include <QtTest>
#include <csignal>

#include "app/appcontroller.h"
#include "app/storedocument.h"
#include "capture.h"
#include "platform/protecteddata.h"
#include "platform/regularfile.h"
#include "platform/replacefile.h"
#include "shelldriver.h"
#include "testmain.h"
#include "teststore.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/shell.h"
#include "ui/shell/trayhost.h"

// The whole client in this process, with its window up and its icon in the
// tray, connected, is asked by the system to end (as a session that logs out
// asks, before it kills what is left): it must quit the way its tray's
// "quit" does, so the core stops, the proxy is put back and the last change
// reaches the store, instead of hiding its window and running on.

using namespace davad;
using namespace davad::ui;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

DriveOutcome g_outcome;

bool trayIconShown() {
  const auto* icon = runningShell()->tray().findChild<QSystemTrayIcon*>();
  return icon && icon->isVisible();
}

void drive() {
  auto* driver = new ShellDriver(&g_outcome, qApp);
  driver->run({
      {u"window and tray icon"_s,
       [] {
         return runningShell() && runningShell()->window() && runningShell()->window()->isVisible() &&
                trayIconShown();
       },
       [] { runningShell()->controller().toggleConnection(); }},
      {u"Connected"_s, [] { return runningShell()->controller().status() == ConnStatus::Connected; },
       [] {
         savePng(capture(runningShell()->window()), u"connected-before-sigterm"_s);
         // Saved only by the quit itself: the store's own save comes later.
         runningShell()->controller().updateSettings(QJsonObject{{u"startMinimized"_s, true}});
         std::raise(SIGTERM);
       }},
      {u"the end after SIGTERM"_s, [] { return false; }, [] {}},
  });
}

void driveWhenStarted() {
  whenClientStarted(&drive);
}
Q_COREAPP_STARTUP_FUNCTION(driveWhenStarted)

std::optional<StoreDocument> savedStore() {
  const std::optional<QByteArray> sealed = platform::readRegularFile(dataPath(u"store.dat"_s), 1 << 20);
  bool ok = false;
  const QByteArray json = sealed ? platform::unprotectData(*sealed, &ok) : QByteArray();
  return ok ? readStoreJson(json) : std::nullopt;
}

}  // namespace

class TerminationSignalTest : public QObject {
  Q_OBJECT

  int m_exitCode;

 public:
  explicit TerminationSignalTest(int exitCode) : m_exitCode(exitCode) {}

 private Q_SLOTS:
  void endsWithItsUsualShutDown() {
    verifyEndedCleanly(g_outcome, 2, m_exitCode);
    const std::optional<StoreDocument> store = savedStore();
    QVERIFY(store);
    QVERIFY(store->settings.startMinimized);
  }
};

int main(int argc, char** argv) {
  const int exitCode = runClientHere(argv, [] {
    const Profile one = server(u"one"_s);
    return platform::replaceFile(dataPath(u"store.dat"_s),
                                 platform::protectData(storeJson(proxyStore({one}, one.id))));
  });
  QCoreApplication app(argc, argv);
  TerminationSignalTest test(exitCode);
  return QTest::qExec(&test, argc, argv);
}

#include "tst_terminationsignal.moc"
