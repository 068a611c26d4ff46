#include <QSignalSpy>
#include <QTimer>

#include "app/storedocument.h"
#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "firetimer.h"
#include "generate204server.h"
#include "localhttpserver.h"
#include "platform/os/simcontrol.h"
#include "runtime/procspec.h"
#include "runtime/testhooks_p.h"
#include "signallog.h"
#include "socks5relay.h"
#include "testmain.h"
#include "teststore.h"
#include "updatesite.h"
#include "waits.h"

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QString kNoneAnswered = u"Ни один сервер не ответил"_s;
const QString kTunRefusal =
    u"В режиме «Весь трафик» задержку этих серверов можно измерить только при отключённом VPN"_s;
const os::Adapter kTunnel{10, L"Wintun Userspace Tunnel", L"VodevTun", 53, true, false, 5};
const os::Adapter kEthernet{2, L"Intel(R) Ethernet Connection", L"Ethernet", 6, true, true, 25};

// Server `id` speaking `protocol`: hysteria2 runs on sing-box only, and no
// core runs "carrier-pigeon".
Profile speaking(const QString& id, const QString& protocol) {
  Profile p = server(id);
  p.protocol = protocol;
  p.method.reset();
  return p;
}

// A controller over a store with `profiles`, "a" selected when it exists.
struct Fixture {
  ControllerWorld world;
  std::unique_ptr<QSignalSpy> notices;

  explicit Fixture(const QList<Profile>& profiles, const AppSettings& settings = {},
                   const QList<Subscription>& subscriptions = {}) {
    StoreDocument store;
    store.settings = settings;
    store.localAuthInit = true;
    store.profiles = profiles;
    store.subscriptions = subscriptions;
    store.selectedId = profiles.isEmpty() ? QString() : profiles.first().id;
    writeStore(world, store);
    notices = std::make_unique<QSignalSpy>(&controller(), &AppController::notice);
  }

  AppController& controller() { return world.controller(); }

  QStringList noticeTexts() const { return firstArguments(*notices); }

  // The fake cores answer probes as proxies with these steps.
  void probesAnswer(const char* steps) {
    const QJsonObject proxy{
        {u"cert"_s, QStringLiteral(DAVAD_TESTS_DIR "/support/net/certs/updatesite-cert.pem")},
        {u"key"_s, QStringLiteral(DAVAD_TESTS_DIR "/support/net/certs/updatesite-key.pem")},
        {u"steps"_s, QJsonDocument::fromJson(steps).array()}};
    const QJsonObject main{{u"main"_s, QJsonObject{{u"proxy"_s, proxy}}}};
    world.setCoreControl(QJsonObject{{u"xray"_s, main}, {u"sing-box"_s, main}});
  }

  // The service hands over a connection of server `id` whose local port is `port`.
  void adopt(const QString& id, int port, const QString& mode = u"proxy"_s, const QString& core = u"xray"_s) {
    testhooks::ControllerSteps::adoptServiceConnection(controller(), QJsonObject{{u"profileId"_s, id},
                                                                                 {u"core"_s, core},
                                                                                 {u"mode"_s, mode},
                                                                                 {u"mixedPort"_s, port},
                                                                                 {u"stats"_s, u"xray"_s}});
    QCOMPARE(controller().status(), ConnStatus::Connected);
  }

  void waitForRunEnd() { QTRY_VERIFY_WITH_TIMEOUT(!controller().pinging(), kWaitMs); }
};

// The connectivity check of the running connection, reached through a
// SOCKS5 relay that stands in for the connection's local port.
struct CheckSite {
  Generate204Server site;
  Socks5Relay relay;
  CheckSite() {
    relay.divertTo(site.port());
    testhooks::setConnectivityCheckUrl(QUrl(u"http://check.example/generate_204"_s));
  }
  ~CheckSite() { testhooks::setConnectivityCheckUrl({}); }
  qsizetype requests() const { return site.requests().size(); }
};

}  // namespace

class ControllerLatencyTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    UpdateSite::trustCertificate();
    // The test certificate names "localhost"; the fake proxy answers for any host.
    testhooks::setDelayProbeUrl(QUrl(u"https://localhost/generate_204"_s));
  }

  // The first measurement comes 700 ms after the connection is up, with the
  // window hidden too; only a shown window repeats it every 10 s.
  void firstMeasurementEvenWhenHidden() {
    CheckSite check;
    Fixture f({server(u"a"_s), server(u"b"_s)});
    QSignalSpy active(&f.controller(), &AppController::activeLatencyChanged);
    f.adopt(u"a"_s, check.relay.port());
    QVERIFY(namedTimer(f.controller(), u"firstMeasureTimer"_s)->isActive());
    QVERIFY(!namedTimer(f.controller(), u"measureTimer"_s)->isActive());
    test::expire(f.controller(), u"firstMeasureTimer"_s, 700);
    QVERIFY(active.wait(kWaitMs));
    const int ms = active.last().at(0).toInt();
    QVERIFY2(ms >= 1, qPrintable(QString::number(ms)));
    QCOMPARE(f.controller().latency().value(u"a"_s), ms);
    QCOMPARE(check.requests(), 2);
    QCOMPARE(check.site.requests().first().method, "HEAD");
    QVERIFY(check.relay.targets().first().startsWith(u"check.example:"_s));
    QVERIFY(!namedTimer(f.controller(), u"measureTimer"_s)->isActive());
  }

  // Two requests one after the other; the better of the successful ones counts.
  void bestOfTwoRequests_data() {
    QTest::addColumn<QList<int>>("answers");  // a delay in ms, or -1 for a failure
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("below");
    QTest::addColumn<int>("requests");
    // The slower answer takes seconds, ten times and more the faster one's.
    QTest::addRow("second faster") << QList<int>{3000, 80} << 80 << 3000 << 2;
    QTest::addRow("first faster") << QList<int>{80, 3000} << 80 << 3000 << 2;
    QTest::addRow("second fails") << QList<int>{300, -1} << 300 << 100000 << 2;
    QTest::addRow("first fails") << QList<int>{-1, 10} << -3 << -2 << 1;
  }
  void bestOfTwoRequests() {
    QFETCH(QList<int>, answers);
    QFETCH(int, atLeast);
    QFETCH(int, below);
    QFETCH(int, requests);
    CheckSite check;
    for (int answer : answers) {
      if (answer < 0)
        check.site.enqueueFailure();
      else
        check.site.enqueueDelay(answer);
    }
    Fixture f({server(u"a"_s)});
    QSignalSpy active(&f.controller(), &AppController::activeLatencyChanged);
    f.adopt(u"a"_s, check.relay.port());
    test::expire(f.controller(), u"firstMeasureTimer"_s, 700);
    QVERIFY(active.wait(kWaitMs));
    const int ms = active.last().at(0).toInt();
    QVERIFY2(ms >= atLeast && ms < below, qPrintable(QString::number(ms)));
    QCOMPARE(check.requests(), requests);
  }

  void repeatsOnlyWhileShown() {
    CheckSite check;
    Fixture f({server(u"a"_s)});
    AppController& controller = f.controller();
    QTimer* repeat = namedTimer(controller, u"measureTimer"_s);
    controller.setForeground(true);
    QVERIFY(!repeat->isActive());
    f.adopt(u"a"_s, check.relay.port());
    QVERIFY(repeat->isActive());
    QCOMPARE(repeat->interval(), 10000);
    namedTimer(controller, u"firstMeasureTimer"_s)->stop();

    QSignalSpy active(&controller, &AppController::activeLatencyChanged);
    controller.setForeground(false);
    QVERIFY(!repeat->isActive());
    // Shown again while connected: measured at once.
    controller.setForeground(true);
    QVERIFY(repeat->isActive());
    QVERIFY(active.wait(kWaitMs));
    QVERIFY(active.last().at(0).toInt() >= 1);

    testhooks::ControllerSteps::disconnectNow(controller);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
    QVERIFY(!repeat->isActive());
    QVERIFY(!namedTimer(controller, u"firstMeasureTimer"_s)->isActive());
    QCOMPARE(active.last().at(0).toInt(), -1);
  }

  // A measurement that outlives its connection changes nothing; the next
  // connection gets a fresh one.
  void aReconnectDiscardsTheOldMeasurement() {
    CheckSite check;
    check.site.enqueueDelay(800);
    Fixture f({server(u"a"_s)});
    AppController& controller = f.controller();
    f.adopt(u"a"_s, check.relay.port());
    QSignalSpy arrived(&check.site, &LocalHttpServer::requestReceived);
    test::expire(controller, u"firstMeasureTimer"_s, 700);
    QVERIFY(arrived.wait(kWaitMs));
    // The site holds the old request unanswered from now on.
    namedTimer(check.site, u"httpReplyDelay"_s)->stop();

    testhooks::ControllerSteps::disconnectNow(controller);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
    QSignalSpy active(&controller, &AppController::activeLatencyChanged);
    QSignalSpy entries(&controller, &AppController::latencyChanged);
    f.adopt(u"a"_s, check.relay.port());
    QVERIFY(namedTimer(controller, u"firstMeasureTimer"_s)->isActive());
    namedTimer(controller, u"firstMeasureTimer"_s)->stop();
    // The old request's connection closes, its waiting reply with it: the
    // client dropped it, and nothing of it can arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!check.site.findChild<QTimer*>(u"httpReplyDelay"_s), kWaitMs);
    QCOMPARE(active.count(), 0);
    QCOMPARE(entries.count(), 0);
    QCOMPARE(controller.latency().value(u"a"_s, latency::none), latency::none);

    fireTimer(controller, u"firstMeasureTimer"_s, 700);
    QVERIFY(active.wait(kWaitMs));
    QVERIFY(active.last().at(0).toInt() < 800);
  }

  void serverPingsStoreResults() {
    Fixture f({server(u"a"_s), server(u"b"_s), speaking(u"odd"_s, u"carrier-pigeon"_s)});
    f.probesAnswer(R"([{"status": 204, "delayMs": 20}])");
    AppController& controller = f.controller();
    SignalLog log;
    log.watch(&controller, &AppController::pingingChanged,
              [&] { return u"pinging %1"_s.arg(controller.pinging()); });
    // A measured value shows as "ms", the others as they are.
    log.watch(&controller, &AppController::latencyChanged, [&](const QString& id) {
      const int ms = controller.latency().value(id);
      return id + u' ' + (ms < 0 ? QString::number(ms) : u"ms"_s);
    });
    controller.ping({u"a"_s, u"missing"_s});
    controller.ping({u"a"_s});
    controller.pingAll();
    f.waitForRunEnd();
    QVERIFY(controller.latency().value(u"a"_s) >= 1);
    QVERIFY(controller.latency().value(u"b"_s) >= 1);
    QCOMPARE(controller.latency().value(u"odd"_s), latency::failed);
    const QStringList entries = log.entries();
    // Each server queued once, then answered once.
    QCOMPARE(entries.count(u"a -2"_s), 1);
    QCOMPARE(entries.count(u"b -2"_s), 1);
    QCOMPARE(entries.count(u"a ms"_s), 1);
    QCOMPARE(entries.count(u"odd -3"_s), 1);
    QCOMPARE(entries.first(), u"a -2"_s);
    QCOMPARE(entries.last(), u"pinging 0"_s);
    QVERIFY(entries.contains(u"pinging 1"_s));
  }

  void selectFastestMeasuresFirst() {
    Fixture f({server(u"a"_s), server(u"b"_s)});
    f.probesAnswer(R"([{"status": 204}])");
    AppController& controller = f.controller();
    controller.selectFastest();
    QCOMPARE(f.noticeTexts(), QStringList{u"Проверяем серверы…"_s});
    QVERIFY(controller.pinging());
    QTRY_COMPARE_WITH_TIMEOUT(f.notices->count(), 2, kWaitMs);
    const QString fastest =
        controller.latency().value(u"a"_s) <= controller.latency().value(u"b"_s) ? u"a"_s : u"b"_s;
    QCOMPARE(controller.selectedId(), fastest);
    QCOMPARE(f.noticeTexts().last(),
             u"Самый быстрый: Server %1 · %2 мс"_s.arg(fastest).arg(controller.latency().value(fastest)));

    // Measured and idle: chosen at once, nothing probed again.
    controller.selectFastest();
    QCOMPARE(f.notices->count(), 3);
    QVERIFY(f.noticeTexts().last().startsWith(u"Самый быстрый: "_s));
    QVERIFY(!controller.pinging());
  }

  void selectFastestWhenNoneAnswers() {
    Fixture f({server(u"a"_s), server(u"b"_s)});
    f.probesAnswer(R"([{"fail": "auth"}])");
    f.controller().selectFastest();
    QTRY_COMPARE_WITH_TIMEOUT(f.notices->count(), 2, kWaitMs);
    QCOMPARE(f.notices->last().at(0).toString(), kNoneAnswered);
    QCOMPARE(f.notices->last().at(1).toBool(), true);
    QCOMPARE(f.controller().latency().value(u"a"_s), latency::failed);
    QCOMPARE(f.controller().selectedId(), u"a"_s);
  }

  // No probe can even be built: the run ends inside the call, and the
  // outcome is told once.
  void selectFastestWhenNoProbeCanRun() {
    Fixture f({speaking(u"x"_s, u"carrier-pigeon"_s), speaking(u"y"_s, u"carrier-pigeon"_s)});
    f.controller().selectFastest();
    QCOMPARE(f.noticeTexts(), (QStringList{u"Проверяем серверы…"_s, kNoneAnswered}));
    QCOMPARE(f.controller().latency().value(u"y"_s), latency::failed);
    QVERIFY(!f.controller().pinging());
  }

  void selectFastestWithoutServers() {
    Fixture f({});
    f.controller().selectFastest();
    QCOMPARE(f.noticeTexts(), QStringList{u"Сначала добавьте подписку"_s});
  }

  // While a TUN connection runs, probes would leave through the tunnel: they
  // need an adapter beside it, or an Xray connection and a server Xray runs.
  void probesDuringATunConnection_data() {
    QTest::addColumn<QString>("core");
    QTest::addColumn<bool>("bypass");
    QTest::addColumn<QStringList>("queued");
    QTest::addRow("sing-box, no bypass") << u"sing-box"_s << false << QStringList{};
    QTest::addRow("sing-box, bypass") << u"sing-box"_s << true << QStringList{u"b"_s, u"h"_s};
    QTest::addRow("xray, no bypass") << u"xray"_s << false << QStringList{u"b"_s};
  }
  void probesDuringATunConnection() {
    QFETCH(QString, core);
    QFETCH(bool, bypass);
    QFETCH(QStringList, queued);
    Fixture f({server(u"a"_s), server(u"b"_s), speaking(u"h"_s, proto::hysteria2)});
    if (bypass) {
      os::sim::setAdapters({kTunnel, kEthernet});
      os::sim::setBestInterface(kTunnel.index);
    }
    f.adopt(u"a"_s, 1, u"tun"_s, core);
    QSignalSpy entries(&f.controller(), &AppController::latencyChanged);
    f.controller().pingAll();
    QCOMPARE(firstArguments(entries), queued);
    QCOMPARE(f.noticeTexts(), queued.isEmpty() ? QStringList{kTunRefusal} : QStringList{});
  }

  // A probe is a plain local proxy on the given port, whatever the user's mode.
  void probeIsOneProxyProcess() {
    AppSettings settings;
    settings.mode = connmode::tun;
    settings.routing = routing::bypassRu;
    settings.rulesBlock = {u"ads.example"_s};
    settings.allowLan = true;
    settings.proxyUser = u"user"_s;
    settings.proxyPass = u"pass"_s;
    settings.logLevel = u"debug"_s;
    Fixture f({server(u"a"_s), speaking(u"h"_s, proto::hysteria2), speaking(u"odd"_s, u"carrier-pigeon"_s)},
              settings);
    const std::optional<ProcSpec> probe =
        testhooks::ControllerSteps::buildProbe(f.controller(), u"a"_s, 23456);
    QVERIFY(probe);
    QCOMPARE(probe->core, CoreKind::Xray);
    QCOMPARE(probe->role, u"main"_s);
    QCOMPARE(probe->readyPort, 0);
    const QByteArray config = QJsonDocument(probe->config).toJson(QJsonDocument::Compact);
    QVERIFY(config.contains("23456"));
    QVERIFY(!config.contains("ads.example"));
    QVERIFY(!config.contains("\"user\""));
    QVERIFY(!config.contains("tun"));
    QCOMPARE(probe->config.value(u"log"_s).toObject().value(u"loglevel"_s).toString(), u"error"_s);
    QCOMPARE(testhooks::ControllerSteps::buildProbe(f.controller(), u"h"_s, 23456)->core, CoreKind::SingBox);
    QVERIFY(!testhooks::ControllerSteps::buildProbe(f.controller(), u"odd"_s, 23456));
    QVERIFY(!testhooks::ControllerSteps::buildProbe(f.controller(), u"missing"_s, 23456));
  }

  // New servers of an HTTPS subscription are measured after a refresh; those
  // of a plain-HTTP one only on request.
  void refreshedServersArePinged() {
    const QByteArray links = "trojan://pw@a.example.com:443#A\ntrojan://pw@b.example.com:443#B\n";
    UpdateSite secure;
    secure.serve(u"/sub"_s, links);
    LocalHttpServer plain;
    plain.serve(u"/sub"_s, links);
    Subscription s1;
    s1.id = u"s1"_s;
    s1.url = secure.url(u"/sub"_s);
    Subscription s2;
    s2.id = u"s2"_s;
    s2.url = plain.url(u"/sub"_s);
    Fixture f({}, {}, {s1, s2});
    AppController& controller = f.controller();
    QSignalSpy entries(&controller, &AppController::latencyChanged);
    controller.updateSubscription(u"s2"_s);
    QTRY_COMPARE_WITH_TIMEOUT(controller.profiles().size(), 2, kWaitMs);
    QCOMPARE(entries.count(), 0);
    QVERIFY(!controller.pinging());

    controller.updateSubscription(u"s1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(controller.profiles().size(), 4, kWaitMs);
    const QStringList fresh = idsOf(controller.profiles()).mid(2);
    QCOMPARE(firstArguments(entries), fresh);
    for (const QString& id : fresh)
      QCOMPARE(controller.latency().value(id), latency::pending);
    QVERIFY(controller.pinging());
  }
};

DAVAD_TEST_MAIN(ControllerLatencyTest)
#include "tst_controllerlatency.moc"
