#include <signal.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include "jsonfile.h"
#include "platform/elevation.h"
#include "platform/os/simcontrol.h"
#include "platform/serviceinstall.h"
#include "platform/testhooks_p.h"
#include "processalive.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

using davad::test::kWaitMs;

const QString kMissing =
    u"Рядом с программой нет файла службы (davad-vpn-service.exe). Распакуйте архив целиком или "
    u"переустановите приложение."_s;
const QString kDeclined = u"Запрос прав администратора отклонён — служба не изменена"_s;

// Codes that reached the completion callback, in order.
struct Completions {
  QList<int> codes;
  std::function<void(int)> callback() {
    return [this](int code) { codes << code; };
  }
};

}  // namespace

class Service : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> m_dir;

  QString serviceExe() const { return m_dir->path() + u"/program/davad-vpn-service.exe"_s; }

  // The fake service executable's control files.
  void control(const QString& suffix, const QByteArray& content) {
    QFile file(serviceExe() + suffix);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  // Lines "<pid> <arguments>" of the runs of the fake service executable.
  QStringList runs() const {
    QFile file(serviceExe() + u".args"_s);
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }

  // Pid of the only run so far, once it has recorded itself.
  qint64 waitForRun() {
    if (!QTest::qWaitFor([this] { return runs().size() == 1; }, kWaitMs))
      return 0;
    return runs().first().section(u' ', 0, 0).toLongLong();
  }

  static QTimer* pollTimer(QObject& context) { return context.findChild<QTimer*>(u"serviceCommandPoll"_s); }

  static void tick(QTimer* timer) { QVERIFY(QMetaObject::invokeMethod(timer, "timeout")); }

 private Q_SLOTS:
  void init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("DAVAD_SIM_ROOT", (m_dir->path() + u"/sim"_s).toUtf8());
    qunsetenv("DAVAD_SERVICE_PIPE");
    QVERIFY(QDir().mkpath(m_dir->path() + u"/program"_s));
    platform::testhooks::setProgramFilePath(m_dir->path() + u"/program/davad-vpn.exe"_s);
    QVERIFY(QFile::copy(QStringLiteral(DAVAD_FAKE_SERVICE_EXE), serviceExe()));
  }

  void cleanupTestCase() { platform::testhooks::setProgramFilePath({}); }

  void elevationIsTheStandInFlag() {
    QVERIFY(!platform::isElevated());
    os::sim::setFlag("elevated", true);
    QVERIFY(platform::isElevated());
  }

  void servicePipeHidesTheInstalledService() {
    QVERIFY(!platform::serviceInstalled());
    os::sim::setServiceInstalled("VodevUVOService", true);
    QVERIFY(platform::serviceInstalled());
    qputenv("DAVAD_SERVICE_PIPE", QByteArray());
    QVERIFY(!platform::serviceInstalled());
  }

  void commandReportsTheExitCodeOnTheFirstTick_data() {
    QTest::addColumn<bool>("install");
    QTest::addColumn<bool>("installedBefore");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("installedAfter");
    QTest::newRow("installed") << true << false << 0 << true;
    QTest::newRow("copy failed") << true << false << 2 << false;
    QTest::newRow("core files differ") << true << false << 3 << false;
    QTest::newRow("removed") << false << true << 0 << false;
    QTest::newRow("access denied") << false << true << 5 << true;
  }
  void commandReportsTheExitCodeOnTheFirstTick() {
    QFETCH(bool, install);
    QFETCH(bool, installedBefore);
    QFETCH(int, exitCode);
    QFETCH(bool, installedAfter);
    os::sim::setServiceInstalled("VodevUVOService", installedBefore);
    control(u".exit"_s, QByteArray::number(exitCode));
    QObject context;
    Completions completions;
    QString error;
    QVERIFY(platform::runServiceCommandElevated(install, &error, &context, completions.callback()));
    QVERIFY(error.isEmpty());
    QTimer* timer = pollTimer(context);
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 250);
    timer->stop();  // the test ticks it, once the command has ended

    const qint64 pid = waitForRun();
    QCOMPARE(runs().first().section(u' ', 1), install ? u"--install"_s : u"--uninstall"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!test::isProcessAlive(pid), kWaitMs);
    tick(timer);
    QCOMPARE(completions.codes, QList<int>{exitCode});
    QCOMPARE(platform::serviceInstalled(), installedAfter);
    QTRY_VERIFY(!pollTimer(context));
  }

  void hangingCommandTimesOutAtTheLastPoll() {
    control(u".hang"_s, {});
    QObject context;
    Completions completions;
    QVERIFY(platform::runServiceCommandElevated(true, nullptr, &context, completions.callback()));
    QTimer* timer = pollTimer(context);
    QVERIFY(timer);
    timer->stop();
    const qint64 pid = waitForRun();
    QVERIFY(pid > 0);
    for (int poll = 1; poll < 480; ++poll)
      tick(timer);
    QVERIFY(completions.codes.isEmpty());
    tick(timer);
    QCOMPARE(completions.codes, QList<int>{static_cast<int>(ServiceSetupCode::TimedOut)});
    QVERIFY(test::isProcessAlive(pid));  // given up on, not killed
    kill(static_cast<pid_t>(pid), SIGKILL);
  }

  void destroyedContextHearsNothing() {
    auto* context = new QObject;
    Completions completions;
    QVERIFY(platform::runServiceCommandElevated(true, nullptr, context, completions.callback()));
    QVERIFY(pollTimer(*context));
    delete context;
    const qint64 pid = waitForRun();
    QTRY_VERIFY_WITH_TIMEOUT(!test::isProcessAlive(pid), kWaitMs);
    QCoreApplication::processEvents();
    QVERIFY(completions.codes.isEmpty());
  }

  void withoutContextOrCallbackTheCommandStillRuns() {
    QVERIFY(platform::runServiceCommandElevated(true, nullptr, nullptr,
                                                [](int) { QFAIL("no completion expected"); }));
    QObject context;
    QVERIFY(platform::runServiceCommandElevated(true, nullptr, &context, {}));
    QVERIFY(!pollTimer(context));
    QTRY_COMPARE_WITH_TIMEOUT(runs().size(), 2, kWaitMs);
  }

  // Without a process handle the outcome is the state the service reached.
  void commandWithoutHandleReportsTheReachedState_data() {
    QTest::addColumn<bool>("install");
    QTest::addColumn<bool>("installedBefore");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("reported");
    QTest::newRow("installed") << true << false << 0 << 0;
    QTest::newRow("install failed") << true << false << 3 << 1460;
    QTest::newRow("removed") << false << true << 0 << 0;
    QTest::newRow("remove failed") << false << true << 5 << 1460;
  }
  void commandWithoutHandleReportsTheReachedState() {
    QFETCH(bool, install);
    QFETCH(bool, installedBefore);
    QFETCH(int, exitCode);
    QFETCH(int, reported);
    os::sim::setFlag("no-process-handle", true);
    os::sim::setServiceInstalled("VodevUVOService", installedBefore);
    control(u".exit"_s, QByteArray::number(exitCode));
    QObject context;
    Completions completions;
    QVERIFY(platform::runServiceCommandElevated(install, nullptr, &context, completions.callback()));
    QVERIFY(completions.codes.isEmpty());  // reported from the event loop, after the caller took note
    QTRY_COMPARE(completions.codes, QList<int>{reported});
    QCOMPARE(runs().size(), 1);
  }

  void commandWithoutHandleHearsNothingAfterItsContext() {
    os::sim::setFlag("no-process-handle", true);
    auto* context = new QObject;
    Completions completions;
    QVERIFY(platform::runServiceCommandElevated(true, nullptr, context, completions.callback()));
    delete context;
    QCoreApplication::processEvents();
    QVERIFY(completions.codes.isEmpty());
  }

  void failedStartsExplainThemselves_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no executable") << u"remove"_s << kMissing;
    QTest::newRow("prompt declined") << u"uac-decline"_s << kDeclined;
    QTest::newRow("not executable") << u"not-executable"_s
                                    << u"Windows не дала запустить установку службы (ошибка 13)"_s;
  }
  void failedStartsExplainThemselves() {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    if (setup == u"remove"_s)
      QVERIFY(QFile::remove(serviceExe()));
    else if (setup == u"uac-decline"_s)
      os::sim::setFlag("uac-decline", true);
    else
      QVERIFY(QFile::setPermissions(serviceExe(), QFile::ReadOwner | QFile::WriteOwner));
    QObject context;
    Completions completions;
    QString error;
    QVERIFY(!platform::runServiceCommandElevated(true, &error, &context, completions.callback()));
    QCOMPARE(error, message);
    QVERIFY(!platform::runServiceCommandElevated(false, nullptr, &context, completions.callback()));
    QVERIFY(!pollTimer(context));
    QCoreApplication::processEvents();
    QVERIFY(completions.codes.isEmpty());
    QVERIFY(runs().isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->path() + u"/sim/services/VodevUVOService"_s));
  }
};

DAVAD_TEST_MAIN(Service)
#include "tst_service.moc"
