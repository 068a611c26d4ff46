#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>

#include "clientprocess.h"
#include "filecontent.h"
#include "shelldriver.h"
#include "testmain.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/shell.h"
#include "ui/shell/startup.h"
#include "ui/shell/startuphook.h"
#include "ui/theme/colors.h"
#include "ui/theme/uistate.h"

// The client's main runs in a child of this test, as a user's start runs
// it, so that what it prints and how it ends are seen; the child acts from
// inside at points no other process can reach for sure.

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const char kRoleVariable[] = "DAVAD_FIRSTSTART_ROLE";

DriveOutcome g_outcome;

// "theme": once the window shows, prints the style the start took, picks
// the black one as the settings page does and quits.
void pickBlackTheme() {
  auto* driver = new ShellDriver(&g_outcome, qApp);
  driver->run(
      {{u"window"_s,
        [] { return runningShell() && runningShell()->window() && runningShell()->window()->isVisible(); },
        [] {
          std::printf("%s\n", theme::style() == theme::Style::Black ? "black" : "green");
          std::fflush(stdout);
          ui::uiState()->setValue(ui::uikey::theme, ui::uikey::themeBlack);
          ui::quitApplication();
        }}});
}

void driveWhenStarted() {
  if (qgetenv(kRoleVariable) == "theme")
    whenClientStarted(&pickBlackTheme);
}
Q_COREAPP_STARTUP_FUNCTION(driveWhenStarted)

int runClient(const QByteArray& role, char** argv) {
  // "signal": the system asks the instance to end the moment it answers second starts.
  if (role == "signal")
    ui::testhooks::setInstanceAnsweringHook([] { std::raise(SIGTERM); });
  const int exitCode = ui::qMain(1, argv);
  for (const QString& failure : g_outcome.failures)
    std::fprintf(stderr, "%s\n", qPrintable(failure));
  return exitCode;
}

}  // namespace

class FirstStartTest : public QObject {
  Q_OBJECT

  static ClientProcess::Result runChild(const char* role, QProcessEnvironment environment) {
    environment.insert(QString::fromLatin1(kRoleVariable), QString::fromLatin1(role));
    ClientProcess child(QCoreApplication::applicationFilePath());
    child.setEnvironment(environment);
    return child.run({});
  }

 private Q_SLOTS:
  void init() { prepareEnvironment(); }

  // A newcomer: a fresh home, no data folder named. The look picked in the
  // first run is the look of the second, kept in a folder of the user's
  // alone, and neither run says a word.
  void freshHomeKeepsTheViewState() {
    const QTemporaryDir home;
    // The toolkit's own folder, so that it has nothing to say either.
    const QTemporaryDir runtime;
    QVERIFY(home.isValid() && runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DAVAD_DATA_DIR"_s, u"XDG_CONFIG_HOME"_s, u"XDG_DATA_HOME"_s})
      environment.remove(name);
    environment.insert(u"HOME"_s, home.path());
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());

    const ClientProcess::Result first = runChild("theme", environment);
    const ClientProcess::Result second = runChild("theme", environment);
    QCOMPARE(first.err, QByteArray());
    QCOMPARE(second.err, QByteArray());
    QCOMPARE(first.exitCode, 0);
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(first.out, "green\n"_ba);
    QCOMPARE(second.out, "black\n"_ba);
    const QString folder = home.filePath(u".config/VodevUVO"_s);
    QCOMPARE(modeOf(folder), mode_t(0700));
    QCOMPARE(modeOf(folder + u"/ui.ini"_s), mode_t(0600));
  }

  // A request to end that arrives as soon as a second start could find the
  // instance takes the quit road: exit 0, the view state saved, the lock
  // given back.
  void terminationRightAfterTheServerAnswersQuits() {
    const ClientProcess::Result result = runChild("signal", QProcessEnvironment::systemEnvironment());
    QCOMPARE(result.exitCode, 0);
    QVERIFY(contentOf(dataPath(u"ui.ini"_s)).contains("[window]\ngeometry="));
    QVERIFY(QFile::exists(dataPath(u"store.dat"_s)));
    QVERIFY(!QFile::exists(dataPath(u"instance.lock"_s)));
  }
};

int main(int argc, char** argv) {
  const QByteArray role = qgetenv(kRoleVariable);
  if (!role.isEmpty())
    return runClient(role, argv);
  QApplication app(argc, argv);
  prepareEnvironment();
  FirstStartTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_firststart.moc"
