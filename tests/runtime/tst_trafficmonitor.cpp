#include <QSignalSpy>
#include <QTimer>

#include <limits>
#include <memory>

#include "runtime/trafficmonitor.h"
#include "statsservers.h"
#include "testmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using davad::test::MetricsServer;
using davad::test::TrafficStreamServer;
using Sample = QList<qint64>;  // up, down, totalUp, totalDown
using Samples = QList<Sample>;

namespace {

using davad::test::kWaitMs;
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

// A monitor reading the Clash stream of a local server with the right secret.
struct ClashStream {
  TrafficStreamServer server{kSecret};
  TrafficMonitor monitor;
  SampleLog log{monitor};
  QSignalSpy opened{&server, &TrafficStreamServer::streamOpened};

  // Starts the monitor; false when the server saw no stream open.
  bool open() {
    monitor.startClash(server.port(), kSecret);
    return opened.wait(kWaitMs);
  }
};

// A monitor polling the Xray metrics of a local server on a stopped tick.
struct XrayPolls {
  MetricsServer server;
  TrafficMonitor monitor;
  SampleLog log{monitor};
  QTimer* tick = nullptr;

  // Starts the monitor; false when it has no one-second tick running.
  bool start() {
    monitor.startXray(server.port());
    tick = takeTick(monitor);
    return tick != nullptr;
  }
};

// An Xray monitor with one sample of (100, 50) taken, whose next poll the
// server holds unanswered.
struct StalledXrayPoll : XrayPolls {
  std::unique_ptr<QSignalSpy> dropped;

  // False when a step failed; the test has then already recorded why.
  bool start() {
    if (!XrayPolls::start())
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
    ClashStream f;
    QVERIFY(f.open());
    QCOMPARE(f.server.requestLines(), QList<QByteArray>{"GET /traffic HTTP/1.1"});
    QCOMPARE(f.server.authorizations(), QList<QByteArray>{"Bearer s3cr3t"});

    for (const QByteArray& chunk : chunks)
      f.server.send(chunk);
    f.server.send("{\"end\":true}\n");
    QTRY_VERIFY_WITH_TIMEOUT(f.log.samples.size() > expected.size(), kWaitMs);
    QCOMPARE(f.log.samples.size(), expected.size() + 1);
    f.log.samples.removeLast();
    QCOMPARE(f.log.samples, expected);
  }

  void clashBufferPastOneMebibyteIsDropped() {
    ClashStream f;
    QVERIFY(f.open());

    // Kept whole, the line would be valid JSON with trailing blanks.
    f.server.send("{\"up\":7,\"down\":7}" + QByteArray(1024 * 1024, ' '));
    QTRY_VERIFY_WITH_TIMEOUT((f.server.send("\n{\"up\":1,\"down\":2}\n"), !f.log.samples.isEmpty()), kWaitMs);
    QCOMPARE(f.log.samples.first(), (Sample{1, 2, 1, 2}));
  }

  void clashStreamReopensWithinATick() {
    ClashStream f;
    QVERIFY(f.open());
    f.server.send("{\"up\":10,\"down\":20}\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.log.samples.size(), 1, kWaitMs);

    auto* tick = f.monitor.findChild<QTimer*>(u"trafficTick"_s);
    QVERIFY(tick);
    QCOMPARE(tick->interval(), 1000);
    QVERIFY(tick->isActive());
    f.server.dropStreams();
    QVERIFY(f.opened.wait(kWaitMs));
    QCOMPARE(f.server.requestLines().size(), 2);
    QCOMPARE(f.server.requestLines().last(), f.server.requestLines().first());
    QCOMPARE(f.server.authorizations().last(), f.server.authorizations().first());

    f.server.send("{\"up\":1,\"down\":2}\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.log.samples.size(), 2, kWaitMs);
    QCOMPARE(f.log.samples.last(), (Sample{1, 2, 11, 22}));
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
    ClashStream f;
    QVERIFY(f.open());
    f.server.send("{\"up\":10,\"down\":20}\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.log.samples.size(), 1, kWaitMs);

    f.monitor.stop();
    f.server.send("{\"up\":1,\"down\":1}\n");
    QVERIFY(!f.monitor.findChild<QTimer*>(u"trafficTick"_s)->isActive());
    f.monitor.startClash(f.server.port(), kSecret);
    QVERIFY(f.opened.wait(kWaitMs));
    f.server.send("{\"up\":3,\"down\":4}\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.log.samples.size(), 2, kWaitMs);
    QCOMPARE(f.log.samples.last(), (Sample{3, 4, 3, 4}));
  }

  void xrayPollsGiveDifferences() {
    XrayPolls f;
    QVERIFY(f.start());
    QCOMPARE(f.server.requestCount(), 0);

    const QList<std::pair<qint64, qint64>> counters{{100, 50}, {300, 80}, {10, 5}};
    for (qsizetype poll = 0; poll < counters.size(); ++poll) {
      f.server.setCounters(counters[poll].first, counters[poll].second);
      fire(f.tick);
      QTRY_COMPARE_WITH_TIMEOUT(f.log.samples.size(), poll + 1, kWaitMs);
    }
    QCOMPARE(f.log.samples, (Samples{{0, 0, 100, 50}, {200, 30, 300, 80}, {0, 0, 10, 5}}));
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
    XrayPolls f;
    QVERIFY(f.start());

    f.server.setBody(body);
    fire(f.tick);
    QTRY_COMPARE_WITH_TIMEOUT(f.server.requestCount(), 1, kWaitMs);
    f.server.setCounters(400, 90);
    // The bad reply has been read once the next request may go out.
    QTRY_VERIFY_WITH_TIMEOUT((fire(f.tick), f.server.requestCount() == 2), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(f.log.samples.size(), expected.size(), kWaitMs);
    QCOMPARE(f.log.samples, expected);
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
