#include <QSignalSpy>

#include "app/storedocument.h"
#include "app/testhooks_p.h"
#include "controllerworld.h"
#include "import/links.h"
#include "import/subscription.h"
#include "import/testhooks_p.h"
#include "localhttpserver.h"
#include "signallog.h"
#include "testmain.h"
#include "teststore.h"
#include "waits.h"

using namespace davad;
using namespace davad::test;
using namespace Qt::StringLiterals;

namespace {

const QString kLinkA = u"trojan://pw@a.example.com:443#A"_s;
const QString kLinkB = u"trojan://pw@b.example.com:443#B"_s;
const QString kAlreadyAdded = u"Эти серверы уже добавлены"_s;
const QString kNothingFound = u"Не найдено ни ссылок, ни подписок"_s;
const QString kHttpWarning =
    u"Подписка по http: ссылка передаётся без шифрования, идентификатор устройства не отправляется"_s;

Profile linked(const QString& link, const QString& group = Profile::manualGroup) {
  return *parseLink(link, group);
}

// Subscription `id`, named `id`, at `url`.
Subscription subscriptionAt(const QString& id, const QString& url) {
  Subscription s = subscription(id, id);
  s.url = url;
  return s;
}

// A controller over a store with these lists.
struct Fixture {
  ControllerWorld world;
  std::unique_ptr<QSignalSpy> notices;

  explicit Fixture(const QList<Profile>& profiles = {}, const QList<Subscription>& subscriptions = {},
                   const QString& selectedId = {}) {
    StoreDocument store;
    store.localAuthInit = true;
    store.profiles = profiles;
    store.subscriptions = subscriptions;
    store.selectedId = selectedId;
    writeStore(world, store);
    notices = std::make_unique<QSignalSpy>(&controller(), &AppController::notice);
  }

  AppController& controller() { return world.controller(); }

  QStringList ids() { return idsOf(controller().profiles()); }

  QList<QPair<QString, bool>> noticeList() const {
    QList<QPair<QString, bool>> list;
    for (const QList<QVariant>& args : *notices)
      list.append({args.at(0).toString(), args.at(1).toBool()});
    return list;
  }
};

// The connection of server `id` as the service would hand it over.
void adopt(AppController& controller, const QString& id) {
  testhooks::ControllerSteps::adoptServiceConnection(controller, QJsonObject{{u"profileId"_s, id},
                                                                             {u"core"_s, u"xray"_s},
                                                                             {u"mode"_s, u"proxy"_s},
                                                                             {u"mixedPort"_s, 1},
                                                                             {u"stats"_s, u"xray"_s}});
  QCOMPARE(controller.status(), ConnStatus::Connected);
}

}  // namespace

using Notices = QList<QPair<QString, bool>>;
Q_DECLARE_METATYPE(Notices)

class ControllerImportTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // What a paste tells the user at once; a fetch reports later on its own.
  void importNotices_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Notices>("expected");
    QTest::addColumn<int>("servers");
    QTest::addColumn<int>("subscriptions");
    QTest::addRow("known link") << kLinkA << Notices{{kAlreadyAdded, false}} << 1 << 0;
    QTest::addRow("no link") << u"просто текст\nи ещё строка"_s << Notices{{kNothingFound, true}} << 1 << 0;
    QTest::addRow("blank") << u" \n\t "_s << Notices{{kNothingFound, true}} << 1 << 0;
    QTest::addRow("http subscription")
        << u"http://127.0.0.1:1/sub"_s << Notices{{kHttpWarning, true}} << 1 << 1;
    QTest::addRow("https subscription")
        << u"https://127.0.0.1:1/sub"_s << Notices{{u"Загружаем подписку…"_s, false}} << 1 << 1;
    QTest::addRow("http among https")
        << u"https://127.0.0.1:1/a\nhttp://127.0.0.1:1/b"_s << Notices{{kHttpWarning, true}} << 1 << 2;
    QTest::addRow("link and subscription")
        << kLinkB + u"\nhttps://127.0.0.1:1/sub"_s << Notices{{u"Добавлено серверов: 1"_s, false}} << 2 << 1;
    QTest::addRow("new link twice") << kLinkB + u'\n' + kLinkB << Notices{{u"Добавлено серверов: 1"_s, false}}
                                    << 2 << 0;
    QTest::addRow("known and new") << kLinkA + u'\n' + kLinkB << Notices{{u"Добавлено серверов: 1"_s, false}}
                                   << 2 << 0;
  }
  void importNotices() {
    QFETCH(QString, text);
    QFETCH(Notices, expected);
    QFETCH(int, servers);
    QFETCH(int, subscriptions);
    Fixture f({linked(kLinkA)}, {}, linked(kLinkA).id);
    f.controller().importText(text);
    QCOMPARE(f.noticeList(), expected);
    QCOMPARE(f.controller().profiles().size(), servers);
    QCOMPARE(f.controller().subscriptions().size(), subscriptions);
    QCOMPARE(f.controller().selectedId(), linked(kLinkA).id);
  }

  // A paste adds at most 10,000 new servers, the first ones; known ones do not count.
  void pasteAddsTheFirst10000() {
    Fixture f({linked(kLinkA)}, {}, linked(kLinkA).id);
    f.controller().importText(kLinkA + u'\n' + manyLinks(10001));
    QCOMPARE(f.noticeList(), (Notices{{u"Добавлены только первые 10\u00A0000 серверов из 10001"_s, false}}));
    const QList<Profile>& profiles = f.controller().profiles();
    QCOMPARE(profiles.size(), 10001);
    QCOMPARE(profiles.at(1).name, u"S0"_s);
    QCOMPARE(profiles.last().name, u"S9999"_s);
    QVERIFY(f.controller().logLines().last().endsWith(
        u"Вставка: новых серверов — 10001, добавлены первые 10000"_s));

    f.notices->clear();
    f.controller().importText(manyLinks(10000));
    QCOMPARE(f.noticeList(), (Notices{{kAlreadyAdded, false}}));
  }

  // A paste of any size costs about what 10,000 new servers cost: past them
  // no link is read, only judged and counted, and the notice still counts
  // the new ones.
  void hugePasteReadsNoLinkPastTheLimit() {
    Fixture f({linked(kLinkA)}, {}, linked(kLinkA).id);
    const qint64 parsedBefore = testhooks::linksParsed();
    f.controller().importText(kLinkA + u'\n' + manyLinks(100000) + u'\n' + manyLinks(20000));
    // The known link, then the first 10,000 new ones.
    QCOMPARE(testhooks::linksParsed() - parsedBefore, 10001);
    QCOMPARE(f.noticeList(), (Notices{{u"Добавлены только первые 10\u00A0000 серверов из 100000"_s, false}}));
    QCOMPARE(f.controller().profiles().size(), 10001);
    QCOMPARE(f.controller().profiles().last().name, u"S9999"_s);
  }

  void brokenLinksShowTheFirstParserMessage() {
    Fixture f;
    const QString text = u"vless://no-host\ntrojan://@:0"_s;
    f.controller().importText(text);
    const QStringList parserErrors = parseSubscriptionBody(text, Profile::manualGroup).errors;
    QVERIFY(!parserErrors.isEmpty());
    QCOMPARE(f.noticeList(), (Notices{{parserErrors.first(), true}}));
    QVERIFY(f.controller().profiles().isEmpty());
  }

  void invalidSubscriptionAddressIsAnError() {
    Fixture f;
    f.controller().importText(u"https://"_s);
    QCOMPARE(f.noticeList().size(), 1);
    QVERIFY(f.noticeList().first().second);
    QVERIFY(f.controller().subscriptions().isEmpty());
  }

  // The same server under another name is another link: both stay, the
  // second under a numbered id; the first new one is selected when nothing was.
  void linksDifferingOnlyInNameAreBothAdded() {
    Fixture f;
    QSignalSpy changed(&f.controller(), &AppController::profilesChanged);
    f.controller().importText(kLinkA + u"\n"_s + u"trojan://pw@a.example.com:443#A2"_s);
    const QString first = linked(kLinkA).id;
    QCOMPARE(f.ids(), (QStringList{first, first + u"-1"_s}));
    QCOMPARE(f.controller().selectedId(), first);
    QCOMPARE(changed.count(), 1);
    QVERIFY(QTest::qWaitFor([&] { return !f.world.readData(u"store.dat"_s).isEmpty(); }, kWaitMs));
  }

  void oneGoodLinkAmongGarbage() {
    Fixture f;
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
      lines << (i % 2 ? u"vmess://%1"_s.arg(i) : u"мусор %1 ::: %%%"_s.arg(i));
    lines.insert(500, kLinkB);
    f.controller().importText(lines.join(u'\n'));
    QCOMPARE(f.ids(), QStringList{linked(kLinkB).id});
    QCOMPARE(f.noticeList(), (Notices{{u"Добавлено серверов: 1"_s, false}}));
  }

  // A known subscription address refreshes that subscription instead of adding another.
  void knownSubscriptionIsRefreshed() {
    LocalHttpServer site;
    site.serve(u"/sub"_s, kLinkB.toUtf8());
    const QString url = site.url(u"/sub"_s);
    Fixture f({}, {subscriptionAt(u"s1"_s, url)});
    f.controller().importText(url);
    QCOMPARE(f.controller().subscriptions().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(f.controller().profiles().size(), 1, kWaitMs);
    QCOMPARE(f.controller().profiles().first().groupId, u"s1"_s);
  }

  void newSubscriptionIsNamedAfterItsHostAndFetched() {
    LocalHttpServer site;
    site.serve(u"/sub"_s, kLinkB.toUtf8());
    Fixture f;
    f.controller().importText(site.url(u"/sub"_s, u"localhost"_s));
    QCOMPARE(f.controller().subscriptions().size(), 1);
    const Subscription& s = f.controller().subscriptions().first();
    QCOMPARE(s.name, u"localhost"_s);
    QCOMPARE(s.id.size(), 16);
    QVERIFY(!s.customName);
    QTRY_COMPARE_WITH_TIMEOUT(f.ids(), QStringList{linked(kLinkB, s.id).id}, kWaitMs);
  }

  void rename_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("custom");
    const QString emoji = u"\U0001F680"_s;
    QTest::addRow("blank") << u"  \t "_s << u"s1"_s << false;
    QTest::addRow("trimmed") << u"  Моя подписка \n"_s << u"Моя подписка"_s << true;
    QTest::addRow("100 units") << QString(100, u'я') << QString(80, u'я') << true;
    QTest::addRow("emoji across the cut") << QString(79, u'a') + emoji << QString(79, u'a') << true;
    QTest::addRow("emoji inside") << QString(78, u'a') + emoji + u"b"_s << QString(78, u'a') + emoji << true;
  }
  void rename() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(bool, custom);
    Fixture f({}, {subscriptionAt(u"s1"_s, u"https://127.0.0.1:1/s"_s)});
    QSignalSpy changed(&f.controller(), &AppController::subscriptionsChanged);
    f.controller().renameSubscription(u"s1"_s, name);
    f.controller().renameSubscription(u"missing"_s, name);
    const Subscription& s = f.controller().subscriptions().first();
    QCOMPARE(s.name, expected);
    QCOMPARE(s.customName, custom);
    QCOMPARE(changed.count(), custom ? 1 : 0);
  }

  void removingTheSelectedServerSelectsTheFirst() {
    const Profile a = linked(kLinkA);
    const Profile b = linked(kLinkB);
    Fixture f({a, b}, {}, b.id);
    QSignalSpy changed(&f.controller(), &AppController::profilesChanged);
    f.controller().removeProfile(u"missing"_s);
    QCOMPARE(changed.count(), 0);
    f.controller().removeProfile(b.id);
    QCOMPARE(f.ids(), QStringList{a.id});
    QCOMPARE(f.controller().selectedId(), a.id);
    QVERIFY(!f.controller().profileById(b.id));
    f.controller().removeProfile(a.id);
    QVERIFY(f.ids().isEmpty());
    QVERIFY(f.controller().selectedId().isEmpty());
    QCOMPARE(changed.count(), 2);
  }

  void removingASubscriptionTakesItsServers() {
    const Profile own = linked(kLinkA);
    const Profile sub1 = linked(kLinkB, u"s1"_s);
    const Profile sub2 = linked(u"trojan://pw@c.example.com:443#C"_s, u"s2"_s);
    Fixture f({sub1, own, sub2},
              {subscriptionAt(u"s1"_s, u"https://127.0.0.1:1/a"_s),
               subscriptionAt(u"s2"_s, u"https://127.0.0.1:1/b"_s)},
              sub1.id);
    SignalLog log;
    log.watch(&f.controller(), &AppController::subscriptionsChanged, u"subscriptions"_s);
    log.watch(&f.controller(), &AppController::profilesChanged, u"profiles"_s);
    f.controller().removeSubscription(u"missing"_s);
    f.controller().removeSubscription(u"s1"_s);
    QCOMPARE(f.ids(), (QStringList{own.id, sub2.id}));
    QCOMPARE(f.controller().subscriptions().size(), 1);
    QCOMPARE(f.controller().selectedId(), own.id);
    QCOMPARE(log.entries(), (QStringList{u"subscriptions"_s, u"profiles"_s}));
  }

  // The running server leaves the lists only after the connection was told to stop.
  void removingTheRunningServerDisconnectsFirst_data() {
    QTest::addColumn<bool>("wholeSubscription");
    QTest::addRow("server") << false;
    QTest::addRow("subscription") << true;
  }
  void removingTheRunningServerDisconnectsFirst() {
    QFETCH(bool, wholeSubscription);
    const Profile running = linked(kLinkB, u"s1"_s);
    Fixture f({linked(kLinkA), running}, {subscriptionAt(u"s1"_s, u"https://127.0.0.1:1/a"_s)}, running.id);
    AppController& controller = f.controller();
    adopt(controller, running.id);
    SignalLog log;
    log.watch(&controller, &AppController::connectionChanged, [&] {
      return u"status %1 with %2 servers"_s.arg(int(controller.status())).arg(controller.profiles().size());
    });
    log.watch(&controller, &AppController::profilesChanged,
              [&] { return u"servers %1"_s.arg(controller.profiles().size()); });
    if (wholeSubscription)
      controller.removeSubscription(u"s1"_s);
    else
      controller.removeProfile(running.id);
    QVERIFY(!log.entries().isEmpty());
    QCOMPARE(log.entries().first(), u"status %1 with 2 servers"_s.arg(int(ConnStatus::Disconnecting)));
    QCOMPARE(log.entries().last(), u"servers 1"_s);
    QTRY_COMPARE_WITH_TIMEOUT(controller.status(), ConnStatus::Disconnected, kWaitMs);
  }
};

DAVAD_TEST_MAIN(ControllerImportTest)
#include "tst_controllerimport.moc"
