#include <QtTest>

#include "ui/shell/screenfit.h"
#include "uitestmain.h"

using namespace davad::ui;

class ScreenFitTest : public QObject {
  Q_OBJECT

  const QSize m_minimum{380, 520};

 private Q_SLOTS:
  void size_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("fitted");
    const QRect laptop(0, 0, 1366, 728);
    QTest::newRow("fits") << laptop << QSize(430, 688) << QSize(430, 688);
    QTest::newRow("too tall") << laptop << QSize(430, 1400) << QSize(430, 688);
    QTest::newRow("too tall and wide") << laptop << QSize(2400, 1400) << QSize(1366, 688);
    QTest::newRow("too wide") << laptop << QSize(2400, 600) << QSize(1366, 600);
    QTest::newRow("tiny screen keeps the minimum")
        << QRect(0, 0, 320, 480) << QSize(430, 800) << QSize(380, 520);
    QTest::newRow("second monitor") << QRect(1920, 0, 1280, 984) << QSize(430, 1200) << QSize(430, 944);
  }

  void size() {
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QFETCH(QSize, fitted);
    QCOMPARE(fittedSize(available, size, m_minimum), fitted);
  }

  void position_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QPoint>("position");
    QTest::newRow("inside") << QRect(100, 50, 440, 830) << QPoint(100, 50);
    QTest::newRow("off the right") << QRect(1700, 50, 440, 830) << QPoint(1480, 50);
    QTest::newRow("above") << QRect(100, -30, 440, 830) << QPoint(100, 0);
    QTest::newRow("from a monitor that is gone") << QRect(-2000, 1400, 440, 830) << QPoint(0, 210);
    QTest::newRow("larger than the screen") << QRect(300, 300, 2400, 1300) << QPoint(0, 0);
  }

  void position() {
    QFETCH(QRect, frame);
    QFETCH(QPoint, position);
    QCOMPARE(fittedFramePosition(QRect(0, 0, 1920, 1040), frame), position);
  }
};

DAVAD_UI_TEST_MAIN(ScreenFitTest)
#include "tst_screenfit.moc"
