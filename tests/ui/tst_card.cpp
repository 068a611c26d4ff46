#include <QSignalSpy>
#include <QtTest>

#include "ui/theme/colors.h"
#include "ui/widgets/card.h"
#include "uitestmain.h"

using namespace davad::ui;

class CardTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void clickNeedsReleaseInside_data() {
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<int>("clicks");
    QTest::addRow("inside") << true << Qt::LeftButton << QPoint(50, 30) << 1;
    QTest::addRow("last pixel") << true << Qt::LeftButton << QPoint(199, 79) << 1;
    QTest::addRow("dragged off") << true << Qt::LeftButton << QPoint(250, 30) << 0;
    QTest::addRow("above") << true << Qt::LeftButton << QPoint(50, -3) << 0;
    QTest::addRow("right button") << true << Qt::RightButton << QPoint(50, 30) << 0;
    QTest::addRow("not clickable") << false << Qt::LeftButton << QPoint(50, 30) << 0;
  }

  void clickNeedsReleaseInside() {
    QFETCH(bool, clickable);
    QFETCH(Qt::MouseButton, button);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, clicks);
    Card card(nullptr, clickable);
    card.resize(200, 80);
    QSignalSpy spy(&card, &Card::clicked);
    QTest::mousePress(&card, button, {}, QPoint(50, 30));
    QTest::mouseRelease(&card, button, {}, releaseAt);
    QCOMPARE(spy.count(), clicks);
  }

  void keysActivateOnlyClickable_data() {
    QTest::addColumn<bool>("clickable");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("clicks");
    QTest::addRow("return") << true << int(Qt::Key_Return) << 1;
    QTest::addRow("enter") << true << int(Qt::Key_Enter) << 1;
    QTest::addRow("space") << true << int(Qt::Key_Space) << 1;
    QTest::addRow("letter") << true << int(Qt::Key_A) << 0;
    QTest::addRow("plain space") << false << int(Qt::Key_Space) << 0;
    QTest::addRow("plain return") << false << int(Qt::Key_Return) << 0;
  }

  void keysActivateOnlyClickable() {
    QFETCH(bool, clickable);
    QFETCH(int, key);
    QFETCH(int, clicks);
    Card card(nullptr, clickable);
    QSignalSpy spy(&card, &Card::clicked);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&card, &press);
    QCOMPARE(spy.count(), clicks);
    // A handled key is not passed on to the parent.
    QCOMPARE(press.isAccepted(), clicks == 1);
  }

  void setUpByRole() {
    Card plain;
    QCOMPARE(plain.objectName(), QStringLiteral("card"));
    QVERIFY(plain.testAttribute(Qt::WA_StyledBackground));
    QCOMPARE(plain.focusPolicy(), Qt::NoFocus);
    QVERIFY(!plain.property("clickable").isValid());

    Card button(nullptr, true);
    QCOMPARE(button.property("clickable"), QVariant(true));
    QCOMPARE(button.focusPolicy(), Qt::TabFocus);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button.accessibleDescription(), QStringLiteral("Нажмите Пробел или Enter, чтобы открыть"));
  }

  void hoverOnlyOnClickable() {
    for (bool clickable : {false, true}) {
      Card card(nullptr, clickable);
      QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
      QCoreApplication::sendEvent(&card, &enter);
      QCOMPARE(card.isHovered(), clickable);
      QEvent leave(QEvent::Leave);
      QCoreApplication::sendEvent(&card, &leave);
      QVERIFY(!card.isHovered());
    }
  }
};

DAVAD_UI_TEST_MAIN(CardTest)
#include "tst_card.moc"
