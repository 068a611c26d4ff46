#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>

#include "jsonfile.h"
#include "platform/os/process.h"
#include "processalive.h"
#include "runtime/corerunner.h"
#include "runtime/delaytester.h"
#include "runtime/testhooks_p.h"
#include "signallog.h"
#include "testmain.h"
#include "updatesite.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;

namespace {

using davad::test::kWaitMs;

QJsonArray steps(const char* json) {
  return QJsonDocument::fromJson(json).array();
}

// An Xray probe of server `id` whose mixed inbound is the probe port. The id
// is also the process role, so each probe finds its own script and record.
QJsonObject probeConfig(const QString& id, int port, const QString& listen = u"127.0.0.1"_s) {
  const QJsonObject inbound{{u"protocol"_s, u"mixed"_s}, {u"listen"_s, listen}, {u"port"_s, port}};
  const QJsonObject server{
      {u"address"_s, id + u".example"_s},
      {u"port"_s, 443},
      {u"users"_s, QJsonArray{QJsonObject{{u"id"_s, u"00000000-0000-0000-0000-000000000001"_s},
                                          {u"encryption"_s, u"none"_s}}}}};
  const QJsonObject outbound{{u"protocol"_s, u"vless"_s},
                             {u"settings"_s, QJsonObject{{u"vnext"_s, QJsonArray{server}}}}};
  return {{u"inbounds"_s, QJsonArray{inbound}}, {u"outbounds"_s, QJsonArray{outbound}}};
}

}  // namespace

