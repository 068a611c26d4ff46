#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "app/appcontroller.h"
#include "app/testhooks_p.h"
#include "capture.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "dialoganswerer.h"
#include "firetimer.h"
#include "freeport.h"
#include "menudriver.h"
#include "teststore.h"
#include "ui/pages/adddialog.h"
#include "ui/pages/serverlistmodel.h"
#include "ui/pages/serverspage.h"
#include "uitestmain.h"
#include "waits.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;
using davad::test::MenuDriver;

namespace {

const QString kLink = u"ss://YWVzLTEyOC1nY206c2VjcmV0@198.51.100.20:8388#Imported"_s;

// A subscription "s1" with servers "a" and "b", an own server "m" with a
// share link, "a" selected.
StoreDocument twoGroups() {
  Profile own = test::server(u"m"_s, u"Свой"_s);
  own.source = u"ss://own-key"_s;
  Subscription s1 = test::subscription(u"s1"_s, u"Провайдер"_s);
  s1.updatedAt = QDateTime::currentMSecsSinceEpoch();
  s1.webPageUrl = u"https://cabinet.example.org/"_s;
  s1.announce = u"Плановые работы"_s;
  StoreDocument store;
  store.subscriptions = {s1};
  store.profiles = {test::server(u"a"_s, u"Alpha"_s, u"s1"_s), test::server(u"b"_s, u"Beta"_s, u"s1"_s), own};
  store.selectedId = u"a"_s;
  return store;
}

// Servers "0" to "count - 1", all of the own group.
StoreDocument numberedServers(int count) {
  StoreDocument store;
  for (int i = 0; i < count; ++i)
    store.profiles.append(test::server(QString::number(i)));
  return store;
}

QModelIndex rowOf(const QListView* list, const QString& id, bool header) {
  const QAbstractItemModel* model = list->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    if (index.data(ServerListModel::IdRole).toString() == id &&
        index.data(ServerListModel::HeaderRole).toBool() == header)
      return index;
  }
  return {};
}

struct Page {
  test::ControllerWorld world;
  std::unique_ptr<ServersPage> page;
  QListView* list = nullptr;

  explicit Page(StoreDocument store = {}) {
    test::writeSettledStore(world, store);
    page = std::make_unique<ServersPage>(&world.controller());
    page->resize(420, 640);
    list = page->findChild<QListView*>();
  }
  ~Page() { page.reset(); }
  AppController& controller() { return world.controller(); }

  void showActive() {
    page->show();
    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page.get()));
  }

  // Tab from the widget before the list into it.
  void tabIntoList() {
    QWidget* before = list->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
  }

  QString currentId() const { return list->currentIndex().data(ServerListModel::IdRole).toString(); }
  bool currentInSight() const {
    return list->viewport()->rect().contains(list->visualRect(list->currentIndex()));
  }
};

}  // namespace

// Takes the links the page opens instead of the system.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public Q_SLOTS:
  void open(const QUrl& url) { opened.append(url); }
};

class ServersPageTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void clickSelectsAndActivationConnectsWhenIdle() {
    Page p(twoGroups());
    AppController& c = p.controller();
    p.page->onClicked(rowOf(p.list, u"b"_s, false));
    QCOMPARE(c.selectedId(), u"b"_s);
    QCOMPARE(c.status(), ConnStatus::Disconnected);

    // A connection being made: activating the selected server only selects.
    testhooks::ControllerSteps::setStatus(c, ConnStatus::Connecting, {});
    QSignalSpy connection(&c, &AppController::connectionChanged);
    p.page->onActivated(rowOf(p.list, u"b"_s, false));
    QCOMPARE(connection.count(), 0);

