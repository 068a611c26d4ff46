#include <QtTest>

#include "model/models.h"
#include "ui/theme/colors.h"
#include "ui/widgets/pinggraph.h"
#include "ui/widgets/speedgraph.h"
#include "uitestmain.h"

using namespace davad::ui;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
};

}  // namespace

class GraphsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void speedScale_data() {
    QTest::addColumn<qint64>("peak");
    QTest::addColumn<qint64>("scale");
    QTest::addRow("idle") << qint64(0) << qint64(100000);
    QTest::addRow("minimum") << qint64(65536) << qint64(100000);
    QTest::addRow("exact") << qint64(100000) << qint64(100000);
    QTest::addRow("just over") << qint64(100001) << qint64(200000);
    QTest::addRow("two") << qint64(150000) << qint64(200000);
    QTest::addRow("five") << qint64(3000000) << qint64(5000000);
    QTest::addRow("ten") << qint64(5000001) << qint64(10000000);
    QTest::addRow("power of ten") << qint64(10000000) << qint64(10000000);
    QTest::addRow("gigabit") << qint64(1250000000) << qint64(2000000000);
  }

  void speedScale() {
    QFETCH(qint64, peak);
    QFETCH(qint64, scale);
    QCOMPARE(davad::ui::speedScale(peak), scale);
  }

  void speedScaleText_data() {
    QTest::addColumn<qint64>("scale");
    QTest::addColumn<QString>("text");
    QTest::addRow("kilo") << qint64(100000) << QStringLiteral("98 КБ/с");
    QTest::addRow("kilo two") << qint64(200000) << QStringLiteral("195 КБ/с");
    QTest::addRow("mega decimal") << qint64(5000000) << QStringLiteral("4.8 МБ/с");
    QTest::addRow("mega whole") << qint64(20000000) << QStringLiteral("19 МБ/с");
    QTest::addRow("giga") << qint64(2000000000) << QStringLiteral("1.9 ГБ/с");
  }

  void speedScaleText() {
    QFETCH(qint64, scale);
    QFETCH(QString, text);
    QCOMPARE(davad::ui::speedScaleText(scale), text);
  }

  void speedCurveGeometry() {
    const QSizeF size(238, 96);
    QVERIFY(speedCurve({}, size, 100000).isEmpty());

    // One sample sits alone at the right edge.
    const QPainterPath one = speedCurve({50000}, size, 100000);
    QCOMPARE(one.elementCount(), 1);
    QCOMPARE(one.currentPosition(), QPointF(238, 95 - 0.5 * 87));

    // A full minute pair: from the left edge to the right, zero on the baseline,
    // the scale 2 px below the plot's top.
    QList<qint64> samples(120, 0);
    samples.last() = 100000;
    const QPainterPath full = speedCurve(samples, size, 100000);
    QCOMPARE(QPointF(full.elementAt(0)), QPointF(0, 95));
    QCOMPARE(full.currentPosition(), QPointF(238, 8));
    // Each step is a cubic with both controls at the middle x.
    const QPainterPath::Element c1 = full.elementAt(full.elementCount() - 3);
    const QPainterPath::Element c2 = full.elementAt(full.elementCount() - 2);
    QCOMPARE(c1.type, QPainterPath::CurveToElement);
    QCOMPARE(QPointF(c1), QPointF(237, 95));
    QCOMPARE(QPointF(c2), QPointF(237, 8));
  }

  void speedKeepsTwoMinutes() {
    SpeedGraph graph;
    for (qint64 i = 0; i < 121; ++i)
      graph.addSample(i, 1000 + i);
    QCOMPARE(graph.upSamples().size(), 120);
    QCOMPARE(graph.downSamples().size(), 120);
    QCOMPARE(graph.upSamples().first(), 1);
    QCOMPARE(graph.downSamples().first(), 1001);
    graph.reset();
    QVERIFY(graph.upSamples().isEmpty() && graph.downSamples().isEmpty());
  }

  void pingBars_data() {
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<qsizetype>("index");
    QTest::addColumn<QRectF>("bar");
    // 240 x 34: slots of 5 px, bars of 3 px, the baseline at 33, full height 29.
    QTest::addRow("newest right") << QList<int>{60} << qsizetype(0) << QRectF(236, 33 - 14.5, 3, 14.5);
    QTest::addRow("scaled against 120") << QList<int>{120, 30} << qsizetype(0) << QRectF(231, 4, 3, 29);
    QTest::addRow("250 raises the top") << QList<int>{250, 100} << qsizetype(0) << QRectF(231, 4, 3, 29);
    QTest::addRow("tiny bar") << QList<int>{1} << qsizetype(0) << QRectF(236, 30, 3, 3);
    QTest::addRow("failed stub") << QList<int>{900, -3} << qsizetype(1) << QRectF(236, 29, 3, 4);
  }

  void pingBars() {
    QFETCH(QList<int>, values);
    QFETCH(qsizetype, index);
    QFETCH(QRectF, bar);
    const int top = pingTop(values);
    QCOMPARE(pingBar(index, values.size(), values.at(index), top, QSizeF(240, 34)), bar);
  }

  void pingBarsNarrow() {
    // 48 values in 96 px: 2 px bars in 2 px slots, oldest at the left edge.
    QCOMPARE(pingBar(0, 48, 50, 120, QSizeF(96, 34)).left(), 0.0);
    QCOMPARE(pingBar(47, 48, 50, 120, QSizeF(96, 34)).width(), 2.0);
    QCOMPARE(pingBar(47, 48, 50, 120, QSizeF(96, 34)).left(), 94.0);
  }

  void pingColours() {
    QCOMPARE(pingColor(299), davad::theme::good);
    QCOMPARE(pingColor(300), davad::theme::warn);
    QCOMPARE(pingColor(699), davad::theme::warn);
    QCOMPARE(pingColor(700), davad::theme::danger);
  }

  void pingKeepsFortyEight() {
    PingGraph graph;
    for (int i = 0; i < 50; ++i)
      graph.addValue(i == 49 ? davad::latency::failed : i);
    QCOMPARE(graph.values().size(), 48);
    QCOMPARE(graph.values().first(), 2);
    QCOMPARE(graph.values().last(), davad::latency::failed);
  }

  void repaintWhenVisible() {
    SpeedGraph speed;
    PingGraph ping;
    PaintCounter speedPaints;
    PaintCounter pingPaints;
    speed.installEventFilter(&speedPaints);
    ping.installEventFilter(&pingPaints);
    speed.addSample(1, 2);
    ping.addValue(10);
    speed.show();
    ping.show();
    QVERIFY(QTest::qWaitForWindowExposed(&speed));
    QVERIFY(QTest::qWaitForWindowExposed(&ping));
    QTRY_VERIFY(speedPaints.paints > 0 && pingPaints.paints > 0);
    const int speedBefore = speedPaints.paints;
    const int pingBefore = pingPaints.paints;
    speed.addSample(3, 4);
    ping.addValue(20);
    QTRY_VERIFY(speedPaints.paints > speedBefore);
    QTRY_VERIFY(pingPaints.paints > pingBefore);
  }

  void passive() {
    SpeedGraph speed;
    PingGraph ping;
    QVERIFY(speed.testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(ping.testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(speed.sizeHint(), QSize(240, 96));
    QCOMPARE(ping.sizeHint(), QSize(240, 34));
  }
};

DAVAD_UI_TEST_MAIN(GraphsTest)
#include "tst_graphs.moc"
