#include <QSignalSpy>
#include <QVariantAnimation>
#include <QtTest>

#include "ui/theme/colors.h"
#include "ui/widgets/switch.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::Literals::StringLiterals;

class SwitchTest : public QObject {
  Q_OBJECT

  QVariantAnimation* animationOf(Switch& s) { return s.findChild<QVariantAnimation*>(u"switchAnimation"_s); }

 private Q_SLOTS:
  void cleanup() { theme::apply(theme::Style::Green, false); }

  void construction() {
    Switch s;
    QCOMPARE(s.size(), QSize(44, 26));
    QCOMPARE(s.minimumSize(), s.maximumSize());
    QVERIFY(s.isCheckable());
    QVERIFY(!s.isChecked());
    QCOMPARE(s.position(), 0.0);
    QCOMPARE(s.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(s.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(animationOf(s)->duration(), 140);
  }

  void hiddenSwitchJumps() {
    Switch s;
    s.setChecked(true);
    QCOMPARE(s.position(), 1.0);
    QVERIFY(animationOf(s)->state() != QAbstractAnimation::Running);
  }

  void userToggles_data() {
    QTest::addColumn<bool>("glass");
    QTest::addRow("plain") << false;
    QTest::addRow("glass") << true;
  }

  void userToggles() {
    QFETCH(bool, glass);
    theme::apply(theme::Style::Green, glass);
    Switch s;
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QSignalSpy toggled(&s, &Switch::toggled);
    QTest::mouseClick(&s, Qt::LeftButton);
    QVERIFY(s.isChecked());
    QCOMPARE(animationOf(s)->endValue().toDouble(), 1.0);
    QTRY_COMPARE(s.position(), 1.0);
    s.setFocus();
    QTest::keyClick(&s, Qt::Key_Space);
    QVERIFY(!s.isChecked());
    QTRY_COMPARE(s.position(), 0.0);
    QCOMPARE(toggled.size(), 2);
  }

  // A second toggle during the slide turns back from where the knob is.
  void reversesMidSlide() {
    Switch s;
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QVariantAnimation* animation = animationOf(s);
    s.setChecked(true);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    QTRY_VERIFY(s.position() > 0.0);
    s.click();
    const double from = animation->startValue().toDouble();
    QVERIFY(from > 0.0 && from <= 1.0);
    QCOMPARE(animation->endValue().toDouble(), 0.0);
    QTRY_COMPARE(s.position(), 0.0);
  }
};

DAVAD_UI_TEST_MAIN(SwitchTest)
#include "tst_switch.moc"
