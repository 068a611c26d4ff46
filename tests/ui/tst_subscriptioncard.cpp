#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "textlookup.h"
#include "ui/pages/announcebanner.h"
#include "ui/pages/subscriptioncard.h"
#include "ui/pages/subscriptionview.h"
#include "ui/theme/colors.h"
#include "uitestmain.h"
#include "widgetlookup.h"

using namespace davad;
using namespace davad::ui;
using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));
constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kHour = 60 * kMinute;
constexpr qint64 kMax = std::numeric_limits<qint64>::max();

Subscription traffic(std::optional<qint64> up, std::optional<qint64> down, std::optional<qint64> total) {
  Subscription s;
  s.upload = up;
  s.download = down;
  s.total = total;
  return s;
}

Subscription expiring(std::optional<qint64> expire) {
  Subscription s;
  s.expire = expire;
  return s;
}

qint64 secondsFromNow(qint64 days, qint64 extraSeconds = 0) {
  return kNow.addDays(days).toSecsSinceEpoch() + extraSeconds;
}

QString emojiCut(int before) {
  return QString(before, u'a') + u"😀"_s + u"tail"_s;
}

// Records the links the views open, in place of the system browser.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  OpenedUrls() { QDesktopServices::setUrlHandler(u"https"_s, this, "open"); }
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(u"https"_s); }
  QList<QUrl> urls;

 public Q_SLOTS:
  void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

class SubscriptionCardTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void refreshAge_data() {
    QTest::addColumn<qint64>("ageMs");
    QTest::addColumn<QString>("text");
    QTest::addRow("30 s") << 30000LL << u"только что"_s;
    QTest::addRow("just under 90 s") << 89999LL << u"только что"_s;
    QTest::addRow("in the future") << -5 * kMinute << u"только что"_s;
    QTest::addRow("90 s") << 90000LL << u"1 мин назад"_s;
    QTest::addRow("59 min 59 s") << 3599999LL << u"59 мин назад"_s;
    QTest::addRow("one hour") << kHour << u"1 ч назад"_s;
    QTest::addRow("23 h 59 min") << 24 * kHour - kMinute << u"23 ч назад"_s;
    QTest::addRow("exactly a day") << 24 * kHour << u"09.03.2026 12:00"_s;
  }

  void refreshAge() {
    QFETCH(qint64, ageMs);
    QFETCH(QString, text);
    QCOMPARE(refreshedAgo(kNow.toMSecsSinceEpoch() - ageMs, kNow), text);
  }

  void trafficLine_data() {
    QTest::addColumn<Subscription>("subscription");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("bar");  // -1: hidden
    QTest::addRow("nothing known") << traffic({}, {}, {}) << u"Трафик: 0 Б / ∞ — без ограничений"_s << -1;
    QTest::addRow("total 0") << traffic(512, 1024, 0) << u"Трафик: 1.5 КБ / ∞ — без ограничений"_s << -1;
    QTest::addRow("a quarter") << traffic(0, 256, 1024) << u"Трафик: 256 Б из 1.0 КБ"_s << 250;
    QTest::addRow("used above total") << traffic(2048, 2048, 1024) << u"Трафик: 4.0 КБ из 1.0 КБ"_s << 1000;
    // used × 1000 and upload + download pass the 64-bit range.
    QTest::addRow("huge half") << traffic(0, qint64(1) << 61, qint64(1) << 62) << u""_s << 500;
    QTest::addRow("counters at the limit") << traffic(kMax, kMax, kMax) << u""_s << 1000;
  }

  void trafficLine() {
    QFETCH(Subscription, subscription);
    QFETCH(QString, line);
    QFETCH(int, bar);
    const SubscriptionView view = subscriptionView(subscription, 12, kNow);
    if (!line.isEmpty())
      QCOMPARE(view.traffic, line);
    QCOMPARE(view.barShown, bar >= 0);
    if (bar >= 0)
      QCOMPARE(view.barValue, bar);
  }

  void expiry_data() {
    QTest::addColumn<Subscription>("subscription");
    QTest::addColumn<QString>("text");
    QTest::addColumn<SubscriptionView::Tone>("tone");
    using Tone = SubscriptionView::Tone;
    QTest::addRow("absent") << expiring({}) << QString() << Tone::Muted;
    QTest::addRow("zero") << expiring(0) << QString() << Tone::Muted;
    QTest::addRow("a second ago") << expiring(secondsFromNow(0, -1)) << u"срок истёк"_s << Tone::Danger;
    QTest::addRow("three days") << expiring(secondsFromNow(3)) << u"до 13.03.2026 · 3 дн."_s << Tone::Warn;
    QTest::addRow("four days") << expiring(secondsFromNow(4)) << u"до 14.03.2026 · 4 дн."_s << Tone::Muted;
    QTest::addRow("later today") << expiring(secondsFromNow(0, 3600)) << u"до 10.03.2026 · 0 дн."_s
                                 << Tone::Warn;
  }

  void expiry() {
    QFETCH(Subscription, subscription);
    QFETCH(QString, text);
    QFETCH(SubscriptionView::Tone, tone);
    const SubscriptionView view = subscriptionView(subscription, 12, kNow);
    QCOMPARE(view.expiry, text);
    QCOMPARE(view.expiryTone, tone);
  }

  void statusLine_data() {
    QTest::addColumn<Subscription>("subscription");
    QTest::addColumn<int>("globalHours");
    QTest::addColumn<QString>("line");
    Subscription fresh;
    fresh.updatedAt = kNow.toMSecsSinceEpoch() - 30000;
    QTest::addRow("fresh, global interval")
        << fresh << 12 << u"Обновлено только что · автообновление каждые 12 ч"_s;
    QTest::addRow("global interval off") << fresh << 0 << u"Обновлено только что"_s;
    Subscription hourly = fresh;
    hourly.updateInterval = 1;
    QTest::addRow("own hourly interval")
        << hourly << 0 << u"Обновлено только что · автообновление каждый час"_s;
    Subscription own = fresh;
    own.updateInterval = 0;
    QTest::addRow("own interval off wins") << own << 12 << u"Обновлено только что"_s;
    Subscription failed;
    failed.lastError = u"HTTP 500"_s;
    QTest::addRow("failed, never updated")
        << failed << 24 << u"Ошибка обновления: HTTP 500 · автообновление каждые 24 ч"_s;
    QTest::addRow("nothing to say") << Subscription() << 0 << QString();
  }

  void statusLine() {
    QFETCH(Subscription, subscription);
    QFETCH(int, globalHours);
    QFETCH(QString, line);
    const SubscriptionView view = subscriptionView(subscription, globalHours, kNow);
    QCOMPARE(view.status, line);
    QCOMPARE(view.statusError, subscription.lastError.has_value());
  }

  void cardShowsTheSubscription() {
    SubscriptionCard card;
    Subscription s = traffic(0, 512, 1024);
    s.id = u"sub-1"_s;
    s.name = u"Провайдер"_s;
    s.expire = secondsFromNow(2);
    s.lastError = u"таймаут"_s;
    s.webPageUrl = u"https://cabinet.example/me"_s;
    card.setSubscription(s, 12, QString(), kNow);

    QCOMPARE(card.findChild<QProgressBar*>()->value(), 500);
    QVERIFY(!card.findChild<QProgressBar*>()->isHidden());
    QCOMPARE(test::findByText<QLabel>(&card, u"до 12.03.2026 · 2 дн."_s)->styleSheet(),
             u"color: %1;"_s.arg(theme::warn.name()));
    QCOMPARE(test::findByText<QLabel>(&card, u"Ошибка обновления: таймаут · автообновление каждые 12 ч"_s)
                 ->styleSheet(),
             u"color: %1;"_s.arg(theme::danger.name()));
    QVERIFY(test::findNamed<QLabel>(&card, u"announce"_s)->isHidden());
    QVERIFY(!test::findByText<QPushButton>(&card, u"Личный кабинет"_s)->isHidden());
    QVERIFY(test::findByText<QPushButton>(&card, u"Поддержка"_s)->isHidden());

    // Without an allowance or an expiry the bar goes and the expiry keeps its colour.
    s.total.reset();
    s.expire.reset();
    card.setSubscription(s, 12, u"Плановые работы"_s, kNow);
    QVERIFY(card.findChild<QProgressBar*>()->isHidden());
    QVERIFY(!test::showsText<QLabel>(&card, u"до 12.03.2026 · 2 дн."_s));
    QCOMPARE(test::shownText(test::findNamed<QLabel>(&card, u"announce"_s)), u"Плановые работы"_s);
    QVERIFY(!test::findNamed<QLabel>(&card, u"announce"_s)->isHidden());
  }

  void buttonsOpenLinksAndAskForRefresh() {
    OpenedUrls opened;
    SubscriptionCard card;
    QSignalSpy refresh(&card, &SubscriptionCard::refreshRequested);
    Subscription s;
    s.id = u"sub-7"_s;
    s.webPageUrl = QString();
    s.supportUrl = u"https://support.example/chat?x=a b"_s;
    card.setSubscription(s, 12, QString(), kNow);

    QPushButton* cabinet = test::findByText<QPushButton>(&card, u"Личный кабинет"_s);
    QVERIFY(!cabinet->isHidden());
    cabinet->click();
    QVERIFY(opened.urls.isEmpty());
    test::findByText<QPushButton>(&card, u"Поддержка"_s)->click();
    QCOMPARE(opened.urls, QList<QUrl>{QUrl(u"https://support.example/chat?x=a%20b"_s)});
    test::findByText<QPushButton>(&card, u"Обновить"_s)->click();
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(refresh.first().first().toString(), u"sub-7"_s);
  }

  void longAnnouncementsAreCutBetweenPairs() {
    SubscriptionCard card;
    card.setSubscription(Subscription(), 12, emojiCut(1999), kNow);
    QCOMPARE(test::shownText(test::findNamed<QLabel>(&card, u"announce"_s)), QString(1999, u'a'));
    card.setSubscription(Subscription(), 12, emojiCut(1998), kNow);
    QCOMPARE(test::shownText(test::findNamed<QLabel>(&card, u"announce"_s)), QString(1998, u'a') + u"😀"_s);

    AnnounceBanner banner;
    banner.setText(emojiCut(399));
    QCOMPARE(banner.text(), QString(399, u'a'));
    QSignalSpy close(&banner, &AnnounceBanner::closeRequested);
    banner.findChild<QToolButton*>()->click();
    QCOMPARE(close.count(), 1);
  }
};

DAVAD_UI_TEST_MAIN(SubscriptionCardTest)
#include "tst_subscriptioncard.moc"
