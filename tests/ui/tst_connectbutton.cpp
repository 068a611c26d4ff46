#include <QPixmapCache>
#include <QSignalSpy>
#include <QTimer>
#include <QVariantAnimation>
#include <QtTest>

#include "ui/theme/colors.h"
#include "ui/widgets/connectbutton.h"
#include "uitestmain.h"
#include "widgetlookup.h"

using namespace davad;
using namespace davad::ui;
using davad::test::findNamed;

class ConnectButtonTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void tickPlan_data() {
    QTest::addColumn<ConnStatus>("status");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("run");
    QTest::addColumn<bool>("endPulse");
    const auto C = ConnStatus::Connecting;
    const auto D = ConnStatus::Disconnecting;
    const auto U = ConnStatus::Connected;
    const auto E = ConnStatus::Error;
    const auto O = ConnStatus::Disconnected;
    QTest::addRow("spin active") << C << true << true << true << qint64(-1) << 16 << true << false;
    QTest::addRow("spin inactive") << D << true << false << true << qint64(-1) << 16 << true << false;
    QTest::addRow("spin minimised") << C << false << false << true << qint64(-1) << 16 << false << false;
    QTest::addRow("spin hidden") << C << true << true << false << qint64(-1) << 16 << false << false;
    QTest::addRow("idle") << O << true << true << true << qint64(-1) << 66 << false << false;
    QTest::addRow("error") << E << true << false << true << qint64(-1) << 66 << false << false;
    QTest::addRow("pulse") << U << true << true << true << qint64(500) << 66 << true << false;
    QTest::addRow("pulse at 10 s") << U << true << true << true << qint64(10000) << 66 << true << false;
    QTest::addRow("pulse over") << U << true << true << true << qint64(10001) << 66 << false << true;
    QTest::addRow("pulse inactive") << U << true << false << true << qint64(500) << 66 << false << true;
    QTest::addRow("pulse minimised") << U << false << false << true << qint64(500) << 66 << false << true;
    QTest::addRow("pulse hidden") << U << true << true << false << qint64(500) << 66 << false << true;
  }

  void tickPlan() {
    QFETCH(ConnStatus, status);
    QFETCH(bool, shown);
    QFETCH(bool, active);
    QFETCH(bool, visible);
    QFETCH(qint64, ms);
    QFETCH(int, interval);
    QFETCH(bool, run);
    QFETCH(bool, endPulse);
    QCOMPARE(orbTick(status, shown, active, visible, ms), (OrbTick{interval, run, endPulse}));
  }

  void roundHitArea() {
    ConnectButton button;
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(116 + 93, 116));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(clicks.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(116 + 92, 116));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(116, 116 - 92));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(button.size(), QSize(232, 232));
    QCOMPARE(button.accessibleName(), QStringLiteral("Подключить или отключить VPN"));
  }

  void levelFollowsTheStatus() {
    ConnectButton button;
    auto* animation = findNamed<QVariantAnimation>(&button, QStringLiteral("orbLevel"));
    QVERIFY(animation);
    QCOMPARE(animation->duration(), 420);

    button.setStatus(ConnStatus::Connected);
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    animation->setCurrentTime(420);
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(button.level(), 1.0);

    // The current status again changes nothing.
    button.setStatus(ConnStatus::Connected);
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);

    // A change in mid-animation starts from where the glow is.
    button.setStatus(ConnStatus::Connecting);
    animation->setCurrentTime(100);
    const double midway = button.level();
    QVERIFY(midway < 1.0 && midway > 0.45);
    button.setStatus(ConnStatus::Disconnected);
    QCOMPARE(animation->startValue().toDouble(), midway);
    QCOMPARE(animation->endValue().toDouble(), 0.0);
  }

  void tickFollowsTheWindow() {
    QWidget window;
    auto* button = new ConnectButton(&window);
    auto* tick = findNamed<QTimer>(button, QStringLiteral("orbTick"));
    QVERIFY(tick);
    button->setStatus(ConnStatus::Connecting);
    QVERIFY(!tick->isActive());  // not shown yet

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(tick->isActive());
    QCOMPARE(tick->interval(), 16);
    QTRY_VERIFY(button->spinAngle() > 0);

    window.showMinimized();
    QTRY_VERIFY(!tick->isActive());
    const double angle = button->spinAngle();
    window.showNormal();
    QTRY_VERIFY(tick->isActive());
    QVERIFY(button->spinAngle() >= angle);

    button->hide();
    QVERIFY(!tick->isActive());
    button->show();
    QVERIFY(tick->isActive());

    button->setStatus(ConnStatus::Error);
    QVERIFY(!tick->isActive());
  }

  void pulseOnlyInTheActiveWindow() {
    QWidget window;
    auto* button = new ConnectButton(&window);
    auto* tick = findNamed<QTimer>(button, QStringLiteral("orbTick"));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setStatus(ConnStatus::Connected);
    QVERIFY(tick->isActive());
    QCOMPARE(tick->interval(), 66);
    QTRY_VERIFY(button->pulsePhase() > 0);

    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(!tick->isActive());
    QCOMPARE(button->pulsePhase(), 0.0);

    // Back within 10 s of connecting: the pulse resumes.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_VERIFY(tick->isActive());
  }

  void focusRingOnlyFromKeyboard() {
    QWidget window;
    auto* button = new ConnectButton(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    button->setFocus(Qt::MouseFocusReason);
    QVERIFY(button->hasFocus());
    QVERIFY(!button->focusFromKeyboard());
    button->clearFocus();
    button->setFocus(Qt::TabFocusReason);
    QVERIFY(button->focusFromKeyboard());
    button->clearFocus();
    QVERIFY(!button->focusFromKeyboard());
  }

  // The body is cached only at rest, under the level it shows: Error glows at a fixed 0.35.
  void bodyCachedOnlyAtRest() {
    QPixmapCache::clear();
    ConnectButton button;
    auto* animation = findNamed<QVariantAnimation>(&button, QStringLiteral("orbLevel"));
    QVERIFY(animation);
    QPixmap body;
    button.setStatus(ConnStatus::Connected);
    animation->setCurrentTime(100);
    button.grab();
    QVERIFY(!QPixmapCache::find(orbCacheKey(ConnStatus::Connected, button.level(), false, false, false, 1.0),
                                &body));
    animation->setCurrentTime(420);
    button.grab();
    QVERIFY(QPixmapCache::find(orbCacheKey(ConnStatus::Connected, 1.0, false, false, false, 1.0), &body));
    QCOMPARE(body.size(), QSize(232, 232));

    button.setStatus(ConnStatus::Error);
    animation->setCurrentTime(420);
    button.grab();
    QVERIFY(QPixmapCache::find(orbCacheKey(ConnStatus::Error, 0.35, false, false, false, 1.0), &body));
  }

  void cacheKeyNamesTheLook() {
    theme::apply(theme::Style::Green, false);
    const QString plain = orbCacheKey(ConnStatus::Connected, 0.4449, true, false, true, 2.0);
    QCOMPARE(plain, QStringLiteral("orb|2|89|1|0|1|2.000|0|0"));
    theme::apply(theme::Style::Black, true);
    QCOMPARE(orbCacheKey(ConnStatus::Connected, 0.4449, true, false, true, 2.0),
             QStringLiteral("orb|2|89|1|0|1|2.000|1|1"));
    // Halves round away from zero.
    QCOMPARE(orbCacheKey(ConnStatus::Error, 0.0025, false, true, false, 1.25),
             QStringLiteral("orb|4|1|0|1|0|1.250|1|1"));
    theme::apply(theme::Style::Green, false);
  }
};

DAVAD_UI_TEST_MAIN(ConnectButtonTest)
#include "tst_connectbutton.moc"
