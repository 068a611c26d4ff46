#include <QSignalSpy>
#include <QtTest>

#include "ui/theme/colors.h"
#include "ui/widgets/navbar.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;

namespace {

QList<NavBar::Item> fiveTabs() {
  return {{u"power"_s, u"Главная"_s},
          {u"servers"_s, u"Серверы"_s},
          {u"apps"_s, u"Приложения"_s},
          {u"settings"_s, u"Настройки"_s},
          {u"logs"_s, u"Журнал"_s}};
}

void moveTo(NavBar& bar, QPointF pos) {
  QMouseEvent event(QEvent::MouseMove, pos, bar.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&bar, &event);
}

}  // namespace

class NavBarTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { theme::apply(theme::Style::Green, false); }

  void heightFollowsTheLookAtConstruction() {
    NavBar plain(fiveTabs());
    theme::apply(theme::Style::Green, true);
    NavBar glass(fiveTabs());
    QCOMPARE(plain.height(), 62);
    QCOMPARE(glass.height(), 80);
    QCOMPARE(plain.minimumHeight(), plain.maximumHeight());
    QCOMPARE(plain.sizeHint(), QSize(360, 62));
    QVERIFY(plain.hasMouseTracking());
  }

  void geometry_data() {
    QTest::addColumn<bool>("glass");
    QTest::addColumn<int>("width");
    QTest::addColumn<QRectF>("strip");
    QTest::addRow("plain wide") << false << 800 << QRectF(70, 0, 660, 62);
    QTest::addRow("plain narrow") << false << 400 << QRectF(0, 0, 400, 62);
    QTest::addRow("glass wide") << true << 800 << QRectF(120, 9, 560, 60);
    QTest::addRow("glass narrow") << true << 400 << QRectF(12, 9, 376, 60);
  }

  void geometry() {
    QFETCH(bool, glass);
    QFETCH(int, width);
    QFETCH(QRectF, strip);
    theme::apply(theme::Style::Green, glass);
    NavBar bar(fiveTabs());
    bar.resize(width, bar.height());
    QCOMPARE(glass ? bar.capsule() : bar.band(), strip);
    const QList<QRectF> cells = bar.cells();
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells.first().topLeft(), strip.topLeft());
    QCOMPARE(cells.last().right(), strip.right());
    QCOMPARE(cells.at(2).width(), strip.width() / 5);
    QCOMPARE(bar.itemAt(cells.at(3).center()), 3);
    QCOMPARE(bar.itemAt(QPointF(strip.left() - 1, strip.center().y())), -1);
    QCOMPARE(NavBar({}).cells().size(), 0);
  }

  void presses_data() {
    QTest::addColumn<bool>("glass");
    QTest::addRow("plain") << false;
    QTest::addRow("glass") << true;
  }

  void presses() {
    QFETCH(bool, glass);
    theme::apply(theme::Style::Green, glass);
    NavBar bar(fiveTabs());
    bar.resize(800, bar.height());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy changed(&bar, &NavBar::changed);
    const QList<QRectF> cells = bar.cells();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, cells.at(2).center().toPoint());
    QCOMPARE(bar.current(), 2);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, cells.at(2).center().toPoint());  // the current tab again
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(20, 30));                  // beside the cells
    QTest::mouseClick(&bar, Qt::RightButton, {}, cells.at(4).center().toPoint());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 2);
    QCOMPARE(bar.current(), 2);
  }

  void setCurrentNeverEmits() {
    NavBar bar(fiveTabs());
    QSignalSpy changed(&bar, &NavBar::changed);
    for (int index : {0, -1, 5})
      bar.setCurrent(index);
    QCOMPARE(bar.current(), 0);
    bar.setCurrent(4);
    QCOMPARE(bar.current(), 4);
    QCOMPARE(changed.size(), 0);
  }

  void hover() {
    NavBar bar(fiveTabs());
    bar.resize(800, bar.height());
    const QList<QRectF> cells = bar.cells();
    moveTo(bar, cells.at(1).center());
    QCOMPARE(bar.hovered(), 1);
    QCOMPARE(bar.cursor().shape(), Qt::PointingHandCursor);
    moveTo(bar, QPointF(20, 30));
    QCOMPARE(bar.hovered(), -1);
    QCOMPARE(bar.cursor().shape(), Qt::ArrowCursor);
    moveTo(bar, cells.at(4).center());
    QCOMPARE(bar.hovered(), 4);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&bar, &leave);
    QCOMPARE(bar.hovered(), -1);
    QCOMPARE(bar.cursor().shape(), Qt::PointingHandCursor);
  }
};

DAVAD_UI_TEST_MAIN(NavBarTest)
#include "tst_navbar.moc"
