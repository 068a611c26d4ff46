#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

#include "app/appcontroller.h"
#include "controllerworld.h"
#include "firetimer.h"
#include "platform/os/simcontrol.h"
#include "testmain.h"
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
};

DAVAD_UI_TEST_MAIN(ShellTest)
#include "tst_shell.moc"
