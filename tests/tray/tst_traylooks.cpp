#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

#include "app/testhooks_p.h"
#include "balloonwatcher.h"
#include "capture.h"
#include "controllerworld.h"
#include "teststore.h"
#include "ui/shell/trayhost.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/stylesheet.h"
#include "ui/theme/uistate.h"
#include "uitestmain.h"
#include "waits.h"

using namespace davad;
using namespace Qt::StringLiterals;
using test::kWaitMs;

// Screenshots of the tray on the X display: the icon grey and in colour, the
// open menu with its server list, and a balloon. Set DAVAD_UI_PNG_DIR to get
// them as PNG files.
namespace {

QImage grabScreen(const QRect& rect) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, rect.x(), rect.y(), rect.width(), rect.height())
      .toImage();
}

// Whether the picture shows more than one colour, i.e. something was drawn.
bool drawn(const QImage& image) {
  if (image.isNull())
    return false;
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != first)
        return true;
    }
  }
  return false;
}

// The screen around `rect` once something is drawn there, enlarged `zoom` times.
QImage shot(const QRect& rect, int zoom = 1) {
  QImage image;
  if (!QTest::qWaitFor([&] { return drawn(image = grabScreen(rect)); }, kWaitMs))
    QTest::qFail("nothing drawn there", __FILE__, __LINE__);
  // One more turn so a half-painted window is finished.
  QCoreApplication::processEvents();
  image = grabScreen(rect);
  return zoom == 1 ? image : image.scaled(image.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

bool hasColour(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixelColor(x, y).hsvSaturation() > 80)
        return true;
    }
  }
  return false;
}

QRect panelArea() {
  const QImage top = grabScreen(QRect(0, 0, QGuiApplication::primaryScreen()->geometry().width(), 48));
  QRect area;
  for (int y = 0; y < top.height(); ++y) {
    for (int x = 0; x < top.width(); ++x) {
      if (qGray(top.pixel(x, y)) > 0)
        area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

QSystemTrayIcon* icon(const ui::TrayHost& host) {
  return host.findChild<QSystemTrayIcon*>();
}

}  // namespace

class TrayLooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), kWaitMs);
    theme::loadFonts();
    theme::apply(theme::Style::Green, false);
    qApp->setFont(theme::font(13));
    qApp->setStyleSheet(theme::styleSheet());
  }

  void tray() {
    test::ControllerWorld world;
    StoreDocument store;
    store.profiles = {test::server(u"a"_s, u"\U0001F1E9\U0001F1EA Германия · Франкфурт"_s),
                      test::server(u"b"_s, u"\U0001F1F3\U0001F1F1 Нидерланды & Амстердам"_s),
                      test::server(u"c"_s, u"\U0001F1EB\U0001F1EE Финляндия"_s)};
    store.selectedId = u"a"_s;
    test::writeStore(world, store);
    AppController& controller = world.controller();
    ui::TrayHost host(&controller);
    QSystemTrayIcon* tray = icon(host);
    // Qt can't tell where an embedded icon sits; the tray panel is what stands
    // out of the black root window at the top.
    QRect around;
    QVERIFY(QTest::qWaitFor([&] { return !(around = panelArea()).isEmpty(); }, kWaitMs));

    const QImage grey = shot(around, 3);
    QVERIFY(!hasColour(grey));
    test::savePng(grey, u"tray-grey"_s);
    // No "connected" balloon over the icon in this picture.
    ui::uiState()->setValue(u"notifications"_s, false);
    testhooks::ControllerSteps::setStatus(controller, ConnStatus::Connected, QString());
    ui::uiState()->setValue(u"notifications"_s, true);
    QVERIFY(QTest::qWaitFor([&] { return hasColour(grabScreen(around)); }, kWaitMs));
    test::savePng(shot(around, 3), u"tray-colour"_s);

    QMenu* menu = tray->contextMenu();
    menu->popup(around.bottomRight() - QPoint(menu->sizeHint().width(), -4));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QAction* servers = nullptr;
    for (QAction* entry : menu->actions()) {
      if (entry->menu())
        servers = entry;
    }
    QVERIFY(servers);
    menu->setActiveAction(servers);
    QMenu* list = servers->menu();
    list->popup(menu->mapToGlobal(menu->actionGeometry(servers).topLeft()) -
                QPoint(list->sizeHint().width(), 0));
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QCOMPARE(list->actions().size(), 3);
    test::savePng(shot(menu->geometry().united(list->geometry()).adjusted(-10, -10, 10, 10)), u"tray-menu"_s);
    list->close();
    menu->close();

    test::BalloonWatcher watcher;
    host.notify(u"VPN подключён"_s, u"Германия · Франкфурт · весь трафик"_s);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.lastWidget(), kWaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(watcher.lastWidget()));
    test::savePng(shot(watcher.lastWidget()->geometry().united(around).adjusted(-10, -10, 10, 10)),
                  u"tray-balloon"_s);
  }
};

DAVAD_UI_TEST_MAIN(TrayLooksTest)
#include "tst_traylooks.moc"
