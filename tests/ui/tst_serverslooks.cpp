#include <QApplication>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

#include "capture.h"
#include "controllerworld.h"
#include "dialoganswerer.h"
#include "looks.h"
#include "model/models.h"
#include "platform/os/simcontrol.h"
#include "testmain.h"
#include "teststore.h"
#include "textlookup.h"
#include "ui/pages/adddialog.h"
#include "ui/pages/appicon.h"
#include "ui/pages/appspage.h"
#include "ui/pages/serverdelegate.h"
#include "ui/pages/serverrowpaint.h"
#include "ui/pages/serverspage.h"
#include "ui/theme/aurora.h"
#include "ui/theme/colors.h"
#include "ui/theme/fonts.h"
#include "ui/theme/stylesheet.h"
#include "uitestmain.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

// Renders the server list, the servers page, the add dialog and the
// per-application page in the green glass and the black plain look. Set
// DAVAD_UI_PNG_DIR to a folder to get them as PNG files.
namespace {}  // namespace

class ServersLooksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() { theme::loadFonts(); }

  void rows_data() { test::addLookRows(test::LookSet::Review); }

  // Every latency class, the three kinds of country tile, the selected and
  // the connected card, a hovered one and a row too narrow for its subtitle.
  // Only the selected cards carry the accent bar, and the narrow row leaves
  // the ground beside it as it was.
  void rows() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);

    struct Line {
      GroupHeader header;
      ServerCard card;
      qreal width = 420;
    };
    Subscription failed;
    failed.name = u"Домашний провайдер"_s;
    failed.lastError = u"Сервер подписки ответил 502"_s;
    Subscription fresh;
    fresh.name = u"Очень длинное название подписки, которое не помещается в строку целиком"_s;
    fresh.updatedAt = QDateTime::currentMSecsSinceEpoch() - 5 * 60000;
    GroupHeader hovered = groupHeader(&fresh, 12, QDateTime::currentMSecsSinceEpoch());
    hovered.hovered = true;
    const QString reality = u"VLESS · Reality · gRPC"_s;
    const QList<Line> lines{
        {groupHeader(&failed, 2, 0), {}},
        {{}, {u"🇩🇪 Германия, Франкфурт"_s, reality, 42, true, false, false}},
        {{}, {u"🇳🇱 Нидерланды"_s, u"Trojan · TLS · WebSocket"_s, 380, false, true, false}},
        {hovered, {}},
        {{}, {u"🇦🇨 Остров Вознесения"_s, u"Hysteria2"_s, 950, false, false, true}},
        {{},
         {u"Без флага, но с очень длинным именем сервера, которое обрежется"_s, u"Shadowsocks"_s,
          latency::pending, false, false, false}},
        {{}, {u"🇯🇵"_s, u"TUIC"_s, latency::failed, false, false, false}},
        {{}, {u"🇺🇸 США"_s, u"Автовыбор лучшего сервера"_s, latency::none, true, true, false}},
        {groupHeader(nullptr, 3, 0), {}},
        {{}, {u"🇫🇮 Узкая строка"_s, u"VLESS"_s, 120, false, false, false}, 150},
    };

    const QSize size(420, 54 * 3 + 60 * 7 + 16);
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter p(&image);
    if (glass)
      p.drawPixmap(QRect(QPoint(), size), theme::aurora(size));
    else
      p.fillRect(QRect(QPoint(), size), theme::bg);
    p.end();
    const QImage ground = image.copy();
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    qreal y = 8;
    QList<QPair<ServerCard, QRectF>> cards;
    for (const Line& line : lines) {
      if (!line.header.title.isEmpty()) {
        paintGroupHeader(&p, QRectF(0, y, line.width, 54), line.header, 2);
        y += 54;
      } else {
        cards << qMakePair(line.card, QRectF(0, y, line.width, 60));
        paintServerCard(&p, cards.last().second, line.card, 2);
        y += 60;
      }
    }
    p.end();
    for (const auto& [card, row] : std::as_const(cards)) {
      const QPoint accent = (cardLayout(row, 0, false).accent.center() * 2).toPoint();
      QVERIFY2((image.pixel(accent) == theme::green.rgb()) == card.selected, qPrintable(card.name));
    }
    const QPoint besideNarrow = (QPointF(300, cards.last().second.center().y()) * 2).toPoint();
    QCOMPARE(image.pixel(besideNarrow), ground.pixel(besideNarrow));
    davad::test::savePng(image, u"server-rows-"_s + test::dataTag());
    test::resetLook();
  }

  void page_data() { test::addLookRows(test::LookSet::Review); }

  // Two subscriptions, one failed, own servers with a flag, letters and a
  // globe tile, the selected server; then the empty state.
  void page() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    test::ControllerWorld world;
    Subscription good;
    good.id = u"s1"_s;
    good.name = u"Davad Премиум"_s;
    good.url = u"https://sub.example.org/1"_s;
    good.updatedAt = QDateTime::currentMSecsSinceEpoch() - 3 * 3600000;
    Subscription failed;
    failed.id = u"s2"_s;
    failed.name = u"Резервная"_s;
    failed.url = u"https://sub.example.org/2"_s;
    failed.lastError = u"Сервер подписки не ответил"_s;
    StoreDocument store;
    store.subscriptions = {good, failed};
    store.profiles = {
        test::server(u"a"_s, u"🇩🇪 Германия"_s, u"s1"_s), test::server(u"b"_s, u"🇳🇱 Нидерланды"_s, u"s1"_s),
        test::server(u"c"_s, u"🇦🇨 Остров Вознесения"_s, u"s2"_s), test::server(u"m"_s, u"Домашний сервер"_s)};
    store.selectedId = u"b"_s;
    test::writeSettledStore(world, store);
    test::Backdrop root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new ServersPage(&world.controller(), &root);
    layout->addWidget(page);
    root.resize(440, 640);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    davad::test::savePng(davad::test::capture(&root, 2.0), u"servers-page-"_s + test::dataTag());

    world.controller().removeSubscription(u"s1"_s);
    world.controller().removeSubscription(u"s2"_s);
    world.controller().removeProfile(u"m"_s);
    QTRY_VERIFY(page->findChild<QListView*>()->isHidden());
    davad::test::savePng(davad::test::capture(&root, 2.0), u"servers-empty-"_s + test::dataTag());
    delete page;
    test::resetLook();
  }

  void addDialog_data() { test::addLookRows(test::LookSet::Review); }

  void addDialog() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    AddDialog dialog;
    dialog.setText(u"vless://0f1e2d3c-aaaa-bbbb-cccc-1234567890ab@203.0.113.5:443?security=reality#Deep"_s);
    const QString warning =
        u"Ссылка открыта из браузера. Добавляйте только то, что получили от своего провайдера."_s;
    dialog.setWarning(warning);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(test::findByText<QLabel>(&dialog, warning)->isVisible());
    davad::test::savePng(davad::test::capture(&dialog, 2.0), u"add-dialog-"_s + test::dataTag());
    test::resetLook();
  }

  void apps_data() { test::addLookRows(test::LookSet::Review); }

  // "include" with a program that has its own icon, one whose file is gone
  // and one never picked by file; then the picker over it.
  void apps() {
    QFETCH(theme::Style, style);
    QFETCH(bool, glass);
    test::applyStyledLook(style, glass);
    test::ControllerWorld world;
    const QString present = world.dataPath(u"Telegram.exe"_s);
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    rememberPath(u"Telegram.exe"_s, present);
    rememberPath(u"Steam.exe"_s, u"C:/Games/Steam/Steam.exe"_s);
    StoreDocument store;
    store.settings.appMode = appmode::include;
    store.settings.apps = {u"Telegram.exe"_s, u"Steam.exe"_s, u"qbittorrent.exe"_s};
    test::writeSettledStore(world, store);
    os::sim::setProcessTable(
        {{11, L"chrome.exe", L"/opt/chrome.exe", L"Новости — Google Chrome, очень длинный заголовок окна"},
         {12, L"code.exe", L"/opt/code.exe", L"main.cpp — davad"},
         {13, L"Telegram.exe", L"/opt/Telegram.exe", L"Telegram"},
         {14, L"svchost.exe", L"/opt/svchost.exe", L""}});
    test::Backdrop root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new AppsPage(&world.controller(), &root);
    layout->addWidget(page);
    root.resize(440, 600);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    davad::test::savePng(davad::test::capture(&root, 2.0), u"apps-page-"_s + test::dataTag());

    test::DialogAnswerer answerer([&](QDialog* dialog) {
      dialog->findChild<QListWidget*>()->item(1)->setCheckState(Qt::Checked);
      davad::test::savePng(davad::test::capture(dialog, 2.0), u"apps-picker-"_s + test::dataTag());
      dialog->reject();
    });
    page->pickRunning();
    QCOMPARE(answerer.answered(), 1);
    delete page;
    test::resetLook();
  }
};

DAVAD_UI_LOOKS_MAIN(ServersLooksTest)
#include "tst_serverslooks.moc"
