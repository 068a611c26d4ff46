#include <QSignalSpy>
#include <QTimer>

#include <limits>
#include <memory>

#include "runtime/trafficmonitor.h"
#include "statsservers.h"
#include "testmain.h"

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::MetricsServer;
using davad::test::TrafficStreamServer;
using Sample = QList<qint64>;  // up, down, totalUp, totalDown
using Samples = QList<Sample>;

namespace {

// Generous for a loaded machine; a passing run never waits this long.
constexpr int kWaitMs = 30000;
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

const QString kSecret = u"s3cr3t"_s;

// The one-second tick, stopped so the test decides when it fires.
QTimer* takeTick(TrafficMonitor& monitor) {
  auto* tick = monitor.findChild<QTimer*>(u"trafficTick"_s);
  if (!tick || tick->interval() != 1000 || !tick->isActive())
    return nullptr;
  tick->stop();
  return tick;
}

void fire(QTimer* tick) {
  QVERIFY(QMetaObject::invokeMethod(tick, "timeout"));
}

// The samples of a monitor as lists of numbers.
struct SampleLog {
  Samples samples;
  explicit SampleLog(TrafficMonitor& monitor) {
    QObject::connect(&monitor, &TrafficMonitor::sample, &monitor,
                     [this](qint64 up, qint64 down, qint64 totalUp, qint64 totalDown) {
                       samples << Sample{up, down, totalUp, totalDown};
                     });
  }
};

// An Xray monitor with one sample of (100, 50) taken, whose next poll the
// server holds unanswered.
struct StalledXrayPoll {
  MetricsServer server;
  TrafficMonitor monitor;
  SampleLog log{monitor};
  QTimer* tick = nullptr;
  std::unique_ptr<QSignalSpy> dropped;

  // False when a step failed; the test has then already recorded why.
  bool start() {
    monitor.startXray(server.port());
    tick = takeTick(monitor);
    if (!tick)
      return false;
    server.setCounters(100, 50);
    fire(tick);
    if (!QTest::qWaitFor([&] { return log.samples.size() == 1; }, kWaitMs))
      return false;
    server.setStalled(true);
    dropped = std::make_unique<QSignalSpy>(&server, &MetricsServer::requestDropped);
    fire(tick);
    return QTest::qWaitFor([&] { return server.requestCount() == 2; }, kWaitMs);
  }
};

}  // namespace

class TrafficMonitorTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void clashStreamLines_data() {
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<Samples>("expected");

