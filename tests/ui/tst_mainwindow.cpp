#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGraphicsEffect>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "accessiblelookup.h"
#include "app/appcontroller.h"
#include "controllerworld.h"
#include "dialoganswerer.h"
#include "firetimer.h"
#include "platform/os/simcontrol.h"
#include "signallog.h"
#include "testmain.h"
#include "ui/pages/adddialog.h"
#include "ui/pages/appspage.h"
#include "ui/pages/homepage.h"
#include "ui/pages/logspage.h"
#include "ui/pages/serverspage.h"
#include "ui/pages/settingspage.h"
#include "ui/shell/externallinks.h"
#include "ui/shell/mainwindow.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/toast.h"
#include "uitestmain.h"
#include "waits.h"

#include <sys/stat.h>

using namespace davad;
using namespace davad::ui;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QString kShare = u"vless://0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0@v.example.com:443?security=tls#A"_s;

// What an add dialog showed: its text and the warning line, if one is visible.
struct Shown {
  QString text;
  QString warning;
};

const QString kOffered = u"service/offered"_s;

Shown readAddDialog(QDialog* dialog) {
  Shown shown;
  if (auto* add = qobject_cast<AddDialog*>(dialog))
    shown.text = add->text();
  for (const QLabel* label : dialog->findChildren<QLabel*>())
    if (label->isVisible() && label->text() == kForeignLinkWarning)
      shown.warning = label->text();
  return shown;
}

