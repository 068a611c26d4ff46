#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTimer>

#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "firetimer.h"
#include "platform/os/simcontrol.h"
#include "socks5relay.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using test::kWaitMs;
using test::logHas;

namespace {

const QString kGvisorNotice = u"Переключаем режим «Весь трафик» на совместимый стек (gvisor)…"_s;
const QString kServerSilent =
    u"Через VPN нет связи, переподключение не помогло — похоже, не отвечает сам сервер. Выберите другой сервер."_s;
const QString kTunnelRestart = u"Нет связи через VPN после сна или смены сети — переподключаемся"_s;

// Probes in flight: each has a network manager of its own under the controller.
int probesInFlight(const AppController& controller) {
  return static_cast<int>(
      controller.findChildren<QNetworkAccessManager*>(u"connectivityProbe"_s, Qt::FindDirectChildrenOnly)
          .size());
}

void setAdapter(std::uint32_t index, const QString& name) {
  os::sim::setAdapters({{index, L"Ethernet adapter", name.toStdWString(), 6, true, true, 25}});
  os::sim::setBestInterface(index);
}

// A store for a TUN connection through the service on the system stack with
// MTU 9000 (other settings on top), a service that carries it, and the
// connection made.
AppController& connectTun(test::ControllerWorld& world, const QJsonObject& settings = {}) {
  QJsonObject all{{u"mode"_s, u"tun"_s}, {u"tunStack"_s, u"system"_s}, {u"tunMtu"_s, 9000}};
  for (auto it = settings.begin(); it != settings.end(); ++it)
    all.insert(it.key(), it.value());
  test::writeTwoServerStore(world, all);
  world.checkSite();
  test::serviceUp(world);
  AppController& controller = world.controller();
  [&] { QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs); }();
  controller.connectSelected();
  [&] { DAVAD_TRY_CONNECTED(controller); }();
  return controller;
}

// Without the data-path check, which would otherwise probe on its own.
const QJsonObject kGvisor{{u"tunStack"_s, u"gvisor"_s}};

int mixedPort(const AppController& controller) {
  return controller.settings().mixedPort;
}

void resume() {
  os::sim::firePowerEvent(os::kPowerResumeAutomatic);
}

void changeNetwork(const AppController& controller) {
  os::sim::fireAddressChange();
  QTimer* debounce = test::namedTimer(controller, u"networkDebounce"_s);
  QTRY_VERIFY_WITH_TIMEOUT(debounce->isActive(), kWaitMs);
  test::expire(controller, u"networkDebounce"_s, 2000);
}

}  // namespace

class ControllerHealthTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // The answers of the check site in order: direct, through the local proxy, direct again.
  void tunDataPathCheck_data() {
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("fallback");
    QTest::addRow("direct works") << QList<int>{204} << false;
    QTest::addRow("proxy fails too") << QList<int>{503, 503} << false;
    QTest::addRow("direct works on the second try") << QList<int>{503, 204, 204} << false;
    QTest::addRow("only the proxy works") << QList<int>{503, 204, 503} << true;
  }
  void tunDataPathCheck() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, fallback);
    test::ControllerWorld world;
    AppController& controller = connectTun(world);
    // The latency of the connection would ask the same site meanwhile.
    test::namedTimer(controller, u"firstMeasureTimer"_s)->stop();
    test::Socks5Relay relay;
    QVERIFY(relay.moveTo(static_cast<quint16>(mixedPort(controller))));
    // The restart needs the mixed port free again.
    connect(&controller, &AppController::notice, &relay, [&relay](const QString& text) {
      if (text == kGvisorNotice)
        relay.close();
    });
    for (const int status : answers) {
      if (status == 204)
        world.checkSite().enqueueDelay(0);
      else
        world.checkSite().enqueueFailure();
    }
    QSignalSpy notices(&controller, &AppController::notice);
    test::expire(controller, u"tunDataPathTimer"_s, 2500);

    if (!fallback) {
      QTRY_COMPARE_WITH_TIMEOUT(world.checkSite().requests().size(), answers.size(), kWaitMs);
      QTRY_COMPARE_WITH_TIMEOUT(probesInFlight(controller), 0, kWaitMs);
      QCOMPARE(notices.count(), 0);
      QCOMPARE(controller.status(), ConnStatus::Connected);
      QCOMPARE(relay.targets().size(), answers.size() > 1 ? 1 : 0);
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kWaitMs);
    QCOMPARE(notices.at(0).at(0).toString(), kGvisorNotice);
    QVERIFY(!notices.at(0).at(1).toBool());
    QVERIFY(logHas(controller,
                   u"Трафик через TUN не проходит при стеке system (вероятно, блокируется брандмауэром "
                   u"или антивирусом) — переключаем TUN на совместимый стек gvisor"_s));
    QTRY_VERIFY_WITH_TIMEOUT(logHas(controller, u"Подключение восстановлено"_s), kWaitMs);
    QCOMPARE(controller.status(), ConnStatus::Connected);
    QVERIFY(
        logHas(controller, u"Подключение: Server a · ядро xray · TUN (gvisor, MTU 1500) · через службу"_s));
    QVERIFY(!test::namedTimer(controller, u"tunDataPathTimer"_s)->isActive());

    // Choosing a stack again ends the fallback, even choosing gvisor.
    controller.updateSettings(kGvisor);
    test::expire(controller, u"restartTimer"_s, 900);
    QTRY_VERIFY_WITH_TIMEOUT(
        logHas(controller, u"Подключение: Server a · ядро xray · TUN (gvisor, MTU 9000) · через службу"_s),
        kWaitMs);
  }

  void theDataPathCheckSkipsWhatTheTunnelDoesNotCarry_data() {
    QTest::addColumn<QJsonObject>("settings");
    QTest::addRow("stored gvisor") << kGvisor;
    QTest::addRow("only chosen apps")
        << QJsonObject{{u"appMode"_s, u"include"_s}, {u"apps"_s, QJsonArray{u"a.exe"_s}}};
    QTest::addRow("block rules") << QJsonObject{{u"rulesBlock"_s, QJsonArray{u"ads.example"_s}}};
  }
  void theDataPathCheckSkipsWhatTheTunnelDoesNotCarry() {
    QFETCH(QJsonObject, settings);
    test::ControllerWorld world;
    AppController& controller = connectTun(world, settings);
    QVERIFY(!test::namedTimer(controller, u"tunDataPathTimer"_s)->isActive());
  }

  void failingChecksRestartTwiceThenBlameTheServer() {
    test::ControllerWorld world;
    AppController& controller = connectTun(world, kGvisor);
    QSignalSpy notices(&controller, &AppController::notice);
    QTimer* retry = test::namedTimer(controller, u"tunnelRetryTimer"_s);
    // Nothing listens on the mixed port: every check fails.
    for (int round = 1; round <= 3; ++round) {
      resume();
      QTRY_VERIFY_WITH_TIMEOUT(retry->isActive(), kWaitMs);
      test::expire(controller, u"tunnelRetryTimer"_s, 2000);
      if (round < 3) {
        QTRY_COMPARE_WITH_TIMEOUT(controller.logLines().filter(kTunnelRestart).size(), round, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(controller.logLines().filter(u"Подключение восстановлено"_s).size(), round,
                                  kWaitMs);
        QCOMPARE(controller.status(), ConnStatus::Connected);
      }
    }
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kWaitMs);
    QCOMPARE(notices.at(0).at(0).toString(), kServerSilent);
    QVERIFY(notices.at(0).at(1).toBool());
    QVERIFY(logHas(controller, kServerSilent));
    QCOMPARE(controller.logLines().filter(kTunnelRestart).size(), 2);
    QCOMPARE(controller.status(), ConnStatus::Connected);
    QCOMPARE(controller.logLines().filter(u"Компьютер вышел из сна — проверяем подключение"_s).size(), 3);
  }

  void aCheckBelongsToItsConnection() {
    test::ControllerWorld world;
    AppController& controller = connectTun(world, kGvisor);
    QTimer* retry = test::namedTimer(controller, u"tunnelRetryTimer"_s);
    resume();
    QTRY_VERIFY_WITH_TIMEOUT(retry->isActive(), kWaitMs);
    // One check at a time: a second wake-up during the pause sends nothing.
    resume();
    QTRY_COMPARE_WITH_TIMEOUT(controller.logLines().filter(u"Компьютер вышел из сна"_s).size(), 2, kWaitMs);
    QCOMPARE(probesInFlight(controller), 0);

    // A disconnect during the pause cancels the second attempt, even when
    // a new connection is up by the time the pause ends.
    testhooks::ControllerSteps::disconnectNow(controller);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
    controller.connectSelected();
    DAVAD_TRY_CONNECTED(controller);
    test::expire(controller, u"tunnelRetryTimer"_s, 2000);
    QCOMPARE(probesInFlight(controller), 0);
    QVERIFY(!logHas(controller, kTunnelRestart));

    // The next wake-up is checked again.
    resume();
    QTRY_VERIFY_WITH_TIMEOUT(retry->isActive(), kWaitMs);
  }

  void aNetworkChangeChecksOrFollowsTheAdapter() {
    test::ControllerWorld world;
    setAdapter(2, u"Ethernet A"_s);
    AppController& controller = connectTun(world, kGvisor);
    QVERIFY(logHas(controller, u"TUN (gvisor, MTU 9000) · адаптер Ethernet A · через службу"_s));

    // The same adapter: the tunnel is checked, not restarted.
    changeNetwork(controller);
    QTRY_VERIFY_WITH_TIMEOUT(test::namedTimer(controller, u"tunnelRetryTimer"_s)->isActive(), kWaitMs);
    QCOMPARE(controller.status(), ConnStatus::Connected);

    setAdapter(3, u"Wi-Fi B"_s);
    changeNetwork(controller);
    QCOMPARE(controller.status(), ConnStatus::Disconnecting);
    QVERIFY(logHas(controller, u"Сменился сетевой адаптер (Ethernet A → Wi-Fi B) — переподключаемся"_s));
    DAVAD_TRY_CONNECTED(controller);
    QVERIFY(logHas(controller, u"TUN (gvisor, MTU 9000) · адаптер Wi-Fi B · через службу"_s));
    QVERIFY(logHas(controller, u"Подключение восстановлено"_s));
  }
};

DAVAD_TEST_MAIN(ControllerHealthTest)
#include "tst_controllerhealth.moc"
