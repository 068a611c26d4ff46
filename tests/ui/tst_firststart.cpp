#include <QApplication>
#include <QtTest>

#include <csignal>

#include "clientprocess.h"
#include "filecontent.h"
#include "testmain.h"
#include "ui/shell/startup.h"
#include "ui/shell/startuphook.h"

// The client's main runs in a child of this test, as a user's start runs
// it, so that what it prints and how it ends are seen; the child acts from
// inside at points no other process can reach for sure.

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const char kRoleVariable[] = "DAVAD_FIRSTSTART_ROLE";

int runClient(const QByteArray& role, char** argv) {
  // "signal": the system asks the instance to end the moment it answers second starts.
  if (role == "signal")
    ui::testhooks::setInstanceAnsweringHook([] { std::raise(SIGTERM); });
  return ui::qMain(1, argv);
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