QWidget* pageWidget(MainWindow& window) {
  return window.findChild<QStackedWidget*>()->currentWidget();
}

}  // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ControllerWorld> m_world;

  AppController& controller() { return m_world->controller(); }

 private Q_SLOTS:
  void init() {
    m_world = std::make_unique<ControllerWorld>();
    uiState()->clear();
    // The one-time service question would open over any test that outlasts
    // its timer; the tests of the offer clear this first.
    uiState()->setValue(kOffered, true);
    uiState()->sync();
  }

  void cleanup() { m_world.reset(); }

  void pagesSwitchWithAFade() {
    MainWindow window(&controller(), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.currentPage(), int(MainWindow::Home));

    QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
    QCOMPARE(window.currentPage(), int(MainWindow::Settings));
    QVERIFY(qobject_cast<QGraphicsOpacityEffect*>(pageWidget(window)->graphicsEffect()));
    QTRY_VERIFY_WITH_TIMEOUT(!pageWidget(window)->graphicsEffect(), kWaitMs);

    // The selected tab again: no fade.
    QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
    QVERIFY(!pageWidget(window)->graphicsEffect());

    QTest::keyClick(&window, Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(window.currentPage(), int(MainWindow::Logs));
    // A second fade before the first ended: the page keeps the newer effect until its own end.
    window.setPage(MainWindow::Home);
    window.setPage(MainWindow::Logs);
    QGraphicsEffect* newer = pageWidget(window)->graphicsEffect();
    QVERIFY(newer);
    QTRY_VERIFY_WITH_TIMEOUT(!pageWidget(window)->graphicsEffect(), kWaitMs);

    window.setCurrentPage(MainWindow::Servers);
    QCOMPARE(window.currentPage(), int(MainWindow::Servers));
    QVERIFY(!pageWidget(window)->graphicsEffect());
    window.setCurrentPage(7);
    QCOMPARE(window.currentPage(), int(MainWindow::Servers));
  }

  // Only the home page is made with the window; another is made on its first
  // visit, once, shown at once and wired like the rest.
  void pagesAreMadeOnTheirFirstVisit() {
    MainWindow window(&controller(), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.findChild<HomePage*>());
    QVERIFY(!window.findChild<ServersPage*>());
    QVERIFY(!window.findChild<SettingsPage*>());
    QVERIFY(!window.findChild<LogsPage*>());
    QVERIFY(!window.findChild<AppsPage*>());

    window.setPage(MainWindow::Settings);
    auto* settings = window.findChild<SettingsPage*>();
    QVERIFY(settings && settings->isVisible());
    QCOMPARE(settings->width(), qMin(pageWidget(window)->width(), 780));
    QSignalSpy appearance(&window, &MainWindow::appearanceChanged);
    Q_EMIT settings->appearanceChanged();
    QCOMPARE(appearance.size(), 1);

    window.setPage(MainWindow::Home);
    window.setPage(MainWindow::Settings);
    QCOMPARE(window.findChildren<SettingsPage*>().size(), 1);
    QVERIFY(!window.findChild<ServersPage*>());
  }

  void appsPageReturnsWhereItWasOpened() {
    MainWindow window(&controller(), true);
    window.setCurrentPage(MainWindow::Settings);
    Q_EMIT window.findChild<SettingsPage*>()->openApps();
    QCOMPARE(window.currentPage(), int(MainWindow::Apps));
    Q_EMIT window.findChild<AppsPage*>()->back();
    QCOMPARE(window.currentPage(), int(MainWindow::Settings));
  }

  // Paste goes to the servers page: a link on the clipboard is imported, an
  // empty clipboard opens the add dialog.
  void pasteImportsOrOpensTheAddDialog() {
    MainWindow window(&controller(), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QApplication::clipboard()->setText(kShare);
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.currentPage(), int(MainWindow::Servers));
    QTRY_COMPARE_WITH_TIMEOUT(controller().profiles().size(), 1, kWaitMs);

    QApplication::clipboard()->setText(QString());
    Shown shown;
    DialogAnswerer answerer([&shown](QDialog* dialog) {
      shown = readAddDialog(dialog);
      dialog->reject();
    });
    QTest::keyClick(&window, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.answered(), 1, kWaitMs);
    QCOMPARE(shown.text, QString());
  }

  void geometryIsSavedAndRestored() {
    const QRect placed(40, 30, 500, 560);
    {
      MainWindow window(&controller(), true);
      window.show();
      QVERIFY(QTest::qWaitForWindowExposed(&window));
      window.setGeometry(placed);
      window.hideToTray();
    }
    uiState()->sync();
    const QString path = dataPath(u"ui.ini"_s);
    QVERIFY(!QSettings(path, QSettings::IniFormat).value(u"window/geometry"_s).toByteArray().isEmpty());
    MainWindow again(&controller(), true);
    QCOMPARE(again.geometry(), placed);
  }

  void savedGeometryIsFittedToTheScreen() {
    QWidget big;
    big.setGeometry(3000, 2000, 1600, 2400);
    uiState()->setValue(u"window/geometry"_s, big.saveGeometry());
    MainWindow window(&controller(), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    QVERIFY(window.height() <= available.height() - 40);
    QVERIFY(window.width() <= available.width());
    // The frame is pulled onto the screen, its title bar first.
    QVERIFY(available.contains(window.frameGeometry().topLeft()));
  }

  void closeHidesToTheTray() {
    MainWindow window(&controller(), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SignalLog log;
    log.watch(&window, &MainWindow::hiddenToTray, u"hidden"_s);
    log.watch(&window, &MainWindow::closedToTray, u"closed"_s);
    window.close();
    QVERIFY(!window.isVisible());
    QCOMPARE(log.entries(), (QStringList{u"hidden"_s, u"closed"_s}));
    QCOMPARE(os::sim::shellRequests().back(), std::string("trim-working-set"));
  }

  void closeWithoutTrayQuits() {
    MainWindow window(&controller(), false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTimer::singleShot(0, &window, &QWidget::close);
    // The fallback dies with the window: left running, it would end the
    // event loop of whatever test runs when it fires.
    QTimer::singleShot(kWaitMs, &window, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(!uiState()->value(u"window/geometry"_s).toByteArray().isEmpty());
  }

  void toastShowsEveryNotice() {
    MainWindow window(&controller(), true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    Q_EMIT controller().notice(u"Сервер добавлен"_s, false);
    auto* toast = window.findChild<Toast*>();
    QVERIFY(toast && toast->isVisible());
    QCOMPARE(toast->text(), u"Сервер добавлен"_s);
  }

  void deepLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warned");
    QTest::newRow("own site imports")
        << u"vodevuvo://add/https://davad.example/s/1"_s << false << QString() << false;
    QTest::newRow("plain http asks") << u"davad://add/http://davad.example/s/1"_s << true
                                     << u"http://davad.example/s/1"_s << true;
    QTest::newRow("foreign host asks")
        << u"davad://add/https://other.example/s"_s << true << u"https://other.example/s"_s << true;
    QTest::newRow("share link asks without warning") << kShare << true << kShare << false;
  }

  void deepLinks() {
    QFETCH(QString, link);
    QFETCH(bool, dialog);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    MainWindow window(&controller(), true);
    Shown shown;
    DialogAnswerer answerer([&shown](QDialog* d) {
      shown = readAddDialog(d);
      d->reject();
    });
    window.handleExternalLink(link);
    QVERIFY(window.isVisible());
    QCOMPARE(window.currentPage(), int(MainWindow::Servers));
    QCOMPARE(answerer.answered(), dialog ? 1 : 0);
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.warning.isEmpty(), !warned);
    QCOMPARE(controller().subscriptions().size(), dialog ? 0 : 1);
    QVERIFY(!window.busy());
  }

  void linkWhileAnAddDialogIsOpen_data() {
    QTest::addColumn<bool>("fromPlus");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warned");
    QTest::addColumn<int>("imported");
    const QString typed = u"vless://typed"_s;
    QTest::newRow("into «+»'s dialog, typed text kept")
        << true << typed << kShare << typed + u"\n"_s + kShare << false << 0;
    QTest::newRow("into «+»'s empty dialog") << true << QString() << kShare << kShare << false << 0;
    QTest::newRow("into the first link's dialog")
        << false << QString() << kShare + u"2"_s << kShare + u"\n"_s + kShare + u"2"_s << false << 0;
    QTest::newRow("foreign deep link warns in the open dialog")
        << true << typed << u"davad://add/https://other.example/s"_s << typed + u"\nhttps://other.example/s"_s
        << true << 0;
    QTest::newRow("own-site deep link imports beside the open dialog")
        << true << typed << u"vodevuvo://add/https://davad.example/s/1"_s << typed << false << 1;
  }

  // Whatever opened the add dialog, a link arriving while it is open goes
  // into it: no second dialog, the dialog stays above the window and keeps
  // the window busy, and once it closes the window takes input and the next
  // link opens its own.
  void linkWhileAnAddDialogIsOpen() {
    QFETCH(bool, fromPlus);
    QFETCH(QString, typed);
    QFETCH(QString, link);
    QFETCH(QString, text);
    QFETCH(bool, warned);
    QFETCH(int, imported);
    MainWindow window(&controller(), true);
    window.setCurrentPage(MainWindow::Servers);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Shown during;
    Shown after;
    bool onTop = false;
    // A failed check returns from here only: the dialog is closed either way.
    const auto typeAndHandOver = [&](QDialog* dialog) {
      if (!typed.isEmpty())
        QTest::keyClicks(dialog->findChild<QPlainTextEdit*>(), typed);
      window.handleExternalLink(link);
      during = readAddDialog(dialog);
      QVERIFY(window.busy());
      QCOMPARE(QApplication::activeModalWidget(), dialog);
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), dialog, kWaitMs);
      onTop = true;
    };
    DialogAnswerer answerer([&](QDialog* dialog) {
      if (answerer.answered() == 1)
        typeAndHandOver(dialog);
      else
        after = readAddDialog(dialog);
      dialog->reject();
    });
    if (fromPlus)
      findAccessible<QToolButton>(&window, u"Добавить подписку или сервер"_s)->click();
    else
      window.handleExternalLink(kShare);

    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(during.text, text);
    QCOMPARE(during.warning.isEmpty(), !warned);
    QVERIFY(onTop);
    QCOMPARE(controller().subscriptions().size(), imported);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QVERIFY(!window.busy());

    window.handleExternalLink(kShare);
    QCOMPARE(answerer.answered(), 2);
    QCOMPARE(after.text, kShare);
  }

  void longLinkIsCut() {
    MainWindow window(&controller(), true);
    Shown shown;
    DialogAnswerer answerer([&shown](QDialog* d) {
      shown = readAddDialog(d);
      d->reject();
    });
    window.handleExternalLink(kShare + QString(kLinkLimit, u'x'));
    QCOMPARE(shown.text.size(), kLinkLimit);
  }

  void dropImportsWhatItCan() {
    QTemporaryDir dir;
    QFile big(dir.filePath(u"big.txt"_s));
    QVERIFY(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(2 * 1024 * 1024, 'x'));
    big.close();
    MainWindow window(&controller(), true);
    window.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(big.fileName()), QUrl::fromLocalFile(dir.filePath(u"gone.txt"_s)),
                  QUrl(kShare)});
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(window.currentPage(), int(MainWindow::Servers));
    QCOMPARE(controller().profiles().size(), 1);

    QMimeData empty;
    QDragEnterEvent emptyEnter(QPoint(10, 10), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &emptyEnter);
    QDropEvent nothing(QPointF(10, 10), Qt::CopyAction, &empty, Qt::LeftButton, Qt::NoModifier);
    nothing.setAccepted(false);
    QApplication::sendEvent(&window, &nothing);
    QVERIFY(!nothing.isAccepted());
    QCOMPARE(controller().profiles().size(), 1);
  }

  // Opening a named pipe waits for a writer: the window must not.
  void droppedPipeDoesNotBlock() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(u"servers.txt"_s);
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    MainWindow window(&controller(), true);
    window.show();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(pipe), QUrl(kShare)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(controller().profiles().size(), 1);
  }

  void serviceQuestion_data() {
    QTest::addColumn<bool>("connectAfter");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("serviceOp");
    QTest::newRow("install") << false << u"Установить"_s << u"tun"_s << 1;
    QTest::newRow("install and connect") << true << u"Установить и подключиться"_s << u"tun"_s << 1;
    QTest::newRow("browser only") << false << u"Только браузер (прокси)"_s << u"proxy"_s << 0;
    QTest::newRow("later") << false << u"Позже"_s << u"tun"_s << 0;
    QTest::newRow("cancel") << true << u"Отмена"_s << u"tun"_s << 0;
  }

  void serviceQuestion() {
    QFETCH(bool, connectAfter);
    QFETCH(QString, button);
    QFETCH(QString, mode);
    QFETCH(int, serviceOp);
    MainWindow window(&controller(), true);
    // An install asked of the controller leaves its outcome in the log (here
    // the stand-in command cannot start); the other answers log nothing.
    QSignalSpy serviceCommands(&controller(), &AppController::logAdded);
    QStringList buttons;
    DialogAnswerer answerer([&](QDialog* d) {
      auto* box = qobject_cast<QMessageBox*>(d);
      QVERIFY(box);
      QCOMPARE(box->icon(), QMessageBox::NoIcon);
      for (QAbstractButton* b : box->buttons())
        buttons << b->text();
      QCOMPARE(box->defaultButton()->objectName(), u"primary"_s);
      for (QAbstractButton* b : box->buttons())
        if (b->text() == button)
          b->click();
    });
    window.askAboutService(connectAfter);
    QCOMPARE(answerer.lastTitle(), u"Нужна служба Davad VPN"_s);
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons.contains(connectAfter ? u"Отмена"_s : u"Позже"_s), true);
    QCOMPARE(controller().settings().mode, mode);
    QCOMPARE(!serviceCommands.isEmpty(), serviceOp != 0);
    QVERIFY(!window.busy());
  }

  void serviceIsOfferedOnceUnasked() {
    uiState()->remove(kOffered);
    MainWindow window(&controller(), true);
    controller().importText(kShare);
    QCOMPARE(controller().profiles().size(), 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // A modal dialog of someone else postpones the offer.
    QDialog other(&window);
    other.setModal(true);
    other.show();
    QVERIFY(QApplication::activeModalWidget());
    fireTimer(window, u"serviceOffer"_s, 1800);
    QCOMPARE(namedTimer(window, u"serviceOffer"_s)->interval(), 3000);
    QVERIFY(namedTimer(window, u"serviceOffer"_s)->isActive());
    QVERIFY(!uiState()->value(kOffered).toBool());
    other.close();

    bool offeredWhileAsking = false;
    DialogAnswerer answerer([&offeredWhileAsking](QDialog* d) {
      offeredWhileAsking = uiState()->value(kOffered).toBool();
      d->reject();
    });
    fireTimer(window, u"serviceOffer"_s, 3000);
    QCOMPARE(answerer.answered(), 1);
    QVERIFY(offeredWhileAsking);
    // Never again, whatever the trigger.
    window.offerServiceOnce();
    QCOMPARE(answerer.answered(), 1);
  }

  void noOfferOutsideTun() {
    uiState()->remove(kOffered);
    controller().updateSettings(QJsonObject{{u"mode"_s, u"proxy"_s}});
    controller().importText(kShare);
    MainWindow window(&controller(), true);
    window.show();
    DialogAnswerer answerer(QDialog::Rejected);
    window.offerServiceOnce();
    QCOMPARE(answerer.answered(), 0);
    QVERIFY(!uiState()->value(kOffered).toBool());
  }

  void windowDestroyedDuringTheQuestion() {
    auto* window = new MainWindow(&controller(), true);
    QPointer<MainWindow> guard(window);
    DialogAnswerer answerer([window](QDialog*) { window->deleteLater(); });
    window->askAboutService(true);
    QTRY_VERIFY_WITH_TIMEOUT(!guard, kWaitMs);
    QCOMPARE(controller().settings().mode, u"tun"_s);
  }
};

DAVAD_UI_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