class DelayTesterTest : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> m_tmp;
  QString m_cores;
  QString m_work;
  QJsonObject m_roles;
  int m_inFlight = 0;
  int m_mostInFlight = 0;
  QStringList m_asked;

  // Ids the factory knows; "refused" gives a configuration the sanitiser
  // refuses and "throws" a generator error.
  std::optional<ProcSpec> factory(const QString& id, int port) {
    m_asked.append(id);
    if (id == u"unknown"_s)
      return std::nullopt;
    if (id == u"throws"_s)
      throw std::runtime_error("unsupported profile");
    ProcSpec process{CoreKind::Xray, id,
                     probeConfig(id, port, id == u"refused"_s ? u"0.0.0.0"_s : u"127.0.0.1"_s), 0};
    m_mostInFlight = std::max(m_mostInFlight, ++m_inFlight);
    return process;
  }

  std::unique_ptr<DelayTester> makeTester() {
    auto tester = std::make_unique<DelayTester>(
        m_cores, m_work, [this](const QString& id, int port) { return factory(id, port); });
    connect(tester.get(), &DelayTester::result, this, [this](const QString& id) {
      if (id != u"unknown"_s && id != u"throws"_s && id != u"refused"_s)
        --m_inFlight;
    });
    return tester;
  }

  // The fake core's behaviour for probes of `id`; a proxy script by default.
  void script(const QString& id, const QJsonArray& proxySteps, QJsonObject behaviour = {}) {
    behaviour.insert(
        u"proxy"_s,
        QJsonObject{{u"cert"_s, QStringLiteral(DAVAD_TESTS_DIR "/support/net/certs/updatesite-cert.pem")},
                    {u"key"_s, QStringLiteral(DAVAD_TESTS_DIR "/support/net/certs/updatesite-key.pem")},
                    {u"steps"_s, proxySteps}});
    m_roles.insert(id, behaviour);
    QFile file(m_cores + u"/fakecore.json"_s);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(QJsonObject{{u"xray"_s, m_roles}}).toJson());
  }

  QJsonObject record(const QString& id) const {
    return test::readJsonFile(u"%1/record-%2-xray.json"_s.arg(m_cores, id));
  }

  static QHash<QString, int> byId(const QSignalSpy& spy) {
    QHash<QString, int> out;
    for (const QList<QVariant>& args : spy)
      out.insert(args.at(0).toString(), args.at(1).toInt());
    return out;
  }

 private Q_SLOTS:
  void initTestCase() {
    test::UpdateSite::trustCertificate();
    // The test certificate names "localhost"; the fake proxy answers for any host.
    testhooks::setDelayProbeUrl(QUrl(u"https://localhost/generate_204"_s));
  }

  void init() {
    testhooks::setDelayTesterThreads(8);
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_cores = m_tmp->filePath(u"cores"_s);
    m_work = m_tmp->filePath(u"run"_s);
    QVERIFY(QDir().mkpath(m_cores));
    QVERIFY(QFile::copy(QStringLiteral(DAVAD_FAKECORE), CoreRunner::corePath(m_cores, CoreKind::Xray)));
    m_roles = {};
    m_inFlight = 0;
    m_mostInFlight = 0;
    m_asked.clear();
  }

  void cleanup() { m_tmp.reset(); }

  void poolSize_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("concurrency");
    QTest::addColumn<int>("slotCount");
    QTest::addRow("1") << 1 << 2 << 2;
    QTest::addRow("2") << 2 << 2 << 2;
    QTest::addRow("3") << 3 << 2 << 3;
    QTest::addRow("4") << 4 << 2 << 4;
    QTest::addRow("6") << 6 << 3 << 6;
    QTest::addRow("8") << 8 << 4 << 8;
    QTest::addRow("16") << 16 << 4 << 8;
  }

  void poolSize() {
    QFETCH(int, threads);
    QFETCH(int, concurrency);
    QFETCH(int, slotCount);
    const DelayTester::PoolSize pool = DelayTester::poolSize(threads);
    QCOMPARE(pool.concurrency, concurrency);
    QCOMPARE(pool.slotCount, slotCount);
  }

  // Small runs use `concurrency` slots, runs of 12 and more every slot; the
  // rest start as slots come free.
  void runsAtOnce_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("ids");
    QTest::addColumn<int>("atOnce");
    QTest::addRow("8 threads, 5 ids") << 8 << 5 << 4;
    QTest::addRow("8 threads, 11 ids") << 8 << 11 << 4;
    QTest::addRow("8 threads, 12 ids") << 8 << 12 << 8;
    QTest::addRow("6 threads, 12 ids") << 6 << 12 << 6;
    QTest::addRow("3 threads, 4 ids") << 3 << 4 << 2;
  }

  void runsAtOnce() {
    QFETCH(int, threads);
    QFETCH(int, ids);
    QFETCH(int, atOnce);
    testhooks::setDelayTesterThreads(threads);
    QStringList servers;
    for (int i = 0; i < ids; ++i) {
      servers << u"s%1"_s.arg(i);
      script(servers.last(), {});
    }
    auto tester = makeTester();
    QSignalSpy result(tester.get(), &DelayTester::result);
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    tester->enqueue(servers);
    QCOMPARE(m_asked.size(), atOnce);
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, kWaitMs);
    QCOMPARE(m_mostInFlight, atOnce);
    QCOMPARE(m_asked, servers);
    QCOMPARE(result.size(), ids);
    for (const QString& id : servers)
      QVERIFY2(byId(result).value(id) >= 1, qPrintable(id));
    QCOMPARE(idle.size(), 1);
  }

  // Each row is the fake proxy's script for one server.
  void results_data() {
    QTest::addColumn<QJsonArray>("proxySteps");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("below");  // 0: exactly -1

    QTest::addRow("204 at once") << steps(R"([{"status": 204}])") << 1 << kWaitMs;
    // The slower sample takes seconds, ten times and more the faster one's.
    QTest::addRow("smaller of two samples")
        << steps(R"([{"status": 204, "delayMs": 95}, {"status": 204, "delayMs": 3000}])") << 95 << 3000;
    QTest::addRow("fail, 120, fail")
        << steps(R"([{"fail": "close"}, {"status": 204, "delayMs": 120}, {"fail": "close"}])") << 120
        << kWaitMs;
    QTest::addRow("301 succeeds") << steps(R"([{"status": 301, "location": "/elsewhere"}])") << 1 << kWaitMs;
    QTest::addRow("407 fails") << steps(R"([{"fail": "auth"}])") << -1 << 0;
    QTest::addRow("TLS failure fails") << steps(R"([{"fail": "tls"}])") << -1 << 0;
    QTest::addRow("closed connection fails") << steps(R"([{"fail": "close"}])") << -1 << 0;
  }

  void results() {
    QFETCH(QJsonArray, proxySteps);
    QFETCH(int, atLeast);
    QFETCH(int, below);
    script(u"a"_s, proxySteps);
    auto tester = makeTester();
    QSignalSpy result(tester.get(), &DelayTester::result);
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    tester->enqueue({u"a"_s});
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, kWaitMs);
    QCOMPARE(result.size(), 1);
    QCOMPARE(result.first().first().toString(), u"a"_s);
    const int ms = result.first().at(1).toInt();
    if (below == 0) {
      QCOMPARE(ms, -1);
    } else {
      QVERIFY2(ms >= atLeast && ms < below, qPrintable(QString::number(ms)));
    }
    QVERIFY(QDir(m_work + u"/probe-0"_s).entryList({u"*.json"_s}, QDir::Files).isEmpty());
  }

  // None of these may throw, hang or stop the rest of the batch.
  void failuresGiveMinusOne_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QJsonObject>("behaviour");
    QTest::addRow("unknown id") << u"unknown"_s << QJsonObject();
    QTest::addRow("factory throws") << u"throws"_s << QJsonObject();
    QTest::addRow("sanitiser refusal") << u"refused"_s << QJsonObject();
    QTest::addRow("core exits at once") << u"quits"_s << QJsonObject{{u"exitCode"_s, 3}};
    QTest::addRow("core never listens") << u"mute"_s << QJsonObject{{u"listen"_s, u"never"_s}};
  }

  void failuresGiveMinusOne() {
    QFETCH(QString, id);
    QFETCH(QJsonObject, behaviour);
    script(id, {}, behaviour);
    script(u"good"_s, {});
    auto tester = makeTester();
    QSignalSpy result(tester.get(), &DelayTester::result);
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    tester->enqueue({id, u"good"_s});
    if (id == u"mute"_s) {
      // Once "good" is done, the only deadline left running is the mute core's.
      QTRY_VERIFY_WITH_TIMEOUT(byId(result).contains(u"good"_s), kWaitMs);
      QList<QTimer*> running;
      for (QTimer* timer : tester->findChildren<QTimer*>(u"probeDeadline"_s)) {
        if (timer->isActive())
          running << timer;
      }
      QCOMPARE(running.size(), 1);
      QCOMPARE(running.first()->interval(), 22000);
      running.first()->start(0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, kWaitMs);
    QCOMPARE(result.size(), 2);
    QCOMPARE(byId(result).value(id), -1);
    QVERIFY(byId(result).value(u"good"_s) >= 1);
    if (record(id).contains(u"pid"_s))
      QTRY_VERIFY_WITH_TIMEOUT(!test::isProcessAlive(record(id).value(u"pid"_s).toInteger()), kWaitMs);
  }

  // A "run" that leads elsewhere fails every probe; nothing is written there.
  void runThatIsALinkFailsTheProbes() {
    const QString elsewhere = m_tmp->filePath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(elsewhere));
    QVERIFY(QFile::link(elsewhere, m_work));
    script(u"good"_s, {});
    auto tester = makeTester();
    QSignalSpy result(tester.get(), &DelayTester::result);
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    tester->enqueue({u"good"_s});
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, kWaitMs);
    QCOMPARE(byId(result).value(u"good"_s), -1);
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  }

  // An id already in a slot or in the queue is dropped; once measured, it can
  // be queued anew.
  void duplicatesAreDropped() {
    script(u"a"_s, steps(R"([{"status": 204, "delayMs": 200}])"));
    for (const QString& id : {u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s})
      script(id, {});
    auto tester = makeTester();
    QSignalSpy result(tester.get(), &DelayTester::result);
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    // Four slots for a run this small: "e" and "f" wait in the queue.
    tester->enqueue({u"a"_s, u"a"_s, u"b"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"e"_s, u"f"_s});
    tester->enqueue({u"a"_s, u"b"_s, u"e"_s, u"f"_s});
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, kWaitMs);
    QCOMPARE(m_asked, (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
    QCOMPARE(result.size(), 6);
    tester->enqueue({u"e"_s});
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 2, kWaitMs);
    QCOMPARE(m_asked.size(), 7);
    QCOMPARE(m_asked.last(), u"e"_s);
  }

  void emptyEnqueueWhenIdleGivesIdle() {
    auto tester = makeTester();
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    tester->enqueue({});
    QCOMPARE(idle.size(), 1);
  }

  void cancelStopsEveryProbe() {
    const QStringList ids{u"a"_s, u"b"_s, u"c"_s};
    for (const QString& id : ids)
      script(id, steps(R"([{"fail": "silent"}])"));
    int provided = 0;
    auto tester = makeTester();
    tester->interfaceProvider = [&provided] { return u"eth%1"_s.arg(++provided); };
    QSignalSpy result(tester.get(), &DelayTester::result);
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    tester->enqueue(ids);
    QList<qint64> pids;
    for (const QString& id : ids) {
      QTRY_VERIFY_WITH_TIMEOUT(record(id).contains(u"listenedAt"_s), kWaitMs);
      pids << record(id).value(u"pid"_s).toInteger();
    }
    QVERIFY(record(u"a"_s).value(u"config"_s).toString().contains(u"\"interface\":\"eth1\""_s));

    tester->cancel();
    for (qint64 pid : pids)
      QTRY_VERIFY_WITH_TIMEOUT(!test::isProcessAlive(pid), kWaitMs);
    QCOMPARE(result.size(), 0);
    QCOMPARE(idle.size(), 0);

    // The next run's end comes after anything the cancelled probes could
    // still send: its one result is the only one.
    script(u"a"_s, {});
    tester->enqueue({u"a"_s});
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, kWaitMs);
    QCOMPARE(provided, 2);
    QVERIFY(record(u"a"_s).value(u"config"_s).toString().contains(u"\"interface\":\"eth2\""_s));
    QCOMPARE(result.size(), 1);
    QVERIFY(result.first().at(1).toInt() >= 1);
  }

  void cancelFromAResultListenerEndsTheRunQuietly() {
    script(u"a"_s, {});
    auto tester = makeTester();
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    int results = 0;
    const QMetaObject::Connection cancelling = connect(tester.get(), &DelayTester::result, this, [&] {
      ++results;
      tester->cancel();
    });
    tester->enqueue({u"unknown"_s, u"a"_s});
    QCOMPARE(results, 1);
    QCOMPARE(m_asked, QStringList{u"unknown"_s});
    QCOMPARE(idle.size(), 0);

    // A later run ends with the only idle: the cancelled one left none pending.
    disconnect(cancelling);
    test::SignalLog log;
    log.watch(tester.get(), &DelayTester::result, [](const QString& id, int) { return u"result "_s + id; });
    log.watch(tester.get(), &DelayTester::idle, u"idle"_s);
    tester->enqueue({u"a"_s});
    QVERIFY(idle.wait(kWaitMs));
    QCOMPARE(log.entries(), (QStringList{u"result a"_s, u"idle"_s}));
  }

  // The "started" of a cancelled job must not send a request for the next job
  // of the same server, whose core is not listening yet.
  void staleEventsOfACancelledJobAreIgnored() {
    script(u"a"_s, {});
    testhooks::setDelayTesterThreads(1);
    auto tester = makeTester();
    QSignalSpy result(tester.get(), &DelayTester::result);
    QSignalSpy idle(tester.get(), &DelayTester::idle);
    auto* runner = tester->findChild<CoreRunner*>();
    QVERIFY(runner);
    bool restarted = false;
    connect(runner, &CoreRunner::started, this, [&] {
      if (std::exchange(restarted, true))
        return;
      tester->cancel();
      tester->enqueue({u"a"_s});
    });
    tester->enqueue({u"a"_s});
    QTRY_COMPARE_WITH_TIMEOUT(idle.size(), 1, kWaitMs);
    QVERIFY(restarted);
    QCOMPARE(result.size(), 1);
    QVERIFY(result.first().at(1).toInt() >= 1);
  }

  void destructionStopsTheProbes() {
    script(u"a"_s, steps(R"([{"fail": "silent"}])"));
    auto tester = makeTester();
    QSignalSpy result(tester.get(), &DelayTester::result);
    tester->enqueue({u"a"_s});
    QTRY_VERIFY_WITH_TIMEOUT(record(u"a"_s).contains(u"listenedAt"_s), kWaitMs);
    tester.reset();
    QVERIFY(!test::isProcessAlive(record(u"a"_s).value(u"pid"_s).toInteger()));
    QCOMPARE(result.size(), 0);
  }
};

DAVAD_TEST_MAIN(DelayTesterTest)
#include "tst_delaytester.moc"
