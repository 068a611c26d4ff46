#include <QDir>
#include <QSignalSpy>
#include <QTimer>

#include <sys/stat.h>

#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "damagedentry.h"
#include "jsonfile.h"
#include "platform/systemproxy.h"
#include "processalive.h"
#include "runtime/localbackend.h"
#include "runtime/servicebackend.h"
#include "testmain.h"
#include "update/updateinstaller.h"
#include "update/updater.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::FakeService;

namespace {

using davad::test::kWaitMs;
const QString kResumeLine = u"Подключение было активно перед обновлением — подключаемся снова"_s;

// Runs the start-up tasks the 1.5 s timer would run.
void fireStartup(AppController& controller) {
  auto* timer = controller.findChild<QTimer*>(u"startupTimer"_s);
  QVERIFY(timer);
  QCOMPARE(timer->interval(), 1500);
  QVERIFY(timer->isSingleShot() && timer->isActive());
  QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

}  // namespace

class ControllerTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void ownsItsObjectsInOrder() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    QStringList owned;
    for (const QObject* child : controller.children()) {
      const QString name = child->objectName();
      owned << QString::fromLatin1(child->metaObject()->className()) +
                   (name.isEmpty() ? QString() : u" "_s + name);
    }
    QCOMPARE(owned, QStringList({
                        u"QNetworkAccessManager"_s,
                        u"davad::TrafficMonitor"_s,
                        u"davad::Updater"_s,
                        u"davad::UpdateInstaller"_s,
                        u"davad::LocalBackend"_s,
                        u"davad::ServiceBackend"_s,
                        u"QTimer saveTimer"_s,
                        u"QTimer reconnectTimer"_s,
                        u"QTimer stableTimer"_s,
                        u"QTimer serviceWaitTimer"_s,
                        u"davad::platform::SystemEvents"_s,
                        u"QTimer restartTimer"_s,
                        u"davad::DelayTester"_s,
                        u"QTimer measureTimer"_s,
                        u"QTimer firstMeasureTimer"_s,
                        u"QTimer subscriptionTimer"_s,
                        u"QTimer tunDataPathTimer"_s,
                        u"QTimer tunnelRetryTimer"_s,
                        u"QTimer startupTimer"_s,
                        u"QTimer firstSubscriptionCheckTimer"_s,
                    }));
    const auto* stable = controller.findChild<QTimer*>(u"stableTimer"_s);
    QCOMPARE(stable->interval(), 60000);
    QCOMPARE(controller.findChild<QTimer*>(u"serviceWaitTimer"_s)->interval(), 15000);
    QVERIFY(QDir(world.dataDir()).exists());
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
    QVERIFY(!controller.serviceInstalled());
    QCOMPARE(controller.deviceInfo().hwid.size(), 32);
  }

  // A missing data folder is made the user's alone, whatever the process's
  // mask lets others have.
  void missingDataFolderIsMadeTheUsersAlone() {
    test::ControllerWorld world;
    QVERIFY(QDir(world.dataDir()).removeRecursively());
    const mode_t before = umask(0);
    world.controller();
    umask(before);
    struct stat info {};
    QCOMPARE(stat(QFile::encodeName(world.dataDir()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0700));
  }

  void updateChecksReachTheLogAndTheUser() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    Updater* updater = controller.updater();
    QVERIFY(updater && updater->proxyProvider);
    QCOMPARE(updater->proxyProvider().type(), QNetworkProxy::NoProxy);
    QSignalSpy notices(&controller, &AppController::notice);
    Q_EMIT updater->logLine(u"Проверка обновлений"_s);
    QVERIFY(controller.logLines().last().endsWith(u"  app       Проверка обновлений"_s));
    Q_EMIT updater->finished(false);
    QCOMPARE(notices.count(), 0);
    Q_EMIT updater->finished(true);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), updater->lastCheckText());
    QCOMPARE(notices.at(0).at(1).toBool(), false);
  }

  void localProxyCarriesTheLoginInForce() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    const QNetworkProxy proxy = testhooks::ControllerSteps::localProxy(controller, 2080);
    QCOMPARE(proxy.type(), QNetworkProxy::Socks5Proxy);
    QCOMPARE(proxy.hostName(), u"127.0.0.1"_s);
    QCOMPARE(proxy.port(), 2080);
    QCOMPARE(proxy.user(), u"davad"_s);
    QCOMPARE(proxy.password(), controller.settings().proxyPass);
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Connected, QString());
    QCOMPARE(testhooks::ControllerSteps::requestProxy(controller).type(), QNetworkProxy::NoProxy);
  }

  void setStatusClearsIdleStatesAndBumpsTheEpoch_data() {
    QTest::addColumn<ConnStatus>("status");
    QTest::addColumn<bool>("bumps");
    QTest::addRow("connecting") << ConnStatus::Connecting << true;
    QTest::addRow("connected") << ConnStatus::Connected << false;
    QTest::addRow("disconnecting") << ConnStatus::Disconnecting << true;
    QTest::addRow("disconnected") << ConnStatus::Disconnected << true;
    QTest::addRow("error") << ConnStatus::Error << true;
  }
  void setStatusClearsIdleStatesAndBumpsTheEpoch() {
    QFETCH(ConnStatus, status);
    QFETCH(bool, bumps);
    test::ControllerWorld world;
    AppController& controller = world.controller();
    QSignalSpy changed(&controller, &AppController::connectionChanged);
    const quint64 epoch = testhooks::ControllerSteps::pingEpoch(controller);
    testhooks::ControllerSteps::setStatus(controller, status, u"why"_s);
    QCOMPARE(controller.status(), status);
    QCOMPARE(controller.statusText(), u"why"_s);
    QCOMPARE(testhooks::ControllerSteps::pingEpoch(controller), bumps ? epoch + 1 : epoch);
    QCOMPARE(changed.count(), 1);
    if (isIdle(status)) {
      QVERIFY(controller.activeProfileId().isEmpty());
      QVERIFY(controller.activeCore().isEmpty());
      QVERIFY(controller.activeMode().isEmpty());
      QVERIFY(!controller.connectedSince().isValid());
    }
  }

  void eventsOfAnInactiveBackendChangeNothing() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Connecting, u"attempt"_s);
    QSignalSpy changed(&controller, &AppController::connectionChanged);
    QSignalSpy traffic(&controller, &AppController::traffic);
    QList<Backend*> backends{controller.findChild<LocalBackend*>(), controller.findChild<ServiceBackend*>()};
    for (Backend* backend : backends) {
      QVERIFY(backend);
      Q_EMIT backend->started();
      Q_EMIT backend->failed(u"late failure"_s);
      Q_EMIT backend->stopped();
      Q_EMIT backend->logLine(u"sing-box"_s, u"still logged"_s);
    }
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    QCOMPARE(controller.statusText(), u"attempt"_s);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(traffic.count(), 0);
    QCOMPARE(controller.logLines().size(), 2);
    QVERIFY(controller.logLines().at(1).endsWith(u"  sing-box  still logged"_s));
  }

  void serviceAvailabilityIsReported() {
    test::ControllerWorld world;
    FakeService& service = world.startService();
    AppController& controller = world.controller();
    QSignalSpy changed(&controller, &AppController::serviceChanged);
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);
    QVERIFY(controller.serviceInstalled());
    QVERIFY(changed.count() >= 1);

    service.dropClient();
    QTRY_VERIFY_WITH_TIMEOUT(!controller.serviceAvailable(), kWaitMs);
    QVERIFY(!controller.serviceInstalled());
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
  }

  void startupRemovesAStaleSystemProxy() {
    test::ControllerWorld world;
    QVERIFY(platform::setSystemProxy(2080));
    AppController& controller = world.controller();
    fireStartup(controller);
    QVERIFY(!platform::isStaleSystemProxy());
    QVERIFY(test::logHas(controller, u"Убран системный прокси, оставшийся от прошлого запуска"_s));
  }

  void resumeMarkerIsReadOnceAndRemoved_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("resumes");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QTest::addRow("a minute old") << QByteArray::number(now - 60000) << true;
    QTest::addRow("fifteen minutes old") << QByteArray::number(now - 900000) << false;
    QTest::addRow("in the future") << QByteArray::number(now + 60000) << false;
    QTest::addRow("unparsable") << QByteArray("tomorrow") << false;
  }
  void resumeMarkerIsReadOnceAndRemoved() {
    QFETCH(QByteArray, content);
    QFETCH(bool, resumes);
    test::ControllerWorld world;
    world.writeData(u"resume-after-update"_s, content);
    AppController& controller = world.controller();
    fireStartup(controller);
    QCOMPARE(test::logHas(controller, kResumeLine), resumes);
    QVERIFY(!QFile::exists(world.dataPath(u"resume-after-update"_s)));
  }

  // A marker that is no small regular file neither holds the start up (a
  // pipe would block it, a link to a device exhaust its memory) nor resumes;
  // it goes as an entry, and a file a link names keeps its bytes.
  void damagedResumeMarker_data() {
    QTest::addColumn<QString>("kind");
    QTest::addRow("pipe") << u"pipe"_s;
    QTest::addRow("link to an endless device") << u"/dev/zero"_s;
    QTest::addRow("link to another file") << u"link"_s;
    QTest::addRow("fresh time padded past the bound") << u"padded"_s;
  }
  void damagedResumeMarker() {
    QFETCH(QString, kind);
    test::ControllerWorld world;
    const QString marker = world.dataPath(u"resume-after-update"_s);
    const QByteArray fresh = QByteArray::number(QDateTime::currentMSecsSinceEpoch() - 1000);
    world.writeData(u"elsewhere"_s, "servers");
    if (kind == u"link"_s)
      QVERIFY(QFile::link(world.dataPath(u"elsewhere"_s), marker));
    else if (kind == u"padded"_s)
      world.writeData(u"resume-after-update"_s, fresh + QByteArray(300, ' '));
    else
      QVERIFY(test::placeEntry(kind, marker));
    AppController& controller = world.controller();
    fireStartup(controller);
    QVERIFY(!test::logHas(controller, kResumeLine));
    QVERIFY(!QFileInfo::exists(marker) && !QFileInfo(marker).isSymLink());
    QCOMPARE(world.readData(u"elsewhere"_s), "servers"_ba);
  }

  // Written as a new file of its own: a link at the name goes as a link.
  void resumeMarkerReplacesALink() {
    test::ControllerWorld world;
    world.writeData(u"elsewhere"_s, "not ours");
    const QString marker = world.dataPath(u"resume-after-update"_s);
    QVERIFY(QFile::link(world.dataPath(u"elsewhere"_s), marker));
    AppController& controller = world.controller();
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Connected, QString());
    Q_EMIT controller.installer()->quitRequested(false);
    QVERIFY(!QFileInfo(marker).isSymLink());
    QVERIFY(QRegularExpression(u"^[0-9]+$"_s)
                .match(QString::fromLatin1(world.readData(u"resume-after-update"_s)))
                .hasMatch());
    QCOMPARE(world.readData(u"elsewhere"_s), "not ours"_ba);
  }

  void quitForAnUpdateLeavesAMarkerOnlyDuringAConnection_data() {
    QTest::addColumn<ConnStatus>("status");
    QTest::addColumn<bool>("written");
    QTest::addRow("disconnected") << ConnStatus::Disconnected << false;
    QTest::addRow("connecting") << ConnStatus::Connecting << true;
    QTest::addRow("connected") << ConnStatus::Connected << true;
    QTest::addRow("disconnecting") << ConnStatus::Disconnecting << false;
    QTest::addRow("error") << ConnStatus::Error << false;
  }
  void quitForAnUpdateLeavesAMarkerOnlyDuringAConnection() {
    QFETCH(ConnStatus, status);
    QFETCH(bool, written);
    test::ControllerWorld world;
    AppController& controller = world.controller();
    UpdateInstaller* installer = controller.installer();
    QVERIFY(installer && installer->proxyProvider);
    QCOMPARE(installer->proxyProvider().type(), QNetworkProxy::NoProxy);
    testhooks::ControllerSteps::setStatus(controller, status, QString());
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    Q_EMIT installer->quitRequested(false);
    const QString marker = world.dataPath(u"resume-after-update"_s);
    QCOMPARE(QFile::exists(marker), written);
    if (written) {
      const QByteArray content = world.readData(u"resume-after-update"_s);
      QVERIFY2(QRegularExpression(u"^[0-9]+$"_s).match(QString::fromLatin1(content)).hasMatch(), content);
      QVERIFY(content.toLongLong() >= before && content.toLongLong() <= QDateTime::currentMSecsSinceEpoch());
    }
    Q_EMIT installer->logLine(u"Установщик скачан"_s);
    QVERIFY(controller.logLines().last().endsWith(u"  app       Установщик скачан"_s));
  }

  void shutdownWritesTheStoreAtOnce() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    QVERIFY(controller.findChild<QTimer*>(u"saveTimer"_s)->isActive());
    QVERIFY(!QFile::exists(world.dataPath(u"store.dat"_s)));
    controller.shutdown();
    QVERIFY(world.readData(u"store.dat"_s).startsWith("DPAPI1"));
  }

  void coreVersionsComeFromTheCores() {
    test::ControllerWorld world;
    world.setCoreControl({{u"xray"_s, QJsonObject{{u"version"_s, u"Xray 25.3.6 (Xray)\n"_s}}}});
    AppController& controller = world.controller();
    QSignalSpy changed(&controller, &AppController::serviceChanged);
    QTRY_COMPARE_WITH_TIMEOUT(controller.coreVersion(CoreKind::Xray), u"25.3.6"_s, kWaitMs);
    QCOMPARE(controller.coreVersion(CoreKind::SingBox), u"1.11.4"_s);
    QCOMPARE(changed.count(), 1);
  }

  void coreVersionsFallBackToTheGreeting() {
    test::ControllerWorld world;
    QVERIFY(QDir(world.coresDir()).removeRecursively());
    QJsonObject hello = FakeService::helloEvent();
    hello.insert(u"cores"_s, QJsonObject{{u"sing-box"_s, u"1.10.7"_s}, {u"xray"_s, u""_s}});
    world.startService().setReplies(u"hello"_s, {hello});
    AppController& controller = world.controller();
    QCOMPARE(controller.coreVersion(CoreKind::SingBox), QString());
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);
    QCOMPARE(controller.coreVersion(CoreKind::SingBox), u"1.10.7"_s);
    QCOMPARE(controller.coreVersion(CoreKind::Xray), QString());
  }

  void versionsOfTheCoresWinOverTheGreeting() {
    test::ControllerWorld world;
    QJsonObject hello = FakeService::helloEvent();
    hello.insert(u"cores"_s, QJsonObject{{u"sing-box"_s, u"1.10.7"_s}});
    world.startService().setReplies(u"hello"_s, {hello});
    AppController& controller = world.controller();
    QSignalSpy changed(&controller, &AppController::serviceChanged);
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(controller.coreVersion(CoreKind::Xray), u"25.1.30"_s, kWaitMs);
    QCOMPARE(controller.coreVersion(CoreKind::SingBox), u"1.11.4"_s);
  }

  // A core that hangs when asked its version is killed when the quit or the
  // destructor asks, and the next core is never asked. How soon is measured
  // by bench_corerunner's BM_VersionQueryCancelled.
  void hangingCoreDoesNotHoldTheQuit_data() {
    QTest::addColumn<bool>("quitFirst");
    QTest::addRow("destructor") << false;
    QTest::addRow("quit, then destructor") << true;
  }
  void hangingCoreDoesNotHoldTheQuit() {
    QFETCH(bool, quitFirst);
    test::ControllerWorld world;
    const QJsonObject hang{{u"versionHangMs"_s, 600000}};
    world.setCoreControl({{u"sing-box"_s, hang}, {u"xray"_s, hang}});
    AppController& controller = world.controller();
    const QString pidFile = QDir(world.coresDir()).filePath(u"version-sing-box.pid"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidFile), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(test::readJsonFile(pidFile).contains(u"pid"_s), kWaitMs);
    const qint64 pid = test::readJsonFile(pidFile).value(u"pid"_s).toInteger();
    if (quitFirst) {
      controller.shutdown();
      QTRY_VERIFY_WITH_TIMEOUT(!test::isProcessAlive(pid), kWaitMs);
    }
    world.destroyController();
    QVERIFY(!test::isProcessAlive(pid));
    QVERIFY(!QFile::exists(QDir(world.coresDir()).filePath(u"version-xray.pid"_s)));
  }
};

DAVAD_TEST_MAIN(ControllerTest)
#include "tst_controller.moc"
