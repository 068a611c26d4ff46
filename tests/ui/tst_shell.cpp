#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include "accessiblelookup.h"
#include "app/appcontroller.h"
#include "capture.h"
#include "controllerworld.h"
#include "firetimer.h"
#include "platform/os/simcontrol.h"
#include "testmain.h"
#include "ui/pages/settingspage.h"
#include "ui/shell/appearance.h"
#include "ui/shell/mainwindow.h"
#include "ui/shell/shell.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/uistate.h"
#include "uitestmain.h"
#include "waits.h"

using namespace davad;
using namespace davad::ui;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

// The reason of the last focus that came into a widget anywhere.
class LastFocusReason : public QObject {
 public:
  LastFocusReason() { qApp->installEventFilter(this); }
  Qt::FocusReason reason = Qt::NoFocusReason;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && watched->isWidgetType())
      reason = static_cast<QFocusEvent*>(event)->reason();
    return false;
  }
};

QScrollArea* settingsScroll(const MainWindow* window) {
  return window->findChild<SettingsPage*>()->findChild<QScrollArea*>();
}

}  // namespace

class ShellTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ControllerWorld> m_world;

 private Q_SLOTS:
  void initTestCase() {
    theme::loadFonts();
    QApplication::setFont(theme::font(13, 400));
  }

  void init() {
    m_world = std::make_unique<ControllerWorld>();
    uiState()->clear();
  }

  void cleanup() { m_world.reset(); }

  void startShowsTheWindowUnlessHidden_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("shown");
    QTest::newRow("plain") << QStringList() << true;
    // The offscreen platform has no tray: a hidden start would leave no way back.
    QTest::newRow("minimized without tray") << QStringList{u"--minimized"_s} << true;
    QTest::newRow("autostart, start minimized off") << QStringList{u"--autostart"_s} << true;
  }

  void startShowsTheWindowUnlessHidden() {
    QFETCH(QStringList, options);
    QFETCH(bool, shown);
    Shell shell;
    QVERIFY(!shell.window());
    shell.start(QStringList{u"davad-vpn"_s} + options, QString());
    QCOMPARE(shell.window() && shell.window()->isVisible(), shown);
  }

  void idleWindowIsDestroyedAndComesBackOnItsPage() {
    Shell shell;
    shell.start({u"davad-vpn"_s}, QString());
    QPointer<MainWindow> first = shell.window();
    first->setCurrentPage(MainWindow::Servers);
    const QImage looked = first->grab().toImage();
    first->hideToTray();
    os::sim::clearShellRequests();
    fireTimer(shell, u"idleCleanUp"_s, 60000);
    QVERIFY(!shell.window());
    QTRY_VERIFY_WITH_TIMEOUT(!first, kWaitMs);
    // Trimmed after the window is gone, so that its memory is given back too.
    QTRY_COMPARE_WITH_TIMEOUT(os::sim::shellRequests(), std::vector<std::string>{"trim-working-set"},
                              kWaitMs);

    shell.showWindow(QString());
    QVERIFY(shell.window() && shell.window()->isVisible());
    QCOMPARE(shell.window()->currentPage(), int(MainWindow::Servers));
    // The caches given back while idle change nothing the user sees.
    QCOMPARE(shell.window()->grab().toImage(), looked);
    QVERIFY(!namedTimer(shell, u"idleCleanUp"_s)->isActive());
  }

  void modalDialogKeepsTheHiddenWindow() {
    Shell shell;
    shell.start({u"davad-vpn"_s}, QString());
    QPointer<MainWindow> window = shell.window();
    window->hideToTray();
    QVERIFY(namedTimer(shell, u"idleCleanUp"_s)->isActive());
    QDialog dialog;
    dialog.setModal(true);
    dialog.show();
    QVERIFY(QApplication::activeModalWidget());
    fireTimer(shell, u"idleCleanUp"_s, 60000);
    QCoreApplication::processEvents();
    QVERIFY(window);
    QCOMPARE(shell.window(), window.data());
    QVERIFY(namedTimer(shell, u"idleCleanUp"_s)->isActive());
    dialog.close();
    fireTimer(shell, u"idleCleanUp"_s, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window, kWaitMs);
  }

  void newLookRebuildsTheWindowInPlace() {
    Shell shell;
    shell.start({u"davad-vpn"_s}, QString());
    QPointer<MainWindow> old = shell.window();
    old->setGeometry(50, 60, 460, 700);
    old->setCurrentPage(MainWindow::Settings);
    old->hideToTray();
    uiState()->setValue(u"appearance/theme"_s, u"black"_s);
    Q_EMIT old->appearanceChanged();
    QTRY_VERIFY_WITH_TIMEOUT(!old, kWaitMs);
    MainWindow* rebuilt = shell.window();
    QVERIFY(rebuilt);
    QVERIFY(!rebuilt->isVisible());
    QCOMPARE(rebuilt->currentPage(), int(MainWindow::Settings));
    QCOMPARE(rebuilt->geometry(), QRect(50, 60, 460, 700));
    QCOMPARE(theme::style(), theme::Style::Black);
  }

  // A new look chosen with the keys: the rebuilt window gives the focus back
  // to the same control as the keys would, with the focus outline around it.
  void newLookKeepsTheFocusedControl_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::newRow("Тема") << u"Тема"_s << int(Qt::Key_Down);
    QTest::newRow("Liquid Glass") << u"Liquid Glass"_s << int(Qt::Key_Space);
  }

  void newLookKeepsTheFocusedControl() {
    QFETCH(QString, control);
    QFETCH(int, key);
    applyAppearance(*qApp);  // the stored look, green, whatever an earlier test left
    Shell shell;
    shell.start({u"davad-vpn"_s}, QString());
    QPointer<MainWindow> old = shell.window();
    old->setCurrentPage(MainWindow::Settings);
    old->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(old));
    QWidget* before = findAccessible<QWidget>(old, control);
    // The page scrolled down, the control still in sight near the top.
    QScrollArea* area = settingsScroll(old);
    QScrollBar* bar = area->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(before->mapTo(area->widget(), QPoint()).y() - 60);
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);
    before->setFocus(Qt::TabFocusReason);
    LastFocusReason focusIn;
    QTest::keyClick(before, Qt::Key(key));
    QTRY_VERIFY_WITH_TIMEOUT(!old, kWaitMs);

    MainWindow* rebuilt = shell.window();
    QCOMPARE(rebuilt->currentPage(), int(MainWindow::Settings));
    QWidget* after = findAccessible<QWidget>(rebuilt, control);
    QTRY_COMPARE(QApplication::focusWidget(), after);
    QCOMPARE(focusIn.reason, Qt::TabFocusReason);
    auto* outline = rebuilt->findChild<QWidget*>(u"focusOutline"_s);
    QVERIFY(outline && outline->isVisible());
    const QRect around(outline->mapToGlobal(QPoint()), outline->size());
    QVERIFY(around.contains(QRect(after->mapToGlobal(QPoint()), after->size())));
    QTRY_COMPARE(settingsScroll(rebuilt)->verticalScrollBar()->value(), scrolled);
    savePng(rebuilt->grab().toImage(), u"rebuilt-"_s + dataTag());
  }
};

DAVAD_UI_TEST_MAIN(ShellTest)
#include "tst_shell.moc"
