#include <QTcpServer>
#include <set>

#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "freeport.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::FakeService;
using davad::test::statusName;

namespace {

using davad::test::kWaitMs;

using Change = std::pair<ConnStatus, ConnStatus>;

// Every change of status the connection may make; staying put is not a change.
const std::set<Change> kAllowed{
    {ConnStatus::Disconnected, ConnStatus::Connecting},
    {ConnStatus::Disconnected, ConnStatus::Connected},
    {ConnStatus::Disconnected, ConnStatus::Error},
    {ConnStatus::Connecting, ConnStatus::Connected},
    {ConnStatus::Connecting, ConnStatus::Disconnecting},
    {ConnStatus::Connecting, ConnStatus::Disconnected},
    {ConnStatus::Connecting, ConnStatus::Error},
    {ConnStatus::Connected, ConnStatus::Connecting},
    {ConnStatus::Connected, ConnStatus::Disconnecting},
    {ConnStatus::Connected, ConnStatus::Disconnected},
    {ConnStatus::Connected, ConnStatus::Error},
    {ConnStatus::Disconnecting, ConnStatus::Disconnected},
    {ConnStatus::Disconnecting, ConnStatus::Error},
    {ConnStatus::Error, ConnStatus::Connecting},
    {ConnStatus::Error, ConnStatus::Connected},
    {ConnStatus::Error, ConnStatus::Disconnected},
};

// A controller over a fake service that answers no command by itself: each
// backend event is sent by the test, so every state can be held.
struct Bench {
  test::ControllerWorld world;
  FakeService* service = nullptr;
  int mixedPort = 0;

  explicit Bench(bool withServers) {
    if (withServers)
      mixedPort = test::writeTwoServerStore(world, {{u"mode"_s, u"proxy"_s}});
    else
      mixedPort = test::freePort();
    service = &test::serviceUp(world);
    service->setReplies(u"start"_s, {});
    service->setReplies(u"stop"_s, {});
  }

  AppController& controller() { return world.controller(); }

  QJsonObject runningTag() const {
    return QJsonObject{{u"profileId"_s, u"a"_s},        {u"core"_s, u"xray"_s},
                       {u"mode"_s, u"proxy"_s},         {u"mixedPort"_s, mixedPort},
                       {u"stats"_s, u"clash"_s},        {u"clashPort"_s, test::freePort()},
                       {u"clashSecret"_s, u"secret"_s}, {u"since"_s, qint64{1700000000000}}};
  }
};

}  // namespace

class ConnectionStatesTest : public QObject {
  Q_OBJECT

  std::set<Change> m_seen;
  QStringList m_strays;

  // Notes every change of status the controller signals.
  void watch(AppController& controller) {
    auto last = std::make_shared<ConnStatus>(controller.status());
    connect(&controller, &AppController::connectionChanged, this, [this, &controller, last] {
      const Change change{*last, controller.status()};
      if (change.first == change.second)
        return;
      *last = change.second;
      m_seen.insert(change);
      if (!kAllowed.contains(change))
        m_strays.append(statusName(change.first) + u" → "_s + statusName(change.second));
    });
  }

  // Brings the controller of `bench` to the named starting point.
  static bool reach(Bench& bench, const QString& start) {
    AppController& controller = bench.controller();
    if (start == u"idle"_s || start == u"idle, no servers"_s)
      return controller.status() == ConnStatus::Disconnected;
    if (start == u"adopted, no servers"_s) {
      testhooks::ControllerSteps::adoptServiceConnection(controller, bench.runningTag());
      return controller.status() == ConnStatus::Connected;
    }
    controller.connectSelected();
    if (start == u"connecting"_s)
      return controller.status() == ConnStatus::Connecting;
    if (start == u"error"_s) {
      bench.service->send({FakeService::failedEvent(u"не вышло"_s)});
      return QTest::qWaitFor([&] { return controller.status() == ConnStatus::Error; }, kWaitMs);
    }
    bench.service->send({FakeService::event(u"started"_s)});
    if (!QTest::qWaitFor([&] { return controller.status() == ConnStatus::Connected; }, kWaitMs))
      return false;
    if (start == u"connected"_s)
      return true;
    if (start == u"reconnecting"_s) {
      bench.service->send({FakeService::failedEvent(u"обрыв"_s)});
      return QTest::qWaitFor([&] { return controller.pendingText().startsWith(u"Повтор через"_s); }, kWaitMs);
    }
    testhooks::ControllerSteps::disconnectNow(controller);
    return start == u"disconnecting"_s && controller.status() == ConnStatus::Disconnecting;
  }

