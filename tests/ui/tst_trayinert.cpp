#include <QDateTime>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include "app/testhooks_p.h"
#include "controllerworld.h"
#include "teststore.h"
#include "ui/shell/trayhost.h"
#include "ui/theme/uistate.h"
#include "uitestmain.h"

using namespace davad;
using namespace Qt::StringLiterals;

// Offscreen there is no system tray: the host must stay out of the way.
class TrayInertTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void inertWithoutTray() {
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    test::ControllerWorld world;
    Subscription expiring;
    expiring.id = u"sub1"_s;
    expiring.name = u"Работа"_s;
    expiring.expire = QDateTime::currentSecsSinceEpoch() + 3600;
    StoreDocument store;
    store.subscriptions = {expiring};
    test::writeStore(world, store);
    AppController& controller = world.controller();

    ui::TrayHost tray(&controller);
    QSignalSpy shown(&tray, &ui::TrayHost::showRequested);
    QSignalSpy hidden(&tray, &ui::TrayHost::hideRequested);
    QSignalSpy quit(&tray, &ui::TrayHost::quitRequested);
    QSignalSpy update(&tray, &ui::TrayHost::updateRequested);
    QVERIFY(tray.findChildren<QSystemTrayIcon*>().isEmpty());
    QVERIFY(tray.findChildren<QMenu*>().isEmpty());

    QVERIFY(!tray.notificationsEnabled());
    tray.setWindowShown([] { return true; });
    tray.refresh();
    tray.fillServers();
    tray.notify(u"t"_s, u"x"_s);
    tray.showError(u"x"_s);
    tray.showTrayHint();
    tray.notifyUpdate();
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Connecting, QString());
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Error, u"x"_s);
    tray.notifyConnection();
    Q_EMIT controller.subscriptionsChanged();
    QVERIFY(!ui::uiState()->contains(u"expiryNotice/sub1"_s));

    // Called by hand, the expiry pass still remembers the day.
    tray.notifyExpiry();
    QCOMPARE(ui::uiState()->value(u"expiryNotice/sub1"_s).toString(),
             QDate::currentDate().toString(Qt::ISODate));
    QCOMPARE(shown.count() + hidden.count() + quit.count() + update.count(), 0);
  }
};

DAVAD_UI_TEST_MAIN(TrayInertTest)
#include "tst_trayinert.moc"