    QTest::addRow("line split across chunks")
        << QList<QByteArray>{"{\"up\":10,\"do", "wn\":20}\n"} << Samples{{10, 20, 10, 20}};
    QTest::addRow("two objects in one chunk, totals summed")
        << QList<QByteArray>{"{\"up\":10,\"down\":20}\n{\"up\":1,\"down\":2}\r\n"}
        << Samples{{10, 20, 10, 20}, {1, 2, 11, 22}};
    QTest::addRow("empty, invalid and non-object lines")
        << QList<QByteArray>{"{}\nnot json\n[1,2]\n\n{\"up\":3,\"down\":4}\n"} << Samples{{3, 4, 3, 4}};
    QTest::addRow("object without counts")
        << QList<QByteArray>{"{\"up\":5,\"down\":6}\n{\"x\":1}\n"} << Samples{{5, 6, 5, 6}, {0, 0, 5, 6}};
    // The core's doubles: only finite counts from 0 to below 2^63 count.
    QTest::addRow("fractions truncated")
        << QList<QByteArray>{"{\"up\":1.9,\"down\":2.99}\n"} << Samples{{1, 2, 1, 2}};
    QTest::addRow("huge, beyond 2^63 and negative read as 0")
        << QList<QByteArray>{"{\"up\":1e300,\"down\":7}\n{\"up\":9223372036854775808,\"down\":-5}\n"
                             "{\"up\":-1e300,\"down\":9.3e18}\n{\"up\":9.2e18,\"down\":1}\n"}
        << Samples{{0, 7, 0, 7}, {0, 0, 0, 7}, {0, 0, 0, 7}, {9200000000000000000, 1, 9200000000000000000, 8}};
    QTest::addRow("not numbers read as 0")
        << QList<QByteArray>{"{\"up\":\"5\",\"down\":null}\n{\"up\":true}\n"}
        << Samples{{0, 0, 0, 0}, {0, 0, 0, 0}};
    QTest::addRow("totals stop at the largest count")
        << QList<QByteArray>{"{\"up\":9e18,\"down\":9e18}\n{\"up\":9e18,\"down\":1}\n"}
        << Samples{{9000000000000000000, 9000000000000000000, 9000000000000000000, 9000000000000000000},
                   {9000000000000000000, 1, kMax, 9000000000000000001}};
  }

  void clashStreamLines() {
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(Samples, expected);
    TrafficStreamServer server(kSecret);
    TrafficMonitor monitor;
    SampleLog log(monitor);
    QSignalSpy opened(&server, &TrafficStreamServer::streamOpened);
    monitor.startClash(server.port(), kSecret);
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(server.requestLines(), QList<QByteArray>{"GET /traffic HTTP/1.1"});
    QCOMPARE(server.authorizations(), QList<QByteArray>{"Bearer s3cr3t"});

    for (const QByteArray& chunk : chunks)
      server.send(chunk);
    server.send("{\"end\":true}\n");
    QTRY_VERIFY_WITH_TIMEOUT(log.samples.size() > expected.size(), kWaitMs);
    QCOMPARE(log.samples.size(), expected.size() + 1);
    log.samples.removeLast();
    QCOMPARE(log.samples, expected);
  }

  void clashBufferPastOneMebibyteIsDropped() {
    TrafficStreamServer server(kSecret);
    TrafficMonitor monitor;
    SampleLog log(monitor);
    QSignalSpy opened(&server, &TrafficStreamServer::streamOpened);
    monitor.startClash(server.port(), kSecret);
    QVERIFY(opened.wait(kWaitMs));

    // Kept whole, the line would be valid JSON with trailing blanks.
    server.send("{\"up\":7,\"down\":7}" + QByteArray(1024 * 1024, ' '));
    QTRY_VERIFY_WITH_TIMEOUT((server.send("\n{\"up\":1,\"down\":2}\n"), !log.samples.isEmpty()), kWaitMs);
    QCOMPARE(log.samples.first(), (Sample{1, 2, 1, 2}));
  }

  void clashStreamReopensWithinATick() {
    TrafficStreamServer server(kSecret);
    TrafficMonitor monitor;
    SampleLog log(monitor);
    QSignalSpy opened(&server, &TrafficStreamServer::streamOpened);
    monitor.startClash(server.port(), kSecret);
    QVERIFY(opened.wait(kWaitMs));
    server.send("{\"up\":10,\"down\":20}\n");
    QTRY_COMPARE_WITH_TIMEOUT(log.samples.size(), 1, kWaitMs);

    auto* tick = monitor.findChild<QTimer*>(u"trafficTick"_s);
    QVERIFY(tick);
    QCOMPARE(tick->interval(), 1000);
    QVERIFY(tick->isActive());
    server.dropStreams();
    QVERIFY(opened.wait(kWaitMs));
    QCOMPARE(server.requestLines().size(), 2);
    QCOMPARE(server.requestLines().last(), server.requestLines().first());
    QCOMPARE(server.authorizations().last(), server.authorizations().first());

    server.send("{\"up\":1,\"down\":2}\n");
    QTRY_COMPARE_WITH_TIMEOUT(log.samples.size(), 2, kWaitMs);
    QCOMPARE(log.samples.last(), (Sample{1, 2, 11, 22}));
  }

  void clashWrongSecretGivesNoSamples() {
    TrafficStreamServer server(kSecret);
    TrafficMonitor monitor;
    SampleLog log(monitor);
    QSignalSpy refused(&server, &TrafficStreamServer::refused);
    monitor.startClash(server.port(), u"wrong"_s);
    QVERIFY(refused.wait(kWaitMs));
    // Tried again at the next tick, with the first refusal read by then.
    QVERIFY(refused.wait(kWaitMs));
    QCOMPARE(server.authorizations().first(), QByteArray("Bearer wrong"));
    QVERIFY(log.samples.isEmpty());
  }

  void clashStopSilencesTheStream() {
    TrafficStreamServer server(kSecret);
    TrafficMonitor monitor;
    SampleLog log(monitor);
    QSignalSpy opened(&server, &TrafficStreamServer::streamOpened);
    monitor.startClash(server.port(), kSecret);
    QVERIFY(opened.wait(kWaitMs));
    server.send("{\"up\":10,\"down\":20}\n");
    QTRY_COMPARE_WITH_TIMEOUT(log.samples.size(), 1, kWaitMs);

    monitor.stop();
    server.send("{\"up\":1,\"down\":1}\n");
    QVERIFY(!monitor.findChild<QTimer*>(u"trafficTick"_s)->isActive());
    monitor.startClash(server.port(), kSecret);
    QVERIFY(opened.wait(kWaitMs));
    server.send("{\"up\":3,\"down\":4}\n");
    QTRY_COMPARE_WITH_TIMEOUT(log.samples.size(), 2, kWaitMs);
    QCOMPARE(log.samples.last(), (Sample{3, 4, 3, 4}));
  }

  void xrayPollsGiveDifferences() {
    MetricsServer server;
    TrafficMonitor monitor;
    SampleLog log(monitor);
    monitor.startXray(server.port());
    QTimer* tick = takeTick(monitor);
    QVERIFY(tick);
    QCOMPARE(server.requestCount(), 0);

    const QList<std::pair<qint64, qint64>> counters{{100, 50}, {300, 80}, {10, 5}};
    for (qsizetype poll = 0; poll < counters.size(); ++poll) {
      server.setCounters(counters[poll].first, counters[poll].second);
      fire(tick);
      QTRY_COMPARE_WITH_TIMEOUT(log.samples.size(), poll + 1, kWaitMs);
    }
    QCOMPARE(log.samples, (Samples{{0, 0, 100, 50}, {200, 30, 300, 80}, {0, 0, 10, 5}}));
  }

  void xrayBadBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Samples>("expected");

    QTest::addRow("not JSON: no sample") << QByteArray("<html>busy</html>") << Samples{{0, 0, 400, 90}};
    QTest::addRow("without the inbound: counters 0")
        << QByteArray(R"({"stats":{"inbound":{"api":{"uplink":5}}}})")
        << Samples{{0, 0, 0, 0}, {400, 90, 400, 90}};
    QTest::addRow("huge and negative: counters 0")
        << QByteArray(R"({"stats":{"inbound":{"mixed-in":{"uplink":1e300,"downlink":-7}}}})")
        << Samples{{0, 0, 0, 0}, {400, 90, 400, 90}};
  }

  void xrayBadBodies() {
    QFETCH(QByteArray, body);
    QFETCH(Samples, expected);
    MetricsServer server;
    TrafficMonitor monitor;
    SampleLog log(monitor);
    monitor.startXray(server.port());
    QTimer* tick = takeTick(monitor);
    QVERIFY(tick);

    server.setBody(body);
    fire(tick);
    QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(), 1, kWaitMs);
    server.setCounters(400, 90);
    // The bad reply has been read once the next request may go out.
    QTRY_VERIFY_WITH_TIMEOUT((fire(tick), server.requestCount() == 2), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(log.samples.size(), expected.size(), kWaitMs);
    QCOMPARE(log.samples, expected);
  }

  void xrayOnePollInFlightDroppedAfter900ms() {
    StalledXrayPoll f;
    QVERIFY(f.start());
    fire(f.tick);
    QVERIFY(f.dropped->wait(kWaitMs));

    f.server.setStalled(false);
    f.server.setCounters(300, 80);
    fire(f.tick);
    QTRY_COMPARE_WITH_TIMEOUT(f.log.samples.size(), 2, kWaitMs);
    // The tick during the stalled poll sent nothing, and the dropped poll left
    // the last counters, so this sample covers both intervals.
    QCOMPARE(f.server.requestCount(), 3);
    QCOMPARE(f.log.samples.last(), (Sample{200, 30, 300, 80}));
  }

  void xrayStopSilencesAPollInFlight() {
    StalledXrayPoll f;
    QVERIFY(f.start());
    f.monitor.stop();
    QVERIFY(!f.tick->isActive());
    QVERIFY(f.dropped->wait(kWaitMs));

    f.server.setStalled(false);
    f.server.setCounters(130, 60);
    f.monitor.startXray(f.server.port());
    QTimer* tick = takeTick(f.monitor);
    QVERIFY(tick);
    fire(tick);
    QTRY_COMPARE_WITH_TIMEOUT(f.log.samples.size(), 2, kWaitMs);
    QCOMPARE(f.log.samples.last(), (Sample{0, 0, 130, 60}));
  }
};

DAVAD_TEST_MAIN(TrafficMonitorTest)
#include "tst_trafficmonitor.moc"