    testhooks::ControllerSteps::setStatus(c, ConnStatus::Error, u"сбой"_s);
    p.page->onActivated(rowOf(p.list, u"a"_s, false));
    QCOMPARE(c.selectedId(), u"a"_s);
    QVERIFY(c.status() != ConnStatus::Error);
    testhooks::ControllerSteps::disconnectNow(c);
  }

  // Choosing another server while a connection waits to be made switches to
  // it; when that start fails at once, the choice makes no second attempt.
  void choiceOfAServerWithoutItsCoreTriesOnce_data() {
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("menu") << true;
    QTest::newRow("activation") << false;
  }
  void choiceOfAServerWithoutItsCoreTriesOnce() {
    QFETCH(bool, fromMenu);
    StoreDocument store = twoGroups();
    store.settings.mode = connmode::proxy;
    store.settings.mixedPort = test::freePort();
    Page p(store);
    AppController& c = p.controller();
    QVERIFY(QFile::remove(p.world.coresDir() + u"/xray"_s));
    testhooks::ControllerSteps::setStatus(c, ConnStatus::Connecting, {});
    c.clearLogs();

    MenuDriver menu;
    if (fromMenu) {
      menu.next(u"Подключиться"_s);
      p.page->showServerMenu(u"b"_s, QPoint(10, 10));
      QVERIFY(menu.opened);
    } else {
      p.page->onActivated(rowOf(p.list, u"b"_s, false));
    }
    QCOMPARE(c.selectedId(), u"b"_s);
    QCOMPARE(c.status(), ConnStatus::Error);
    QCOMPARE(c.logLines().filter(u"Подключение: Beta · ядро xray"_s).size(), 1);
    QCOMPARE(c.logLines().filter(u"Не найдено ядро xray — переустановите приложение"_s).size(), 1);
  }

  // "Подключиться" always connects to the server, so on the one that is
  // connected it remakes the connection; activating that row leaves it be.
  // A server gone while its menu was open connects nothing.
  void menuConnectRemakesTheRunningConnection() {
    StoreDocument store = twoGroups();
    store.settings.mode = connmode::proxy;
    store.settings.mixedPort = test::freePort();
    Page p(store);
    AppController& c = p.controller();
    c.connectSelected();
    DAVAD_TRY_CONNECTED(c);
    c.clearLogs();
    QSignalSpy connection(&c, &AppController::connectionChanged);
    p.page->onActivated(rowOf(p.list, u"a"_s, false));
    QCOMPARE(connection.count(), 0);

    QList<ConnStatus> statuses;
    QObject watch;
    QObject::connect(&c, &AppController::connectionChanged, &watch, [&] { statuses << c.status(); });
    MenuDriver menu;
    menu.next(u"Подключиться"_s);
    p.page->showServerMenu(u"a"_s, QPoint(10, 10));
    QVERIFY(menu.opened);
    DAVAD_TRY_CONNECTED(c);
    QVERIFY(statuses.contains(ConnStatus::Disconnecting));
    QCOMPARE(c.logLines().filter(u"Подключение: Alpha · ядро xray"_s).size(), 1);

    testhooks::ControllerSteps::disconnectNow(c);
    QTRY_COMPARE_WITH_TIMEOUT(c.status(), ConnStatus::Disconnected, test::kWaitMs);
    menu.next(u"Подключиться"_s, [&] { c.removeProfile(u"m"_s); });
    p.page->showServerMenu(u"m"_s, QPoint(10, 10));
    QVERIFY(!c.profileById(u"m"_s));
    QCOMPARE(c.status(), ConnStatus::Disconnected);
    QCOMPARE(c.selectedId(), u"a"_s);
  }

  void serverMenuEntriesFollowTheServer() {
    Page p(twoGroups());
    MenuDriver menu;
    menu.next({});
    p.page->showServerMenu(u"a"_s, QPoint(10, 10));
    QCOMPARE(menu.entries, (QStringList{u"Подключиться"_s, u"Проверить задержку"_s}));

    menu.next(u"Копировать ключ"_s);
    p.page->showServerMenu(u"m"_s, QPoint(10, 10));
    QCOMPARE(menu.entries,
             (QStringList{u"Подключиться"_s, u"Проверить задержку"_s, u"Копировать ключ"_s, u"Удалить"_s}));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"ss://own-key"_s);

    menu.next(u"Удалить"_s);
    p.page->showServerMenu(u"m"_s, QPoint(10, 10));
    QVERIFY(!p.controller().profileById(u"m"_s));

    menu.opened = false;
    menu.next({});
    p.page->showServerMenu(u"m"_s, QPoint(10, 10));
    QVERIFY(!menu.opened);
  }

  void serverRemovedUnderAnOpenMenu() {
    Page p(twoGroups());
    MenuDriver menu;
    menu.next(u"Копировать ключ"_s, [&] { p.controller().removeProfile(u"m"_s); });
    p.page->showServerMenu(u"m"_s, QPoint(10, 10));
    QVERIFY(menu.opened);
    QVERIFY(!p.controller().profileById(u"m"_s));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"ss://own-key"_s);
  }

  void groupMenuEntriesAndLinks() {
    Page p(twoGroups());
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");

    MenuDriver menu;
    menu.next(u"Личный кабинет"_s);
    p.page->showGroupMenu(u"s1"_s, QPoint(10, 10));
    QDesktopServices::unsetUrlHandler(u"https"_s);
    QCOMPARE(menu.entries, (QStringList{u"Обновить"_s, u"Проверить задержку"_s, u"Переименовать…"_s,
                                        u"Копировать ссылку подписки"_s, u"Личный кабинет"_s, u"Объявление"_s,
                                        u"Удалить подписку"_s}));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(u"https://cabinet.example.org/"_s)});

    test::DialogAnswerer answerer(QMessageBox::Ok);
    menu.next(u"Объявление"_s);
    p.page->showGroupMenu(u"s1"_s, QPoint(10, 10));
    QCOMPARE(answerer.lastTitle(), u"Провайдер"_s);
    QCOMPARE(answerer.lastText(), u"Плановые работы"_s);

    menu.next(u"Копировать ссылку подписки"_s);
    p.page->showGroupMenu(u"s1"_s, QPoint(10, 10));
    QCOMPARE(QGuiApplication::clipboard()->text(), u"https://sub.example/s1"_s);
  }

  void subscriptionRemovedUnderAnOpenMenu() {
    Page p(twoGroups());
    QGuiApplication::clipboard()->setText(u"before"_s);
    MenuDriver menu;
    menu.next(u"Копировать ссылку подписки"_s, [&] { p.controller().removeSubscription(u"s1"_s); });
    p.page->showGroupMenu(u"s1"_s, QPoint(10, 10));
    QVERIFY(menu.opened);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);

    // The rename works on the name copied when the menu opened.
    Page q(twoGroups());
    QString offered;
    test::DialogAnswerer answerer([&](QDialog* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      offered = input ? input->textValue() : QString();
      dialog->reject();
    });
    menu.next(u"Переименовать…"_s, [&] { q.controller().removeSubscription(u"s1"_s); });
    q.page->showGroupMenu(u"s1"_s, QPoint(10, 10));
    QCOMPARE(offered, u"Провайдер"_s);
  }

  void renameConfirmedUnchangedStillRenames() {
    Page p(twoGroups());
    test::DialogAnswerer answerer(QDialog::Accepted);
    MenuDriver menu;
    menu.next(u"Переименовать…"_s);
    p.page->showGroupMenu(u"s1"_s, QPoint(10, 10));
    QCOMPARE(answerer.lastTitle(), u"Переименовать"_s);
    const Subscription* s = p.controller().subscriptionById(u"s1"_s);
    QCOMPARE(s->name, u"Провайдер"_s);
    QVERIFY(s->customName);
  }

  void removeSubscriptionAsksFirst() {
    Page p(twoGroups());
    MenuDriver menu;
    {
      test::DialogAnswerer answerer(QMessageBox::Cancel);
      menu.next(u"Удалить подписку"_s);
      p.page->showGroupMenu(u"s1"_s, QPoint(10, 10));
      QCOMPARE(answerer.lastText(), u"Удалить «Провайдер» и все её серверы?"_s);
    }
    QVERIFY(p.controller().subscriptionById(u"s1"_s));
    {
      test::DialogAnswerer answerer(QMessageBox::Yes);
      menu.next(u"Удалить подписку"_s);
      p.page->showGroupMenu(u"s1"_s, QPoint(10, 10));
    }
    QVERIFY(!p.controller().subscriptionById(u"s1"_s));
    QVERIFY(!p.controller().profileById(u"a"_s));
  }

  void ownHeaderAndEmptySpaceOpenNothing() {
    Page p(twoGroups());
    p.page->show();
    MenuDriver menu;
    menu.next({});
    p.page->onClicked(rowOf(p.list, Profile::manualGroup, true));
    p.page->onContextMenu(QPoint(5, p.list->viewport()->height() - 2));
    QCoreApplication::processEvents();
    QVERIFY(!menu.opened);
  }

  void pastingAndTheAddDialog() {
    Page p;
    QSignalSpy notices(&p.controller(), &AppController::notice);
    {
      // A blank clipboard opens the dialog; a blank dialog imports nothing.
      QGuiApplication::clipboard()->setText(u"  \n "_s);
      test::DialogAnswerer answerer([](QDialog* dialog) {
        static_cast<AddDialog*>(dialog)->setText(u"   \n"_s);
        dialog->accept();
      });
      p.page->pasteFromClipboard();
      QCOMPARE(answerer.answered(), 1);
    }
    QCOMPARE(notices.count(), 0);
    {
      test::DialogAnswerer answerer([](QDialog* dialog) {
        static_cast<AddDialog*>(dialog)->setText(u"\n\n"_s + kLink + u"\n  \n"_s);
        dialog->accept();
      });
      p.page->showAddDialog({}, {});
    }
    QCOMPARE(p.controller().profiles().size(), 1);
    // A filled clipboard is imported without a dialog.
    QGuiApplication::clipboard()->setText(
        u"  "_s + QString(kLink).replace(u"8388#Imported"_s, u"8389#Second"_s) + u"\n"_s);
    test::DialogAnswerer none(QDialog::Rejected);
    p.page->pasteFromClipboard();
    QCOMPARE(none.answered(), 0);
    QCOMPARE(p.controller().profiles().size(), 2);
  }

  void deepLinkShowsItsWarning() {
    Page p;
    QString shown;
    bool warned = false;
    test::DialogAnswerer answerer([&](QDialog* dialog) {
      shown = static_cast<AddDialog*>(dialog)->text();
      warned = dialog->findChild<QLabel*>(u"warning"_s)->isVisible();
      dialog->reject();
    });
    p.page->showAddDialog(kLink, u"Проверьте ссылку"_s);
    QCOMPARE(shown, kLink);
    QVERIFY(warned);
    QVERIFY(p.controller().profiles().isEmpty());
  }

  void oneResortAfterALatencyRun() {
    Page p(twoGroups());
    auto* model = p.page->findChild<ServerListModel*>();
    QTimer* resort = test::namedTimer(*p.page, u"resortTimer"_s);
    Q_EMIT p.controller().latencyChanged(u"a"_s);
    QVERIFY(!resort->isActive());  // sorting is off

    for (QToolButton* b : p.page->findChildren<QToolButton*>())
      if (b->toolTip() == u"Сортировать по задержке")
        b->setChecked(true);
    QSignalSpy rebuilt(model, &QAbstractItemModel::dataChanged);
    Q_EMIT p.controller().latencyChanged(u"a"_s);
    Q_EMIT p.controller().latencyChanged(u"b"_s);
    Q_EMIT p.controller().pingingChanged();
    QVERIFY(resort->isActive());
    rebuilt.clear();
    resort->stop();
    test::fireTimer(*p.page, u"resortTimer"_s, 300);
    // One rebuild: the same rows, so a repaint of all of them.
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(rebuilt.first().at(0).value<QModelIndex>().row(), 0);
    QCOMPARE(rebuilt.first().at(1).value<QModelIndex>().row(), model->rowCount() - 1);
  }

  void autoPingOnlyOnTheFirstShowWithServers() {
    Page p;
    QSignalSpy pinging(&p.controller(), &AppController::pingingChanged);
    p.page->show();
    p.page->hide();
    QCOMPARE(pinging.count(), 0);
    p.controller().importText(kLink);
    QTRY_COMPARE(p.controller().profiles().size(), 1);
    p.page->show();
    QVERIFY(pinging.count() >= 1);
    p.page->hide();
    pinging.clear();
    p.page->show();
    QCOMPARE(pinging.count(), 0);
  }

  void showingScrollsToTheSelectedServer() {
    StoreDocument many = numberedServers(30);
    many.selectedId = u"27"_s;
    Page p(many);
    p.page->show();
    QVERIFY(QTest::qWaitForWindowExposed(p.page.get()));
    const QRect selected = p.list->visualRect(rowOf(p.list, u"27"_s, false));
    QCOMPARE(selected.height(), 60);
    QCOMPARE(p.list->visualRect(rowOf(p.list, Profile::manualGroup, true)).height(), 54);
    QVERIFY(p.list->viewport()->rect().contains(selected));
  }

  // The list scrolled away from its current row, as by the wheel: Tab
  // back into it brings the marked row into sight.
  void tabIntoTheListShowsItsCurrentRow() {
    Page p(numberedServers(30));
    p.showActive();
    p.tabIntoList();
    QWidget* before = p.list->previousInFocusChain();
    QTest::keyClick(p.list, Qt::Key_Down);
    const QModelIndex current = p.list->currentIndex();
    QVERIFY(current.isValid());

    QTest::keyClick(p.list, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    p.list->verticalScrollBar()->setValue(p.list->verticalScrollBar()->maximum());
    QVERIFY(!p.list->viewport()->rect().intersects(p.list->visualRect(current)));
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(p.list->currentIndex(), current);
    QTRY_VERIFY(p.list->viewport()->rect().contains(p.list->visualRect(current)));
  }

  // The place taken with the keys or a click stays on its server when a
  // latency result re-sorts the list: the server that failed to answer sinks
  // to the end, and the mark with it. The focused list follows it there;
  // under the pointer resting on it, the list stays where it was.
  void placeSurvivesAResort_data() {
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("keys") << true;
    QTest::newRow("click") << false;
  }

  void placeSurvivesAResort() {
    QFETCH(bool, byKeys);
    StoreDocument store = numberedServers(30);
    // No core speaks theirs: their checks fail at once.
    store.profiles[4].protocol = u"carrier-pigeon"_s;
    store.profiles[29].protocol = u"carrier-pigeon"_s;
    Page p(store);
    // One result already, so the first show starts no check of all.
    p.controller().ping({u"29"_s});
    p.showActive();
    for (QToolButton* b : p.page->findChildren<QToolButton*>())
      if (b->toolTip() == u"Сортировать по задержке")
        QTest::mouseClick(b, Qt::LeftButton);
    if (byKeys) {
      p.tabIntoList();
      for (int i = 0; i < 5; ++i)
        QTest::keyClick(p.list, Qt::Key_Down);
    } else {
      const QPoint at = p.list->visualRect(rowOf(p.list, u"4"_s, false)).center();
      QTest::mouseClick(p.page->windowHandle(), Qt::LeftButton, {},
                        p.list->viewport()->mapTo(p.page.get(), at));
    }
    QCOMPARE(p.currentId(), u"4"_s);
    const int scrolled = p.list->verticalScrollBar()->value();

    // A check of it, as from its menu: it fails at once.
    p.controller().ping({u"4"_s});
    QCOMPARE(p.controller().latency().value(u"4"_s), latency::failed);
    test::fireTimer(*p.page, u"resortTimer"_s, 300);
    QCOMPARE(p.currentId(), u"4"_s);
    QCOMPARE(p.list->currentIndex().row(), p.list->model()->rowCount() - 2);
    test::savePng(p.page->grab().toImage(), u"servers-resorted-"_s + test::dataTag());
    if (byKeys) {
      QVERIFY(p.list->hasFocus());
      QVERIFY(p.currentInSight());
      QTest::keyClick(p.list, Qt::Key_Up);
      QCOMPARE(p.currentId(), u"28"_s);
    } else {
      QCOMPARE(p.list->verticalScrollBar()->value(), scrolled);
    }
  }

  // A search typed and cleared again leaves the current server where it was,
  // brought back into sight; back in the list, the keys go on from it.
  void placeSurvivesASearch() {
    Page p(numberedServers(30));
    p.showActive();
    p.tabIntoList();
    for (int i = 0; i < 20; ++i)
      QTest::keyClick(p.list, Qt::Key_Down);
    QCOMPARE(p.currentId(), u"19"_s);

    auto* search = p.page->findChild<QLineEdit*>(u"search"_s);
    QTest::mouseClick(search, Qt::LeftButton);
    QTest::keyClicks(search, u"19"_s);
    QCOMPARE(p.list->model()->rowCount(), 2);
    QCOMPARE(p.currentId(), u"19"_s);
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClick(search, Qt::Key_Backspace);
    QCOMPARE(p.currentId(), u"19"_s);
    QVERIFY(p.list->verticalScrollBar()->value() > 0);
    QVERIFY(p.currentInSight());

    p.tabIntoList();
    QCOMPARE(p.currentId(), u"19"_s);
    QTest::keyClick(p.list, Qt::Key_Down);
    QCOMPARE(p.currentId(), u"20"_s);
  }

  void emptyStateOnlyWithoutServersAndSubscriptions() {
    Page p;
    p.page->show();
    QVERIFY(!p.list->isVisible());
    p.controller().importText(kLink);
    QTRY_VERIFY(p.list->isVisible());
    QVERIFY(p.list->focusPolicy() & Qt::TabFocus);
    auto* search = p.page->findChild<QLineEdit*>(u"search"_s);
    search->setText(u"ничего такого"_s);
    QCOMPARE(p.list->model()->rowCount(), 0);
    QVERIFY(p.list->isVisible());
    // With no row to mark, Tab passes the list by.
    QVERIFY(!(p.list->focusPolicy() & Qt::TabFocus));
    search->clear();
    QVERIFY(p.list->focusPolicy() & Qt::TabFocus);
  }
};

DAVAD_UI_TEST_MAIN(ServersPageTest)
#include "tst_serverspage.moc"
