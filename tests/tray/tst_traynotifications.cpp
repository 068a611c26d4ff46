#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>

#include "app/testhooks_p.h"
#include "balloonwatcher.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "ed25519signer.h"
#include "firetimer.h"
#include "import/netpolicy.h"
#include "import/netpolicy_p.h"
#include "testmain.h"
#include "teststore.h"
#include "ui/shell/trayhost.h"
#include "ui/theme/uistate.h"
#include "uitestmain.h"
#include "update/testhooks.h"
#include "update/updater.h"
#include "updatesite.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using test::kWaitMs;

namespace {

const QString kDisconnectedTimer = u"disconnectedBalloonTimer"_s;
const QString kConnected = u"VPN подключён | Server a · только браузер"_s;
const QString kDisconnected = u"VPN отключён | Трафик идёт напрямую, без защиты"_s;

Subscription subscription(const QString& id, std::optional<qint64> expiresIn) {
  Subscription s = test::subscription(id);
  s.url = u"http://127.0.0.1:9/"_s + id;
  s.updatedAt = QDateTime::currentMSecsSinceEpoch();
  s.updateInterval = 1000;
  if (expiresIn)
    s.expire = *expiresIn == 0 ? 0 : QDateTime::currentSecsSinceEpoch() + *expiresIn;
  return s;
}

// A store in proxy mode on a free port with server "a" selected and these subscriptions.
void writeProxyStore(const test::ControllerWorld& world, const QList<Subscription>& subscriptions = {}) {
  StoreDocument store = test::proxyStore({test::server(u"a"_s)}, u"a"_s);
  store.subscriptions = subscriptions;
  test::writeStore(world, store);
}

QSystemTrayIcon* icon(const ui::TrayHost& host) {
  return host.findChild<QSystemTrayIcon*>();
}

// Serves release `version` on the local update site and points the updater
// there; the returned guard restores the built-in site.
auto serveRelease(test::UpdateSite& site, const QString& version, bool critical) {
  const QJsonObject section{{u"version"_s, version},
                            {u"url"_s, u"https://davad.example/dl/setup-%1.exe"_s.arg(version)},
                            {u"sha256"_s, QString(64, u'a')},
                            {u"notes"_s, u"Исправления"_s},
                            {u"critical"_s, critical}};
  const QByteArray manifest = QJsonDocument(QJsonObject{{u"windows"_s, section}}).toJson();
  const test::Ed25519Signer publisher(test::fixtureSeed(u"publisher"_s));
  site.serve(u"/vodevuvo/latest.json"_s, manifest);
  site.serve(u"/vodevuvo/latest.json.sig"_s, publisher.signatureFile(manifest));
  netpolicy::testhooks::setTrustedDomains({u"127.0.0.1"_s, netpolicy::kSiteDomain});
  update::testhooks::setManifestUrl(site.url(u"/vodevuvo/latest.json"_s));
  update::testhooks::setBuiltInKeys({publisher.publicKeyBase64()});
  return qScopeGuard([] {
    update::testhooks::setManifestUrl({});
    update::testhooks::resetBuiltInKeys();
    netpolicy::testhooks::resetTrustedDomains();
  });
}

// Runs one update check to its end.
void runCheck(Updater* updater) {
  QSignalSpy finished(updater, &Updater::finished);
  updater->check(true);
  QVERIFY(finished.wait(kWaitMs));
  QVERIFY(updater->release());
}

// The 900 ms hold-back runs out now.
void expireDisconnectedTimer(const ui::TrayHost& host) {
  QTimer* timer = test::namedTimer(host, kDisconnectedTimer);
  QVERIFY(timer && timer->isActive());
  timer->stop();
  test::fireTimer(host, kDisconnectedTimer, 900);
}

}  // namespace

class TrayNotificationsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kWaitMs);
    test::UpdateSite::trustCertificate();
  }
  void init() { ui::uiState()->clear(); }

  void connectAndUserDisconnect() {
    test::ControllerWorld world;
    writeProxyStore(world);
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);
    test::BalloonWatcher watcher;

    controller.toggleConnection();
    DAVAD_TRY_CONNECTED(controller);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines(), QStringList{kConnected}, kWaitMs);

    controller.toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
    QCOMPARE(watcher.lines(), QStringList{kConnected});
    expireDisconnectedTimer(host);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines(), (QStringList{kConnected, kDisconnected}), kWaitMs);

    // A restart (as after a change of settings) that is connecting again
    // within the hold-back says nothing about being unprotected.
    watcher.clear();
    controller.toggleConnection();
    DAVAD_TRY_CONNECTED(controller);
    controller.toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
    controller.toggleConnection();
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    expireDisconnectedTimer(host);
    DAVAD_TRY_CONNECTED(controller);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines().size(), 2, kWaitMs);
    QCOMPARE(watcher.lines(), (QStringList{kConnected, kConnected}));
  }

  void dropAndRestore() {
    test::ControllerWorld world;
    writeProxyStore(world);
    world.setCoreControl(QJsonObject{
        {u"xray"_s, QJsonObject{{u"main"_s, QJsonObject{{u"exitCode"_s, 3}, {u"exitAfterMs"_s, 300}}}}}});
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);
    test::BalloonWatcher watcher;

    controller.connectSelected();
    QTRY_VERIFY_WITH_TIMEOUT(controller.reconnectPending(), kWaitMs);
    QCOMPARE(icon(host)->toolTip(), u"Davad VPN — переподключение…"_s);
    world.setCoreControl({});
    QCOMPARE(watcher.lines(), (QStringList{kConnected, u"VPN-соединение прервано | Переподключаемся…"_s}));

    QTimer* reconnect = test::namedTimer(controller, u"reconnectTimer"_s);
    if (reconnect->isActive()) {
      reconnect->stop();
      test::fireTimer(controller, u"reconnectTimer"_s, 1000);
    }
    DAVAD_TRY_CONNECTED(controller);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines().size(), 3, kWaitMs);
    QCOMPARE(watcher.lines().last(), u"Подключение восстановлено | Server a · только браузер"_s);
  }

  void failedAttempts() {
    test::ControllerWorld world;
    writeProxyStore(world);
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);
    test::BalloonWatcher watcher;

    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Connecting, QString());
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Error, QString(250, u'e'));
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Disconnected, QString());
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Connected, QString());
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Error, u"Ядро завершилось"_s);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines().size(), 3, kWaitMs);
    QCOMPARE(watcher.lines(), (QStringList{u"Не удалось подключиться | "_s + QString(200, u'e'),
                                           u"VPN подключён |  · только браузер"_s,
                                           u"VPN-соединение разорвано | Ядро завершилось"_s}));
    QVERIFY(!test::namedTimer(host, kDisconnectedTimer)->isActive());
  }

  void errorsAndHint() {
    test::ControllerWorld world;
    ui::TrayHost host(&world.controller());
    test::BalloonWatcher watcher;
    QSignalSpy update(&host, &ui::TrayHost::updateRequested);

    host.showError(QString(300, u'x'));
    host.showTrayHint();
    host.showTrayHint();
    host.notify(u"Заголовок"_s, u"Текст"_s);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines().size(), 3, kWaitMs);
    QCOMPARE(watcher.lines(),
             (QStringList{u"Davad VPN | "_s + QString(200, u'x'),
                          u"Davad VPN | Приложение работает в трее. Выход — в меню значка."_s,
                          u"Заголовок | Текст"_s}));
    // Clicking a balloon other than the update notice opens nothing.
    QTest::mouseClick(watcher.lastWidget(), Qt::LeftButton);
    QVERIFY(update.isEmpty());
  }

  void notificationsOff() {
    test::ControllerWorld world;
    writeProxyStore(world, {subscription(u"s1"_s, 3600)});
    AppController& controller = world.controller();
    ui::uiState()->setValue(u"notifications"_s, false);
    ui::TrayHost host(&controller);
    test::BalloonWatcher watcher;
    test::UpdateSite site;
    const auto restore = serveRelease(site, u"0.6.0"_s, true);
    QVERIFY(!host.notificationsEnabled());

    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Connecting, QString());
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Error, u"x"_s);
    host.showError(u"x"_s);
    host.notify(u"t"_s, u"x"_s);
    Q_EMIT controller.subscriptionsChanged();
    runCheck(controller.updater());
    host.showTrayHint();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines().size(), 1, kWaitMs);
    QCOMPARE(watcher.lines(),
             QStringList{u"Davad VPN | Приложение работает в трее. Выход — в меню значка."_s});
    QCOMPARE(ui::uiState()->value(u"expiryNotice/s1"_s).toString(),
             QDate::currentDate().toString(Qt::ISODate));
    QVERIFY(!ui::uiState()->contains(u"update/notified"_s));
  }

  void updateOncePerVersion_data() {
    QTest::addColumn<bool>("critical");
    QTest::addColumn<QString>("dismissed");
    QTest::addColumn<QString>("text");
    const QString plain = u"Нажмите, чтобы открыть приложение и обновить его."_s;
    const QString urgent = u"Важное обновление. Нажмите, чтобы открыть приложение и обновить его."_s;
    QTest::addRow("announced") << false << QString() << plain;
    QTest::addRow("postponed stays quiet") << false << u"0.6.0"_s << QString();
    QTest::addRow("other version postponed") << false << u"0.5.9"_s << plain;
    QTest::addRow("critical despite postponing") << true << u"0.6.0"_s << urgent;
  }
  void updateOncePerVersion() {
    QFETCH(bool, critical);
    QFETCH(QString, dismissed);
    QFETCH(QString, text);
    test::ControllerWorld world;
    AppController& controller = world.controller();
    if (!dismissed.isEmpty())
      ui::uiState()->setValue(u"update/dismissed"_s, dismissed);
    ui::TrayHost host(&controller);
    test::BalloonWatcher watcher;
    QSignalSpy update(&host, &ui::TrayHost::updateRequested);
    test::UpdateSite site;
    const auto restore = serveRelease(site, u"0.6.0"_s, critical);

    runCheck(controller.updater());
    if (text.isEmpty()) {
      QVERIFY(!ui::uiState()->contains(u"update/notified"_s));
      QVERIFY(watcher.lines().isEmpty());
      return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines(), QStringList{u"Доступна версия Davad VPN 0.6.0 | "_s + text},
                              kWaitMs);
    QCOMPARE(ui::uiState()->value(u"update/notified"_s).toString(), u"0.6.0"_s);
    QTest::mouseClick(watcher.lastWidget(), Qt::LeftButton);
    QCOMPARE(update.count(), 1);

    // The same version again, in this run or the next, stays quiet.
    Q_EMIT controller.updater()->releaseChanged();
    ui::TrayHost next(&controller);
    Q_EMIT controller.updater()->releaseChanged();
    QCOMPARE(watcher.lines(), QStringList{u"Доступна версия Davad VPN 0.6.0 | "_s + text});
  }

  void expiryOncePerDay() {
    test::ControllerWorld world;
    writeProxyStore(world, {subscription(u"s72h"_s, 72 * 3600), subscription(u"s74h"_s, 74 * 3600),
                            subscription(u"sNone"_s, std::nullopt), subscription(u"sZero"_s, 0),
                            subscription(u"s30m"_s, -1800), subscription(u"s2h"_s, -7200)});
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);
    test::BalloonWatcher watcher;
    const QString until = QDateTime::fromSecsSinceEpoch(controller.subscriptions().first().expire.value())
                              .toString(u"dd.MM.yyyy HH:mm"_s);
    const QString until30m = QDateTime::fromSecsSinceEpoch(controller.subscriptions().at(4).expire.value())
                                 .toString(u"dd.MM.yyyy HH:mm"_s);

    Q_EMIT controller.subscriptionsChanged();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines().size(), 3, kWaitMs);
    QCOMPARE(watcher.lines(), (QStringList{u"Подписка скоро закончится | «Подписка s72h»: до "_s + until,
                                           u"Подписка скоро закончится | «Подписка s30m»: до "_s + until30m,
                                           u"Подписка закончилась | «Подписка s2h»: срок действия истёк"_s}));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(ui::uiState()->value(u"expiryNotice/s2h"_s).toString(), today);
    QVERIFY(!ui::uiState()->contains(u"expiryNotice/s74h"_s));
    QVERIFY(!ui::uiState()->contains(u"expiryNotice/sZero"_s));

    // Once a day: a later change today is quiet, the first one tomorrow speaks again.
    Q_EMIT controller.subscriptionsChanged();
    ui::uiState()->setValue(u"expiryNotice/s72h"_s, QDate::currentDate().addDays(-1).toString(Qt::ISODate));
    Q_EMIT controller.subscriptionsChanged();
    QTRY_COMPARE_WITH_TIMEOUT(watcher.lines().size(), 4, kWaitMs);
    QCOMPARE(watcher.lines().last(), u"Подписка скоро закончится | «Подписка s72h»: до "_s + until);
  }
};

DAVAD_UI_TEST_MAIN(TrayNotificationsTest)
#include "tst_traynotifications.moc"
