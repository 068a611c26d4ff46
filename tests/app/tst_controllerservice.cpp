#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

#include "controllerfixture.h"
#include "controllerworld.h"
#include "firetimer.h"
#include "platform/os/simcontrol.h"
#include "runtime/servicebackend.h"
#include "signallog.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using test::FakeService;
using test::kWaitMs;
using test::logHas;

namespace {

const QString kInstalled = u"Служба установлена — режим «Весь трафик» готов к работе"_s;
const QString kDeclined = u"Запрос прав администратора отклонён — служба не изменена"_s;

// A store in "tun" mode whose service is registered but silent, and an
// attempt waiting for it.
void waitForASilentService(AppController& controller) {
  qunsetenv("DAVAD_SERVICE_PIPE");
  os::sim::setServiceInstalled("VodevUVOService", true);
  controller.connectSelected();
  QCOMPARE(controller.status(), ConnStatus::Connecting);
  QCOMPARE(controller.pendingText(), u"Ожидание службы Davad VPN…"_s);
}

}  // namespace

class ControllerServiceTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void commandOutcomesReachTheUser_data() {
    QTest::addColumn<bool>("install");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<QString>("logged");
    QTest::addRow("installed") << true << 0 << kInstalled << false << u"Служба установлена"_s;
    QTest::addRow("removed") << false << 0 << u"Служба удалена"_s << false << u"Служба удалена"_s;
    const QString copyFailed =
        u"Служба не установлена: не удалось скопировать файлы службы в Program Files"_s;
    QTest::addRow("copy failed") << true << 2 << copyFailed << true << copyFailed;
    const QString other = u"Службу не удалось удалить: ошибка Windows 42"_s;
    QTest::addRow("other code while removing") << false << 42 << other << true << other;
  }
  void commandOutcomesReachTheUser() {
    QFETCH(bool, install);
    QFETCH(int, exitCode);
    QFETCH(QString, text);
    QFETCH(bool, isError);
    QFETCH(QString, logged);
    test::ControllerWorld world;
    test::installServiceExe(world, exitCode);
    AppController& controller = world.controller();
    // The cores' versions arrive on their own, also told by serviceChanged:
    // let them in before the count starts.
    QTRY_VERIFY_WITH_TIMEOUT(!controller.coreVersion(CoreKind::Xray).isEmpty(), kWaitMs);
    QSignalSpy changed(&controller, &AppController::serviceChanged);
    QSignalSpy notices(&controller, &AppController::notice);

    install ? controller.installService() : controller.uninstallService();
    QCOMPARE(controller.serviceOp(), install ? ServiceOp::Installing : ServiceOp::Removing);
    QCOMPARE(changed.count(), 1);
    // One command at a time.
    controller.installServiceAndConnect();
    controller.uninstallService();
    QCOMPARE(controller.serviceOp(), install ? ServiceOp::Installing : ServiceOp::Removing);

    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kWaitMs);
    QCOMPARE(notices.at(0).at(0).toString(), text);
    QCOMPARE(notices.at(0).at(1).toBool(), isError);
    QVERIFY(logHas(controller, logged));
    QCOMPARE(controller.serviceOp(), ServiceOp::None);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(test::serviceExeRuns(world), QStringList{install ? u"--install"_s : u"--uninstall"_s});
  }

  void aCommandThatCannotStartSaysWhy_data() {
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("text");
    QTest::addRow("no executable")
        << false
        << u"Рядом с программой нет файла службы (davad-vpn-service.exe). Распакуйте "
           u"архив целиком или переустановите приложение."_s;
    QTest::addRow("prompt declined") << true << kDeclined;
  }
  void aCommandThatCannotStartSaysWhy() {
    QFETCH(bool, executable);
    QFETCH(QString, text);
    test::ControllerWorld world;
    if (executable)
      test::installServiceExe(world, 0);
    os::sim::setFlag("uac-decline", true);
    AppController& controller = world.controller();
    QSignalSpy changed(&controller, &AppController::serviceChanged);
    QSignalSpy notices(&controller, &AppController::notice);
    controller.installServiceAndConnect();
    QCOMPARE(controller.serviceOp(), ServiceOp::None);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), text);
    QVERIFY(notices.at(0).at(1).toBool());
    QVERIFY(logHas(controller, text));
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
    QVERIFY(test::serviceExeRuns(world).isEmpty());
  }

  // The attempt waiting for the service must not stay Connecting once no
  // service is coming.
  void aCommandThatGivesUpTheServiceEndsTheWaitingAttempt_data() {
    QTest::addColumn<bool>("install");
    QTest::addColumn<bool>("declined");
    QTest::addColumn<ConnStatus>("status");
    QTest::addColumn<QString>("text");
    QTest::addRow("install fails") << true << false << ConnStatus::Error
                                   << u"Служба не установлена: недостаточно прав"_s;
    QTest::addRow("install declined") << true << true << ConnStatus::Error << kDeclined;
    QTest::addRow("removed") << false << false << ConnStatus::Disconnected << QString();
  }
  void aCommandThatGivesUpTheServiceEndsTheWaitingAttempt() {
    QFETCH(bool, install);
    QFETCH(bool, declined);
    QFETCH(ConnStatus, status);
    QFETCH(QString, text);
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"tun"_s}});
    test::installServiceExe(world, install ? 5 : 0);
    os::sim::setFlag("uac-decline", declined);
    AppController& controller = world.controller();
    const QByteArray pipe = qgetenv("DAVAD_SERVICE_PIPE");
    const auto restorePipe = qScopeGuard([&] { qputenv("DAVAD_SERVICE_PIPE", pipe); });
    waitForASilentService(controller);

    install ? controller.installService() : controller.uninstallService();
    QTRY_COMPARE_WITH_TIMEOUT(controller.serviceOp(), ServiceOp::None, kWaitMs);
    QCOMPARE(controller.status(), status);
    QCOMPARE(controller.statusText(), text);
    QVERIFY(!test::namedTimer(controller, u"serviceWaitTimer"_s)->isActive());
    QVERIFY(controller.pendingText().isEmpty());
  }

  void removingTheServiceThatCarriesTheConnectionDisconnectsFirst() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"tun"_s}});
    test::installServiceExe(world, 0);
    FakeService& service = test::serviceUp(world);
    AppController& controller = world.controller();
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);
    controller.connectSelected();
    DAVAD_TRY_CONNECTED(controller);

    QSignalSpy notices(&controller, &AppController::notice);
    controller.uninstallService();
    QCOMPARE(controller.status(), ConnStatus::Disconnecting);
    QCOMPARE(controller.serviceOp(), ServiceOp::Removing);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
    QCOMPARE(service.commands().last().value(u"cmd"_s).toString(), u"stop"_s);
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kWaitMs);
    QCOMPARE(notices.at(0).at(0).toString(), u"Служба удалена"_s);
  }

  void installAndConnectConnectsOnceTheServiceAnswers() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"tun"_s}});
    test::installServiceExe(world, 0);
    AppController& controller = world.controller();
    QSignalSpy notices(&controller, &AppController::notice);
    controller.installServiceAndConnect();
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kWaitMs);
    QCOMPARE(notices.at(0).at(0).toString(), kInstalled);
    QCOMPARE(controller.status(), ConnStatus::Disconnected);

    test::serviceUp(world);
    QTimer* retry = controller.findChild<ServiceBackend*>()->findChild<QTimer*>(u"reconnectTimer"_s);
    QMetaObject::invokeMethod(retry, "timeout");
    DAVAD_TRY_CONNECTED(controller);
    QCOMPARE(controller.activeMode(), u"tun"_s);
    QVERIFY(logHas(controller, u" · через службу"_s));
  }

  void serviceVersionAndTheOutdatedRule_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("outdated");
    QTest::addRow("older service") << u"0.5.7"_s << true;
    QTest::addRow("this version") << u"0.5.8"_s << false;
    QTest::addRow("no version") << QString() << false;
  }
  void serviceVersionAndTheOutdatedRule() {
    QFETCH(QString, version);
    QFETCH(bool, outdated);
    test::ControllerWorld world;
    QJsonObject hello = FakeService::helloEvent();
    hello.insert(u"version"_s, version);
    world.startService().setReplies(u"hello"_s, {hello});
    AppController& controller = world.controller();
    QCOMPARE(controller.deviceInfo().appVersion, u"0.5.8"_s);
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);
    QCOMPARE(controller.serviceVersion(), version);
    QCOMPARE(controller.serviceOutdated(), outdated);
  }

  void anUnavailableServiceHasNoVersion() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    QVERIFY(controller.serviceVersion().isEmpty());
    QVERIFY(!controller.serviceOutdated());
  }
};

DAVAD_TEST_MAIN(ControllerServiceTest)
#include "tst_controllerservice.moc"
