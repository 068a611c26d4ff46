#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "damagedentry.h"
#include "freeport.h"
#include "platform/os/simcontrol.h"
#include "platform/systemproxy.h"
#include "runtime/localbackend.h"
#include "testmain.h"
#include "teststore.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::FakeService;

namespace {

using davad::test::kWaitMs;
const QString kTunError = u"Не удалось создать сетевой интерфейс VPN"_s;

QTimer* timer(const AppController& controller, const QString& name) {
  return controller.findChild<QTimer*>(name);
}

// The main Xray process listens, then exits with code 3 after `exitAfterMs`
// (never listening at all when negative).
void coreFails(test::ControllerWorld& world, int exitAfterMs) {
  QJsonObject main{{u"exitCode"_s, 3}};
  if (exitAfterMs < 0)
    main.insert(u"listen"_s, u"never"_s);
  else
    main.insert(u"exitAfterMs"_s, exitAfterMs);
  world.setCoreControl(QJsonObject{{u"xray"_s, QJsonObject{{u"main"_s, main}}}});
}

}  // namespace

class ControllerConnectTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void proxyConnectsAndDisconnectsThroughTheLocalCore() {
    test::ControllerWorld world;
    const int port = test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    AppController& controller = world.controller();

    controller.toggleConnection();
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    QCOMPARE(controller.activeProfileId(), u"a"_s);
    QVERIFY(test::logHas(controller, u"Подключение: Server a · ядро xray · системный прокси"_s));
    DAVAD_TRY_CONNECTED(controller);
    QVERIFY(platform::isStaleSystemProxy());
    QCOMPARE(testhooks::ControllerSteps::requestProxy(controller).port(), port);
    QVERIFY(timer(controller, u"stableTimer"_s)->isActive());