  static void happen(Bench& bench, const QString& event) {
    AppController& controller = bench.controller();
    if (event == u"connect"_s) {
      controller.connectSelected();
    } else if (event == u"connect, port busy"_s) {
      QTcpServer holder;
      QVERIFY(holder.listen(QHostAddress::LocalHost, static_cast<quint16>(bench.mixedPort)));
      controller.connectSelected();
    } else if (event == u"adopt"_s) {
      testhooks::ControllerSteps::adoptServiceConnection(controller, bench.runningTag());
    } else if (event == u"disconnect"_s) {
      testhooks::ControllerSteps::disconnectNow(controller);
    } else if (event == u"failed"_s) {
      bench.service->send({FakeService::failedEvent(u"сбой"_s)});
    } else {
      bench.service->send({FakeService::event(event)});
    }
  }

 private Q_SLOTS:
  void everyAllowedChangeHappens_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("event");
    QTest::addColumn<ConnStatus>("to");
    QTest::addColumn<bool>("servers");
    QTest::addRow("Disconnected → Connecting") << u"idle"_s << u"connect"_s << ConnStatus::Connecting << true;
    QTest::addRow("Disconnected → Connected") << u"idle"_s << u"adopt"_s << ConnStatus::Connected << true;
    QTest::addRow("Disconnected → Error")
        << u"idle"_s << u"connect, port busy"_s << ConnStatus::Error << true;
    QTest::addRow("Connecting → Connected")
        << u"connecting"_s << u"started"_s << ConnStatus::Connected << true;
    QTest::addRow("Connecting → Disconnecting")
        << u"connecting"_s << u"disconnect"_s << ConnStatus::Disconnecting << true;
    QTest::addRow("Connecting → Disconnected, a reconnect given up")
        << u"reconnecting"_s << u"disconnect"_s << ConnStatus::Disconnected << true;
    QTest::addRow("Connecting → Error") << u"connecting"_s << u"failed"_s << ConnStatus::Error << true;
    QTest::addRow("Connected → Connecting, a drop reconnects")
        << u"connected"_s << u"failed"_s << ConnStatus::Connecting << true;
    QTest::addRow("Connected → Disconnecting")
        << u"connected"_s << u"disconnect"_s << ConnStatus::Disconnecting << true;
    QTest::addRow("Connected → Disconnected, stopped with no server to reconnect to")
        << u"adopted, no servers"_s << u"stopped"_s << ConnStatus::Disconnected << false;
    QTest::addRow("Connected → Error, failed with no server to reconnect to")
        << u"adopted, no servers"_s << u"failed"_s << ConnStatus::Error << false;
    QTest::addRow("Disconnecting → Disconnected")
        << u"disconnecting"_s << u"stopped"_s << ConnStatus::Disconnected << true;
    QTest::addRow("Disconnecting → Error") << u"disconnecting"_s << u"failed"_s << ConnStatus::Error << true;
    QTest::addRow("Error → Connecting") << u"error"_s << u"connect"_s << ConnStatus::Connecting << true;
    QTest::addRow("Error → Connected") << u"error"_s << u"adopt"_s << ConnStatus::Connected << true;
    QTest::addRow("Error → Disconnected")
        << u"error"_s << u"disconnect"_s << ConnStatus::Disconnected << true;
  }
  void everyAllowedChangeHappens() {
    QFETCH(QString, start);
    QFETCH(QString, event);
    QFETCH(ConnStatus, to);
    QFETCH(bool, servers);
    Bench bench(servers);
    AppController& controller = bench.controller();
    QTRY_VERIFY_WITH_TIMEOUT(controller.serviceAvailable(), kWaitMs);
    QVERIFY(test::versionQueryEnded(controller));
    watch(controller);
    QVERIFY2(reach(bench, start), qPrintable(start + u": "_s + statusName(controller.status())));
    const ConnStatus from = controller.status();
    happen(bench, event);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), to, kWaitMs);
    QVERIFY(m_seen.contains({from, to}));
    QVERIFY2(m_strays.isEmpty(), qPrintable(m_strays.join(u", "_s)));
  }

  // Runs last: the walk above reached every allowed change and no other.
  void theWalkCoversTheTable() {
    QVERIFY2(m_strays.isEmpty(), qPrintable(m_strays.join(u", "_s)));
    QStringList missing;
    for (const Change& change : kAllowed) {
      if (!m_seen.contains(change))
        missing.append(statusName(change.first) + u" → "_s + statusName(change.second));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u", "_s)));
  }
};

DAVAD_TEST_MAIN(ConnectionStatesTest)
#include "tst_connectionstates.moc"
