#include <QAction>
#include <QJsonArray>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>

#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "runtime/testhooks_p.h"
#include "teststore.h"
#include "ui/shell/trayhost.h"
#include "uitestmain.h"
#include "updatesite.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using test::kWaitMs;
using test::server;

Q_DECLARE_METATYPE(davad::ConnStatus)

namespace {

QSystemTrayIcon* icon(const ui::TrayHost& host) {
  return host.findChild<QSystemTrayIcon*>();
}

QAction* action(const ui::TrayHost& host, const QString& text) {
  for (QAction* entry : icon(host)->contextMenu()->actions()) {
    if (entry->text() == text)
      return entry;
  }
  return nullptr;
}

QAction* toggle(const ui::TrayHost& host) {
  const QList<QAction*> actions = icon(host)->contextMenu()->actions();
  return actions.size() > 1 ? actions.at(1) : nullptr;
}

// The server menu as it opens.
QMenu* openServers(const ui::TrayHost& host) {
  QAction* entry = action(host, u"Сервер"_s);
  if (!entry || !entry->menu())
    return nullptr;
  Q_EMIT entry->menu()->aboutToShow();
  return entry->menu();
}

// How many of the picture's opaque pixels carry colour.
int colouredPixels(const QIcon& picture) {
  const QImage image = picture.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
  int coloured = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > 128 && c.hsvSaturation() > 60)
        ++coloured;
    }
  }
  return coloured;
}

}  // namespace

class TrayHostTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kWaitMs);
    test::UpdateSite::trustCertificate();
  }

  void followsTheConnection() {
    test::ControllerWorld world;
    test::writeStore(world, test::proxyStore({server(u"a"_s, u"\U0001F1E9\U0001F1EA Berlin"_s)}, u"a"_s));
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);
    QSystemTrayIcon* tray = icon(host);
    QVERIFY(tray && tray->isVisible());
    QCOMPARE(colouredPixels(tray->icon()), 0);
    QCOMPARE(tray->toolTip(), u"Davad VPN — не подключено"_s);
    QCOMPARE(toggle(host)->text(), u"Подключить"_s);

    toggle(host)->trigger();
    QCOMPARE(controller.status(), ConnStatus::Connecting);
    QCOMPARE(tray->toolTip(), u"Davad VPN — подключение…"_s);
    QCOMPARE(toggle(host)->text(), u"Отключить"_s);
    QCOMPARE(colouredPixels(tray->icon()), 0);

    DAVAD_TRY_CONNECTED(controller);
    QVERIFY(colouredPixels(tray->icon()) > 50);
    QVERIFY2(tray->toolTip().startsWith(u"Berlin\n↓ 0 Б/с   ↑ 0 Б/с\nПодключено 00:00:"_s),
             qPrintable(tray->toolTip()));
    Q_EMIT controller.traffic(512, 3 * 1024 * 1024, 0, 0);
    QVERIFY2(tray->toolTip().startsWith(u"Berlin\n↓ 3.0 МБ/с   ↑ 512 Б/с\n"_s), qPrintable(tray->toolTip()));
    QCOMPARE(toggle(host)->text(), u"Отключить"_s);

    // The stop passes through Disconnecting within the call.
    QString stoppingTip;
    bool toggleWhileStopping = true;
    connect(&controller, &AppController::connectionChanged, &host, [&] {
      if (controller.status() == ConnStatus::Disconnecting) {
        stoppingTip = tray->toolTip();
        toggleWhileStopping = toggle(host)->isEnabled();
      }
    });
    toggle(host)->trigger();
    QCOMPARE(stoppingTip, u"Davad VPN — отключение…"_s);
    QVERIFY(!toggleWhileStopping);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
    QCOMPARE(colouredPixels(tray->icon()), 0);
    QVERIFY(toggle(host)->isEnabled());
    QCOMPARE(toggle(host)->text(), u"Подключить"_s);

    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Error, u"x"_s);
    QCOMPARE(tray->toolTip(), u"Davad VPN — ошибка подключения"_s);
    QCOMPARE(toggle(host)->text(), u"Подключить"_s);
  }

  void serverMenu() {
    test::ControllerWorld world;
    QList<Profile> profiles;
    for (int i = 0; i < 25; ++i)
      profiles.append(server(QString::number(i)));
    profiles[1].name = u"A & B"_s;
    test::writeStore(world, test::proxyStore(profiles, u"24"_s));
    ui::TrayHost host(&world.controller());

    QMenu* menu = openServers(host);
    QVERIFY(menu);
    QStringList texts;
    for (const QAction* entry : menu->actions()) {
      texts.append(entry->text());
      QVERIFY(entry->isCheckable());
      QCOMPARE(entry->isChecked(), entry->text() == u"Server 24"_s);
    }
    QCOMPARE(texts, (QStringList{u"Server 24"_s, u"Server 0"_s, u"A && B"_s, u"Server 2"_s, u"Server 3"_s,
                                 u"Server 4"_s, u"Server 5"_s, u"Server 6"_s, u"Server 7"_s, u"Server 8"_s}));

    // Opening again rebuilds the list rather than adding to it.
    world.controller().selectProfile(u"3"_s);
    menu = openServers(host);
    QCOMPARE(menu->actions().size(), 10);
    QCOMPARE(menu->actions().first()->text(), u"Server 3"_s);
    QVERIFY(menu->actions().first()->isChecked());
    QVERIFY(!menu->actions().at(1)->isChecked());
  }

  void measuredServersFirst() {
    // The test certificate names "localhost"; the fake cores answer probes as proxies for any host.
    testhooks::setDelayProbeUrl(QUrl(u"https://localhost/generate_204"_s));
    const auto restore = qScopeGuard([] { testhooks::setDelayProbeUrl({}); });
    test::ControllerWorld world;
    const QJsonObject proxy{
        {u"cert"_s, QStringLiteral(DAVAD_TESTS_DIR "/support/net/certs/updatesite-cert.pem")},
        {u"key"_s, QStringLiteral(DAVAD_TESTS_DIR "/support/net/certs/updatesite-key.pem")},
        {u"steps"_s, QJsonArray{QJsonObject{{u"status"_s, 204}}}}};
    world.setCoreControl(
        QJsonObject{{u"xray"_s, QJsonObject{{u"main"_s, QJsonObject{{u"proxy"_s, proxy}}}}}});
    // No core takes "odd": its measurement fails.
    Profile odd = server(u"odd"_s);
    odd.protocol = u"carrier-pigeon"_s;
    test::writeStore(world, test::proxyStore({server(u"a"_s), odd, server(u"b"_s), server(u"c"_s)}, u"c"_s));
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);

    controller.ping({u"a"_s, u"odd"_s});
    QTRY_VERIFY_WITH_TIMEOUT(!controller.pinging(), kWaitMs);
    QCOMPARE(controller.latency().value(u"odd"_s), latency::failed);
    const int ms = controller.latency().value(u"a"_s);
    QVERIFY(ms >= 0);
    QStringList texts;
    for (const QAction* entry : openServers(host)->actions())
      texts.append(entry->text());
    QCOMPARE(texts,
             (QStringList{u"Server c"_s, u"Server a   %1 мс"_s.arg(ms), u"Server odd"_s, u"Server b"_s}));
  }

  void emptyServerMenu() {
    test::ControllerWorld world;
    ui::TrayHost host(&world.controller());
    QMenu* menu = openServers(host);
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), u"Серверов нет"_s);
    QVERIFY(!menu->actions().first()->isEnabled());
  }

  void choosingAServer_data() {
    QTest::addColumn<ConnStatus>("from");
    QTest::addColumn<ConnStatus>("after");
    QTest::addRow("disconnected connects") << ConnStatus::Disconnected << ConnStatus::Connecting;
    QTest::addRow("after an error connects") << ConnStatus::Error << ConnStatus::Connecting;
  }
  void choosingAServer() {
    QFETCH(ConnStatus, from);
    QFETCH(ConnStatus, after);
    test::ControllerWorld world;
    test::writeStore(world, test::proxyStore({server(u"a"_s), server(u"b"_s)}, u"a"_s));
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);
    if (from != ConnStatus::Disconnected)
      testhooks::ControllerSteps::setStatus(controller, from, u"x"_s);

    openServers(host)->actions().at(1)->trigger();
    QCOMPARE(controller.selectedId(), u"b"_s);
    QCOMPARE(controller.status(), after);
    QCOMPARE(controller.activeProfileId(), u"b"_s);
  }

  void choosingWhileStoppingOnlySelects() {
    test::ControllerWorld world;
    test::writeStore(world, test::proxyStore({server(u"a"_s), server(u"b"_s)}, u"a"_s));
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);
    controller.toggleConnection();
    DAVAD_TRY_CONNECTED(controller);
    // The user picks "b" while the stop is under way.
    QMenu* menu = openServers(host);
    connect(&controller, &AppController::connectionChanged, &host, [&] {
      if (controller.status() == ConnStatus::Disconnecting)
        menu->actions().at(1)->trigger();
    });
    controller.toggleConnection();
    QCOMPARE(controller.selectedId(), u"b"_s);
    // A connect asked for while stopping would start right after the stop.
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
    QTest::qWait(0);
    QCOMPARE(controller.status(), ConnStatus::Disconnected);
  }

  void clicksAndEntries() {
    test::ControllerWorld world;
    ui::TrayHost host(&world.controller());
    QSignalSpy shown(&host, &ui::TrayHost::showRequested);
    QSignalSpy hidden(&host, &ui::TrayHost::hideRequested);
    QSignalSpy quit(&host, &ui::TrayHost::quitRequested);
    QSystemTrayIcon* tray = icon(host);

    Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(shown.count(), 1);
    bool windowShown = true;
    host.setWindowShown([&] { return windowShown; });
    Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(hidden.count(), 1);
    windowShown = false;
    Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(shown.count(), 2);
    windowShown = true;
    Q_EMIT tray->activated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(shown.count(), 3);
    Q_EMIT tray->activated(QSystemTrayIcon::Context);
    Q_EMIT tray->activated(QSystemTrayIcon::MiddleClick);
    QCOMPARE(shown.count(), 3);
    QCOMPARE(hidden.count(), 1);

    action(host, u"Открыть Davad VPN"_s)->trigger();
    QCOMPARE(shown.count(), 4);
    QVERIFY(quit.isEmpty());
    action(host, u"Выход"_s)->trigger();
    QCOMPARE(quit.count(), 1);
  }
};

DAVAD_UI_TEST_MAIN(TrayHostTest)
#include "tst_trayhost.moc"