    controller.toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
    QVERIFY(!platform::isStaleSystemProxy());
    QVERIFY(test::logHas(controller, u"Отключено"_s));
    QCOMPARE(testhooks::ControllerSteps::requestProxy(controller).type(), QNetworkProxy::NoProxy);
  }

  void aSystemProxyThatCannotBeSetIsReported() {
    test::ControllerWorld world;
    const int port = test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    // The stand-in's Internet Settings key cannot be written.
    QVERIFY(
        QDir(world.simRoot())
            .mkpath(
                u"registry/HKEY_CURRENT_USER/Software/Microsoft/Windows/CurrentVersion/Internet Settings.ini"_s));
    AppController& controller = world.controller();
    QSignalSpy notices(&controller, &AppController::notice);
    controller.connectSelected();
    DAVAD_TRY_CONNECTED(controller);
    const QString text =
        u"Не удалось включить системный прокси — укажите в браузере прокси 127.0.0.1:%1"_s.arg(port);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), text);
    QVERIFY(notices.at(0).at(1).toBool());
    QVERIFY(test::logHas(controller, text));
    QCOMPARE(testhooks::ControllerSteps::requestProxy(controller).port(), port);
  }

  void aFreshResumeMarkerConnectsWithoutAutoConnect() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    world.writeData(u"resume-after-update"_s, QByteArray::number(QDateTime::currentMSecsSinceEpoch() - 1000));
    AppController& controller = world.controller();
    test::expire(controller, u"startupTimer"_s, 1500);
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    DAVAD_TRY_CONNECTED(controller);
    testhooks::ControllerSteps::disconnectNow(controller);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
  }

  // A "run" entry that is no folder of the user's alone fails the attempt
  // with a message naming it; no configuration goes where a link leads, nor
  // into a folder another user could empty or swap before the core reads it.
  void runEntryNotTheUsersAlone_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString notAFolder = u"на месте папки %1 лежит файл или ссылка — удалите или переименуйте его"_s;
    QTest::addRow("file") << u"file"_s << notAFolder;
    QTest::addRow("link to a folder") << u"link"_s << notAFolder;
    QTest::addRow("another user's folder open to all")
        << u"foreign"_s << u"папка %1 принадлежит другому пользователю — удалите или переименуйте её"_s;
    QTest::addRow("folder open to others") << u"open"_s
                                           << u"в папке %1 могут создавать, удалять и переименовывать файлы "
                                              u"другие пользователи — удалите или переименуйте её"_s;
  }
  void runEntryNotTheUsersAlone() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    if (kind == u"foreign"_s && geteuid() != 0)
      QSKIP("only root can give a folder to another user");
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    const QString run = world.dataPath(u"run"_s);
    const QString elsewhere = world.dataPath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(elsewhere));
    if (kind == u"link"_s) {
      QVERIFY(QFile::link(elsewhere, run));
    } else if (kind == u"file"_s) {
      QVERIFY(test::placeEntry(kind, run));
    } else {
      QVERIFY(QDir().mkdir(run));
      QCOMPARE(chmod(QFile::encodeName(run).constData(), 0777), 0);
      if (kind == u"foreign"_s)
        QCOMPARE(chown(QFile::encodeName(run).constData(), 65534, 65534), 0);
    }
    AppController& controller = world.controller();
    controller.connectSelected();
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Error, kWaitMs);
    const QString text =
        u"Не удалось создать рабочий каталог: "_s + reason.arg(QDir::toNativeSeparators(run));
    QCOMPARE(controller.statusText(), text);
    QVERIFY(test::logHas(controller, text));
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    if (kind == u"foreign"_s || kind == u"open"_s)
      QCOMPARE(QDir(run).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList());
  }

  void lanAccessNeedsTheUsersOwnLogin() {
    test::ControllerWorld world;
    const int port = test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}, {u"allowLan"_s, true}},
                                               test::StoreLogin::Unmade);
    AppController& controller = world.controller();
    QVERIFY(controller.localAuthAuto());
    controller.connectSelected();
    QVERIFY(test::logHas(controller,
                         u"Доступ из локальной сети не включён: в режиме «Только браузер» для него нужен "
                         u"свой логин и пароль локального порта"_s));
    QVERIFY(!controller.connectionSettings().allowLan);
    DAVAD_TRY_CONNECTED(controller);
    QVERIFY(testhooks::ControllerSteps::requestProxy(controller).user().isEmpty());
    QCOMPARE(testhooks::ControllerSteps::requestProxy(controller).port(), port);
  }

  void selectingAnotherServerSwitchesTheConnection() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    AppController& controller = world.controller();
    controller.connectSelected();
    DAVAD_TRY_CONNECTED(controller);

    QSignalSpy changed(&controller, &AppController::connectionChanged);
    controller.selectProfile(u"a"_s);
    controller.selectProfile(u"missing"_s);
    QCOMPARE(changed.count(), 0);

    controller.selectProfile(u"b"_s);
    QCOMPARE(controller.selectedId(), u"b"_s);
    QTRY_COMPARE_WITH_TIMEOUT(controller.activeProfileId(), u"b"_s, kWaitMs);
    DAVAD_TRY_CONNECTED(controller);
    QCOMPARE(controller.logLines().filter(u"Подключение: Server b · ядро xray · системный прокси"_s).size(),
             1);
  }

  // The server menu's "Подключиться" selects and connects at once: one switch.
  void connectingAnotherServerSwitchesOnce() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    AppController& controller = world.controller();
    controller.connectSelected();
    DAVAD_TRY_CONNECTED(controller);
    controller.clearLogs();

    controller.selectProfile(u"b"_s);
    controller.connectSelected();
    DAVAD_TRY_CONNECTED(controller);
    QCOMPARE(controller.activeProfileId(), u"b"_s);
    QCOMPARE(controller.logLines().filter(u"Подключение: "_s).size(), 1);
    QCOMPARE(controller.logLines().filter(u"Отключено"_s).size(), 1);
  }

  void aMissingCoreIsLogged() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    QVERIFY(QFile::remove(world.coresDir() + u"/xray"_s));
    AppController& controller = world.controller();
    controller.connectSelected();
    const QString text = u"Не найдено ядро xray — переустановите приложение"_s;
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Error, kWaitMs);
    QCOMPARE(controller.statusText(), text);
    QVERIFY(test::logHas(controller, text));
  }

  void noSelectedServerIsANotice() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    QSignalSpy notices(&controller, &AppController::notice);
    controller.connectSelected();
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), u"Сначала добавьте сервер или подписку"_s);
  }

  void aProfileNoCoreRunsIsAnError() {
    test::ControllerWorld world;
    StoreDocument store;
    store.profiles = {test::server(u"a"_s)};
    store.profiles[0].protocol = u"carrier-pigeon"_s;
    store.selectedId = u"a"_s;
    test::writeStore(world, store);
    AppController& controller = world.controller();
    controller.toggleConnection();
    QCOMPARE(controller.status(), ConnStatus::Error);
    QVERIFY(!controller.statusText().isEmpty());
    QVERIFY(controller.logLines().filter(u"Подключение:"_s).isEmpty());
    testhooks::ControllerSteps::disconnectNow(controller);
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
  }

  void reconnectBacksOffAndGivesUpAfterTwelveAttempts() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    coreFails(world, 300);
    AppController& controller = world.controller();
    QTimer* reconnect = timer(controller, u"reconnectTimer"_s);
    controller.connectSelected();
    DAVAD_TRY_CONNECTED(controller);
    coreFails(world, -1);

    const QList<int> delays{1, 2, 5, 15, 30, 30, 30, 30, 30, 30, 30, 30};
    QString reason;
    for (int attempt = 1; attempt <= delays.size(); ++attempt) {
      const int delay = delays.at(attempt - 1);
      QTRY_VERIFY_WITH_TIMEOUT(reconnect->isActive(), kWaitMs);
      QCOMPARE(reconnect->interval(), delay * 1000);
      QCOMPARE(controller.status(), ConnStatus::Connecting);
      QVERIFY(controller.pendingText().startsWith(u"Повтор через "_s));
      QVERIFY(
          test::logHas(controller, u" — переподключение через %1 с (попытка %2)"_s.arg(delay).arg(attempt)));
      reason = controller.statusText();
      QVERIFY(controller.logLines().last().contains(u"Соединение прервано: %1 — "_s.arg(reason)));
      test::expire(controller, u"reconnectTimer"_s, delay * 1000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Error, kWaitMs);
    QVERIFY(!reconnect->isActive());
    QVERIFY(!reason.isEmpty());
    QCOMPARE(controller.statusText(), reason);
    QVERIFY(!test::logHas(controller, u"(попытка 13)"_s));
  }

  void aStableConnectionStartsTheScheduleAgain() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    coreFails(world, 300);
    AppController& controller = world.controller();
    QTimer* reconnect = timer(controller, u"reconnectTimer"_s);
    controller.connectSelected();
    QTRY_VERIFY_WITH_TIMEOUT(reconnect->isActive(), kWaitMs);
    test::expire(controller, u"reconnectTimer"_s, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(reconnect->isActive() && reconnect->interval() == 2000, kWaitMs);
    test::expire(controller, u"reconnectTimer"_s, 2000);
    DAVAD_TRY_CONNECTED(controller);
    QVERIFY(test::logHas(controller, u"Подключение восстановлено"_s));
    test::expire(controller, u"stableTimer"_s, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(reconnect->isActive(), kWaitMs);
    QCOMPARE(reconnect->interval(), 1000);
    QVERIFY(controller.logLines().last().endsWith(u"(попытка 1)"_s));

    testhooks::ControllerSteps::disconnectNow(controller);
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
    QVERIFY(!reconnect->isActive());
    QVERIFY(controller.pendingText().isEmpty());
  }

  void aBusyMixedPortStopsAFreshConnectAndDelaysAReconnect() {
    test::ControllerWorld world;
    const int port = test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    AppController& controller = world.controller();
    const QString busy = u"Порт %1 занят другой программой — измените его в настройках"_s.arg(port);
    QVERIFY(test::versionQueryEnded(controller));
    {
      QTcpServer holder;
      QVERIFY(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(port)));
      controller.connectSelected();
      QCOMPARE(controller.status(), ConnStatus::Error);
      QCOMPARE(controller.statusText(), busy);
    }
    coreFails(world, 300);
    controller.connectSelected();
    // Should another program take the port now, the connect ends with its
    // text at once, and so does the wait.
    QTRY_VERIFY_WITH_TIMEOUT(
        timer(controller, u"reconnectTimer"_s)->isActive() || controller.status() == ConnStatus::Error,
        kWaitMs);
    QVERIFY2(timer(controller, u"reconnectTimer"_s)->isActive(), qPrintable(controller.statusText()));
    QTRY_VERIFY_WITH_TIMEOUT(!platform::isStaleSystemProxy(), kWaitMs);
    QTcpServer holder;
    QTRY_VERIFY_WITH_TIMEOUT(
        holder.isListening() || holder.listen(QHostAddress::LocalHost, static_cast<quint16>(port)), kWaitMs);
    test::expire(controller, u"reconnectTimer"_s, 1000);
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    QCOMPARE(controller.statusText(), busy);
    QCOMPARE(timer(controller, u"reconnectTimer"_s)->interval(), 2000);
  }

  void tunWithoutServiceOrRightsAsksForTheService() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"tun"_s}});
    AppController& controller = world.controller();
    QSignalSpy required(&controller, &AppController::serviceRequired);
    controller.connectSelected();
    QCOMPARE(required.count(), 1);
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
  }

  void anInstalledButSilentServiceIsAwaitedFifteenSeconds() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"tun"_s}});
    AppController& controller = world.controller();
    // The service is registered but its pipe stays silent.
    const QByteArray pipe = qgetenv("DAVAD_SERVICE_PIPE");
    const auto restorePipe = qScopeGuard([&] { qputenv("DAVAD_SERVICE_PIPE", pipe); });
    qunsetenv("DAVAD_SERVICE_PIPE");
    os::sim::setServiceInstalled("VodevUVOService", true);
    const QString waiting = u"Ожидание службы Davad VPN…"_s;

    controller.connectSelected();
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    QCOMPARE(controller.pendingText(), waiting);
    QCOMPARE(controller.logLines().filter(waiting).size(), 1);
    test::expire(controller, u"serviceWaitTimer"_s, 15000);
    QCOMPARE(controller.status(), ConnStatus::Error);
    QCOMPARE(
        controller.statusText(),
        u"Служба Davad VPN не отвечает — перезапустите компьютер или переустановите службу в настройках"_s);

    controller.connectSelected();
    QVERIFY(timer(controller, u"serviceWaitTimer"_s)->isActive());
    testhooks::ControllerSteps::disconnectNow(controller);
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
    QVERIFY(!timer(controller, u"serviceWaitTimer"_s)->isActive());
    QVERIFY(controller.pendingText().isEmpty());
  }

  void serviceEventsOutsideTheRoutine() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"tun"_s}});
    FakeService& service = test::serviceUp(world);
    service.setReplies(u"start"_s, {FakeService::event(u"started"_s)});
    service.setReplies(u"stop"_s, {FakeService::failedEvent(u"не остановилось"_s)});
    AppController& controller = world.controller();
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);

    // A failure while stopping ends in Error, not in a reconnect.
    controller.connectSelected();
    DAVAD_TRY_CONNECTED(controller);
    testhooks::ControllerSteps::disconnectNow(controller);
    QCOMPARE(controller.status(), ConnStatus::Disconnecting);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Error, kWaitMs);
    QCOMPARE(controller.statusText(), u"не остановилось"_s);
    QVERIFY(!timer(controller, u"reconnectTimer"_s)->isActive());

    // A greeting with a running connection while the user connects is ignored.
    service.setReplies(u"start"_s, {});
    controller.connectSelected();
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    testhooks::ControllerSteps::adoptServiceConnection(
        controller, QJsonObject{{u"profileId"_s, u"b"_s}, {u"mode"_s, u"tun"_s}});
    QCOMPARE(controller.activeProfileId(), u"a"_s);
    QCOMPARE(controller.status(), ConnStatus::Connecting);

    // The service vanishing mid-connection is a drop like any other.
    service.send({FakeService::event(u"started"_s)});
    DAVAD_TRY_CONNECTED(controller);
    service.dropClient();
    QTRY_VERIFY_WITH_TIMEOUT(timer(controller, u"reconnectTimer"_s)->isActive(), kWaitMs);
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    QCOMPARE(controller.statusText(), u"Служба Davad VPN остановлена"_s);
  }

  void tunConnectsThroughTheService() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"tun"_s}});
    const QString adapter = u"Подключение по локальной сети"_s;
    os::sim::setAdapters({{2, L"Intel(R) Ethernet Connection", adapter.toStdWString(), 6, true, true, 25}});
    os::sim::setBestInterface(2);
    FakeService& service = test::serviceUp(world);
    service.setReplies(u"start"_s, {FakeService::event(u"started"_s)});
    service.setReplies(u"stop"_s, {FakeService::event(u"stopped"_s)});
    AppController& controller = world.controller();
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);

    controller.toggleConnection();
    DAVAD_TRY_CONNECTED(controller);
    QCOMPARE(controller.activeMode(), u"tun"_s);
    QVERIFY(test::logHas(
        controller,
        u"Подключение: Server a · ядро xray · TUN (mixed, MTU 9000) · адаптер %1 · через службу"_s.arg(
            adapter)));
    QVERIFY(!platform::isStaleSystemProxy());
    QJsonObject start;
    for (const QJsonObject& command : service.commands()) {
      if (command.value(u"cmd"_s) == u"start"_s)
        start = command;
    }
    const QJsonObject tag = start.value(u"tag"_s).toObject();
    QCOMPARE(tag.value(u"profileId"_s).toString(), u"a"_s);
    QCOMPARE(tag.value(u"mode"_s).toString(), u"tun"_s);
    QCOMPARE(tag.value(u"iface"_s).toString(), adapter);
    QCOMPARE(tag.value(u"clashSecret"_s).toString().size(), 32);
    QVERIFY(tag.value(u"clashPort"_s).toInt() != tag.value(u"metricsPort"_s).toInt());
    const QJsonArray processes = start.value(u"processes"_s).toArray();
    const QJsonObject main = processes.at(0).toObject();
    const QJsonObject front = processes.at(1).toObject();
    QCOMPARE(main.value(u"role"_s).toString(), u"main"_s);
    QCOMPARE(main.value(u"readyPort"_s).toInt(), tag.value(u"mixedPort"_s).toInt());
    QVERIFY(QJsonDocument(main.value(u"config"_s).toObject()).toJson().contains(adapter.toUtf8()));
    QCOMPARE(front.value(u"core"_s).toString(), u"sing-box"_s);
    QCOMPARE(front.value(u"readyPort"_s).toInt(), tag.value(u"clashPort"_s).toInt());
    const QJsonArray rules = front.value(u"config"_s)[u"route"_s][u"rules"_s].toArray();
    const QJsonObject reject{{u"ip_cidr"_s, QJsonArray{u"172.19.0.0/30"_s}}, {u"action"_s, u"reject"_s}};
    QVERIFY(rules.contains(reject));

    controller.toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
  }

  void aTunInterfaceFailureIsRetriedTwice() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"tun"_s}});
    FakeService& service = test::serviceUp(world);
    service.setReplies(u"start"_s, {FakeService::failedEvent(kTunError)});
    AppController& controller = world.controller();
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);
    QTimer* reconnect = timer(controller, u"reconnectTimer"_s);

    controller.connectSelected();
    for (const int delayMs : {1000, 2000}) {
      QTRY_VERIFY_WITH_TIMEOUT(reconnect->isActive(), kWaitMs);
      QCOMPARE(reconnect->interval(), delayMs);
      test::expire(controller, u"reconnectTimer"_s, delayMs);
    }
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Error, kWaitMs);
    QCOMPARE(controller.statusText(), kTunError);

    service.setReplies(u"start"_s, {FakeService::failedEvent(kTunError)});
    controller.connectSelected();
    QTRY_VERIFY_WITH_TIMEOUT(reconnect->isActive(), kWaitMs);
    service.setReplies(u"start"_s, {FakeService::failedEvent(u"другая беда"_s)});
    test::expire(controller, u"reconnectTimer"_s, 1000);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Error, kWaitMs);
    QCOMPARE(controller.statusText(), u"другая беда"_s);
    QVERIFY(!reconnect->isActive());
  }

  void aRunningServiceConnectionIsAdopted() {
    test::ControllerWorld world;
    const int port = test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    const QJsonObject tag{{u"profileId"_s, u"gone"_s}, {u"core"_s, u"xray"_s},
                          {u"mode"_s, u"proxy"_s},     {u"mixedPort"_s, port},
                          {u"stats"_s, u"clash"_s},    {u"clashPort"_s, test::freePort()},
                          {u"clashSecret"_s, u"s"_s},  {u"since"_s, qint64{1700000000000}}};
    FakeService& service = world.startService();
    service.setReplies(u"hello"_s, {FakeService::helloEvent(true, true, tag)});
    AppController& controller = world.controller();
    DAVAD_TRY_CONNECTED(controller);
    QCOMPARE(controller.activeProfileId(), u"gone"_s);
    QCOMPARE(controller.connectedSince().toMSecsSinceEpoch(), qint64{1700000000000});
    QVERIFY(test::logHas(controller, u"Подключение продолжается (его держит служба)"_s));
    QVERIFY(platform::isStaleSystemProxy());
    for (const QJsonObject& command : service.commands())
      QVERIFY(command.value(u"cmd"_s) != u"start"_s);
  }
};

DAVAD_TEST_MAIN(ControllerConnectTest)
#include "tst_controllerconnect.moc"
