#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "app/appcontroller.h"
#include "app/storedocument.h"
#include "app/testhooks_p.h"
#include "controllerfixture.h"
#include "controllerworld.h"
#include "firetimer.h"
#include "model/util_ids.h"
#include "platform/os/simcontrol.h"
#include "platform/servicepipe.h"
#include "teststore.h"
#include "textlookup.h"
#include "ui/pages/announcebanner.h"
#include "ui/pages/homepage.h"
#include "ui/pages/serverdelegate.h"
#include "ui/pages/subscriptioncard.h"
#include "ui/theme/colors.h"
#include "ui/theme/uistate.h"
#include "ui/widgets/card.h"
#include "ui/widgets/fitlabel.h"
#include "ui/widgets/latency.h"
#include "ui/widgets/pinggraph.h"
#include "ui/widgets/segmented.h"
#include "ui/widgets/speedgraph.h"
#include "uitestmain.h"
#include "waits.h"
#include "widgetlookup.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

using davad::test::kWaitMs;

QString sheet(const QColor& colour) {
  return u"color: %1;"_s.arg(colour.name());
}

// Servers "a" (own group) and "b" (of subscription "s1"), "a" selected, in
// proxy mode on a free port.
StoreDocument twoServers() {
  StoreDocument document =
      test::proxyStore({test::server(u"a"_s), test::server(u"b"_s, {}, u"s1"_s)}, u"a"_s);
  document.subscriptions = {test::subscription(u"s1"_s)};
  return document;
}

// The value label of the statistic tile with this caption.
QLabel* tileValue(const QWidget& page, const QString& caption) {
  for (QWidget* tile : page.findChildren<QWidget*>(u"tile"_s)) {
    const QList<QLabel*> labels = tile->findChildren<QLabel*>();
    if (labels.size() == 2 && labels.first()->text() == caption)
      return labels.last();
  }
  QTest::qFail(qPrintable(u"no tile "_s + caption), __FILE__, __LINE__);
  return nullptr;
}

QString tileTexts(const QWidget& page) {
  QStringList texts;
  for (const QString& caption : {u"Загружено"_s, u"Отдано"_s, u"Пик"_s, u"Пинг"_s})
    texts << tileValue(page, caption)->text();
  return texts.join(u'|');
}

}  // namespace

class HomePageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ControllerWorld> m_world;
  std::unique_ptr<HomePage> m_page;

  AppController& controller() { return m_world->controller(); }
  QLabel* title() { return test::findNamed<QLabel>(m_page.get(), u"statusTitle"_s); }
  // The detail line's whole text, however it wraps on the page.
  FitLabel* detail() { return test::findNamed<FitLabel>(m_page.get(), u"statusDetail"_s); }
  QWidget* named(const QString& name) { return test::findNamed<QWidget>(m_page.get(), name); }
  // The clickable card with this accessible name.
  Card* card(const QString& accessibleName) {
    for (Card* candidate : m_page->findChildren<Card*>())
      if (candidate->accessibleName() == accessibleName)
        return candidate;
    QTest::qFail(qPrintable(u"no card "_s + accessibleName), __FILE__, __LINE__);
    return nullptr;
  }
  Card* serverCard() { return card(u"Выбрать сервер"_s); }
  Card* appsCard() { return card(u"Маршрутизация по приложениям"_s); }
  QWidget* emptyState() {
    return test::findByText<QLabel>(m_page.get(), u"Добавьте подписку"_s)->parentWidget();
  }

  HomePage& open(const StoreDocument& document, QSize size = QSize(430, 800)) {
    test::writeStore(*m_world, document);
    return open(size);
  }
  HomePage& open(QSize size = QSize(430, 800)) {
    m_page = std::make_unique<HomePage>(&controller());
    m_page->resize(size);
    m_page->show();
    return *m_page;
  }

 private Q_SLOTS:
  void init() {
    m_world = std::make_unique<test::ControllerWorld>();
    uiState()->remove(u"dismissedAnnounce"_s);
  }
  void cleanup() {
    m_page.reset();
    m_world.reset();
  }

  void connectionWalksThroughTheStatuses() {
    HomePage& page = open(twoServers());
    QCOMPARE(title()->text(), u"Не подключено"_s);
    QCOMPARE(detail()->fullText(), u"Нажмите на кнопку, чтобы подключиться"_s);
    QVERIFY(named(u"latencyPanel"_s)->isHidden());
    QTimer* tick = test::namedTimer(page, u"homeTickTimer"_s);
    QVERIFY(!tick->isActive());

    controller().toggleConnection();
    QCOMPARE(title()->text(), u"Подключение…"_s);
    QCOMPARE(detail()->fullText(), u"xray · только браузер"_s);
    QVERIFY(tick->isActive());
    QCOMPARE(tick->interval(), 1000);

    DAVAD_TRY_CONNECTED(controller());
    QCOMPARE(title()->text(), u"Подключено"_s);
    QCOMPARE(title()->styleSheet(), sheet(theme::green));
    QVERIFY2(
        QRegularExpression(u"^00:00:0\\d · xray · только браузер$"_s).match(detail()->fullText()).hasMatch(),
        qPrintable(detail()->fullText()));
    QVERIFY(!named(u"latencyPanel"_s)->isHidden());

    // The peak follows the download rate only.
    Q_EMIT controller().traffic(900000, 2048, 4096, 1024);
    Q_EMIT controller().traffic(10, 1024, 5000, 3072);
    QCOMPARE(test::findByText<QLabel>(&page, u"1.0 КБ/с"_s)->minimumWidth(), 92);
    QCOMPARE(tileTexts(page), u"3.0 КБ|4.9 КБ|2.0 КБ/с|—"_s);
    QVERIFY(test::showsText<QLabel>(&page, u"всего 7.9 КБ"_s));
    QCOMPARE(page.findChild<SpeedGraph*>()->downSamples(), (QList<qint64>{2048, 1024}));

    Q_EMIT controller().activeLatencyChanged(latency::failed);
    QCOMPARE(tileValue(page, u"Пинг"_s)->text(), u"нет ответа"_s);
    QCOMPARE(tileValue(page, u"Пинг"_s)->styleSheet(), sheet(latencyColor(latency::failed)));
    Q_EMIT controller().activeLatencyChanged(87);
    QCOMPARE(tileValue(page, u"Пинг"_s)->text(), u"87 мс"_s);
    QCOMPARE(page.findChild<PingGraph*>()->values(), (QList<int>{latency::failed, 87}));
    Q_EMIT controller().activeLatencyChanged(latency::none);
    QCOMPARE(tileValue(page, u"Пинг"_s)->text(), u"—"_s);
    QVERIFY(page.findChild<PingGraph*>()->values().isEmpty());

    // Switching servers passes through Connecting: the live figures start
    // over, and the new connection has its own peak.
    Q_EMIT controller().activeLatencyChanged(87);
    controller().selectProfile(u"b"_s);
    QTRY_COMPARE_WITH_TIMEOUT(controller().status(), ConnStatus::Connecting, kWaitMs);
    QCOMPARE(tileTexts(page), u"—|—|—|—"_s);
    QVERIFY(page.findChild<SpeedGraph*>()->downSamples().isEmpty());
    QVERIFY(page.findChild<PingGraph*>()->values().isEmpty());
    DAVAD_TRY_CONNECTED(controller());
    Q_EMIT controller().traffic(0, 100, 0, 100);
    QCOMPARE(tileValue(page, u"Пик"_s)->text(), u"100 Б/с"_s);

    QStringList titles;
    connect(&controller(), &AppController::connectionChanged, this,
            [&] { titles << title()->text() + u'|' + detail()->fullText(); });
    controller().toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(controller().status(), ConnStatus::Disconnected, kWaitMs);
    QCOMPARE(titles.first(), u"Отключение…|"_s);
    QVERIFY(!tick->isActive());
    QCOMPARE(tileTexts(page), u"—|—|—|—"_s);
    QVERIFY(page.findChild<SpeedGraph*>()->downSamples().isEmpty());

    // The last sample after a stop: rates and total follow, graph and tiles stay reset.
    Q_EMIT controller().traffic(0, 0, 0, 0);
    QVERIFY(!test::showsText<QLabel>(&page, u"1.0 КБ/с"_s));
    QVERIFY(!test::showsText<QLabel>(&page, u"всего 7.9 КБ"_s));
    QVERIFY(page.findChild<SpeedGraph*>()->downSamples().isEmpty());
    QCOMPARE(tileTexts(page), u"—|—|—|—"_s);
  }

  void reconnectShowsTheCountdownAndTheCutReason() {
    open(twoServers());
    Q_EMIT controller().traffic(10, 20, 30, 40);
    QString reason = QString(159, u'x') + u"😀"_s + QString(340, u'y');
    QVERIFY(testhooks::ControllerSteps::scheduleReconnect(controller(), reason));
    QCOMPARE(title()->text(), u"Переподключение…"_s);
    const QStringList lines = detail()->fullText().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.first().startsWith(u"Повтор через "_s), qPrintable(lines.first()));
    QCOMPARE(lines.last(), QString(159, u'x'));
    QCOMPARE(tileTexts(*m_page), u"—|—|—|—"_s);
    QVERIFY(m_page->findChild<SpeedGraph*>()->downSamples().isEmpty());
    testhooks::ControllerSteps::disconnectNow(controller());
  }

  void failureShowsTheReason() {
    m_world->setCoreControl(QJsonObject{
        {u"xray"_s, QJsonObject{{u"main"_s, QJsonObject{{u"exitCode"_s, 3}, {u"listen"_s, u"never"_s}}}}}});
    open(twoServers());
    controller().toggleConnection();
    QTRY_COMPARE_WITH_TIMEOUT(controller().status(), ConnStatus::Error, kWaitMs);
    QCOMPARE(title()->text(), u"Не удалось подключиться"_s);
    QVERIFY(!controller().statusText().isEmpty());
    QCOMPARE(detail()->fullText(), controller().statusText());
    QCOMPARE(detail()->styleSheet(), sheet(theme::danger));
  }

  void withoutServersTheEmptyStateInvitesToAdd() {
    HomePage& page = open(QSize(1300, 850));
    QCOMPARE(page.layoutMode(), 3);
    QVERIFY(!emptyState()->isHidden());
    QVERIFY(serverCard()->isHidden());
    QVERIFY(named(u"rightColumn"_s)->isHidden());
    QCOMPARE(detail()->fullText(), u"Добавьте подписку, чтобы начать"_s);
    QVERIFY(page.announceId().isEmpty());
    QVERIFY(page.findChild<SubscriptionCard*>()->isHidden());

    QSignalSpy paste(&page, &HomePage::addRequested);
    QSignalSpy manual(&page, &HomePage::manualAddRequested);
    test::findByText<QPushButton>(&page, u"Вставить из буфера обмена"_s)->click();
    test::findByText<QPushButton>(&page, u"Ввести ссылку вручную"_s)->click();
    QCOMPARE(paste.count(), 1);
    QCOMPARE(manual.count(), 1);
  }

  void serverCardShowsTheSelectedServer() {
    StoreDocument document = twoServers();
    document.profiles.first().name = u"🇩🇪 Франкфурт"_s;
    HomePage& page = open(document);
    QVERIFY(emptyState()->isHidden());
    QVERIFY(!serverCard()->isHidden());
    QVERIFY(test::showsText<QLabel>(&page, u"Франкфурт"_s));
    QVERIFY(test::showsText<QLabel>(&page, latencyText(latency::none)));
    QVERIFY(test::showsText<QLabel>(&page, serverSubtitle(document.profiles.first())));

    QSignalSpy servers(&page, &HomePage::openServers);
    QSignalSpy apps(&page, &HomePage::openApps);
    Q_EMIT serverCard()->clicked();
    Q_EMIT appsCard()->clicked();
    QCOMPARE(servers.count(), 1);
    QCOMPARE(apps.count(), 1);
  }

  void layoutFollowsTheWidth_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("mode");
    QTest::addRow("430") << QSize(430, 800) << 0;
    QTest::addRow("1000") << QSize(1000, 700) << 1;
    QTest::addRow("1300") << QSize(1300, 850) << 2;
  }

  // The apps card moves beside the connect button in two columns, and the
  // announcement moves from its banner into the card.
  void layoutFollowsTheWidth() {
    QFETCH(QSize, size);
    QFETCH(int, mode);
    StoreDocument document = twoServers();
    document.subscriptions.first().announce = u"Плановые работы"_s;
    HomePage& page = open(document, size);
    QCOMPARE(page.layoutMode(), mode);
    const bool twoColumns = mode != 0;
    QCOMPARE(page.isTwoColumn(), twoColumns);
    QWidget* apps = appsCard();
    QCOMPARE(apps->parentWidget(), named(twoColumns ? u"leftColumn"_s : u"rightColumn"_s));
    QVERIFY(apps->isVisible());
    QCOMPARE(page.findChild<AnnounceBanner*>()->isHidden(), twoColumns);
    QCOMPARE(test::findNamed<QLabel>(&page, u"announce"_s)->isHidden(), !twoColumns);
    if (twoColumns) {
      QVERIFY(named(u"leftColumn"_s)->width() >= 400 && named(u"leftColumn"_s)->width() <= 440);
      QVERIFY(named(u"rightColumn"_s)->x() > named(u"leftColumn"_s)->x());
    }

    // Back to one column: the apps card returns above the subscription card.
    page.resize(430, 800);
    QCOMPARE(page.layoutMode(), 0);
    QCOMPARE(apps->parentWidget(), named(u"rightColumn"_s));
    QVERIFY(apps->isVisible());
    QVERIFY(apps->y() < page.findChild<SubscriptionCard*>()->y());
    QVERIFY(!page.findChild<AnnounceBanner*>()->isHidden());
  }

  void cardShowsTheSubscriptionOfTheSelectedServer() {
    StoreDocument document = twoServers();
    document.subscriptions = {test::subscription(u"s0"_s), test::subscription(u"s1"_s)};
    HomePage& page = open(document);
    // "a" is one of the user's own servers: the first subscription stands in.
    QVERIFY(test::showsText<QLabel>(&page, u"Подписка s0"_s));
    controller().selectProfile(u"b"_s);
    QVERIFY(test::showsText<QLabel>(&page, u"Подписка s1"_s));
    QVERIFY(!test::showsText<QLabel>(&page, u"Подписка s0"_s));
  }

  void announcementsAreDismissedByTheirText() {
    StoreDocument document = twoServers();
    document.subscriptions.first().announce = u"  Плановые работы\n"_s;
    document.selectedId = u"b"_s;
    HomePage& page = open(document);
    auto* banner = page.findChild<AnnounceBanner*>();
    QVERIFY(!banner->isHidden());
    QCOMPARE(banner->text(), u"Плановые работы"_s);
    QCOMPARE(page.announceId(), hashId(u"Плановые работы"_s));
    QVERIFY(test::findNamed<QLabel>(&page, u"announce"_s)->isHidden());

    banner->findChild<QToolButton*>()->click();
    QCOMPARE(uiState()->value(u"dismissedAnnounce"_s).toString(), hashId(u"Плановые работы"_s));
    QVERIFY(banner->isHidden());
    QCOMPARE(test::findNamed<QLabel>(&page, u"announce"_s)->text(), u"Плановые работы"_s);
    QVERIFY(!test::findNamed<QLabel>(&page, u"announce"_s)->isHidden());

    // Another text returns to the banner; one of only spaces counts as none.
    const auto reopen = [&](const QString& announce) -> HomePage& {
      m_page.reset();
      m_world->destroyController();
      document.subscriptions.first().announce = announce;
      return open(document);
    };
    HomePage& changed = reopen(u"Новые серверы"_s);
    QVERIFY(!changed.findChild<AnnounceBanner*>()->isHidden());
    HomePage& blank = reopen(u"   "_s);
    QVERIFY(blank.findChild<AnnounceBanner*>()->isHidden());
    QVERIFY(test::findNamed<QLabel>(&blank, u"announce"_s)->isHidden());
    QVERIFY(blank.announceId().isEmpty());
  }

  void serviceOfferHidesWhileWaitingForTheService() {
    // The service is registered but its pipe stays silent.
    const QByteArray pipe = qgetenv("DAVAD_SERVICE_PIPE");
    const auto restorePipe = qScopeGuard([&] { qputenv("DAVAD_SERVICE_PIPE", pipe); });
    qunsetenv("DAVAD_SERVICE_PIPE");
    os::sim::setServiceInstalled(platform::kServiceName.toStdString(), true);
    StoreDocument document = twoServers();
    document.settings.mode = connmode::tun;
    HomePage& page = open(document);
    auto* button = test::findNamed<QPushButton>(&page, u"serviceButton"_s);
    QCOMPARE(button->text(), u"Служба установлена, но не отвечает — переустановить"_s);
    QVERIFY(!button->isHidden());

    controller().toggleConnection();
    QCOMPARE(controller().status(), ConnStatus::Connecting);
    QCOMPARE(detail()->fullText(), u"Ожидание службы Davad VPN…"_s);
    QVERIFY(button->isHidden());
    testhooks::ControllerSteps::disconnectNow(controller());
    QVERIFY(!button->isHidden());
  }

  // The user's choice of mode reaches the settings; in proxy mode nothing
  // asks for the service.
  void modeSwitchAndServiceOffer() {
    StoreDocument document = twoServers();
    document.settings.mode = connmode::tun;
    HomePage& page = open(document);
    auto* button = test::findNamed<QPushButton>(&page, u"serviceButton"_s);
    QCOMPARE(button->text(), u"Для режима «Весь трафик» нужна служба — установить"_s);
    QVERIFY(!button->isHidden());
    QVERIFY(test::showsText<QLabel>(&page, u"Все приложения через VPN"_s));

    QStringList offers;
    connect(&controller(), &AppController::serviceChanged, this,
            [&] { offers << button->text() + (button->isEnabled() ? u""_s : u" (занято)"_s); });
    button->click();
    QCOMPARE(offers.value(0), u"Устанавливаем службу… подтвердите запрос Windows (занято)"_s);
    QTRY_COMPARE_WITH_TIMEOUT(controller().serviceOp(), ServiceOp::None, kWaitMs);

    auto* mode = page.findChild<Segmented*>();
    QTest::mouseClick(mode, Qt::LeftButton, {}, QPoint(mode->width() * 3 / 4, mode->height() / 2));
    QCOMPARE(controller().settings().mode, connmode::proxy);
    QCOMPARE(mode->current(), 1);
    QVERIFY(button->isHidden());
    QVERIFY(test::showsText<QLabel>(&page, u"Доступно в режиме «Весь трафик»"_s));
  }
};

DAVAD_UI_TEST_MAIN(HomePageTest)
#include "tst_homepage.moc"
