#include <QSignalSpy>
#include <QtTest>

#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/widgets/segmented.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;

class SegmentedTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }
  void cleanup() { theme::apply(theme::Style::Green, false); }

  void construction() {
    Segmented s({u"Прокси"_s, u"TUN"_s});
    QCOMPARE(s.current(), 0);
    QCOMPARE(s.height(), 40);
    QCOMPARE(s.minimumHeight(), s.maximumHeight());
    QCOMPARE(s.sizeHint(), QSize(240, 40));
    QCOMPARE(s.toolTip(), u"Прокси · TUN"_s);
    QCOMPARE(s.accessibleName(), u"Прокси, TUN"_s);
    QCOMPARE(s.accessibleDescription(), u"Выбрано: Прокси. Стрелки влево и вправо меняют выбор"_s);
    QCOMPARE(s.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(s.focusPolicy(), Qt::StrongFocus);
  }

  void minimumWidth_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("width");
    QTest::addRow("1") << 1 << 120;
    QTest::addRow("2") << 2 << 120;
    QTest::addRow("3") << 3 << 168;
    QTest::addRow("4") << 4 << 224;
  }

  void minimumWidth() {
    QFETCH(int, count);
    QFETCH(int, width);
    QStringList labels;
    for (int i = 0; i < count; ++i)
      labels << QString::number(i);
    QCOMPARE(Segmented(labels).minimumSizeHint(), QSize(width, 40));
  }

  void setCurrentNeverEmits() {
    Segmented s({u"a"_s, u"b"_s, u"c"_s});
    QSignalSpy changed(&s, &Segmented::changed);
    for (int index : {0, -1, 3, 17})
      s.setCurrent(index);
    QCOMPARE(s.current(), 0);
    s.setCurrent(2);
    QCOMPARE(s.current(), 2);
    QCOMPARE(s.accessibleDescription(), u"Выбрано: c. Стрелки влево и вправо меняют выбор"_s);
    QCOMPARE(changed.size(), 0);
  }

  void arrowKeysStopAtTheEnds() {
    Segmented s({u"a"_s, u"b"_s, u"c"_s});
    QSignalSpy changed(&s, &Segmented::changed);
    const auto press = [&s](Qt::Key key) {
      QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
      QCoreApplication::sendEvent(&s, &event);
      return event.isAccepted();
    };
    QVERIFY(press(Qt::Key_Left));  // consumed at the first segment
    QVERIFY(press(Qt::Key_Up));
    QCOMPARE(changed.size(), 0);
    QVERIFY(press(Qt::Key_Right));
    QVERIFY(press(Qt::Key_Down));
    QVERIFY(press(Qt::Key_Right));  // consumed at the last segment
    QCOMPARE(s.current(), 2);
    QVERIFY(press(Qt::Key_Up));
    QCOMPARE(changed.size(), 3);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(changed.at(1).at(0).toInt(), 2);
    QCOMPARE(changed.at(2).at(0).toInt(), 1);
    QVERIFY(!press(Qt::Key_A));
  }

  void clicks_data() {
    QTest::addColumn<bool>("glass");
    QTest::addRow("plain") << false;
    QTest::addRow("glass") << true;
  }

  void clicks() {
    QFETCH(bool, glass);
    theme::apply(theme::Style::Black, glass);
    Segmented s({u"Все"_s, u"Только выбранные"_s, u"Кроме выбранных"_s});
    s.resize(300, 40);
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QSignalSpy changed(&s, &Segmented::changed);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(50, 20));  // the current one
    QCOMPARE(changed.size(), 0);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(299, 20));
    QCOMPARE(s.current(), 2);
    QTest::mouseClick(&s, Qt::RightButton, {}, QPoint(150, 20));
    QCOMPARE(s.current(), 2);
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(100, 20));
    QCOMPARE(s.current(), 1);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(1).at(0).toInt(), 1);
  }

  void labelsShrinkThenElide() {
    const QString label = u"Только выбранные приложения"_s;
    const auto advance = [&label](int size) {
      return QFontMetricsF(theme::font(size, 500)).horizontalAdvance(label);
    };
    QVERIFY(advance(11) < advance(12) && advance(12) < advance(13));
    QCOMPARE(Segmented::labelFont(label, advance(13), false).pixelSize(), 13);
    QCOMPARE(Segmented::labelFont(label, advance(13) - 0.5, false).pixelSize(), 12);
    QCOMPARE(Segmented::labelFont(label, advance(12) - 0.5, false).pixelSize(), 11);
    QCOMPARE(Segmented::labelFont(label, 20, false).pixelSize(), 11);
    QCOMPARE(Segmented::labelFont(label, 400, true).weight(), QFont::DemiBold);
    QCOMPARE(Segmented::labelFont(label, 400, false).weight(), QFont::Medium);
  }
};

DAVAD_UI_TEST_MAIN(SegmentedTest)
#include "tst_segmented.moc"
