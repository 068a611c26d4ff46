#include <QSignalSpy>
#include <QTimer>

#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "firetimer.h"
#include "platform/autostart.h"
#include "signallog.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using test::kWaitMs;
using test::logHas;

namespace {

QTimer* timer(const AppController& controller, const QString& name) {
  return test::namedTimer(controller, name);
}

// Connects in the stored mode and waits until the connection is up.
void connectNow(AppController& controller) {
  if (controller.settings().mode == connmode::tun)
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);
  controller.connectSelected();
  DAVAD_TRY_CONNECTED(controller);
}

}  // namespace

class ControllerSettingsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void aPatchThatChangesNothingIsDropped_data() {
    QTest::addColumn<QJsonObject>("patch");
    QTest::addRow("value already set") << QJsonObject{{u"logLevel"_s, u"warn"_s}};
    QTest::addRow("unknown key") << QJsonObject{{u"colour"_s, u"red"_s}};
    QTest::addRow("invalid value reads as the default already set") << QJsonObject{{u"logLevel"_s, 7}};
  }
  void aPatchThatChangesNothingIsDropped() {
    QFETCH(QJsonObject, patch);
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    AppController& controller = world.controller();
    connectNow(controller);
    QSignalSpy changed(&controller, &AppController::settingsChanged);
    controller.updateSettings(patch);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!timer(controller, u"saveTimer"_s)->isActive());
    QVERIFY(!timer(controller, u"restartTimer"_s)->isActive());
  }

  void invalidValuesReadBackAsDefaultsAndAreSaved() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"tunMtu"_s, 1400}, {u"routing"_s, u"bypass-ru"_s}});
    AppController& controller = world.controller();
    QSignalSpy changed(&controller, &AppController::settingsChanged);
    controller.updateSettings({{u"tunMtu"_s, u"big"_s}, {u"routing"_s, u"everywhere"_s}});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(controller.settings().tunMtu, AppSettings().tunMtu);
    QCOMPARE(controller.settings().routing, AppSettings().routing);
    test::expire(controller, u"saveTimer"_s, 400);
    world.destroyController();
    QCOMPARE(world.controller().settings().tunMtu, AppSettings().tunMtu);
  }

  void connectionKeysRestartARunningConnection_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<bool>("restart");
    QTest::addRow("log level") << u"proxy"_s << QJsonObject{{u"logLevel"_s, u"debug"_s}} << true;
    QTest::addRow("refresh interval") << u"proxy"_s << QJsonObject{{u"subUpdateHours"_s, 6}} << false;
    QTest::addRow("apps in proxy mode")
        << u"proxy"_s << QJsonObject{{u"apps"_s, QJsonArray{u"a.exe"_s}}} << false;
    QTest::addRow("apps in tun mode") << u"tun"_s << QJsonObject{{u"apps"_s, QJsonArray{u"a.exe"_s}}} << true;
    QTest::addRow("app mode in tun mode") << u"tun"_s << QJsonObject{{u"appMode"_s, u"exclude"_s}} << true;
    QTest::addRow("tun to proxy") << u"tun"_s << QJsonObject{{u"mode"_s, u"proxy"_s}} << true;
  }
  void connectionKeysRestartARunningConnection() {
    QFETCH(QString, mode);
    QFETCH(QJsonObject, patch);
    QFETCH(bool, restart);
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, mode}});
    world.checkSite();
    test::serviceUp(world);
    AppController& controller = world.controller();
    connectNow(controller);

    test::SignalLog statuses;
    statuses.watch(&controller, &AppController::connectionChanged,
                   [&] { return test::statusName(controller.status()); });
    controller.updateSettings(patch);
    QCOMPARE(timer(controller, u"restartTimer"_s)->isActive(), restart);
    if (!restart)
      return;
    QCOMPARE(controller.status(), ConnStatus::Connected);
    test::expire(controller, u"restartTimer"_s, 900);
    DAVAD_TRY_CONNECTED(controller);
    QCOMPARE(statuses.entries().mid(0, 4),
             (QStringList{u"Disconnecting"_s, u"Disconnected"_s, u"Connecting"_s, u"Connected"_s}));
    QCOMPARE(controller.activeMode(), controller.settings().mode);
  }

  void aBurstOfEditsRestartsOnceAfterTheLast() {
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    AppController& controller = world.controller();
    connectNow(controller);
    QTimer* restart = timer(controller, u"restartTimer"_s);

    controller.updateSettings({{u"logLevel"_s, u"debug"_s}});
    QTRY_VERIFY_WITH_TIMEOUT(restart->remainingTime() <= 400, kWaitMs);
    QCOMPARE(controller.status(), ConnStatus::Connected);
    const int before = restart->remainingTime();
    controller.updateSettings({{u"ipv6"_s, true}});
    QVERIFY(restart->remainingTime() > before);

    test::expire(controller, u"restartTimer"_s, 900);
    DAVAD_TRY_CONNECTED(controller);
    QCOMPARE(controller.logLines().filter(u"Подключение: "_s).size(), 2);
    QVERIFY(!restart->isActive());
  }

  void newCredentialsAreTheUsersOwnAndRestartOnce() {
    test::ControllerWorld world;
    test::writeTwoServerStore(
        world, {{u"mode"_s, u"proxy"_s}, {u"proxyUser"_s, u"davad"_s}, {u"proxyPass"_s, u"gen"_s}},
        test::StoreLogin::Generated);
    AppController& controller = world.controller();
    QVERIFY(controller.localAuthAuto());
    connectNow(controller);
    controller.updateSettings({{u"proxyUser"_s, u"u1"_s}, {u"proxyPass"_s, u"p1"_s}});
    QVERIFY(!controller.localAuthAuto());
    QCOMPARE(testhooks::ControllerSteps::localProxy(controller, 1080).user(), u"u1"_s);
    QVERIFY(timer(controller, u"restartTimer"_s)->isActive());
  }

  void autoStartFollowsTheSetting() {
    test::ControllerWorld world;
    AppController& controller = world.controller();
    controller.updateSettings({{u"autoStart"_s, true}});
    QVERIFY(platform::isAutoStart());
    controller.updateSettings({{u"autoStart"_s, false}});
    QVERIFY(!platform::isAutoStart());
  }

  void aDnsServerEveryConnectWouldRefuseIsNotTaken_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");
    QTest::addRow("encrypted, private address") << u"dnsRemote"_s << u"https://192.168.1.1/dns-query"_s
                                                << u"Недопустимый адрес DNS-сервера sing-box"_s;
    QTest::addRow("encrypted, dotless name")
        << u"dnsDirect"_s << u"tls://router"_s << u"Недопустимый адрес DNS-сервера sing-box"_s;
    QTest::addRow("public DoH") << u"dnsRemote"_s << u"https://dns.google/dns-query"_s << QString();
  }
  void aDnsServerEveryConnectWouldRefuseIsNotTaken() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    test::ControllerWorld world;
    AppController& controller = world.controller();
    const QJsonValue before = controller.settings().toJson().value(key);
    QSignalSpy changed(&controller, &AppController::settingsChanged);
    QSignalSpy notices(&controller, &AppController::notice);
    controller.updateSettings({{key, value}});
    if (reason.isEmpty()) {
      QCOMPARE(controller.settings().toJson().value(key).toString(), value);
      QCOMPARE(notices.count(), 0);
      return;
    }
    QCOMPARE(controller.settings().toJson().value(key), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(notices.count(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), u"DNS-сервер не сохранён: "_s + reason);
    QCOMPARE(notices.at(0).at(1).toBool(), true);
  }

  // Written by an earlier version or by hand, the same refusal applies on load.
  void aStoredDnsServerEveryConnectWouldRefuseFallsBack_data() {
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("direct");
    QTest::addColumn<QStringList>("refused");
    const AppSettings defaults;
    QTest::addRow("remote on a private address") << u"https://192.168.1.1/dns-query"_s << u"77.88.8.8"_s
                                                 << QStringList{u"https://192.168.1.1/dns-query"_s};
    QTest::addRow("direct on a dotless name")
        << u"tls://dns.google"_s << u"tls://router"_s << QStringList{u"tls://router"_s};
    QTest::addRow("both") << u"quic://127.0.0.1"_s << u"https://[64:ff9b:1::c0a8:101]/dns-query"_s
                          << QStringList{u"quic://127.0.0.1"_s, u"https://[64:ff9b:1::c0a8:101]/dns-query"_s};
    QTest::addRow("both accepted") << u"https://dns.google/dns-query"_s << defaults.dnsDirect
                                   << QStringList();
  }
  void aStoredDnsServerEveryConnectWouldRefuseFallsBack() {
    QFETCH(QString, remote);
    QFETCH(QString, direct);
    QFETCH(QStringList, refused);
    test::ControllerWorld world;
    test::writeTwoServerStore(world, {{u"dnsRemote"_s, remote}, {u"dnsDirect"_s, direct}});
    AppController& controller = world.controller();
    const AppSettings defaults;
    QCOMPARE(controller.settings().dnsRemote, refused.contains(remote) ? defaults.dnsRemote : remote);
    QCOMPARE(controller.settings().dnsDirect, refused.contains(direct) ? defaults.dnsDirect : direct);
    const QStringList lines = controller.logLines().filter(u"Сохранённый DNS-сервер"_s);
    QCOMPARE(lines.size(), refused.size());
    for (qsizetype i = 0; i < refused.size(); ++i)
      QVERIFY2(lines.at(i).contains(u"«%1» не принят: Недопустимый адрес DNS-сервера"_s.arg(refused.at(i))),
               qPrintable(lines.at(i)));
    QCOMPARE(timer(controller, u"saveTimer"_s)->isActive(), !refused.isEmpty());
  }
};

DAVAD_TEST_MAIN(ControllerSettingsTest)
#include "tst_controllersettings.moc"
